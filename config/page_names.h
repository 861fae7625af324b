// Page ids and the names files store pages by (the main page layout's
// quick pages).  The page table, pages/page_list.h, gives each id its entry
// points; this part of it belongs to the model file's format.
#pragma once

#include <cstdint>
#include <iterator>

#include "common/common.h"

enum PageId : uint8_t {
    PAGEID_MAIN,
    PAGEID_MIXER,
    PAGEID_MODEL,
    PAGEID_TIMER,
    PAGEID_TELEMCFG,
    PAGEID_TRIM,
    PAGEID_DATALOG,
    PAGEID_MAINCFG,
    PAGEID_TXCFG,
    PAGEID_TELEMMON,
    PAGEID_RANGE,
    PAGEID_CHANMON,
    PAGEID_INPUTMON,
    PAGEID_BUTTONMON,
    PAGEID_SCANNER,
    PAGEID_USB,
    PAGEID_SPLASH,
    PAGEID_SETTIMER,
    PAGEID_MODELMENU,
    PAGEID_REVERSE,
    PAGEID_DREXP,
    PAGEID_SUBTRIM,
    PAGEID_TRAVELADJ,
    PAGEID_THROCURVES,
    PAGEID_PITCURVES,
    PAGEID_THROHOLD,
    PAGEID_GYROSENSE,
    PAGEID_SWASH,
    PAGEID_FAILSAFE,
    PAGEID_SWITCHASSIGN,
    PAGEID_LAST
};

// Untranslated, indexed by page id.
inline constexpr const char *PAGE_NAMES[] = {
    _tr_noop("Main page"),
    _tr_noop("Mixer"),
    _tr_noop("Model setup"),
    _tr_noop("Timers"),
    _tr_noop("Telemetry config"),
    _tr_noop("Trims"),
    _tr_noop("Datalog"),
    _tr_noop("Main page config"),
    _tr_noop("Transmitter config"),
    _tr_noop("Telemetry monitor"),
    _tr_noop("Range Test"),
    _tr_noop("Channel monitor"),
    _tr_noop("Input monitor"),
    _tr_noop("Button monitor"),
    _tr_noop("Scanner"),
    _tr_noop("USB"),
    _tr_noop("Welcome"),
    _tr_noop("Set permanent timer"),
    _tr_noop("Model menu"),
    _tr_noop("Reverse"),
    _tr_noop("D/R & Exp"),
    _tr_noop("Subtrim"),
    _tr_noop("Travel adjust"),
    _tr_noop("Throttle curves"),
    _tr_noop("Pitch curves"),
    _tr_noop("Throttle hold"),
    _tr_noop("Gyro sense"),
    _tr_noop("Swash"),
    _tr_noop("Fail-safe"),
    _tr_noop("Switch assignment"),
};
static_assert(std::size(PAGE_NAMES) == PAGEID_LAST);

// Translated page name.  Id 0 stands for "no page" wherever a page is
// chosen (quick pages), so it is named "None"; ids past the table are "".
inline const char *PAGE_GetName(unsigned id)
{
    if (id == PAGEID_MAIN)
        return _tr("None");
    return id < PAGEID_LAST ? _tr(PAGE_NAMES[id]) : "";
}
// The untranslated name, as files store it ("None" for id 0, as above).
inline const char *PAGE_GetNameReal(unsigned id)
{
    if (id == PAGEID_MAIN)
        return "None";
    return id < PAGEID_LAST ? PAGE_NAMES[id] : "";
}
inline unsigned PAGE_GetNumPages()
{
    return PAGEID_LAST;
}
inline unsigned PAGE_GetStartPage()
{
    return PAGEID_MAIN;
}

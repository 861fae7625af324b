// The table of all pages, indexed by page id: the one place that names them.
// Model files store quick pages by these names; the page framework shows them
// (translated) and runs the pages through the same table.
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

// One row per page.  The page framework adds the init, event and exit
// functions of each page to this record and its rows.
struct PageEntry {
    PageId id;         // the row's own index, checked below
    const char *name;  // untranslated
};

inline constexpr PageEntry PAGE_LIST[] = {
    {PAGEID_MAIN, _tr_noop("Main page")},
    {PAGEID_MIXER, _tr_noop("Mixer")},
    {PAGEID_MODEL, _tr_noop("Model setup")},
    {PAGEID_TIMER, _tr_noop("Timers")},
    {PAGEID_TELEMCFG, _tr_noop("Telemetry config")},
    {PAGEID_TRIM, _tr_noop("Trims")},
    {PAGEID_DATALOG, _tr_noop("Datalog")},
    {PAGEID_MAINCFG, _tr_noop("Main page config")},
    {PAGEID_TXCFG, _tr_noop("Transmitter config")},
    {PAGEID_TELEMMON, _tr_noop("Telemetry monitor")},
    {PAGEID_RANGE, _tr_noop("Range Test")},
    {PAGEID_CHANMON, _tr_noop("Channel monitor")},
    {PAGEID_INPUTMON, _tr_noop("Input monitor")},
    {PAGEID_BUTTONMON, _tr_noop("Button monitor")},
    {PAGEID_SCANNER, _tr_noop("Scanner")},
    {PAGEID_USB, _tr_noop("USB")},
    {PAGEID_SPLASH, _tr_noop("Welcome")},
    {PAGEID_SETTIMER, _tr_noop("Set permanent timer")},
    {PAGEID_MODELMENU, _tr_noop("Model menu")},
    {PAGEID_REVERSE, _tr_noop("Reverse")},
    {PAGEID_DREXP, _tr_noop("D/R & Exp")},
    {PAGEID_SUBTRIM, _tr_noop("Subtrim")},
    {PAGEID_TRAVELADJ, _tr_noop("Travel adjust")},
    {PAGEID_THROCURVES, _tr_noop("Throttle curves")},
    {PAGEID_PITCURVES, _tr_noop("Pitch curves")},
    {PAGEID_THROHOLD, _tr_noop("Throttle hold")},
    {PAGEID_GYROSENSE, _tr_noop("Gyro sense")},
    {PAGEID_SWASH, _tr_noop("Swash")},
    {PAGEID_FAILSAFE, _tr_noop("Fail-safe")},
    {PAGEID_SWITCHASSIGN, _tr_noop("Switch assignment")},
};
static_assert(std::size(PAGE_LIST) == PAGEID_LAST);
static_assert([] {
    for (unsigned i = 0; i < std::size(PAGE_LIST); i++)
        if (PAGE_LIST[i].id != i)
            return false;
    return true;
}());

// Translated page name.  Id 0 stands for "no page" wherever a page is
// chosen (quick pages), so it is named "None"; ids past the table are "".
inline const char *PAGE_GetName(unsigned id)
{
    if (id == PAGEID_MAIN)
        return _tr("None");
    return id < PAGEID_LAST ? _tr(PAGE_LIST[id].name) : "";
}
inline unsigned PAGE_GetNumPages()
{
    return PAGEID_LAST;
}

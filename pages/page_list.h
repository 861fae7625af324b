// The table of all pages, indexed by page id: the one place that names them
// and their entry points.  Model files store quick pages by these names; the
// page framework (pages/pages.cpp) shows them and runs the pages through it.
//
// How a page is laid out:
//  1. The page lives in pages/<file>.cpp (standard-mixer pages in
//     pages/standard/), with its entry points exactly as declared below.
//  2. Its header pages/<file>.h (listed in pages/page_storage.h)
//     declares its widget struct <Name>Objs (member of gui_objs.u) and its
//     state struct <Name>Mem (member of pagemem), plus anything other pages
//     call.  The .cpp reaches them through file-local constant pointers:
//         namespace { MixerPageObjs *const gui = &gui_objs.u.mixer;
//                     MixerPageMem *const mp = &pagemem.mixer; }
//     Widgets stay valid only while the page is shown: every page change
//     removes them and clears gui_objs.  pagemem is not cleared; a page
//     initialises its own state in its init.
//  Headers and Ok/Cancel come from pages/pages.h (PAGE_ShowHeader, ...).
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

// ---- Entry points ----------------------------------------------------------------
// init is called with 0 when the page is shown; event every 100 ms while it
// is shown; exit before the next page's init.
void PAGE_MainInit(int page);
void PAGE_MainEvent();
void PAGE_MainExit();
void PAGE_MixerInit(int page);
void PAGE_MixerEvent();
void PAGE_ModelInit(int page);
void PAGE_ModelEvent();
void PAGE_TimerInit(int page);
void PAGE_TimerEvent();
void PAGE_TelemconfigInit(int page);
void PAGE_TelemconfigEvent();
void PAGE_TrimInit(int page);
void PAGE_TrimEvent();
void PAGE_DatalogInit(int page);
void PAGE_DatalogEvent();
void PAGE_MainLayoutInit(int page);
void PAGE_MainLayoutEvent();
void PAGE_MainLayoutExit();
void PAGE_TxConfigureInit(int page);
void PAGE_TxConfigureEvent();
void PAGE_TelemtestInit(int page);
void PAGE_TelemtestEvent();
void PAGE_RangeInit(int page);
void PAGE_RangeExit();
void PAGE_ChantestInit(int page);
void PAGE_InputtestInit(int page);
void PAGE_ButtontestInit(int page);
void PAGE_ChantestEvent();
void PAGE_ChantestExit();
void PAGE_ScannerInit(int page);
void PAGE_ScannerEvent();
void PAGE_ScannerExit();
void PAGE_USBInit(int page);
void PAGE_USBEvent();
void PAGE_USBExit();
void PAGE_SplashInit(int page);
void PAGE_SplashEvent();
void PAGE_SplashExit();
void PAGE_SetTimerInit(int timer);  // the timer index 0-3
void PAGE_ModelMenuInit(int page);
void PAGE_ModelMenuExit();
void PAGE_ReverseInit(int page);
void PAGE_DrExpInit(int page);
void PAGE_DrExpCurvesEvent();
void PAGE_SubtrimInit(int page);
void PAGE_TravelAdjInit(int page);
void PAGE_ThroCurvesInit(int page);
void PAGE_PitCurvesInit(int page);
void PAGE_CurvesEvent();
void PAGE_ThroHoldInit(int page);
void PAGE_GyroSenseInit(int page);
void PAGE_SwashInit(int page);
void PAGE_FailSafeInit(int page);
void PAGE_SwitchAssignInit(int page);

// One row per page; event and exit may be null.
struct PageEntry {
    PageId id;         // the row's own index, checked below
    const char *name;  // untranslated
    void (*init)(int page);
    void (*event)();
    void (*exit)();
};

inline constexpr PageEntry PAGE_LIST[] = {
    {PAGEID_MAIN, _tr_noop("Main page"), PAGE_MainInit, PAGE_MainEvent, PAGE_MainExit},
    {PAGEID_MIXER, _tr_noop("Mixer"), PAGE_MixerInit, PAGE_MixerEvent, nullptr},
    {PAGEID_MODEL, _tr_noop("Model setup"), PAGE_ModelInit, PAGE_ModelEvent, nullptr},
    {PAGEID_TIMER, _tr_noop("Timers"), PAGE_TimerInit, PAGE_TimerEvent, nullptr},
    {PAGEID_TELEMCFG, _tr_noop("Telemetry config"), PAGE_TelemconfigInit, PAGE_TelemconfigEvent, nullptr},
    {PAGEID_TRIM, _tr_noop("Trims"), PAGE_TrimInit, PAGE_TrimEvent, nullptr},
    {PAGEID_DATALOG, _tr_noop("Datalog"), PAGE_DatalogInit, PAGE_DatalogEvent, nullptr},
    {PAGEID_MAINCFG, _tr_noop("Main page config"), PAGE_MainLayoutInit, PAGE_MainLayoutEvent, PAGE_MainLayoutExit},
    {PAGEID_TXCFG, _tr_noop("Transmitter config"), PAGE_TxConfigureInit, PAGE_TxConfigureEvent, nullptr},
    {PAGEID_TELEMMON, _tr_noop("Telemetry monitor"), PAGE_TelemtestInit, PAGE_TelemtestEvent, nullptr},
    {PAGEID_RANGE, _tr_noop("Range Test"), PAGE_RangeInit, nullptr, PAGE_RangeExit},
    {PAGEID_CHANMON, _tr_noop("Channel monitor"), PAGE_ChantestInit, PAGE_ChantestEvent, PAGE_ChantestExit},
    {PAGEID_INPUTMON, _tr_noop("Input monitor"), PAGE_InputtestInit, PAGE_ChantestEvent, PAGE_ChantestExit},
    {PAGEID_BUTTONMON, _tr_noop("Button monitor"), PAGE_ButtontestInit, PAGE_ChantestEvent, PAGE_ChantestExit},
    {PAGEID_SCANNER, _tr_noop("Scanner"), PAGE_ScannerInit, PAGE_ScannerEvent, PAGE_ScannerExit},
    {PAGEID_USB, _tr_noop("USB"), PAGE_USBInit, PAGE_USBEvent, PAGE_USBExit},
    {PAGEID_SPLASH, _tr_noop("Welcome"), PAGE_SplashInit, PAGE_SplashEvent, PAGE_SplashExit},
    {PAGEID_SETTIMER, _tr_noop("Set permanent timer"), PAGE_SetTimerInit, nullptr, nullptr},
    {PAGEID_MODELMENU, _tr_noop("Model menu"), PAGE_ModelMenuInit, nullptr, PAGE_ModelMenuExit},
    {PAGEID_REVERSE, _tr_noop("Reverse"), PAGE_ReverseInit, nullptr, nullptr},
    {PAGEID_DREXP, _tr_noop("D/R & Exp"), PAGE_DrExpInit, PAGE_DrExpCurvesEvent, nullptr},
    {PAGEID_SUBTRIM, _tr_noop("Subtrim"), PAGE_SubtrimInit, nullptr, nullptr},
    {PAGEID_TRAVELADJ, _tr_noop("Travel adjust"), PAGE_TravelAdjInit, nullptr, nullptr},
    {PAGEID_THROCURVES, _tr_noop("Throttle curves"), PAGE_ThroCurvesInit, PAGE_CurvesEvent, nullptr},
    {PAGEID_PITCURVES, _tr_noop("Pitch curves"), PAGE_PitCurvesInit, PAGE_CurvesEvent, nullptr},
    {PAGEID_THROHOLD, _tr_noop("Throttle hold"), PAGE_ThroHoldInit, nullptr, nullptr},
    {PAGEID_GYROSENSE, _tr_noop("Gyro sense"), PAGE_GyroSenseInit, nullptr, nullptr},
    {PAGEID_SWASH, _tr_noop("Swash"), PAGE_SwashInit, nullptr, nullptr},
    {PAGEID_FAILSAFE, _tr_noop("Fail-safe"), PAGE_FailSafeInit, nullptr, nullptr},
    {PAGEID_SWITCHASSIGN, _tr_noop("Switch assignment"), PAGE_SwitchAssignInit, nullptr, nullptr},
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
// The untranslated name, as files store it ("None" for id 0, as above).
inline const char *PAGE_GetNameReal(unsigned id)
{
    if (id == PAGEID_MAIN)
        return "None";
    return id < PAGEID_LAST ? PAGE_LIST[id].name : "";
}
inline unsigned PAGE_GetNumPages()
{
    return PAGEID_LAST;
}
inline unsigned PAGE_GetStartPage()
{
    return PAGEID_MAIN;
}

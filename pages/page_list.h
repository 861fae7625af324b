// The table of all pages, indexed by page id: the one place that gives them
// their entry points.  Their ids and names (model files store quick pages by
// name) are in config/page_names.h; the page framework (pages/pages.cpp)
// shows the pages and runs them through this table.
//
// How a page is laid out:
//  0. Its id and name go into config/page_names.h, in the same place.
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
#include "config/page_names.h"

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
    PageId id;  // the row's own index, checked below (its name: PAGE_NAMES)
    void (*init)(int page);
    void (*event)();
    void (*exit)();
};

inline constexpr PageEntry PAGE_LIST[] = {
    {PAGEID_MAIN, PAGE_MainInit, PAGE_MainEvent, PAGE_MainExit},
    {PAGEID_MIXER, PAGE_MixerInit, PAGE_MixerEvent, nullptr},
    {PAGEID_MODEL, PAGE_ModelInit, PAGE_ModelEvent, nullptr},
    {PAGEID_TIMER, PAGE_TimerInit, PAGE_TimerEvent, nullptr},
    {PAGEID_TELEMCFG, PAGE_TelemconfigInit, PAGE_TelemconfigEvent, nullptr},
    {PAGEID_TRIM, PAGE_TrimInit, PAGE_TrimEvent, nullptr},
    {PAGEID_DATALOG, PAGE_DatalogInit, PAGE_DatalogEvent, nullptr},
    {PAGEID_MAINCFG, PAGE_MainLayoutInit, PAGE_MainLayoutEvent, PAGE_MainLayoutExit},
    {PAGEID_TXCFG, PAGE_TxConfigureInit, PAGE_TxConfigureEvent, nullptr},
    {PAGEID_TELEMMON, PAGE_TelemtestInit, PAGE_TelemtestEvent, nullptr},
    {PAGEID_RANGE, PAGE_RangeInit, nullptr, PAGE_RangeExit},
    {PAGEID_CHANMON, PAGE_ChantestInit, PAGE_ChantestEvent, PAGE_ChantestExit},
    {PAGEID_INPUTMON, PAGE_InputtestInit, PAGE_ChantestEvent, PAGE_ChantestExit},
    {PAGEID_BUTTONMON, PAGE_ButtontestInit, PAGE_ChantestEvent, PAGE_ChantestExit},
    {PAGEID_SCANNER, PAGE_ScannerInit, PAGE_ScannerEvent, PAGE_ScannerExit},
    {PAGEID_USB, PAGE_USBInit, PAGE_USBEvent, PAGE_USBExit},
    {PAGEID_SPLASH, PAGE_SplashInit, PAGE_SplashEvent, PAGE_SplashExit},
    {PAGEID_SETTIMER, PAGE_SetTimerInit, nullptr, nullptr},
    {PAGEID_MODELMENU, PAGE_ModelMenuInit, nullptr, PAGE_ModelMenuExit},
    {PAGEID_REVERSE, PAGE_ReverseInit, nullptr, nullptr},
    {PAGEID_DREXP, PAGE_DrExpInit, PAGE_DrExpCurvesEvent, nullptr},
    {PAGEID_SUBTRIM, PAGE_SubtrimInit, nullptr, nullptr},
    {PAGEID_TRAVELADJ, PAGE_TravelAdjInit, nullptr, nullptr},
    {PAGEID_THROCURVES, PAGE_ThroCurvesInit, PAGE_CurvesEvent, nullptr},
    {PAGEID_PITCURVES, PAGE_PitCurvesInit, PAGE_CurvesEvent, nullptr},
    {PAGEID_THROHOLD, PAGE_ThroHoldInit, nullptr, nullptr},
    {PAGEID_GYROSENSE, PAGE_GyroSenseInit, nullptr, nullptr},
    {PAGEID_SWASH, PAGE_SwashInit, nullptr, nullptr},
    {PAGEID_FAILSAFE, PAGE_FailSafeInit, nullptr, nullptr},
    {PAGEID_SWITCHASSIGN, PAGE_SwitchAssignInit, nullptr, nullptr},
};
static_assert(std::size(PAGE_LIST) == PAGEID_LAST);
static_assert([] {
    for (unsigned i = 0; i < std::size(PAGE_LIST); i++)
        if (PAGE_LIST[i].id != i)
            return false;
    return true;
}());

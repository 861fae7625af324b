// Storage of the page shown: its widgets in gui_objs, its working state in
// pagemem.  Each page declares its two structs in its own header (listed
// here once for every page; see the recipe in pages/page_list.h), so a page
// that lands edits only its own files.  Both unions hold the current page
// alone: widgets are removed and gui_objs is cleared at every page change.
#pragma once

#include "gui/widgets.h"

#include "pages/chantest_page.h"
#include "pages/datalog_page.h"
#include "pages/main_layout.h"
#include "pages/main_page.h"
#include "pages/mixer_page.h"
#include "pages/model_page.h"
#include "pages/range_page.h"
#include "pages/reorder_list.h"
#include "pages/scanner_page.h"
#include "pages/splash_page.h"
#include "pages/standard/curves.h"
#include "pages/standard/drexp.h"
#include "pages/standard/failsafe.h"
#include "pages/standard/gyrosense.h"
#include "pages/standard/model_menu.h"
#include "pages/standard/reverse.h"
#include "pages/standard/subtrim.h"
#include "pages/standard/swash.h"
#include "pages/standard/switchassign.h"
#include "pages/standard/throhold.h"
#include "pages/standard/traveladj.h"
#include "pages/telemconfig_page.h"
#include "pages/telemtest_page.h"
#include "pages/timer_page.h"
#include "pages/trim_page.h"
#include "pages/tx_configure.h"
#include "pages/usb_page.h"

union PageObjs {
    MainPageObjs mainpage;
    MixerPageObjs mixer;
    ModelPageObjs model;
    TimerPageObjs timer;
    TelemconfigPageObjs telemconfig;
    TrimPageObjs trim;
    DatalogPageObjs datalog;
    MainLayoutObjs mainlayout;
    TxConfigureObjs txconfig;
    TelemtestPageObjs telemtest;
    RangePageObjs range;
    ChantestPageObjs chantest;
    ScannerPageObjs scanner;
    UsbPageObjs usb;
    SplashPageObjs splash;
    ReorderListObjs reorder;
    ModelMenuObjs modelmenu;
    ReverseObjs reverse;
    DrExpObjs drexp;
    SubtrimObjs subtrim;
    TravelAdjObjs traveladj;
    CurvesObjs curves;
    ThroHoldObjs throhold;
    GyroSenseObjs gyrosense;
    SwashObjs swash;
    FailSafeObjs failsafe;
    SwitchAssignObjs switchassign;
};

// The header widgets come first and are shared by all pages; the dialog
// record belongs to the system dialogs (pages/dialogs.cpp), so that one
// opened over any page leaves the page's own widgets alone.
struct GuiObjs {
    GuiButton exit_icon;
    GuiLabel title;
    GuiButton prev_icon;  // or the Cancel button
    GuiButton next_icon;  // or the Ok button
    GuiDialog dialog;
    PageObjs u;
};
extern GuiObjs gui_objs;

union PageMem {
    MainPageMem mainpage;
    MixerPageMem mixer;
    ModelPageMem model;
    TimerPageMem timer;
    TelemconfigPageMem telemconfig;
    TrimPageMem trim;
    DatalogPageMem datalog;
    MainLayoutMem mainlayout;
    TxConfigureMem txconfig;
    TelemtestPageMem telemtest;
    RangePageMem range;
    ChantestPageMem chantest;
    ScannerPageMem scanner;
    UsbPageMem usb;
    SplashPageMem splash;
    ReorderListMem reorder;
    ModelMenuMem modelmenu;
    ReverseMem reverse;
    DrExpMem drexp;
    SubtrimMem subtrim;
    TravelAdjMem traveladj;
    CurvesMem curves;
    ThroHoldMem throhold;
    GyroSenseMem gyrosense;
    SwashMem swash;
    FailSafeMem failsafe;
    SwitchAssignMem switchassign;
};
extern PageMem pagemem;

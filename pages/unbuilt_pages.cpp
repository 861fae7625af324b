// Pages that are not built yet.  Each shows the standard header with its
// title, so that every menu and quick page can be reached.  A page that
// lands deletes its block here (its entry points move to its own file).
#include "pages/chantest_page.h"
#include "pages/model_page.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/model_menu.h"
#include "pages/telemtest_page.h"

namespace {
void placeholder(PageId id)
{
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(id));
}
}  // namespace

// ---- Datalog (page 6) --------------------------------------------------------------
void PAGE_DatalogInit(int)
{
    placeholder(PAGEID_DATALOG);
}
void PAGE_DatalogEvent() {}

// ---- Main page config (page 7) --------------------------------------------------
void PAGE_MainLayoutInit(int)
{
    placeholder(PAGEID_MAINCFG);
}
void PAGE_MainLayoutEvent() {}
void PAGE_MainLayoutExit() {}

// ---- Transmitter config (page 8) ---------------------------------------------------
void PAGE_TxConfigureInit(int)
{
    placeholder(PAGEID_TXCFG);
}
void PAGE_TxConfigureEvent() {}

// ---- Range test (page 10) ------------------------------------------------------------
void PAGE_RangeInit(int)
{
    placeholder(PAGEID_RANGE);
}
void PAGE_RangeExit() {}

// ---- Scanner (page 14) -----------------------------------------------------------------
void PAGE_ScannerInit(int)
{
    placeholder(PAGEID_SCANNER);
}
void PAGE_ScannerEvent() {}
void PAGE_ScannerExit() {}

// ---- USB (page 15) ---------------------------------------------------------------------
void PAGE_USBInit(int)
{
    placeholder(PAGEID_USB);
}
void PAGE_USBEvent() {}
void PAGE_USBExit() {}

// ---- Model menu of the standard mixer mode (page 18) ------------------------------------
void PAGE_ModelMenuInit(int)
{
    placeholder(PAGEID_MODELMENU);
}
void PAGE_ModelMenuExit() {}
void MODELMENU_Show()
{
    PAGE_ChangeByID(PAGEID_MODELMENU);
}

// ---- Reverse (page 19) ------------------------------------------------------------------
void PAGE_ReverseInit(int)
{
    placeholder(PAGEID_REVERSE);
}

// ---- D/R & Exp (page 20) ----------------------------------------------------------------
void PAGE_DrExpInit(int)
{
    placeholder(PAGEID_DREXP);
}
void PAGE_DrExpCurvesEvent() {}

// ---- Subtrim (page 21) ------------------------------------------------------------------
void PAGE_SubtrimInit(int)
{
    placeholder(PAGEID_SUBTRIM);
}

// ---- Travel adjust (page 22) --------------------------------------------------------------
void PAGE_TravelAdjInit(int)
{
    placeholder(PAGEID_TRAVELADJ);
}

// ---- Throttle and pitch curves (pages 23 and 24) ----------------------------------------
void PAGE_ThroCurvesInit(int)
{
    placeholder(PAGEID_THROCURVES);
}
void PAGE_PitCurvesInit(int)
{
    placeholder(PAGEID_PITCURVES);
}
void PAGE_CurvesEvent() {}

// ---- Throttle hold (page 25) --------------------------------------------------------------
void PAGE_ThroHoldInit(int)
{
    placeholder(PAGEID_THROHOLD);
}

// ---- Gyro sense (page 26) -----------------------------------------------------------------
void PAGE_GyroSenseInit(int)
{
    placeholder(PAGEID_GYROSENSE);
}

// ---- Swash (page 27) ----------------------------------------------------------------------
void PAGE_SwashInit(int)
{
    placeholder(PAGEID_SWASH);
}

// ---- Fail-safe (page 28) ------------------------------------------------------------------
void PAGE_FailSafeInit(int)
{
    placeholder(PAGEID_FAILSAFE);
}

// ---- Switch assignment (page 29) ------------------------------------------------------------
void PAGE_SwitchAssignInit(int)
{
    placeholder(PAGEID_SWITCHASSIGN);
}

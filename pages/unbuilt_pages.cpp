// Pages that are not built yet.  Each shows the standard header with its
// title, so that every menu and quick page can be reached.  A page that
// lands deletes its block here (its entry points move to its own file).
#include "pages/chantest_page.h"
#include "pages/model_page.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/reorder_list.h"
#include "pages/standard/model_menu.h"
#include "pages/telemtest_page.h"

namespace {
void placeholder(PageId id)
{
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(id));
}

// A modal sub-page with the exit-only header that returns through return_cb.
void (*subpage_return)(int);
int subpage_value;
void subpage_exit(GuiObject *, void *)
{
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    if (subpage_return)
        subpage_return(subpage_value);
}
void subpage(PageId id, void (*return_cb)(int), int value)
{
    subpage_return = return_cb;
    subpage_value = value;
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader_ExitOnly(PAGE_GetName(id), subpage_exit);
}
}  // namespace

// ---- Mixer (page 1) -------------------------------------------------------------
void PAGE_MixerInit(int)
{
    placeholder(PAGEID_MIXER);
}
void PAGE_MixerEvent() {}

// ---- Model setup (page 2) and the file list ---------------------------------------
void PAGE_ModelInit(int)
{
    placeholder(PAGEID_MODEL);
}
void PAGE_ModelEvent() {}
void MODELPage_ShowLoadSave(int, void (*return_cb)(int))
{
    subpage(PAGEID_MODEL, return_cb, -1);
}

// ---- Timers (pages 3 and 17) ------------------------------------------------------
void PAGE_TimerInit(int)
{
    placeholder(PAGEID_TIMER);
}
void PAGE_TimerEvent() {}
void PAGE_SetTimerInit(int)
{
    placeholder(PAGEID_SETTIMER);
}

// ---- Telemetry config (page 4) ----------------------------------------------------
void PAGE_TelemconfigInit(int)
{
    placeholder(PAGEID_TELEMCFG);
}
void PAGE_TelemconfigEvent() {}

// ---- Trims (page 5) ----------------------------------------------------------------
void PAGE_TrimInit(int)
{
    placeholder(PAGEID_TRIM);
}
void PAGE_TrimEvent() {}

// ---- Datalog (page 6) --------------------------------------------------------------
void PAGE_DatalogInit(int)
{
    placeholder(PAGEID_DATALOG);
}
void PAGE_DatalogEvent() {}

// ---- Transmitter config (page 8) ---------------------------------------------------
void PAGE_TxConfigureInit(int)
{
    placeholder(PAGEID_TXCFG);
}
void PAGE_TxConfigureEvent() {}

// ---- Telemetry monitor (page 9) ----------------------------------------------------
void PAGE_TelemtestInit(int)
{
    placeholder(PAGEID_TELEMMON);
}
void PAGE_TelemtestEvent() {}
void PAGE_TelemtestModal(void (*return_cb)(int), int value)
{
    subpage(PAGEID_TELEMMON, return_cb, value);
}
void PAGE_ShowTelemetryAlarm()
{
    if (PAGE_GetID() != PAGEID_TELEMCFG)
        PAGE_ChangeByID(PAGEID_TELEMMON);
}

// ---- Range test (page 10) ------------------------------------------------------------
void PAGE_RangeInit(int)
{
    placeholder(PAGEID_RANGE);
}
void PAGE_RangeExit() {}

// ---- Channel, input and button monitors (pages 11-13) --------------------------------
void PAGE_ChantestInit(int)
{
    placeholder(PAGEID_CHANMON);
}
void PAGE_InputtestInit(int)
{
    placeholder(PAGEID_INPUTMON);
}
void PAGE_ButtontestInit(int)
{
    placeholder(PAGEID_BUTTONMON);
}
void PAGE_ChantestEvent() {}
void PAGE_ChantestExit() {}
void PAGE_ChantestModal(void (*return_cb)(int), int value)
{
    subpage(PAGEID_CHANMON, return_cb, value);
}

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

// ---- Reorder list, a sub-page of the mixer pages --------------------------------------
void PAGE_ShowReorderList(uint8_t *list, uint8_t count, uint8_t, uint8_t, const char *(*)(uint8_t),
                          void (*return_cb)(uint8_t *))
{
    for (uint8_t i = 0; i < count; i++)
        list[i] = static_cast<uint8_t>(i + 1);
    PAGE_RemoveAllObjects();
    if (return_cb)
        return_cb(nullptr);  // as "Cancel"
}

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

// The page framework: the page shown, the switch between pages, the menus
// and quick pages, the page-level buttons (Left/Right cycling, long Enter as
// "Ok", long Exit as "leave"), the standard headers, and the system dialogs
// raised over any page (pages/dialogs.cpp).  The page table is
// pages/page_list.h; the pages' widget and state storage pages/page_storage.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/buttons.h"
#include "gui/label.h"
#include "pages/page_list.h"

struct GuiObject;

// Callbacks of the header icons, Ok/Cancel and the long Enter/Exit commands:
// a button press callback whose data is the value (0 leave/cancel, 1 ok,
// -1/+1 a page step).  PAGE_CmdValue reads it back.
using PageCmdCallback = void (*)(GuiObject *obj, void *data);
inline int PAGE_CmdValue(const void *data)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(data));
}
inline void *PAGE_CmdData(int value)
{
    return reinterpret_cast<void *>(static_cast<intptr_t>(value));
}

// The 32 x 31 header and menu icons.
enum PageIcon : uint8_t {
    PAGE_ICON_EXIT,
    PAGE_ICON_OPTIONS,
    PAGE_ICON_PREVPAGE,
    PAGE_ICON_NEXTPAGE,
    PAGE_ICON_CHANNELS,
    PAGE_ICON_MODEL,
    PAGE_ICON_ORDER,
    PAGE_ICON_LAYOUT_ADD,
    PAGE_ICON_LAYOUT_CONFIG,
    PAGE_ICON_COUNT
};
const ImageMapEntry *PAGE_Icon(unsigned icon);

// Menu groups (cur_section); 0 is the main page and the quick pages.
constexpr uint8_t PAGE_GROUP_MAIN = 0;
constexpr uint8_t PAGE_GROUP_MODEL = 1;
constexpr uint8_t PAGE_GROUP_TX = 2;
constexpr uint8_t PAGE_GROUP_STDMODEL = 0x81;  // the model menu in standard mixer mode

// ---- Start, events, page changes ------------------------------------------------
// Start-up: registers the page-level button handler and shows the Welcome page.
void PAGE_Init();
// Lets the services below the pages (battery, telemetry alarms, protocol
// dialogs, the input watcher) notify the pages; PAGE_Init does it first.
void PAGE_ConnectServices();
void PAGE_Event();  // the current page's event function (main loop, every 100 ms)
void PAGE_Exit();   // the current page's exit function
// Shows page id (ignored for the current page and ids above 29): the old
// page's exit, all widgets removed, the new page's init with 0.
void PAGE_ChangeByID(int id);
// Enters a menu group at its first page (group 1 is 0x81 in standard mixer mode).
void PAGE_SetSection(int group);
uint8_t PAGE_GetSection();
// Next (+1) or previous (-1) page of the current page's group, wrapping.
void PAGE_Change(int direction);
// Quick pages (Model.layout.quickpage): Left/Right on the main page and the
// quick pages.  PAGE_QuickPage answers 1 when it took the button.
int PAGE_QuickPage(uint32_t buttons, uint8_t flags);
void PAGE_ChangeQuick(int direction);
unsigned PAGE_GetID();
// Whether a page may be offered as a quick page.
bool PAGE_IsValid(int id);
// A modal page (a sub-page) turns off Left/Right page cycling.
uint8_t PAGE_SetModal(uint8_t on);
uint8_t PAGE_GetModal();
// A page-specific button handler that replaces the page-level handling
// (null removes it).  It sees what the GUI's handler did not take.
void PAGE_SetActionCB(ButtonCallback callback);
// Clears the long Enter/Exit commands; with objects on screen removes them
// all, clears gui_objs and stops the current long-press repeat.
void PAGE_RemoveAllObjects();
// Called before settings are saved (power-off, critical battery): a shown
// range test page is left and entered again, which ends the test.
void PAGE_Test();

// ---- Headers -----------------------------------------------------------------------
// Exit icon (back to the main page), the title (null: none) and the
// previous/next page icons; a long Exit acts as the exit icon.
void PAGE_ShowHeader(const char *title);
// Exit icon only, calling callback with 0; long Enter calls it with 1, long
// Exit with 0.  For sub-pages that return to their parent.
void PAGE_ShowHeader_ExitOnly(const char *title, PageCmdCallback callback);
// Replaces the title by a label whose text comes from text_cb.
void PAGE_ShowHeader_SetLabel(LabelTextCallback text_cb, const void *data);
void PAGE_RemoveHeader();
// "Ok" (48 x 24) in the next-icon slot: its press and a long Enter call
// callback with 1.  "Cancel" (96 x 24) in the previous-icon slot: its press
// and a long Exit call callback with 0.
GuiObject *PAGE_CreateOkButton(uint16_t x, uint16_t y, PageCmdCallback callback);
GuiObject *PAGE_CreateCancelButton(uint16_t x, uint16_t y, PageCmdCallback callback);
// True when the protocol's telemetry is on; otherwise the reason ("Telemetry
// is not supported" / "is turned off", translated) in buf and false.
bool PAGE_TelemStateCheck(char *buf, size_t size);
// The telemetry alarm logic: shows the telemetry monitor (unless the
// telemetry config page is shown).
void PAGE_ShowTelemetryAlarm();

// ---- System dialogs (pages/dialogs.cpp) ----------------------------------------------
// The protocol framework, every 100 ms while the protocol waits for safe
// inputs: opens, refreshes or (inputs safe) closes the safety dialog and
// starts the protocol.
GuiObject *PAGE_ShowSafetyDialog();
// While a bind runs; update_only refreshes an open dialog and never opens one.
GuiObject *PAGE_ShowBindingDialog(uint8_t update_only);
void PAGE_CloseBindingDialog();
// missing: one module name per module 0..4, null where the module is fine.
GuiObject *PAGE_ShowModuleDialog(const char **missing);
GuiObject *PAGE_ShowLowBattDialog();
GuiObject *PAGE_ShowWarning(const char *title, const char *text);
// The reset question before the standard mixer; obj is redrawn after a reset.
GuiObject *PAGE_ShowInvalidStandardMixerDialog(GuiObject *obj);
// The reset question of permanent timer index (0-based); obj is ignored.
GuiObject *PAGE_ShowResetPermTimerDialog(GuiObject *obj, int index);
// A question with Ok and Cancel (Cancel has the focus); close_cb gets 1 for
// Ok, 0 for Cancel or Exit, and data.
GuiObject *PAGE_ShowQuestion(const char *title, const char *text, void (*close_cb)(uint8_t result, void *data),
                             void *data);
bool PAGE_DialogVisible();

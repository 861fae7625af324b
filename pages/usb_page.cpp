// The USB page (page 15): the firmware version, and Enter hands the file
// system to the USB port until Enter is pressed again; the model is read
// again afterwards, since the computer may have changed its file.
#include "common/common.h"
#include "config/config.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "pages/page_storage.h"
#include "pages/pages.h"

namespace {
UsbPageObjs *const gui = &gui_objs.u.usb;
UsbPageMem *const mp = &pagemem.usb;
char text[200];

constexpr char WEB_ADDRESS[] = "www.quillfern.example";

const char *state_text(GuiObject *, const void *)
{
    tfp_snprintf(text, sizeof(text), "%s\n%s\n\n%s... %s\n%s %s", _tr("Quillfern FW version:"), QuillfernVersion,
                 _tr("USB Filesystem is currently "), mp->on ? _tr("On") : _tr("Off"),
                 _tr("Press 'Ent' to turn USB Filesystem"), mp->on ? _tr("Off") : _tr("On"));
    return text;
}

void build(bool on)
{
    mp->on = on;
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_USB));
    GUI_CreateLabelBox(&gui->address, 60, 60, 200, 40, &MODELNAME_FONT, nullptr, nullptr, WEB_ADDRESS);
    GUI_CreateLabelBox(&gui->text, 34, 120, 252, 120, &DEFAULT_FONT, state_text, nullptr, nullptr);
}

// Takes every Enter event; the release hands the file system over and
// the main loop stands still until Enter has been pressed and let go again.
int enter_cb(uint32_t, uint8_t flags, void *)
{
    if (!(flags & BUTTON_RELEASE))
        return 1;
    build(true);
    GUI_RefreshScreen();
    // The computer gets the files as a power-off would leave them, and a
    // power-off while it has them loses no setting.
    CONFIG_SaveModelIfNeeded();
    CONFIG_SaveTxIfNeeded();
    USB_Enable(0, 1);
    wait_release();
    wait_press();
    wait_release();
    USB_Disable();
    CONFIG_ReadModel(Transmitter.current_model);
    build(false);
    return 1;
}
}  // namespace

void PAGE_USBInit(int)
{
    PAGE_SetModal(0);
    build(false);
    BUTTON_RegisterCallback(&mp->action, BUTTON_Mask(BUT_ENTER), BUTTON_PRESS | BUTTON_RELEASE | BUTTON_PRIORITY,
                            enter_cb, nullptr);
}

void PAGE_USBEvent() {}

void PAGE_USBExit()
{
    BUTTON_UnregisterCallback(&mp->action);
}

// Modal dialogs: a titled box with a text and up to two buttons.  While a
// dialog is open, touches and the focus stay inside it, Exit cancels it and
// the objects beneath are not redrawn; when it closes its rectangle is
// repainted and the focus returns to where it was.
#pragma once

#include "gui/button.h"
#include "gui/gui.h"

enum DialogType : uint8_t {
    DIALOG_OK = 0,        // "Ok" (result 1)
    DIALOG_CANCEL = 1,    // "Cancel" (result 0)
    DIALOG_OKCANCEL = 2,  // both; "Cancel" has the focus
    DIALOG_NONE = 3,      // no buttons: the page closes it
};

using DialogTextCallback = const char *(*)(GuiObject *obj, void *data);
// result 1 "Ok", 0 "Cancel" or Exit.  data is the dialog's data only for a
// dialog with a text callback (else null: the data was its text).
using DialogCloseCallback = void (*)(uint8_t result, void *data);

struct GuiDialog : GuiObject {
    GuiBox txtbox;  // where the text was last drawn
    GuiButton but1, but2;
    const char *title;
    DialogTextCallback text_cb;  // null: data is the text
    DialogCloseCallback close_cb;
    void *data;
};

GuiObject *GUI_CreateDialog(GuiDialog *dialog, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                            const char *title, DialogTextCallback text_cb, DialogCloseCallback close_cb,
                            DialogType type, void *data);
void GUI_DrawDialog(GuiObject *obj);
// Removes the dialog (with its buttons and anything created after it), then
// calls its close callback with result.
void DialogClose(GuiDialog *dialog, uint8_t result);

// Dialogs: the frame drawn once and the text redrawn in place, the buttons
// that close with their result, and the focus kept while the dialog is open.
#include "gui/dialog.h"

#include "common/common.h"
#include "gui/gui_internal.h"

namespace {
// Height of the title strip; the body starts right below it.
constexpr int TITLE_ROWS = 24;
// The focus before the open dialog (one dialog is open at a time).
GuiObject *selected_before;

const char *ok_text(GuiObject *, void *)
{
    return _tr("Ok");
}

const char *cancel_text(GuiObject *, void *)
{
    return _tr("Cancel");
}

// The buttons are created with the dialog as their data, which is how the press finds the dialog
// to close.
void ok_press(GuiObject *, void *data)
{
    DialogClose(static_cast<GuiDialog *>(data), 1);
}

void cancel_press(GuiObject *, void *data)
{
    DialogClose(static_cast<GuiDialog *>(data), 0);
}

// Clean-up hook, run while the dialog is still linked, because it needs obj->next to find the
// buttons. They were created after the dialog and so follow it in the list, along with anything
// the page added later.
void remove(GuiObject *obj)
{
    GUI_HandleModalButtons(0);
    if (obj->next)
        GUI_RemoveHierObjects(obj->next);
    // With the pointer cleared, the next refresh sees that the dialog is gone and repaints its
    // rectangle with the real background.
    if (gui_dialog() == obj)
        gui_set_dialog(nullptr);
}
}  // namespace

const GuiKindOps GUI_DialogOps = {GUI_DrawDialog, nullptr, nullptr, nullptr, remove, false};

// Reached from the Exit key; the close callback gets the same result as for "Cancel", even when
// the dialog has just an "Ok" button.
void gui_dialog_cancel(GuiObject *dialog)
{
    DialogClose(static_cast<GuiDialog *>(dialog), 0);
}

GuiObject *GUI_CreateDialog(GuiDialog *dialog, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                            const char *title, DialogTextCallback text_cb, DialogCloseCallback close_cb,
                            DialogType type, void *data)
{
    // The dialog has to be created before its buttons, since remove() takes away what follows it
    // in the list.
    gui_create(dialog, GuiObjectType::Dialog, x, y, width, height);
    dialog->flags |= OBJF_MODAL;
    // A width of 0 means that nothing has been drawn yet, which makes GUI_DrawDialog paint the
    // frame the first time.
    dialog->txtbox = {static_cast<uint16_t>(x + 10), y, 0, 0};
    dialog->title = title;
    dialog->text_cb = text_cb;
    dialog->close_cb = close_cb;
    dialog->data = data;
    // The buttons end 3 rows above the bottom edge: with y = 20, height 100 and a 24-row button
    // they start at row 93.
    const uint16_t button_y = static_cast<uint16_t>(y + height - GUI_ButtonHeight(BUTTON_96) - 3);
    const int button_w = GUI_ButtonWidth(BUTTON_96);
    GuiObject *last = nullptr;
    switch (type) {
        case DIALOG_OK:
            last = GUI_CreateButton(&dialog->but1, static_cast<uint16_t>(x + (width - button_w) / 2), button_y,
                                    BUTTON_96, ok_text, ok_press, dialog);
            break;
        case DIALOG_CANCEL:
            last = GUI_CreateButton(&dialog->but1, static_cast<uint16_t>(x + (width - button_w) / 2), button_y,
                                    BUTTON_96, cancel_text, cancel_press, dialog);
            break;
        case DIALOG_OKCANCEL:
            // The pair is spread about the middle with a two-column gap. With a width of 240 and
            // 96-column buttons, "Ok" covers offsets 23 to 118 and "Cancel" starts at 121.
            GUI_CreateButton(&dialog->but1, static_cast<uint16_t>(x + (width - 2 * button_w) / 2 - 1), button_y,
                             BUTTON_96, ok_text, ok_press, dialog);
            last = GUI_CreateButton(&dialog->but2, static_cast<uint16_t>(x + width / 2 + 1), button_y, BUTTON_96,
                                    cancel_text, cancel_press, dialog);
            break;
        case DIALOG_NONE: break;
    }
    gui_set_dialog(dialog);
    GUI_HandleModalButtons(1);
    // The old focus must be saved before the next lines move it; DialogClose gives it back.
    selected_before = GUI_GetSelected();
    if (last)
        GUI_SetSelected(last);
    else
        gui_set_selected_raw(nullptr);
    return dialog;
}

void GUI_DrawDialog(GuiObject *obj)
{
    GuiDialog *dialog = static_cast<GuiDialog *>(obj);
    const GuiBox &b = obj->box;
    const uint16_t title_fill = DIALOGTITLE_FONT.fill_color;
    const uint16_t body_fill = DIALOGBODY_FONT.fill_color;
    // One row is left at the bottom for the frame: a height of 100 gives 75 body rows, at offsets
    // 24 to 98.
    const int body_y = b.y + TITLE_ROWS, body_h = b.height - TITLE_ROWS - 1;
    // The frame goes on once; a full repaint has just painted over it.
    if (dialog->txtbox.width == 0 || GUI_GetFullRedraw()) {
        LCD_DrawRect(static_cast<int16_t>(b.x), static_cast<int16_t>(b.y), static_cast<int16_t>(b.width),
                     static_cast<int16_t>(b.height), title_fill);
        LCD_FillRect(static_cast<int16_t>(b.x), static_cast<int16_t>(b.y), static_cast<int16_t>(b.width), TITLE_ROWS,
                     title_fill);
        LCD_FillRect(static_cast<int16_t>(b.x + 1), static_cast<int16_t>(body_y), static_cast<int16_t>(b.width - 2),
                     static_cast<int16_t>(body_h), body_fill);
        LCD_SetFont(gui_font(DIALOGTITLE_FONT.font));
        LCD_SetFontColor(DIALOGTITLE_FONT.font_color);
        gui_print_cut(b.x + 10, b.y + 5, dialog->title ? dialog->title : "", b.x + 1, b.y, b.width - 2, TITLE_ROWS);
    } else {
        // On a later redraw just the rectangle of the previous text is erased, so the frame and
        // the title stay as they are.
        const GuiBox &t = dialog->txtbox;
        LCD_FillRect(static_cast<int16_t>(t.x), static_cast<int16_t>(t.y), static_cast<int16_t>(t.width),
                     static_cast<int16_t>(t.height), body_fill);
    }
    // Without a text callback, data itself is the text.
    const char *text = dialog->text_cb ? dialog->text_cb(obj, dialog->data) : static_cast<const char *>(dialog->data);
    if (!text)
        text = "";
    LCD_SetFont(gui_font(DIALOGBODY_FONT.font));
    LCD_SetFontColor(DIALOGBODY_FONT.font_color);
    uint16_t w, h;
    LCD_GetStringDimensions(text, &w, &h);
    const int text_x = b.x + 10;
    // The text is centred between the title strip and an equal strip kept at the bottom for the
    // buttons. With a height of 120 and 20 text rows the offset is (120 - 20 - 48) / 2 + 24 = 50.
    const int text_y = b.y + (b.height - h - 2 * TITLE_ROWS) / 2 + TITLE_ROWS;
    gui_print_cut(text_x, text_y, text, b.x + 1, body_y, b.width - 2, body_h);
    // The box remembered for the next redraw stays inside the body.
    int tx0 = text_x, ty0 = text_y < body_y ? body_y : text_y;
    int tx1 = text_x + w, ty1 = text_y + h;
    tx1 = tx1 > b.x + b.width - 1 ? b.x + b.width - 1 : tx1;
    ty1 = ty1 > body_y + body_h ? body_y + body_h : ty1;
    // The width is at least 1 even for an empty text, because 0 would mean "not drawn yet" and
    // bring the frame back on the next redraw.
    dialog->txtbox = {static_cast<uint16_t>(tx0), static_cast<uint16_t>(ty0),
                      static_cast<uint16_t>(tx1 > tx0 ? tx1 - tx0 : 1),
                      static_cast<uint16_t>(ty1 > ty0 ? ty1 - ty0 : 0)};
}

void DialogClose(GuiDialog *dialog, uint8_t result)
{
    // A dialog that is no longer in the list is ignored, so a second close does not call the
    // callback again.
    if (!GUI_IsObjectInsideCurrentList(dialog))
        return;
    // The fields are read before the removal and the callback, as the callback may use the same
    // record for a new dialog.
    const DialogCloseCallback close_cb = dialog->close_cb;
    void *data = dialog->text_cb ? dialog->data : nullptr;
    GuiObject *restore = selected_before;
    // Cleared before the callback, because a dialog opened there stores its own saved focus in
    // this variable.
    selected_before = nullptr;
    // The removal runs the clean-up hook above, so by the time of the callback the dialog and its
    // buttons are out of the list and a new dialog can be opened.
    GUI_RemoveObj(dialog);
    if (close_cb)
        close_cb(result, data);
    // The callback may have rebuilt the page or opened another dialog.
    if (restore && !gui_dialog() && GUI_IsObjectInsideCurrentList(restore))
        GUI_SetSelected(restore);
}

// Text labels in a theme style: a box (filled, framed, rounded or plain
// background) with text from a callback, optionally touchable.
#pragma once

#include "config/display.h"
#include "gui/gui.h"

// The text to show; it stays valid until the next call.
using LabelTextCallback = const char *(*)(GuiObject *obj, const void *data);
// press_type 0 on the first touch, 1 for each repeat while held, -1 at the end.
using LabelPressCallback = void (*)(GuiObject *obj, int8_t press_type, const void *data);

struct GuiLabel : GuiObject {
    LabelStyle style;
    LabelTextCallback text_cb;  // null: data is the text
    LabelPressCallback press_cb;
    const void *data;
    bool self_sized;  // created with a zero width or height: sized to its text at each draw
};

// A width or height of 0 makes the label size itself to its text each time it
// is drawn (with no box, except "underline").  A style font of 0 is the
// theme's default font.  The label is selectable when it has a press callback.
GuiObject *GUI_CreateLabelBox(GuiLabel *label, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                              const LabelStyle *style, LabelTextCallback text_cb, LabelPressCallback press_cb,
                              const void *data);
inline GuiObject *GUI_CreateLabel(GuiLabel *label, uint16_t x, uint16_t y, LabelTextCallback text_cb,
                                  const LabelStyle *style, const void *data)
{
    return GUI_CreateLabelBox(label, x, y, 0, 0, style, text_cb, nullptr, data);
}
void GUI_DrawLabel(GuiObject *obj);
// Replaces the style; the label is redrawn only when the style differs.
void GUI_SetLabelDesc(GuiLabel *label, const LabelStyle *style);
uint8_t GUI_TouchLabel(GuiObject *obj, const struct touch *point, int8_t press_type);
// The label painter, also for pages that draw a label's look directly.  A
// width or height of 0 takes the text's; the text is cut at the box.
void GUI_DrawLabelHelper(uint16_t x, uint16_t y, uint16_t width, uint16_t height, const char *text,
                         const LabelStyle *style, bool selected);

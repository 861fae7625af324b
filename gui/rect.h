// Rectangles: a filled or framed box in a theme style, with an optional
// callback that draws over it (markers, icons).
#pragma once

#include "config/display.h"
#include "gui/gui.h"

using RectDrawCallback = void (*)(GuiObject *obj, void *data);

struct GuiRect : GuiObject {
    LabelStyle style;
    RectDrawCallback draw_cb;
    void *data;
};

GuiObject *GUI_CreateRect(GuiRect *rect, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                          const LabelStyle *style);
GuiObject *GUI_CreateRectCB(GuiRect *rect, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                            const LabelStyle *style, RectDrawCallback draw_cb, void *data);
void GUI_DrawRect(GuiObject *obj);

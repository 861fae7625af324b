// Scroll bars: a 16-pixel column with an up arrow, a down arrow and a thumb,
// owned by the widget that scrolls (its parent).  Taps step by one, holding
// an arrow (or holding Up/Down) pages.
#pragma once

#include "common/buttons.h"
#include "gui/gui.h"

// A scroll request: dir -1/+1 one step, -2/+2 a page.  Returns the new
// position, or -1 when the parent sets the position itself.
using ScrollbarCallback = int (*)(GuiObject *parent, uint8_t pos, int8_t dir, void *data);

struct GuiScrollbar : GuiObject {
    uint8_t state;  // bit 0 up held, 1 up released, 2 down held, 3 down released, 7 a repeat acted
    uint8_t num_items;
    uint8_t cur_pos;
    buttonAction action;
    GuiObject *parent;
    ScrollbarCallback callback;
    void *data;
};

// Box (x, y, 16, height); long presses of Up and Down page it.
GuiObject *GUI_CreateScrollbar(GuiScrollbar *bar, uint16_t x, uint16_t y, uint16_t height, uint8_t num_items,
                               GuiObject *parent, ScrollbarCallback callback, void *data);
void GUI_DrawScrollbar(GuiObject *obj);
// Redrawn only when the position changes.
void GUI_SetScrollbar(GuiScrollbar *bar, uint8_t pos);
uint8_t GUI_GetScrollbarNumItems(const GuiScrollbar *bar);
uint8_t GUI_TouchScrollbar(GuiObject *obj, const struct touch *point, int8_t long_press);

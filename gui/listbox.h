// List boxes: a list of text items from a callback with one selected item,
// scrolled by its scroll bar, by Left/Right and by touch.
#pragma once

#include "common/buttons.h"
#include "gui/gui.h"
#include "gui/scrollbar.h"

using ListboxStringCallback = const char *(*)(uint8_t index, void *data);
// The selection moved (select) or an item was chosen (long press, or Enter).
using ListboxSelectCallback = void (*)(GuiObject *obj, uint16_t index, void *data);

struct GuiListbox : GuiObject {
    uint8_t text_height;       // row pitch: height of "A" in the list font + 2
    uint8_t entries_per_page;  // rows shown
    uint8_t item_count;
    uint8_t cur_pos;   // first item shown
    int16_t selected;  // -1: none
    GuiScrollbar scrollbar;
    ListboxStringCallback string_cb;
    ListboxSelectCallback select_cb;
    ListboxSelectCallback longpress_cb;
    void *data;
    buttonAction action;
};

// The list takes (x, y, width - 16, height), its scroll bar the last 16
// columns (hidden when every item fits).
GuiObject *GUI_CreateListBox(GuiListbox *list, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                             uint8_t item_count, int16_t selected, ListboxStringCallback string_cb,
                             ListboxSelectCallback select_cb, ListboxSelectCallback longpress_cb, void *data);
void GUI_DrawListbox(GuiObject *obj);
// Selects an item (calls the select callback).
void GUI_ListBoxSelect(GuiListbox *list, int16_t index);
uint8_t GUI_TouchListbox(GuiObject *obj, const struct touch *point, int8_t long_press);

// Bar graphs: channel bars (horizontal or vertical) and trim indicators (a
// marker on a scale, in three orientations), coloured by the value's side
// of the middle.
#pragma once

#include "gui/gui.h"

enum BarGraphDirection : uint8_t {
    BAR_HORIZONTAL = 0,
    BAR_VERTICAL = 1,
    TRIM_HORIZONTAL = 2,
    TRIM_INVHORIZONTAL = 3,  // the marker moves right to left
    TRIM_VERTICAL = 4,
};

using BarGraphValueCallback = int32_t (*)(void *data);

struct GuiBarGraph : GuiObject {
    int16_t min, max;
    uint8_t direction;
    BarGraphValueCallback value_cb;
    void *data;
};

GuiObject *GUI_CreateBarGraph(GuiBarGraph *graph, uint16_t x, uint16_t y, uint16_t width, uint16_t height, int16_t min,
                              int16_t max, BarGraphDirection direction, BarGraphValueCallback value_cb, void *data);
void GUI_DrawBarGraph(GuiObject *obj);

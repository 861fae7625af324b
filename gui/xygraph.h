// XY graphs: a curve over a grid with axes and optional marked points; a
// touch can report the value under the finger.
#pragma once

#include "gui/gui.h"

// y of the curve at x.
using XYGraphValueCallback = int16_t (*)(int16_t x, void *data);
// The index-th marked point; false when there is none (the walk stops).
using XYGraphPointCallback = bool (*)(int16_t *x, int16_t *y, uint8_t index, void *data);
// A touch at value (x, y); true when the graph changed (it is redrawn).
using XYGraphTouchCallback = bool (*)(int16_t x, int16_t y, void *data);

struct GuiXYGraph : GuiObject {
    int16_t min_x, min_y, max_x, max_y;
    uint16_t grid_x, grid_y;  // grid spacing in values, 0 for none
    XYGraphValueCallback value_cb;
    XYGraphPointCallback point_cb;
    XYGraphTouchCallback touch_cb;
    void *data;
};

GuiObject *GUI_CreateXYGraph(GuiXYGraph *graph, uint16_t x, uint16_t y, uint16_t width, uint16_t height, int16_t min_x,
                             int16_t min_y, int16_t max_x, int16_t max_y, uint16_t grid_x, uint16_t grid_y,
                             XYGraphValueCallback value_cb, XYGraphPointCallback point_cb,
                             XYGraphTouchCallback touch_cb, void *data);
void GUI_DrawXYGraph(GuiObject *obj);
uint8_t GUI_TouchXYGraph(GuiObject *obj, const struct touch *point, int8_t long_press);

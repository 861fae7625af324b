// XY graphs: value-to-pixel mapping of the grid, the axes, the curve (one
// value per column) and the points, and the reverse mapping of a touch.
#include "gui/xygraph.h"

#include "gui/gui_internal.h"

namespace {
// Without touch_cb the graph refuses each touch here, before the box is looked at; with it, only
// points inside the box count.
bool accepts(GuiObject *obj, const touch *point)
{
    return static_cast<GuiXYGraph *>(obj)->touch_cb && gui_inside(obj->box, point);
}

// Screen column of value gx and row of value gy, as the grid lines and the
// points are placed.
int column_of(const GuiXYGraph *g, int32_t gx)
{
    // The range counts both ends, so -100..100 is 201 values, and the + 1 places a value at the
    // right end of its slot. In a box 200 wide, 0 lands at 101 * 200 / 201 = column 100, and max_x
    // lands on box.x + width, one past the last column. Callers must stop before max_x or clip.
    return g->box.x + static_cast<int>((gx - g->min_x + 1) * g->box.width / (g->max_x - g->min_x + 1));
}

int row_of(const GuiXYGraph *g, int32_t gy)
{
    // Rows grow downwards, so the offset is taken from the bottom edge. With height 100 and range
    // 0..9, value 9 gives the top row and value 0 gives row 90 of the box.
    return g->box.y + g->box.height - static_cast<int>((gy - g->min_y + 1) * g->box.height / (g->max_y - g->min_y + 1));
}

// A 5 x 5 square centred on (cx, cy), cut to the box.
void draw_point(const GuiXYGraph *g, int cx, int cy, uint16_t color)
{
    const GuiBox &b = g->box;
    // x1 and y1 are exclusive ends: cx - 2 up to, but not including, cx + 3 makes the five
    // columns.
    int x0 = cx - 2, y0 = cy - 2, x1 = cx + 3, y1 = cy + 3;
    x0 = x0 < b.x ? b.x : x0;
    y0 = y0 < b.y ? b.y : y0;
    x1 = x1 > b.x + b.width ? b.x + b.width : x1;
    y1 = y1 > b.y + b.height ? b.y + b.height : y1;
    // Point values come unchecked from point_cb. One far outside leaves an empty or reversed span
    // after the cut, such as x0 = 108 with x1 = 100, and is not drawn.
    if (x1 > x0 && y1 > y0)
        LCD_FillRect(static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1 - x0),
                     static_cast<int16_t>(y1 - y0), color);
}

// Grid lines every grid_x / grid_y units; the zero lines are the axes'.
void draw_grid(const GuiXYGraph *g, uint16_t color)
{
    const GuiBox &b = g->box;
    // Lines are counted from min_x, not from zero: -100 with spacing 50 gives -50, 0 and 50, while
    // -70 gives -20 and 30. The test for 0 is needed because a zero step would never end the loop,
    // and the 32-bit counter cannot wrap near the 16-bit limit.
    if (g->grid_x)
        for (int32_t gx = g->min_x + g->grid_x; gx < g->max_x; gx += g->grid_x)
            if (gx != 0)
                LCD_DrawFastVLine(static_cast<int16_t>(column_of(g, gx)), static_cast<int16_t>(b.y),
                                  static_cast<int16_t>(b.height), color);
    if (g->grid_y)
        for (int32_t gy = g->min_y + g->grid_y; gy < g->max_y; gy += g->grid_y)
            if (gy != 0)
                LCD_DrawFastHLine(static_cast<int16_t>(b.x), static_cast<int16_t>(row_of(g, gy)),
                                  static_cast<int16_t>(b.width), color);
}

// The axes, where zero lies inside the range.
void draw_axes(const GuiXYGraph *g, uint16_t color)
{
    const GuiBox &b = g->box;
    // Zero lying exactly on an end of the range gets no axis.
    if (g->min_x < 0 && g->max_x > 0)
        LCD_DrawFastVLine(static_cast<int16_t>(b.x + b.width * -g->min_x / (g->max_x - g->min_x)),
                          static_cast<int16_t>(b.y), static_cast<int16_t>(b.height), color);
    if (g->min_y < 0 && g->max_y > 0)
        LCD_DrawFastHLine(static_cast<int16_t>(b.x),
                          static_cast<int16_t>(b.y + b.height - b.height * -g->min_y / (g->max_y - g->min_y)),
                          static_cast<int16_t>(b.width), color);
}

// The curve: one value per column, each joined to the last.
void draw_curve(const GuiXYGraph *g, uint16_t color)
{
    const GuiBox &b = g->box;
    int last_x = 0, last_y = 0;
    for (int i = 0; i < b.width; i++) {
        // Spreads the columns over the range starting at min_x. As i stays below the width, xv
        // never exceeds max_x: for -100..100 on 200 columns the last one asks for 199 * 201 / 200
        // - 100 = 99.
        const int32_t xv = g->min_x + static_cast<int32_t>((g->max_x - g->min_x + 1) * i / b.width);
        int32_t yv = g->value_cb(static_cast<int16_t>(xv), g->data);
        // A value off the scale is drawn at its edge, inside the box.
        yv = yv < g->min_y ? g->min_y : yv > g->max_y ? g->max_y : yv;
        // The + 1 in the divisor keeps py below the height. For -100..100 on 100 rows, the top
        // value gives 200 * 100 / 201 = 99, which is the first row of the box, and the bottom
        // value gives 0, the last row.
        const int py = static_cast<int>((yv - g->min_y) * b.height / (g->max_y - g->min_y + 1));
        const int px = b.x + i;
        const int pt_y = b.y + b.height - py - 1;
        if (i > 0)
            LCD_DrawLine(static_cast<int16_t>(last_x), static_cast<int16_t>(last_y), static_cast<int16_t>(px),
                         static_cast<int16_t>(pt_y), color);
        else
            LCD_DrawPixelXY(static_cast<unsigned>(px), static_cast<unsigned>(pt_y), color);
        last_x = px;
        last_y = pt_y;
    }
}
}  // namespace

const GuiKindOps GUI_XYGraphOps = {GUI_DrawXYGraph, accepts, GUI_TouchXYGraph, nullptr, nullptr, false};

// The range is stored as given; GUI_DrawXYGraph is where an empty one is caught. Each of the three
// callbacks may be null, as each is tested before use.
GuiObject *GUI_CreateXYGraph(GuiXYGraph *graph, uint16_t x, uint16_t y, uint16_t width, uint16_t height, int16_t min_x,
                             int16_t min_y, int16_t max_x, int16_t max_y, uint16_t grid_x, uint16_t grid_y,
                             XYGraphValueCallback value_cb, XYGraphPointCallback point_cb,
                             XYGraphTouchCallback touch_cb, void *data)
{
    gui_create(graph, GuiObjectType::XYGraph, x, y, width, height);
    graph->min_x = min_x;
    graph->min_y = min_y;
    graph->max_x = max_x;
    graph->max_y = max_y;
    graph->grid_x = grid_x;
    graph->grid_y = grid_y;
    graph->value_cb = value_cb;
    graph->point_cb = point_cb;
    graph->touch_cb = touch_cb;
    graph->data = data;
    return graph;
}

void GUI_DrawXYGraph(GuiObject *obj)
{
    GuiXYGraph *g = static_cast<GuiXYGraph *>(obj);
    const GuiBox &b = obj->box;
    const DisplayXYGraph &c = Display.xygraph;
    LCD_FillRect(static_cast<int16_t>(b.x), static_cast<int16_t>(b.y), static_cast<int16_t>(b.width),
                 static_cast<int16_t>(b.height), c.bg_color);
    // An empty or reversed range has nothing to plot.
    if (g->max_x <= g->min_x || g->max_y <= g->min_y || b.width == 0 || b.height == 0)
        return;
    draw_grid(g, c.grid_color);
    draw_axes(g, c.axis_color);
    if (g->value_cb)
        draw_curve(g, c.fg_color);
    if (g->point_cb) {
        int16_t px, py;
        // The index is wider than the callback's uint8_t so that the comparison with 0xFF can
        // fail. A point_cb that never returns false is asked 256 times and no more.
        for (unsigned index = 0; index <= 0xFF && g->point_cb(&px, &py, static_cast<uint8_t>(index), g->data); index++)
            draw_point(g, column_of(g, px), row_of(g, py), c.point_color);
    }
    if (c.outline_color != c.bg_color)
        LCD_DrawRect(static_cast<int16_t>(b.x), static_cast<int16_t>(b.y), static_cast<int16_t>(b.width),
                     static_cast<int16_t>(b.height), c.outline_color);
    LCD_DrawStop();
}

uint8_t GUI_TouchXYGraph(GuiObject *obj, const struct touch *point, int8_t)
{
    GuiXYGraph *g = static_cast<GuiXYGraph *>(obj);
    const GuiBox &b = obj->box;
    if (!g->touch_cb || !point || b.width == 0 || b.height == 0)
        return 0;
    // Inverse of the mapping in draw_curve, not of column_of, so a touch reports the x whose curve
    // value is drawn in that column. The bottom row gives min_y. A point outside the box would
    // yield values outside the range; accepts tests for that, this function does not.
    const int32_t xv = g->min_x + (point->x - b.x) * (g->max_x - g->min_x + 1) / b.width;
    const int32_t yv = (b.y + b.height - point->y - 1) * (g->max_y - g->min_y + 1) / b.height + g->min_y;
    if (!g->touch_cb(static_cast<int16_t>(xv), static_cast<int16_t>(yv), g->data))
        return 0;
    GUI_Redraw(obj);
    return 1;
}

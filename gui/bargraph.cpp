// Bar graphs: a framed bar filled from the minimum, or a trim scale with
// seven ticks and a marker.  Bars use the theme's bar graph colours, trims
// its trim colours.
#include "gui/bargraph.h"

#include "gui/gui_internal.h"

namespace {
// Tick lengths of the trim scale as fractions of the inner size (quarters).
constexpr int TICK_QUARTERS[7] = {2, 3, 2, 4, 2, 3, 2};

// The rest of a bar, or the whole inner area of a trim: the screen
// background when the theme makes the graph transparent, else its colour.
void clear(int x, int y, int w, int h, bool transparent, uint16_t color)
{
    // A full bar leaves no rest and an empty one no filled part, so zero and negative sizes are
    // dropped before they reach the LCD.
    if (w <= 0 || h <= 0)
        return;
    // During a full redraw GUI_DrawBackground returns at once for a part of the screen, because
    // the whole background has already been painted.
    if (transparent)
        GUI_DrawBackground(x, y, w, h);
    else
        LCD_FillRect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h),
                     color);
}

inline void fill(int x, int y, int w, int h, uint16_t color)
{
    if (w > 0 && h > 0)
        LCD_FillRect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h),
                     color);
}
}  // namespace

// With no accepts handler, gui_touch_list passes over a graph, so a touch goes on to the objects
// behind it in the list.
const GuiKindOps GUI_BarGraphOps = {GUI_DrawBarGraph, nullptr, nullptr, nullptr, nullptr, false};

// The record belongs to the caller and has to outlive its place in the object list. value_cb is
// asked while drawing, so a new value shows once the graph has been marked with GUI_Redraw; a null
// callback reads as 0.
GuiObject *GUI_CreateBarGraph(GuiBarGraph *graph, uint16_t x, uint16_t y, uint16_t width, uint16_t height, int16_t min,
                              int16_t max, BarGraphDirection direction, BarGraphValueCallback value_cb, void *data)
{
    gui_create(graph, GuiObjectType::BarGraph, x, y, width, height);
    graph->min = min;
    graph->max = max;
    graph->direction = direction;
    graph->value_cb = value_cb;
    graph->data = data;
    return graph;
}

void GUI_DrawBarGraph(GuiObject *obj)
{
    GuiBarGraph *graph = static_cast<GuiBarGraph *>(obj);
    // The two bar directions have the lowest enum values, so one comparison picks the colours and
    // the transparency flag. A new direction must keep that order.
    const bool is_bar = graph->direction <= BAR_VERTICAL;
    const DisplayBargraph &c = is_bar ? Display.bargraph : Display.trim;
    const bool transparent = Display.flags & (is_bar ? BAR_TRANSPARENT : TRIM_TRANSPARENT);
    const GuiBox &b = obj->box;
    LCD_DrawRect(static_cast<int16_t>(b.x), static_cast<int16_t>(b.y), static_cast<int16_t>(b.width),
                 static_cast<int16_t>(b.height), c.outline_color);
    // The inner area leaves out the one-pixel frame, which is drawn even when the range below
    // turns out to be empty.
    const int x = b.x + 1, y = b.y + 1, w = b.width - 2, h = b.height - 2;
    const int32_t min = graph->min, max = graph->max;
    // An empty range has no scale to show.
    if (max <= min || w <= 0 || h <= 0)
        return;
    int32_t v = graph->value_cb ? graph->value_cb(graph->data) : 0;
    // Clamping keeps the filled length within the inner area, since the divisions below assume min
    // <= v <= max.
    v = v < min ? min : v > max ? max : v;
    const int32_t middle = (max + min) / 2;
    // The colour depends on the side of the middle, not on the sign: with a range of 0 to 100 the
    // middle is 50, so 30 takes the negative colour.
    const uint16_t color = v > middle ? c.fg_color_pos : v < middle ? c.fg_color_neg : c.fg_color_zero;
    switch (graph->direction) {
        case BAR_HORIZONTAL: {
            // For example, -100 to 100 with w = 100 and v = 50 gives 150 * 100 / 200 = 75 filled
            // columns, and clear() paints the other 25.
            const int f = static_cast<int>((v - min) * w / (max - min));
            fill(x, y, f, h, color);
            clear(x + f, y, w - f, h, transparent, c.bg_color);
            break;
        }
        case BAR_VERTICAL: {
            const int f = static_cast<int>((v - min) * h / (max - min));
            // The bar grows upwards, so the filled part starts f rows above the bottom and the
            // rest lies on top of it.
            fill(x, y + h - f, w, f, color);
            clear(x, y, w, h - f, transparent, c.bg_color);
            break;
        }
        case TRIM_HORIZONTAL:
        case TRIM_INVHORIZONTAL: {
            clear(x, y, w, h, transparent, c.bg_color);
            const int p = static_cast<int>((w - 7) * (v - min) / (max - min)) + 3;
            // The inverted trim measures the same offset from the right edge, which makes the
            // marker run the other way.
            const int centre = graph->direction == TRIM_HORIZONTAL ? x + p : x + w - p;
            fill(centre - 4, y + 1, 7, h - 2, color);
            // The ticks go on after the marker, so they stay visible across it. They stand at
            // eighths of the width: with w = 80 they are 10 columns apart, from x + 10 to x + 70.
            for (int k = 1; k <= 7; k++) {
                const int len = h * TICK_QUARTERS[k - 1] / 4;
                LCD_DrawFastVLine(static_cast<int16_t>(x + w * k / 8), static_cast<int16_t>(y + (h - len) / 2),
                                  static_cast<int16_t>(len), c.outline_color);
            }
            break;
        }
        case TRIM_VERTICAL: {
            clear(x, y, w, h, transparent, c.bg_color);
            // The marker is 7 rows high, so it has h - 7 rows of travel. With h = 47, p runs from
            // 0 (marker on the bottom rows) to 40 (marker on the top rows).
            const int p = static_cast<int>((h - 7) * (v - min) / (max - min));
            fill(x + 1, y + h - p - 7, w - 2, 7, color);
            for (int k = 1; k <= 7; k++) {
                const int len = w * TICK_QUARTERS[k - 1] / 4;
                LCD_DrawFastHLine(static_cast<int16_t>(x + (w - len) / 2), static_cast<int16_t>(y + h * k / 8),
                                  static_cast<int16_t>(len), c.outline_color);
            }
            break;
        }
        default: break;
    }
}

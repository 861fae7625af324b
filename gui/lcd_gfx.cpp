// Lines and shapes on the LCD: filled areas are streamed through one frame
// buffer window each, outlines are plotted point by point.  Coordinates are
// widened to 32 bits inside, so no intermediate value overflows.
#include <utility>

#include "common/common.h"
#include "gui/lcd.h"

namespace {
// One point: a pixel at (x, y).  Off-screen points are dropped by the frame
// buffer.  Point-by-point figures open no window (plotting needs none); they
// end with LCD_DrawStop so the frame buffer notes the change.
inline void plot(int32_t x, int32_t y, uint16_t color)
{
    LCD_DrawPixelXY(static_cast<unsigned>(x), static_cast<unsigned>(y), color);
}

// Streams count pixels of one colour into the open window.
inline void stream(int32_t count, uint16_t color)
{
    for (int32_t i = 0; i < count; i++)
        LCD_DrawPixel(color);
}

void fill_span(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t color)
{
    if (w <= 0 || h <= 0)
        return;
    LCD_DrawStart(static_cast<unsigned>(x), static_cast<unsigned>(y), static_cast<unsigned>(x + w - 1),
                  static_cast<unsigned>(y + h - 1), 0);
    stream(w * h, color);
    LCD_DrawStop();
}

// The state of the midpoint circle walk: one step per call of next().
struct MidpointCircle {
    int32_t f, ddx, ddy, x, y;
    explicit MidpointCircle(int32_t r) : f(1 - r), ddx(1), ddy(-2 * r), x(0), y(r) {}
    bool next()
    {
        if (x >= y)
            return false;
        if (f >= 0) {
            y--;
            ddy += 2;
            f += ddy;
        }
        x++;
        ddx += 2;
        f += ddx;
        return true;
    }
};

// Corner bits of the quarter arcs: 1 top left, 2 top right, 4 bottom right,
// 8 bottom left.
void circle_corners(int32_t x0, int32_t y0, int32_t r, int corners, uint16_t color)
{
    MidpointCircle c(r);
    while (c.next()) {
        if (corners & 4) {
            plot(x0 + c.x, y0 + c.y, color);
            plot(x0 + c.y, y0 + c.x, color);
        }
        if (corners & 2) {
            plot(x0 + c.x, y0 - c.y, color);
            plot(x0 + c.y, y0 - c.x, color);
        }
        if (corners & 8) {
            plot(x0 - c.y, y0 + c.x, color);
            plot(x0 - c.x, y0 + c.y, color);
        }
        if (corners & 1) {
            plot(x0 - c.y, y0 - c.x, color);
            plot(x0 - c.x, y0 - c.y, color);
        }
    }
}

// Half discs by vertical spans, each stretched downwards by stretch pixels:
// side 1 is the right half, 2 the left half.
void fill_circle_sides(int32_t x0, int32_t y0, int32_t r, int sides, int32_t stretch, uint16_t color)
{
    MidpointCircle c(r);
    while (c.next()) {
        if (sides & 1) {
            fill_span(x0 + c.x, y0 - c.y, 1, 2 * c.y + 1 + stretch, color);
            fill_span(x0 + c.y, y0 - c.x, 1, 2 * c.x + 1 + stretch, color);
        }
        if (sides & 2) {
            fill_span(x0 - c.x, y0 - c.y, 1, 2 * c.y + 1 + stretch, color);
            fill_span(x0 - c.y, y0 - c.x, 1, 2 * c.x + 1 + stretch, color);
        }
    }
}

// One span of a triangle, between two edge positions in either order.
void triangle_span(int32_t a, int32_t b, int32_t y, uint16_t color)
{
    if (a > b)
        std::swap(a, b);
    fill_span(a, y, b - a + 1, 1, color);
}
}  // namespace

void LCD_Clear(unsigned int color)
{
    fill_span(0, 0, LCD_SCREEN_WIDTH, LCD_SCREEN_HEIGHT, static_cast<uint16_t>(color));
}

void LCD_DrawFastVLine(int16_t x, int16_t y, int16_t h, uint16_t color)
{
    fill_span(x, y, 1, h, color);
}

void LCD_DrawFastHLine(int16_t x, int16_t y, int16_t w, uint16_t color)
{
    fill_span(x, y, w, 1, color);
}

// A space of 0 or less has no gaps: the line is drawn solid.
void LCD_DrawDashedHLine(int16_t x, int16_t y, int16_t w, int16_t space, uint16_t color)
{
    if (space <= 0) {
        LCD_DrawFastHLine(x, y, w, color);
        return;
    }
    if (w <= 0)
        return;
    for (int32_t i = 0; i < w; i++)
        if ((i / space) & 1)
            plot(x + i, y, color);
    LCD_DrawStop();
}

void LCD_DrawDashedVLine(int16_t x, int16_t y, int16_t h, int16_t space, uint16_t color)
{
    if (space <= 0) {
        LCD_DrawFastVLine(x, y, h, color);
        return;
    }
    if (h <= 0)
        return;
    for (int32_t i = 0; i < h; i++)
        if ((i / space) & 1)
            plot(x, y + i, color);
    LCD_DrawStop();
}

void LCD_DrawLine(int16_t x0_, int16_t y0_, int16_t x1_, int16_t y1_, uint16_t color)
{
    int32_t x0 = x0_, y0 = y0_, x1 = x1_, y1 = y1_;
    const bool steep = (y1 > y0 ? y1 - y0 : y0 - y1) > (x1 > x0 ? x1 - x0 : x0 - x1);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int32_t dx = x1 - x0;
    const int32_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const int32_t ystep = y0 < y1 ? 1 : -1;
    int32_t err = dx / 2;
    for (; x0 <= x1; x0++) {
        if (steep)
            plot(y0, x0, color);
        else
            plot(x0, y0, color);
        err -= dy;
        if (err < 0) {
            y0 += ystep;
            err += dx;
        }
    }
    LCD_DrawStop();
}

void LCD_DrawRect(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t color)
{
    fill_span(x, y, w, 1, color);
    fill_span(x, y + h - 1, w, 1, color);
    fill_span(x, y, 1, h, color);
    fill_span(x + w - 1, y, 1, h, color);
}

void LCD_FillRect(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t color)
{
    fill_span(x, y, w, h, color);
}

void LCD_DrawCircle(int16_t x0, int16_t y0, int16_t r, uint16_t color)
{
    plot(x0, y0 + r, color);
    plot(x0, y0 - r, color);
    plot(x0 + r, y0, color);
    plot(x0 - r, y0, color);
    circle_corners(x0, y0, r, 15, color);
    LCD_DrawStop();
}

void LCD_FillCircle(int16_t x0, int16_t y0, int16_t r, uint16_t color)
{
    fill_span(x0, y0 - r, 1, 2 * r + 1, color);
    fill_circle_sides(x0, y0, r, 3, 0, color);
}

void LCD_DrawRoundRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t r, uint16_t color)
{
    fill_span(x + r, y, w - 2 * r, 1, color);
    fill_span(x + r, y + h - 1, w - 2 * r, 1, color);
    fill_span(x, y + r, 1, h - 2 * r, color);
    fill_span(x + w - 1, y + r, 1, h - 2 * r, color);
    circle_corners(x + r, y + r, r, 1, color);
    circle_corners(x + w - r - 1, y + r, r, 2, color);
    circle_corners(x + w - r - 1, y + h - r - 1, r, 4, color);
    circle_corners(x + r, y + h - r - 1, r, 8, color);
    LCD_DrawStop();
}

void LCD_FillRoundRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t r, uint16_t color)
{
    fill_span(x + r, y, w - 2 * r, h, color);
    fill_circle_sides(x + w - r - 1, y + r, r, 1, h - 2 * r - 1, color);
    fill_circle_sides(x + r, y + r, r, 2, h - 2 * r - 1, color);
}

void LCD_DrawTriangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t color)
{
    LCD_DrawLine(x0, y0, x1, y1, color);
    LCD_DrawLine(x1, y1, x2, y2, color);
    LCD_DrawLine(x2, y2, x0, y0, color);
}

void LCD_FillTriangle(int16_t x0_, int16_t y0_, int16_t x1_, int16_t y1_, int16_t x2_, int16_t y2_, uint16_t color)
{
    int32_t x0 = x0_, y0 = y0_, x1 = x1_, y1 = y1_, x2 = x2_, y2 = y2_;
    // Corners sorted by y: 0 top, 1 middle, 2 bottom.
    if (y0 > y1) {
        std::swap(y0, y1);
        std::swap(x0, x1);
    }
    if (y1 > y2) {
        std::swap(y2, y1);
        std::swap(x2, x1);
    }
    if (y0 > y1) {
        std::swap(y0, y1);
        std::swap(x0, x1);
    }
    if (y0 == y2) {
        int32_t a = x0, b = x0;
        if (x1 < a)
            a = x1;
        else if (x1 > b)
            b = x1;
        if (x2 < a)
            a = x2;
        else if (x2 > b)
            b = x2;
        fill_span(a, y0, b - a + 1, 1, color);
        return;
    }
    const int32_t dx01 = x1 - x0, dy01 = y1 - y0, dx02 = x2 - x0, dy02 = y2 - y0, dx12 = x2 - x1, dy12 = y2 - y1;
    int32_t sa = 0, sb = 0;
    // The upper part ends one row above the middle corner, unless the lower
    // edge is flat: then the upper part takes the last row too.
    const int32_t last = (y1 == y2) ? y1 : y1 - 1;
    int32_t y = y0;
    for (; y <= last; y++) {
        triangle_span(x0 + sa / dy01, x0 + sb / dy02, y, color);
        sa += dx01;
        sb += dx02;
    }
    sa = dx12 * (y - y1);
    sb = dx02 * (y - y0);
    for (; y <= y2; y++) {
        triangle_span(x1 + sa / dy12, x0 + sb / dy02, y, color);
        sa += dx12;
        sb += dx02;
    }
}

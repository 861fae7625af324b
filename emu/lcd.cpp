// The LCD frame buffer: a streaming pixel window over a 320 x 240 RGB image.
// Drawing code hands RGB565 colours; each field is moved to the top of its byte.
#include <cstring>

#include "common/common.h"
#include "emu/host.h"

// Turns a stream of colours into gui.image, three bytes per pixel. LCD_DrawStart sets the window
// and cursor, LCD_DrawPixel stores at the cursor and steps it, and LCD_DrawStop marks the image
// changed so that the next LCD_ForceUpdate repaints through the backend.
EmuState gui;

namespace {
uint8_t changed;

void backend_call(void (*fn)())
{
    if (fn)
        fn();
}
}  // namespace

void LCD_Init()
{
    // Wiped before the backend's init runs, so what that stores in gui survives, apart from the
    // two fields set below.
    memset(&gui, 0, sizeof(gui));
    const HostBackend *b = HOST_Backend();
    if (b)
        backend_call(b->init);
    gui.start_time = CLOCK_getms();
    gui.init = 1;
}

void LCD_DrawStart(unsigned x0, unsigned y0, unsigned x1, unsigned y1, int dir)
{
    // Coordinates arrive as 16-bit two's complement: 65531 is -5.
    gui.xstart = static_cast<int16_t>(x0);
    gui.xend = static_cast<int16_t>(x1);
    gui.ystart = static_cast<int16_t>(y0);
    gui.yend = static_cast<int16_t>(y1);
    gui.x = gui.xstart;
    // A dir other than 0 or 1 keeps the previous row and direction.
    if (dir == 0) {
        gui.y = gui.ystart;
        gui.dir = 1;
    } else if (dir == 1) {
        gui.y = gui.yend;
        gui.dir = -1;
    }
    const HostBackend *b = HOST_Backend();
    if (b) {
        backend_call(b->check);
        backend_call(b->flush);
    }
}

void LCD_DrawPixel(unsigned int color)
{
    // A clipped pixel still moves the cursor: with xstart -5, five pixels of each row are dropped
    // and the sixth lands in column 0.
    if (gui.x >= 0 && gui.x < LCD_WIDTH && gui.y >= 0 && gui.y < LCD_HEIGHT) {
        uint8_t *p = &gui.image[(gui.y * LCD_WIDTH + gui.x) * 3];
        p[0] = (color >> 8) & 0xF8;
        p[1] = (color >> 3) & 0xFC;
        p[2] = (color << 3) & 0xF8;
    }
    gui.x++;
    if (gui.x > gui.xend) {
        gui.x = gui.xstart;
        gui.y += gui.dir;
    }
}

void LCD_DrawPixelXY(unsigned int x, unsigned int y, unsigned int color)
{
    gui.xstart = static_cast<int16_t>(x);
    gui.x = gui.xstart;
    gui.y = static_cast<int16_t>(y);
    LCD_DrawPixel(color);
}

void LCD_DrawStop()
{
    changed = 1;
}

void LCD_ForceUpdate()
{
    if (!changed)
        return;
    // Cleared before the backend runs, so drawing finished during those calls counts towards the
    // next update.
    changed = 0;
    const HostBackend *b = HOST_Backend();
    if (b) {
        backend_call(b->repaint);
        backend_call(b->check);
    }
}

uint16_t EMU_PixelRGB565(int x, int y)
{
    // No range check here: x must be 0 to 319 and y 0 to 239.
    const uint8_t *p = &gui.image[(y * LCD_WIDTH + x) * 3];
    return static_cast<uint16_t>(((p[0] & 0xF8) << 8) | ((p[1] & 0xFC) << 3) | (p[2] >> 3));
}

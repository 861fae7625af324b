// The LCD frame buffer: a streaming pixel window over a 320 x 240 RGB image.
// Drawing code hands RGB565 colours; each field is moved to the top of its byte.
#include <cstring>

#include "common/common.h"
#include "emu/host.h"

// Turns a stream of RGB565 pixels into the bytes of one shared image and tells the host backend
// when to look at it. LCD_DrawStart sets a window and a cursor, LCD_DrawPixel writes at the cursor
// and moves it on, LCD_DrawStop marks the image as changed, and LCD_ForceUpdate asks for a repaint
// only when that mark is set. Window, cursor and image all live in emu, so two drawings cannot be
// interleaved.
EmuState emu;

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
    // Clears knobs and switches too, so positions set before this call are lost.
    memset(&emu, 0, sizeof(emu));
    const HostBackend *b = HOST_Backend();
    if (b)
        backend_call(b->init);
    emu.start_time = CLOCK_getms();
    emu.init = 1;
}

void LCD_DrawStart(unsigned x0, unsigned y0, unsigned x1, unsigned y1, int dir)
{
    // Coordinates arrive as 16-bit two's complement: 65531 is -5.
    emu.xstart = static_cast<int16_t>(x0);
    emu.xend = static_cast<int16_t>(x1);
    emu.ystart = static_cast<int16_t>(y0);
    emu.yend = static_cast<int16_t>(y1);
    emu.x = emu.xstart;
    // Any other dir keeps the row and direction of the drawing before.
    if (dir == 0) {
        emu.y = emu.ystart;
        emu.dir = 1;
    } else if (dir == 1) {
        emu.y = emu.yend;
        emu.dir = -1;
    }
    const HostBackend *b = HOST_Backend();
    if (b) {
        backend_call(b->check);
        backend_call(b->flush);
    }
}

void LCD_DrawPixel(unsigned int color)
{
    // A pixel off the LCD is dropped but still moves the cursor, so a window starting at -5 keeps
    // its shape.
    if (emu.x >= 0 && emu.x < LCD_WIDTH && emu.y >= 0 && emu.y < LCD_HEIGHT) {
        uint8_t *p = &emu.image[(emu.y * LCD_WIDTH + emu.x) * 3];
        p[0] = (color >> 8) & 0xF8;
        p[1] = (color >> 3) & 0xFC;
        p[2] = (color << 3) & 0xF8;
    }
    emu.x++;
    if (emu.x > emu.xend) {
        emu.x = emu.xstart;
        emu.y += emu.dir;
    }
}

void LCD_DrawPixelXY(unsigned int x, unsigned int y, unsigned int color)
{
    emu.xstart = static_cast<int16_t>(x);
    emu.x = emu.xstart;
    emu.y = static_cast<int16_t>(y);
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
    changed = 0;
    const HostBackend *b = HOST_Backend();
    if (b) {
        backend_call(b->repaint);
        backend_call(b->check);
    }
}

uint16_t EMU_PixelRGB565(int x, int y)
{
    // No range check here: x must be 0-319 and y 0-239.
    const uint8_t *p = &emu.image[(y * LCD_WIDTH + x) * 3];
    return static_cast<uint16_t>(((p[0] & 0xF8) << 8) | ((p[1] & 0xFC) << 3) | (p[2] >> 3));
}

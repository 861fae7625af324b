// LCD drawing: primitives, bitmap fonts, BMP images and the USB logo.  The
// layer draws straight into the host's frame buffer window (common/target.h)
// and keeps no pixels of its own.  Fonts are read from their files once, when
// first selected; pictures are read from their files each time they are drawn.
#pragma once

#include <cstdint>

// The screen, in pixels; x grows to the right, y downwards from the top left.
constexpr int LCD_SCREEN_WIDTH = 320;
constexpr int LCD_SCREEN_HEIGHT = 240;

// Colours are RGB565: red in bits 15-11, green 10-5, blue 4-0.
constexpr uint16_t LCD_BLACK = 0x0000;
constexpr uint16_t LCD_WHITE = 0xFFFF;

// ---- Primitives (gui/lcd_gfx.cpp) --------------------------------------------
// Pixels off the screen are dropped by the frame buffer; nothing here clips.
void LCD_Clear(unsigned int color);
void LCD_DrawFastVLine(int16_t x, int16_t y, int16_t h, uint16_t color);
void LCD_DrawFastHLine(int16_t x, int16_t y, int16_t w, uint16_t color);
// Of the w (h) pixels from (x, y), those at offsets i with (i / space) odd:
// a gap of space pixels first, then dash and gap in turn.
void LCD_DrawDashedHLine(int16_t x, int16_t y, int16_t w, int16_t space, uint16_t color);
void LCD_DrawDashedVLine(int16_t x, int16_t y, int16_t h, int16_t space, uint16_t color);
void LCD_DrawLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint16_t color);
void LCD_DrawRect(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t color);
void LCD_FillRect(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t color);
void LCD_DrawCircle(int16_t x, int16_t y, int16_t r, uint16_t color);
void LCD_FillCircle(int16_t x, int16_t y, int16_t r, uint16_t color);
void LCD_DrawRoundRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t r, uint16_t color);
void LCD_FillRoundRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t r, uint16_t color);
void LCD_DrawTriangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t color);
void LCD_FillTriangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t color);

// ---- Text (gui/lcd_string.cpp) -------------------------------------------------
// Font numbers are 1-10 (0 = no font); each names a file "media/<name>.fon".
constexpr int NUM_FONT_SLOTS = 10;
constexpr int FONT_NAME_LEN = 8;
// A font file holds at most 20 code-point ranges.  Of a glyph, at most its
// first 80 bytes are drawn; a longer one is cut but keeps its full width.
constexpr int FONT_MAX_RANGES = 20;
constexpr int FONT_MAX_GLYPH_BYTES = 80;
// The font number of name (compared without regard to case, cut to 8
// characters), registering it in the first free slot when it is new.  0 when
// every slot holds another name, or when the name holds a path separator.
uint8_t FONT_GetFromString(const char *name);
// Opens font idx and returns the previous font number.  When the file cannot
// be read the previous font is reopened; setting the current font again does
// nothing.
uint8_t LCD_SetFont(unsigned int idx);
// The name font idx was registered with ("" for an empty or unknown slot).
const char *FONT_GetName(unsigned int idx);
uint8_t LCD_GetFont();
void LCD_SetFontColor(uint16_t color);
// Text origin and current position; a newline returns to the origin's x.
void LCD_SetXY(int32_t x, int32_t y);
void LCD_PrintChar(uint32_t c);
void LCD_PrintString(const char *str);
void LCD_PrintStringXY(int32_t x, int32_t y, const char *str);
// One glyph at (x, y); the current position stays where it was.
void LCD_PrintCharXY(int32_t x, int32_t y, uint32_t c);
// Text is cut at the rectangle (x, y, w, h), itself cut to the screen, until
// LCD_ResetTextClip; the GUI cuts the text of a widget at its box this way.
void LCD_SetTextClip(int32_t x, int32_t y, int32_t w, int32_t h);
void LCD_ResetTextClip();
// The ink of the text drawn since the clip was last set or reset (for
// checking tools): the bounds of its set pixels (x0..x1, y0..y1, inclusive;
// x0 > x1 when nothing was set), drawn or not, how many there were, and how
// many of them the clip or the screen edge cut away.
struct LcdTextInk {
    int32_t x0, y0, x1, y1;
    uint32_t pixels, cut;
};
const LcdTextInk &LCD_TextInk();
// Closes the font, empties the registry and the font store.  The transmitter never frees a
// slot; this is for a fresh start (tests, tools).
void LCD_ResetFonts();
// Glyph width (not counting the blank column after it) and font height.
void LCD_GetCharDimensions(uint32_t c, uint16_t *width, uint16_t *height);
// The size of the block LCD_PrintString would draw: the widest line with a
// blank column after each glyph, and the line heights with 2 pixels between.
void LCD_GetStringDimensions(const char *str, uint16_t *width, uint16_t *height);

// ---- Images (gui/lcd_screen.cpp) --------------------------------------------------
// 16-bit BMP files, RGB565 or ARGB1555 (bit 15 set = opaque).  Draws the w x h
// window at (x_off, y_off) of the image at (x, y); w or h negative means the
// image's full width or height.  A missing file paints a black w x h
// rectangle when both sizes are known.  A picture that cannot be drawn is
// told on the console once (its path and why).
void LCD_DrawWindowedImageFromFile(int16_t x, int16_t y, const char *file, int16_t w, int16_t h, uint16_t x_off,
                                   uint16_t y_off);
void LCD_DrawImageFromFile(int16_t x, int16_t y, const char *file);
// True for a BMP with the ARGB1555 masks (pixels with bit 15 clear are holes).
bool LCD_ImageIsTransparent(const char *file);
// The width and height of a BMP file; false (w and h untouched) for anything
// that does not start with "BM".
bool LCD_ImageDimensions(const char *file, uint16_t *w, uint16_t *h);

// Run-length pictures: each byte is a run of (byte & 0x7F) pixels, in color
// when bit 7 is set and black otherwise, streamed into the caller's window.
void LCD_DrawRLE(const uint8_t *data, int len, uint32_t color);
// The USB logo, 300 x 135, white on black, centred on a screen of the given size.
void LCD_DrawUSBLogo(int lcd_width, int lcd_height);
constexpr int USB_LOGO_WIDTH = 300;
constexpr int USB_LOGO_HEIGHT = 135;
extern const uint8_t usb_logo[];
extern const int usb_logo_len;

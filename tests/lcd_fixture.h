// Shared fixture of the drawing tests: each test runs in a fresh temporary
// directory (the transmitter's file-system root) with no font registered and
// the frame buffer filled with a known pattern, so untouched pixels show.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/target.h"
#include "config_fixture.h"
#include "emu/host.h"
#include "gui/lcd.h"

// The pattern behind every test: no picture or glyph of the tests uses it.
inline uint16_t lcd_backdrop(int x, int y)
{
    return static_cast<uint16_t>(0x0841 * ((x + 3 * y) % 7) + 0x0020);
}

class LcdTest : public InTempDir {
  protected:
    void SetUp() override
    {
        InTempDir::SetUp();
        std::filesystem::create_directories("media");
        LCD_ResetFonts();
        fill_backdrop();
    }
    void TearDown() override
    {
        LCD_ResetFonts();
        InTempDir::TearDown();
    }

    static void fill_backdrop()
    {
        for (int y = 0; y < LCD_SCREEN_HEIGHT; y++)
            for (int x = 0; x < LCD_SCREEN_WIDTH; x++)
                LCD_DrawPixelXY(x, y, lcd_backdrop(x, y));
    }
    static uint16_t px(int x, int y) { return EMU_PixelRGB565(x, y); }
    // Pixels that differ from the backdrop, as "x,y" strings.
    static std::vector<std::string> changed_pixels()
    {
        std::vector<std::string> out;
        for (int y = 0; y < LCD_SCREEN_HEIGHT; y++)
            for (int x = 0; x < LCD_SCREEN_WIDTH; x++)
                if (px(x, y) != lcd_backdrop(x, y))
                    out.push_back(std::to_string(x) + "," + std::to_string(y));
        return out;
    }
    // The screen rectangle as a text grid: '#' where the pixel is color,
    // '.' where it is the backdrop, '?' otherwise.
    static std::string grid(int x0, int y0, int w, int h, uint16_t color)
    {
        std::string s;
        for (int y = y0; y < y0 + h; y++) {
            for (int x = x0; x < x0 + w; x++)
                s += px(x, y) == color ? '#' : px(x, y) == lcd_backdrop(x, y) ? '.' : '?';
            s += '\n';
        }
        return s;
    }
};

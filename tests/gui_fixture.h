// Shared fixture of the GUI tests: the shipped theme, fonts and pictures (read
// where they lie), an empty object list, the toolkit's button handler
// registered as at start-up, and the virtual clock.  Keys and touches go in
// through the host's button and touch state and the main loop's pollers, so
// a test acts as a user does; screens are compared as pixels.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/buttons.h"
#include "common/common.h"
#include "config/display.h"
#include "emu/host.h"
#include "gui/widgets.h"
#include "lcd_fixture.h"

class GuiTest : public LcdTest {
  protected:
    void SetUp() override
    {
        LcdTest::SetUp();
        ASSERT_EQ(chdir(QOVI_SOURCE_DIR "/filesystem/qovi6"), 0);
        CONFIG_ReadDisplay();
        LCD_SetFont(DEFAULT_FONT.font);
        CLOCK_SetMode(ClockMode::Virtual);
        VCLOCK_Reset();
        BUTTON_Reset();
        emu.buttons = 0;
        release_touch();
        GUI_SelectionNotify(nullptr);
        GUI_RemoveAllObjects();
        GUI_HandleButtons(1);
    }
    void TearDown() override
    {
        emu.buttons = 0;
        release_touch();
        // Unlinks every record; a test keeps its widget records in the
        // fixture or in statics, so that they outlive this.
        GUI_RemoveAllObjects();
        GUI_SelectionNotify(nullptr);
        BUTTON_Reset();
        LcdTest::TearDown();
    }

    // The main loop's input pollers, once per virtual millisecond.
    static void run(uint32_t ms)
    {
        for (uint32_t i = 0; i < ms; i++) {
            VCLOCK_Advance(1);
            BUTTON_Handler();
            TOUCH_Handler();
        }
    }
    static void press(TxButton b)
    {
        emu.buttons |= BUTTON_Mask(b);
        run(1);
    }
    static void let_go(TxButton b)
    {
        emu.buttons &= ~BUTTON_Mask(b);
        run(1);
    }
    // A key held for ms (a tap when shorter than the 500-ms long press).
    static void key(TxButton b, uint32_t ms = 50)
    {
        emu.buttons |= BUTTON_Mask(b);
        run(ms);
        let_go(b);
    }
    static void touch(int x, int y)
    {
        EMU_TouchAt(x, y + EMU_IMAGE_YPOS);
        run(1);
    }
    static void release_touch()
    {
        EMU_TouchRelease();
        TOUCH_Handler();
    }
    // A touch held for ms.
    static void tap(int x, int y, uint32_t ms = 50)
    {
        touch(x, y);
        run(ms - 1);
        EMU_TouchRelease();
        run(1);
    }
    static void tap_centre(const GuiObject *obj, uint32_t ms = 50)
    {
        tap(obj->box.x + obj->box.width / 2, obj->box.y + obj->box.height / 2, ms);
    }

    // The screen (or a rectangle of it) as RGB565 pixels, row by row.
    static std::vector<uint16_t> screen(int x = 0, int y = 0, int w = LCD_SCREEN_WIDTH, int h = LCD_SCREEN_HEIGHT)
    {
        std::vector<uint16_t> out;
        for (int r = y; r < y + h; r++)
            for (int c = x; c < x + w; c++)
                out.push_back(px(c, r));
        return out;
    }
    static std::vector<uint16_t> box_pixels(const GuiObject *obj)
    {
        return screen(obj->box.x, obj->box.y, obj->box.width, obj->box.height);
    }
    // Pixels of the rectangle in colour c.
    static int count_color(int x, int y, int w, int h, uint16_t c)
    {
        int n = 0;
        for (uint16_t p : screen(x, y, w, h))
            n += p == c;
        return n;
    }
};

// A record of what the widgets' callbacks were told, in order.
inline std::vector<std::string> &calls()
{
    static std::vector<std::string> log;
    return log;
}

// Shared fixture of the page tests: the transmitter started in the test
// process on the virtual clock, from a scratch copy of the shipped file
// system (which a test may change before the start), and driven as a user
// drives it: keys, touches, sticks and switches go in through the host's
// input state, the main loop runs, and the screen is read back as pixels.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/buttons.h"
#include "common/common.h"
#include "common/telemetry.h"
#include "common/timer.h"
#include "config/model.h"
#include "emu/headless.h"
#include "emu/host.h"
#include "gui/widgets.h"
#include "pages/pages.h"
#include "support/test_support.h"

class PageTest : public ::testing::Test {
  protected:
    std::string fs;

    // Files to change before the transmitter starts (paths relative to fs).
    std::vector<std::pair<std::string, std::string>> files;
    // Model file text (without the leading "[...]" rules of the shipped ones).
    void set_file(const std::string &path, const std::string &text) { files.emplace_back(path, text); }

    void SetUp() override { ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr); }

    // Starts the transmitter; call it after set_file.  splash_delay 0 shows
    // the main page at once unless the test writes its own tx.ini.
    void start(bool skip_splash = true)
    {
        fs = TEST_TempDir();
        TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", fs);
        if (skip_splash)
            TEST_WriteFile(fs + "/tx.ini", "splash_delay=0\n");
        for (auto &[path, text] : files)
            TEST_WriteFile(fs + "/" + path, text);
        static const HostBackend backend = {nullptr, nullptr, nullptr, HEADLESS_Wait, nullptr, nullptr};
        HOST_SetFsRoot(fs.c_str());
        HOST_SetBackend(&backend);
        CLOCK_SetMode(ClockMode::Virtual);
        VCLOCK_Reset();
        memset(&emu, 0, sizeof(emu));
        // Services keep state across the starts of one test process.
        BUTTON_Reset();
        TIMER_ResetState();
        TELEMETRY_ResetState();
        TX_Start();
        run(100);
    }

    void TearDown() override
    {
        HOST_SetBackend(nullptr);
        ASSERT_EQ(chdir(old_cwd), 0);
    }

    // The main loop for ms of virtual time.
    static void run(uint32_t ms)
    {
        const uint32_t end = CLOCK_getms() + ms;
        while (static_cast<int32_t>(CLOCK_getms() - end) < 0) {
            VCLOCK_Step();
            if (priority_ready)
                EventLoop();
        }
    }
    // A button held for ms (a tap when shorter than the 500-ms long press).
    static void key(TxButton b, uint32_t ms = 60)
    {
        emu.buttons |= BUTTON_Mask(b);
        run(ms);
        emu.buttons &= ~BUTTON_Mask(b);
        run(60);
    }
    static void long_key(TxButton b) { key(b, 700); }
    // A touch at LCD coordinates held for ms.
    static void tap(int x, int y, uint32_t ms = 60)
    {
        EMU_TouchAt(x, y + EMU_IMAGE_YPOS);
        run(ms);
        EMU_TouchRelease();
        run(60);
    }
    static void tap_centre(const GuiObject *obj, uint32_t ms = 60)
    {
        tap(obj->box.x + obj->box.width / 2, obj->box.y + obj->box.height / 2, ms);
    }
    // Stick 1-4 at 0-10 (5 centre), switch counters as the window's keys step them.
    static void stick(int n, int pos) { emu.sticks[n - 1] = pos; }
    static void switch_to(EmuSwitch sw, int counter)
    {
        emu.switches[sw] = counter;
        if (sw == SW_DR)
            emu.switches[SW_DR_SECOND] = counter;
    }

    static uint16_t px(int x, int y) { return EMU_PixelRGB565(x, y); }
    static std::vector<uint16_t> screen(int x, int y, int w, int h)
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
    static bool live(const GuiObject &obj) { return obj.flags & OBJF_LIVE; }
    // What a selector, button or label shows now.
    static std::string shown(GuiTextSelect &sel) { return sel.value_cb(&sel, 0, sel.data); }
    static std::string shown(GuiButton &button) { return button.text_cb ? button.text_cb(&button, button.data) : ""; }
    static std::string shown(const GuiLabel &label)
    {
        GuiLabel &l = const_cast<GuiLabel &>(label);
        return l.text_cb ? l.text_cb(&l, l.data) : static_cast<const char *>(l.data);
    }

  private:
    char old_cwd[PATH_MAX];
};

// The desk's arithmetic and files without a window: the layout at each
// zoom, the zoom a window size allows, the mouse on the LCD and on a
// gimbal, the default holds of the stick modes, the kept preferences, and
// the key map's hold on buttons (a key-up after Shift changed, focus loss).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "emu/desk.h"
#include "emu/host.h"
#include "support/test_support.h"

namespace {
// Flattens the layout into one list so that bounds and overlaps can be checked alike for each
// control. The order gives the index in failure messages: 0 is the LCD, 1 the power control, 2 and
// 3 the gimbals, and the levers start at 4.
std::vector<DeskRect> controls_of(const DeskLayout &l)
{
    std::vector<DeskRect> r = {l.lcd, l.power, l.gimbals[0], l.gimbals[1]};
    r.insert(r.end(), l.levers, l.levers + DESK_NUM_LEVERS);
    r.insert(r.end(), l.knobs, l.knobs + EMU_NUM_KNOBS);
    r.insert(r.end(), l.locks, l.locks + EMU_NUM_STICKS);
    r.insert(r.end(), l.trims, l.trims + DESK_NUM_TRIMS);
    r.insert(r.end(), l.nav, l.nav + DESK_NUM_NAV);
    r.insert(r.end(), l.input_bars, l.input_bars + DESK_NUM_INPUT_BARS);
    r.insert(r.end(), l.output_bars, l.output_bars + DESK_NUM_OUTPUT_BARS);
    return r;
}

// Rectangles are half-open, so neighbours that merely touch are apart: with a.x = 0, a.w = 10 and
// b.x = 10, the test 10 < 10 fails.
bool overlap(const DeskRect &a, const DeskRect &b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(DeskLayout, EveryControlShowsWholeAndApartAtEveryZoom)
{
    DeskLayout prev{};
    for (int z = DESK_MIN_ZOOM; z <= DESK_MAX_ZOOM; z++) {
        DeskLayout l;
        DESK_Layout(z, &l);
        SCOPED_TRACE("zoom " + std::to_string(z));
        EXPECT_EQ(l.lcd.w, LCD_WIDTH * z);
        EXPECT_EQ(l.lcd.h, LCD_HEIGHT * z);
        const auto rects = controls_of(l);
        for (size_t i = 0; i < rects.size(); i++) {
            const DeskRect &r = rects[i];
            // x + w is one past the last column, so a control may end exactly at the window's
            // edge.
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= l.w && r.y + r.h <= l.h) << "control " << i;
            // Stopping at j < i compares each pair once and never a control with itself.
            for (size_t j = 0; j < i; j++)
                EXPECT_FALSE(overlap(r, rects[j])) << "controls " << j << " and " << i;
        }
        // An odd width leaves as many pixels on either side of the middle one: 131 has 65 each way
        // around offset 65, which can then read exactly 0.
        EXPECT_EQ(l.gimbals[0].w % 2, 1) << "a centre pixel";
        // The smallest zoom has no predecessor; prev is still zeroed there.
        if (z > DESK_MIN_ZOOM) {
            EXPECT_EQ(l.w - prev.w, LCD_WIDTH) << "one zoom step is one LCD width";
            EXPECT_GT(l.h, prev.h);
        }
        prev = l;
    }
}

TEST(DeskLayout, TheZoomIsTheLargestWholeStepThatFits)
{
    DeskLayout l1, l2, l4;
    DESK_Layout(1, &l1);
    DESK_Layout(2, &l2);
    DESK_Layout(4, &l4);
    // One pixel short in either direction falls back a step. 100x100 cannot even hold the LCD at
    // 1x, yet the answer is still 1, so callers get a usable zoom for a window of that size.
    const struct {
        int w, h, zoom;
    } cases[] = {
        {l1.w, l1.h, 1},       {l2.w - 1, l2.h, 1}, {l2.w, l2.h - 1, 1}, {l2.w, l2.h, 2},
        {l4.w + 500, l4.h, 4}, {100, 100, 1},       {1920, 1050, 2},     {3840, 2100, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DESK_ZoomFor(c.w, c.h), c.zoom) << c.w << "x" << c.h;
    EXPECT_EQ(DESK_ZoomFor(l2.w, l2.h), 2) << "a 1080p work area takes 2x";
}

TEST(DeskLayout, APointOnTheZoomedLcdIsItsPixel)
{
    DeskLayout l;
    DESK_Layout(3, &l);
    // Window offsets are divided by the zoom of 3 and rounded down: offset 5 gives pixel 1, and
    // 304 * 3 + 1 = 913 gives 304. Points outside are clamped to the nearest LCD edge.
    const struct {
        int wx, wy, x, y;
    } cases[] = {
        {l.lcd.x, l.lcd.y, 0, 0},
        {l.lcd.x + 2, l.lcd.y + 2, 0, 0},
        {l.lcd.x + 3, l.lcd.y + 5, 1, 1},
        {l.lcd.x + 304 * 3 + 1, l.lcd.y + 15 * 3 + 2, 304, 15},
        {l.lcd.x + l.lcd.w - 1, l.lcd.y + l.lcd.h - 1, 319, 239},
        {l.lcd.x - 1, l.lcd.y - 10, 0, 0},           // dragged off the top left
        {l.lcd.x + 5000, l.lcd.y + 5000, 319, 239},  // and off the bottom right
    };
    for (const auto &c : cases) {
        int x, y;
        DESK_LcdPixel(l, c.wx, c.wy, &x, &y);
        EXPECT_EQ(x, c.x) << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.y) << c.wx << "," << c.wy;
    }
}

TEST(DeskLayout, AGimbalReadsTheMouseAtItsFullResolution)
{
    // Offsets run from 0 to 130 with the centre at 65, so one pixel is worth about 10000 / 65 =
    // 154 units.
    const int size = 131;
    EXPECT_EQ(DESK_GimbalReading(0, size, false), -10000);
    EXPECT_EQ(DESK_GimbalReading(65, size, false), 0);
    EXPECT_EQ(DESK_GimbalReading(130, size, false), 10000);
    EXPECT_EQ(DESK_GimbalReading(0, size, true), 10000) << "up is positive";
    EXPECT_EQ(DESK_GimbalReading(-40, size, false), -10000) << "beyond the edge";
    // Far below the gimbal, the clamp gives the bottom end, which is negative because the vertical
    // axis is flipped.
    EXPECT_EQ(DESK_GimbalReading(500, size, true), -10000);
    // Each pixel a reading of its own, and the knob drawn where it reads.
    for (int o = 0; o < size; o++) {
        if (o) {
            EXPECT_GT(DESK_GimbalReading(o, size, false), DESK_GimbalReading(o - 1, size, false));
        }
        // Reading and offset must be exact inverses on both axes, or a knob would be drawn a pixel
        // away from the mouse that set it.
        for (bool v : {false, true})
            EXPECT_EQ(DESK_GimbalOffset(DESK_GimbalReading(o, size, v), size, v), o);
    }
}

// Even modes hold stick 1 and odd modes stick 2; the other sticks must report no hold, so mode 1
// gives true for stick 2 alone.
TEST(DeskLayout, TheThrottleAxisHoldsByDefault)
{
    // Stick index 1 is LEFT_V, 2 RIGHT_V.
    for (int mode = 1; mode <= 4; mode++)
        for (int stick = 0; stick < EMU_NUM_STICKS; stick++)
            EXPECT_EQ(DESK_DefaultHold(mode, stick), stick == (mode % 2 == 0 ? 1 : 2))
                << "mode " << mode << ", stick " << stick;
}

TEST(DeskPrefs, KeptAndReadBackAndBadLinesNamed)
{
    const TEST_ScratchDir dir;
    const std::string path = dir.path + "/new/qovi-emu/window.ini";
    DeskPrefs p;
    p.zoom = 3;
    p.has_pos = p.has_size = true;
    // A negative x is a valid position and must survive the round trip, so it cannot mean "not
    // set"; has_pos says that.
    p.x = -20, p.y = 40, p.w = 1400, p.h = 1100;
    ASSERT_TRUE(DESK_SavePrefs(path, p)) << "the missing directories are made";
    const DeskPrefs q = DESK_LoadPrefs(path);
    EXPECT_EQ(q.zoom, 3);
    EXPECT_TRUE(q.has_pos && q.has_size);
    EXPECT_EQ(q.x, -20);
    EXPECT_EQ(q.y, 40);
    EXPECT_EQ(q.w, 1400);
    EXPECT_EQ(q.h, 1100);

    TEST_WriteFile(path, "# kept\nzoom = 7\nx = 10\nwidth = 800\nheight = 600\nheight = abc\nfoo = 1\nnonsense\n");
    testing::internal::CaptureStdout();
    const DeskPrefs r = DESK_LoadPrefs(path);
    const std::string out = testing::internal::GetCapturedStdout();
    // Zero means no kept zoom, the same answer a missing file gives below.
    EXPECT_EQ(r.zoom, 0) << "zoom 7 is no zoom";
    EXPECT_FALSE(r.has_pos) << "x without y";
    EXPECT_TRUE(r.has_size);
    EXPECT_EQ(r.h, 600);
    for (const char *line : {":2: value out of range", ":6: value out of range", ":7: unknown name", ":8: not"})
        EXPECT_NE(out.find(path + line), std::string::npos) << line << " in\n" << out;

    EXPECT_EQ(DESK_LoadPrefs(dir.path + "/missing.ini").zoom, 0);
    // A file standing where the directory should be: said, not fatal.
    TEST_WriteFile(dir.path + "/blocked", "");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(DESK_SavePrefs(dir.path + "/blocked/window.ini", p));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot keep"), std::string::npos);
}

TEST(DeskPrefs, TheFileSitsBesideTheJoystickMap)
{
    const char *xdg = getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned. Afterwards xdg
    // serves only to tell whether the variable was set.
    const std::string saved = xdg ? xdg : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(DESK_PrefsPath(), "/cfg/qovi-emu/window.ini");
    // An empty variable counts as unset, so the path falls back to HOME.
    setenv("XDG_CONFIG_HOME", "", 1);
    const char *home = getenv("HOME");
    if (home && *home) {
        EXPECT_EQ(DESK_PrefsPath(), std::string(home) + "/.config/qovi-emu/window.ini");
    }
    // The environment is shared by the whole process, so later tests need it back; unset and empty
    // are restored as different states.
    if (xdg)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(DeskKeys, AKeyUpLetsGoOfWhatItsKeyPressed)
{
    // The button mask is global state, so the test starts from nothing held.
    emu.buttons = 0;
    // Shift+q presses TRIMLV+ (button 2); Shift is let go first, so the
    // key-up says plain q.
    EMU_KeyDown("Q", 'q', true);
    // Buttons are numbered from 1 in the comments and from bit 0 in the mask, so button 2 is bit
    // 1.
    EXPECT_EQ(emu.buttons, 1u << 1);
    EMU_KeyUp("q", 'q', false);
    EXPECT_EQ(emu.buttons, 0u) << "not held on after a Shift-less key-up";

    // Focus lost: what keys hold is let go, what the mouse holds stays.
    EMU_KeyDown("", EMU_KEY_Escape, false);
    EMU_KeyDown("A", 'a', true);
    // The argument here is the bit index, unlike the numbering from 1 above: 12 sets 1u << 12.
    EMU_SetButton(12, true);  // Left, held by the mouse
    EXPECT_EQ(emu.buttons, (1u << 17) | 1u | (1u << 12));
    EMU_ReleaseKeys();
    EXPECT_EQ(emu.buttons, 1u << 12);
    EMU_KeyUp("", EMU_KEY_Escape, false);  // the late key-up changes nothing
    EXPECT_EQ(emu.buttons, 1u << 12);
    EMU_SetButton(12, false);
    EXPECT_EQ(emu.buttons, 0u);
}
}  // namespace

#ifdef QOVI_EMU
namespace {
TEST(DeskOptions, ZoomIsCheckedAndLeavesHeadlessRunsAlone)
{
    const TEST_ScratchDir dir(nullptr, false);
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir.path + "/fs");
    // The picture is taken at 3000, well after the touch ends and before the run stops at 4000.
    TEST_WriteFile(dir.path + "/run.txt", "0 stick 2 10\n1500 touch 160 120\n1600 release\n3000 screenshot shot.png\n");
    std::string out;
    for (const char *zoom : {"", " --zoom 3"}) {
        const std::string tag = *zoom ? "3" : "0";
        ASSERT_EQ(
            TEST_RunEmu("--headless --fs fs --script run.txt --until 4000 --channels-csv ch" + tag + ".csv" + zoom,
                        &out, dir.path),
            0)
            << out;
        // Both runs write shot.png, so the first must be renamed before the second overwrites it.
        TEST_RunCommand("mv '" + dir.path + "/shot.png' '" + dir.path + "/shot" + tag + ".png'");
    }
    EXPECT_EQ(TEST_ReadFile(dir.path + "/ch0.csv"), TEST_ReadFile(dir.path + "/ch3.csv"));
    EXPECT_EQ(TEST_ReadFile(dir.path + "/shot0.png"), TEST_ReadFile(dir.path + "/shot3.png"));
    // The quotes around the value let the empty string reach the emulator as an argument of its
    // own, which is answered with a different message from a wrong number.
    for (const char *bad : {"0", "5", "2x", "", "-1"}) {
        EXPECT_EQ(TEST_RunEmu(std::string("--zoom '") + bad + "' --headless --until 10", &out, dir.path), 2) << bad;
        EXPECT_NE(out.find(*bad ? "--zoom takes 1, 2, 3 or 4" : "'--zoom' needs a value"), std::string::npos) << out;
    }
}
}  // namespace
#endif

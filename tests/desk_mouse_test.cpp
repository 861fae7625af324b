// The window as a pilot uses it with the mouse, under a virtual X server
// with xdotool: gimbals dragged and let go, a switch lever clicked, a trim
// button held, the zoom stepped and kept, the LCD touched at its zoomed
// place, the keyboard focus taken away while a key holds a button.  What
// the pilot gets is read from the channel trace and the input log the
// window writes, and from the F12 pictures.  The points clicked come from
// the desk's own layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "emu/desk.h"
#include "support/test_support.h"

namespace {
struct Row {
    long ms;
    std::vector<long> ch;
};

std::vector<Row> read_csv(const std::string &path)
{
    std::vector<Row> rows;
    std::istringstream in(TEST_ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] < '0' || line[0] > '9')
            continue;  // the heading
        Row r;
        std::istringstream f(line);
        std::string cell;
        std::getline(f, cell, ',');
        r.ms = std::stol(cell);
        while (std::getline(f, cell, ','))
            r.ch.push_back(std::stol(cell));
        EXPECT_EQ(r.ch.size(), 16u) << line;
        rows.push_back(r);
    }
    return rows;
}

// Channel ch (1-16) as the window showed it at time ms.
long channel_at(const std::vector<Row> &rows, long ms, int ch)
{
    long v = 0;
    for (const Row &r : rows)
        if (r.ms <= ms)
            v = r.ch[ch - 1];
    return v;
}

struct LogLine {
    long ms;
    std::string text;
};

std::vector<LogLine> read_log(const std::string &path)
{
    std::vector<LogLine> lines;
    std::istringstream in(TEST_ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        const size_t sp = line.find(' ');
        lines.push_back({std::stol(line.substr(0, sp)), line.substr(sp + 1)});
    }
    return lines;
}

long time_of(const std::vector<LogLine> &log, const std::string &text, long after = -1)
{
    for (const LogLine &l : log)
        if (l.ms > after && l.text == text)
            return l.ms;
    return -1;
}

std::string centre(const DeskRect &r)
{
    return std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2);
}

// An LCD pixel's place in the window at a zoom.
std::string lcd_point(const DeskLayout &l, int x, int y)
{
    return std::to_string(l.lcd.x + x * l.zoom + l.zoom / 2) + " " + std::to_string(l.lcd.y + y * l.zoom + l.zoom / 2);
}

std::string replace_all(std::string s, const std::vector<std::pair<std::string, std::string>> &vars)
{
    for (const auto &[k, v] : vars)
        for (size_t p; (p = s.find(k)) != std::string::npos;)
            s.replace(p, k.size(), v);
    return s;
}

// Both runs of the emulator.  @NAME stands for a point of the layout.
const char SCRIPT[] = R"SH(set -eu
work=$1; src=$2; emu=$3
source "$src/tests/support/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb "$work" 1600x1200x24
export XDG_CONFIG_HOME="$work/cfg"
cd "$work/start"
fail() { echo "$1"; cat "$work"/out*.txt; exit 1; }
window() {
  for i in $(seq 1 100); do
    wid=$(xdotool search --class '^qovi-emu$' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "window did not appear"
  xdotool windowfocus "$wid" 2>/dev/null || true
  # Knob keys until the emulator logs one: then it takes keys.
  for i in $(seq 1 100); do
    if [ $((i % 2)) -eq 1 ]; then xdotool key o; else xdotool key l; fi
    sleep 0.1
    grep -q knob "$1" 2>/dev/null && break
  done
  sleep 4  # past the welcome page
}
at() { xdotool mousemove --window "$wid" $1 $2; }
drag() {  # from x y to x y, in steps, then let go
  at $1 $2; xdotool mousedown 1; sleep 0.1
  for f in 1 2 3 4; do
    at $(( $1 + ($3 - $1) * f / 4 )) $(( $2 + ($4 - $2) * f / 4 )); sleep 0.05
  done
  sleep 0.3; xdotool mouseup 1; sleep 0.4
}
width() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }

"$emu" --fs "$work/fs" --joystick off --zoom 1 --input-log "$work/in1.log" \
  --channels-csv "$work/ch1.csv" > "$work/out1.txt" 2>&1 &
pid=$!
window "$work/in1.log"
drag @LG_CENTRE @LG_ABOVE
drag @RG_CENTRE @RG_RIGHT
for i in 1 2 3; do at @MIX; xdotool click 1; sleep 0.3; done
at @TRIMRV_MINUS; xdotool click 1; sleep 0.5
at @TRIMRV_MINUS; xdotool mousedown 1; sleep 1.2; xdotool mouseup 1; sleep 0.5
# A key held while the focus moves to the telemetry panel.
xdotool keydown shift+g; sleep 0.3
xdotool key F5; sleep 1
panel=$(xdotool search --class '^qovi-emu-telemetry$' | head -1)
[ -n "$panel" ] || fail "no telemetry panel"
xdotool windowfocus "$panel"; sleep 0.5
echo focus-moved > "$work/focus.txt"
cp "$work/in1.log" "$work/in1-focus.log"
xdotool keyup g; xdotool keyup shift; sleep 0.2
xdotool windowfocus "$wid"; sleep 0.3
xdotool key F5; sleep 0.3
xdotool key shift+F12; sleep 0.5
echo "$(width)" > "$work/width1.txt"
xdotool key ctrl+plus; sleep 1
echo "$(width)" > "$work/width2.txt"
xdotool key F12; sleep 0.5
at @GEAR2; xdotool click 1; sleep 1
xdotool key F12; sleep 0.5
at @NEXT2; xdotool click 1; sleep 1
xdotool key F12; sleep 0.5
xdotool key backslash
wait $pid || fail "first run ended with status $?"
cp "$work/cfg/qovi-emu/window.ini" "$work/kept.ini"

"$emu" --fs "$work/fs" --joystick off --input-log "$work/in2.log" > "$work/out2.txt" 2>&1 &
pid=$!
window "$work/in2.log"
echo "$(width)" > "$work/width3.txt"
xdotool key ctrl+plus; sleep 1
xdotool key shift+F12; sleep 0.5
xdotool key backslash
wait $pid || fail "second run ended with status $?"
)SH";

TEST(DeskMouse, APilotFliesTheWindowWithTheMouse)
{
#ifndef QOVI_EMU
    GTEST_SKIP() << "built without the emulator window";
#else
    if (TEST_RunCommand("command -v Xvfb && command -v xdotool && command -v compare") != 0)
        GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
    const TEST_ScratchDir scratch(nullptr, false);
    const std::string w = scratch.path;
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", w + "/fs");
    TEST_RunCommand("mkdir -p '" + w + "/start' '" + w + "/cfg'");
    DeskLayout z1, z2, z3;
    DESK_Layout(1, &z1);
    DESK_Layout(2, &z2);
    DESK_Layout(3, &z3);
    const DeskRect lg = z1.gimbals[0], rg = z1.gimbals[1];
    const std::vector<std::pair<std::string, std::string>> vars = {
        {"@LG_ABOVE", std::to_string(lg.x + lg.w / 2) + " " + std::to_string(lg.y - 30)},
        {"@RG_RIGHT", std::to_string(rg.x + rg.w + 30) + " " + std::to_string(rg.y + rg.h / 2)},
        {"@LG_CENTRE", centre(lg)},
        {"@RG_CENTRE", centre(rg)},
        {"@MIX", centre(z1.levers[DESK_LeverOfSwitch(SW_MIX)])},
        {"@TRIMRV_MINUS", centre(z1.trims[2])},
        {"@GEAR2", lcd_point(z2, 16, 15)},
        {"@NEXT2", lcd_point(z2, 304, 15)},
    };
    TEST_WriteFile(w + "/run.sh", replace_all(SCRIPT, vars));
    std::string out;
    const int rc = TEST_RunCommand(
        "timeout 120 bash '" + w + "/run.sh' '" + w + "' '" QOVI_SOURCE_DIR "' '" QOVI_EMU "' 2>&1", &out);
    ASSERT_EQ(rc, 0) << out;

    const auto rows = read_csv(w + "/ch1.csv");
    const auto log = read_log(w + "/in1.log");
    ASSERT_FALSE(rows.empty());
    // The model's protocol (DSMX) sends THR AIL ELE RUD: throttle on Ch1.
    // Dragged to the top and let go, the throttle stays at +100 %.
    const long thr_top = time_of(log, "stick 2 reads 10000");
    ASSERT_GE(thr_top, 0) << TEST_ReadFile(w + "/in1.log");
    const long ail_drag = time_of(log, "stick 1 reads 10000");
    ASSERT_GT(ail_drag, thr_top) << "the right gimbal's drag reached the right end\n" << TEST_ReadFile(w + "/in1.log");
    EXPECT_EQ(channel_at(rows, ail_drag, 1), 10000) << "throttle held after the release";
    EXPECT_EQ(rows.back().ch[0], 10000) << "and to the end of the run";
    for (const LogLine &l : log)
        if (l.ms > thr_top && l.text.rfind("stick 2 ", 0) == 0)
            ADD_FAILURE() << "the throttle moved after its release: " << l.text;
    // The aileron springs back when let go.
    const long ail_back = time_of(log, "stick 1 5", ail_drag);
    ASSERT_GT(ail_back, ail_drag) << "the aileron axis centres on release";
    EXPECT_EQ(channel_at(rows, ail_back - 1, 2), 10000) << "the aileron at its end while dragged";
    EXPECT_EQ(channel_at(rows, ail_back + 300, 2), 0);

    // Three clicks on the MIX lever: positions 1, 2 and back to 0.
    std::vector<std::string> mix;
    for (const LogLine &l : log)
        if (l.text.rfind("switch MIX ", 0) == 0)
            mix.push_back(l.text);
    EXPECT_EQ(mix, (std::vector<std::string>{"switch MIX 1", "switch MIX 2", "switch MIX 3"}))
        << "counters 1 2 3 read as positions 1 2 0 of a 3-position switch";

    // TRIMRV- clicked moves the elevator (Ch3) one step; held with the
    // mouse it repeats as the held key does: it moves as far as a headless
    // run holding Shift+D for as long moves it, far more than one step.
    const long c_down = time_of(log, "button 3 down"), c_up = time_of(log, "button 3 up");
    const long m_down = time_of(log, "button 3 down", c_up), m_up = time_of(log, "button 3 up", m_down);
    ASSERT_TRUE(c_down >= 0 && c_up > c_down && m_down > c_up && m_up > m_down) << TEST_ReadFile(w + "/in1.log");
    EXPECT_NEAR(m_up - m_down, 1200, 300) << "held for as long as the mouse button was down";
    const long by_mouse = channel_at(rows, m_up + 300, 3) - channel_at(rows, m_down - 1, 3);
    const long by_click = channel_at(rows, c_up + 300, 3) - channel_at(rows, c_down - 1, 3);
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", w + "/fs2");
    TEST_WriteFile(w + "/hold.txt", "6000 key D down\n" + std::to_string(6000 + m_up - m_down) + " key D up\n");
    std::string hout;
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs2 --script hold.txt --until 9000 --channels-csv hold.csv", &hout, w), 0)
        << hout;
    const auto held = read_csv(w + "/hold.csv");
    const long by_key = channel_at(held, 8999, 3) - channel_at(held, 5999, 3);
    EXPECT_LT(by_key, 0);
    EXPECT_NEAR(by_mouse, by_key, -by_key / 4 + 1) << "key " << by_key << ", mouse " << by_mouse;
    EXPECT_LT(by_click, 0) << "clicked for " << c_up - c_down << " ms";
    EXPECT_LT(by_mouse, by_click * 5) << "a click moves one step, " << by_click;

    // The focus moved away while Shift+G held TRIM_L-: the window let it go
    // before the key-up, which went to the other window.
    const auto focus_log = read_log(w + "/in1-focus.log");
    const long g_down = time_of(focus_log, "button 9 down");
    ASSERT_GE(g_down, 0);
    EXPECT_GT(time_of(focus_log, "button 9 up", g_down), g_down) << "released on the focus change";

    // Ctrl+plus: the window grows by one LCD width.
    const int w1 = std::stoi(TEST_ReadFile(w + "/width1.txt")), w2 = std::stoi(TEST_ReadFile(w + "/width2.txt"));
    EXPECT_EQ(w1, z1.w);
    EXPECT_EQ(w2 - w1, LCD_WIDTH);
    EXPECT_EQ(w2, z2.w);
    // At 2x, touches at the zoomed places of the main page's options icon
    // and then of the menu's next-page icon reach the LCD's pixels and
    // change the page.
    EXPECT_GT(time_of(log, "touch 16 15"), 0) << TEST_ReadFile(w + "/in1.log");
    EXPECT_GT(time_of(log, "touch 304 15"), 0);
    std::string shots;
    ASSERT_EQ(TEST_RunCommand("ls '" + w + "/start'/qovi-2*.png", &shots), 0);
    std::vector<std::string> lcd;
    std::istringstream sl(shots);
    for (std::string s; std::getline(sl, s);)
        lcd.push_back(s);
    ASSERT_EQ(lcd.size(), 3u) << shots;
    if (const char *keep = getenv("QOVI_KEEP_SHOTS"))
        for (int i = 0; i < 3; i++)
            TEST_RunCommand("cp '" + lcd[i] + "' '" + keep + "/lcd-2x-" + std::to_string(i) + ".png'");
    for (const std::string &s : lcd) {
        std::string size;
        TEST_RunCommand("identify -format '%wx%h' '" + s + "'", &size);
        EXPECT_EQ(size, "320x240") << "F12 keeps the LCD's own size at 2x";
    }
    for (int i = 0; i < 2; i++) {
        std::string diff;
        TEST_RunCommand("compare -metric AE '" + lcd[i] + "' '" + lcd[i + 1] + "' null: 2>&1", &diff);
        EXPECT_GT(std::atol(diff.c_str()), 2000) << "touch " << i + 1 << " changed the page";
    }

    // The zoom is kept: the second run starts at 2x without --zoom.
    EXPECT_NE(TEST_ReadFile(w + "/kept.ini").find("zoom = 2"), std::string::npos) << TEST_ReadFile(w + "/kept.ini");
    EXPECT_EQ(std::stoi(TEST_ReadFile(w + "/width3.txt")), z2.w);
    // The window pictures at 1x and 3x (Shift+F12), kept for a look with
    // QOVI_KEEP_SHOTS=DIR.
    std::string windows;
    ASSERT_EQ(TEST_RunCommand("ls '" + w + "/start'/qovi-window-*.png", &windows), 0);
    std::istringstream sw(windows);
    std::vector<std::string> win;
    for (std::string s; std::getline(sw, s);)
        win.push_back(s);
    ASSERT_EQ(win.size(), 2u);
    std::string size1, size3;
    TEST_RunCommand("identify -format '%wx%h' '" + win[0] + "'", &size1);
    TEST_RunCommand("identify -format '%wx%h' '" + win[1] + "'", &size3);
    EXPECT_EQ(size1, std::to_string(z1.w) + "x" + std::to_string(z1.h));
    EXPECT_EQ(size3, std::to_string(z3.w) + "x" + std::to_string(z3.h));
    if (const char *keep = getenv("QOVI_KEEP_SHOTS"))
        TEST_RunCommand("cp '" + win[0] + "' '" + keep + "/window-1x.png'; cp '" + win[1] + "' '" + keep +
                        "/window-3x.png'; cp '" + lcd[1] + "' '" + keep + "/lcd-2x-menu.png'");
#endif
}
}  // namespace

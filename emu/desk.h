// The window as a pilot's desk: where the LCD and the controls of the case
// sit at each zoom, how a mouse position maps to the LCD and to a gimbal,
// and the window preferences kept across runs.  Toolkit-free arithmetic and
// files; emu/fltk.cpp and emu/fltk_desk.cpp draw it.
#pragma once

#include <cstdint>
#include <string>

#include "emu/host.h"

constexpr int DESK_MIN_ZOOM = 1;
constexpr int DESK_MAX_ZOOM = 4;
constexpr int DESK_NUM_LEVERS = 8;  // DR GEAR MIX FMODE SWA SWB EXTRA1 EXTRA2
constexpr int DESK_NUM_TRIMS = 12;  // buttons 1-12
constexpr int DESK_NUM_NAV = 6;     // buttons 13-18
constexpr int DESK_NUM_INPUT_BARS = 19;
constexpr int DESK_NUM_OUTPUT_BARS = 16;
static_assert(DESK_NUM_INPUT_BARS + DESK_NUM_OUTPUT_BARS == EMU_NUM_READOUTS);

struct DeskRect {
    int x, y, w, h;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// Everything in window pixels at one zoom.  Gimbal 0 is the left stick
// (LEFT_H across, LEFT_V up), gimbal 1 the right one (RIGHT_H, RIGHT_V).
struct DeskLayout {
    int zoom;
    int w, h;  // the whole window
    DeskRect lcd;
    DeskRect desk_line;                // the line under the LCD (F5 F9 F12, zoom)
    DeskRect levers[DESK_NUM_LEVERS];  // by EmuSwitch order without DR2
    DeskRect power;
    DeskRect knobs[EMU_NUM_KNOBS];
    DeskRect gimbals[2];
    DeskRect locks[EMU_NUM_STICKS];  // the lock mark of each stick's axis
    DeskRect trims[DESK_NUM_TRIMS];  // button i+1
    DeskRect nav[DESK_NUM_NAV];      // buttons 13-18: Left Right Down Up Enter Exit
    DeskRect inputs_head, outputs_head;
    DeskRect input_bars[DESK_NUM_INPUT_BARS];
    DeskRect output_bars[DESK_NUM_OUTPUT_BARS];
};

// The lever of each EmuSwitch counter (-1 for DR's second counter).
int DESK_LeverOfSwitch(int sw);
int DESK_SwitchOfLever(int lever);

void DESK_Layout(int zoom, DeskLayout *out);
// The largest zoom whose window fits w x h (at least the smallest).
int DESK_ZoomFor(int w, int h);

// A window point on the LCD of a layout, as an LCD pixel (clamped to the
// screen: a drag that leaves the LCD keeps touching its edge).
void DESK_LcdPixel(const DeskLayout &l, int wx, int wy, int *lx, int *ly);

// The stick reading of a point on a gimbal's square: -10000 at the left or
// bottom edge, +10000 at the right or top edge (clamped beyond them); the
// centre pixel reads 0.  offset is the point minus the square's start,
// size its side; vertical readings grow upwards.
int32_t DESK_GimbalReading(int offset, int size, bool vertical);
// Where a reading puts the gimbal's knob: the inverse, in pixels from the
// square's start.
int DESK_GimbalOffset(int32_t reading, int size, bool vertical);

// The sticks on each gimbal: {across, up} by their place on the case.
constexpr int DESK_GIMBAL_STICKS[2][2] = {{3, 1}, {0, 2}};  // LEFT_H LEFT_V, RIGHT_H RIGHT_V
// Whether a stick's axis holds where it is released by default: the
// throttle stick of the stick mode holds, the others centre.
bool DESK_DefaultHold(int stick_mode, int stick);

// ---- Window preferences ---------------------------------------------------
// "qovi-emu/window.ini" in the user's configuration directory
// ($XDG_CONFIG_HOME, else ~/.config), beside the joystick map:
//   zoom = 2
//   x = 40
//   y = 30
//   width = 1022
//   height = 838
struct DeskPrefs {
    int zoom = 0;  // 0: none kept
    bool has_pos = false;
    int x = 0, y = 0;
    bool has_size = false;
    int w = 0, h = 0;
};
// The file's path; empty when neither variable names a directory.
std::string DESK_PrefsPath();
// Reads the file (a missing one leaves the defaults); each line it cannot
// use is named as file:line on standard output and skipped.
DeskPrefs DESK_LoadPrefs(const std::string &path);
// Writes the file atomically, making its directory when missing.  False
// after one line on standard output saying why (the run goes on: a window
// preference is no transmitter setting).
bool DESK_SavePrefs(const std::string &path, const DeskPrefs &prefs);

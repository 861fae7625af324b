// Game controllers and joysticks of the host as the transmitter's sticks,
// knobs, switches and buttons (SDL2, its joystick and game-controller
// subsystems only).  A map file of the host says what moves what:
//
//   [gamecontroller]          ; devices SDL knows as game controllers
//   LEFT_V = -lefty           ; a stick from an axis, "-" turns it round
//   GEAR = step a             ; each press steps the switch, as its key does
//   [joystick]                ; any other joystick (a USB RC transmitter)
//   RIGHT_H = axis0
//   FMODE = axis5             ; a 3-position switch from three axis ranges
//   MIX = button2 button3     ; ... or from two buttons (neither: middle)
//   Enter = button0           ; a transmitter button while held
//
// Targets: the sticks by their place on the case (RIGHT_H LEFT_V RIGHT_V
// LEFT_H), KNOB1-KNOB6, the switches (DR GEAR MIX FMODE SWA SWB EXTRA1
// EXTRA2) and the buttons by their names (TRIMLV- ... Left Right Down Up
// Enter Exit).  Sources: axisN, -axisN, buttonN, hatN<up|down|left|right>,
// and in [gamecontroller] SDL's names (leftx lefty rightx righty
// lefttrigger righttrigger, a b x y back guide start leftstick rightstick
// leftshoulder rightshoulder dpup dpdown dpleft dpright ...).  Names match
// in any case; '#' or ';' starts a comment.
#pragma once

#include <cstdint>

// The map that serves when no file is given and none is in the user's
// configuration directory.
extern const char JOY_DEFAULT_MAP[];

// Starts the joystick subsystem with the map in path (null: the file
// "qovi-emu/joystick.ini" in the user's configuration directory when there
// is one, else the default).  Prints one line for each bad entry (it is
// ignored).  False, after printing why, when a map file given by name
// cannot be read; without joystick support on the host, one line and true.
bool JOY_Start(const char *path);
// Parses map text (for tests and JOY_Start); name is used in diagnostics.
void JOY_LoadMap(const char *text, const char *name);
// Takes devices plugged in or out (one line each), then applies what the
// mapped axes, buttons and hats show now.  Work per call is bounded by the
// map, however many events a device sends.  True when anything the
// transmitter reads changed.
bool JOY_Poll();
// How long to wait until the next poll: short while a device is open; 0
// when joysticks are not taken (not started, or no support on the host).
unsigned JOY_PollIntervalMs();
// Number of devices open now.
int JOY_Count();
// Closes every device and the subsystem.
void JOY_Stop();

// --joystick list: prints every device seen with its axes, buttons and hats,
// then each change as it happens, until the process is ended.
[[noreturn]] void JOY_List();
// One pass of the listing (tests): devices plugged in or out, then what
// moved since the last pass.
void JOY_ListPass();

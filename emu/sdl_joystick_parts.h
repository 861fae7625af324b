// Private to the host joysticks (emu/sdl_joystick*.cpp): the map as parsed,
// and what the device and listing parts share.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace joy {
enum class Target : uint8_t { Stick, Knob, Switch, Button };
enum class Kind : uint8_t { Axis, Button, Hat, PadAxis, PadButton };

struct Source {
    Kind kind;
    uint8_t index;
    uint8_t hat_dir;  // SDL_HAT_UP ...
    bool invert;
};

struct Binding {
    Target target;
    uint8_t index;  // stick, knob, switch or button number (bit)
    bool step;      // switch: each press steps it
    uint8_t count;  // sources: 1 or 2
    Source src[2];
    int line;
};

struct Section {
    std::vector<Binding> bindings;
};

extern std::string map_name;
extern Section pad_map, joy_map;  // [gamecontroller], [joystick]
extern bool started;              // the subsystem is up

constexpr int32_t NOT_YET = INT32_MIN;

inline bool is_axis(const Source &s)
{
    return s.kind == Kind::Axis || s.kind == Kind::PadAxis;
}
// Starts SDL's joystick and game-controller subsystems once; false, with
// one line, when the host has none.
bool init_sdl();
// Devices plugged in or out since the last call.
void take_device_events(void (*added)(int index), void (*removed)(SDL_JoystickID id));
// One line about the map entry at line: fmt with the entry's text (its
// control bytes escaped) for its %s.
void note(int line, const char *fmt, const char *arg);
// The devices the listing opened, closed (JOY_Stop).
void close_listed();
}  // namespace joy

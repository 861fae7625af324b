// Host game controllers and joysticks (SDL2) as sticks, knobs, switches and
// buttons, through the map file of emu/joystick.h.
//
// Only device arrivals and departures come through SDL's event queue; every
// other joystick event type is switched off, and positions are read as
// states once per poll.  A device that floods events therefore costs no
// more than a quiet one, and nothing it sends can move a stick beyond the
// reading's range.
#include <SDL.h>
#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/common.h"
#include "common/inputs.h"
#include "config/language.h"
#include "emu/host.h"
#include "emu/joystick.h"
#include "emu/sdl_joystick_parts.h"

namespace joy {
bool started;
}  // namespace joy

using namespace joy;

namespace {
struct Device {
    SDL_Joystick *joy;
    SDL_GameController *pad;  // null for a plain joystick
    SDL_JoystickID id;
    std::string name;
    std::vector<Binding> bindings;  // those the device can serve
    std::vector<int32_t> last;      // per binding: the value last applied
    uint32_t buttons;               // transmitter buttons it holds
};
std::vector<Device> devices;

// What a device cannot serve is dropped with one line.
bool device_has(const Device &d, const Binding &b)
{
    for (int i = 0; i < b.count; i++) {
        const Source &s = b.src[i];
        char what[96];
        switch (s.kind) {
            case Kind::Axis:
                if (s.index < SDL_JoystickNumAxes(d.joy))
                    continue;
                snprintf(what, sizeof(what), "axis %u is beyond the %d axes of '%%s', entry ignored", s.index,
                         SDL_JoystickNumAxes(d.joy));
                break;
            case Kind::Button:
                if (s.index < SDL_JoystickNumButtons(d.joy))
                    continue;
                snprintf(what, sizeof(what), "button %u is beyond the %d buttons of '%%s', entry ignored", s.index,
                         SDL_JoystickNumButtons(d.joy));
                break;
            case Kind::Hat:
                if (s.index < SDL_JoystickNumHats(d.joy))
                    continue;
                snprintf(what, sizeof(what), "hat %u is beyond the %d hats of '%%s', entry ignored", s.index,
                         SDL_JoystickNumHats(d.joy));
                break;
            case Kind::PadAxis:
                if (SDL_GameControllerHasAxis(d.pad, static_cast<SDL_GameControllerAxis>(s.index)))
                    continue;
                snprintf(what, sizeof(what), "'%s' has no axis %s, entry ignored", "%s",
                         SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(s.index)));
                break;
            case Kind::PadButton:
                if (SDL_GameControllerHasButton(d.pad, static_cast<SDL_GameControllerButton>(s.index)))
                    continue;
                snprintf(what, sizeof(what), "'%s' has no button %s, entry ignored", "%s",
                         SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(s.index)));
                break;
        }
        note(b.line, what, d.name.c_str());
        return false;
    }
    return true;
}

// A source's state: axes as the stick reading -10000..+10000, buttons and
// hat directions as 0 or 1.
int32_t read_source(const Device &d, const Source &s)
{
    int32_t v = 0;
    switch (s.kind) {
        case Kind::Axis: v = SDL_JoystickGetAxis(d.joy, s.index); break;
        case Kind::PadAxis: {
            v = SDL_GameControllerGetAxis(d.pad, static_cast<SDL_GameControllerAxis>(s.index));
            // Triggers rest at 0 and go to 32767: spread them over the range.
            if (s.index == SDL_CONTROLLER_AXIS_TRIGGERLEFT || s.index == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                v = v * 2 - 32767;
            break;
        }
        case Kind::Button: return SDL_JoystickGetButton(d.joy, s.index) ? 1 : 0;
        case Kind::PadButton:
            return SDL_GameControllerGetButton(d.pad, static_cast<SDL_GameControllerButton>(s.index)) ? 1 : 0;
        case Kind::Hat: return SDL_JoystickGetHat(d.joy, s.index) & s.hat_dir ? 1 : 0;
    }
    int64_t r = static_cast<int64_t>(v) * 10000 / 32767;
    r = r < -10000 ? -10000 : r > 10000 ? 10000 : r;
    return static_cast<int32_t>(s.invert ? -r : r);
}

// The binding's value as one number, to see whether it changed.
int32_t read_binding(const Device &d, const Binding &b)
{
    const int32_t a = read_source(d, b.src[0]);
    return b.count == 2 ? a | read_source(d, b.src[1]) << 1 : a;
}

void apply(Device &d, const Binding &b, int32_t was, int32_t v)
{
    switch (b.target) {
        case Target::Stick: EMU_SetStickReading(b.index, v); break;
        case Target::Knob: EMU_SetKnob(b.index, (v + 11000) / 2000); break;
        case Target::Button: {
            const uint32_t bit = 1u << b.index;
            if (v && !(emu.buttons & bit))
                HOST_LogInput("button %d down", b.index + 1);
            else if (!v && (emu.buttons & bit))
                HOST_LogInput("button %d up", b.index + 1);
            emu.buttons = v ? emu.buttons | bit : emu.buttons & ~bit;
            d.buttons = v ? d.buttons | bit : d.buttons & ~bit;
            break;
        }
        case Target::Switch: {
            const int n = EMU_SwitchPositions(b.index) ? EMU_SwitchPositions(b.index) : 3;
            if (b.step) {
                if (v && was != NOT_YET && !was)
                    EMU_StepSwitch(b.index);
            } else if (is_axis(b.src[0])) {
                EMU_SetSwitch(b.index, static_cast<int32_t>((static_cast<int64_t>(v) + 10000) * n / 20001));
            } else if (b.count == 1) {
                EMU_SetSwitch(b.index, v ? n - 1 : 0);
            } else if (v == 1) {
                EMU_SetSwitch(b.index, 0);  // the first button
            } else if (v >= 2) {
                EMU_SetSwitch(b.index, n - 1);  // the second (both: the second)
            } else if (n == 3) {
                EMU_SetSwitch(b.index, 1);  // neither: the middle
            }
            break;
        }
    }
}

void open_device(int index)
{
    Device d{};
    if (SDL_IsGameController(index)) {
        d.pad = SDL_GameControllerOpen(index);
        d.joy = d.pad ? SDL_GameControllerGetJoystick(d.pad) : nullptr;
    } else {
        d.joy = SDL_JoystickOpen(index);
    }
    if (!d.joy) {
        printf("qovi-emu: joystick %d cannot be opened: %s\n", index, SDL_GetError());
        fflush(stdout);
        return;
    }
    d.id = SDL_JoystickInstanceID(d.joy);
    for (const Device &o : devices) {
        if (o.id == d.id) {  // already open (seen at start and announced again)
            if (d.pad)
                SDL_GameControllerClose(d.pad);
            else
                SDL_JoystickClose(d.joy);
            return;
        }
    }
    const char *name = d.pad ? SDL_GameControllerName(d.pad) : SDL_JoystickName(d.joy);
    d.name = name ? name : "joystick";
    printf("qovi-emu: %s '%s' connected (%d axes, %d buttons, %d hats)\n", d.pad ? "game controller" : "joystick",
           d.name.c_str(), SDL_JoystickNumAxes(d.joy), SDL_JoystickNumButtons(d.joy), SDL_JoystickNumHats(d.joy));
    fflush(stdout);
    // A map without a [gamecontroller] section serves controllers by their
    // axis and button numbers.
    const Section &map = d.pad && !pad_map.bindings.empty() ? pad_map : joy_map;
    for (const Binding &b : map.bindings)
        if (device_has(d, b))
            d.bindings.push_back(b);
    d.last.assign(d.bindings.size(), NOT_YET);
    devices.push_back(std::move(d));
}

void close_device(size_t i, bool unplugged)
{
    Device &d = devices[i];
    if (unplugged) {
        printf("qovi-emu: %s '%s' disconnected\n", d.pad ? "game controller" : "joystick", d.name.c_str());
        fflush(stdout);
    }
    // Buttons it held are let go; sticks and switches stay where they are.
    for (int b = 0; b < 32; b++) {
        if ((d.buttons >> b & 1) && (emu.buttons >> b & 1)) {
            HOST_LogInput("button %d up", b + 1);
            emu.buttons &= ~(1u << b);
        }
    }
    if (d.pad)
        SDL_GameControllerClose(d.pad);
    else
        SDL_JoystickClose(d.joy);
    devices.erase(devices.begin() + static_cast<long>(i));
}

void removed_device(SDL_JoystickID id)
{
    for (size_t i = 0; i < devices.size(); i++) {
        if (devices[i].id == id) {
            close_device(i, true);
            return;
        }
    }
}
}  // namespace

// Devices plugged in or out since the last call.
void joy::take_device_events(void (*added)(int index), void (*removed)(SDL_JoystickID id))
{
    SDL_JoystickUpdate();
    SDL_PumpEvents();
    SDL_Event ev[16];
    int n;
    // Bounded: a device that comes and goes without pause is taken at the
    // next poll.
    for (int round = 0; round < 4; round++) {
        n = SDL_PeepEvents(ev, 16, SDL_GETEVENT, SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED);
        for (int i = 0; i < n; i++) {
            if (ev[i].type == SDL_JOYDEVICEADDED)
                added(ev[i].jdevice.which);
            else
                removed(ev[i].jdevice.which);
        }
        if (n < 16)
            break;
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // nothing else is wanted
}
bool joy::init_sdl()
{
    if (started)
        return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");  // the window is not SDL's
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        printf("qovi-emu: no joysticks: %s\n", SDL_GetError());
        fflush(stdout);
        return false;
    }
    // Positions are read as states; only arrivals and departures queue.
    for (Uint32 t = SDL_JOYAXISMOTION; t <= SDL_JOYBATTERYUPDATED; t++)
        if (t != SDL_JOYDEVICEADDED && t != SDL_JOYDEVICEREMOVED)
            SDL_EventState(t, SDL_IGNORE);
    for (Uint32 t = SDL_CONTROLLERAXISMOTION; t <= SDL_CONTROLLERSENSORUPDATE; t++)
        SDL_EventState(t, SDL_IGNORE);
    started = true;
    return true;
}

bool JOY_Start(const char *path)
{
    std::string text = JOY_DEFAULT_MAP, name = "default map";
    std::string file = path ? path : "";
    if (!path) {
        const char *xdg = getenv("XDG_CONFIG_HOME");
        const char *home = getenv("HOME");
        if (xdg && *xdg)
            file = std::string(xdg) + "/qovi-emu/joystick.ini";
        else if (home && *home)
            file = std::string(home) + "/.config/qovi-emu/joystick.ini";
    }
    if (!file.empty()) {
        const char *reason;
        FILE *f = FS_OpenStream(file.c_str(), &reason);  // a regular file only: a pipe would hold the start
        if (f) {
            text.clear();
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
                text.append(buf, n);
            fclose(f);
            name = file;
        } else if (!path && reason) {
            printf("qovi-emu: cannot read joystick map '%s': %s; the built-in map is used\n", file.c_str(), reason);
            fflush(stdout);
        } else if (path) {
            printf("qovi-emu: cannot read joystick map '%s': %s\n", path, reason ? reason : strerror(ENOENT));
            fflush(stdout);
            return false;
        }
    }
    if (!init_sdl())
        return true;  // runs without joysticks
    JOY_LoadMap(text.c_str(), name.c_str());
    return true;
}

bool JOY_Poll()
{
    if (!started)
        return false;
    const uint32_t buttons = emu.buttons;
    int32_t readings[EMU_NUM_STICKS], knobs[EMU_NUM_KNOBS], switches[EMU_NUM_SWITCHES];
    for (int i = 0; i < EMU_NUM_STICKS; i++)
        readings[i] = EMU_StickReading(i);
    memcpy(knobs, emu.knobs, sizeof(knobs));
    memcpy(switches, emu.switches, sizeof(switches));
    take_device_events(open_device, removed_device);
    for (Device &d : devices) {
        for (size_t i = 0; i < d.bindings.size(); i++) {
            const int32_t v = read_binding(d, d.bindings[i]);
            if (v == d.last[i])
                continue;  // unchanged: keys keep what they set
            apply(d, d.bindings[i], d.last[i], v);
            d.last[i] = v;
        }
    }
    bool changed = buttons != emu.buttons || memcmp(knobs, emu.knobs, sizeof(knobs)) != 0 ||
                   memcmp(switches, emu.switches, sizeof(switches)) != 0;
    for (int i = 0; i < EMU_NUM_STICKS; i++)
        changed |= readings[i] != EMU_StickReading(i);
    return changed;
}

unsigned JOY_PollIntervalMs()
{
    if (!started)
        return 0;
    return devices.empty() ? 500 : 10;
}

int JOY_Count()
{
    return static_cast<int>(devices.size());
}

void JOY_Stop()
{
    while (!devices.empty())
        close_device(devices.size() - 1, false);
    close_listed();
    if (started)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    started = false;
}

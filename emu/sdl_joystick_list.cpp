// --joystick list: every device seen, with its axes, buttons and hats as
// they move, for writing a map.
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

using namespace joy;

namespace {
// One open device. The vectors have an entry per axis, button and hat with the value that the next
// reading is compared with, NOT_YET until there has been one.
struct Listed {
    SDL_Joystick *joy;
    SDL_JoystickID id;
    std::string name;
    std::vector<int32_t> axes, buttons, hats;
};
std::vector<Listed> listed;

void list_added(int index)
{
    SDL_Joystick *joy = SDL_JoystickOpen(index);
    if (!joy)
        return;
    Listed l{joy, SDL_JoystickInstanceID(joy), SDL_JoystickName(joy) ? SDL_JoystickName(joy) : "joystick", {}, {}, {}};
    // A device can be announced again while it is open. SDL counts the opens of a joystick, so
    // this close gives back only the extra one and the listed handle stays usable.
    for (const Listed &o : listed) {
        if (o.id == l.id) {
            SDL_JoystickClose(joy);
            return;
        }
    }
    const int axes = SDL_JoystickNumAxes(joy), buttons = SDL_JoystickNumButtons(joy), hats = SDL_JoystickNumHats(joy);
    printf("'%s': %s, %d axes (axis0-axis%d), %d buttons (button0-button%d), %d hats\n", l.name.c_str(),
           SDL_IsGameController(index) ? "a game controller ([gamecontroller])" : "a joystick ([joystick])", axes,
           axes - 1, buttons, buttons - 1, hats);
    // SDL returns a negative count on failure, which would become a huge size if it were cast
    // directly.
    l.axes.assign(static_cast<size_t>(axes > 0 ? axes : 0), NOT_YET);
    l.buttons.assign(static_cast<size_t>(buttons > 0 ? buttons : 0), NOT_YET);
    l.hats.assign(static_cast<size_t>(hats > 0 ? hats : 0), NOT_YET);
    listed.push_back(std::move(l));
}

// Takes the instance id, which stays with the device while it is connected, and not the index that
// list_added gets. An unknown id is ignored.
void list_removed(SDL_JoystickID id)
{
    for (size_t i = 0; i < listed.size(); i++) {
        if (listed[i].id == id) {
            printf("'%s': unplugged\n", listed[i].name.c_str());
            SDL_JoystickClose(listed[i].joy);
            listed.erase(listed.begin() + static_cast<long>(i));
            return;
        }
    }
}
}  // namespace

// JOY_Stop calls this before it shuts the joystick subsystem down, while the handles can still be
// closed.
void joy::close_listed()
{
    for (Listed &l : listed)
        SDL_JoystickClose(l.joy);
    listed.clear();
}

namespace {
// Each moved axis, button or hat of one device, one line each.
void list_axes(Listed &l)
{
    for (size_t i = 0; i < l.axes.size(); i++) {
        const int32_t v = SDL_JoystickGetAxis(l.joy, static_cast<int>(i));
        // Small jitter is not worth a line.
        if (l.axes[i] == NOT_YET || abs(v - l.axes[i]) >= 2048 || ((v == 32767 || v == -32768) && v != l.axes[i])) {
            // The first reading only becomes the baseline, so a device at rest prints nothing.
            if (l.axes[i] != NOT_YET)
                printf("'%s': axis%zu %d\n", l.name.c_str(), i, v);
            // The baseline moves only with a reported change, so slow movement adds up: from 0 in
            // steps of 500, the line comes at 2500. The end positions are reported even after a
            // small step, such as 31000 to 32767.
            l.axes[i] = v;
        }
    }
}

void list_buttons(Listed &l)
{
    for (size_t i = 0; i < l.buttons.size(); i++) {
        const int32_t v = SDL_JoystickGetButton(l.joy, static_cast<int>(i));
        if (v != l.buttons[i] && l.buttons[i] != NOT_YET)
            printf("'%s': button%zu %s\n", l.name.c_str(), i, v ? "down" : "up");
        // Stored on each pass, so the first one records the state without a line.
        l.buttons[i] = v;
    }
}

void list_hats(Listed &l)
{
    for (size_t i = 0; i < l.hats.size(); i++) {
        const int32_t v = SDL_JoystickGetHat(l.joy, static_cast<int>(i));
        // A hat's value is a set of direction bits: a diagonal prints two words, as in "hat0 up
        // right", and 0 prints "centred".
        if (v != l.hats[i] && l.hats[i] != NOT_YET)
            printf("'%s': hat%zu%s%s%s%s%s\n", l.name.c_str(), i, v & SDL_HAT_UP ? " up" : "",
                   v & SDL_HAT_DOWN ? " down" : "", v & SDL_HAT_LEFT ? " left" : "", v & SDL_HAT_RIGHT ? " right" : "",
                   v ? "" : " centred");
        l.hats[i] = v;
    }
}
}  // namespace

void JOY_ListPass()
{
    if (!init_sdl())
        return;
    // Must come before the readings: it refreshes SDL's joystick states, and a device that has
    // just arrived gets its baseline in the same pass.
    take_device_events(list_added, list_removed);
    for (Listed &l : listed) {
        list_axes(l);
        list_buttons(l);
        list_hats(l);
    }
    fflush(stdout);
}

// Does not return: it runs until the process is ended, or exits with status 1 when SDL's joysticks
// cannot be started.
void JOY_List()
{
    if (!init_sdl())
        exit(1);
    printf("Joysticks and game controllers; move what you want to map (Ctrl+C ends):\n");
    fflush(stdout);
    for (;;) {
        JOY_ListPass();
        // The pause keeps the loop from taking a whole processor; a press shorter than the gap
        // between two passes can go unseen.
        SDL_Delay(20);
    }
}

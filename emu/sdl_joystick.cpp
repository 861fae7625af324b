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

const char JOY_DEFAULT_MAP[] =
    "# A common game controller: the two sticks as the transmitter's\n"
    "# (mode 2: throttle on the left), the triggers as two knobs, the face\n"
    "# and shoulder buttons step the switches, the pad is the arrow keys.\n"
    "[gamecontroller]\n"
    "LEFT_H = leftx\n"
    "LEFT_V = -lefty\n"
    "RIGHT_H = rightx\n"
    "RIGHT_V = -righty\n"
    "KNOB1 = lefttrigger\n"
    "KNOB2 = righttrigger\n"
    "DR = step a\n"
    "GEAR = step b\n"
    "MIX = step x\n"
    "FMODE = step y\n"
    "SWA = step leftshoulder\n"
    "SWB = step rightshoulder\n"
    "Left = dpleft\n"
    "Right = dpright\n"
    "Up = dpup\n"
    "Down = dpdown\n"
    "Enter = start\n"
    "Exit = back\n"
    "\n"
    "# Any other joystick, such as a USB RC transmitter (channel order AETR,\n"
    "# mode 2): sticks on axes 0-3, switches on axes 4-7, a hat as the arrows.\n"
    "[joystick]\n"
    "RIGHT_H = axis0\n"
    "RIGHT_V = axis1\n"
    "LEFT_V = axis2\n"
    "LEFT_H = axis3\n"
    "GEAR = axis4\n"
    "FMODE = axis5\n"
    "MIX = axis6\n"
    "DR = axis7\n"
    "Up = hat0up\n"
    "Down = hat0down\n"
    "Left = hat0left\n"
    "Right = hat0right\n";

namespace {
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
std::string map_name = "default map";
Section pad_map, joy_map;  // [gamecontroller], [joystick]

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
bool started;

constexpr int32_t NOT_YET = INT32_MIN;

void note(int line, const char *fmt, const char *arg)
{
    char shown[256];
    printf("%s:%d: ", map_name.c_str(), line);
    printf(fmt, escape_text(shown, sizeof(shown), arg));  // the map's own text, controls escaped
    printf("\n");
    fflush(stdout);
}

bool is_sep(char c)
{
    return c == ' ' || c == '\t';
}

std::string trim(const std::string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && isspace(static_cast<unsigned char>(s[a])))
        a++;
    while (b > a && isspace(static_cast<unsigned char>(s[b - 1])))
        b--;
    return s.substr(a, b - a);
}

// The decimal number that is all of s, 0-255.
bool small_number(const char *s, uint8_t *out)
{
    if (!isdigit(static_cast<unsigned char>(*s)))
        return false;
    char *end;
    unsigned long v = strtoul(s, &end, 10);
    if (*end || v > 255)
        return false;
    *out = static_cast<uint8_t>(v);
    return true;
}

bool parse_source(const std::string &word, bool pad_section, Source *src)
{
    const char *w = word.c_str();
    src->invert = *w == '-';
    if (src->invert)
        w++;
    src->hat_dir = 0;
    if (strncasecmp(w, "axis", 4) == 0 && small_number(w + 4, &src->index)) {
        src->kind = Kind::Axis;
        return true;
    }
    if (strncasecmp(w, "button", 6) == 0 && small_number(w + 6, &src->index)) {
        src->kind = Kind::Button;
        return true;
    }
    if (strncasecmp(w, "hat", 3) == 0 && isdigit(static_cast<unsigned char>(w[3]))) {
        const char *p = w + 3;
        unsigned n = 0;
        while (isdigit(static_cast<unsigned char>(*p)) && n < 256)
            n = n * 10 + static_cast<unsigned>(*p++ - '0');
        static constexpr struct {
            const char *name;
            uint8_t dir;
        } DIRS[] = {{"up", SDL_HAT_UP}, {"down", SDL_HAT_DOWN}, {"left", SDL_HAT_LEFT}, {"right", SDL_HAT_RIGHT}};
        for (const auto &d : DIRS) {
            if (n < 256 && strcasecmp(p, d.name) == 0) {
                src->kind = Kind::Hat;
                src->index = static_cast<uint8_t>(n);
                src->hat_dir = d.dir;
                return true;
            }
        }
        return false;
    }
    if (!pad_section)
        return false;
    // SDL's own names; lower case is what its tables hold.
    std::string lower(w);
    for (char &c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(lower.c_str());
    if (axis != SDL_CONTROLLER_AXIS_INVALID) {
        src->kind = Kind::PadAxis;
        src->index = static_cast<uint8_t>(axis);
        return true;
    }
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(lower.c_str());
    if (button != SDL_CONTROLLER_BUTTON_INVALID) {
        src->kind = Kind::PadButton;
        src->index = static_cast<uint8_t>(button);
        return true;
    }
    return false;
}

bool is_axis(const Source &s)
{
    return s.kind == Kind::Axis || s.kind == Kind::PadAxis;
}

// The target named by key, or false.
bool parse_target(const std::string &key, Binding *b)
{
    const char *k = key.c_str();
    for (int i = 0; i < EMU_NUM_STICKS; i++) {
        if (strcasecmp(k, tx_stick_names[i]) == 0) {
            b->target = Target::Stick;
            b->index = static_cast<uint8_t>(i);
            return true;
        }
    }
    if (strncasecmp(k, "KNOB", 4) == 0 && k[4] >= '1' && k[4] <= '0' + EMU_NUM_KNOBS && !k[5]) {
        b->target = Target::Knob;
        b->index = static_cast<uint8_t>(k[4] - '1');
        return true;
    }
    for (int i = 0; i < EMU_NUM_SWITCHES; i++) {
        if (i != SW_DR_SECOND && strcasecmp(k, EMU_SWITCH_NAMES[i]) == 0) {
            b->target = Target::Switch;
            b->index = static_cast<uint8_t>(i);
            return true;
        }
    }
    bool found = false;
    CONFIG_EnableLanguage(0);  // the English names
    for (unsigned i = 1; i <= 18 && !found; i++) {
        if (strcasecmp(k, INPUT_ButtonName(i)) == 0) {
            b->target = Target::Button;
            b->index = static_cast<uint8_t>(i - 1);
            found = true;
        }
    }
    CONFIG_EnableLanguage(1);
    return found;
}

void parse_line(const std::string &raw, int line, Section *section, bool pad_section)
{
    const size_t eq = raw.find('=');
    if (eq == std::string::npos) {
        note(line, "'%s' is no 'name = source' entry, ignored", raw.c_str());
        return;
    }
    const std::string key = trim(raw.substr(0, eq));
    Binding b{};
    b.line = line;
    if (!parse_target(key, &b)) {
        note(line, "unknown name '%s', entry ignored", key.c_str());
        return;
    }
    std::vector<std::string> words;
    const std::string value = raw.substr(eq + 1);
    for (size_t i = 0; i < value.size();) {
        while (i < value.size() && is_sep(value[i]))
            i++;
        size_t j = i;
        while (j < value.size() && !is_sep(value[j]))
            j++;
        if (j > i)
            words.push_back(value.substr(i, j - i));
        i = j;
    }
    size_t w = 0;
    if (!words.empty() && strcasecmp(words[0].c_str(), "step") == 0) {
        b.step = true;
        w = 1;
    }
    if (!section) {
        note(line, "'%s' stands outside [gamecontroller] and [joystick], ignored", key.c_str());
        return;
    }
    const size_t n = words.size() - w;
    const size_t most = b.target == Target::Switch && !b.step ? 2 : 1;
    if (n == 0 || n > most || (b.step && b.target != Target::Switch)) {
        note(line, "wrong number of sources for '%s', entry ignored", key.c_str());
        return;
    }
    for (size_t i = 0; i < n; i++) {
        if (!parse_source(words[w + i], pad_section, &b.src[i])) {
            note(line, "unknown source '%s', entry ignored", words[w + i].c_str());
            return;
        }
    }
    b.count = static_cast<uint8_t>(n);
    // Sticks and knobs follow an axis; buttons, steps and two-source
    // switches follow buttons.
    const bool wants_axis = b.target == Target::Stick || b.target == Target::Knob;
    const bool axis_ok = wants_axis || (b.target == Target::Switch && !b.step && n == 1);
    for (size_t i = 0; i < n; i++) {
        if (is_axis(b.src[i]) != wants_axis && !(axis_ok && is_axis(b.src[i]))) {
            note(line, wants_axis ? "'%s' needs an axis, entry ignored" : "'%s' needs a button or hat, entry ignored",
                 key.c_str());
            return;
        }
        if (!is_axis(b.src[i]) && b.src[i].invert) {
            note(line, "only an axis can be turned round ('%s'), entry ignored", words[w + i].c_str());
            return;
        }
    }
    section->bindings.push_back(b);
}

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
            if (v && !(gui.buttons & bit))
                HOST_LogInput("button %d down", b.index + 1);
            else if (!v && (gui.buttons & bit))
                HOST_LogInput("button %d up", b.index + 1);
            gui.buttons = v ? gui.buttons | bit : gui.buttons & ~bit;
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
        if ((d.buttons >> b & 1) && (gui.buttons >> b & 1)) {
            HOST_LogInput("button %d up", b + 1);
            gui.buttons &= ~(1u << b);
        }
    }
    if (d.pad)
        SDL_GameControllerClose(d.pad);
    else
        SDL_JoystickClose(d.joy);
    devices.erase(devices.begin() + static_cast<long>(i));
}

// Devices plugged in or out since the last call.
void take_device_events(void (*added)(int index), void (*removed)(SDL_JoystickID id))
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

void removed_device(SDL_JoystickID id)
{
    for (size_t i = 0; i < devices.size(); i++) {
        if (devices[i].id == id) {
            close_device(i, true);
            return;
        }
    }
}

bool init_sdl()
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

// ---- Listing ----------------------------------------------------------------------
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
    l.axes.assign(static_cast<size_t>(axes > 0 ? axes : 0), NOT_YET);
    l.buttons.assign(static_cast<size_t>(buttons > 0 ? buttons : 0), NOT_YET);
    l.hats.assign(static_cast<size_t>(hats > 0 ? hats : 0), NOT_YET);
    listed.push_back(std::move(l));
}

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

void JOY_LoadMap(const char *text, const char *name)
{
    map_name = name;
    pad_map.bindings.clear();
    joy_map.bindings.clear();
    Section *section = nullptr;
    bool pad_section = false;
    bool skipping = false;  // in an unknown section
    int line = 0;
    for (const char *p = text; *p;) {
        const char *eol = strchr(p, '\n');
        std::string raw(p, eol ? static_cast<size_t>(eol - p) : strlen(p));
        p = eol ? eol + 1 : p + raw.size();
        line++;
        for (size_t i = 0; i < raw.size(); i++) {
            if (raw[i] == '#' || raw[i] == ';') {
                raw.erase(i);
                break;
            }
        }
        raw = trim(raw);
        if (raw.empty())
            continue;
        if (raw[0] == '[') {
            const std::string s = trim(raw.substr(1, raw.size() > 1 && raw.back() == ']' ? raw.size() - 2 : 0));
            if (raw.back() == ']' && strcasecmp(s.c_str(), "gamecontroller") == 0) {
                section = &pad_map;
                pad_section = true;
            } else if (raw.back() == ']' && strcasecmp(s.c_str(), "joystick") == 0) {
                section = &joy_map;
                pad_section = false;
            } else {
                note(line, "unknown section %s, its entries ignored", raw.c_str());
                section = nullptr;
                skipping = true;
                continue;
            }
            skipping = false;
            continue;
        }
        if (!skipping)
            parse_line(raw, line, section, pad_section);
    }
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
    const uint32_t buttons = gui.buttons;
    int32_t readings[EMU_NUM_STICKS], knobs[EMU_NUM_KNOBS], switches[EMU_NUM_SWITCHES];
    for (int i = 0; i < EMU_NUM_STICKS; i++)
        readings[i] = EMU_StickReading(i);
    memcpy(knobs, gui.knobs, sizeof(knobs));
    memcpy(switches, gui.switches, sizeof(switches));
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
    bool changed = buttons != gui.buttons || memcmp(knobs, gui.knobs, sizeof(knobs)) != 0 ||
                   memcmp(switches, gui.switches, sizeof(switches)) != 0;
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
    for (Listed &l : listed)
        SDL_JoystickClose(l.joy);
    listed.clear();
    if (started)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    started = false;
}

void JOY_ListPass()
{
    if (!init_sdl())
        return;
    take_device_events(list_added, list_removed);
    for (Listed &l : listed) {
        for (size_t i = 0; i < l.axes.size(); i++) {
            const int32_t v = SDL_JoystickGetAxis(l.joy, static_cast<int>(i));
            // Small jitter is not worth a line.
            if (l.axes[i] == NOT_YET || abs(v - l.axes[i]) >= 2048 || ((v == 32767 || v == -32768) && v != l.axes[i])) {
                if (l.axes[i] != NOT_YET)
                    printf("'%s': axis%zu %d\n", l.name.c_str(), i, v);
                l.axes[i] = v;
            }
        }
        for (size_t i = 0; i < l.buttons.size(); i++) {
            const int32_t v = SDL_JoystickGetButton(l.joy, static_cast<int>(i));
            if (v != l.buttons[i] && l.buttons[i] != NOT_YET)
                printf("'%s': button%zu %s\n", l.name.c_str(), i, v ? "down" : "up");
            l.buttons[i] = v;
        }
        for (size_t i = 0; i < l.hats.size(); i++) {
            const int32_t v = SDL_JoystickGetHat(l.joy, static_cast<int>(i));
            if (v != l.hats[i] && l.hats[i] != NOT_YET)
                printf("'%s': hat%zu%s%s%s%s%s\n", l.name.c_str(), i, v & SDL_HAT_UP ? " up" : "",
                       v & SDL_HAT_DOWN ? " down" : "", v & SDL_HAT_LEFT ? " left" : "",
                       v & SDL_HAT_RIGHT ? " right" : "", v ? "" : " centred");
            l.hats[i] = v;
        }
    }
    fflush(stdout);
}

void JOY_List()
{
    if (!init_sdl())
        exit(1);
    printf("Joysticks and game controllers; move what you want to map (Ctrl+C ends):\n");
    fflush(stdout);
    for (;;) {
        JOY_ListPass();
        SDL_Delay(20);
    }
}

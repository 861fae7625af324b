// The joystick map of emu/joystick.h: its text parsed into the bindings of
// the [gamecontroller] and [joystick] sections, one line for each entry
// that is ignored.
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

// JOY_Start falls back to this text when no path was given and no map file could be opened. It
// goes through JOY_LoadMap like a user's file and so has to keep to the same syntax. The pad's
// vertical axes carry a minus because SDL counts them downwards.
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

namespace joy {
// Stands in front of each line that note prints. It is needed after loading too, when a device is
// opened and entries it cannot serve are dropped.
std::string map_name = "default map";
// Filled by JOY_LoadMap. A device copies the bindings it can serve when it is opened, so loading
// another map does not reach devices that are already open.
Section pad_map, joy_map;
}  // namespace joy

using namespace joy;

// fmt is used as a printf format and must hold exactly one %s. Text from the map or a device
// belongs in arg, where a percent sign does no harm.
void joy::note(int line, const char *fmt, const char *arg)
{
    char shown[256];
    printf("%s:%d: ", map_name.c_str(), line);
    printf(fmt, escape_text(shown, sizeof(shown), arg));  // the map's own text, controls escaped
    printf("\n");
    fflush(stdout);
}

namespace {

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
    // strtoul would take leading blanks and a sign, so the first character has to be a digit; this
    // also refuses an empty string.
    if (!isdigit(static_cast<unsigned char>(*s)))
        return false;
    char *end;
    unsigned long v = strtoul(s, &end, 10);
    // A number too big for strtoul comes back as ULONG_MAX and so fails the 255 limit as well.
    if (*end || v > 255)
        return false;
    *out = static_cast<uint8_t>(v);
    return true;
}

// Tries the numbered forms first, which both sections may use, and SDL's names last. On false, src
// may be partly filled, so the caller has to drop the binding.
bool parse_source(const std::string &word, bool pad_section, Source *src)
{
    const char *w = word.c_str();
    // The minus is accepted before any kind of source here; sources_fit later refuses it for
    // buttons and hats.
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
        // Stops taking digits once n reaches 256, so a long number cannot overflow. "hat300up"
        // stops at 300 and is refused by the n < 256 test below.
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
        // "hat" followed by a digit is taken as a hat in either section, so a bad direction is not
        // looked up among SDL's names.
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

// The target named by key, or false.
bool parse_target(const std::string &key, Binding *b)
{
    const char *k = key.c_str();
    // Names are compared without regard to case, in the order sticks, knobs, switches, buttons;
    // the first match decides.
    for (int i = 0; i < EMU_NUM_STICKS; i++) {
        if (strcasecmp(k, tx_stick_names[i]) == 0) {
            b->target = Target::Stick;
            b->index = static_cast<uint8_t>(i);
            return true;
        }
    }
    // The digit is tested before k[5] is read, so a bare "KNOB" stops at its terminator. "KNOB2"
    // gives index 1, and "KNOB12" is refused for its extra character.
    if (strncasecmp(k, "KNOB", 4) == 0 && k[4] >= '1' && k[4] <= '0' + EMU_NUM_KNOBS && !k[5]) {
        b->target = Target::Knob;
        b->index = static_cast<uint8_t>(k[4] - '1');
        return true;
    }
    for (int i = 0; i < EMU_NUM_SWITCHES; i++) {
        // This switch index cannot be chosen as a target, whatever its name is.
        if (i != SW_DR_SECOND && strcasecmp(k, EMU_SWITCH_NAMES[i]) == 0) {
            b->target = Target::Switch;
            b->index = static_cast<uint8_t>(i);
            return true;
        }
    }
    bool found = false;
    CONFIG_EnableLanguage(0);  // the English names
    // The loop ends through found instead of returning, so that the language is switched back on
    // below in either case. Buttons are numbered from 1 here and from 0 in the binding, where the
    // index is the bit in emu.buttons.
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

// The words of a value, split at blanks and tabs.
std::vector<std::string> split_words(const std::string &value)
{
    std::vector<std::string> words;
    for (size_t i = 0; i < value.size();) {
        while (i < value.size() && is_sep(value[i]))
            i++;
        size_t j = i;
        while (j < value.size() && !is_sep(value[j]))
            j++;
        // With blanks at the end of the value j stays at i, and no empty word is added.
        if (j > i)
            words.push_back(value.substr(i, j - i));
        i = j;
    }
    return words;
}

// Sticks and knobs follow an axis; buttons, steps and two-source switches
// follow buttons; only an axis is turned round.  False, with one line, for
// a source of the wrong kind (words[first + i] is source i).
bool sources_fit(const Binding &b, const std::string &key, const std::vector<std::string> &words, size_t first)
{
    const bool wants_axis = b.target == Target::Stick || b.target == Target::Knob;
    // A switch with one source and no step may follow an axis or a button. "GEAR = axis4" passes
    // through this exception, while "GEAR = step axis4" is refused, as is "KNOB1 = button0", since
    // a knob has to have an axis.
    const bool axis_ok = wants_axis || (b.target == Target::Switch && !b.step && b.count == 1);
    for (size_t i = 0; i < b.count; i++) {
        if (is_axis(b.src[i]) != wants_axis && !(axis_ok && is_axis(b.src[i]))) {
            note(b.line, wants_axis ? "'%s' needs an axis, entry ignored" : "'%s' needs a button or hat, entry ignored",
                 key.c_str());
            return false;
        }
        if (!is_axis(b.src[i]) && b.src[i].invert) {
            note(b.line, "only an axis can be turned round ('%s'), entry ignored", words[first + i].c_str());
            return false;
        }
    }
    return true;
}

// Takes an entry whole or not at all: each failure prints one line and returns before anything is
// added to the section.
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
    const std::vector<std::string> words = split_words(raw.substr(eq + 1));
    size_t w = 0;
    // "step" counts only as the first word. It is skipped through w, and since w is 1 only when
    // there is a word, the subtraction below cannot wrap.
    if (!words.empty() && strcasecmp(words[0].c_str(), "step") == 0) {
        b.step = true;
        w = 1;
    }
    // Null here means that no section header has come yet; entries under an unknown header are not
    // passed to this function.
    if (!section) {
        note(line, "'%s' stands outside [gamecontroller] and [joystick], ignored", key.c_str());
        return;
    }
    const size_t n = words.size() - w;
    // Only a switch without step takes two sources, as in "GEAR = button0 button1", where each
    // button selects an end position.
    const size_t most = b.target == Target::Switch && !b.step ? 2 : 1;
    // A step on a stick, knob or button is refused here too, under the same message.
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
    if (sources_fit(b, key, words, w))
        section->bindings.push_back(b);
}
}  // namespace

// Replaces both sections. A bad line is reported and passed over, so the rest of the map still
// takes effect.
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
        // Without a final newline p moves to the terminator, which ends the loop after this last
        // line.
        p = eol ? eol + 1 : p + raw.size();
        line++;
        // Either mark starts a comment anywhere in the line, as there is no quoting.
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
            // Takes the name from between the brackets: "[joystick]" has 10 characters, of which 8
            // are kept. Without the closing bracket the name is empty, and the line is reported as
            // an unknown section.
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
                // One line has reported the section; its entries are then passed over without a
                // line each, until a known header comes.
                skipping = true;
                continue;
            }
            // A section may appear more than once; its entries add to those already there.
            skipping = false;
            continue;
        }
        if (!skipping)
            parse_line(raw, line, section, pad_section);
    }
}

// Input sources: names of sources and buttons, switch positions, stepping
// through present sources, the old-name aliases, the stick-mode mapping and
// the movement watcher.  Owns the watcher's last-seen stick and switch state.
#include "common/inputs.h"

#include <cstring>

#include "common/buttons.h"
#include "common/common.h"
#include "common/ui_notify.h"
#include "config/tx.h"

// Looks up names, switch positions and neighbouring sources in fixed tables, and watches the
// sticks and switches for movement. The abbreviated selector step calls the plain one first, then
// uses the name table to land on the first position of a switch. Absence is read from
// Transmitter.ignore_src at each call, so a changed setting takes effect at once. INPUT_FindChange
// compares fresh readings with the state its earlier calls left, so an extra call can use up a
// movement before INPUT_CheckChanges reports it.
const char *const tx_stick_names[NUM_STICKS] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};

namespace {
// Inputs 1-19: base name and switch position (-1 for a stick).
struct InputName {
    const char *name;
    int8_t pos;
};
// Indexed by source number. The positions of one switch must stand side by side, counting up from
// 0: INPUT_GetFirstSwitch subtracts the position from the number, and the scans stop at the first
// different base name.
constexpr InputName INPUT_NAMES[NUM_INPUTS + 1] = {
    {_tr_noop("None"), -1}, {_tr_noop("AIL"), -1},  {_tr_noop("ELE"), -1},  {_tr_noop("THR"), -1},
    {_tr_noop("RUD"), -1},  {_tr_noop("DR"), 0},    {_tr_noop("DR"), 1},    {_tr_noop("GEAR"), 0},
    {_tr_noop("GEAR"), 1},  {_tr_noop("MIX"), 0},   {_tr_noop("MIX"), 1},   {_tr_noop("MIX"), 2},
    {_tr_noop("FMODE"), 0}, {_tr_noop("FMODE"), 1}, {_tr_noop("FMODE"), 2}, {_tr_noop("SW A"), 0},
    {_tr_noop("SW A"), 1},  {_tr_noop("SW A"), 2},  {_tr_noop("SW B"), 0},  {_tr_noop("SW B"), 1},
};

constexpr const char *BUTTON_NAMES[BUT_LAST] = {
    _tr_noop("None"),    _tr_noop("TRIMLV-"), _tr_noop("TRIMLV+"), _tr_noop("TRIMRV-"), _tr_noop("TRIMRV+"),
    _tr_noop("TRIMLH-"), _tr_noop("TRIMLH+"), _tr_noop("TRIMRH-"), _tr_noop("TRIMRH+"), _tr_noop("TRIM_L-"),
    _tr_noop("TRIM_L+"), _tr_noop("TRIM_R-"), _tr_noop("TRIM_R+"), _tr_noop("Left"),    _tr_noop("Right"),
    _tr_noop("Down"),    _tr_noop("Up"),      _tr_noop("Enter"),   _tr_noop("Exit")};

struct Alias {
    const char *name;
    uint8_t src;
};
// A name without a digit stands for position 1 of its switch: GEAR is 8, and DR is 6 like RUD DR1.
// The RUD, ELE and AIL forms share the one DR pair, 5 and 6.
constexpr Alias ALIASES[] = {
    {"DR", 6},      {"AIL DR", 6},  {"RUD DR", 6},  {"ELE DR", 6},  {"GEAR", 8},    {"RUD DR0", 5},
    {"RUD DR1", 6}, {"ELE DR0", 5}, {"ELE DR1", 6}, {"AIL DR0", 5}, {"AIL DR1", 6},
};

// Watcher state: stick readings >> 7 (inputs 1-4), switch positions seen on
// (bit i - 5 for input i).
int8_t last_analogs[NUM_STICKS + 1];
uint32_t last_switches;

constexpr int STICK_MOVE_THRESHOLD = 35;  // in units of 128, about 0.45 %

// Compares the untranslated base names, so two different switches must not share one. Both numbers
// must be at most NUM_INPUTS, which is why the loops test INP_SWITCH_LAST first.
bool same_switch(unsigned a, unsigned b)
{
    return strcmp(INPUT_NAMES[a].name, INPUT_NAMES[b].name) == 0;
}

char *get_source_name(char *str, unsigned src, bool with_pos, bool real)
{
    const unsigned n = src & 0x7F;
    const char *inv = (src & SRC_INV) ? "!" : "";
    if (n == INP_NONE) {
        strlcpy(str, _tr("None"), SOURCE_NAME_SIZE);
    } else if (n <= NUM_INPUTS) {
        const InputName &in = INPUT_NAMES[n];
        if (in.pos >= 0 && with_pos)
            tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%s%d", inv, _tr(in.name), in.pos);
        else
            tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%s", inv, _tr(in.name));
    } else if (n < INP_VIRT1) {
        tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%s%d", inv, _tr("Ch"), static_cast<int>(n - INP_CH1 + 1));
    } else if (n < INP_PPM1) {
        const char *user = Model.virtname[n - INP_VIRT1];
        if (!real && user[0]) {
            char name[VIRT_NAME_LEN + 1];
            memcpy(name, user, VIRT_NAME_LEN);  // a full-length name has no terminator
            name[VIRT_NAME_LEN] = '\0';
            tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%s", inv, name);
        } else {
            tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%s%d", inv, _tr("Virt"), static_cast<int>(n - INP_VIRT1 + 1));
        }
    } else {
        tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%s%d", inv, _tr("PPM"), static_cast<int>(n - INP_PPM1 + 1));
    }
    return str;
}

// Moves past absent sources in direction dir (+1 or -1).
unsigned skip_absent(unsigned src, int dir)
{
    // Sources from INP_CH1 on count as present, which ends an upward walk. A downward walk ends at
    // source 0, whose ignore_src bit must be clear.
    while (src < INP_CH1 && INPUT_IsAbsent(src))
        src += dir;
    return src;
}
}  // namespace

char *INPUT_SourceName(char *str, unsigned src)
{
    return get_source_name(str, src, true, false);
}

char *INPUT_SourceNameReal(char *str, unsigned src)
{
    return get_source_name(str, src, true, true);
}

char *INPUT_SourceNameAbbrevSwitch(char *str, unsigned src)
{
    return get_source_name(str, src, false, false);
}

char *INPUT_SourceNameAbbrevSwitchReal(char *str, unsigned src)
{
    return get_source_name(str, src, false, true);
}

const char *INPUT_ButtonName(unsigned button)
{
    return button < BUT_LAST ? _tr(BUTTON_NAMES[button]) : "";
}

bool INPUT_IsAbsent(unsigned src)
{
    // The bound keeps the shift count below 32; a number that still carries the inversion bit
    // therefore reads as present.
    return src < 32 && (Transmitter.ignore_src >> src & 1);
}

int INPUT_SwitchPos(unsigned src)
{
    src &= 0x7F;
    return src >= INP_SWITCH_FIRST && src <= INP_SWITCH_LAST ? INPUT_NAMES[src].pos : -1;
}

int INPUT_NumSwitchPos(unsigned src)
{
    src &= 0x7F;
    int last = INPUT_SwitchPos(src);
    if (last < 0)
        return 0;
    // Absent positions are passed over, so "2x2" gives SW A two positions.
    unsigned i = skip_absent(src + 1, 1);
    while (i <= INP_SWITCH_LAST && same_switch(i, src)) {
        last = INPUT_NAMES[i].pos;
        i = skip_absent(i + 1, 1);
    }
    // The highest position found plus one: from 10 (MIX 1) the scan reaches 11, stops at FMODE and
    // gives 3.
    return last + 1;
}

unsigned INPUT_GetFirstSwitch(unsigned src)
{
    const int pos = INPUT_SwitchPos(src);
    // The subtraction leaves bit 7 alone: 0x8B, the inverted MIX 2, becomes 0x89.
    return pos > 0 ? src - pos : src;
}

unsigned INPUT_SelectInput(unsigned oldsrc, unsigned newsrc, uint8_t *changed)
{
    if (changed)
        *changed = newsrc != (oldsrc & 0x7F);
    return newsrc | (oldsrc & SRC_INV);
}

unsigned INPUT_SelectSource(unsigned src, int dir, uint8_t *changed)
{
    const unsigned inv = src & SRC_INV;
    const unsigned old = src & 0x7F;
    unsigned n = old;
    if (dir > 0 && n < NUM_SOURCES)
        n++;
    else if (dir < 0 && n > 0)
        n--;
    if (n > NUM_SOURCES)
        n = NUM_SOURCES;
    // Set before absent sources are passed over, so it describes the step itself; a step beyond
    // either end leaves it 0.
    if (changed)
        *changed = n != old;
    n = skip_absent(n, dir > 0 ? 1 : -1);
    return n | inv;
}

unsigned INPUT_SelectAbbrevSource(unsigned src, int dir)
{
    const unsigned n = INPUT_SelectSource(src & 0x7F, dir, nullptr);
    return INPUT_GetAbbrevSource(src & 0x7F, n, dir);
}

// Expects newval to be one step from origval, both without the inversion bit. Upward from 9 (MIX
// 0), newval 10 is a later position of the same switch, so the result is 12 (FMODE 0). Downward
// from 12, newval 11 falls back to 9.
unsigned INPUT_GetAbbrevSource(unsigned origval, unsigned newval, int dir)
{
    if (newval == origval || newval == 0)
        return newval;
    const int step = dir > 0 ? 1 : -1;
    while (true) {
        const int pos = INPUT_SwitchPos(newval);
        if (pos > 0) {
            const unsigned first = newval - pos;
            if (step < 0) {
                newval = first;
            } else {
                newval = first + 1;
                while (newval <= INP_SWITCH_LAST && same_switch(newval, first))
                    newval++;
            }
        }
        if (!INPUT_IsAbsent(newval))
            return newval;
        // Stepping off an absent first position lands inside a switch again, so the next round
        // moves to that switch's start or past its end.
        newval += step;
    }
}

const char *INPUT_MapSourceName(unsigned idx, unsigned *src)
{
    if (idx >= std::size(ALIASES))
        return nullptr;
    *src = ALIASES[idx].src;
    return ALIASES[idx].name;
}

// Each mapping is its own inverse, so it serves both ways, from the case to the control and back.
// Mode 4 mirrors the four numbers: 1 and 4 change places, as do 2 and 3.
int MIXER_MapChannel(int channel)
{
    switch (Transmitter.mode) {
        case 2: return channel == INP_ELEVATOR ? INP_THROTTLE : channel == INP_THROTTLE ? INP_ELEVATOR : channel;
        case 3: return channel == INP_AILERON ? INP_RUDDER : channel == INP_RUDDER ? INP_AILERON : channel;
        case 4: return channel >= INP_AILERON && channel <= INP_RUDDER ? INP_RUDDER + INP_AILERON - channel : channel;
        default: return channel;
    }
}

int INPUT_FindChange(int32_t *value)
{
    int changed = 0;
    for (int i = INP_AILERON; i <= INP_RUDDER; i++) {
        const int32_t reading = CHAN_ReadInput(i);
        const int8_t v = static_cast<int8_t>(reading >> 7);  // +-10000 gives 78 and -79
        // From a stored 0, a stick is reported at 36 units, a reading of 4608.
        if (!changed && (v - last_analogs[i] > STICK_MOVE_THRESHOLD || last_analogs[i] - v > STICK_MOVE_THRESHOLD)) {
            changed = MIXER_MapChannel(i);
            // Stored only when the stick is reported, so slow movement adds up, and a second stick
            // moved in the same pass is still found by the next one.
            last_analogs[i] = v;
            *value = reading;
        }
    }
    for (int i = INP_SWITCH_FIRST; i <= INP_SWITCH_LAST; i++) {
        const bool on = CHAN_ReadInput(i) > 0;
        const uint32_t bit = 1u << (i - INP_SWITCH_FIRST);
        if (!changed && on && !(last_switches & bit)) {
            changed = i;
            *value = 10000;
        }
        // Unlike the sticks, recorded on every pass: a switch that turns on while another input is
        // being reported is not reported later.
        last_switches = on ? last_switches | bit : last_switches & ~bit;
    }
    return changed;
}

void INPUT_CheckChanges()
{
    int32_t value = 0;
    if (const int changed = INPUT_FindChange(&value))
        UI_InputChanged(changed, value);
}

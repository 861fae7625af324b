// The standard mixer mode's bookkeeping: the channel assignment, reading the
// function switches back from the mix lines, rewriting a function's lines for
// its switch, the entry check and re-seating the helicopter channels when the
// protocol's stick order changes.
#include "common/mixer_standard.h"

#include <cstring>
#include <iterator>

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "common/timer.h"
#include "config/model.h"
#include "protocol/interface.h"

StdChannels mapped_std_channels;

namespace {
constexpr uint8_t VIRT1 = NUM_OUT_CHANNELS;      // 16: aileron lines
constexpr uint8_t VIRT2 = NUM_OUT_CHANNELS + 1;  // 17: elevator lines
constexpr uint8_t VIRT3 = NUM_OUT_CHANNELS + 2;  // 18: collective pitch lines
constexpr uint8_t VIRT10 = NUM_CHANNELS - 1;     // 25: never used in standard mode
constexpr unsigned MAX_FUNC_LINES = 4;           // three switch positions and a hold line

// Default switches by StdSwitch index: FMODE0, GEAR0, MIX0, DR0, DR0, FMODE0.
constexpr uint8_t DEFAULT_SWITCHES[SWITCHFUNC_LAST] = {12, 7, 9, 5, 5, 12};

const uint8_t *stick_order()
{
    const uint8_t *map = PROTOCOL_ChannelMap();
    return map ? map : EATRG;
}

bool is_replace(const Mixer &m)
{
    return m.muxtype == MUX_REPLACE;
}

// The fixed places, the default switches and the throttle channel of the
// protocol's order.
void preset_assignment()
{
    StdChannels &s = mapped_std_channels;
    s.pitch = VIRT3;
    s.rudder = 3;
    s.gear = 4;
    s.aux2 = 6;
    memcpy(s.switches, DEFAULT_SWITCHES, sizeof(s.switches));
    const uint8_t *map = stick_order();
    for (uint8_t i = 0; i < 3; i++) {
        if (map[i] == INP_THROTTLE) {
            s.throttle = i;
            break;
        }
    }
    s.aile = VIRT1;
    s.elev = VIRT2;
}

// Rewrites the lines of one destination so that each position of switch
// `index` has one line (the first always active), keeping a hold line last
// when hold (a switch source) is given.
void save_switch(unsigned dest, unsigned index, unsigned hold)
{
    const unsigned first = INPUT_GetFirstSwitch(mapped_std_channels.switches[index]);
    Mixer lines[MAX_FUNC_LINES];
    const unsigned n = MIXER_GetMixers(dest, lines, MAX_FUNC_LINES);
    if (n == 0)
        return;
    Mixer hold_line{};
    const bool has_hold = hold != 0 && n > 2 && lines[1].sw != lines[n - 1].sw;
    if (has_hold)
        hold_line = lines[n - 1];
    lines[0].sw = 0;
    unsigned count = 1;
    const unsigned positions = static_cast<unsigned>(INPUT_NumSwitchPos(first));
    for (unsigned i = 1; i < positions && i < MAX_FUNC_LINES; i++) {
        if (i >= n)
            lines[i] = lines[i - 1];
        lines[i].sw = static_cast<uint8_t>(first + i);
        count = i + 1;
    }
    if (has_hold && count < MAX_FUNC_LINES) {
        hold_line.sw = static_cast<uint8_t>(hold | SRC_INV);
        lines[count++] = hold_line;
    }
    MIXER_SetMixers(lines, count);  // when the list is full the old lines stay
}
}  // namespace

const char *STDMIXER_ModeName(unsigned mode)
{
    return _tr(MIXERMODE_NAMES[mode == MIXER_ADVANCED ? MIXER_ADVANCED : MIXER_STANDARD]);
}

void STDMIXER_Preset()
{
    if (Model.mixer_mode == MIXER_ADVANCED)
        return;
    preset_assignment();
    STDMIXER_InitSwitches();
    STDMIXER_SaveSwitches();
}

void STDMIXER_InitSwitches()
{
    StdChannels &s = mapped_std_channels;
    if (s.throttle < NUM_OUT_CHANNELS && Model.limits[s.throttle].safetysw)
        s.switches[SWITCHFUNC_HOLD] = Model.limits[s.throttle].safetysw & ~SRC_INV;
    // The functions whose switch a line can name, in the order they are tested.
    constexpr StdSwitch FOUND_ORDER[] = {SWITCHFUNC_GYROSENSE, SWITCHFUNC_DREXP_RUD, SWITCHFUNC_DREXP_AIL,
                                         SWITCHFUNC_DREXP_ELE, SWITCHFUNC_FLYMODE};
    bool found[SWITCHFUNC_LAST] = {};
    unsigned left = std::size(FOUND_ORDER);
    for (const Mixer &m : Model.mixers) {
        if ((m.src & ~SRC_INV) == INP_NONE || !is_replace(m) || m.sw == 0)
            continue;
        for (StdSwitch f : FOUND_ORDER) {
            if (found[f])
                continue;
            bool match = false;
            switch (f) {
                case SWITCHFUNC_GYROSENSE: match = m.dest == s.gear || m.dest == s.aux2; break;
                case SWITCHFUNC_DREXP_RUD: match = m.dest == s.rudder; break;
                case SWITCHFUNC_DREXP_AIL: match = m.dest == s.aile; break;
                case SWITCHFUNC_DREXP_ELE: match = m.dest == s.elev; break;
                default: match = m.dest == VIRT3; break;  // the fixed pitch place, not s.pitch
            }
            if (match) {
                s.switches[f] = m.sw;
                found[f] = true;
                left--;
                break;
            }
        }
        if (left == 0)
            break;
    }
}

void STDMIXER_SaveSwitches()
{
    const StdChannels &s = mapped_std_channels;
    save_switch(s.gear, SWITCHFUNC_GYROSENSE, 0);
    save_switch(s.aux2, SWITCHFUNC_GYROSENSE, 0);
    save_switch(s.aile, SWITCHFUNC_DREXP_AIL, 0);
    save_switch(s.elev, SWITCHFUNC_DREXP_ELE, 0);
    save_switch(s.rudder, SWITCHFUNC_DREXP_RUD, 0);
    save_switch(s.throttle, SWITCHFUNC_FLYMODE, 0);
    save_switch(s.pitch, SWITCHFUNC_FLYMODE, INPUT_GetFirstSwitch(s.switches[SWITCHFUNC_HOLD]));
}

int STDMIXER_ValidateTraditionModel()
{
    preset_assignment();
    STDMIXER_InitSwitches();
    const StdChannels &s = mapped_std_channels;
    unsigned pitch = 0, throttle = 0, gyro = 0, rates = 0;
    for (const Mixer &m : Model.mixers) {
        if (m.src == 0 || !is_replace(m))
            continue;
        if (m.dest == VIRT10)
            return 0;
        if (m.dest == s.pitch)
            pitch++;
        else if (m.dest == s.throttle)
            throttle++;
        else if (m.dest == s.gear || m.dest == s.aux2)
            gyro++;
        else if (m.dest == s.aile || m.dest == s.elev || m.dest == s.rudder)
            rates++;
    }
    unsigned cyclic = 0;
    for (int c = 0; c < NUM_OUT_CHANNELS; c++)
        cyclic += Model.templates[c] >= MIXERTEMPLATE_CYC1 && Model.templates[c] <= MIXERTEMPLATE_CYC3;
    return throttle == 3 && (pitch == 3 || pitch == 4) && gyro >= 3 && rates == 9 && cyclic == 3;
}

void STDMIXER_SetChannelOrderByProtocol()
{
    StdChannels &s = mapped_std_channels;
    const uint8_t *map = stick_order();
    {
        ClockAtomic atomic;  // limits, templates and lines change together
        uint8_t hold_sw = 0;
        int16_t hold_val = 0;
        unsigned aile_ch = 0, elev_ch = 0;
        for (uint8_t i = 0; i < 3; i++) {
            if (Model.limits[i].safetysw) {
                hold_sw = Model.limits[i].safetysw;
                hold_val = Model.limits[i].safetyval;
            }
            switch (map[i]) {
                case INP_THROTTLE: s.throttle = i; break;
                case INP_AILERON: aile_ch = i; break;
                case INP_ELEVATOR: elev_ch = i; break;
                default: break;
            }
        }
        Model.limits[s.throttle].safetysw = hold_sw;
        Model.limits[s.throttle].safetyval = hold_val;
        for (unsigned ch : {aile_ch, elev_ch}) {
            Model.limits[ch].safetysw = 0;
            Model.limits[ch].safetyval = 0;
        }
        Model.templates[s.throttle] = MIXERTEMPLATE_COMPLEX;
        Model.templates[aile_ch] = MIXERTEMPLATE_CYC1;
        Model.templates[elev_ch] = MIXERTEMPLATE_CYC2;
        // Virt10 lines are dropped; the lines after them move up so that no
        // empty slot ends the evaluation early.
        unsigned kept = 0;
        for (unsigned i = 0; i < NUM_MIXERS; i++) {
            Mixer m = Model.mixers[i];
            if (m.src != 0 && m.dest == VIRT10)
                continue;
            if (m.src != 0 && is_replace(m) && m.src == INP_THROTTLE && m.dest < NUM_OUT_CHANNELS)
                m.dest = s.throttle;
            Model.mixers[kept++] = m;
        }
        memset(&Model.mixers[kept], 0, (NUM_MIXERS - kept) * sizeof(Mixer));
        Model.templates[VIRT10] = MIXERTEMPLATE_NONE;
    }
    s.aile = VIRT1;
    s.elev = VIRT2;
    for (int t = 0; t < NUM_TIMERS; t++) {
        if (Model.timers[t].src)
            Model.timers[t].src = static_cast<uint8_t>(INP_CH1 + s.throttle);
        TIMER_Reset(t);
    }
}

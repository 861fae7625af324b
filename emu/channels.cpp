// Inputs of the emulator: stick positions 0-10 and switch counters read as
// the transmitter's inputs 1-19 on the scale -10000..+10000.
#include <atomic>

#include "common/common.h"
#include "config/tx.h"
#include "emu/host.h"

namespace {
constexpr int32_t ON = 10000;
constexpr int32_t OFF = -10000;

// Switch counters run 0 to 5, and 6 divides by both 2 and 3, so one counter serves two- and
// three-position switches without a jump at the wrap. Counter 5 is position 1 of 2 and position 2
// of 3.
int32_t pos_is(int32_t counter, int modulo, int wanted)
{
    return counter % modulo == wanted ? ON : OFF;
}
}  // namespace

void CHAN_Init() {}

int32_t CHAN_ReadInput(int channel)
{
    const uint32_t ignore = Transmitter.ignore_src;
    switch (channel) {
        case 1:
        case 2:
        case 3:
        case 4: return EMU_StickReading(channel - 1);
        case 5:
        case 6: return pos_is(emu.switches[SW_DR], 2, channel - 5);
        case 7:
        case 8: return pos_is(emu.switches[SW_GEAR], 2, channel - 7);
        case 9:
        case 10:
        case 11: return pos_is(emu.switches[SW_MIX], 3, channel - 9);
        case 12:
        case 13:
        case 14: return pos_is(emu.switches[SW_FMODE], 3, channel - 12);
        case 15:
        case 16:
        case 17:
            if (ignore == 0xF8000)
                return OFF;
            // With this mask switch A has two positions, on channels 15 and 16, and 17 stays OFF.
            // Counter 3 turns on 16 here, but 15 in the three-position case below.
            if (ignore == 0x20000)
                return channel == 17 ? OFF : pos_is(emu.switches[SW_A], 2, channel - 15);
            return pos_is(emu.switches[SW_A], 3, channel - 15);
        case 18:
        case 19:
            if (ignore == 0xF8000 || ignore == 0xC0000)
                return OFF;
            if (ignore == 0x20000)
                return pos_is(emu.switches[SW_B], 2, channel - 18);
            return pos_is(emu.switches[SW_B], 3, channel - 18);
        default: return 0;
    }
}

int32_t CHAN_ReadRawInput(int channel)
{
    return CHAN_ReadInput(channel);
}

namespace {
void (*start_positions_observer)();
}  // namespace

void HOST_SetStartPositionsObserver(void (*observer)())
{
    start_positions_observer = observer;
}

int32_t EMU_StickReading(int stick)
{
    // A set bit means the exact reading counts; otherwise the coarse step does.
    if (emu.stick_analog & (1u << stick))
        return emu.stick_reading[stick];
    // Steps 0 to 10 span the whole scale, 2000 apart: 0 gives -10000, 3 gives -4000, 5 gives 0.
    return emu.sticks[stick] * 2000 - 10000;
}

void EMU_SetStickReading(int stick, int32_t reading)
{
    if (stick < 0 || stick >= EMU_NUM_STICKS)
        return;
    reading = reading < OFF ? OFF : reading > ON ? ON : reading;
    // An equal value alone is not enough to return: a stick at step 5 already reads 0, yet setting
    // 0 must still switch it to its exact reading.
    if (EMU_StickReading(stick) == reading && (emu.stick_analog & (1u << stick)))
        return;
    // The reading first: the tick may read between the two stores.
    emu.stick_reading[stick] = reading;
    // Keeps the compiler from moving the bit's store ahead of the reading's.
    std::atomic_signal_fence(std::memory_order_release);
    emu.stick_analog |= static_cast<uint8_t>(1u << stick);
    HOST_LogInput("stick %d reads %d", stick + 1, reading);
}

void EMU_SetStickStep(int stick, int32_t step)
{
    if (stick < 0 || stick >= EMU_NUM_STICKS)
        return;
    step = step < 0 ? 0 : step > 10 ? 10 : step;
    // Worked out before the stores below; leaving an exact reading counts as a move even if the
    // step is the same.
    const bool moved = step != emu.sticks[stick] || (emu.stick_analog & (1u << stick));
    emu.sticks[stick] = step;
    emu.stick_analog &= static_cast<uint8_t>(~(1u << stick));
    if (moved)
        HOST_LogInput("stick %d %d", stick + 1, step);
}

void EMU_SetKnob(int knob, int32_t step)
{
    if (knob < 0 || knob >= EMU_NUM_KNOBS)
        return;
    step = step < 0 ? 0 : step > 10 ? 10 : step;
    if (step == emu.knobs[knob])
        return;
    emu.knobs[knob] = step;
    HOST_LogInput("knob %d %d", knob + 1, step);
}

void EMU_SetSwitch(int sw, int32_t position)
{
    if (sw < 0 || sw >= EMU_NUM_SWITCHES || sw == SW_DR_SECOND)
        return;
    position = position < 0 ? 0 : position > 5 ? 5 : position;
    // Comes before the equality test, so the second counter follows even when the first is
    // unchanged.
    if (sw == SW_DR)
        emu.switches[SW_DR_SECOND] = position;
    if (position == emu.switches[sw])
        return;
    emu.switches[sw] = position;
    HOST_LogInput("switch %s %d", EMU_SWITCH_NAMES[sw], position);
}

void EMU_StepSwitch(int sw)
{
    // Wraps from 5 to 0, within the range EMU_SetSwitch clamps to.
    if (sw >= 0 && sw < EMU_NUM_SWITCHES && sw != SW_DR_SECOND)
        EMU_SetSwitch(sw, (emu.switches[sw] + 1) % 6);
}

// Must agree with the moduli in CHAN_ReadInput for the same masks; 0 means that all of the
// switch's channels read OFF.
int EMU_SwitchPositions(int sw)
{
    const uint32_t ignore = Transmitter.ignore_src;
    switch (sw) {
        case SW_DR:
        case SW_GEAR: return 2;
        case SW_MIX:
        case SW_FMODE: return 3;
        case SW_A: return ignore == 0xF8000 ? 0 : ignore == 0x20000 ? 2 : 3;
        case SW_B: return ignore == 0xF8000 || ignore == 0xC0000 ? 0 : ignore == 0x20000 ? 2 : 3;
        default: return 0;
    }
}

void set_stick_positions()
{
    for (int32_t &s : emu.sticks)
        s = 5;
    emu.stick_analog = 0;
    // The chosen stick starts at step 0, which reads -10000, while the others stay centred at step
    // 5.
    switch (Transmitter.mode) {
        case 1:
        case 3: emu.sticks[2] = 0; break;
        case 2:
        case 4: emu.sticks[1] = 0; break;
        default: break;
    }
    for (int32_t &k : emu.knobs)
        k = 5;
    // Runs after the defaults so that they cannot overwrite what it restores; the observer is
    // called last, once both are done.
    HOST_RestoreKeptState();
    if (start_positions_observer)
        start_positions_observer();
}

// Inputs of the emulator: stick positions 0-10 and switch counters read as
// the transmitter's inputs 1-19 on the scale -10000..+10000.
#include "common/common.h"
#include "config/tx.h"
#include "emu/host.h"

namespace {
constexpr int32_t ON = 10000;
constexpr int32_t OFF = -10000;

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
    case 1: case 2: case 3: case 4:
        return gui.sticks[channel - 1] * 2000 - 10000;
    case 5: case 6:
        return pos_is(gui.switches[SW_DR], 2, channel - 5);
    case 7: case 8:
        return pos_is(gui.switches[SW_GEAR], 2, channel - 7);
    case 9: case 10: case 11:
        return pos_is(gui.switches[SW_MIX], 3, channel - 9);
    case 12: case 13: case 14:
        return pos_is(gui.switches[SW_FMODE], 3, channel - 12);
    case 15: case 16: case 17:
        if (ignore == 0xF8000)
            return OFF;
        if (ignore == 0x20000)
            return channel == 17 ? OFF : pos_is(gui.switches[SW_A], 2, channel - 15);
        return pos_is(gui.switches[SW_A], 3, channel - 15);
    case 18: case 19:
        if (ignore == 0xF8000 || ignore == 0xC0000)
            return OFF;
        if (ignore == 0x20000)
            return pos_is(gui.switches[SW_B], 2, channel - 18);
        return pos_is(gui.switches[SW_B], 3, channel - 18);
    default:
        return 0;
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

void set_stick_positions()
{
    for (int32_t &s : gui.sticks)
        s = 5;
    switch (Transmitter.mode) {
    case 1: case 3: gui.sticks[2] = 0; break;
    case 2: case 4: gui.sticks[1] = 0; break;
    default: break;
    }
    for (int32_t &k : gui.knobs)
        k = 5;
    if (start_positions_observer)
        start_positions_observer();
}

// PPM output ("PPM"): the output channels as a pulse train for an external
// transmitter module or a trainer cable, handed to the pulse generator
// every 3000 us.  No radio chip.
#include "common/common.h"
#include "common/mixer.h"
#include "config/model.h"
#include "protocol/protocols.h"

namespace {
enum PpmOpt { PPM_CENTER, PPM_DELTA, PPM_NOTCH, PPM_FRAME };

uint8_t num_channels;
// Microseconds per channel and a 0 that ends the list; the generator reads
// it while the next list is built.
volatile uint16_t pulses[NUM_OUT_CHANNELS + 1];

uint16_t ppmout_cb()
{
    const int32_t center = Model.proto_opts[PPM_CENTER];
    const int32_t delta = Model.proto_opts[PPM_DELTA];
    for (uint8_t i = 0; i < num_channels; i++)
        pulses[i] = static_cast<uint16_t>(center + Channels[i] * delta / 10000);
    pulses[num_channels] = 0;
    PPM_Enable(static_cast<unsigned>(Model.proto_opts[PPM_NOTCH]), pulses, num_channels);
    return 3000;
}

void initialize()
{
    CLOCK_StopTimer();
    if (Model.ppmin_mode != PPM_IN_OFF)  // the socket is a trainer input now
        return;
    PWM_Initialize();
    PROTOCOL_TableAnswer(PROTO_CMD_GET_OPTIONS);  // a fresh model gets its pulse widths
    // As many pulses as the frame holds, and no more than the list.
    int max = static_cast<int>(PROTOCOL_TableAnswer(PROTO_CMD_NUM_CHANNELS));
    if (max > NUM_OUT_CHANNELS)
        max = NUM_OUT_CHANNELS;
    num_channels = static_cast<uint8_t>(Model.num_channels < max ? Model.num_channels : max);
    CLOCK_StartTimer(1000, ppmout_cb);
}
}  // namespace

intptr_t PPMOUT_Cmds(ProtoCmds cmd)
{
    switch (cmd) {
        case PROTO_CMD_INIT:
        case PROTO_CMD_BIND: initialize(); return 0;
        case PROTO_CMD_DEINIT:
            CLOCK_StopTimer();
            PWM_Stop();
            return 0;
        case PROTO_CMD_RESET: CLOCK_StopTimer(); return 0;
        default: return PROTOCOL_TableAnswer(cmd);
    }
}

// Fuzz target of the receive paths of the nRF24L01 toy protocols with a
// receiving side: Bugs3Mini (bind answer and telemetry), NCC1701 and LOLI
// (telemetry).  A receiver, or noise in a receive window, may put anything
// into the chip: the input is what the chip answers.  Byte 0 chooses the
// protocol and start; every STATUS read and every payload byte read takes
// the next input byte (0 once the input is used up).  The timer callback
// runs directly, as many times as the bind and the windows need.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/telemetry.h"
#include "config/model.h"
#include "emu/radio.h"
#include "protocol/protocols.h"
#include "protocol/xn297_common.h"
#include "support/radio_bus.h"

namespace {
const uint8_t *input;
size_t input_size, input_pos;
uint8_t command;

uint8_t next()
{
    return input_pos < input_size ? input[input_pos++] : 0;
}

uint8_t chip(int, unsigned index, uint8_t sent, bool)
{
    if (index == 0) {
        command = sent;
        return sent == 0xFF ? next() : 0x0E;  // NOP reads STATUS
    }
    return command == 0x61 ? next() : sent;  // the receive FIFO
}

bool updated(int id)
{
    return Telemetry.updated[id / 32] & (1u << (id % 32));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static bool ready;
    if (!ready) {
        TEST_ResetRadio();
        RADIO_SetTelemetryStandIn(false);  // only what the input brings
        ready = true;
    }
    struct Start {
        Protocols protocol;
        ProtoCmds cmd;
    } constexpr starts[] = {
        {PROTOCOL_BUGS3MINI, PROTO_CMD_INIT},
        {PROTOCOL_BUGS3MINI, PROTO_CMD_BIND},
        {PROTOCOL_NCC1701, PROTO_CMD_INIT},
        {PROTOCOL_LOLI, PROTO_CMD_INIT},
    };
    const Start &s = starts[data[0] % 4];
    memset(&Model, 0, sizeof(Model));
    memset(&Telemetry, 0, sizeof(Telemetry));
    Model.protocol = s.protocol;
    Model.num_channels = 8;
    input = data + 1;
    input_size = size - 1;
    input_pos = 0;
    RADIO_SetResponder(chip);
    PROTOCOL_Entry(s.protocol).cmds(s.cmd);
    // NCC1701 binds for 500 callbacks before its first window.
    for (int i = 0; i < 2000 && (i < 600 || input_pos < input_size); i++)
        XNC_Callback();
    PROTOCOL_Entry(s.protocol).cmds(PROTO_CMD_DEINIT);
    RADIO_SetResponder(nullptr);

    // Only the values these protocols receive may have changed.
    for (int id = 1; id < TELEM_VALUES; id++)
        if (updated(id) && id != TELEM_FRSKY_VOLT1 && id != TELEM_FRSKY_VOLT2 && id != TELEM_FRSKY_RSSI)
            __builtin_trap();
    if (Telemetry.value[TELEM_FRSKY_VOLT1] < 0 || Telemetry.value[TELEM_FRSKY_VOLT1] > 0xFFFF ||
        Telemetry.value[TELEM_FRSKY_RSSI] < 0 || Telemetry.value[TELEM_FRSKY_RSSI] > 0xFF)
        __builtin_trap();
    return 0;
}

// What the fuzz targets of the nRF24L01 receive paths share: a stand-in chip
// on the radio bus that answers each protocol timer callback with the next
// frame of the input (STATUS, the payload width the chip reports, the
// payload), and a runner that calls the protocol's callbacks one per frame.
// Input: frames of [status, width, width bytes (as far as the input goes)].
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/common.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "emu/radio.h"
#include "protocol/protocols.h"

namespace nrf_acks {
struct Frame {
    uint8_t status;
    uint8_t width;
    const uint8_t *body;
    size_t body_len;
};
inline Frame frame;
inline uint8_t command;

inline uint8_t respond(int, unsigned index, uint8_t sent, bool)
{
    if (index == 0) {
        command = sent;
        return frame.status;
    }
    if (command == 0x60)  // R_RX_PL_WID
        return frame.width;
    if (command == 0x61)  // R_RX_PAYLOAD
        return index - 1 < frame.body_len ? frame.body[index - 1] : 0;
    return 0;
}

// Starts the protocol and feeds it the frames; returns after the last.
inline void run(Protocols protocol, const uint8_t *data, size_t size)
{
    static bool clock_ready = false;
    if (!clock_ready) {
        CLOCK_SetMode(ClockMode::Virtual);
        VCLOCK_Reset();
        CLOCK_Init();
        clock_ready = true;
    }
    memset(&Telemetry, 0, sizeof(Telemetry));
    Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
    Model.protocol = protocol;
    PROTOCOL_Entry(protocol).cmds(PROTO_CMD_INIT);
    uint16_t (*callback)() = CLOCK_TimerCallback();
    CLOCK_StopTimer();  // the callbacks are called here, one per frame
    if (!callback)
        return;
    RADIO_SetResponder(respond);
    size_t at = 0;
    while (at + 2 <= size) {
        frame.status = data[at];
        frame.width = data[at + 1];
        frame.body = data + at + 2;
        size_t rest = size - at - 2;
        frame.body_len = rest < frame.width ? rest : frame.width;
        at += 2 + frame.body_len;
        callback();
    }
    frame = {};
    RADIO_SetResponder(nullptr);
}
}  // namespace nrf_acks

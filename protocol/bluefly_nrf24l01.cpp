// BlueFly (six-channel helicopters) on the nRF24L01, on the shared 1-ms
// HiSky cycle (hisky_cycle.h: timing, hopping and bind packets).
//
// Data packet (10 bytes): channels 1..6 as 10-bit values 0..1023, bytes
// 0..5 their low bytes and bytes 6..7 their top two bits (channel 1 in bits
// 0..1 of byte 6); byte 8 a packet counter; byte 9 the XOR of bytes 0..8.
// Bind address 41 42 46 4C 59, bind channel 0x3C.  This layout is our own:
// no description of the receivers' format is known.
#include "common/common.h"
#include "protocol/hisky_cycle.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"

namespace {
constexpr uint8_t BIND_ADDRESS[HISKY_ADDRESS_LEN] = {0x41, 0x42, 0x46, 0x4C, 0x59};
constexpr uint8_t BIND_CHANNEL = 0x3C;
constexpr uint8_t CHANNELS = 6;

uint8_t counter;

void build(uint8_t *packet, const uint8_t *)
{
    uint16_t values[CHANNELS];
    for (uint8_t ch = 0; ch < CHANNELS; ch++)
        values[ch] = static_cast<uint16_t>(NRF24_Scale(ch, 0, 1023));
    NRF24_Pack10(packet, values, CHANNELS);
    packet[8] = counter++;
    packet[9] = PROTOCOL_Xor8(packet, 9);
}

constexpr HiskyVariant VARIANT = {PROTOCOL_BLUEFLY, BIND_ADDRESS, BIND_CHANNEL, 10, build};

uint16_t bluefly_cb()
{
    return HISKY_Step();
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    counter = 0;
    HISKY_Start(VARIANT, bind);
    CLOCK_StartTimer(HISKY_FIRST_DELAY, bluefly_cb);
}
}  // namespace

intptr_t BlueFly_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, NRF24_Stop);
}

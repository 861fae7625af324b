// H377 (six-channel helicopters) on the nRF24L01, on the shared 1-ms HiSky
// cycle (hisky_cycle.h: timing, hopping and bind packets).
//
// Data packet (10 bytes): channels 1..6 as 10-bit values 0..1023, bytes
// 0..5 their low bytes and bytes 6..7 their top two bits (channel 1 in bits
// 0..1 of byte 6); byte 8 the address's first byte XOR its second; byte 9
// the sum of bytes 0..8.  Bind address 32 99 5A 11 0E, bind channel 0x42.
// This layout is our own: no description of the receivers' format is known.
#include "common/common.h"
#include "protocol/hisky_cycle.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"

namespace {
constexpr uint8_t BIND_ADDRESS[HISKY_ADDRESS_LEN] = {0x32, 0x99, 0x5A, 0x11, 0x0E};
constexpr uint8_t BIND_CHANNEL = 0x42;
constexpr uint8_t CHANNELS = 6;

void build(uint8_t *packet, const uint8_t *address)
{
    uint16_t values[CHANNELS];
    for (uint8_t ch = 0; ch < CHANNELS; ch++)
        values[ch] = static_cast<uint16_t>(NRF24_Scale(ch, 0, 1023));
    NRF24_Pack10(packet, values, CHANNELS);
    packet[8] = address[0] ^ address[1];
    packet[9] = PROTOCOL_Sum8(packet, 9);
}

constexpr HiskyVariant VARIANT = {PROTOCOL_H377, BIND_ADDRESS, BIND_CHANNEL, 10, build};

uint16_t h377_cb()
{
    return HISKY_Step();
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    HISKY_Start(VARIANT, bind);
    CLOCK_StartTimer(HISKY_FIRST_DELAY, h377_cb);
}
}  // namespace

intptr_t H377_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, NRF24_Stop);
}

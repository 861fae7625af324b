// HiSky (HCP helicopters, FBL100) and the HK310 surface receivers on the
// nRF24L01, on the shared 1-ms HiSky cycle (hisky_cycle.h: timing, hopping
// and bind packets).
//
// Data packet, "Default" (10 bytes): channels 1..8 as 10-bit values 0..1023,
// bytes 0..7 their low bytes and bytes 8..9 their top two bits (channel 1
// in bits 0..1 of byte 8); channel 8, and channels beyond the model's count,
// send 511 (the middle).
// "HK310 3Ch" (8 bytes): steering (channel 1), throttle (channel 3) and aux
// (channel 5) as 16-bit little-endian pulse widths 1000..2000 us, byte 6 the
// address's first byte, byte 7 the sum of bytes 0..6.
// Bind address 12 23 23 45 78, bind channel 0x51.
#include "common/common.h"
#include "protocol/hisky_cycle.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"

namespace {
enum Format : uint8_t { FORMAT_DEFAULT, FORMAT_HK310, FORMAT_COUNT };

constexpr uint8_t BIND_ADDRESS[HISKY_ADDRESS_LEN] = {0x12, 0x23, 0x23, 0x45, 0x78};
constexpr uint8_t BIND_CHANNEL = 0x51;
constexpr uint8_t HK310_CHANNELS[3] = {0, 2, 4};
constexpr uint8_t MAX_CHANNELS = 7;

void build_default(uint8_t *packet, const uint8_t *)
{
    uint16_t values[8];
    for (uint8_t ch = 0; ch < 8; ch++)
        values[ch] = static_cast<uint16_t>(ch < MAX_CHANNELS ? NRF24_Scale(ch, 0, 1023) : 511);
    NRF24_Pack10(packet, values, 8);
}

void build_hk310(uint8_t *packet, const uint8_t *address)
{
    for (uint8_t i = 0; i < 3; i++) {
        int32_t us = NRF24_Scale(HK310_CHANNELS[i], 1000, 2000);
        packet[2 * i] = static_cast<uint8_t>(us);
        packet[2 * i + 1] = static_cast<uint8_t>(us >> 8);
    }
    packet[6] = address[0];
    packet[7] = PROTOCOL_Sum8(packet, 7);
}

constexpr HiskyVariant VARIANTS[FORMAT_COUNT] = {
    {PROTOCOL_HISKY, BIND_ADDRESS, BIND_CHANNEL, 10, build_default},
    {PROTOCOL_HISKY, BIND_ADDRESS, BIND_CHANNEL, 8, build_hk310},
};

uint16_t hisky_cb()
{
    return HISKY_Step();
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    HISKY_Start(VARIANTS[PROTOCOL_ListOption(0, FORMAT_COUNT)], bind);
    CLOCK_StartTimer(HISKY_FIRST_DELAY, hisky_cb);
}
}  // namespace

intptr_t HiSky_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, NRF24_Stop);
}

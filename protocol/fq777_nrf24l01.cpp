// FQ777-124 pocket quads on the nRF24L01: an 8-byte packet every 2 ms,
// each on the next of four RF channels; every start binds first with 1000
// bind packets over the four bind channels.
//
// Air format ("124 SSV": 250 kbit/s; 5-byte address drawn from the id, bind
// address E7 E7 E7 E7 67, bind channels 4D 43 27 07; CRC 2 bytes; dynamic
// payload length; no acknowledgement):
//   byte 0      throttle 0..100                       (channel 3)
//   bytes 1..3  rudder, elevator, aileron 0..100,      (channels 4, 2, 1)
//               50 in the middle
//   bytes 4..5  aileron, elevator trim 0..64, 32 in the middle
//               (channels 9, 10)
//   byte 6      flags: 0x80 flip (ch 5), 0x40 return home (6), 0x10
//               headless (7), 0x01 expert (8)
//   byte 7      sum of bytes 0..6
// Bind packet: the 5 address bytes, 0 0, the sum.  The receiver draws the
// hop channels from the address as the transmitter does.
#include <cstring>

#include "common/common.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"

namespace {
constexpr uint8_t BIND_ADDRESS[5] = {0xE7, 0xE7, 0xE7, 0xE7, 0x67};
constexpr uint8_t BIND_CHANNELS[4] = {0x4D, 0x43, 0x27, 0x07};
constexpr uint8_t PACKET_SIZE = 8;
constexpr uint8_t HOPS = 4;
constexpr uint16_t BIND_COUNT = 1000;

constexpr uint16_t FIRST_DELAY = 500;
constexpr uint16_t PACKET_PERIOD = 2000;

constexpr uint8_t CH_AIL = 0, CH_ELE = 1, CH_THR = 2, CH_RUD = 3;
constexpr AuxBit FLAGS[] = {{4, 0x80}, {5, 0x40}, {6, 0x10}, {7, 0x01}};

uint8_t packet[PACKET_SIZE];
uint8_t address[5];
uint8_t hop_channels[HOPS];
uint8_t hop;
uint16_t bind_counter;

void build_packet(bool bind)
{
    memset(packet, 0, sizeof(packet));
    if (bind) {
        memcpy(packet, address, sizeof(address));
    } else {
        packet[0] = static_cast<uint8_t>(NRF24_Scale(CH_THR, 0, 100));
        packet[1] = static_cast<uint8_t>(NRF24_Scale(CH_RUD, 0, 100));
        packet[2] = static_cast<uint8_t>(NRF24_Scale(CH_ELE, 0, 100));
        packet[3] = static_cast<uint8_t>(NRF24_Scale(CH_AIL, 0, 100));
        packet[4] = static_cast<uint8_t>(NRF24_Scale(8, 0, 64));
        packet[5] = static_cast<uint8_t>(NRF24_Scale(9, 0, 64));
        packet[6] = PROTOCOL_AuxBits(FLAGS);
    }
    packet[7] = PROTOCOL_Sum8(packet, 7);
}

uint16_t fq777_cb()
{
    const bool bind = bind_counter > 0;
    NRF24_TrackPower();
    NRF24L01_SetChannel(bind ? BIND_CHANNELS[hop] : hop_channels[hop]);
    hop = static_cast<uint8_t>((hop + 1) % HOPS);
    build_packet(bind);
    NRF24_Send(packet, PACKET_SIZE);
    if (bind && --bind_counter == 0) {
        NRF24L01_SetTxAddr(address, sizeof(address));
        hop = 0;
        PROTOCOL_SetBindState(0);
    }
    return PACKET_PERIOD;
}

void initialize(bool)
{
    CLOCK_StopTimer();
    uint32_t seed = NRF24_IdSeed(PROTOCOL_FQ777);
    NRF24_IdBytes(&seed, address, sizeof(address));
    // The receiver knows the address only: the hops come from it.
    uint32_t hop_seed = 0;
    for (uint8_t b : address)
        rand32_r(&hop_seed, b);
    PROTOCOL_HopChannels(&hop_seed, hop_channels, HOPS, 0x08, 0x4F);
    NRF24_Setup({5, NRF24L01_BR_250K, 2, PACKET_SIZE, false, 0, true});
    NRF24L01_SetTxAddr(BIND_ADDRESS, sizeof(BIND_ADDRESS));
    hop = 0;
    bind_counter = BIND_COUNT;
    PROTOCOL_SetBindState(BIND_COUNT * PACKET_PERIOD / 1000);
    CLOCK_StartTimer(FIRST_DELAY, fq777_cb);
}
}  // namespace

intptr_t FQ777_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, NRF24_Stop);
}

// ESky 150 (the newer ESky 2.4 GHz receivers) on the nRF24L01: a 15-byte
// packet every 4.8 ms, alternating between two RF channels; a bind sends
// 1000 bind packets 2 ms apart on the bind address and channel first.
//
// Air format (2 Mbit/s; 4-byte address drawn from the id, bind address 73
// 73 74 63 on channel 0x02; CRC 2 bytes; no acknowledgement):
//   bytes 0..13  channels 1..7 as 16-bit pulse widths 1000..2000 us, high
//                byte first (channels beyond the model's count: 1500)
//   byte 14      sum of bytes 0..13
// Bind packet: the 4 address bytes, the 2 hop channels, zeros, the sum.
// This layout is our own: no description of the receivers' format is known.
#include <cstring>

#include "common/common.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"

namespace {
constexpr uint8_t BIND_ADDRESS[4] = {0x73, 0x73, 0x74, 0x63};
constexpr uint8_t BIND_CHANNEL = 0x02;
constexpr uint8_t PACKET_SIZE = 15;
constexpr uint8_t HOPS = 2;
constexpr uint8_t CHANNELS = 7;
constexpr uint16_t BIND_COUNT = 1000;

constexpr uint16_t FIRST_DELAY = 10000;
constexpr uint16_t BIND_PERIOD = 2000;
constexpr uint16_t PACKET_PERIOD = 4800;

uint8_t packet[PACKET_SIZE];
uint8_t address[4];
uint8_t hop_channels[HOPS];
uint8_t hop;
uint16_t bind_counter;

void build_packet(bool bind)
{
    memset(packet, 0, sizeof(packet));
    if (bind) {
        memcpy(packet, address, sizeof(address));
        memcpy(packet + 4, hop_channels, HOPS);
    } else {
        for (uint8_t ch = 0; ch < CHANNELS; ch++) {
            int32_t us = NRF24_Scale(ch, 1000, 2000);
            packet[2 * ch] = static_cast<uint8_t>(us >> 8);
            packet[2 * ch + 1] = static_cast<uint8_t>(us);
        }
    }
    packet[14] = PROTOCOL_Sum8(packet, 14);
}

uint16_t esky150_cb()
{
    NRF24_TrackPower();
    if (bind_counter) {
        build_packet(true);
        NRF24_Send(packet, PACKET_SIZE);
        if (--bind_counter == 0) {
            NRF24L01_SetTxAddr(address, sizeof(address));
            PROTOCOL_SetBindState(0);
        }
        return BIND_PERIOD;
    }
    NRF24L01_SetChannel(hop_channels[hop]);
    hop = static_cast<uint8_t>((hop + 1) % HOPS);
    build_packet(false);
    NRF24_Send(packet, PACKET_SIZE);
    return PACKET_PERIOD;
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    uint32_t seed = NRF24_IdSeed(PROTOCOL_ESKY150);
    NRF24_IdBytes(&seed, address, sizeof(address));
    PROTOCOL_HopChannels(&seed, hop_channels, HOPS, 0x10, 0x4F);
    NRF24_Setup({4, NRF24L01_BR_2M, 2, PACKET_SIZE, false, 0, false});
    NRF24L01_SetTxAddr(bind ? BIND_ADDRESS : address, 4);
    if (bind)
        NRF24L01_SetChannel(BIND_CHANNEL);
    hop = 0;
    bind_counter = bind ? BIND_COUNT : 0;
    if (bind)
        PROTOCOL_SetBindState(BIND_COUNT * BIND_PERIOD / 1000);
    CLOCK_StartTimer(FIRST_DELAY, esky150_cb);
}
}  // namespace

intptr_t ESKY150_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, NRF24_Stop, 0);  // option 0: "Re-bind"
}

// Syma X5, X5SW, X11, X12 and the older X5C quads ("SymaX5C" On) on the
// nRF24L01: a packet every 4 ms, two packets per RF channel; at every start
// bind packets for 1.4 s.
//
// SymaX (250 kbit/s; 5-byte address = 4 id bytes and A2; CRC 2 bytes;
// 4 hop channels drawn from the id; 10-byte packets):
//   byte 0      throttle 0..255                           (channel 3)
//   bytes 1..3  elevator, rudder, aileron: 0..127 with     (channels 2, 4, 1)
//               bit 7 set for the negative half
//   byte 4      0x80 video (ch 8), 0x40 picture (ch 7)
//   byte 5      0x40, with 0x80 for the high rates (ch 6)
//   byte 6      0x40 flip (ch 5)
//   byte 7      0
//   byte 8      0x02 headless (ch 9)
//   byte 9      XOR of bytes 0..8, plus 0x55
// Bind packets on address AB AC AD AE AF over channels 4B 30 40 20: the 4
// id bytes, AA AA AA 00 00 and the checksum.
// X5C (250 kbit/s; fixed address 6D 6A 73 73 73; 15 fixed hop channels;
// 16-byte packets): throttle, rudder, elevator, aileron 0..255 (128 in the
// middle), bytes 4..11 0, byte 12 flags 0x01 flip (ch 5), 0x04 rates (6),
// 0x08 picture (7), 0x10 video (8), bytes 13..14 0, byte 15 the sum of bytes
// 0..14; bind packets F9 96 82 1B followed by zeros and the sum.
#include <cstring>

#include "common/common.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"

namespace {
constexpr uint8_t BIND_ADDRESS[5] = {0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
constexpr uint8_t BIND_CHANNELS[4] = {0x4B, 0x30, 0x40, 0x20};
constexpr uint8_t ADDRESS_TAIL = 0xA2;
constexpr uint8_t PACKET_SIZE = 10;
constexpr uint8_t HOPS = 4;

constexpr uint8_t X5C_ADDRESS[5] = {0x6D, 0x6A, 0x73, 0x73, 0x73};
constexpr uint8_t X5C_CHANNELS[15] = {0x1D, 0x2F, 0x26, 0x3D, 0x15, 0x2B, 0x25, 0x24,
                                      0x27, 0x2C, 0x1C, 0x3E, 0x39, 0x2D, 0x22};
constexpr uint8_t X5C_BIND_HEADER[4] = {0xF9, 0x96, 0x82, 0x1B};
constexpr uint8_t X5C_PACKET_SIZE = 16;

constexpr uint8_t PACKETS_PER_HOP = 2;
constexpr uint16_t BIND_COUNT = 345;
constexpr uint16_t FIRST_DELAY = 500;
constexpr uint16_t PACKET_PERIOD = 4000;

constexpr uint8_t CH_AIL = 0, CH_ELE = 1, CH_THR = 2, CH_RUD = 3;
constexpr uint8_t CH_FLIP = 4, CH_RATE = 5, CH_PICTURE = 6, CH_VIDEO = 7, CH_HEADLESS = 8;
constexpr AuxBit X5C_FLAGS[] = {{CH_FLIP, 0x01}, {CH_RATE, 0x04}, {CH_PICTURE, 0x08}, {CH_VIDEO, 0x10}};

uint8_t packet[X5C_PACKET_SIZE];
uint8_t address[5];
uint8_t hop_channels[HOPS];
uint16_t bind_counter;
uint32_t packet_count;
bool x5c;

uint8_t checksum(const uint8_t *p)
{
    return static_cast<uint8_t>(PROTOCOL_Xor8(p, PACKET_SIZE - 1) + 0x55);
}

void build_bind_packet()
{
    memset(packet, 0, sizeof(packet));
    if (x5c) {
        memcpy(packet, X5C_BIND_HEADER, sizeof(X5C_BIND_HEADER));
        packet[15] = PROTOCOL_Sum8(packet, 15);
        return;
    }
    memcpy(packet, address, 4);
    packet[4] = packet[5] = packet[6] = 0xAA;
    packet[9] = checksum(packet);
}

void build_data_packet()
{
    memset(packet, 0, sizeof(packet));
    packet[0] = static_cast<uint8_t>(NRF24_Scale(CH_THR, 0, 255));
    if (x5c) {
        packet[1] = static_cast<uint8_t>(NRF24_Scale(CH_RUD, 0, 255));
        packet[2] = static_cast<uint8_t>(NRF24_Scale(CH_ELE, 0, 255));
        packet[3] = static_cast<uint8_t>(NRF24_Scale(CH_AIL, 0, 255));
        packet[12] = PROTOCOL_AuxBits(X5C_FLAGS);
        packet[15] = PROTOCOL_Sum8(packet, 15);
        return;
    }
    packet[1] = PROTOCOL_SignMagnitude(CH_ELE, 127);
    packet[2] = PROTOCOL_SignMagnitude(CH_RUD, 127);
    packet[3] = PROTOCOL_SignMagnitude(CH_AIL, 127);
    packet[4] =
        static_cast<uint8_t>((PROTOCOL_ChannelOn(CH_VIDEO) ? 0x80 : 0) | (PROTOCOL_ChannelOn(CH_PICTURE) ? 0x40 : 0));
    packet[5] = static_cast<uint8_t>(0x40 | (PROTOCOL_ChannelOn(CH_RATE) ? 0x80 : 0));
    packet[6] = PROTOCOL_ChannelOn(CH_FLIP) ? 0x40 : 0;
    packet[8] = PROTOCOL_ChannelOn(CH_HEADLESS) ? 0x02 : 0;
    packet[9] = checksum(packet);
}

uint8_t next_channel(bool bind)
{
    uint32_t hop = packet_count / PACKETS_PER_HOP;
    if (x5c)
        return X5C_CHANNELS[hop % sizeof(X5C_CHANNELS)];
    return bind ? BIND_CHANNELS[hop % HOPS] : hop_channels[hop % HOPS];
}

uint16_t symax_cb()
{
    const bool bind = bind_counter > 0;
    NRF24_TrackPower();
    if (packet_count % PACKETS_PER_HOP == 0)
        NRF24L01_SetChannel(next_channel(bind));
    if (bind)
        build_bind_packet();
    else
        build_data_packet();
    NRF24_Send(packet, x5c ? X5C_PACKET_SIZE : PACKET_SIZE);
    packet_count++;
    if (bind && --bind_counter == 0) {
        packet_count = 0;
        if (!x5c)
            NRF24L01_SetTxAddr(address, sizeof(address));
        PROTOCOL_SetBindState(0);
    }
    return PACKET_PERIOD;
}

void initialize(bool)
{
    CLOCK_StopTimer();
    x5c = PROTOCOL_ListOption(0, 2) == 1;
    uint32_t seed = NRF24_IdSeed(PROTOCOL_SYMAX);
    NRF24_IdBytes(&seed, address, 4);
    address[4] = ADDRESS_TAIL;
    PROTOCOL_HopChannels(&seed, hop_channels, HOPS, 0x0A, 0x3F);
    NRF24_Setup({5, NRF24L01_BR_250K, 2, x5c ? X5C_PACKET_SIZE : PACKET_SIZE, false, 0, false});
    NRF24L01_SetTxAddr(x5c ? X5C_ADDRESS : BIND_ADDRESS, 5);
    packet_count = 0;
    bind_counter = BIND_COUNT;
    PROTOCOL_SetBindState(BIND_COUNT * PACKET_PERIOD / 1000);
    CLOCK_StartTimer(FIRST_DELAY, symax_cb);
}
}  // namespace

intptr_t SYMAX_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, NRF24_Stop);
}

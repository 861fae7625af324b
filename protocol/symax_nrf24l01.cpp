// Syma X5, X5SW, X11, X12 and the older X5C quads ("SymaX5C" On) on the
// nRF24L01, in the Syma receivers' own formats: a packet every 4 ms, two
// packets per RF channel; at every start bind packets for 1.4 s (the
// receivers keep no binding).
//
// SymaX: 250 kbit/s; CRC 2 bytes; 5-byte address; 10-byte static payload;
// no acknowledgement.  Data address (register order) a0..a4 = the 4 id bytes
// and 0xA2.
//
// | byte | bind packet (address AB AC AD AE AF) | data packet                      |
// |------|--------------------------------------|----------------------------------|
// | 0..4 | a4 a3 a2 a1 a0 (the data address in  | 0: throttle 0..255 (channel 3)   |
// |      | air order)                           | 1: elevator (ch 2), 2: rudder    |
// |      |                                      | (ch 4), 3: aileron (ch 1):       |
// |      |                                      | m = |v| x 127 / 10000; v < 0:    |
// |      |                                      | 0x80 | m, else m                 |
// |      |                                      | 4: 0x40 picture (ch 7), 0x80     |
// |      |                                      | video (ch 8)                     |
// | 5..7 | AA AA AA                             | 5: rate in bits 7..6 (ch 5: 0x80 |
// |      |                                      | on, 0 off); 6: 0x40 flip (ch 6); |
// |      |                                      | 7: 0                             |
// | 8    | 0                                    | 0x02 headless (ch 9)             |
// | 9    | XOR of bytes 0..8, plus 0x55         | the same                         |
//
// Bind channels 4B 30 40 20 in turn.  Data channels from c = a0 & 0x1F (6
// taken as 7): 0x16: 31 11 48 28; 0x1E: 21 41 18 38; below 0x10: c + 0A, 1A,
// 2A, 3A; 0x10..0x17: c + 1A, c - 06, c + 32, c + 12; 0x18..0x1F: c + 02,
// c + 22, c - 06, c + 1A.  The first data packet goes on the first of them.
//
// X5C: 1 Mbit/s; CRC 2 bytes; address 6D 6A 73 73 73 for bind and data;
// 16-byte static payload.  The receivers take every packet on the address
// as data, so a bind packet reads as throttle low and sticks centred.
//
// | byte  | bind packet | data packet                                        |
// |-------|-------------|----------------------------------------------------|
// | 0     | 0           | throttle 0..255 (channel 3)                        |
// | 1..3  | 0           | rudder (ch 4), elevator (ch 2), aileron (ch 1) in  |
// |       |             | the SymaX sign and magnitude                       |
// | 4..13 | 0           | 0                                                  |
// | 14    | 0xC0        | 0x04 rate (ch 5), 0x01 flip (6), 0x08 picture (7), |
// |       |             | 0x10 video (8)                                     |
// | 15    | 0x17        | 8-bit sum of bytes 0..14                           |
//
// Bind channels 27 1B 39 28 24 22 2E 36 19 21 29 14 1E 12 2D 18; data
// channels 1D 2F 26 3D 15 2B 25 24 27 2C 1C 3E 39 2D 22.  Centred sticks
// send 0 (neither bit 7 nor magnitude).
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
constexpr uint8_t X5C_BIND_CHANNELS[16] = {0x27, 0x1B, 0x39, 0x28, 0x24, 0x22, 0x2E, 0x36,
                                           0x19, 0x21, 0x29, 0x14, 0x1E, 0x12, 0x2D, 0x18};
constexpr uint8_t X5C_CHANNELS[15] = {0x1D, 0x2F, 0x26, 0x3D, 0x15, 0x2B, 0x25, 0x24,
                                      0x27, 0x2C, 0x1C, 0x3E, 0x39, 0x2D, 0x22};
constexpr uint8_t X5C_PACKET_SIZE = 16;

constexpr uint8_t PACKETS_PER_HOP = 2;
constexpr uint16_t BIND_COUNT = 345;
constexpr uint16_t FIRST_DELAY = 500;
constexpr uint16_t PACKET_PERIOD = 4000;

constexpr uint8_t CH_AIL = 0, CH_ELE = 1, CH_THR = 2, CH_RUD = 3;
constexpr uint8_t CH_RATE = 4, CH_FLIP = 5, CH_PICTURE = 6, CH_VIDEO = 7, CH_HEADLESS = 8;
constexpr AuxBit X5C_FLAGS[] = {{CH_RATE, 0x04}, {CH_FLIP, 0x01}, {CH_PICTURE, 0x08}, {CH_VIDEO, 0x10}};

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

// Bit 7 set for the negative half: the receivers read 0x80 | m as 1500 - m.
uint8_t stick(uint8_t ch)
{
    const int32_t v = NRF24_Signed(ch, 127);
    return static_cast<uint8_t>(v < 0 ? 0x80 | -v : v);
}

void make_hops()
{
    uint8_t c = address[0] & 0x1F;
    if (c == 0x06)
        c = 0x07;
    auto set = [](int a, int b, int d, int e) {
        const int h[HOPS] = {a, b, d, e};
        for (uint8_t i = 0; i < HOPS; i++)
            hop_channels[i] = static_cast<uint8_t>(h[i]);
    };
    if (c == 0x16)
        set(0x31, 0x11, 0x48, 0x28);
    else if (c == 0x1E)
        set(0x21, 0x41, 0x18, 0x38);
    else if (c < 0x10)
        set(c + 0x0A, c + 0x1A, c + 0x2A, c + 0x3A);
    else if (c < 0x18)
        set(c + 0x1A, c - 0x06, c + 0x32, c + 0x12);
    else
        set(c + 0x02, c + 0x22, c - 0x06, c + 0x1A);
}

void build_bind_packet()
{
    memset(packet, 0, sizeof(packet));
    if (x5c) {
        packet[14] = 0xC0;
        packet[15] = 0x17;
        return;
    }
    for (uint8_t i = 0; i < 5; i++)
        packet[i] = address[4 - i];
    packet[5] = packet[6] = packet[7] = 0xAA;
    packet[9] = checksum(packet);
}

void build_data_packet()
{
    memset(packet, 0, sizeof(packet));
    packet[0] = static_cast<uint8_t>(NRF24_Scale(CH_THR, 0, 255));
    if (x5c) {
        packet[1] = stick(CH_RUD);
        packet[2] = stick(CH_ELE);
        packet[3] = stick(CH_AIL);
        packet[14] = PROTOCOL_AuxBits(X5C_FLAGS);
        packet[15] = PROTOCOL_Sum8(packet, 15);
        return;
    }
    packet[1] = stick(CH_ELE);
    packet[2] = stick(CH_RUD);
    packet[3] = stick(CH_AIL);
    packet[4] =
        static_cast<uint8_t>((PROTOCOL_ChannelOn(CH_VIDEO) ? 0x80 : 0) | (PROTOCOL_ChannelOn(CH_PICTURE) ? 0x40 : 0));
    packet[5] = PROTOCOL_ChannelOn(CH_RATE) ? 0x80 : 0;
    packet[6] = PROTOCOL_ChannelOn(CH_FLIP) ? 0x40 : 0;
    packet[8] = PROTOCOL_ChannelOn(CH_HEADLESS) ? 0x02 : 0;
    packet[9] = checksum(packet);
}

uint8_t next_channel(bool bind)
{
    uint32_t hop = packet_count / PACKETS_PER_HOP;
    if (x5c)
        return bind ? X5C_BIND_CHANNELS[hop % sizeof(X5C_BIND_CHANNELS)] : X5C_CHANNELS[hop % sizeof(X5C_CHANNELS)];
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
        packet_count = 0;  // data starts on the first data channel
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
    make_hops();
    NRF24_Setup({5, x5c ? NRF24L01_BR_1M : NRF24L01_BR_250K, 2, x5c ? X5C_PACKET_SIZE : PACKET_SIZE, false, 0, false});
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

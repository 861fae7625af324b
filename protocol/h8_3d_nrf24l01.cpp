// H8-3D on the nRF24L01 with XN297 packets: the Eachine H8 mini 3D (and
// the JJRC H20H, H20 Mini and H30 Mini, which send the same format), in the
// H8 3D receivers' own format.  Binds at every start, then hops over four
// channels from the transmitter id, one packet per channel.
//
// Link: XN297 at 1 Mbit/s with its CRC, scrambled; address C4 57 09 65 21
// for bind and data; 20-byte packets.
//
// | byte   | content                                                        |
// |--------|----------------------------------------------------------------|
// | 0      | 0x13                                                           |
// | 1..4   | transmitter id                                                 |
// | 5, 6   | bind: 0, 0; data: 0, 0x08                                      |
// | 7      | bind: 0x01; data: 0x03                                         |
// | 8      | bind: (id0 + id1 + id2 + id3) mod 256; data: 0                 |
// | 9      | throttle 0..255 (channel 3)                                    |
// | 10     | rudder (ch 4): m = |v| x 60 / 10000; v >= 0: m, else 0x80 | m  |
// | 11     | elevator (ch 2): 0x7F + v x 60 / 10000 (0x43..0xBB)            |
// | 12     | aileron (ch 1): 0x7F - v x 60 / 10000 (0xBB..0x43)             |
// | 13     | 0                                                              |
// | 14..16 | trims, 0x20 (centre of 0x10..0x30)                             |
// | 17     | 0x04 rate (ch 5), 0x01 flip (6), 0x10 headless (9), 0x20       |
// |        | return home (10)                                               |
// | 18     | 0x40 picture (ch 7), 0x80 video (8); camera tilt (ch 11):      |
// |        | 0x04 up (above +1/3), 0x08 down (below -1/3), else neither     |
// | 19     | 8-bit sum of bytes 9..18                                       |
//
// Bind packets carry the live sticks and flags too: a bound receiver takes
// every packet as data.  Bind: 1.8 s of bind packets on 06 0E 16 1E in
// turn, all inside the 6..38 an unbound receiver sweeps (H20H: one lower).
// Data channels: ch_i = 0x06 + 15 i + (hi(id_i) + lo(id_i)) mod 15 (H20H one
// lower).  Period 3000 (the receivers hop after 5 ms without a packet, so
// 2.5..5 ms); H20H 9340.
#include <cstring>

#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

// clang-format off
const char *const h8_3d_opts[] = {"Format", "H8 3D", "H20H", "H20 Mini", "H30 Mini", nullptr, nullptr};
// clang-format on

namespace {
enum Format : uint8_t { H8_3D, H20H, H20_MINI, H30_MINI, FORMATS };

constexpr uint8_t ADDRESS[5] = {0xC4, 0x57, 0x09, 0x65, 0x21};
constexpr uint8_t BIND_CHANNELS[4] = {0x06, 0x0E, 0x16, 0x1E};
constexpr uint16_t PERIOD = 3000, PERIOD_H20H = 9340;
constexpr uint32_t BIND_US = 1800000;

constexpr uint8_t TRIM_CENTRE = 0x20;
constexpr AuxBit FLAGS[] = {{4, 0x04}, {5, 0x01}, {8, 0x10}, {9, 0x20}};
constexpr AuxBit FLAGS2[] = {{6, 0x40}, {7, 0x80}};

uint8_t packet[20];
uint8_t txid[4];
uint8_t bind_channels[4];
uint8_t bind_index;
XncHopper hop;
Format format;

uint16_t period()
{
    return format == H20H ? PERIOD_H20H : PERIOD;
}

void build(bool bind)
{
    memset(packet, 0, sizeof(packet));
    packet[0] = 0x13;
    memcpy(packet + 1, txid, 4);
    if (bind) {
        packet[7] = 0x01;
        packet[8] = PROTOCOL_Sum8(txid, 4);
    } else {
        packet[6] = 0x08;
        packet[7] = 0x03;
    }
    packet[9] = static_cast<uint8_t>(NRF24_Scale(2, 0, 255));
    const int32_t rudder = NRF24_Signed(3, 60);
    packet[10] = static_cast<uint8_t>(rudder < 0 ? 0x80 | -rudder : rudder);
    packet[11] = static_cast<uint8_t>(0x7F + NRF24_Signed(1, 60));
    packet[12] = static_cast<uint8_t>(0x7F - NRF24_Signed(0, 60));
    packet[14] = packet[15] = packet[16] = TRIM_CENTRE;
    packet[17] = PROTOCOL_AuxBits(FLAGS);
    packet[18] = PROTOCOL_AuxBits(FLAGS2);
    const int32_t tilt = NRF24_Signed(10, 3);  // -3..3: a third of the travel a step
    if (tilt > 0)
        packet[18] |= 0x04;
    else if (tilt < 0)
        packet[18] |= 0x08;
    packet[19] = PROTOCOL_Sum8(packet + 9, 10);
    if (bind) {
        hop.bind_channel = bind_channels[bind_index];
        bind_index = (bind_index + 1) & 3;
    }
}

uint16_t h8_3d_cb()
{
    XNC_SendNext(hop, packet, build);
    return period();
}

void start(bool)
{
    format = static_cast<Format>(PROTOCOL_ListOption(0, FORMATS));
    const uint8_t shift = format == H20H ? 1 : 0;
    XNC_Setup({Air::Xn297, NRF24L01_BR_1M, 5, sizeof(packet)});
    XNC_Identity(txid, sizeof(txid));
    hop = {};
    for (int i = 0; i < 4; i++) {
        bind_channels[i] = static_cast<uint8_t>(BIND_CHANNELS[i] - shift);
        const int nibbles = (txid[i] >> 4) + (txid[i] & 0x0F);
        hop.channels[i] = static_cast<uint8_t>(0x06 + 15 * i + nibbles % 15 - shift);
    }
    hop.count = 4;
    bind_index = 0;
    const uint16_t packets = static_cast<uint16_t>(BIND_US / period());
    XNC_Begin(hop, ADDRESS, packets, h8_3d_cb, packets * period() / 1000);
}
}  // namespace

intptr_t H8_3D_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

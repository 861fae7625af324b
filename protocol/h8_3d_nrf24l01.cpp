// H8-3D on the nRF24L01 with XN297 packets: the Eachine H8 mini 3D and the
// JJRC H20H, H20 Mini and H30 Mini.  Binds at every start, hopping over four
// fixed bind channels, then hops over four channels from the transmitter id;
// bind and data share one address and differ in byte 6.
//
// After the publicly described H8 3D air format: XN297 at 1 Mbit/s with its
// CRC, address C4 57 09 65 21, 20-byte packets that start with 0x13 and the
// id, sticks in sign and magnitude, a sum over bytes 9..18 at the end.  Flag
// bits, the H20H channel set and the periods of the other formats are ours.
//
// | byte   | content                                                 |
// |--------|---------------------------------------------------------|
// | 0      | 0x13                                                    |
// | 1..4   | transmitter id                                          |
// | 5      | 0                                                       |
// | 6      | 0x00 bind, 0x08 data                                    |
// | 7      | 0x03                                                    |
// | 8      | 0                                                       |
// | 9      | throttle 0..255                                         |
// | 10     | rudder: magnitude 0..127, bit 7 left                    |
// | 11     | elevator: magnitude 0..127, bit 7 down                  |
// | 12     | aileron: magnitude 0..127, bit 7 left                   |
// | 13..15 | trims, 0 (centred)                                      |
// | 16     | flags: channels 5..8 in bits 0..3                       |
// | 17     | flags: channels 9..11 in bits 0..2                      |
// | 18     | 0                                                       |
// | 19     | 8-bit sum of bytes 9..18                                |
//
// Bind: 1.8 s of bind packets (1000, H20H 192) on 06 15 24 33 in turn (H20H: 05 14 23 32).  Data
// channels: the bands 0x06 / 0x15 / 0x24 / 0x33 + nibble k of the id (H20H
// one lower).  Period: 1800, H20H 9340.
#include <cstring>

#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

// clang-format off
const char *const h8_3d_opts[] = {"Format", "H8 3D", "H20H", "H20 Mini", "H30 Mini", nullptr, nullptr};
// clang-format on

namespace {
enum Format : uint8_t { H8_3D, H20H, H20_MINI, H30_MINI, FORMATS };

constexpr uint8_t ADDRESS[5] = {0xC4, 0x57, 0x09, 0x65, 0x21};
constexpr uint8_t BANDS[4] = {0x06, 0x15, 0x24, 0x33};
constexpr uint16_t PERIOD = 1800, PERIOD_H20H = 9340;
constexpr uint32_t BIND_US = 1800000;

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
    packet[6] = bind ? 0x00 : 0x08;
    packet[7] = 0x03;
    packet[9] = static_cast<uint8_t>(scale_channel(2, 0, 255));
    packet[10] = PROTOCOL_SignMagnitude(3, 127);
    packet[11] = PROTOCOL_SignMagnitude(1, 127);
    packet[12] = PROTOCOL_SignMagnitude(0, 127);
    packet[16] = XNC_Flags(4, 4);
    packet[17] = XNC_Flags(8, 3);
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
    uint8_t starts[4];
    for (int k = 0; k < 4; k++) {
        starts[k] = static_cast<uint8_t>(BANDS[k] - shift);
        bind_channels[k] = starts[k];
    }
    XNC_NibbleHops(hop.channels, txid, starts, 4);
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

// GD00X on the nRF24L01 with XN297 packets: the GD005 / GD006 small planes.
// Unscrambled XN297 packets.  Binds at every start on a fixed address and
// channel, then sends to the transmitter-id address, hopping over four
// channels that the bind packet names.  Every packet goes out twice on its
// channel.
//
// The receivers take XN297 packets, here without scrambling; their layout
// was not at hand, so the 14-byte layout (no check byte: the XN297 CRC
// guards it), addresses, channels and the 250 kbit/s rate are our own plain
// design.
//
// Bind packet:
// | byte  | content                                |
// |-------|----------------------------------------|
// | 0     | 0xAA                                   |
// | 1..4  | transmitter id (the data address, + 0x5A) |
// | 5..8  | the four data channels                 |
// | 9..13 | 0                                      |
//
// Data packet:
// | byte   | content                               |
// |--------|---------------------------------------|
// | 0      | 0x55                                  |
// | 1..4   | transmitter id                        |
// | 5, 6   | aileron 1000..2000, low byte first    |
// | 7, 8   | elevator 1000..2000                   |
// | 9, 10  | throttle 1000..2000                   |
// | 11, 12 | rudder 1000..2000                     |
// | 13     | flags: channel 5 in bit 0             |
//
// Steps: a packet, 1200, the same packet again on the same channel, 3800.
// Bind: 200 bind packets on 0x43, address D2 0C 95 53 36.  Data channels:
// the bands 0x05 / 0x19 / 0x2D / 0x41 + nibble k of the id.
#include <cstring>

#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

namespace {
constexpr uint8_t BIND_ADDRESS[5] = {0xD2, 0x0C, 0x95, 0x53, 0x36};
constexpr uint8_t BIND_CHANNEL = 0x43;
constexpr uint8_t BANDS[4] = {0x05, 0x19, 0x2D, 0x41};
constexpr uint16_t REPEAT_DELAY = 1200, FRAME_REST = 3800;
constexpr uint16_t BIND_PACKETS = 200;

uint8_t packet[14];
uint8_t txid[4];
uint8_t data_addr[5];
bool repeat_next;
XncHopper hop;

void build(bool bind)
{
    memset(packet, 0, sizeof(packet));
    if (bind) {
        packet[0] = 0xAA;
        memcpy(packet + 1, txid, 4);
        memcpy(packet + 5, hop.channels, 4);
        return;
    }
    packet[0] = 0x55;
    memcpy(packet + 1, txid, 4);
    for (uint8_t ch = 0; ch < 4; ch++)
        XNC_Put16(packet + 5 + 2 * ch, static_cast<uint16_t>(NRF24_Scale(ch, 1000, 2000)));
    packet[13] = XNC_Flags(4, 1);
}

uint16_t gd00x_cb()
{
    if (repeat_next) {
        repeat_next = false;
        XNC_Send(hop.last, packet);
        return FRAME_REST;
    }
    XNC_SendNext(hop, packet, build);
    repeat_next = true;
    return REPEAT_DELAY;
}

void start(bool)
{
    XNC_Setup({Air::Xn297Unscrambled, NRF24L01_BR_250K, 5, sizeof(packet)});
    XNC_Identity(txid, sizeof(txid));
    memcpy(data_addr, txid, 4);
    data_addr[4] = 0x5A;
    XNC_NibbleHopper(hop, txid, BANDS, 4, BIND_CHANNEL, data_addr);
    repeat_next = false;
    XNC_Begin(hop, BIND_ADDRESS, BIND_PACKETS, gd00x_cb, BIND_PACKETS * (REPEAT_DELAY + FRAME_REST) / 1000);
}
}  // namespace

intptr_t GD00X_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

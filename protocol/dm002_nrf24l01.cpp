// DM002 on the nRF24L01 with XN297 packets: the DM002 quadcopter.  Binds at
// every start on a fixed address and channel, then sends to the
// transmitter-id address, hopping over four channels that the bind packet
// names.
//
// The receivers take XN297 packets; their layout was not at hand, so the
// 12-byte layout, addresses and channels below are our own plain design, at
// 1 Mbit/s with the XN297 CRC.
//
// Bind packet:
// | byte  | content                                |
// |-------|----------------------------------------|
// | 0     | 0xAA                                   |
// | 1..5  | transmitter id (the data address)      |
// | 6..9  | the four data channels                 |
// | 10    | 0                                      |
// | 11    | 8-bit sum of bytes 0..10               |
//
// Data packet:
// | byte  | content                                |
// |-------|----------------------------------------|
// | 0     | 0x55                                   |
// | 1     | throttle 0..255                        |
// | 2     | rudder 0..255                          |
// | 3     | elevator 0..255                        |
// | 4     | aileron 0..255                         |
// | 5..7  | trims 0x40                             |
// | 8     | flags: channels 5..10 in bits 0..5     |
// | 9, 10 | 0                                      |
// | 11    | 8-bit sum of bytes 0..10               |
//
// Bind: 250 bind packets on 0x12, address A7 B3 4C 59 DC.  Data channels:
// the bands 0x20 / 0x32 / 0x44 / 0x56 + nibble k of the id.
#include <cstring>

#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

namespace {
constexpr uint8_t BIND_ADDRESS[5] = {0xA7, 0xB3, 0x4C, 0x59, 0xDC};
constexpr uint8_t BIND_CHANNEL = 0x12;
constexpr uint8_t BANDS[4] = {0x20, 0x32, 0x44, 0x56};
constexpr uint16_t PERIOD = 6100;
constexpr uint16_t BIND_PACKETS = 250;

uint8_t packet[12];
uint8_t txid[5];
XncHopper hop;

void build(bool bind)
{
    memset(packet, 0, sizeof(packet));
    if (bind) {
        packet[0] = 0xAA;
        memcpy(packet + 1, txid, 5);
        memcpy(packet + 6, hop.channels, 4);
    } else {
        packet[0] = 0x55;
        XNC_Sticks(packet + 1);
        packet[5] = packet[6] = packet[7] = 0x40;
        packet[8] = XNC_Flags(4, 6);
    }
    packet[11] = PROTOCOL_Sum8(packet, 11);
}

uint16_t dm002_cb()
{
    XNC_SendNext(hop, packet, build);
    return PERIOD;
}

void start(bool)
{
    XNC_Setup({Air::Xn297, NRF24L01_BR_1M, 5, sizeof(packet)});
    XNC_Identity(txid, sizeof(txid));
    XNC_NibbleHopper(hop, txid, BANDS, 4, BIND_CHANNEL, txid);
    XNC_Begin(hop, BIND_ADDRESS, BIND_PACKETS, dm002_cb, BIND_PACKETS * PERIOD / 1000);
}
}  // namespace

intptr_t DM002_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

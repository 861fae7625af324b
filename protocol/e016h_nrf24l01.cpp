// E016H on the nRF24L01 with XN297 packets: the Eachine E016H quadcopter.
// Binds at every start on a fixed address and channel, then sends to an
// address made of the transmitter id, hopping over four channels that the
// bind packet names.
//
// The receivers take XN297 packets; their layout was not at hand, so the
// 10-byte layout, addresses and channels below are our own plain design, at
// 1 Mbit/s with the XN297 CRC.
//
// | byte | bind packet             | data packet                          |
// |------|-------------------------|--------------------------------------|
// | 0    | 0xAA                    | 0x55                                 |
// | 1    | id[0]                   | throttle 0..255                      |
// | 2    | id[1]                   | rudder 0..255                        |
// | 3    | id[2]                   | elevator 0..255                      |
// | 4    | id[3]                   | aileron 0..255                       |
// | 5    | data channel 1          | flags: channels 5..8 in bits 0..3    |
// | 6    | data channel 2          | id[0]                                |
// | 7    | data channel 3          | id[1]                                |
// | 8    | data channel 4          | id[2]                                |
// | 9    | 8-bit sum of bytes 0..8 | 8-bit sum of bytes 0..8              |
//
// Bind: 350 bind packets on 0x50, address 5A 03 11 22 33.  Data address:
// id[0..3], then 0x33.  Data channels: the bands 0x04 / 0x16 / 0x28 / 0x3A
// + nibble k of the id.
#include <cstring>

#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

namespace {
constexpr uint8_t BIND_ADDRESS[5] = {0x5A, 0x03, 0x11, 0x22, 0x33};
constexpr uint8_t BIND_CHANNEL = 0x50;
constexpr uint8_t BANDS[4] = {0x04, 0x16, 0x28, 0x3A};
constexpr uint16_t PERIOD = 4080;
constexpr uint16_t BIND_PACKETS = 350;

uint8_t packet[10];
uint8_t txid[4];
uint8_t data_addr[5];
XncHopper hop;

void build(bool bind)
{
    if (bind) {
        packet[0] = 0xAA;
        memcpy(packet + 1, txid, 4);
        memcpy(packet + 5, hop.channels, 4);
    } else {
        packet[0] = 0x55;
        XNC_Sticks(packet + 1);
        packet[5] = XNC_Flags(4, 4);
        memcpy(packet + 6, txid, 3);
    }
    packet[9] = PROTOCOL_Sum8(packet, 9);
}

uint16_t e016h_cb()
{
    XNC_SendNext(hop, packet, build);
    return PERIOD;
}

void start(bool)
{
    XNC_Setup({Air::Xn297, NRF24L01_BR_1M, 5, sizeof(packet)});
    XNC_Identity(txid, sizeof(txid));
    memcpy(data_addr, txid, 4);
    data_addr[4] = BIND_ADDRESS[4];
    XNC_NibbleHopper(hop, txid, BANDS, 4, BIND_CHANNEL, data_addr);
    XNC_Begin(hop, BIND_ADDRESS, BIND_PACKETS, e016h_cb, BIND_PACKETS * PERIOD / 1000);
}
}  // namespace

intptr_t E016H_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

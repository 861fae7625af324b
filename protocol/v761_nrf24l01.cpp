// V761 on the nRF24L01 with XN297 packets: the WLToys V761 planes and
// helicopters.  Binds at every start on a fixed address and channel, then
// sends to an address made of the transmitter id, hopping over three
// channels that the bind packet names.  The receiver moves through the
// three channels with the packets: two short steps, then a long one.
//
// The receivers take XN297 packets; their layout was not at hand, so the
// 8-byte layout, addresses and the three channels below are our own plain
// design, at 1 Mbit/s with the XN297 CRC.
//
// | byte | bind packet             | data packet                          |
// |------|-------------------------|--------------------------------------|
// | 0    | id[0]                   | throttle 0..255                      |
// | 1    | id[1]                   | rudder 0..255                        |
// | 2    | id[2]                   | elevator 0..255                      |
// | 3    | id[3]                   | aileron 0..255                       |
// | 4    | data channel 1          | flags: channel 5 in bit 0            |
// | 5    | data channel 2          | id[0]                                |
// | 6    | data channel 3          | 0x55                                 |
// | 7    | 8-bit sum of bytes 0..6 | 8-bit sum of bytes 0..6              |
//
// Steps: after the packets on the first and second channel of the cycle
// 7060, after the third 15730; the bind packets keep the same rhythm.
// Bind: 150 bind packets on 0x22, address 34 43 10 10 01.  Data address:
// id[0..3], then 0x76.  Data channels: the bands 0x0C / 0x2A / 0x48 + nibble
// k of the id.
#include <cstring>

#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

namespace {
constexpr uint8_t BIND_ADDRESS[5] = {0x34, 0x43, 0x10, 0x10, 0x01};
constexpr uint8_t BIND_CHANNEL = 0x22;
constexpr uint8_t BANDS[3] = {0x0C, 0x2A, 0x48};
constexpr uint16_t SHORT_STEP = 7060, LONG_STEP = 15730;
constexpr uint16_t BIND_PACKETS = 150;

uint8_t packet[8];
uint8_t txid[4];
uint8_t data_addr[5];
uint8_t cycle;  // position in the three-step cycle
XncHopper hop;

void build(bool bind)
{
    if (bind) {
        memcpy(packet, txid, 4);
        memcpy(packet + 4, hop.channels, 3);
    } else {
        XNC_Sticks(packet);
        packet[4] = XNC_Flags(4, 1);
        packet[5] = txid[0];
        packet[6] = 0x55;
    }
    packet[7] = PROTOCOL_Sum8(packet, 7);
}

uint16_t v761_cb()
{
    XNC_SendNext(hop, packet, build);
    cycle = static_cast<uint8_t>((cycle + 1) % 3);
    return cycle == 0 ? LONG_STEP : SHORT_STEP;
}

void start(bool)
{
    XNC_Setup({Air::Xn297, NRF24L01_BR_1M, 5, sizeof(packet)});
    XNC_Identity(txid, sizeof(txid));
    memcpy(data_addr, txid, 4);
    data_addr[4] = 0x76;
    XNC_NibbleHopper(hop, txid, BANDS, 3, BIND_CHANNEL, data_addr);
    cycle = 0;
    XNC_Begin(hop, BIND_ADDRESS, BIND_PACKETS, v761_cb, BIND_PACKETS * (2 * SHORT_STEP + LONG_STEP) / 3 / 1000);
}
}  // namespace

intptr_t V761_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

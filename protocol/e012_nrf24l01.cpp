// E012 on the nRF24L01 with HS6200 packets: the Eachine E012 quadcopter.
// Binds at every start on a fixed address and channel, then sends to the
// transmitter-id address, hopping over four channels that the bind packet
// names.
//
// After public descriptions: HS6200 packets with their CRC at 1 Mbit/s,
// 15-byte payloads, bind address 55 42 9C 8F C9 on channel 0x3C.  The byte
// layout and the data channels are our own plain design.
//
// Bind packet:
// | byte   | content                                |
// |--------|----------------------------------------|
// | 0      | 0xAA                                   |
// | 1..5   | transmitter id (the data address)      |
// | 6..9   | the four data channels                 |
// | 10..13 | 0                                      |
// | 14     | 8-bit sum of bytes 0..13               |
//
// Data packet:
// | byte   | content                                |
// |--------|----------------------------------------|
// | 0      | 0x55                                   |
// | 1      | id[0]                                  |
// | 2      | flags: channels 5..10 in bits 0..5     |
// | 3      | aileron 0..200                         |
// | 4      | elevator 0..200                        |
// | 5      | throttle 0..200                        |
// | 6      | rudder 0..200                          |
// | 7..9   | trims 0x40                             |
// | 10..13 | 0                                      |
// | 14     | 8-bit sum of bytes 0..13               |
//
// Bind: 300 bind packets.  Data channels: the bands 0x10 / 0x22 / 0x34 /
// 0x46 + nibble k of the id.  A packet every 4525.
#include <cstring>

#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

namespace {
constexpr uint8_t BIND_ADDRESS[5] = {0x55, 0x42, 0x9C, 0x8F, 0xC9};
constexpr uint8_t BIND_CHANNEL = 0x3C;
constexpr uint8_t BANDS[4] = {0x10, 0x22, 0x34, 0x46};
constexpr uint16_t PERIOD = 4525;
constexpr uint16_t BIND_PACKETS = 300;

uint8_t packet[15];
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
        packet[1] = txid[0];
        packet[2] = XNC_Flags(4, 6);
        for (uint8_t ch = 0; ch < 4; ch++)
            packet[3 + ch] = static_cast<uint8_t>(NRF24_Scale(ch, 0, 200));
        packet[7] = packet[8] = packet[9] = 0x40;
    }
    packet[14] = PROTOCOL_Sum8(packet, 14);
}

uint16_t e012_cb()
{
    XNC_SendNext(hop, packet, build);
    return PERIOD;
}

void start(bool)
{
    XNC_Setup({Air::Hs6200, NRF24L01_BR_1M, 5, sizeof(packet)});
    XNC_Identity(txid, sizeof(txid));
    XNC_NibbleHopper(hop, txid, BANDS, 4, BIND_CHANNEL, txid);
    XNC_Begin(hop, BIND_ADDRESS, BIND_PACKETS, e012_cb, BIND_PACKETS * PERIOD / 1000);
}
}  // namespace

intptr_t E012_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

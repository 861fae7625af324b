// E015 on the nRF24L01 with HS6200 packets: the Eachine E015 quadcopter.
// Binds at every start on a fixed address and channel, then sends to the
// transmitter-id address on one channel that the bind packet names.
//
// After public descriptions: HS6200 packets with their CRC at 1 Mbit/s,
// 10-byte payloads, bind address 62 54 79 38 53.  The byte layout, the
// channels and the XOR check are our own plain design.
//
// Bind packet:
// | byte | content                                |
// |------|----------------------------------------|
// | 0    | 0xAA                                   |
// | 1..5 | transmitter id (the data address)      |
// | 6    | the data channel                       |
// | 7, 8 | 0                                      |
// | 9    | XOR of bytes 0..8                      |
//
// Data packet:
// | byte | content                                |
// |------|----------------------------------------|
// | 0    | 0x55                                   |
// | 1    | throttle 0..255                        |
// | 2    | rudder 0..255                          |
// | 3    | elevator 0..255                        |
// | 4    | aileron 0..255                         |
// | 5    | flags: channels 5..10 in bits 0..5     |
// | 6, 7 | id[0], id[1]                           |
// | 8    | 0                                      |
// | 9    | XOR of bytes 0..8                      |
//
// Bind: 300 bind packets on 0x2D.  Data channel 0x30 + id[0] % 0x30.  A
// packet every 4500.
#include <cstring>

#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

namespace {
constexpr uint8_t BIND_ADDRESS[5] = {0x62, 0x54, 0x79, 0x38, 0x53};
constexpr uint8_t BIND_CHANNEL = 0x2D;
constexpr uint16_t PERIOD = 4500;
constexpr uint16_t BIND_PACKETS = 300;

uint8_t packet[10];
uint8_t txid[5];
XncHopper hop;

void build(bool bind)
{
    memset(packet, 0, sizeof(packet));
    if (bind) {
        packet[0] = 0xAA;
        memcpy(packet + 1, txid, 5);
        packet[6] = hop.channels[0];
    } else {
        packet[0] = 0x55;
        XNC_Sticks(packet + 1);
        packet[5] = XNC_Flags(4, 6);
        packet[6] = txid[0];
        packet[7] = txid[1];
    }
    packet[9] = PROTOCOL_Xor8(packet, 9);
}

uint16_t e015_cb()
{
    XNC_SendNext(hop, packet, build);
    return PERIOD;
}

void start(bool)
{
    XNC_Setup({Air::Hs6200, NRF24L01_BR_1M, 5, sizeof(packet)});
    XNC_Identity(txid, sizeof(txid));
    hop = {};
    hop.channels[0] = static_cast<uint8_t>(0x30 + txid[0] % 0x30);
    hop.count = 1;
    hop.bind_channel = BIND_CHANNEL;
    hop.data_addr = txid;
    XNC_Begin(hop, BIND_ADDRESS, BIND_PACKETS, e015_cb, BIND_PACKETS * PERIOD / 1000);
}
}  // namespace

intptr_t E015_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

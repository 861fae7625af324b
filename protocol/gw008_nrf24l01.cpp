// GW008 on the nRF24L01 with XN297 enhanced packets: the Global Drone GW008.
// Binds at every start: a bind packet on a fixed address and channel, then
// a receive window in which the receiver answers with its id; then data to
// the transmitter-id address, hopping over four channels, each data packet
// carrying the receiver's id.
//
// Known and followed: XN297 enhanced packets (with the control field) and a
// bind that the receiver answers.  The 15-byte layout, address, channels,
// the form of the answer and the 1 Mbit/s rate are our own plain design.
//
// Bind packet:
// | byte  | content                                 |
// |-------|-----------------------------------------|
// | 0     | 0x55                                    |
// | 1..4  | transmitter id (the data address, + 0xCC) |
// | 5..8  | the four data channels                  |
// | 9..13 | 0                                       |
// | 14    | 8-bit sum of bytes 0..13                |
//
// The receiver's answer: 0xAA, our id in bytes 1..4, its own in bytes 5..8,
// the sum of bytes 0..13 in byte 14.
//
// Data packet:
// | byte   | content                                |
// |--------|----------------------------------------|
// | 0      | 0x01                                   |
// | 1      | throttle 0..255                        |
// | 2      | rudder 0..255                          |
// | 3      | elevator 0..255                        |
// | 4      | aileron 0..255                         |
// | 5      | flags: channels 5, 6 in bits 0, 1      |
// | 6..9   | the receiver's id (0 without answer)   |
// | 10..13 | 0                                      |
// | 14     | 8-bit sum of bytes 0..13               |
//
// Bind: at most 200 bind packets on 0x2D, each 300 before its window of
// 5000.  Data every 2400 on the bands 0x08 / 0x1A / 0x2C / 0x3E + nibble k.
#include <cstring>

#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

namespace {
constexpr uint8_t BIND_ADDRESS[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
constexpr uint8_t BIND_CHANNEL = 0x2D;
constexpr uint8_t BANDS[4] = {0x08, 0x1A, 0x2C, 0x3E};
constexpr uint16_t SEND = 300, WINDOW = 5000, PERIOD = 2400;
constexpr uint16_t BIND_PACKETS = 200;

uint8_t packet[15];
uint8_t txid[4];
uint8_t rxid[4];
uint8_t data_addr[5];
XncHopper hop;

void build(bool bind)
{
    memset(packet, 0, sizeof(packet));
    if (bind) {
        packet[0] = 0x55;
        memcpy(packet + 1, txid, 4);
        memcpy(packet + 5, hop.channels, 4);
    } else {
        packet[0] = 0x01;
        XNC_Sticks(packet + 1);
        packet[5] = XNC_Flags(4, 2);
        memcpy(packet + 6, rxid, 4);
    }
    packet[14] = PROTOCOL_Sum8(packet, 14);
}

bool answer(const uint8_t *rx)
{
    if (rx[0] != 0xAA || memcmp(rx + 1, txid, 4) != 0 || rx[14] != PROTOCOL_Sum8(rx, 14))
        return false;
    memcpy(rxid, rx + 5, 4);
    return true;
}

uint16_t gw008_cb()
{
    if (uint16_t d = XNC_BindStep(hop, packet, build, answer, SEND, WINDOW))
        return d;
    XNC_SendNext(hop, packet, build);
    return PERIOD;
}

void start(bool)
{
    XNC_Setup({Air::Xn297Enhanced, NRF24L01_BR_1M, 5, sizeof(packet)});
    XNC_Identity(txid, sizeof(txid));
    memset(rxid, 0, sizeof(rxid));
    memcpy(data_addr, txid, 4);
    data_addr[4] = 0xCC;
    XNC_NibbleHopper(hop, txid, BANDS, 4, BIND_CHANNEL, data_addr);
    XNC_Begin(hop, BIND_ADDRESS, BIND_PACKETS, gw008_cb, BIND_PACKETS * (SEND + WINDOW) / 1000);
}
}  // namespace

intptr_t GW008_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

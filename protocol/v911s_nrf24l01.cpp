// V911S on the nRF24L01 with XN297 packets: the WLToys V911S helicopter.
// Binds only on request (the receiver keeps the transmitter id): bind
// packets on a fixed address and channel, then data to the transmitter-id
// address.  Every packet goes out twice, on two of eight channels from the
// id, so that a receiver that missed the first copy gets the second.
//
// The receivers take XN297 packets; their layout was not at hand, so the
// 16-byte layout, addresses, the eight channels and the 250 kbit/s rate are
// our own plain design, with the XN297 CRC.
//
// Bind packet:
// | byte   | content                                |
// |--------|----------------------------------------|
// | 0      | 0xAA                                   |
// | 1..5   | transmitter id (the data address)      |
// | 6..13  | the eight data channels                |
// | 14     | 0                                      |
// | 15     | 8-bit sum of bytes 0..14               |
//
// Data packet:
// | byte   | content                                |
// |--------|----------------------------------------|
// | 0      | 0x55                                   |
// | 1..4   | id[0..3]                               |
// | 5, 6   | aileron 0..2000, low byte first        |
// | 7, 8   | elevator 0..2000                       |
// | 9, 10  | throttle 0..2000                       |
// | 11, 12 | rudder 0..2000                         |
// | 13     | flags: channel 5 in bit 0              |
// | 14     | 0                                      |
// | 15     | 8-bit sum of bytes 0..14               |
//
// Steps: the first copy of a packet, 1000, its second copy on the next
// channel, 4100.  Bind: 400 bind packets (both copies on 0x35, address
// 4B 11 5C 2A 93).  Data channel k: 0x02 + 15 k + (nibble k of the id) % 15.
#include <cstring>

#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

namespace {
constexpr uint8_t BIND_ADDRESS[5] = {0x4B, 0x11, 0x5C, 0x2A, 0x93};
constexpr uint8_t BIND_CHANNEL = 0x35;
constexpr uint8_t HOPS = 8;
constexpr uint16_t COPY_DELAY = 1000, FRAME_REST = 4100;
constexpr uint16_t BIND_PACKETS = 400;

uint8_t packet[16];
uint8_t txid[5];
bool second_copy;
XncHopper hop;

void build(bool bind)
{
    memset(packet, 0, sizeof(packet));
    if (bind) {
        packet[0] = 0xAA;
        memcpy(packet + 1, txid, 5);
        memcpy(packet + 6, hop.channels, HOPS);
    } else {
        packet[0] = 0x55;
        memcpy(packet + 1, txid, 4);
        for (uint8_t ch = 0; ch < 4; ch++)
            XNC_Put16(packet + 5 + 2 * ch, static_cast<uint16_t>(NRF24_Scale(ch, 0, 2000)));
        packet[13] = XNC_Flags(4, 1);
    }
    packet[15] = PROTOCOL_Sum8(packet, 15);
}

uint16_t v911s_cb()
{
    XNC_SendNext(hop, packet, build);
    second_copy = !second_copy;
    return second_copy ? COPY_DELAY : FRAME_REST;
}

void start(bool bind)
{
    XNC_Setup({Air::Xn297, NRF24L01_BR_250K, 5, sizeof(packet)});
    XNC_Identity(txid, sizeof(txid));
    hop = {};
    for (uint8_t k = 0; k < HOPS; k++)
        hop.channels[k] = static_cast<uint8_t>(0x02 + 15 * k + ((txid[k / 2] >> (4 * (k & 1))) & 0x0F) % 15);
    hop.count = HOPS;
    hop.bind_channel = BIND_CHANNEL;
    hop.data_addr = txid;
    second_copy = false;
    XNC_Begin(hop, bind ? BIND_ADDRESS : txid, bind ? BIND_PACKETS : 0, v911s_cb,
              bind ? BIND_PACKETS / 2 * (COPY_DELAY + FRAME_REST) / 1000 : 0);
}
}  // namespace

intptr_t V911S_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

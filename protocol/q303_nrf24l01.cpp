// Q303 on the nRF24L01 with XN297 packets: the Q303 quadcopter and the
// Cheerson CX35, CX-10D and CX-10WD.  Binds at every start on a fixed
// address and channel, then hops over four channels that the bind packet
// names; bind and data share the address.
//
// After public descriptions: XN297 packets with the CRC, bind address
// CC CC CC CC (Q303, at 250 kbit/s) or CC CC CC CC CC (the others, at
// 1 Mbit/s).  The 10-byte layout, the channels and the periods (Q303 1500,
// the others 3000) are our own plain design.
//
// Bind packet:
// | byte | content                                |
// |------|----------------------------------------|
// | 0    | 0xAA                                   |
// | 1..4 | transmitter id                         |
// | 5..8 | the four data channels                 |
// | 9    | 8-bit sum of bytes 0..8                |
//
// Data packet:
// | byte | content                                |
// |------|----------------------------------------|
// | 0    | 0x55                                   |
// | 1    | aileron 0..255                         |
// | 2    | elevator 0..255                        |
// | 3    | throttle 0..255                        |
// | 4    | rudder 0..255                          |
// | 5    | flags: channels 5..8 in bits 0..3      |
// | 6    | flags: channels 9..11 in bits 0..2     |
// | 7, 8 | id[0], id[1]                           |
// | 9    | 8-bit sum of bytes 0..8                |
//
// Bind: 1.5 s of bind packets on 0x02 (CX35, CX10D, CX10WD: 0x14).  Data
// channels: the bands 0x05 / 0x17 / 0x29 / 0x3B + nibble k of the id.
#include <cstring>

#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

// clang-format off
const char *const q303_opts[] = {"Format", "Q303", "CX35", "CX10D", "CX10WD", nullptr, nullptr};
// clang-format on

namespace {
enum Format : uint8_t { Q303, CX35, CX10D, CX10WD, FORMATS };

constexpr uint8_t ADDRESS[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
constexpr uint8_t BANDS[4] = {0x05, 0x17, 0x29, 0x3B};
constexpr uint16_t PERIOD_Q303 = 1500, PERIOD = 3000;
constexpr uint32_t BIND_US = 1500000;

uint8_t packet[10];
uint8_t txid[4];
XncHopper hop;
Format format;

uint16_t period()
{
    return format == Q303 ? PERIOD_Q303 : PERIOD;
}

void build(bool bind)
{
    if (bind) {
        packet[0] = 0xAA;
        memcpy(packet + 1, txid, 4);
        memcpy(packet + 5, hop.channels, 4);
    } else {
        packet[0] = 0x55;
        for (uint8_t ch = 0; ch < 4; ch++)
            packet[1 + ch] = static_cast<uint8_t>(NRF24_Scale(ch, 0, 255));
        packet[5] = XNC_Flags(4, 4);
        packet[6] = XNC_Flags(8, 3);
        packet[7] = txid[0];
        packet[8] = txid[1];
    }
    packet[9] = PROTOCOL_Sum8(packet, 9);
}

uint16_t q303_cb()
{
    XNC_SendNext(hop, packet, build);
    return period();
}

void start(bool)
{
    format = static_cast<Format>(PROTOCOL_ListOption(0, FORMATS));
    const bool q303 = format == Q303;
    XNC_Setup(
        {Air::Xn297, q303 ? NRF24L01_BR_250K : NRF24L01_BR_1M, static_cast<uint8_t>(q303 ? 4 : 5), sizeof(packet)});
    XNC_Identity(txid, sizeof(txid));
    XNC_NibbleHopper(hop, txid, BANDS, 4, q303 ? 0x02 : 0x14, nullptr);
    const uint16_t packets = static_cast<uint16_t>(BIND_US / period());
    XNC_Begin(hop, ADDRESS, packets, q303_cb, packets * period() / 1000);
}
}  // namespace

intptr_t Q303_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

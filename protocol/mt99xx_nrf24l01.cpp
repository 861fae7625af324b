// MT99XX on the nRF24L01 with XN297 packets: the MJX MT99xx family, the
// Eachine H7, the YiZhan i6S, the LS114 and the FY805.  Binds at every start
// on a fixed address, hopping over 16 bind channels, then sends to an
// address made of the transmitter id, hopping over 16 channels shifted by
// an offset that the bind packet names.
//
// After the publicly described MT99xx air format: XN297 at 1 Mbit/s with its
// CRC, bind address CC CC CC CC CC, 9-byte packets with the sticks as bytes
// 0x00..0xE1 (rudder and aileron reversed), trims at 0x20, a flag byte and
// a sum that includes an offset from the id; the bind packet 20 14 03 25,
// the id, the sum offset and the channel offset.  Flag bits and channel
// rule are ours.  Period 2625 (YZ i6S 3125, FY805 2460).
//
// Bind packet:
// | byte | content                                             |
// |------|-----------------------------------------------------|
// | 0..3 | 0x20, 0x14, 0x03, 0x25                              |
// | 4..6 | transmitter id                                      |
// | 7    | sum offset: 8-bit sum of the id bytes               |
// | 8    | channel offset: id[0] % 4                           |
//
// Data packet:
// | byte | content                                             |
// |------|-----------------------------------------------------|
// | 0    | throttle 0x00..0xE1                                 |
// | 1    | rudder 0xE1..0x00                                   |
// | 2    | aileron 0xE1..0x00                                  |
// | 3    | elevator 0x00..0xE1                                 |
// | 4..6 | trims 0x20                                          |
// | 7    | flags: channels 5..9 in bits 0..4                   |
// | 8    | 8-bit sum of bytes 0..7 plus the sum offset         |
//
// Bind: 1.3 s of bind packets on 0x02 + 4k, k = 0..15 in turn.  Data
// channels: 0x04 + 4k + channel offset.  Data address: the three id bytes,
// then CC CC.
#include <cstring>

#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

// clang-format off
const char *const mt99xx_opts[] = {"Format", "MT9916", "H7", "YZ i6S", "LS114", "FY805", nullptr, nullptr};
// clang-format on

namespace {
enum Format : uint8_t { MT9916, H7, YZ_I6S, LS114, FY805, FORMATS };

constexpr uint8_t BIND_ADDRESS[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
constexpr uint8_t HOPS = 16;
constexpr uint8_t STICK_MAX = 0xE1;
constexpr uint16_t PERIOD[FORMATS] = {2625, 2625, 3125, 2625, 2460};
constexpr uint32_t BIND_US = 1300000;

uint8_t packet[9];
uint8_t txid[3];
uint8_t data_addr[5];
uint8_t sum_offset;
uint8_t channel_offset;
uint8_t bind_index;
XncHopper hop;
Format format;

void build(bool bind)
{
    if (bind) {
        static constexpr uint8_t head[4] = {0x20, 0x14, 0x03, 0x25};
        memcpy(packet, head, 4);
        memcpy(packet + 4, txid, 3);
        packet[7] = sum_offset;
        packet[8] = channel_offset;
        hop.bind_channel = static_cast<uint8_t>(0x02 + 4 * bind_index);
        bind_index = (bind_index + 1) % HOPS;
        return;
    }
    packet[0] = static_cast<uint8_t>(NRF24_Scale(2, 0, STICK_MAX));
    packet[1] = static_cast<uint8_t>(NRF24_Scale(3, STICK_MAX, 0));
    packet[2] = static_cast<uint8_t>(NRF24_Scale(0, STICK_MAX, 0));
    packet[3] = static_cast<uint8_t>(NRF24_Scale(1, 0, STICK_MAX));
    packet[4] = packet[5] = packet[6] = 0x20;
    packet[7] = XNC_Flags(4, 5);
    packet[8] = static_cast<uint8_t>(PROTOCOL_Sum8(packet, 8) + sum_offset);
}

uint16_t mt99xx_cb()
{
    XNC_SendNext(hop, packet, build);
    return PERIOD[format];
}

void start(bool)
{
    format = static_cast<Format>(PROTOCOL_ListOption(0, FORMATS));
    XNC_Setup({Air::Xn297, NRF24L01_BR_1M, 5, sizeof(packet)});
    XNC_Identity(txid, sizeof(txid));
    sum_offset = PROTOCOL_Sum8(txid, 3);
    channel_offset = txid[0] % 4;
    memcpy(data_addr, txid, 3);
    data_addr[3] = data_addr[4] = 0xCC;
    hop = {};
    for (uint8_t k = 0; k < HOPS; k++)
        hop.channels[k] = static_cast<uint8_t>(0x04 + 4 * k + channel_offset);
    hop.count = HOPS;
    hop.data_addr = data_addr;
    bind_index = 0;
    const uint16_t packets = static_cast<uint16_t>(BIND_US / PERIOD[format]);
    XNC_Begin(hop, BIND_ADDRESS, packets, mt99xx_cb, packets * PERIOD[format] / 1000);
}
}  // namespace

intptr_t MT99XX_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

// HonTai on the nRF24L01 with XN297 packets: the Hontai F803, JJRC X1 and
// FQ777-951 quadcopters.  Binds at every start on a fixed address, hopping
// over three bind channels, then sends to an address made of the
// transmitter id, hopping over three channels that the bind packet names.
//
// Known and followed: XN297 packets of 12 bytes that end in a CRC-16.  The
// byte layout, the addresses, channels, the 1 Mbit/s rate and the periods
// are our own plain design; the formats differ in their period only
// (Hontai 13500, JJRCX1 8000, FQ777-951 10000).
//
// Bind packet:
// | byte   | content                                        |
// |--------|------------------------------------------------|
// | 0..4   | transmitter id (the data address)              |
// | 5..7   | the three data channels                        |
// | 8, 9   | 0                                              |
// | 10, 11 | CRC-16 (0x1021, from 0xFFFF) of bytes 0..9, high byte first |
//
// Data packet:
// | byte   | content                                        |
// |--------|------------------------------------------------|
// | 0      | flags: channels 5..11 in bits 0..6             |
// | 1      | 0                                              |
// | 2      | throttle 0..255                                |
// | 3      | rudder 0..255, 0x7F centred                    |
// | 4      | elevator 0..255                                |
// | 5      | aileron 0..255                                 |
// | 6..8   | trims, 0x20 each                               |
// | 9      | 0                                              |
// | 10, 11 | CRC-16 of bytes 0..9, as in the bind packet    |
//
// Bind: 150 bind packets on 0x05, 0x29, 0x4D in turn.  Data channels: the
// bands 0x08 / 0x24 / 0x40 + nibble k of the id.
#include <cstring>

#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

// clang-format off
const char *const hontai_opts[] = {"Format", "Hontai", "JJRCX1", "FQ777-951", nullptr, nullptr};
// clang-format on

namespace {
enum Format : uint8_t { HONTAI, JJRCX1, FQ777_951, FORMATS };

constexpr uint8_t BIND_ADDRESS[5] = {0xD2, 0xB5, 0x99, 0xB3, 0x4A};
constexpr uint8_t BIND_CHANNELS[3] = {0x05, 0x29, 0x4D};
constexpr uint8_t HOP_STARTS[3] = {0x08, 0x24, 0x40};
constexpr uint16_t PERIOD[FORMATS] = {13500, 8000, 10000};
constexpr uint16_t BIND_PACKETS = 150;
constexpr uint8_t TRIM_CENTRE = 0x20;

uint8_t packet[12];
uint8_t txid[5];
XncHopper hop;
Format format;
uint8_t bind_index;

void put_crc()
{
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < 10; i++)
        crc = NRF24L01_Crc16Update(crc, packet[i], 8);
    packet[10] = static_cast<uint8_t>(crc >> 8);
    packet[11] = static_cast<uint8_t>(crc);
}

void build(bool bind)
{
    memset(packet, 0, sizeof(packet));
    if (bind) {
        memcpy(packet, txid, 5);
        memcpy(packet + 5, hop.channels, 3);
        // The bind hops too: the next bind packet goes out on the next channel.
        hop.bind_channel = BIND_CHANNELS[bind_index];
        bind_index = static_cast<uint8_t>((bind_index + 1) % 3);
    } else {
        packet[0] = XNC_Flags(4, 7);
        XNC_Sticks(packet + 2);
        packet[6] = packet[7] = packet[8] = TRIM_CENTRE;
    }
    put_crc();
}

uint16_t hontai_cb()
{
    XNC_SendNext(hop, packet, build);
    return PERIOD[format];
}

void start(bool)
{
    format = static_cast<Format>(PROTOCOL_ListOption(0, FORMATS));
    XNC_Setup({Air::Xn297, NRF24L01_BR_1M, 5, sizeof(packet)});
    XNC_Identity(txid, sizeof(txid));
    XNC_NibbleHopper(hop, txid, HOP_STARTS, 3, 0, txid);
    bind_index = 0;
    XNC_Begin(hop, BIND_ADDRESS, BIND_PACKETS, hontai_cb, BIND_PACKETS * PERIOD[format] / 1000);
}
}  // namespace

intptr_t HonTai_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

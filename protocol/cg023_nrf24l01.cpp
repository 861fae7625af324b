// CG023 on the nRF24L01 with XN297 packets: the Eachine CG023 and YD-829
// quadcopters.  Binds at every start on a fixed channel, then sends on one
// channel from the transmitter id; "YD-829" receivers take packets twice as
// often.  "Dyn Trims" makes the trim bytes follow the sticks.
//
// After the publicly described CG023 air format: XN297 at 1 Mbit/s with its
// CRC, address 26 A8 67 35 CC, bind channel 0x2D, 15-byte packets with the
// throttle as a byte and the other sticks in sign and magnitude, 8200 / 4100
// between packets.  Flag bits and the data channel rule are our own.
//
// | byte | content                                                        |
// |------|----------------------------------------------------------------|
// | 0    | 0xAA bind, 0x55 data                                           |
// | 1, 2 | transmitter id                                                 |
// | 3, 4 | 0                                                              |
// | 5    | throttle 0..255                                                |
// | 6    | rudder: magnitude 0..63, bit 7 left                            |
// | 7    | elevator: magnitude 0..63, bit 7 down                          |
// | 8    | aileron: magnitude 0..63, bit 7 left                           |
// | 9    | rudder trim: 0x20 centred; "Dyn Trims": 0x20 + rudder / 2      |
// | 10   | elevator trim, as byte 9                                       |
// | 11   | aileron trim, as byte 9                                        |
// | 12   | 0                                                              |
// | 13   | flags: channels 5..9 in bits 0..4                              |
// | 14   | 0                                                              |
//
// Bind: 250 bind packets on 0x2D.  Data channel: 0x0A + id[0] % 0x30.
#include <cstring>

#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

// clang-format off
const char *const cg023_opts[] = {
    "Format", "CG023", "YD-829", nullptr,
    "Dyn Trims", "Off", "On", nullptr,
    nullptr};
// clang-format on

namespace {
enum Format : uint8_t { CG023, YD829, FORMATS };
enum Opt : uint8_t { OPT_FORMAT, OPT_DYNTRIMS };

constexpr uint8_t ADDRESS[5] = {0x26, 0xA8, 0x67, 0x35, 0xCC};
constexpr uint8_t BIND_CHANNEL = 0x2D;
constexpr uint8_t BIND = 0xAA, DATA = 0x55;
constexpr uint16_t PERIOD[FORMATS] = {8200, 4100};
constexpr uint16_t BIND_PACKETS = 250;
constexpr uint8_t TRIM_CENTRE = 0x20;

uint8_t packet[15];
uint8_t txid[2];
XncHopper hop;
Format format;
bool dyn_trims;

uint8_t trim(uint8_t ch, int32_t low, int32_t high)
{
    return dyn_trims ? static_cast<uint8_t>(TRIM_CENTRE + NRF24_Scale(ch, low / 2, high / 2)) : TRIM_CENTRE;
}

void build(bool bind)
{
    memset(packet, 0, sizeof(packet));
    packet[0] = bind ? BIND : DATA;
    packet[1] = txid[0];
    packet[2] = txid[1];
    packet[5] = static_cast<uint8_t>(NRF24_Scale(2, 0, 255));
    packet[6] = PROTOCOL_SignMagnitude(3, 63);
    packet[7] = PROTOCOL_SignMagnitude(1, 63);
    packet[8] = PROTOCOL_SignMagnitude(0, 63);
    packet[9] = trim(3, -63, 63);
    packet[10] = trim(1, -63, 63);
    packet[11] = trim(0, -63, 63);
    packet[13] = XNC_Flags(4, 5);
}

uint16_t cg023_cb()
{
    XNC_SendNext(hop, packet, build);
    return PERIOD[format];
}

void start(bool)
{
    format = static_cast<Format>(PROTOCOL_ListOption(OPT_FORMAT, FORMATS));
    dyn_trims = PROTOCOL_ListOption(OPT_DYNTRIMS, 2) == 1;
    XNC_Setup({Air::Xn297, NRF24L01_BR_1M, 5, sizeof(packet)});
    XNC_Identity(txid, sizeof(txid));
    hop = {};
    hop.channels[0] = static_cast<uint8_t>(0x0A + txid[0] % 0x30);
    hop.count = 1;
    hop.bind_channel = BIND_CHANNEL;
    XNC_Begin(hop, ADDRESS, BIND_PACKETS, cg023_cb, BIND_PACKETS * PERIOD[format] / 1000);
}
}  // namespace

intptr_t CG023_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

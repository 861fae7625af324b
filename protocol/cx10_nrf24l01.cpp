// CX10 on the nRF24L01 with XN297 packets: the Cheerson CX-10 family of
// small quadcopters and the toys that copied its radio.  Binds at every
// start on a fixed address and channel, then hops over four channels from
// the transmitter id.  The "Blue-A" receivers answer the bind with an id of
// their own, which every data packet then carries.
//
// After the publicly described CX-10 air format: XN297 at 1 Mbit/s with its
// CRC, address CC CC CC CC CC for bind and data, bind channel 0x02, 15-byte
// packets (19 for "Blue-A"), sticks as 1000..2000 words, hop channel k in the
// band 0x03 / 0x16 / 0x2D / 0x40 + nibble k of the id.  The flag bytes and
// the form of the "Blue-A" answer are our own plain choice.
//
// | byte        | content                                                 |
// |-------------|---------------------------------------------------------|
// | 0           | 0xAA bind, 0x55 data                                    |
// | 1..4        | transmitter id                                          |
// | 5..8        | "Blue-A" only: the receiver's id (0 until it answered)  |
// | o+0, o+1    | aileron 1000..2000, low byte first (o = 5, "Blue-A" 9)  |
// | o+2, o+3    | elevator 1000..2000                                     |
// | o+4, o+5    | throttle 1000..2000                                     |
// | o+6, o+7    | rudder 1000..2000                                       |
// | o+8         | flags: channels 5..8 in bits 0..3                       |
// | o+9         | flags: channels 9..12 in bits 0..3                      |
//
// Bind: 1000 bind packets, 1316 apart; "Blue-A" sends 150 bind packets, each
// followed by a receive window, every step 6000 apart.  Its receiver answers
// with a bind packet that holds our id in bytes 1..4 and its own in 5..8.
#include <cstring>

#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

// clang-format off
const char *const cx10_opts[] = {
    "Format", "Green", "Blue-A", "DM007", "Q282", "JC3015-1", "JC3015-2", "MK33041", "Q242", nullptr,
    nullptr};
// clang-format on

namespace {
enum Format : uint8_t { GREEN, BLUE_A, DM007, Q282, JC3015_1, JC3015_2, MK33041, Q242, FORMATS };

constexpr uint8_t ADDRESS[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
constexpr uint8_t BIND_CHANNEL = 0x02;
constexpr uint8_t HOP_STARTS[4] = {0x03, 0x16, 0x2D, 0x40};
constexpr uint8_t BIND = 0xAA, DATA = 0x55;
constexpr uint16_t PERIOD = 1316, PERIOD_BLUE = 6000;
constexpr uint16_t BIND_PACKETS = 1000, BIND_PACKETS_BLUE = 150;

uint8_t packet[19];
uint8_t txid[4];
uint8_t rxid[4];
XncHopper hop;
Format format;

uint8_t offset()
{
    return format == BLUE_A ? 9 : 5;
}

void build(bool bind)
{
    packet[0] = bind ? BIND : DATA;
    memcpy(packet + 1, txid, 4);
    if (format == BLUE_A)
        memcpy(packet + 5, rxid, 4);
    uint8_t *p = packet + offset();
    for (uint8_t ch = 0; ch < 4; ch++)
        XNC_Put16(p + 2 * ch, static_cast<uint16_t>(scale_channel(ch, 1000, 2000)));
    p[8] = XNC_Flags(4, 4);
    p[9] = XNC_Flags(8, 4);
}

bool blue_answer(const uint8_t *rx)
{
    if (rx[0] != BIND || memcmp(rx + 1, txid, 4) != 0)
        return false;
    memcpy(rxid, rx + 5, 4);
    return true;
}

uint16_t cx10_cb()
{
    if (format == BLUE_A) {
        if (uint16_t d = XNC_BindStep(hop, packet, build, blue_answer, PERIOD_BLUE, PERIOD_BLUE))
            return d;
        XNC_SendNext(hop, packet, build);
        return PERIOD_BLUE;
    }
    XNC_SendNext(hop, packet, build);
    return PERIOD;
}

void start(bool)
{
    format = static_cast<Format>(PROTOCOL_ListOption(0, FORMATS));
    const bool blue = format == BLUE_A;
    XNC_Setup({Air::Xn297, NRF24L01_BR_1M, 5, static_cast<uint8_t>(blue ? 19 : 15)});
    XNC_Identity(txid, 4);
    memset(rxid, 0, sizeof(rxid));
    XNC_NibbleHopper(hop, txid, HOP_STARTS, 4, BIND_CHANNEL, nullptr);
    XNC_Begin(hop, ADDRESS, blue ? BIND_PACKETS_BLUE : BIND_PACKETS, cx10_cb,
              blue ? BIND_PACKETS_BLUE * 2 * PERIOD_BLUE / 1000 : BIND_PACKETS * PERIOD / 1000);
}
}  // namespace

intptr_t CX10_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

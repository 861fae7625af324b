// CX10 on the nRF24L01 with XN297 packets: the Cheerson CX-10 family of
// small quadcopters and the toys that copied its radio, in the CX-10
// receivers' own format ("Green"; "Blue-A" with its longer packet and its
// answer to the bind).  Binds at every start on a fixed address and
// channel, then hops over four channels from the transmitter id, one packet
// per channel.  The other formats send the "Green" framing.
//
// Link: XN297 at 1 Mbit/s with its CRC, scrambled; address CC CC CC CC CC
// for bind and data; 15-byte packets ("Blue-A" 19); bind channel 0x02; hop
// channel k = 0x03 / 0x16 / 0x2D / 0x40 + nibble k of the id (low nibble of
// id0 first).  The receivers hop after every packet and after 1.5 ms
// ("Blue-A" 6.5 ms) without one, so the period lies between half that and
// that: 1316 ("Blue-A" 6000).
//
// | byte     | content                                                      |
// |----------|--------------------------------------------------------------|
// | 0        | 0xAA bind, 0x55 data                                         |
// | 1..4     | transmitter id                                               |
// | 5..8     | "Blue-A" only: the receiver's id (0 until it answered)       |
// | o, o+1   | aileron word 1500 - v / 20, low byte first (o = 5, Blue-A 9) |
// | o+2, o+3 | elevator word 1500 - v / 20 (+100 % sends 1000)              |
// | o+4, o+5 | throttle word 1500 + v / 20                                  |
// | o+6, o+7 | rudder word 1500 + v / 20                                    |
// | o+8      | bits 1..0 rate (channel 5: 2 on, 0 off); 0x04 headless (9)   |
// | o+9      | 0x04 picture (channel 7), 0x02 video (8)                     |
//
// Flip (channel 6) would be bit 4 of byte o+7, which the receivers leave in
// the rudder's value (it then reads 4096 us too high and fails the link):
// it is not sent.  Channels 10..12 have no bit.
//
// Bind: 1000 bind packets, 1316 apart; "Blue-A" sends 150 bind packets, each
// followed by a receive window, every step 6000 apart.  Its receiver answers
// with the bind packet, our id in bytes 1..4, its own in 5..8 (byte 9 0x01).
#include <cstring>

#include "protocol/nrf24_common.h"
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
    for (uint8_t ch = 0; ch < 4; ch++) {
        // Aileron and elevator run the other way round.
        const int32_t d = NRF24_Signed(ch, 500);
        XNC_Put16(p + 2 * ch, static_cast<uint16_t>(ch < 2 ? 1500 - d : 1500 + d));
    }
    p[8] = static_cast<uint8_t>((PROTOCOL_ChannelOn(4) ? 0x02 : 0) | (PROTOCOL_ChannelOn(8) ? 0x04 : 0));
    p[9] = static_cast<uint8_t>((PROTOCOL_ChannelOn(6) ? 0x04 : 0) | (PROTOCOL_ChannelOn(7) ? 0x02 : 0));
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

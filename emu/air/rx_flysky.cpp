// A Flysky (AFHDS) receiver on the A7105: id 0x5475C52A on the chip, CRC on.
// Unbound it waits on channel 1 for a bind packet (0xAA) and learns the
// transmitter id from it, and from the id its 16 hop channels.  Data packets
// (0x55, the id in bytes 1..4) carry 8 channels as pulse widths in µs, low
// byte first; it hops after every packet, and on its own after 1.5 packet
// periods of silence; after three such steps it waits where it is.  One
// second without a packet: hold (the receiver keeps its last outputs).
#include <cstring>

#include "emu/air/receiver.h"

namespace {
constexpr uint8_t CHIP_ID[4] = {0x54, 0x75, 0xC5, 0x2A};
constexpr uint8_t BIND_CHANNEL = 1;
constexpr uint64_t FAILSAFE_US = 1000000;
// Rows of channel nibbles, chosen by id bits 1..3.
constexpr uint8_t ROWS[8][4] = {{0x12, 0x34, 0x56, 0x78}, {0x18, 0x27, 0x36, 0x45}, {0x41, 0x82, 0x36, 0x57},
                                {0x84, 0x13, 0x65, 0x72}, {0x87, 0x64, 0x15, 0x32}, {0x76, 0x84, 0x13, 0x52},
                                {0x71, 0x62, 0x84, 0x35}, {0x71, 0x86, 0x43, 0x52}};

struct State {
    bool bound;
    uint32_t id;
    uint8_t hops[16];
    uint8_t hop;
    uint64_t last_packet;
    uint64_t period;
    int misses;
} s;

AirTune tune(uint8_t channel)
{
    AirTune t{};
    t.chip = AIR_A7105;
    t.channel = channel;
    t.rate = 0;
    t.addr_len = 4;
    memcpy(t.addr, CHIP_ID, 4);
    t.crc_len = 2;
    return t;
}

void make_hops()
{
    const uint8_t *row = ROWS[(s.id & 0x0F) >> 1];
    for (int i = 0; i < 16; i++) {
        const uint8_t byte = row[i / 4];
        const int nibble = (i & 2) ? byte & 0x0F : byte >> 4;
        const int ch = nibble * 10 + ((i & 1) ? 80 : 0) - static_cast<int>((s.id & 0xFF) >> 4);
        s.hops[(s.id & 1) ? 15 - i : i] = static_cast<uint8_t>(ch);
    }
}

void reset()
{
    memset(&s, 0, sizeof s);
}

void poll(uint64_t now)
{
    if (!s.bound)
        return;
    // Until the period is known the receiver only waits.
    const uint64_t period = s.period;
    while (period && s.misses < 3 && RX_Since(now, s.last_packet) > period * (s.misses + 1) + period / 2) {
        s.misses++;
        s.hop = static_cast<uint8_t>((s.hop + 1) & 15);
        RX_Lost();
    }
    if (RX_Since(now, s.last_packet) >= FAILSAFE_US)
        RX_Failsafe(nullptr, now);
}

uint32_t id_of(const uint8_t *b)
{
    return static_cast<uint32_t>(b[1] | b[2] << 8 | b[3] << 16 | b[4] << 24);
}

void hear(const AirPacket &p)
{
    const uint64_t now = p.t_us + p.air_us;
    if (!s.bound) {
        const AirTune t = tune(BIND_CHANNEL);
        if (!AIR_Tuned(t, p) || !AIR_CrcGood(t, p) || p.len < 21 || p.data[0] != 0xAA)
            return;
        s.id = id_of(p.data);
        make_hops();
        s.bound = true;
        s.hop = 0;
        s.misses = 3;  // waits on the first hop
        s.last_packet = now;
        RX_SetBound(true);
        return;
    }
    const AirTune t = tune(s.hops[s.hop]);
    if (!AIR_Tuned(t, p))
        return;
    if (!AIR_CrcGood(t, p) || p.len < 21 || p.data[0] != 0x55 || id_of(p.data) != s.id) {
        RX_Bad();
        return;
    }
    // The period: the shortest gap between packets heard (a gap after a
    // miss is a multiple of it).
    if (s.last_packet) {
        const uint64_t gap = RX_Since(now, s.last_packet);
        if (gap > 0 && gap < 50000 && (!s.period || gap < s.period))
            s.period = gap;
    }
    for (int i = 0; i < 8; i++)
        RX_SetServo(i, static_cast<uint16_t>(p.data[5 + 2 * i] | p.data[6 + 2 * i] << 8), now);
    s.last_packet = now;
    s.misses = 0;
    RX_Decoded(now, p.rssi);
    s.hop = static_cast<uint8_t>((s.hop + 1) & 15);
}
}  // namespace

extern const RxModel RX_FLYSKY = {"Flysky", reset, hear, poll};

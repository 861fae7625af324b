// An S-FHSS receiver on the CC2500: 128 kBaud 2-FSK, sync D3 91, 2400.000
// MHz base, 250-kHz channel spacing, fixed 13-byte packets with the chip's
// CRC.  Hop index ch = 0..29 is CHANNR 6 ch + 16.  There is no bind packet:
// unbound it listens on hop 15 (CHANNR 106) for an ordinary packet whose
// channel field says 15 and learns the transmitter id (bytes 1, 2) from it.
// It hears a carrier within half its 232-kHz filter of its own (FSCTRL0
// steps of 1.59 kHz); the bind's sweep of its own offset is left out, the
// transmitter's trims being within the filter at their defaults.  Then it
// hunts, 500 ms a channel, for a channels-5..8 packet of that id naming the
// channel it listens on, and follows the walk from there: next = ch + code +
// 2, less 31 above 29, one step more where that gives -1 (the hop code in
// bytes 11, 12 of every packet).  A frame is 6.8 ms: the channels-1..4
// packet, 1630 µs later the channels-5..8 packet on the same channel; it
// hops after the 5..8 packet, or when the frame's time has gone; after 100
// empty frames it hunts again.  Values are 12 bits, most significant first,
// in µs; a packet with the failsafe bit (byte 12 bit 2) moves no servo.  One
// second without a packet: hold.
#include <cstring>

#include "emu/air/receiver.h"

namespace {
constexpr uint8_t BIND_HOP = 15;
constexpr int NUM_HOPS = 30;
constexpr uint64_t FRAME_US = 6800;
constexpr uint64_t SECOND_PACKET_US = 1630;
constexpr uint64_t WINDOW_US = 3500;  // after the 1..4 packet, for the 5..8 packet
constexpr uint64_t HUNT_DWELL_US = 500000;
constexpr uint64_t FAILSAFE_US = 1000000;
constexpr int LOST_FRAMES = 100;
constexpr int FILTER_STEPS = 73;  // half of 232 kHz in FSCTRL0 steps

enum class Phase : uint8_t { Bind, Hunt, Track };

struct State {
    Phase phase;
    uint8_t id[2];
    uint8_t hop;  // the hop index listened on
    uint8_t code;
    uint64_t hunt_start;
    uint64_t frame;  // start of the current frame's 1..4 packet (expected)
    bool heard_in_frame;
    int empty_frames;
    uint64_t last_packet;
    bool started;
} s;

// The nominal tuning; the carrier's FSCTRL0 is compared within the filter.
bool hears(const AirPacket &p, uint8_t hop)
{
    const AirTune &t = p.tune;
    if (t.chip != AIR_CC2500 || t.channel != 6 * hop + 16 || t.rate != 0x0C4303 || t.addr_len != 6)
        return false;
    const uint8_t want[5] = {0xD3, 0x91, 0x5C, 0x4E, 0xC4};
    if (memcmp(t.addr, want, 5) != 0)
        return false;
    const int offset = static_cast<int8_t>(t.addr[5]);
    return offset <= FILTER_STEPS && offset >= -FILTER_STEPS;
}

bool crc_good(const AirPacket &p)
{
    return p.tune.crc_len == 2 && AIR_CrcGood(p.tune, p);
}

uint8_t next_hop(uint8_t ch, uint8_t code)
{
    int next = ch + code + 2;
    if (next > 29)
        next -= 31;
    if (next == -1)
        next += code + 2;
    return static_cast<uint8_t>(next);
}

uint8_t code_of(const uint8_t *b)
{
    return static_cast<uint8_t>((b[11] & 0x07) << 2 | b[12] >> 6);
}

void reset()
{
    memset(&s, 0, sizeof s);
    s.phase = Phase::Bind;
}

void start_hunt(uint64_t now)
{
    s.phase = Phase::Hunt;
    s.hunt_start = now;
}

void poll(uint64_t now)
{
    if (s.phase == Phase::Hunt) {
        while (RX_Since(now, s.hunt_start) >= HUNT_DWELL_US) {
            s.hunt_start += HUNT_DWELL_US;
            s.hop = static_cast<uint8_t>((s.hop + 1) % NUM_HOPS);
        }
    } else if (s.phase == Phase::Track) {
        // The frame's time gone (the 5..8 packet not heard): on to the next.
        while (s.phase == Phase::Track && RX_Since(now, s.frame) > WINDOW_US + SECOND_PACKET_US) {
            if (!s.heard_in_frame) {
                RX_Lost();
                if (++s.empty_frames >= LOST_FRAMES) {
                    start_hunt(now);
                    break;
                }
            }
            s.hop = next_hop(s.hop, s.code);
            s.frame += FRAME_US;
            s.heard_in_frame = false;
        }
    }
    if (s.started && s.phase != Phase::Bind && RX_Since(now, s.last_packet) >= FAILSAFE_US)
        RX_Failsafe(nullptr, now);  // hold
}

void decode(const uint8_t *b, uint64_t now)
{
    const uint16_t v[4] = {
        static_cast<uint16_t>((b[5] & 0x07) << 9 | b[6] << 1 | b[7] >> 7),
        static_cast<uint16_t>((b[7] & 0x7F) << 5 | b[8] >> 3),
        static_cast<uint16_t>((b[8] & 0x07) << 9 | b[9] << 1 | b[10] >> 7),
        static_cast<uint16_t>((b[10] & 0x7F) << 5 | b[11] >> 3),
    };
    if (b[12] & 0x04)
        return;  // failsafe positions: no update
    const int first = (b[12] & 0x08) ? 4 : 0;
    for (int i = 0; i < 4; i++)
        RX_SetServo(first + i, v[i], now);
}

void hear(const AirPacket &p)
{
    const uint64_t now = p.t_us + p.air_us;
    const uint8_t listen = s.phase == Phase::Bind ? BIND_HOP : s.hop;
    if (!hears(p, listen))
        return;
    const uint8_t *b = p.data;
    const bool ours = s.phase == Phase::Bind || (b[1] == s.id[0] && b[2] == s.id[1]);
    if (!crc_good(p) || p.len < 13 || b[0] != 0x81 || (b[5] >> 3) != listen || !ours) {
        RX_Bad();
        return;
    }
    const bool second = b[12] & 0x08;
    switch (s.phase) {
        case Phase::Bind:
            s.id[0] = b[1];
            s.id[1] = b[2];
            RX_SetBound(true);
            s.hop = BIND_HOP;
            start_hunt(now);
            return;
        case Phase::Hunt:
            if (!second)
                return;
            s.phase = Phase::Track;
            break;
        case Phase::Track: break;
    }
    s.code = code_of(b);
    s.started = true;
    s.last_packet = now;
    s.empty_frames = 0;
    s.heard_in_frame = true;
    s.frame = second ? p.t_us - SECOND_PACKET_US : p.t_us;
    decode(b, now);
    RX_Decoded(now, p.rssi);
    if (second) {  // hops: the next frame on the next channel
        s.hop = next_hop(s.hop, s.code);
        s.frame += FRAME_US;
        s.heard_in_frame = false;
    }
}
}  // namespace

extern const RxModel RX_SFHSS = {"S-FHSS", reset, hear, poll};

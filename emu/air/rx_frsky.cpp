// FrSky receivers on the CC2500: the two-way D8 format and the X format.
//
// Both bind the same way: on channel 0 the receiver sweeps its frequency
// offset up from -124 steps (+2 per 51 ms) until it hears a bind packet,
// then down from +124 until it hears another; it takes the middle (and
// starts over when the first is not below the second); then it collects
// the bind chunks 0, 5 … 45 that carry the 47 hop channels, the first of
// which also gives the transmitter id.  A packet is heard while the offset
// lies within half the receiver's filter of the transmitter's carrier.
//
// D8 data: 18 bytes, the hop counter in byte 3 (0..187, channel = counter
// mod 47), 8 channels of 12 bits (value / 1.5 = µs).  After the packet of a
// counter that is 2 mod 4 comes the return slot: the receiver answers there
// with A1, A2, its RSSI and an empty hub stream, one frame later.
#include <cstring>

#include "common/telemetry.h"
#include "config/model.h"
#include "emu/air/receiver.h"

namespace {
constexpr uint8_t SYNC1 = 0xD3, SYNC0 = 0x91;
constexpr uint64_t SWEEP_STEP_US = 51000;
constexpr uint64_t FAILSAFE_US = 1000000;
constexpr int NUM_HOPS = 47;

struct Format {
    uint32_t rate;       // modem word
    uint8_t freq[3];     // nominal carrier, FREQ2..0
    int accept;          // half the filter, in offset steps
    uint8_t packet_len;  // length byte of data and bind packets
    bool chip_crc;       // the chip's CRC (D8) or the packet's own (X)
};
// D8: 31 kBaud 2-FSK (MDMCFG4 0xAA, MDMCFG3 0x39, MDMCFG2 0x11), filter
// 135 kHz.
constexpr Format D8 = {0x0A3911, {0x5C, 0x76, 0x27}, 42, 0x11, true};
// X: 70 kBaud (0x7B, 0x61, 0x13) for FCC, (0x7B, 0xF8, 0x03) and another
// carrier for EU; filter 232 kHz.
constexpr Format X_FCC = {0x0B6113, {0x5C, 0x76, 0x27}, 73, 0x1D, false};
constexpr Format X_EU = {0x0BF803, {0x5C, 0x80, 0x00}, 73, 0x20, false};

enum class Phase { TuneLow, TuneHigh, Collect, Track };

// The bind both formats share, and the hop bookkeeping after it.
struct Link {
    const Format *f;
    Phase phase;
    bool started;
    uint64_t sweep_start;
    int offset;  // the receiver's offset now, in FSCTRL0 steps
    int low;
    uint8_t id[2];
    uint8_t hops[50];
    uint16_t chunks;  // bit n: chunk 5n seen
    uint64_t last_packet;
    uint64_t period;
    int misses;
    uint8_t last_rssi;
};

// The transmitter's carrier offset in FSCTRL0 steps (FREQ0 steps are a
// quarter of one).
int carrier_offset(const AirPacket &p, const Format &f)
{
    const int fine = static_cast<int8_t>(p.tune.addr[5]);
    const int coarse = p.tune.addr[4] - f.freq[2];
    return fine + coarse / 4;
}

bool hears(const AirPacket &p, const Format &f, uint8_t channel, int offset)
{
    const AirTune &t = p.tune;
    if (t.chip != AIR_CC2500 || t.channel != channel || t.rate != f.rate || t.addr_len != 6)
        return false;
    if (t.addr[0] != SYNC1 || t.addr[1] != SYNC0 || t.addr[2] != f.freq[0] || t.addr[3] != f.freq[1])
        return false;
    const int d = carrier_offset(p, f) - offset;
    if (d < -f.accept || d > f.accept)
        return false;
    if (!f.chip_crc)
        return true;
    AirTune mine = t;
    mine.crc_len = 2;
    return t.crc_len == 2 && AIR_CrcGood(mine, p);
}

int sweep_offset(const Link &l, uint64_t now, int start, int step)
{
    const int64_t steps = static_cast<int64_t>(RX_Since(now, l.sweep_start) / SWEEP_STEP_US);
    // Wraps from +126 to -128 (a signed byte).
    int v = static_cast<int>((start + 128 + step * steps) % 256);
    if (v < 0)
        v += 256;
    return v - 128;
}

void link_reset(Link &l, const Format &f)
{
    memset(&l, 0, sizeof l);
    l.f = &f;
    l.phase = Phase::TuneLow;
}

void link_sweep(Link &l, uint64_t now)
{
    if (!l.started) {
        l.started = true;
        l.sweep_start = now;
    }
    if (l.phase == Phase::TuneLow)
        l.offset = sweep_offset(l, now, -124, 2);
    else if (l.phase == Phase::TuneHigh)
        l.offset = sweep_offset(l, now, 124, -2);
}

// A bind packet heard on channel 0 at the receiver's offset: one step of
// the bind.  Returns true when the bind is complete.
bool link_bind(Link &l, const AirPacket &p, uint64_t now, bool valid)
{
    if (!hears(p, *l.f, 0, l.offset) || !valid)
        return false;
    switch (l.phase) {
        case Phase::TuneLow:
            l.low = l.offset;
            l.phase = Phase::TuneHigh;
            l.sweep_start = now;
            l.offset = 124;
            return false;
        case Phase::TuneHigh:
            if (l.low >= l.offset) {  // the edges crossed: start over
                l.phase = Phase::TuneLow;
                l.sweep_start = now;
                return false;
            }
            l.offset = (l.low + l.offset) / 2;
            l.phase = Phase::Collect;
            return false;
        default: break;
    }
    const uint8_t k = p.data[5];
    if (k % 5 || k > 45)
        return false;
    if (k == 0) {
        l.id[0] = p.data[3];
        l.id[1] = p.data[4];
    }
    for (int i = 0; i < 5; i++)
        l.hops[k + i] = p.data[6 + i];
    l.chunks |= static_cast<uint16_t>(1u << (k / 5));
    if (l.chunks != 0x3FF)
        return false;
    l.phase = Phase::Track;
    l.last_packet = now;
    l.misses = 4;  // waits on the first hop for the transmitter
    RX_SetBound(true);
    return true;
}

// The rhythm counts from packet starts: the packets take much of the frame.
void link_heard(Link &l, const AirPacket &p)
{
    if (l.last_packet && l.misses == 0) {
        const uint64_t gap = RX_Since(p.t_us, l.last_packet);
        if (gap < 30000)
            l.period = gap;
    }
    l.last_packet = p.t_us;
    l.misses = 0;
    l.last_rssi = p.rssi;
}

Link d8;
uint8_t d8_counter;  // the counter expected next

void d8_reset()
{
    link_reset(d8, D8);
    d8_counter = 0;
}

void d8_poll(uint64_t now)
{
    link_sweep(d8, now);
    if (d8.phase != Phase::Track)
        return;
    // Silence: step the counter as the transmitter does.
    const uint64_t period = d8.period ? d8.period : 9000;
    while (d8.misses < 4 && RX_Since(now, d8.last_packet) > period * (d8.misses + 1) + period / 2) {
        d8.misses++;
        if (d8_counter % 4 != 3)
            RX_Lost();
        d8_counter = static_cast<uint8_t>((d8_counter + 1) % 188);
    }
    if (RX_Since(now, d8.last_packet) >= FAILSAFE_US)
        RX_Failsafe(nullptr, now);  // hold
}

void d8_answer(const AirPacket &heard)
{
    AirPacket a{};
    a.tune = heard.tune;
    a.tune.channel = d8.hops[(heard.data[3] + 1) % 188 % NUM_HOPS];
    a.len = 18;
    a.data[0] = 0x11;
    a.data[1] = d8.id[0];
    a.data[2] = d8.id[1];
    int32_t v;
    // A1: 52 mV per step; A2 as the transmitter's gain reads it.
    a.data[3] = RX_TelemetryValue(TELEM_FRSKY_VOLT1, &v) ? static_cast<uint8_t>(v * 10 / 52) : 96;  // 5.0 V
    const int gain = Model.proto_opts[3] > 0 ? Model.proto_opts[3] : 1;
    a.data[4] = RX_TelemetryValue(TELEM_FRSKY_VOLT2, &v) ? static_cast<uint8_t>(v * 1000 / (132 * gain)) : 0;
    a.data[5] = RX_TelemetryValue(TELEM_FRSKY_RSSI, &v) ? static_cast<uint8_t>(v) : d8.last_rssi;
    a.data[6] = 0;  // no hub bytes
    a.data[7] = static_cast<uint8_t>((heard.data[4] + 1) & 0x1F);
    a.crc = AIR_Crc(a.tune, a.data, a.len);
    // The return slot is one frame after the last packet before it.
    const uint64_t period = d8.period ? d8.period : 9000;
    a.t_us = heard.t_us + period;
    a.air_us = AIR_AirTime(a.tune, a.len);
    AIR_Answer(a);
}

void d8_hear(const AirPacket &p)
{
    const uint64_t now = p.t_us + p.air_us;
    if (d8.phase != Phase::Track) {
        const bool valid = p.len >= 18 && p.data[0] == D8.packet_len && p.data[1] == 0x03 && p.data[2] == 0x01;
        if (link_bind(d8, p, now, valid))
            d8_counter = 0;
        return;
    }
    const uint8_t listen = d8.hops[d8_counter % NUM_HOPS];
    if (!hears(p, D8, listen, d8.offset)) {
        if (p.tune.channel == listen && p.tune.chip == AIR_CC2500)
            RX_Bad();
        return;
    }
    const uint8_t *b = p.data;
    if (p.len < 18 || b[0] != D8.packet_len || b[1] != d8.id[0] || b[2] != d8.id[1] || b[5] != 0x01) {
        RX_Bad();
        return;
    }
    uint16_t us[8];
    for (int i = 0; i < 8; i++) {
        const int lo = i < 4 ? 6 + i : 12 + (i - 4);
        const int hi_byte = i < 4 ? 10 + i / 2 : 16 + (i - 4) / 2;
        const int hi = (i % 2) ? b[hi_byte] >> 4 : b[hi_byte] & 0x0F;
        const uint16_t value = static_cast<uint16_t>(b[lo] | hi << 8);
        us[i] = static_cast<uint16_t>(value * 2 / 3);
        if (us[i] < 800 || us[i] > 2200) {  // not a servo value: the whole packet goes
            RX_Bad();
            return;
        }
    }
    // The period from packets of consecutive counters only.
    if (b[3] != d8_counter)
        d8.misses = 1;
    link_heard(d8, p);
    for (int i = 0; i < 8; i++)
        RX_SetServo(i, us[i], now);
    RX_Decoded(now, p.rssi);
    if (b[3] % 4 == 2)
        d8_answer(p);
    d8_counter = static_cast<uint8_t>((b[3] + 1) % 188);
}

// ---- X ----------------------------------------------------------------------------------
// X data: 30 (FCC) or 33 (EU) bytes with their own CRC in the last two; byte 4
// = hop skip low bits << 6 | this packet's hop index, byte 5 the skip / 4;
// eight 12-bit words, bit 11 marking channels 9..16, (2v + 2452) / 3 µs.  A
// packet with byte 7 set carries failsafe words: its values are not output.
// The answer comes in the slot after each packet: 15 bytes with the link
// values and an S.Port stream of the values the pilot gave.
Link x;
const Format *x_format = &X_FCC;
uint8_t x_hop;   // hop index listened on
uint8_t x_skip;  // 1..46, from the data packets
uint8_t x_sport[64];
unsigned x_sport_len, x_sport_pos;
int x_turn;

uint16_t x_crc(const uint8_t *data, unsigned n)
{
    static uint16_t table[256];
    if (!table[1])
        for (unsigned i = 0; i < 256; i++) {
            uint16_t c = static_cast<uint16_t>(i);
            for (int b = 0; b < 8; b++)
                c = static_cast<uint16_t>((c & 1) ? (c >> 1) ^ 0x8408 : c >> 1);
            table[i] = c;
        }
    uint16_t crc = 0;
    for (unsigned i = 0; i < n; i++)
        crc = static_cast<uint16_t>((crc << 8) ^ table[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

bool x_crc_ok(const uint8_t *b, unsigned size)
{
    return size >= 5 && x_crc(b + 3, size - 5) == (b[size - 2] << 8 | b[size - 1]);
}

void x_reset()
{
    // FCC or EU as the model has it: the receiver is the matching variant.
    x_format = Model.proto_opts[3] == 1 ? &X_EU : &X_FCC;
    link_reset(x, *x_format);
    x_hop = 0;
    x_skip = 0;
    x_sport_len = x_sport_pos = 0;
    x_turn = 0;
}

void x_poll(uint64_t now)
{
    link_sweep(x, now);
    if (x.phase != Phase::Track)
        return;
    const uint64_t period = x.period ? x.period : 9000;
    while (x_skip && x.misses < 4 && RX_Since(now, x.last_packet) > period * (x.misses + 1) + period / 2) {
        x.misses++;
        x_hop = static_cast<uint8_t>((x_hop + x_skip) % NUM_HOPS);
        RX_Lost();
    }
    if (RX_Since(now, x.last_packet) >= FAILSAFE_US)
        RX_Failsafe(nullptr, now);  // hold
}

// The next S.Port frame of a value the pilot gave, into the stream.
void x_queue_sport()
{
    struct Item {
        int id;
        uint16_t sport;
    };
    static constexpr Item ITEMS[] = {{TELEM_FRSKY_TEMP1, 0x0400}, {TELEM_FRSKY_RPM, 0x0500}, {TELEM_FRSKY_FUEL, 0x0600},
                                     {TELEM_FRSKY_AMPS, 0x0200},  {TELEM_FRSKY_ALT, 0x0100}, {TELEM_FRSKY_VSI, 0x0110},
                                     {TELEM_FRSKY_VOLTA, 0x0210}};
    constexpr int N = sizeof ITEMS / sizeof ITEMS[0];
    for (int k = 0; k < N; k++) {
        const Item &it = ITEMS[(x_turn + k) % N];
        int32_t v;
        if (!RX_TelemetryValue(it.id, &v))
            continue;
        x_turn = (x_turn + k + 1) % N;
        const uint8_t frame[8] = {0x10,
                                  static_cast<uint8_t>(it.sport),
                                  static_cast<uint8_t>(it.sport >> 8),
                                  static_cast<uint8_t>(v),
                                  static_cast<uint8_t>(v >> 8),
                                  static_cast<uint8_t>(v >> 16),
                                  static_cast<uint8_t>(v >> 24),
                                  0};
        x_sport_len = x_sport_pos = 0;
        x_sport[x_sport_len++] = 0x7E;
        x_sport[x_sport_len++] = 0x98;  // the sensor's physical id
        unsigned sum = 0;
        for (int i = 0; i < 7; i++) {
            const uint8_t c = frame[i];
            sum += c;
            if (c == 0x7E || c == 0x7D) {
                x_sport[x_sport_len++] = 0x7D;
                x_sport[x_sport_len++] = c ^ 0x20;
            } else {
                x_sport[x_sport_len++] = c;
            }
        }
        x_sport[x_sport_len++] = static_cast<uint8_t>(0xFF - (sum & 0xFF));
        return;
    }
}

void x_answer(const AirPacket &heard)
{
    AirPacket a{};
    a.tune = heard.tune;
    a.len = 15;
    uint8_t *f = a.data;
    f[0] = 0x0E;
    f[1] = x.id[0];
    f[2] = x.id[1];
    f[3] = 0x02;
    int32_t v;
    static bool volt_turn;
    volt_turn = !volt_turn;
    if (volt_turn && RX_TelemetryValue(TELEM_FRSKY_VOLT1, &v))
        f[4] = static_cast<uint8_t>((v / 10) & 0x7F);
    else
        f[4] = static_cast<uint8_t>(0x80 | ((RX_TelemetryValue(TELEM_FRSKY_RSSI, &v) ? v : x.last_rssi) & 0x7F));
    // The sequence the transmitter expects, and the one it sent acknowledged.
    const uint8_t seq = heard.data[21];
    f[5] = static_cast<uint8_t>(((seq >> 4) & 3) | ((seq & 0x0F) == 8 ? 0 : (seq & 3) << 4));
    if (x_sport_pos >= x_sport_len)
        x_queue_sport();
    uint8_t n = 0;
    while (n < 6 && x_sport_pos < x_sport_len)
        f[7 + n++] = x_sport[x_sport_pos++];
    f[6] = n;
    const uint16_t crc = x_crc(f + 3, 10);
    f[13] = static_cast<uint8_t>(crc >> 8);
    f[14] = static_cast<uint8_t>(crc);
    a.crc = AIR_Crc(a.tune, a.data, a.len);
    // The return slot: about 0.6 of the frame after the packet.
    const uint64_t period = x.period ? x.period : 9000;
    a.t_us = heard.t_us + period * 61 / 100;
    a.air_us = AIR_AirTime(a.tune, a.len);
    AIR_Answer(a);
}

void x_hear(const AirPacket &p)
{
    const uint64_t now = p.t_us + p.air_us;
    const Format &f = *x_format;
    const unsigned size = f.packet_len + 1u;
    const uint8_t *b = p.data;
    if (x.phase != Phase::Track) {
        const bool valid = p.len >= size && b[0] == f.packet_len && b[1] == 0x03 && b[2] == 0x01 && x_crc_ok(b, size);
        link_bind(x, p, now, valid);
        return;
    }
    if (!hears(p, f, x.hops[x_hop], x.offset))
        return;
    if (p.len < size || b[0] != f.packet_len || !x_crc_ok(b, size) || b[1] != x.id[0] || b[2] != x.id[1] ||
        b[3] != 0x02) {
        RX_Bad();
        return;
    }
    const uint8_t index = b[4] & 0x3F;
    x_skip = static_cast<uint8_t>(b[5] * 4 + (b[4] >> 6));
    if (index >= NUM_HOPS || x_skip == 0 || x_skip >= NUM_HOPS) {
        RX_Bad();
        return;
    }
    if (index != x_hop)
        x.misses = 1;  // no period from this one
    link_heard(x, p);
    if (b[7] == 0) {
        for (int k = 0; k < 4; k++) {
            const uint8_t *w = b + 9 + 3 * k;
            const uint16_t words[2] = {static_cast<uint16_t>(w[0] | (w[1] & 0x0F) << 8),
                                       static_cast<uint16_t>(w[1] >> 4 | w[2] << 4)};
            for (int j = 0; j < 2; j++) {
                // Word 2k + j of this half; bit 11 marks the upper half.
                const int ch = ((words[j] & 0x800) ? 8 : 0) + 2 * k + j;
                const uint16_t v = words[j] & 0x7FF;
                RX_SetServo(ch, static_cast<uint16_t>((2 * v + 2452) / 3), now);
            }
        }
    }
    RX_Decoded(now, p.rssi);
    x_answer(p);
    x_hop = static_cast<uint8_t>((index + x_skip) % NUM_HOPS);
}
}  // namespace

extern const RxModel RX_FRSKY_D8 = {"FrSky D8", d8_reset, d8_hear, d8_poll};
extern const RxModel RX_FRSKY_X = {"FrSky X", x_reset, x_hear, x_poll};

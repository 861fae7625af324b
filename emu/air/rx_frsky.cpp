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
    uint32_t rate;        // modem word
    uint8_t freq[3];      // nominal carrier, FREQ2..0
    int accept;           // half the filter, in offset steps
    uint8_t packet_len;   // length byte of data and bind packets
};
// D8: 31 kBaud 2-FSK (MDMCFG4 0xAA, MDMCFG3 0x39, MDMCFG2 0x11).
constexpr Format D8 = {0x0A3911, {0x5C, 0x76, 0x27}, 42, 0x11};

enum class Phase { TuneLow, TuneHigh, Collect, Track };

struct State {
    Phase phase;
    bool started;
    uint64_t sweep_start;
    int offset;  // the receiver's offset now, in FSCTRL0 steps
    int low;
    uint8_t id[2];
    uint8_t hops[50];
    uint16_t chunks;  // bit n: chunk 5n seen
    uint8_t counter;  // the counter expected next
    uint64_t last_packet;
    uint64_t period;
    int misses;
    uint8_t sequence;
    uint8_t last_rssi;
} d8;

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
    AirTune mine = t;
    mine.crc_len = 2;
    return t.crc_len == 2 && AIR_CrcGood(mine, p);
}

int sweep_offset(uint64_t now, int start, int step)
{
    const int64_t steps = static_cast<int64_t>((RX_Since(now, d8.sweep_start)) / SWEEP_STEP_US);
    // Wraps from +126 to -128 (a signed byte).
    int v = static_cast<int>((start + 128 + step * steps) % 256);
    if (v < 0)
        v += 256;
    return v - 128;
}

void d8_reset()
{
    memset(&d8, 0, sizeof d8);
    d8.phase = Phase::TuneLow;
}

void d8_poll(uint64_t now)
{
    if (!d8.started) {
        d8.started = true;
        d8.sweep_start = now;
    }
    if (d8.phase == Phase::TuneLow)
        d8.offset = sweep_offset(now, -124, 2);
    else if (d8.phase == Phase::TuneHigh)
        d8.offset = sweep_offset(now, 124, -2);
    if (d8.phase != Phase::Track)
        return;
    // Silence: step the counter as the transmitter does.
    const uint64_t period = d8.period ? d8.period : 9000;
    while (d8.misses < 4 && RX_Since(now, d8.last_packet) > period * (d8.misses + 1) + period / 2) {
        d8.misses++;
        if (d8.counter % 4 != 3)
            RX_Lost();
        d8.counter = static_cast<uint8_t>((d8.counter + 1) % 188);
    }
    if (RX_Since(now, d8.last_packet) >= FAILSAFE_US)
        RX_Failsafe(nullptr, now);  // hold
}

bool valid_bind(const AirPacket &p)
{
    return p.len >= 18 && p.data[0] == D8.packet_len && p.data[1] == 0x03 && p.data[2] == 0x01;
}

void d8_bind(const AirPacket &p, uint64_t now)
{
    if (!hears(p, D8, 0, d8.offset) || !valid_bind(p))
        return;
    switch (d8.phase) {
        case Phase::TuneLow:
            d8.low = d8.offset;
            d8.phase = Phase::TuneHigh;
            d8.sweep_start = now;
            d8.offset = 124;
            return;
        case Phase::TuneHigh:
            if (d8.low >= d8.offset) {  // the edges crossed: start over
                d8.phase = Phase::TuneLow;
                d8.sweep_start = now;
                return;
            }
            d8.offset = (d8.low + d8.offset) / 2;
            d8.phase = Phase::Collect;
            return;
        default: break;
    }
    const uint8_t k = p.data[5];
    if (k % 5 || k > 45)
        return;
    if (k == 0) {
        d8.id[0] = p.data[3];
        d8.id[1] = p.data[4];
    }
    for (int i = 0; i < 5; i++)
        d8.hops[k + i] = p.data[6 + i];
    d8.chunks |= static_cast<uint16_t>(1u << (k / 5));
    if (d8.chunks == 0x3FF) {
        d8.phase = Phase::Track;
        d8.counter = 0;
        d8.last_packet = now;
        d8.misses = 4;  // waits on the first hop for the transmitter
        RX_SetBound(true);
    }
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
        d8_bind(p, now);
        return;
    }
    const uint8_t listen = d8.hops[d8.counter % NUM_HOPS];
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
    if (d8.last_packet && now > d8.last_packet && d8.misses == 0) {
        const uint64_t gap = p.t_us - (d8.last_packet - p.air_us);
        if (gap < 30000)
            d8.period = gap;
    }
    for (int i = 0; i < 8; i++)
        RX_SetServo(i, us[i], now);
    d8.last_packet = now;
    d8.misses = 0;
    d8.last_rssi = p.rssi;
    RX_Decoded(now, p.rssi);
    if (b[3] % 4 == 2)
        d8_answer(p);
    d8.counter = static_cast<uint8_t>((b[3] + 1) % 188);
}
}  // namespace

extern const RxModel RX_FRSKY_D8 = {"FrSky D8", d8_reset, d8_hear, d8_poll};

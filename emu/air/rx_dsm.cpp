// A DSM2 / DSMX receiver.  Unbound it scans for the bind packet (SDR, the
// bind codes, no CRC), 11 ms per channel, two channels on each step; the
// bind gives the transmitter id, the channel count and DSM2 or DSMX.  It then
// sends its own bind answer for 5.5 s (the transmitter does not listen) and
// goes to data: DSMX hops over the 23 channels of the id, DSM2 searches its
// two channels.  Every packet alternates the CRC seed.  The first data
// packets after a bind carry the failsafe positions it keeps; after 1 s
// without a packet it goes to them.  After the second packet of a frame it
// answers with a telemetry frame on the same channel and codes.
#include <cstring>

#include "common/telemetry.h"
#include "emu/air/receiver.h"

namespace {
// The DSM PN codes: 5 rows (channel classes) of 9 columns.
constexpr uint8_t PN[5][9][8] = {{{0x03, 0xBC, 0x6E, 0x8A, 0xEF, 0xBD, 0xFE, 0xF8},
                                  {0x88, 0x17, 0x13, 0x3B, 0x2D, 0xBF, 0x06, 0xD6},
                                  {0xF1, 0x94, 0x30, 0x21, 0xA1, 0x1C, 0x88, 0xA9},
                                  {0xD0, 0xD2, 0x8E, 0xBC, 0x82, 0x2F, 0xE3, 0xB4},
                                  {0x8C, 0xFA, 0x47, 0x9B, 0x83, 0xA5, 0x66, 0xD0},
                                  {0x07, 0xBD, 0x9F, 0x26, 0xC8, 0x31, 0x0F, 0xB8},
                                  {0xEF, 0x03, 0x95, 0x89, 0xB4, 0x71, 0x61, 0x9D},
                                  {0x40, 0xBA, 0x97, 0xD5, 0x86, 0x4F, 0xCC, 0xD1},
                                  {0xD7, 0xA1, 0x54, 0xB1, 0x5E, 0x89, 0xAE, 0x86}},
                                 {{0x83, 0xF7, 0xA8, 0x2D, 0x7A, 0x44, 0x64, 0xD3},
                                  {0x3F, 0x2C, 0x4E, 0xAA, 0x71, 0x48, 0x7A, 0xC9},
                                  {0x17, 0xFF, 0x9E, 0x21, 0x36, 0x90, 0xC7, 0x82},
                                  {0xBC, 0x5D, 0x9A, 0x5B, 0xEE, 0x7F, 0x42, 0xEB},
                                  {0x24, 0xF5, 0xDD, 0xF8, 0x7A, 0x77, 0x74, 0xE7},
                                  {0x3D, 0x70, 0x7C, 0x94, 0xDC, 0x84, 0xAD, 0x95},
                                  {0x1E, 0x6A, 0xF0, 0x37, 0x52, 0x7B, 0x11, 0xD4},
                                  {0x62, 0xF5, 0x2B, 0xAA, 0xFC, 0x33, 0xBF, 0xAF},
                                  {0x40, 0x56, 0x32, 0xD9, 0x0F, 0xD9, 0x5D, 0x97}},
                                 {{0x40, 0x56, 0x32, 0xD9, 0x0F, 0xD9, 0x5D, 0x97},
                                  {0x8E, 0x4A, 0xD0, 0xA9, 0xA7, 0xFF, 0x20, 0xCA},
                                  {0x4C, 0x97, 0x9D, 0xBF, 0xB8, 0x3D, 0xB5, 0xBE},
                                  {0x0C, 0x5D, 0x24, 0x30, 0x9F, 0xCA, 0x6D, 0xBD},
                                  {0x50, 0x14, 0x33, 0xDE, 0xF1, 0x78, 0x95, 0xAD},
                                  {0x0C, 0x3C, 0xFA, 0xF9, 0xF0, 0xF2, 0x10, 0xC9},
                                  {0xF4, 0xDA, 0x06, 0xDB, 0xBF, 0x4E, 0x6F, 0xB3},
                                  {0x9E, 0x08, 0xD1, 0xAE, 0x59, 0x5E, 0xE8, 0xF0},
                                  {0xC0, 0x90, 0x8F, 0xBB, 0x7C, 0x8E, 0x2B, 0x8E}},
                                 {{0xC0, 0x90, 0x8F, 0xBB, 0x7C, 0x8E, 0x2B, 0x8E},
                                  {0x80, 0x69, 0x26, 0x80, 0x08, 0xF8, 0x49, 0xE7},
                                  {0x7D, 0x2D, 0x49, 0x54, 0xD0, 0x80, 0x40, 0xC1},
                                  {0xB6, 0xF2, 0xE6, 0x1B, 0x80, 0x5A, 0x36, 0xB4},
                                  {0x42, 0xAE, 0x9C, 0x1C, 0xDA, 0x67, 0x05, 0xF6},
                                  {0x9B, 0x75, 0xF7, 0xE0, 0x14, 0x8D, 0xB5, 0x80},
                                  {0xBF, 0x54, 0x98, 0xB9, 0xB7, 0x30, 0x5A, 0x88},
                                  {0x35, 0xD1, 0xFC, 0x97, 0x23, 0xD4, 0xC9, 0x88},
                                  {0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93}},
                                 {{0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93},
                                  {0xDC, 0x68, 0x08, 0x99, 0x97, 0xAE, 0xAF, 0x8C},
                                  {0xC3, 0x0E, 0x01, 0x16, 0x0E, 0x32, 0x06, 0xBA},
                                  {0xE0, 0x83, 0x01, 0xFA, 0xAB, 0x3E, 0x8F, 0xAC},
                                  {0x5C, 0xD5, 0x9C, 0xB8, 0x46, 0x9C, 0x7D, 0x84},
                                  {0xF1, 0xC6, 0xFE, 0x5C, 0x9D, 0xA5, 0x4F, 0xB7},
                                  {0x58, 0xB5, 0xB3, 0xDD, 0x0E, 0x28, 0xF1, 0xB0},
                                  {0x5F, 0x30, 0x3B, 0x56, 0x96, 0x45, 0xF4, 0xA1},
                                  {0x03, 0xBC, 0x6E, 0x8A, 0xEF, 0xBD, 0xFE, 0xF8}}};
// The SOP code a CYRF6936 powers up with: the bind is sent with it.
constexpr uint8_t BIND_SOP[8] = {0x17, 0xFF, 0x9E, 0x21, 0x36, 0x90, 0xC7, 0x82};

constexpr uint8_t RATE_SDR = 3, RATE_8DR = 1;
constexpr uint64_t BIND_DWELL_US = 11000;
constexpr uint64_t BIND_ANSWER_US = 5500000;  // its own bind packets, 502 x 11 ms
constexpr uint64_t HOP_TIMEOUT_US = 20000;    // longest gap between packets, and some
constexpr uint64_t ACQUIRE_DWELL_US = 30000;  // DSM2 search: more than a frame per channel
constexpr uint64_t FAILSAFE_US = 1000000;
constexpr int NUM_FREQ = 79;

enum class Phase { BindScan, BindAnswer, Acquire, Track };

struct State {
    Phase phase;
    uint64_t phase_start;
    uint64_t dwell_start;
    uint8_t scan_channel;
    uint8_t id[4];
    bool dsmx;
    uint8_t num_channels;
    uint8_t channels[23];
    uint8_t num_hops;  // 23 (DSMX) or the DSM2 channels found so far
    uint8_t hop;       // index of the channel listened on
    uint16_t seed;
    uint8_t sop_col, data_col;
    uint64_t last_packet;
    int timeouts;
    bool have_failsafe;
    uint16_t failsafe_us[RX_SERVOS];
    bool failsafe_taken;  // from the first data packet after the bind
    uint8_t telemetry_turn;
    uint16_t held_fades;
    bool started;
} s;

void dsmx_channels()
{
    const uint32_t id = ~(static_cast<uint32_t>(s.id[0]) << 24 | s.id[1] << 16 | s.id[2] << 8 | s.id[3]);
    uint32_t g = id;
    int count = 0, low = 0, mid = 0, high = 0;
    while (count < 23) {
        g = g * 0x0019660D + 0x3C6EF35F;
        const uint8_t c = static_cast<uint8_t>(((g >> 8) % 73) + 3);
        if ((c & 1) == (id & 1))
            continue;
        bool taken = false;
        for (int i = 0; i < count; i++)
            taken |= s.channels[i] == c;
        if (taken)
            continue;
        int *band = c < 28 ? &low : c < 52 ? &mid : &high;
        const int limit = c < 28 ? 8 : c < 52 ? 7 : 8;
        if (*band >= limit)
            continue;
        (*band)++;
        s.channels[count++] = c;
    }
}

AirTune bind_tune(uint8_t channel)
{
    AirTune t{};
    t.chip = AIR_CYRF;
    t.channel = channel;
    t.rate = RATE_SDR;
    t.addr_len = 8;
    memcpy(t.addr, BIND_SOP, 8);
    memcpy(t.code, PN[0][8], 8);
    memcpy(t.code + 8, PN[0][8], 8);
    t.crc_len = 0;
    return t;
}

AirTune data_tune(uint8_t channel, uint16_t seed)
{
    AirTune t{};
    t.chip = AIR_CYRF;
    t.channel = channel;
    t.rate = RATE_8DR;
    t.addr_len = 8;
    const int row = s.dsmx ? (channel - 2) % 5 : channel % 5;
    memcpy(t.addr, PN[row][s.sop_col], 8);
    memcpy(t.code, PN[row][s.data_col], 8);
    memcpy(t.code + 8, PN[row][s.data_col + 1], 8);
    t.crc_seed = seed;
    t.crc_len = 2;
    return t;
}

uint8_t listening_channel()
{
    switch (s.phase) {
        case Phase::BindScan: return s.scan_channel;
        case Phase::Acquire:
            return s.dsmx || s.num_hops == 0 ? (s.dsmx ? s.channels[s.hop] : s.scan_channel) : s.scan_channel;
        case Phase::Track: return s.channels[s.hop];
        default: return 0xFF;
    }
}

void go(Phase p, uint64_t now)
{
    s.phase = p;
    s.phase_start = now;
    s.dwell_start = now;
    s.timeouts = 0;
}

void reset()
{
    memset(&s, 0, sizeof s);
    s.phase = Phase::BindScan;
    s.scan_channel = 13;
}

void poll(uint64_t now)
{
    if (!s.started) {
        s.started = true;
        s.phase_start = s.dwell_start = now;
    }
    switch (s.phase) {
        case Phase::BindScan:
            while (RX_Since(now, s.dwell_start) >= BIND_DWELL_US) {
                s.dwell_start += BIND_DWELL_US;
                s.scan_channel = static_cast<uint8_t>((s.scan_channel + 2) % NUM_FREQ);
            }
            break;
        case Phase::BindAnswer:
            if (RX_Since(now, s.phase_start) >= BIND_ANSWER_US) {
                go(Phase::Acquire, now);
                s.scan_channel = 0;
                s.hop = 0;
            }
            break;
        case Phase::Acquire:
            // DSMX waits on one of its channels until the transmitter comes
            // by; DSM2 walks all channels for its two.
            while (RX_Since(now, s.dwell_start) >= ACQUIRE_DWELL_US) {
                s.dwell_start += ACQUIRE_DWELL_US;
                if (s.dsmx) {
                    s.hop = static_cast<uint8_t>((s.hop + 1) % 23);
                } else {
                    s.scan_channel = static_cast<uint8_t>((s.scan_channel + 1) % 80);
                }
            }
            break;
        case Phase::Track:
            // A missed packet: step on as the transmitter does; after three
            // in a row wait where we are for it to come by again.
            while (s.timeouts < 3 &&
                   RX_Since(now, s.last_packet) >= HOP_TIMEOUT_US * static_cast<uint64_t>(s.timeouts + 1)) {
                s.timeouts++;
                s.hop = static_cast<uint8_t>((s.hop + 1) % s.num_hops);
                RX_Lost();
            }
            break;
    }
    if (RX_Status().bound && s.last_packet && RX_Since(now, s.last_packet) >= FAILSAFE_US && s.phase == Phase::Track)
        RX_Failsafe(s.have_failsafe ? s.failsafe_us : nullptr, now);
}

bool check_bind(const uint8_t *b)
{
    for (int i = 0; i < 4; i++)
        if (b[i] != b[i + 4])
            return false;
    uint16_t s1 = 0x170;
    for (int i = 0; i < 8; i++)
        s1 = static_cast<uint16_t>(s1 + b[i]);
    if ((b[8] << 8 | b[9]) != s1)
        return false;
    uint16_t s2 = s1;
    for (int i = 8; i < 14; i++)
        s2 = static_cast<uint16_t>(s2 + b[i]);
    return (b[14] << 8 | b[15]) == s2;
}

void hear_bind(const AirPacket &p)
{
    if (p.t_us < s.dwell_start || p.t_us + p.air_us > s.dwell_start + BIND_DWELL_US)
        return;  // not wholly inside this dwell
    if (!AIR_Tuned(bind_tune(s.scan_channel), p) || p.len < 16 || !check_bind(p.data))
        return;
    const uint8_t *b = p.data;
    s.id[0] = static_cast<uint8_t>(~b[0]);
    s.id[1] = static_cast<uint8_t>(~b[1]);
    s.id[2] = static_cast<uint8_t>(~b[2]);
    s.id[3] = static_cast<uint8_t>(~b[3]);
    s.num_channels = b[11];
    s.dsmx = b[12] == 0xA2 || b[12] == 0xB2;
    s.seed = static_cast<uint16_t>(~(s.id[0] << 8 | s.id[1]));
    s.sop_col = static_cast<uint8_t>((s.id[0] + s.id[1] + s.id[2] + 2) & 7);
    s.data_col = static_cast<uint8_t>(7 - s.sop_col);
    if (s.dsmx) {
        dsmx_channels();
        s.num_hops = 23;
    } else {
        s.num_hops = 0;
    }
    s.failsafe_taken = false;
    s.have_failsafe = false;
    RX_SetBound(true);
    go(Phase::BindAnswer, p.t_us + p.air_us);
}

uint16_t pulse(uint16_t v)
{
    // 11-bit values 0..2047 and 10-bit 0..1023 both end 1100-1900 us for
    // +-100 % (1024 / 512 is the middle, 1500 us).
    return s.dsmx ? static_cast<uint16_t>(903 + (v * 583 + 500) / 1000)
                  : static_cast<uint16_t>(903 + (v * 1166 + 500) / 1000);
}

void answer(const AirPacket &heard, const AirTune &t)
{
    // A frame of the flight log, the temperature/RPM/voltage frame and the
    // current, in turn; values the pilot gave, else the receiver's own.
    AirPacket a{};
    a.tune = t;
    a.len = 16;
    uint16_t w[8];
    for (uint16_t &x : w)
        x = 0xFFFF;
    int32_t v;
    const RxStatus &st = RX_Status();
    switch (s.telemetry_turn++ % 3) {
        case 0:
            a.data[0] = 0x7F;
            for (int id = TELEM_DSM_FADESA; id <= TELEM_DSM_VOLT1; id++)
                if (RX_TelemetryValue(id, &v))
                    w[id] = static_cast<uint16_t>(v);
            if (w[TELEM_DSM_LOSS] == 0xFFFF)
                w[TELEM_DSM_LOSS] = static_cast<uint16_t>(st.lost);
            if (w[TELEM_DSM_FADESA] == 0xFFFF)
                w[TELEM_DSM_FADESA] = static_cast<uint16_t>(st.lost);
            if (w[TELEM_DSM_VOLT1] == 0xFFFF)
                w[TELEM_DSM_VOLT1] = 500;  // 5.00 V on the receiver's bus
            break;
        case 1:
            a.data[0] = 0x7E;
            if (RX_TelemetryValue(TELEM_DSM_RPM, &v) && v > 0)
                w[1] = static_cast<uint16_t>(60000000 / v);
            if (RX_TelemetryValue(TELEM_DSM_VOLT2, &v))
                w[2] = static_cast<uint16_t>(v);
            w[3] = 0x7FFF;
            if (RX_TelemetryValue(TELEM_DSM_TEMP, &v))
                w[3] = static_cast<uint16_t>((v * 9 + 160) / 5);  // sent in °F
            break;
        default:
            a.data[0] = 0x03;
            if (RX_TelemetryValue(TELEM_DSM_AMPS, &v))
                w[1] = static_cast<uint16_t>(v);
            break;
    }
    for (int i = 1; i < 8; i++) {
        a.data[2 * i] = static_cast<uint8_t>(w[i] >> 8);
        a.data[2 * i + 1] = static_cast<uint8_t>(w[i]);
    }
    a.crc = AIR_Crc(a.tune, a.data, a.len);
    a.t_us = heard.t_us + heard.air_us + 1500;  // inside the window the transmitter opens after its second packet
    a.air_us = AIR_AirTime(a.tune, a.len);
    AIR_Answer(a);
}

void decode(const AirPacket &p, uint64_t now)
{
    const uint8_t *b = p.data;
    for (int i = 0; i < 7; i++) {
        const uint16_t w = static_cast<uint16_t>(b[2 + 2 * i] << 8 | b[3 + 2 * i]);
        if (w == 0xFFFF)
            continue;
        const int c = s.dsmx ? (w >> 11) & 0x0F : (w >> 10) & 0x0F;
        const uint16_t v = s.dsmx ? (w & 0x7FF) : (w & 0x3FF);
        if (c >= RX_SERVOS)
            continue;
        const uint16_t us = pulse(v);
        RX_SetServo(c, us, now);
        if (!s.failsafe_taken) {
            s.failsafe_us[c] = us;
            s.have_failsafe = true;
        }
    }
}

void hear(const AirPacket &p)
{
    const uint64_t now = p.t_us + p.air_us;
    if (s.phase == Phase::BindScan) {
        hear_bind(p);
        return;
    }
    if (s.phase == Phase::BindAnswer)
        return;  // sending its bind answer: deaf
    const uint8_t ch = listening_channel();
    AirTune t = data_tune(ch, s.seed);
    if (!AIR_Tuned(t, p))
        return;
    // The seed alternates; a packet matches either.
    AirTune other = t;
    other.crc_seed = static_cast<uint16_t>(~s.seed);
    const bool good = AIR_CrcGood(t, p) || AIR_CrcGood(other, p);
    if (AIR_CrcGood(other, p))
        t = other;
    if (!good || p.len < 16) {
        RX_Bad();
        return;
    }
    const uint8_t want0 = s.dsmx ? s.id[2] : static_cast<uint8_t>(~s.id[2]);
    const uint8_t want1 = s.dsmx ? s.id[3] : static_cast<uint8_t>(~s.id[3]);
    if (p.data[0] != want0 || p.data[1] != want1) {
        RX_Bad();
        return;
    }
    if (s.phase == Phase::Acquire) {
        if (!s.dsmx) {
            // DSM2: keep each channel found, then alternate between the two.
            bool known = false;
            for (int i = 0; i < s.num_hops; i++)
                known |= s.channels[i] == ch;
            if (!known)
                s.channels[s.num_hops++] = ch;
            if (s.num_hops < 2) {
                s.dwell_start = now;
                s.scan_channel = static_cast<uint8_t>((ch + 1) % 80);
                return;
            }
            s.hop = s.channels[0] == ch ? 0 : 1;
        }
        go(Phase::Track, now);
    }
    s.last_packet = now;
    s.timeouts = 0;
    decode(p, now);
    s.failsafe_taken = true;
    RX_Decoded(now, p.rssi);
    // The second packet of a pair comes with the seed's complement when the
    // first had the seed; the answer follows the second (the transmitter
    // listens on its channel then).
    answer(p, t);
    s.hop = static_cast<uint8_t>((s.hop + 1) % s.num_hops);
}
}  // namespace

extern const RxModel RX_DSM2 = {"DSM", reset, hear, poll};
extern const RxModel RX_DSMX = {"DSM", reset, hear, poll};

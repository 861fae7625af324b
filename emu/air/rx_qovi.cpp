// A QOVI receiver on the CYRF6936 (8DR, CRC on).  Unbound it scans channels
// 4..79 (10 ms each) with SOP code 0 and CRC seed 0 for a bind packet (kind
// 0x0A): it learns the transmitter's whitening id (bytes 6..9), its id
// (13..15, whitened with it) and the three hop channels (3..5), and from
// the whitening id the bound SOP code and seed.  Every later packet is
// whitened: bytes 1..15 XOR the id bytes in turn; bytes 13..15 must give
// the transmitter id; byte 10's low bits count the packets left before the
// hop and bytes 11, 12 name the next two channels.  Data packets (0x0B..0x0D)
// carry four channels each as ±1600 (magnitude and a sign bit in byte 9),
// 1000..2000 µs; the beacons (0x07, 0x08) the failsafe positions, which it
// takes when nothing has come for a second.  In the three slots before a hop
// it answers with a telemetry packet (voltages and RPM, or temperatures).
#include <cstring>

#include "common/telemetry.h"
#include "emu/air/chips.h"
#include "emu/air/receiver.h"

namespace {
constexpr uint8_t SOP[10][8] = {
    {0x3C, 0x37, 0xCC, 0x91, 0xE2, 0xF8, 0xCC, 0x91}, {0x9B, 0xC5, 0xA1, 0x0F, 0xAD, 0x39, 0xA2, 0x0F},
    {0xEF, 0x64, 0xB0, 0x2A, 0xD2, 0x8F, 0xB1, 0x2A}, {0x66, 0xCD, 0x7C, 0x50, 0xDD, 0x26, 0x7C, 0x50},
    {0x5C, 0xE1, 0xF6, 0x44, 0xAD, 0x16, 0xF6, 0x44}, {0x5A, 0xCC, 0xAE, 0x46, 0xB6, 0x31, 0xAE, 0x46},
    {0xA1, 0x78, 0xDC, 0x3C, 0x9E, 0x82, 0xDC, 0x3C}, {0xB9, 0x8E, 0x19, 0x74, 0x6F, 0x65, 0x18, 0x74},
    {0xDF, 0xB1, 0xC0, 0x49, 0x62, 0xDF, 0xC1, 0x49}, {0x97, 0xE5, 0x14, 0x72, 0x7F, 0x1A, 0x14, 0x72}};
constexpr uint8_t RATE_8DR = 1;
constexpr uint64_t SCAN_DWELL_US = 10000;
constexpr uint64_t PERIOD_US = 2400;
constexpr uint64_t FAILSAFE_US = 1000000;

struct State {
    bool started, bound, bound_sop_seen;
    uint64_t dwell_start;
    uint8_t scan;
    uint8_t mfg[4];
    uint32_t id;
    uint8_t channel, next[2];
    int left;  // packets before the hop
    uint8_t sop_index;
    uint16_t seed;
    uint64_t last_packet;
    int misses;
    uint16_t failsafe[RX_SERVOS];
    bool have_failsafe;
    int turn;
} s;

AirTune tune(uint8_t channel, bool bound)
{
    AirTune t{};
    t.chip = AIR_CYRF;
    t.channel = channel;
    t.rate = RATE_8DR;
    t.addr_len = 8;
    memcpy(t.addr, SOP[bound ? s.sop_index : 0], 8);
    memcpy(t.code, CHIPS_CYRF_POWERUP_DATA_CODE, 16);
    t.crc_seed = bound ? s.seed : 0;
    t.crc_len = 2;
    return t;
}

void reset()
{
    memset(&s, 0, sizeof s);
    s.scan = 4;
}

void hop()
{
    const uint8_t to = s.next[0];
    s.next[0] = s.next[1];
    s.next[1] = s.channel;  // three channels in a ring
    s.channel = to;
    s.left = 3;
}

void poll(uint64_t now)
{
    if (!s.started) {
        s.started = true;
        s.dwell_start = now;
    }
    if (!s.bound) {
        while (RX_Since(now, s.dwell_start) >= SCAN_DWELL_US) {
            s.dwell_start += SCAN_DWELL_US;
            s.scan = static_cast<uint8_t>(s.scan >= 79 ? 4 : s.scan + 1);
        }
        return;
    }
    while (s.misses < 8 && RX_Since(now, s.last_packet) > PERIOD_US * (s.misses + 1) + PERIOD_US / 2) {
        s.misses++;
        RX_Lost();
        // The missed packet was the last before the hop: hop as it did.
        if (s.left == 0)
            hop();
        else
            s.left--;
    }
    if (RX_Since(now, s.last_packet) >= FAILSAFE_US)
        RX_Failsafe(s.have_failsafe ? s.failsafe : nullptr, now);
}

void unwhiten(uint8_t *b)
{
    for (int i = 0; i < 15; i++)
        b[i + 1] ^= s.mfg[i & 3];
}

void answer(const AirTune &t, uint64_t at)
{
    AirPacket a{};
    a.tune = t;
    a.len = 16;
    uint8_t *b = a.data;
    int32_t v;
    if (s.turn++ % 2 == 0) {
        b[0] = 0x30;
        const int ids[5] = {TELEM_QOVI_VOLT1, TELEM_QOVI_VOLT2, TELEM_QOVI_VOLT3, TELEM_QOVI_RPM1, TELEM_QOVI_RPM2};
        for (int i = 0; i < 5; i++)
            if (RX_TelemetryValue(ids[i], &v))
                b[1 + 2 * i] = static_cast<uint8_t>(i < 3 ? v : v / 120);
        if (!b[1])
            b[1] = 50;  // the receiver's own 5.0 V
    } else {
        b[0] = 0x31;
        for (int i = 0; i < 4; i++)
            b[1 + i] = RX_TelemetryValue(TELEM_QOVI_TEMP1 + i, &v) ? static_cast<uint8_t>(v) : 0xFF;
    }
    b[13] = static_cast<uint8_t>(s.id);
    b[14] = static_cast<uint8_t>(s.id >> 8);
    b[15] = static_cast<uint8_t>(s.id >> 16);
    for (int i = 0; i < 15; i++)  // whitened as the transmitter's
        b[i + 1] ^= s.mfg[i & 3];
    a.crc = AIR_Crc(t, a.data, a.len);
    a.t_us = at;
    a.air_us = AIR_AirTime(t, a.len);
    AIR_Answer(a);
}

void hear_bind(const AirPacket &p)
{
    const AirTune t = tune(s.scan, false);
    if (!AIR_Tuned(t, p) || !AIR_CrcGood(t, p) || p.len < 16 || (p.data[0] & 0x0F) != 0x0A)
        return;
    const uint8_t *b = p.data;
    memcpy(s.mfg, b + 6, 4);
    s.id = static_cast<uint32_t>((b[13] ^ s.mfg[0]) | (b[14] ^ s.mfg[1]) << 8 | (b[15] ^ s.mfg[2]) << 16);
    s.channel = b[3];
    s.next[0] = b[4];
    s.next[1] = b[5];
    s.left = b[10] & 3;
    const uint8_t pv = static_cast<uint8_t>(s.mfg[0] + (s.mfg[1] >> 6) + s.mfg[2]);
    s.seed = static_cast<uint16_t>((pv ? pv : 1) * 0x0101);
    s.sop_index = static_cast<uint8_t>(((4 * s.mfg[0] + s.mfg[1] + s.mfg[2]) & 0xFF) % 10);
    s.bound = true;
    s.last_packet = p.t_us;
    s.misses = 0;
    if (s.left == 0)
        hop();
    else
        s.left--;
    RX_SetBound(true);
}

void hear(const AirPacket &p)
{
    if (!s.bound) {
        hear_bind(p);
        return;
    }
    // Until the transmitter moves to the bound codes it may still send with
    // the bind codes (which may be the same SOP code, another seed).
    AirTune t = tune(s.channel, true);
    const bool bound_codes = AIR_Tuned(t, p) && AIR_CrcGood(t, p);
    if (bound_codes) {
        s.bound_sop_seen = true;
    } else if (!s.bound_sop_seen) {
        t = tune(s.channel, false);
        if (!AIR_Tuned(t, p))
            return;
    } else if (!AIR_Tuned(t, p)) {
        return;
    }
    uint8_t b[16];
    memcpy(b, p.data, 16);
    const bool whitened = (b[0] & 0x0F) != 0x0A;
    if (whitened)
        unwhiten(b);
    else
        for (int i = 0; i < 3; i++)
            b[13 + i] ^= s.mfg[i];
    const uint32_t id = static_cast<uint32_t>(b[13] | b[14] << 8 | b[15] << 16);
    if (!AIR_CrcGood(t, p) || p.len < 16 || id != s.id) {
        RX_Bad();
        return;
    }
    const uint64_t now = p.t_us + p.air_us;
    const uint8_t kind = b[0] & 0x0F;
    if (kind >= 0x0B && kind <= 0x0D) {
        for (int i = 0; i < 4; i++) {
            const int v = b[1 + 2 * i] | b[2 + 2 * i] << 8;
            const int sv = (b[9] & (0x80 >> i)) ? -v : v;
            RX_SetServo(4 * (kind - 0x0B) + i, static_cast<uint16_t>(1500 + sv * 500 / 1600), now);
        }
    } else if (kind == 0x07 || kind == 0x08) {
        const int n = kind == 0x07 ? 8 : 4;
        for (int i = 0; i < n; i++) {
            const int servo = (kind == 0x07 ? 0 : 8) + i;
            if (b[9] & (0x80 >> i)) {
                s.failsafe[servo] = static_cast<uint16_t>(1500 + static_cast<int8_t>(b[1 + i]) * 5);
                s.have_failsafe = true;
            } else if (!s.failsafe[servo]) {
                s.failsafe[servo] = RX_Status().servo_us[servo];
            }
        }
    }
    s.last_packet = p.t_us;
    s.misses = 0;
    s.next[0] = b[11];
    s.next[1] = b[12];
    const int left = b[10] & 3;
    RX_Decoded(now, p.rssi);
    if (left > 0) {
        s.left = left - 1;
        if (s.bound_sop_seen)
            answer(t, p.t_us + 1300);  // the transmitter listens after it
    } else {
        hop();
    }
}
}  // namespace

extern const RxModel RX_QOVI = {"QOVI", reset, hear, poll};

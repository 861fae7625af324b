// A Bayang receiver: an XN297 at 1 Mbit/s, 15-byte payloads.  Unbound it
// listens on channel 0 with the all-zero address for a bind packet (0xA1 …
// 0xA4, sum in byte 14), which gives the data address (bytes 1..5) and the
// 4 hop channels (6..9).  Data packets (0xA5 / 0xA6) carry the sticks as
// 10-bit values (aileron and rudder run from 1023 down to 0) and switch
// bits; it hops after every packet and after 1.5 periods of silence.  With
// telemetry announced in the bind byte it answers each packet with a 0x85
// frame (voltages and link counts) while the transmitter listens after it.
// One second without a packet: hold.
#include <cstring>

#include "common/telemetry.h"
#include "emu/air/receiver.h"
#include "emu/air/xn297.h"

namespace {
constexpr uint8_t LEN = 15;
constexpr uint64_t FAILSAFE_US = 1000000;
constexpr uint8_t BIND_ADDR[5] = {0, 0, 0, 0, 0};

struct State {
    bool bound;
    uint8_t addr[5];
    uint8_t hops[4];
    uint8_t hop;
    bool telemetry, analog;
    uint64_t last_packet;
    uint64_t period;
    int misses;
} s;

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
        s.hop = (s.hop + 1) & 3;
        RX_Lost();
    }
    if (RX_Since(now, s.last_packet) >= FAILSAFE_US)
        RX_Failsafe(nullptr, now);
}

bool sum_ok(const uint8_t *b)
{
    uint8_t sum = 0;
    for (int i = 0; i < 14; i++)
        sum = static_cast<uint8_t>(sum + b[i]);
    return sum == b[14];
}

uint16_t ten_bits(const uint8_t *b)
{
    return static_cast<uint16_t>((b[0] & 3) << 8 | b[1]);
}

uint16_t us_of(uint16_t v, bool reversed)
{
    if (reversed)
        v = static_cast<uint16_t>(1023 - v);
    return static_cast<uint16_t>(1000 + (v * 1000 + 511) / 1023);
}

void answer(const AirPacket &heard, uint8_t channel)
{
    uint8_t t[LEN] = {};
    int32_t v;
    const int32_t volt1 = RX_TelemetryValue(TELEM_DSM_VOLT1, &v) ? v : 412;
    const int32_t volt2 = RX_TelemetryValue(TELEM_DSM_VOLT2, &v) ? v : 0;
    t[0] = 0x85;
    t[3] = static_cast<uint8_t>((volt1 >> 8) & 7);
    t[4] = static_cast<uint8_t>(volt1);
    t[5] = static_cast<uint8_t>((volt2 >> 8) & 7);
    t[6] = static_cast<uint8_t>(volt2);
    t[7] = static_cast<uint8_t>((RX_TelemetryValue(TELEM_DSM_HOLDS, &v) ? v : 0) / 2);
    const uint32_t lost = RX_TelemetryValue(TELEM_DSM_FADESA, &v) ? static_cast<uint32_t>(v) : RX_Status().lost;
    t[8] = static_cast<uint8_t>((lost >> 8) & 0x3F);  // kind 0: FadesA
    t[9] = static_cast<uint8_t>(lost);
    uint8_t sum = 0;
    for (int i = 0; i < 14; i++)
        sum = static_cast<uint8_t>(sum + t[i]);
    t[14] = sum;
    AirPacket a;
    XN297_Build(channel, s.addr, 5, t, LEN, &a);
    a.t_us = heard.t_us + heard.air_us + 150;
    AIR_Answer(a);
}

void hear(const AirPacket &p)
{
    const uint64_t now = p.t_us + p.air_us;
    uint8_t b[LEN];
    bool damaged;
    if (!s.bound) {
        if (p.tune.channel != 0 || !XN297_Hear(p, BIND_ADDR, 5, LEN, b, &damaged))
            return;
        if (b[0] < 0xA1 || b[0] > 0xA4 || !sum_ok(b))
            return;
        memcpy(s.addr, b + 1, 5);
        memcpy(s.hops, b + 6, 4);
        s.telemetry = b[0] == 0xA1 || b[0] == 0xA3;
        s.analog = b[0] == 0xA1 || b[0] == 0xA2;
        s.bound = true;
        s.hop = 0;
        s.misses = 3;
        s.last_packet = now;
        RX_SetBound(true);
        return;
    }
    if (p.tune.channel != s.hops[s.hop])
        return;
    if (!XN297_Hear(p, s.addr, 5, LEN, b, &damaged)) {
        if (damaged)
            RX_Bad();
        return;
    }
    if ((b[0] != 0xA5 && b[0] != 0xA6) || !sum_ok(b)) {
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
    RX_SetServo(0, us_of(ten_bits(b + 4), true), now);
    RX_SetServo(1, us_of(ten_bits(b + 6), false), now);
    RX_SetServo(2, us_of(ten_bits(b + 8), false), now);
    RX_SetServo(3, us_of(ten_bits(b + 10), true), now);
    struct Flag {
        int servo, byte;
        uint8_t mask;
    };
    static constexpr Flag FLAGS[] = {{4, 3, 0x80}, {5, 2, 0x08}, {6, 2, 0x20},  {7, 2, 0x10},
                                     {8, 2, 0x02}, {9, 2, 0x01}, {10, 3, 0x20}, {11, 3, 0x04}};
    for (const Flag &f : FLAGS)
        RX_SetServo(f.servo, (b[f.byte] & f.mask) ? 2000 : 1000, now);
    if (s.analog) {
        RX_SetServo(12, static_cast<uint16_t>(1000 + b[1] * 1000 / 255), now);
        RX_SetServo(13, static_cast<uint16_t>(1000 + b[13] * 1000 / 255), now);
    }
    s.last_packet = now;
    s.misses = 0;
    RX_Decoded(now, p.rssi);
    if (s.telemetry)
        answer(p, p.tune.channel);
    s.hop = (s.hop + 1) & 3;
}
}  // namespace

extern const RxModel RX_BAYANG = {"Bayang", reset, hear, poll};

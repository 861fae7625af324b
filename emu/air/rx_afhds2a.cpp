// Two A7105 receivers with a bind handshake.
//
// AFHDS-2A: chip id 0x5475C52A, 38-byte packets with CRC.  Unbound it
// listens on bind channel 0x8C for the 0xBB packet (transmitter id in bytes
// 1..4, 16 hop channels in 11..26) and answers each with 0xBC carrying its
// own id (5..8) and byte 9 = 1, "bound"; it flies on the transmitter's
// packets with both ids (0x58 sticks: 14 channels in µs, low byte first;
// 0x56 failsafe positions, 0xFFFF = hold; 0xAA settings), hopping after each;
// after every data packet it answers with a 0xAA sensor frame (receiver
// voltage, RSSI, LQI).  One second without a packet: the failsafe positions.
//
// Hubsan (H107): chip id 0x55201041 for the handshake, one RF channel of 20,
// 30 … 130, 16-byte packets adding up to 0.  It answers the bind codes 1 and
// 3 with the code + 1 and the session id (bytes 2..5), moves to the session
// id as its chip id, and answers code 9 with byte 1 = 9; then data packets
// (0x20) give throttle (byte 2), rudder (NOT byte 4), elevator (NOT byte 6)
// and aileron (byte 8) as 0..255, and every fourth an 0xE7 battery frame.
#include <cstring>

#include "common/telemetry.h"
#include "emu/air/receiver.h"

namespace {
constexpr uint64_t FAILSAFE_US = 1000000;

AirTune a7105(uint8_t channel, const uint8_t *id, uint8_t rate)
{
    AirTune t{};
    t.chip = AIR_A7105;
    t.channel = channel;
    t.rate = rate;
    t.addr_len = 4;
    memcpy(t.addr, id, 4);
    t.crc_len = 2;
    return t;
}

void send(const AirTune &t, const uint8_t *data, uint8_t len, uint64_t at)
{
    AirPacket a{};
    a.tune = t;
    a.len = len;
    memcpy(a.data, data, len);
    a.crc = AIR_Crc(t, a.data, len);
    a.t_us = at;
    a.air_us = AIR_AirTime(t, len);
    AIR_Answer(a);
}

// ---- AFHDS-2A ---------------------------------------------------------------------------
constexpr uint8_t A2_ID[4] = {0x54, 0x75, 0xC5, 0x2A};
constexpr uint8_t A2_BIND_CHANNEL = 0x8C;
constexpr uint8_t A2_LEN = 38;
constexpr uint8_t A2_RXID[4] = {0x3D, 0x91, 0x07, 0xE2};  // this receiver's id
constexpr uint64_t A2_PERIOD_US = 3850;

struct A2 {
    bool bound;
    uint8_t txid[4];
    uint8_t hops[16];
    uint8_t hop;
    uint64_t last_packet;
    int misses;
    uint16_t failsafe[RX_SERVOS];
    bool have_failsafe;
} a2;

void a2_reset()
{
    memset(&a2, 0, sizeof a2);
}

void a2_poll(uint64_t now)
{
    if (!a2.bound)
        return;
    while (a2.misses < 3 && RX_Since(now, a2.last_packet) > A2_PERIOD_US * (a2.misses + 1) + A2_PERIOD_US / 2) {
        a2.misses++;
        a2.hop = (a2.hop + 1) & 15;
        RX_Lost();
    }
    if (RX_Since(now, a2.last_packet) >= FAILSAFE_US)
        RX_Failsafe(a2.have_failsafe ? a2.failsafe : nullptr, now);
}

void a2_answer_telemetry(const AirTune &t, uint64_t at)
{
    uint8_t f[A2_LEN];
    memset(f, 0xFF, sizeof f);
    f[0] = 0xAA;
    memcpy(f + 1, a2.txid, 4);
    memcpy(f + 5, A2_RXID, 4);
    int32_t v;
    const int32_t volt = RX_TelemetryValue(TELEM_FRSKY_VOLT1, &v) ? v : 512;  // 5.12 V
    const int32_t rssi = RX_TelemetryValue(TELEM_FRSKY_RSSI, &v) ? v : RX_Status().rssi;
    const int32_t lqi = RX_TelemetryValue(TELEM_FRSKY_LQI, &v) ? v : 100;
    const uint8_t entries[12] = {0x00, 0x00, static_cast<uint8_t>(volt),      static_cast<uint8_t>(volt >> 8),
                                 0xFC, 0x00, static_cast<uint8_t>(rssi),      0x00,
                                 0xFE, 0x00, static_cast<uint8_t>(100 - lqi), 0x00};
    memcpy(f + 9, entries, sizeof entries);
    send(t, f, A2_LEN, at);
}

void a2_hear(const AirPacket &p)
{
    const uint64_t now = p.t_us + p.air_us;
    const uint8_t *b = p.data;
    if (!a2.bound) {
        const AirTune t = a7105(A2_BIND_CHANNEL, A2_ID, 0);
        if (!AIR_Tuned(t, p) || !AIR_CrcGood(t, p) || p.len < A2_LEN || (b[0] != 0xBB && b[0] != 0xBC))
            return;
        memcpy(a2.txid, b + 1, 4);
        if (b[0] == 0xBB)
            memcpy(a2.hops, b + 11, 16);
        uint8_t r[A2_LEN];
        memcpy(r, b, A2_LEN);
        r[0] = 0xBC;
        memcpy(r + 5, A2_RXID, 4);
        r[9] = 0x01;
        send(t, r, A2_LEN, p.t_us + 2000);
        a2.bound = true;
        a2.hop = 1;  // the first data packet goes on hop 1
        a2.misses = 3;
        a2.last_packet = now;
        RX_SetBound(true);
        return;
    }
    const AirTune t = a7105(a2.hops[a2.hop], A2_ID, 0);
    if (!AIR_Tuned(t, p))
        return;
    if (!AIR_CrcGood(t, p) || p.len < A2_LEN || memcmp(b + 1, a2.txid, 4) != 0 || memcmp(b + 5, A2_RXID, 4) != 0) {
        RX_Bad();
        return;
    }
    if (b[0] == 0x58) {
        for (int i = 0; i < 14; i++)
            RX_SetServo(i, static_cast<uint16_t>(b[9 + 2 * i] | b[10 + 2 * i] << 8), now);
    } else if (b[0] == 0x56) {
        for (int i = 0; i < 14; i++) {
            const uint16_t w = static_cast<uint16_t>(b[9 + 2 * i] | b[10 + 2 * i] << 8);
            a2.failsafe[i] = w == 0xFFFF ? RX_Status().servo_us[i] : w;
            a2.have_failsafe |= w != 0xFFFF;
        }
    } else if (b[0] != 0xAA) {
        RX_Bad();
        return;
    }
    a2.last_packet = now;
    a2.misses = 0;
    RX_Decoded(now, p.rssi);
    a2_answer_telemetry(t, p.t_us + 2000);
    a2.hop = (a2.hop + 1) & 15;
}

// ---- Hubsan ----------------------------------------------------------------------------
constexpr uint8_t HUB_ID[4] = {0x55, 0x20, 0x10, 0x41};
constexpr uint8_t HUB_RATE = 0x04;
constexpr uint8_t HUB_CHANNELS[12] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130};
constexpr uint64_t HUB_DWELL_US = 25000;
constexpr uint64_t HUB_PERIOD_US = 10000;

struct Hub {
    enum Phase { Scan, Handshake, Data } phase;
    bool started;
    uint64_t dwell_start;
    int scan;
    uint8_t channel;
    uint8_t id[4];  // chip id now: the handshake id, then the session id
    uint64_t last_packet;
    uint32_t packets;
} hub;

void hub_reset()
{
    memset(&hub, 0, sizeof hub);
    memcpy(hub.id, HUB_ID, 4);
}

void hub_poll(uint64_t now)
{
    if (!hub.started) {
        hub.started = true;
        hub.dwell_start = now;
    }
    if (hub.phase == Hub::Scan) {
        while (RX_Since(now, hub.dwell_start) >= HUB_DWELL_US) {
            hub.dwell_start += HUB_DWELL_US;
            hub.scan = (hub.scan + 1) % 12;
        }
        hub.channel = HUB_CHANNELS[hub.scan];
        return;
    }
    if (hub.phase == Hub::Data && RX_Since(now, hub.last_packet) >= FAILSAFE_US) {
        // Motors off, the rest held.
        uint16_t fs[RX_SERVOS];
        memcpy(fs, RX_Status().servo_us, sizeof fs);
        fs[2] = 1000;
        RX_Failsafe(fs, now);
    }
}

bool sums_to_zero(const uint8_t *b)
{
    uint8_t sum = 0;
    for (int i = 0; i < 16; i++)
        sum = static_cast<uint8_t>(sum + b[i]);
    return sum == 0;
}

void seal(uint8_t *b)
{
    uint8_t sum = 0;
    for (int i = 0; i < 15; i++)
        sum = static_cast<uint8_t>(sum + b[i]);
    b[15] = static_cast<uint8_t>(256 - sum);
}

uint16_t hub_us(uint8_t b)
{
    return static_cast<uint16_t>(1000 + (b * 1000 + 128) / 256);
}

void hub_hear(const AirPacket &p)
{
    const uint64_t now = p.t_us + p.air_us;
    const AirTune t = a7105(hub.channel, hub.id, HUB_RATE);
    if (!AIR_Tuned(t, p))
        return;
    const uint8_t *b = p.data;
    if (!AIR_CrcGood(t, p) || p.len < 16 || !sums_to_zero(b)) {
        RX_Bad();
        return;
    }
    const bool bind = b[0] == 1 || b[0] == 3 || b[0] == 9;
    if (bind && hub.phase != Hub::Data) {
        hub.phase = Hub::Handshake;
        uint8_t r[16];
        memcpy(r, b, 16);
        r[0] = static_cast<uint8_t>(b[0] + 1);
        if (b[0] == 9)
            r[1] = 9;
        seal(r);
        send(t, r, 16, p.t_us + 3500);
        if (b[0] == 3)  // from now on the session id is the chip id
            memcpy(hub.id, b + 2, 4);
        if (b[0] == 9) {
            hub.phase = Hub::Data;
            hub.last_packet = now;
            RX_SetBound(true);
        }
        return;
    }
    if (hub.phase != Hub::Data || (b[0] != 0x20 && b[0] != 0x40))
        return;
    if (b[0] == 0x20) {
        RX_SetServo(0, hub_us(b[8]), now);
        RX_SetServo(1, hub_us(static_cast<uint8_t>(~b[6])), now);
        RX_SetServo(2, hub_us(b[2]), now);
        RX_SetServo(3, hub_us(static_cast<uint8_t>(~b[4])), now);
        RX_SetServo(4, (b[9] & 0x04) ? 2000 : 1000, now);
        RX_SetServo(5, (b[9] & 0x08) ? 2000 : 1000, now);
        RX_SetServo(7, (b[9] & 0x01) ? 2000 : 1000, now);
    }
    // Every fifth packet goes to the video channel: a gap of two periods is
    // the rhythm, a longer one a loss.
    if (hub.last_packet && RX_Since(p.t_us, hub.last_packet) > 2 * HUB_PERIOD_US + HUB_PERIOD_US / 2)
        RX_Lost(static_cast<uint32_t>(RX_Since(p.t_us, hub.last_packet) / HUB_PERIOD_US - 1));
    hub.last_packet = now;
    RX_Decoded(now, p.rssi);
    if (++hub.packets % 4 == 0) {
        uint8_t r[16] = {};
        r[0] = 0xE7;
        int32_t v;
        r[13] = static_cast<uint8_t>(RX_TelemetryValue(TELEM_QOVI_VOLT1, &v) ? v : 42);  // 4.2 V
        seal(r);
        send(t, r, 16, p.t_us + 4000);  // the transmitter listens from 3 ms after its packet
    }
}
}  // namespace

extern const RxModel RX_AFHDS2A = {"AFHDS-2A", a2_reset, a2_hear, a2_poll};
extern const RxModel RX_HUBSAN = {"Hubsan", hub_reset, hub_hear, hub_poll};

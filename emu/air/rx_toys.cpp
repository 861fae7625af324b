// Receivers of three plain nRF24L01 toy formats (2-byte CRC, 5-byte
// address, static payloads, no acknowledgements).
//
// V202: address 68 68 68 88 66 (as sent), 16 bytes, 1 Mbit/s (250 kbit/s
// with the model's "250kbps").  Unbound it walks the 16 channels of table row
// 0, one step a millisecond and after every packet, for a packet with byte 14
// = 0xC0; its bytes 7..9 are the id, whose sum picks the row and the offset
// of the 16 hop channels.  Data: throttle 0..255, the other sticks sign and
// magnitude (bit 7: the 2000 side), flags in bytes 14 and 10; it steps after
// every packet, before the first data packet also after 1 ms, then after
// 10 ms of silence.
//
// SymaX: 250 kbit/s, 10 bytes.  Unbound on channel 0x4B with AF AE AD AC AB:
// the bind packet (AA AA AA in bytes 5..7) gives the data address, whose
// first register byte picks the 4 hop channels; two packets per channel.
// X5C (the model's "SymaX5C"): 1 Mbit/s, 16 bytes on 6D 6A 73 73 73 … as
// sent, no bind, 15 fixed channels.  Sticks sign and magnitude with bit 7 on
// the 1000 side.
//
// KN: bind on 0x53 at 1 Mbit/s with 4B 5A 44 4E 4B: "KNDZ", the id, the four
// hop channels and the data rate; data on the id + 0x4B, one packet per
// channel, 10-bit sticks high byte first, flags in byte 12.  Taking the bind
// it tunes to RF channel 0 first and waits there for a data packet.
//
// All hold their outputs after a second without packets.
#include <cstring>

#include "config/model.h"
#include "emu/air/receiver.h"

namespace {
constexpr uint64_t FAILSAFE_US = 1000000;

AirTune nrf(uint8_t channel, uint8_t rate, const uint8_t *air_addr)
{
    AirTune t{};
    t.chip = AIR_NRF24;
    t.channel = channel;
    t.rate = rate;  // 0: 1 Mbit/s, 2: 250 kbit/s
    t.addr_len = 5;
    memcpy(t.addr, air_addr, 5);
    t.crc_len = 2;
    return t;
}

// The packet's payload when it is for this tuning (address, CRC, length).
bool take(const AirPacket &p, const AirTune &t, uint8_t len, uint8_t *out, bool *damaged)
{
    *damaged = false;
    if (!AIR_Tuned(t, p))
        return false;
    if (!AIR_CrcGood(t, p) || p.len < len) {
        *damaged = true;
        return false;
    }
    memcpy(out, p.data, len);
    return true;
}

uint16_t flag(bool on)
{
    return on ? 2000 : 1000;
}

// ---- V202 -------------------------------------------------------------------------
constexpr uint8_t V202_ADDR[5] = {0x68, 0x68, 0x68, 0x88, 0x66};
constexpr uint8_t V202_ROWS[4][16] = {
    {0x27, 0x1B, 0x39, 0x28, 0x24, 0x22, 0x2E, 0x36, 0x19, 0x21, 0x29, 0x14, 0x1E, 0x12, 0x2D, 0x18},
    {0x2E, 0x33, 0x25, 0x38, 0x19, 0x12, 0x18, 0x16, 0x2A, 0x1C, 0x1F, 0x37, 0x2F, 0x23, 0x34, 0x10},
    {0x11, 0x1A, 0x35, 0x24, 0x28, 0x18, 0x25, 0x2A, 0x32, 0x2C, 0x14, 0x27, 0x36, 0x34, 0x1C, 0x17},
    {0x22, 0x27, 0x17, 0x39, 0x34, 0x28, 0x2B, 0x1D, 0x18, 0x2A, 0x21, 0x38, 0x10, 0x26, 0x20, 0x1F}};

struct V202 {
    bool started, bound, data_seen;
    uint8_t id[3];
    uint8_t hops[16];
    uint8_t hop;
    uint64_t last_step;  // the last step of the channel (packet or time-out)
    uint64_t last_packet;
} v;

uint8_t v202_rate()
{
    return Model.proto_opts[2] == 1 ? 2 : 0;  // "250kbps"
}

void v202_reset()
{
    memset(&v, 0, sizeof v);
}

void v202_poll(uint64_t now)
{
    if (!v.started) {
        v.started = true;
        v.last_step = now;
    }
    const uint64_t step = v.data_seen ? 10000 : 1000;
    while (RX_Since(now, v.last_step) >= step) {
        v.last_step += step;
        v.hop = (v.hop + 1) & 15;
        if (v.data_seen)
            RX_Lost();
    }
    if (v.data_seen && RX_Since(now, v.last_packet) >= FAILSAFE_US)
        RX_Failsafe(nullptr, now);
}

uint16_t v202_stick(uint8_t b)
{
    const int m = b & 0x7F;
    return static_cast<uint16_t>((b & 0x80) ? 1501 + m * 499 / 127 : 1498 - m * 498 / 127);
}

void v202_hear(const AirPacket &p)
{
    const uint8_t channel = v.bound ? v.hops[v.hop] : V202_ROWS[0][v.hop];
    uint8_t b[16];
    bool damaged;
    if (!take(p, nrf(channel, v202_rate(), V202_ADDR), 16, b, &damaged)) {
        if (damaged && v.bound)
            RX_Bad();
        return;
    }
    const uint64_t now = p.t_us + p.air_us;
    const bool bind = (b[14] & 0xC0) == 0xC0;
    v.last_step = p.t_us;
    v.hop = (v.hop + 1) & 15;
    if (!v.bound) {
        if (!bind)
            return;
        memcpy(v.id, b + 7, 3);
        const uint8_t sum = static_cast<uint8_t>(v.id[0] + v.id[1] + v.id[2]);
        const uint8_t *row = V202_ROWS[sum & 3];
        const int inc = (sum >> 2) & 7;
        for (int i = 0; i < 16; i++) {
            int c = row[i] + inc;
            if ((c & 0x0F) == 0)
                c -= 3;
            v.hops[i] = static_cast<uint8_t>(c);
        }
        v.bound = true;
        v.hop = 0;
        RX_SetBound(true);
        return;
    }
    if (bind)
        return;
    if (memcmp(b + 7, v.id, 3) != 0) {
        RX_Bad();
        return;
    }
    v.data_seen = true;
    v.last_packet = p.t_us;
    RX_SetServo(0, v202_stick(b[3]), now);
    RX_SetServo(1, v202_stick(b[2]), now);
    RX_SetServo(2, static_cast<uint16_t>(1000 + b[0] * 1000 / 255), now);
    RX_SetServo(3, v202_stick(b[1]), now);
    RX_SetServo(4, flag(b[14] & 0x10), now);
    RX_SetServo(5, flag(b[14] & 0x04), now);
    RX_SetServo(6, flag(b[14] & 0x01), now);
    RX_SetServo(7, flag(b[14] & 0x02), now);
    RX_SetServo(8, flag(b[10] & 0x02), now);
    RX_SetServo(9, flag(b[10] & 0x08), now);
    RX_SetServo(10, flag(b[10] & 0x20), now);
    RX_Decoded(now, p.rssi);
}

// ---- SymaX / X5C --------------------------------------------------------------------
constexpr uint8_t SYMA_BIND_ADDR[5] = {0xAF, 0xAE, 0xAD, 0xAC, 0xAB};
constexpr uint8_t SYMA_BIND_CHANNEL = 0x4B;
constexpr uint8_t X5C_ADDR[5] = {0x73, 0x73, 0x73, 0x6A, 0x6D};
constexpr uint8_t X5C_HOPS[15] = {0x1D, 0x2F, 0x26, 0x3D, 0x15, 0x2B, 0x25, 0x24,
                                  0x27, 0x2C, 0x1C, 0x3E, 0x39, 0x2D, 0x22};
constexpr uint64_t SYMA_SILENCE_US = 10000;

struct Syma {
    bool x5c;
    bool started, bound;
    uint8_t addr[5];  // as sent
    uint8_t hops[15];
    int num_hops;
    int hop;
    int count;         // packets taken on this channel
    int silent_steps;  // silences counted (a move every second one)
    uint64_t last_step;
    uint64_t last_packet;
} sy;

void syma_reset()
{
    memset(&sy, 0, sizeof sy);
    sy.x5c = Model.proto_opts[0] == 1;  // "SymaX5C"
    if (sy.x5c) {                       // no bind: straight to data
        memcpy(sy.addr, X5C_ADDR, 5);
        memcpy(sy.hops, X5C_HOPS, 15);
        sy.num_hops = 15;
        sy.bound = true;
        RX_SetBound(true);
    }
}

void syma_poll(uint64_t now)
{
    if (!sy.started) {
        sy.started = true;
        sy.last_step = now;
    }
    if (!sy.bound)
        return;
    while (RX_Since(now, sy.last_step) >= SYMA_SILENCE_US) {
        sy.last_step += SYMA_SILENCE_US;
        if (++sy.silent_steps % 2 == 0) {
            sy.hop = (sy.hop + 1) % sy.num_hops;
            sy.count = 0;
            if (sy.last_packet)
                RX_Lost();
        }
    }
    if (sy.last_packet && RX_Since(now, sy.last_packet) >= FAILSAFE_US)
        RX_Failsafe(nullptr, now);
}

uint16_t syma_stick(uint8_t b)
{
    const int m = b & 0x7F;
    return static_cast<uint16_t>((b & 0x80) ? 1500 - m * 1000 / 254 : 1500 + m * 1000 / 254);
}

void syma_hops(uint8_t a0)
{
    int c = a0 & 0x1F;
    if (c == 6)
        c = 7;
    const uint8_t t16[4] = {0x31, 0x11, 0x48, 0x28}, t1e[4] = {0x21, 0x41, 0x18, 0x38};
    for (int i = 0; i < 4; i++) {
        int ch;
        if (c == 0x16)
            ch = t16[i];
        else if (c == 0x1E)
            ch = t1e[i];
        else if (c < 0x10)
            ch = c + 0x0A + 0x10 * i;
        else if (c < 0x18)
            ch = c + (i == 0 ? 0x1A : i == 1 ? -0x06 : i == 2 ? 0x32 : 0x12);
        else
            ch = c + (i == 0 ? 0x02 : i == 1 ? 0x22 : i == 2 ? -0x06 : 0x1A);
        sy.hops[i] = static_cast<uint8_t>(ch);
    }
    sy.num_hops = 4;
}

void syma_hear(const AirPacket &p)
{
    const uint64_t now = p.t_us + p.air_us;
    uint8_t b[16];
    bool damaged;
    if (!sy.bound) {
        if (!take(p, nrf(SYMA_BIND_CHANNEL, 2, SYMA_BIND_ADDR), 10, b, &damaged))
            return;
        if (b[5] != 0xAA || b[6] != 0xAA || b[7] != 0xAA)
            return;
        memcpy(sy.addr, b, 5);  // the data address as sent: a4 … a0
        syma_hops(b[4]);
        sy.bound = true;
        sy.hop = 0;
        sy.last_step = p.t_us;
        RX_SetBound(true);
        return;
    }
    const uint8_t len = sy.x5c ? 16 : 10;
    if (!take(p, nrf(sy.hops[sy.hop], sy.x5c ? 0 : 2, sy.addr), len, b, &damaged)) {
        if (damaged)
            RX_Bad();
        return;
    }
    if (sy.x5c && b[14] == 0xC0)
        return;  // a bind packet: X5C receivers fly on data only
    sy.last_step = p.t_us;
    sy.silent_steps = 0;
    sy.last_packet = p.t_us;
    if (++sy.count == 2) {
        sy.count = 0;
        sy.hop = (sy.hop + 1) % sy.num_hops;
    }
    if (sy.x5c) {
        RX_SetServo(0, syma_stick(b[3]), now);
        RX_SetServo(1, syma_stick(b[2]), now);
        RX_SetServo(2, static_cast<uint16_t>(1000 + b[0] * 1000 / 255), now);
        RX_SetServo(3, syma_stick(b[1]), now);
        RX_SetServo(4, flag(b[14] & 0x04), now);
        RX_SetServo(5, flag(b[14] & 0x01), now);
        RX_SetServo(6, flag(b[14] & 0x08), now);
        RX_SetServo(7, flag(b[14] & 0x10), now);
    } else {
        RX_SetServo(0, syma_stick(b[3]), now);
        RX_SetServo(1, syma_stick(b[1]), now);
        RX_SetServo(2, static_cast<uint16_t>(1000 + b[0] * 1000 / 255), now);
        RX_SetServo(3, syma_stick(b[2]), now);
        const int rate = b[5] >> 6;
        RX_SetServo(4, static_cast<uint16_t>(rate == 0 ? 1000 : rate == 1 ? 1500 : 2000), now);
        RX_SetServo(5, flag(b[6] & 0x40), now);
        RX_SetServo(6, flag(b[4] & 0x40), now);
        RX_SetServo(7, flag(b[4] & 0x80), now);
    }
    RX_Decoded(now, p.rssi);
}

// ---- KN ---------------------------------------------------------------------------
constexpr uint8_t KN_BIND_ADDR[5] = {0x4B, 0x5A, 0x44, 0x4E, 0x4B};
constexpr uint8_t KN_BIND_CHANNEL = 0x53;

struct Kn {
    bool bound, data_seen;
    uint8_t addr[5];  // as sent
    uint8_t hops[4];
    int hop;
    uint8_t listen;  // RF channel now
    uint8_t rate;
    uint64_t last_step;
    uint64_t last_packet;
} kn;

void kn_reset()
{
    memset(&kn, 0, sizeof kn);
}

void kn_poll(uint64_t now)
{
    if (!kn.bound || !kn.data_seen)
        return;  // waits where it is until its first data packet
    while (RX_Since(now, kn.last_step) >= 13000) {
        kn.last_step += 13000;
        kn.listen = kn.hops[kn.hop];
        kn.hop = (kn.hop + 1) & 3;
        RX_Lost();
    }
    if (RX_Since(now, kn.last_packet) >= FAILSAFE_US)
        RX_Failsafe(nullptr, now);
}

uint16_t kn_ten(const uint8_t *b)
{
    const int u = (b[0] << 8 | b[1]) & 0x3FF;
    return static_cast<uint16_t>(1000 + u * 1000 / 1024);
}

void kn_hear(const AirPacket &p)
{
    const uint64_t now = p.t_us + p.air_us;
    uint8_t b[16];
    bool damaged;
    if (!kn.bound) {
        if (!take(p, nrf(KN_BIND_CHANNEL, 0, KN_BIND_ADDR), 16, b, &damaged) || memcmp(b, "KNDZ", 4) != 0)
            return;
        // Register order a0..a3 then 0x4B: sent last byte first.
        kn.addr[0] = 0x4B;
        for (int i = 0; i < 4; i++)
            kn.addr[1 + i] = b[7 - i];
        memcpy(kn.hops, b + 8, 4);
        kn.rate = b[15] == 0x01 ? 0 : 2;
        kn.bound = true;
        // It steps before decoding: with the hop list still empty it tunes
        // to RF channel 0 and its index to 1.
        kn.listen = 0;
        kn.hop = 1;
        RX_SetBound(true);
        return;
    }
    if (!take(p, nrf(kn.listen, kn.rate, kn.addr), 16, b, &damaged)) {
        if (damaged)
            RX_Bad();
        return;
    }
    kn.data_seen = true;
    kn.last_step = p.t_us;
    kn.last_packet = p.t_us;
    // It hops after every packet, to the entry its index names.
    kn.listen = kn.hops[kn.hop];
    kn.hop = (kn.hop + 1) & 3;
    // TAERG: the transmitter's channel 1 is the throttle.
    RX_SetServo(0, kn_ten(b + 0), now);
    RX_SetServo(1, kn_ten(b + 2), now);
    RX_SetServo(2, kn_ten(b + 4), now);
    RX_SetServo(3, kn_ten(b + 6), now);
    RX_SetServo(4, flag(b[12] & 0x01), now);
    RX_SetServo(5, flag(b[12] & 0x02), now);
    RX_SetServo(6, flag(b[12] & 0x04), now);
    RX_SetServo(7, flag(b[12] & 0x40), now);
    RX_Decoded(now, p.rssi);
}
}  // namespace

extern const RxModel RX_V202 = {"V202", v202_reset, v202_hear, v202_poll};
extern const RxModel RX_SYMAX = {"SymaX", syma_reset, syma_hear, syma_poll};
extern const RxModel RX_KN = {"KN", kn_reset, kn_hear, kn_poll};

// ---- CX10 and H8-3D (XN297 framing) ---------------------------------------------------
// CX10: address CC CC CC CC CC, Green 15-byte payloads (channels from byte
// 5), Blue-A 19 (from byte 9).  Bind on channel 2: byte 0 = 0xAA, the id in
// 1..4 gives the 4 hop channels from its nibbles; it answers on channel 2
// with the packet and byte 9 = 1.  Data: any packet with a good CRC on the
// hop channel; aileron and elevator as 3000 - word, throttle and rudder as
// the word (bit 15 of the rudder cleared), flags in the next two bytes.  It
// hops after every packet and after 1.5 ms (Green) or 6.5 ms (Blue-A).
//
// H8-3D: address C4 57 09 65 21, 20 bytes.  Unbound it sweeps channels 6..38,
// one a millisecond, for a bind packet (bytes 5, 6 = 0, byte 7 = 1, byte 8
// the id's sum); the id's nibble sums give the 4 hop channels.  Every good
// packet is data: throttle 0..255, rudder sign and magnitude to 60,
// elevator and aileron around 0x7F (aileron reversed); flags in 17 and 18.
// It hops after every packet and after 5 ms.
#include "emu/air/xn297.h"

namespace {
constexpr uint8_t CX10_ADDR[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
constexpr uint8_t CX10_BIND_CHANNEL = 2;

struct Cx10 {
    bool blue;
    bool bound;
    uint8_t id[4];
    uint8_t hops[4];
    int hop;
    uint64_t last_step, last_packet;
    bool data_seen;
} cx;

uint8_t cx10_len()
{
    return cx.blue ? 19 : 15;
}

void cx10_reset()
{
    memset(&cx, 0, sizeof cx);
    cx.blue = Model.proto_opts[0] == 1;  // "Format" Blue-A
}

void cx10_poll(uint64_t now)
{
    if (!cx.bound || !cx.data_seen)
        return;
    const uint64_t timeout = cx.blue ? 6500 : 1500;
    while (RX_Since(now, cx.last_step) >= timeout) {
        cx.last_step += timeout;
        cx.hop = (cx.hop + 1) & 3;
        RX_Lost();
    }
    if (RX_Since(now, cx.last_packet) >= FAILSAFE_US)
        RX_Failsafe(nullptr, now);
}

uint16_t le16(const uint8_t *b)
{
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

void cx10_hear(const AirPacket &p)
{
    uint8_t b[32];
    bool damaged;
    const uint8_t len = cx10_len();
    if (!cx.bound) {
        if (p.tune.channel != CX10_BIND_CHANNEL || !XN297_Hear(p, CX10_ADDR, 5, len, b, &damaged) || b[0] != 0xAA)
            return;
        memcpy(cx.id, b + 1, 4);
        cx.hops[0] = static_cast<uint8_t>(0x03 + (cx.id[0] & 0x0F));
        cx.hops[1] = static_cast<uint8_t>(0x16 + (cx.id[0] >> 4));
        cx.hops[2] = static_cast<uint8_t>(0x2D + (cx.id[1] & 0x0F));
        cx.hops[3] = static_cast<uint8_t>(0x40 + (cx.id[1] >> 4));
        cx.bound = true;
        cx.hop = 0;
        // The answer: the bind packet with byte 9 = 1, on channel 2.
        b[9] = 0x01;
        for (int round = 0; round < 3; round++) {
            AirPacket a;
            XN297_Build(CX10_BIND_CHANNEL, CX10_ADDR, 5, b, len, &a);
            a.t_us = p.t_us + p.air_us + 500 + round * 2000;
            AIR_Answer(a);
        }
        RX_SetBound(true);
        return;
    }
    if (p.tune.channel != cx.hops[cx.hop])
        return;
    if (!XN297_Hear(p, CX10_ADDR, 5, len, b, &damaged)) {
        if (damaged)
            RX_Bad();
        return;
    }
    if (b[0] == 0xAA)
        return;  // a bind packet
    const uint64_t now = p.t_us + p.air_us;
    const int o = cx.blue ? 9 : 5;
    cx.data_seen = true;
    cx.last_step = cx.last_packet = p.t_us;
    cx.hop = (cx.hop + 1) & 3;
    RX_SetServo(0, static_cast<uint16_t>(3000 - le16(b + o)), now);
    RX_SetServo(1, static_cast<uint16_t>(3000 - le16(b + o + 2)), now);
    RX_SetServo(2, le16(b + o + 4), now);
    RX_SetServo(3, static_cast<uint16_t>(le16(b + o + 6) & 0x7FFF), now);
    const int rate = b[o + 8] & 3;
    RX_SetServo(4, static_cast<uint16_t>(rate == 0 ? 1000 : rate == 1 ? 1500 : 2000), now);
    RX_SetServo(5, flag(b[o + 7] & 0x10), now);
    RX_SetServo(6, flag(b[o + 9] & 0x04), now);
    RX_SetServo(7, flag(b[o + 9] & 0x02), now);
    RX_SetServo(8, flag(b[o + 8] & 0x04), now);
    RX_Decoded(now, p.rssi);
}

constexpr uint8_t H8_ADDR[5] = {0xC4, 0x57, 0x09, 0x65, 0x21};
constexpr uint8_t H8_LEN = 20;

struct H8 {
    bool started, bound;
    uint8_t sweep;  // 6..38 while unbound
    uint8_t hops[4];
    int hop;
    uint64_t last_step, last_packet;
} h8;

void h8_reset()
{
    memset(&h8, 0, sizeof h8);
    h8.sweep = 6;
}

void h8_poll(uint64_t now)
{
    if (!h8.started) {
        h8.started = true;
        h8.last_step = now;
    }
    const uint64_t step = h8.bound ? 5000 : 1000;
    while (RX_Since(now, h8.last_step) >= step) {
        h8.last_step += step;
        if (h8.bound) {
            h8.hop = (h8.hop + 1) & 3;
            RX_Lost();
        } else {
            h8.sweep = static_cast<uint8_t>(h8.sweep >= 38 ? 6 : h8.sweep + 1);
        }
    }
    if (h8.bound && h8.last_packet && RX_Since(now, h8.last_packet) >= FAILSAFE_US)
        RX_Failsafe(nullptr, now);
}

uint16_t h8_centred(int d)
{
    return static_cast<uint16_t>(1500 + d * 500 / 60);
}

void h8_hear(const AirPacket &p)
{
    uint8_t b[H8_LEN];
    bool damaged;
    if (!h8.bound) {
        if (p.tune.channel != h8.sweep || !XN297_Hear(p, H8_ADDR, 5, H8_LEN, b, &damaged))
            return;
        const uint8_t sum = static_cast<uint8_t>(b[1] + b[2] + b[3] + b[4]);
        if (b[5] != 0 || b[6] != 0 || b[7] != 0x01 || b[8] != sum)
            return;
        for (int i = 0; i < 4; i++) {
            const uint8_t id = b[1 + i];
            h8.hops[i] = static_cast<uint8_t>(0x06 + 15 * i + ((id >> 4) + (id & 0x0F)) % 15);
        }
        h8.bound = true;
        h8.hop = 0;
        h8.last_step = p.t_us;
        RX_SetBound(true);
        return;
    }
    if (p.tune.channel != h8.hops[h8.hop])
        return;
    if (!XN297_Hear(p, H8_ADDR, 5, H8_LEN, b, &damaged)) {
        if (damaged)
            RX_Bad();
        return;
    }
    const uint64_t now = p.t_us + p.air_us;
    h8.last_step = h8.last_packet = p.t_us;
    h8.hop = (h8.hop + 1) & 3;
    const int rudder = (b[10] & 0x80) ? -(b[10] & 0x7F) : b[10];
    RX_SetServo(0, h8_centred(0x7F - b[12]), now);
    RX_SetServo(1, h8_centred(b[11] - 0x7F), now);
    RX_SetServo(2, static_cast<uint16_t>(1000 + b[9] * 1000 / 255), now);
    RX_SetServo(3, h8_centred(rudder), now);
    RX_SetServo(4, static_cast<uint16_t>((b[17] & 0x04) ? 2000 : (b[17] & 0x02) ? 1500 : 1000), now);
    RX_SetServo(5, flag(b[17] & 0x01), now);
    RX_SetServo(6, flag(b[18] & 0x40), now);
    RX_SetServo(7, flag(b[18] & 0x80), now);
    RX_SetServo(8, flag(b[17] & 0x10), now);
    RX_SetServo(9, flag(b[17] & 0x20), now);
    RX_SetServo(10, static_cast<uint16_t>((b[18] & 0x04) ? 2000 : (b[18] & 0x08) ? 1000 : 1500), now);
    RX_Decoded(now, p.rssi);
}
}  // namespace

extern const RxModel RX_CX10 = {"CX10", cx10_reset, cx10_hear, cx10_poll};
extern const RxModel RX_H8_3D = {"H8-3D", h8_reset, h8_hear, h8_poll};

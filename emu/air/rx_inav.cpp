// Receiver of the iNAV nRF24L01 format: 250 kbit/s, 2-byte CRC, 5-byte
// addresses, 16-byte payloads sent as acknowledged packets with dynamic
// length.
//
// Unbound it waits on channel 0x4C with 8F 7E 6D 5C 4B (as sent) for a bind
// packet: bytes 0, 1 = AE C9, then the data address a0..a4 in register order
// (a0 goes on the air last).  It moves at once to that address and to the 4
// hop channels 0x10 + (a0 & 7) + 12 k, starting at k = 0; it hops after every
// data packet and after 5 ms without one.
//
// Data: bytes 2..5 the top 8 bits of the 10-bit aileron, elevator, throttle
// and rudder, byte 6 their low 2 bits (aileron lowest), pulse = 1000 + u;
// byte 7 the rate (0, 1, 2 → AUX1 1000, 1500, 2000); byte 8 the flags
// (0x01, 0x02, 0x04, 0x10, 0x08 → AUX2..AUX6); bytes 9..13 AUX7..AUX10 as
// 10-bit values like the sticks; bytes 14, 15 AUX11, AUX12 as 1000 + 4 b.
// A packet that starts with AE C9 is a bind packet, not data.
//
// The acknowledgement payloads (the receiver's bind answer, telemetry) are
// not modelled: the chip model completes every acknowledged send.  Outputs
// hold after a second without packets.
#include <cstring>

#include "emu/air/receiver.h"

namespace {
constexpr uint8_t BIND_ADDR[5] = {0x8F, 0x7E, 0x6D, 0x5C, 0x4B};  // as sent
constexpr uint8_t BIND_CHANNEL = 0x4C;
constexpr uint8_t RATE_250K = 2;
constexpr uint8_t PAYLOAD = 16;
constexpr uint64_t HOP_SILENCE_US = 5000;
constexpr uint64_t FAILSAFE_US = 1000000;

struct Inav {
    bool started, bound, data_seen;
    uint8_t addr[5];  // the data address as sent: a4 … a0
    uint8_t hops[4];
    uint8_t hop;
    uint64_t last_step;
    uint64_t last_packet;
} in;

AirTune tune(uint8_t channel, const uint8_t *air_addr)
{
    AirTune t{};
    t.chip = AIR_NRF24;
    t.channel = channel;
    t.rate = RATE_250K;
    t.addr_len = 5;
    memcpy(t.addr, air_addr, 5);
    t.crc_len = 2;
    return t;
}

void inav_reset()
{
    memset(&in, 0, sizeof in);
}

void inav_poll(uint64_t now)
{
    if (!in.started) {
        in.started = true;
        in.last_step = now;
    }
    if (!in.bound)
        return;
    while (RX_Since(now, in.last_step) >= HOP_SILENCE_US) {
        in.last_step += HOP_SILENCE_US;
        in.hop = (in.hop + 1) & 3;
        if (in.data_seen)
            RX_Lost();
    }
    if (in.data_seen && RX_Since(now, in.last_packet) >= FAILSAFE_US)
        RX_Failsafe(nullptr, now);
}

// 1000 + the 10-bit value: top 8 bits in hi, the low 2 bits at `shift` of lo.
uint16_t ten(uint8_t hi, uint8_t lo, int shift)
{
    return static_cast<uint16_t>(1000 + ((hi << 2) | ((lo >> shift) & 3)));
}

uint16_t flag(bool on)
{
    return on ? 2000 : 1000;
}

void inav_hear(const AirPacket &p)
{
    const uint64_t now = p.t_us + p.air_us;
    const AirTune t = in.bound ? tune(in.hops[in.hop], in.addr) : tune(BIND_CHANNEL, BIND_ADDR);
    if (!AIR_Tuned(t, p))
        return;
    if (!AIR_CrcGood(t, p) || p.len < PAYLOAD) {
        if (in.bound)
            RX_Bad();
        return;
    }
    const uint8_t *b = p.data;
    const bool bind = b[0] == 0xAE && b[1] == 0xC9;
    if (!in.bound) {
        if (!bind)
            return;
        for (int i = 0; i < 5; i++)
            in.addr[i] = b[6 - i];
        for (int k = 0; k < 4; k++)
            in.hops[k] = static_cast<uint8_t>(0x10 + (b[2] & 7) + 12 * k);
        in.bound = true;
        in.hop = 0;
        in.last_step = now;
        RX_SetBound(true);
        return;
    }
    if (bind)
        return;
    in.data_seen = true;
    in.last_packet = p.t_us;
    in.last_step = now;
    in.hop = (in.hop + 1) & 3;
    // AETR: roll, pitch, throttle, yaw.
    for (int i = 0; i < 4; i++)
        RX_SetServo(i, ten(b[2 + i], b[6], 2 * i), now);
    RX_SetServo(4, static_cast<uint16_t>(b[7] == 1 ? 1500 : b[7] == 2 ? 2000 : 1000), now);
    RX_SetServo(5, flag(b[8] & 0x01), now);
    RX_SetServo(6, flag(b[8] & 0x02), now);
    RX_SetServo(7, flag(b[8] & 0x04), now);
    RX_SetServo(8, flag(b[8] & 0x10), now);
    RX_SetServo(9, flag(b[8] & 0x08), now);
    for (int i = 0; i < 4; i++)
        RX_SetServo(10 + i, ten(b[9 + i], b[13], 2 * i), now);
    RX_SetServo(14, static_cast<uint16_t>(1000 + 4 * b[14]), now);
    RX_SetServo(15, static_cast<uint16_t>(1000 + 4 * b[15]), now);
    RX_Decoded(now, p.rssi);
}
}  // namespace

extern const RxModel RX_INAV = {"iNAV", inav_reset, inav_hear, inav_poll};

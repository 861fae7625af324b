// The air: packets from the transmitter's chip to the receiver model and
// the receiver's answers back, with link faults on the way.  Faults are drawn
// from a fixed-seed generator, so a run is repeatable.
#include "emu/air/air.h"

#include <cstring>

#include "common/common.h"
#include "emu/air/receiver.h"

namespace {
bool enabled;
bool link_on = true;
int loss_percent;
int range_percent = 100;
// Byte to change in the next packet that gets through, or -1 when none is pending.
int corrupt_index = -1;
uint32_t fault_seed = 0x2545F491;
uint64_t (*time_source)();

// Answers on the air, oldest first.
constexpr int MAX_ANSWERS = 8;
// Entries 0 to num_answers - 1 are valid; removal shifts the rest down, so slot 0 stays the
// oldest.
AirPacket answers[MAX_ANSWERS];
int num_answers;

// A xorshift step. The state must not be 0, because 0 maps to itself; from a nonzero seed it never
// gets there.
uint32_t next_random()
{
    uint32_t x = fault_seed;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    fault_seed = x;
    return x;
}

// Whether a packet crossing now is lost to the link faults.
bool lost_on_the_way()
{
    if (!link_on)
        return true;
    // Below 60 % of full power the model is beyond reach by that much.
    int range_loss = range_percent >= 60 ? 0 : (60 - range_percent) * 100 / 60;
    // The two losses add up. Range 30 gives (60 - 30) * 100 / 60 = 50, so with loss_percent 10 the
    // packet is lost in 60 of 100 draws.
    int loss = loss_percent + range_loss;
    if (loss <= 0)
        return false;
    if (loss >= 100)
        return true;
    // The generator advances only for a loss of 1 to 99, so packets on a perfect or dead link do
    // not shift the sequence of later draws.
    return static_cast<int>(next_random() % 100) < loss;
}

// Range 100 gives 95, 50 gives 67 (27.5 cut to 27) and 0 still gives 40.
uint8_t link_rssi()
{
    int r = 40 + range_percent * 55 / 100;
    return static_cast<uint8_t>(r > 100 ? 100 : r);
}

// Works from the highest bit down with no final inversion. The start value is a parameter so that
// a result can be passed back in to continue over a second buffer.
uint16_t crc16(uint16_t crc, uint16_t poly, const uint8_t *data, unsigned len)
{
    for (unsigned i = 0; i < len; i++) {
        crc ^= static_cast<uint16_t>(data[i] << 8);
        for (int b = 0; b < 8; b++)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ poly : crc << 1);
    }
    return crc;
}

uint8_t crc8(uint8_t crc, const uint8_t *data, unsigned len)
{
    for (unsigned i = 0; i < len; i++) {
        crc ^= data[i];
        for (int b = 0; b < 8; b++)
            crc = static_cast<uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

uint64_t clock_now()
{
    return CLOCK_getus();
}
}  // namespace

namespace {
// Where the listener's address starts in the stream of address and payload
// sent; -1 when not within the first bytes.
int nrf24_offset(const AirTune &t, const AirPacket &p)
{
    uint8_t stream[8 + AIR_MAX_PAYLOAD];
    const unsigned n = p.tune.addr_len + p.len;
    memcpy(stream, p.tune.addr, p.tune.addr_len);
    memcpy(stream + p.tune.addr_len, p.data, p.len);
    // The length test keeps memcmp inside the bytes really sent. The smallest matching offset
    // wins.
    for (unsigned k = 0; k <= 3 && k + t.addr_len <= n; k++)
        if (memcmp(stream + k, t.addr, t.addr_len) == 0)
            return static_cast<int>(k);
    return -1;
}
}  // namespace

// The payload starts right after the matched address. If 5 address bytes were sent and a 3-byte
// listener address matches at offset 2, out starts with p.data[0]. Bytes past the end of the
// packet are filled with 0; when no match is found, out is left untouched.
bool AIR_Nrf24Payload(const AirTune &t, const AirPacket &p, uint8_t *out, uint8_t width)
{
    const int k = nrf24_offset(t, p);
    if (k < 0)
        return false;
    uint8_t stream[8 + AIR_MAX_PAYLOAD];
    const unsigned n = p.tune.addr_len + p.len;
    memcpy(stream, p.tune.addr, p.tune.addr_len);
    memcpy(stream + p.tune.addr_len, p.data, p.len);
    for (unsigned i = 0; i < width; i++) {
        const unsigned at = static_cast<unsigned>(k) + t.addr_len + i;
        out[i] = at < n ? stream[at] : 0;
    }
    return true;
}

bool AIR_Tuned(const AirTune &t, const AirPacket &p)
{
    const AirTune &s = p.tune;
    if (t.chip == AIR_NRF24) {
        if (s.chip != AIR_NRF24 || t.channel != s.channel || t.rate != s.rate)
            return false;
        if (t.crc_len)  // the chip's own CRC: the same address and CRC length
            return s.crc_len == t.crc_len && s.addr_len == t.addr_len && memcmp(s.addr, t.addr, t.addr_len) == 0;
        return nrf24_offset(t, p) >= 0;
    }
    if (t.chip != s.chip || t.channel != s.channel || t.rate != s.rate || t.addr_len != s.addr_len)
        return false;
    if (memcmp(t.addr, s.addr, t.addr_len) != 0)
        return false;
    if (t.chip == AIR_CYRF && memcmp(t.code, s.code, sizeof t.code) != 0)
        return false;
    // Only the CRC length must agree here. A wrong seed or damaged data still counts as heard and
    // shows up in AIR_CrcGood.
    return t.crc_len == s.crc_len;
}

uint16_t AIR_Crc(const AirTune &t, const uint8_t *data, uint8_t len)
{
    if (!t.crc_len)
        return 0;
    switch (t.chip) {
        case AIR_CYRF: return crc16(t.crc_seed, 0x1021, data, len);
        case AIR_A7105: return crc16(0x0000, 0x1021, data, len);
        case AIR_CC2500: return crc16(0xFFFF, 0x8005, data, len);
        default: {
            // The nRF24L01 covers the address too.
            if (t.crc_len == 1)
                return crc8(crc8(0xFF, t.addr, t.addr_len), data, len);
            // Feeding the address result in as the start value gives the same CRC as one run over
            // address and data together.
            return crc16(crc16(0xFFFF, 0x1021, t.addr, t.addr_len), 0x1021, data, len);
        }
    }
}

// Recomputes with the sender's tuning but the listener's seed, so either a foreign seed or changed
// data makes the comparison fail. A listener with its CRC off accepts the packet.
bool AIR_CrcGood(const AirTune &t, const AirPacket &p)
{
    AirTune with = p.tune;
    with.crc_seed = t.crc_seed;
    return !t.crc_len || AIR_Crc(with, p.data, p.len) == p.crc;
}

uint32_t AIR_AirTime(const AirTune &t, uint8_t len)
{
    const uint32_t n = len + t.crc_len;
    switch (t.chip) {
        case AIR_CYRF:
            // Data modes: 00 GFSK 1 Mbit/s, 01 8DR, 10 DDR, 11 SDR.
            switch (t.rate & 3) {
                case 0: return 100 + n * 8;
                // 16 bytes with a 2-byte CRC take 200 + 18 * 32 = 776 us.
                case 1: return 200 + n * 32;
                case 2: return 300 + n * 64;
                default: return 400 + n * 500;
            }
        case AIR_A7105: return 128 + n * 16;  // 500 kbit/s, preamble and id
        case AIR_CC2500: {
            // Baud = (256 + M) * 2^E * 26 MHz / 2^28.
            const uint32_t e = (t.rate >> 16) & 0x0F;
            const uint32_t m = (t.rate >> 8) & 0xFF;
            // 64 bits are needed for the product. With E = 12 and M = 34 this is 290 * 4096 *
            // 26000000 / 2^28 = 115051 baud.
            const uint64_t baud = (static_cast<uint64_t>(256 + m) << e) * 26000000ull >> 28;
            const uint64_t bits = (n + 8) * 8ull;
            return baud ? static_cast<uint32_t>(bits * 1000000ull / baud) : 1000;
        }
        default: {
            const uint32_t per_byte = t.rate == 2 ? 32 : t.rate == 1 ? 4 : 8;
            // One preamble byte, address, payload and CRC, plus a fixed 130 us. 32 bytes at rate 0
            // with a 5-byte address and 2-byte CRC take 40 * 8 + 130 = 450 us.
            return (1 + t.addr_len + n) * per_byte + 130;
        }
    }
}

uint64_t AIR_Now()
{
    return time_source ? time_source() : clock_now();
}

void AIR_SetTimeSource(uint64_t (*now_us)())
{
    time_source = now_us;
}

void AIR_Transmit(AirPacket p)
{
    if (!enabled)
        return;
    const RxModel *rx = RX_Current();
    if (!rx)
        return;
    // Polled before the loss is decided, so the receiver's time moves on even when this packet
    // never arrives.
    rx->poll(p.t_us);
    if (lost_on_the_way())
        return;
    // One shot, but it stays armed while packets are lost or too short to have that byte. The
    // sender's CRC is already in p and is not recomputed, so the change shows as a CRC error.
    if (corrupt_index >= 0 && corrupt_index < p.len) {
        p.data[corrupt_index] ^= 0x5A;
        corrupt_index = -1;
    }
    p.rssi = link_rssi();
    rx->hear(p);
}

void AIR_Answer(const AirPacket &p)
{
    if (!enabled || lost_on_the_way())
        return;
    // A full queue gives up its oldest answer to make room for the new one.
    if (num_answers == MAX_ANSWERS) {
        memmove(answers, answers + 1, sizeof answers[0] * (MAX_ANSWERS - 1));
        num_answers--;
    }
    answers[num_answers] = p;
    answers[num_answers].rssi = link_rssi();
    num_answers++;
}

bool AIR_Listen(const AirTune &t, uint64_t since_us, uint64_t now_us, AirPacket *out)
{
    if (!enabled)
        return false;
    // Comes first because the receiver may put answers on the air during the poll, and those can
    // then be heard in this same call.
    if (const RxModel *rx = RX_Current())
        rx->poll(now_us);
    for (int i = 0; i < num_answers; i++) {
        const AirPacket &a = answers[i];
        // Still on the air, so it stays queued. An answer sent at 1000 lasting 300 us is first
        // available at 1300.
        if (a.t_us + a.air_us > now_us)
            continue;
        // An answer that began before the chip started to receive is missed, even if the tuning
        // fits.
        const bool heard = a.t_us >= since_us && AIR_Tuned(t, a);
        if (heard)
            *out = a;
        // Heard or not, an answer whose time has passed is gone.
        memmove(answers + i, answers + i + 1, sizeof answers[0] * (num_answers - i - 1));
        num_answers--;
        // The next entry has moved into slot i; this cancels the loop's increment so it is not
        // skipped.
        i--;
        if (heard)
            return true;
    }
    return false;
}

void AIR_SetLink(bool on)
{
    link_on = on;
}

void AIR_SetLoss(int percent)
{
    loss_percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

void AIR_SetRange(int percent)
{
    range_percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

void AIR_CorruptNext(int byte_index)
{
    corrupt_index = byte_index;
}

void AIR_Enable(bool on)
{
    enabled = on;
}

bool AIR_Enabled()
{
    return enabled;
}

void AIR_Poll()
{
    if (!enabled)
        return;
    if (const RxModel *rx = RX_Current())
        rx->poll(AIR_Now());
}

// The enabled flag and the time source are kept. Restoring the seed makes the faults after a reset
// repeat exactly.
void AIR_Reset()
{
    link_on = true;
    loss_percent = 0;
    range_percent = 100;
    corrupt_index = -1;
    fault_seed = 0x2545F491;
    num_answers = 0;
    RX_Restart();
}

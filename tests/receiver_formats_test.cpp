// The air formats of V202, SymaX, X5C, CX10, H8-3D, iNAV, KN and S-FHSS as
// their receivers read them.  A stand-in chip on the bus turns the module's
// register writes into what goes on the air (RF channel, address, rate,
// packet); each receiver below is written from the format's description
// (set-up, bind, ids, hops, packet layout, stick encodings and directions)
// and knows nothing of the modules: it binds as its product does, then
// hears data packets and reports channel values in microseconds as a flight
// controller reads them.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/mixer.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "emu/radio.h"
#include "protocol/protocols.h"
#include "support/air_formats.h"
#include "support/radio_bus.h"
#include "support/radio_trace.h"
#include "support/test_support.h"

namespace {
using Bytes = std::vector<uint8_t>;

// ---- The air -----------------------------------------------------------------------
// One packet as it leaves the chip, with the chip's set-up at that moment.
struct Air {
    // This is a copy taken when the payload is written, so a later register write changes the next
    // packet and leaves this one as it was. The nRF24L01 fields stay zero in a CC2500 packet, and
    // cc stays empty in an nRF24L01 one.
    int module;
    uint32_t us;       // sum of the protocol timer's delays before it
    uint8_t channel;   // nRF24L01 RF_CH, CC2500 CHANNR
    Bytes address;     // nRF24L01 TX_ADDR, register order
    uint8_t rf_setup;  // nRF24L01
    uint8_t config;    // nRF24L01
    uint8_t en_aa, feature, dynpd, setup_retr;
    std::map<uint8_t, uint8_t> cc;  // CC2500 registers
    Bytes payload;
};

// nRF24L01 data rates from RF_SETUP (RF_DR_LOW bit 5, RF_DR_HIGH bit 3).
enum Rate { R1M, R2M, R250K };
Rate rate_of(uint8_t rf_setup)
{
    // The low-rate bit is tested first, so it wins when both bits are set: 0x28 reads as R250K,
    // 0x08 as R2M and 0x00 as R1M.
    return rf_setup & 0x20 ? R250K : rf_setup & 0x08 ? R2M : R1M;
}

// Follows the bus: nRF24L01 and CC2500 register writes and the packets.
struct AirTracker {
    // Starts at zero and not at the chip's reset values, so a register the module never writes
    // reads as 0 in the packets. For a register written with several bytes only the first is kept
    // here.
    uint8_t nrf[32] = {};
    Bytes tx_addr;
    std::map<uint8_t, uint8_t> cc;
    // feed() gets the whole bus log each time and goes on from this index. The log must therefore
    // only grow between calls, and one tracker must stay with one log.
    size_t seen = 0;  // transactions taken in so far

    // The packets among the transactions not seen yet; each at time us.
    std::vector<Air> feed(const std::vector<BusTransaction> &bus, uint32_t us)
    {
        std::vector<Air> out;
        for (; seen < bus.size(); seen++) {
            const Bytes &b = bus[seen].bytes;
            if (b.empty())
                continue;
            const uint8_t cmd = b[0];
            if (bus[seen].module == NRF24L01) {
                // A register write is 001rrrrr followed by the data, so 0x25 writes register 5,
                // the RF channel. The size test leaves out a command byte that came without data.
                if ((cmd & 0xE0) == 0x20 && b.size() >= 2) {
                    const uint8_t reg = cmd & 0x1F;
                    nrf[reg] = b[1];
                    // The transmit address is the one register whose full length matters to the
                    // receivers, so all its bytes are kept in the order they were written.
                    if (reg == 0x10)
                        tx_addr.assign(b.begin() + 1, b.end());
                } else if ((cmd == 0xA0 || cmd == 0xB0) && b.size() > 1) {
                    // Writing the transmit FIFO (0xA0, or 0xB0 for a payload without
                    // acknowledgement) counts as sending. The packet gets the channel, address and
                    // rate that hold at that point, so a module must set them before it loads the
                    // payload.
                    out.push_back({NRF24L01,
                                   us,
                                   nrf[0x05],
                                   tx_addr,
                                   nrf[0x06],
                                   nrf[0x00],
                                   nrf[0x01],
                                   nrf[0x1D],
                                   nrf[0x1C],
                                   nrf[0x04],
                                   {},
                                   Bytes(b.begin() + 1, b.end())});
                }
            } else if (bus[seen].module == CC2500) {
                // This has to be tested before the burst register write below: 0x7F & 0xC0 is also
                // 0x40, and the payload would otherwise be spread over the register map.
                if (cmd == 0x7F) {
                    out.push_back({CC2500, us, cc[0x0A], {}, 0, 0, 0, 0, 0, 0, cc, Bytes(b.begin() + 1, b.end())});
                } else if (cmd < 0x30 && b.size() == 2) {
                    // Command strobes are a single byte, and the size test keeps them from being
                    // taken for register writes.
                    cc[cmd] = b[1];
                } else if ((cmd & 0xC0) == 0x40) {
                    // A burst write fills consecutive registers from the one in the command. 0x4D
                    // followed by three bytes sets 0x0D, 0x0E and 0x0F.
                    for (size_t k = 1; k < b.size(); k++)
                        cc[static_cast<uint8_t>((cmd & 0x3F) + k - 1)] = b[k];
                }
            }
        }
        return out;
    }
};

// A chip that answers "sent" (nRF24L01 TX_DS, receive FIFO empty) and
// otherwise loops back.
uint8_t chip(const BusTransaction &t, unsigned index, uint8_t sent, bool)
{
    if (t.module == NRF24L01) {
        // The first byte back is the status register. 0x2E has bit 5 (TX_DS) set, and bits 1 to 3
        // all set, which means the receive FIFO is empty.
        if (index == 0)
            return 0x2E;
        // Reading the payload or its length gives zeros, so a module that looks for telemetry
        // finds none of its own bytes looped back.
        if (t.bytes[0] == 0x60 || t.bytes[0] == 0x61)
            return 0;
    }
    return sent;
}

// ---- What a receiver reports -------------------------------------------------------
constexpr int NONE = -1;
struct Frame {
    bool bind = false;
    std::array<int, 16> us;  // by transmitter channel; NONE where not carried
    Frame() { us.fill(NONE); }
};

// One object plays one receiver for a whole test. hear() both decodes and moves the state on: the
// first bind packet it accepts fixes the id or address, and later packets are judged against that.
// Packets must be given to it in the order they were sent.
struct Receiver {
    virtual ~Receiver() = default;
    // The packet as this receiver reads it; nothing when it would not take it.
    virtual std::optional<Frame> hear(const Air &a) = 0;
    // Set by hear() in the subclasses. The bind test clears it after each packet so that the same
    // object listens as an unbound receiver again.
    bool bound = false;
};

int on_off(bool on)
{
    return on ? 2000 : 1000;
}

// Betaflight's three-way rate switches: 0 low, 1 middle, 2 and 3 high.
int rate3(int v)
{
    return v == 0 ? 1000 : v == 1 ? 1500 : 2000;
}

// Mirrors the byte, bit 0 to bit 7 and so on: 0x01 becomes 0x80 and 0x0D becomes 0xB0.
uint8_t bitrev(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; i++)
        if (b & (1 << i))
            r |= static_cast<uint8_t>(0x80 >> i);
    return r;
}

// The XN297 packet inside an nRF24L01 payload: 5-byte address (register
// order as given to the XN297), the payload, checked against the
// independent model of the frame (whitening and CRC with the mask).
std::optional<Bytes> xn297_payload(const Air &a, const Bytes &address, size_t len, uint16_t mask)
{
    // Five address bytes, the payload and two CRC bytes. A 15-byte payload makes 22 bytes on the
    // air, so the wrong length is refused before anything is indexed.
    if (a.payload.size() != 5 + len + 2)
        return std::nullopt;
    Bytes p(len);
    // The whitening sequence runs on from the address, so payload byte i uses entry 5 + i. The
    // whitening comes off first and the bits are mirrored afterwards.
    for (size_t i = 0; i < len; i++)
        p[i] = bitrev(static_cast<uint8_t>(a.payload[5 + i] ^ air::XN297_WHITENING[5 + i]));
    // The frame is built again from the decoded payload and compared as a whole. One comparison
    // thus covers the address and the CRC, and a wrong mask shows up as a wrong CRC.
    if (air::xn297_plain(address, p, true, true, mask) != a.payload)
        return std::nullopt;  // address or CRC wrong
    return p;
}

// Adds the bytes from `from` up to but not including `to`, modulo 256. sum8(d, 1, 5) covers bytes
// 1 to 4.
uint8_t sum8(const Bytes &p, size_t from, size_t to)
{
    uint8_t s = 0;
    for (size_t i = from; i < to; i++)
        s = static_cast<uint8_t>(s + p[i]);
    return s;
}

// ---- V202 ----------------------------------------------------------------------------
const uint8_t V202_ROWS[4][16] = {
    {0x27, 0x1B, 0x39, 0x28, 0x24, 0x22, 0x2E, 0x36, 0x19, 0x21, 0x29, 0x14, 0x1E, 0x12, 0x2D, 0x18},
    {0x2E, 0x33, 0x25, 0x38, 0x19, 0x12, 0x18, 0x16, 0x2A, 0x1C, 0x1F, 0x37, 0x2F, 0x23, 0x34, 0x10},
    {0x11, 0x1A, 0x35, 0x24, 0x28, 0x18, 0x25, 0x2A, 0x32, 0x2C, 0x14, 0x27, 0x36, 0x34, 0x1C, 0x17},
    {0x22, 0x27, 0x17, 0x39, 0x34, 0x28, 0x2B, 0x1D, 0x18, 0x2A, 0x21, 0x38, 0x10, 0x26, 0x20, 0x1F},
};

Bytes v202_hops(const Bytes &id)
{
    // The two low bits of the id's sum pick the row and the next three bits shift it by 0 to 7. A
    // sum of 5 gives row 1 shifted by 1, so 0x2E becomes 0x2F.
    const uint8_t s = static_cast<uint8_t>(id[0] + id[1] + id[2]);
    Bytes h;
    for (int i = 0; i < 16; i++) {
        uint8_t c = static_cast<uint8_t>(V202_ROWS[s & 3][i] + ((s >> 2) & 7));
        // A channel that lands on a multiple of 16 moves down by three. In row 1 shifted by 1,
        // 0x1F becomes 0x20 and is then sent as 0x1D.
        h.push_back((c & 0x0F) == 0 ? static_cast<uint8_t>(c - 3) : c);
    }
    return h;
}

// Bit 7 set: the 2000 side.
int v202_stick(uint8_t b)
{
    // Sign and magnitude, so 0x00 and 0x80 both read as 1500. 0x7F gives 1000, 0xFF gives 2000 and
    // 0xC0 gives 1751.
    const int m = b & 0x7F;
    return b & 0x80 ? 1500 + m * 500 / 127 : 1500 - m * 500 / 127;
}

struct V202Rx : Receiver {
    Rate rate;
    Bytes id;
    explicit V202Rx(Rate r) : rate(r) {}
    std::optional<Frame> hear(const Air &a) override
    {
        // The 0x0C bits of CONFIG turn the CRC on and make it two bytes long. A receiver set up
        // that way drops packets sent with a different CRC, and the same check returns in the
        // other formats that use the chip's own CRC.
        if (a.address != Bytes{0x66, 0x88, 0x68, 0x68, 0x68} || rate_of(a.rf_setup) != rate ||
            (a.config & 0x0C) != 0x0C || a.payload.size() != 16)
            return std::nullopt;
        const Bytes &p = a.payload;
        Frame f;
        // Both top bits of the flags byte mark a bind packet. This is tested before the id, so a
        // bind packet is accepted while already bound and replaces the id.
        if ((p[14] & 0xC0) == 0xC0) {
            if (std::count(V202_ROWS[0], V202_ROWS[0] + 16, a.channel) == 0)
                return std::nullopt;  // the unbound receiver walks row 0 only
            id.assign(p.begin() + 7, p.begin() + 10);
            bound = true;
            f.bind = true;
            return f;
        }
        // The id bytes are the receiver's only means of telling transmitters apart, since the
        // radio address is the same for all V202 packets. An unbound receiver takes no data at
        // all.
        if (!bound || Bytes(p.begin() + 7, p.begin() + 10) != id)
            return std::nullopt;
        // The packet has throttle, rudder, elevator, aileron, while the frame is in transmitter
        // order, hence the indices 2, 3, 1, 0. Throttle is a plain 0 to 255: 0x80 reads as 1501.
        f.us[2] = 1000 + p[0] * 1000 / 255;
        f.us[3] = v202_stick(p[1]);
        f.us[1] = v202_stick(p[2]);
        f.us[0] = v202_stick(p[3]);
        f.us[4] = on_off(p[14] & 0x10);
        f.us[5] = on_off(p[14] & 0x04);
        f.us[6] = on_off(p[14] & 0x01);
        f.us[7] = on_off(p[14] & 0x02);
        f.us[8] = on_off(p[10] & 0x02);
        f.us[9] = on_off(p[10] & 0x08);
        f.us[10] = on_off(p[10] & 0x20);
        return f;
    }
};

// ---- SymaX and X5C -------------------------------------------------------------------
int syma_stick(uint8_t b)
{
    // Sign and magnitude like V202, but with the opposite sense: bit 7 set is the 1000 side. 0x40
    // gives 1751 and 0xC0 gives 1249, and 127 steps make the full 500 us.
    const int m = b & 0x7F;
    return b & 0x80 ? 1500 - m * 1000 / 254 : 1500 + m * 1000 / 254;
}

Bytes symax_hops(uint8_t a0)
{
    // Only the low five bits of the first address byte choose the channels. The value 6 would give
    // 0x10, 0x20, 0x30 and 0x40, so it is treated as 7, which gives 0x11, 0x21, 0x31 and 0x41.
    int c = a0 & 0x1F;
    if (c == 6)
        c = 7;
    // The formula below would give 0x30, 0x10, 0x48 and 0x28 here. The first two are moved up by
    // one, off the multiples of 16, and 0x1E is handled the same way.
    if (c == 0x16)
        return {0x31, 0x11, 0x48, 0x28};
    if (c == 0x1E)
        return {0x21, 0x41, 0x18, 0x38};
    auto b = [](int v) { return static_cast<uint8_t>(v); };
    // Three ranges with their own offsets. 0x00 gives 0x0A, 0x1A, 0x2A, 0x3A; 0x10 gives 0x2A,
    // 0x0A, 0x42, 0x22; 0x18 gives 0x1A, 0x3A, 0x12, 0x32. The order matters, because the hop test
    // compares position by position.
    if (c < 0x10)
        return {b(c + 0x0A), b(c + 0x1A), b(c + 0x2A), b(c + 0x3A)};
    if (c < 0x18)
        return {b(c + 0x1A), b(c - 0x06), b(c + 0x32), b(c + 0x12)};
    return {b(c + 0x02), b(c + 0x22), b(c - 0x06), b(c + 0x1A)};
}

struct SymaXRx : Receiver {
    Bytes address;  // the data address, register order
    std::optional<Frame> hear(const Air &a) override
    {
        if (rate_of(a.rf_setup) != R250K || (a.config & 0x0C) != 0x0C || a.payload.size() != 10)
            return std::nullopt;
        const Bytes &p = a.payload;
        Frame f;
        if (!bound) {
            // All three must hold: the bind address, the one channel this receiver waits on, and
            // the 0xAA filler. Bind packets on other channels are refused, so only part of those
            // sent can bind it.
            if (a.address != Bytes{0xAB, 0xAC, 0xAD, 0xAE, 0xAF} || a.channel != 0x4B ||
                Bytes(p.begin() + 5, p.begin() + 8) != Bytes{0xAA, 0xAA, 0xAA})
                return std::nullopt;
            // The bytes are turned round, so p[4] becomes address[0], the byte symax_hops() uses.
            // Without this both the address match and the channel list would be wrong.
            address = {p[4], p[3], p[2], p[1], p[0]};  // sent in air order
            bound = true;
            f.bind = true;
            return f;
        }
        // Once bound, the receiver listens on the new address only, and bind packets still being
        // sent are refused here.
        if (a.address != address)
            return std::nullopt;
        f.us[2] = 1000 + p[0] * 1000 / 255;
        f.us[1] = syma_stick(p[1]);
        f.us[3] = syma_stick(p[2]);
        f.us[0] = syma_stick(p[3]);
        // The rate sits in the two top bits of byte 5: 0x00 reads as 1000, 0x40 as 1500 and 0x80
        // as 2000. The lower bits are not looked at.
        f.us[4] = rate3(p[5] >> 6);
        f.us[5] = on_off(p[6] & 0x40);
        f.us[6] = on_off(p[4] & 0x40);
        f.us[7] = on_off(p[4] & 0x80);
        return f;
    }
};

const Bytes X5C_HOPS = {0x1D, 0x2F, 0x26, 0x3D, 0x15, 0x2B, 0x25, 0x24, 0x27, 0x2C, 0x1C, 0x3E, 0x39, 0x2D, 0x22};

// The X5C receiver does not bind: every packet on its address is data.
struct X5cRx : Receiver {
    std::optional<Frame> hear(const Air &a) override
    {
        if (a.address != Bytes{0x6D, 0x6A, 0x73, 0x73, 0x73} || rate_of(a.rf_setup) != R1M ||
            (a.config & 0x0C) != 0x0C || a.payload.size() != 16)
            return std::nullopt;
        const Bytes &p = a.payload;
        Frame f;
        // A bind packet is marked in its last two bytes and is still decoded like data, because
        // this receiver would fly on it. That lets a test check which stick positions the bind
        // packets carry.
        f.bind = p[14] == 0xC0 && p[15] == 0x17;
        f.us[2] = 1000 + p[0] * 1000 / 255;
        f.us[3] = syma_stick(p[1]);
        f.us[1] = syma_stick(p[2]);
        f.us[0] = syma_stick(p[3]);
        // The bind marker 0xC0 has none of these four bits set, so all switches read as off in a
        // bind packet.
        f.us[4] = on_off(p[14] & 0x04);
        f.us[5] = on_off(p[14] & 0x01);
        f.us[6] = on_off(p[14] & 0x08);
        f.us[7] = on_off(p[14] & 0x10);
        bound = true;
        return f;
    }
};

// ---- CX10 ----------------------------------------------------------------------------
const Bytes CX10_ADDRESS = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};

Bytes cx10_hops(const Bytes &id)
{
    // Each half byte of the first two id bytes picks a channel in its own band, and the four bands
    // do not overlap. id[0] = 0x5A gives 0x0D from the low half and 0x1B from the high half.
    return {static_cast<uint8_t>(0x03 + (id[0] & 0x0F)), static_cast<uint8_t>(0x16 + (id[0] >> 4)),
            static_cast<uint8_t>(0x2D + (id[1] & 0x0F)), static_cast<uint8_t>(0x40 + (id[1] >> 4))};
}

struct Cx10Rx : Receiver {
    bool blue;
    Bytes id;
    explicit Cx10Rx(bool b) : blue(b) {}
    std::optional<Frame> hear(const Air &a) override
    {
        if (rate_of(a.rf_setup) != R1M)
            return std::nullopt;
        // On the air: the whitened address first.
        if (Bytes(a.payload.begin(), a.payload.begin() + std::min<size_t>(5, a.payload.size())) !=
            Bytes{0x2F, 0x7D, 0x87, 0x26, 0x49})
            return std::nullopt;
        // The two variants differ in payload length and in CRC mask, so a receiver set for one
        // refuses the other's packets.
        auto p = xn297_payload(a, CX10_ADDRESS, blue ? 19 : 15, blue ? 0x61B1 : 0x9BA7);
        if (!p)
            return std::nullopt;
        Frame f;
        if (!bound) {
            if (a.channel != 2 || (*p)[0] != 0xAA)
                return std::nullopt;
            // Four id bytes follow the packet type. cx10_hops() uses the first two of them.
            id.assign(p->begin() + 1, p->begin() + 5);
            bound = true;
            f.bind = true;
            return f;
        }
        const Bytes &d = *p;
        // The sticks start at byte 5 in the short payload and at byte 9 in the long one. From
        // there on the layout is the same, so all fields are read relative to o.
        const size_t o = blue ? 9 : 5;
        auto word = [&d](size_t i) { return d[i] | d[i + 1] << 8; };
        // Sticks are sent as microseconds, low byte first. Aileron and elevator run the opposite
        // way on the air: 1200 in the packet reads as 1800.
        f.us[0] = 3000 - word(o);
        f.us[1] = 3000 - word(o + 2);
        f.us[2] = word(o + 4);
        // The mask takes off the top bit only. The flip flag is 0x1000 of this word, so a rudder
        // of 1500 (0x05DC) with the flag set would read as 5596.
        f.us[3] = word(o + 6) & 0x7FFF;  // bit 4 of byte o+7 stays in
        f.us[4] = rate3(d[o + 8] & 3);
        f.us[5] = on_off(d[o + 7] & 0x10);
        f.us[6] = on_off(d[o + 9] & 0x04);
        f.us[7] = on_off(d[o + 9] & 0x02);
        f.us[8] = on_off(d[o + 8] & 0x04);
        return f;
    }
};

// ---- H8-3D ---------------------------------------------------------------------------
const Bytes H8_ADDRESS = {0xC4, 0x57, 0x09, 0x65, 0x21};

Bytes h8_hops(const Bytes &id)
{
    // Each id byte gives one channel: the sum of its half bytes modulo 15, in a band 15 wide. For
    // id[1] = 0x9C the sum is 21, the remainder 6, and the channel 6 + 15 + 6 = 27.
    Bytes h;
    for (int i = 0; i < 4; i++)
        h.push_back(static_cast<uint8_t>(0x06 + 15 * i + ((id[i] >> 4) + (id[i] & 0x0F)) % 15));
    return h;
}

struct H8Rx : Receiver {
    Bytes id;
    std::optional<Frame> hear(const Air &a) override
    {
        // The payload must open with the whitened address. The min() keeps the range inside a
        // payload shorter than five bytes, as its length is only checked in the next step.
        if (rate_of(a.rf_setup) != R1M ||
            Bytes(a.payload.begin(), a.payload.begin() + std::min<size_t>(5, a.payload.size())) !=
                Bytes{0xC2, 0xD4, 0x42, 0xBD, 0x41})
            return std::nullopt;
        auto p = xn297_payload(a, H8_ADDRESS, 20, 0xD391);
        if (!p)
            return std::nullopt;
        const Bytes &d = *p;
        Frame f;
        if (!bound) {
            // It sweeps 6..38 and checks bytes 5..8.
            if (a.channel < 6 || a.channel > 38 || d[5] != 0 || d[6] != 0 || d[7] != 0x01 || d[8] != sum8(d, 1, 5))
                return std::nullopt;
            // Bytes 1 to 4 are the id, the ones that byte 8 has just been checked against.
            // h8_hops() needs all four.
            id.assign(d.begin() + 1, d.begin() + 5);
            bound = true;
            f.bind = true;
            return f;
        }
        f.us[2] = 1000 + d[9] * 1000 / 255;
        // Rudder is sign and magnitude, 60 steps for 500 us: 0x3C reads as 2000 and 0xBC as 1000.
        const int rm = d[10] & 0x7F;
        f.us[3] = d[10] & 0x80 ? 1500 - rm * 500 / 60 : 1500 + rm * 500 / 60;
        // Elevator and aileron are centred on 0x7F and run in opposite directions. 0xBB in byte 11
        // reads as 2000, while the same value in byte 12 reads as 1000.
        f.us[1] = 1500 + (d[11] - 0x7F) * 500 / 60;
        f.us[0] = 1500 - (d[12] - 0x7F) * 500 / 60;
        for (int t = 14; t <= 16; t++)
            if (d[t] < 0x10 || d[t] > 0x30)
                return std::nullopt;  // a trim out of range fails the link
        // The higher rate is tested first, so it wins if both bits are set.
        f.us[4] = d[17] & 0x04 ? 2000 : d[17] & 0x02 ? 1500 : 1000;
        f.us[5] = on_off(d[17] & 0x01);
        f.us[6] = on_off(d[18] & 0x40);
        f.us[7] = on_off(d[18] & 0x80);
        f.us[8] = on_off(d[17] & 0x10);
        f.us[9] = on_off(d[17] & 0x20);
        // Camera tilt has a rest position: with neither bit set it reads as 1500, which is why the
        // tests treat it apart from the switches.
        f.us[10] = d[18] & 0x04 ? 2000 : d[18] & 0x08 ? 1000 : 1500;
        // The sum covers bytes 9 to 18, all the controls. The frame is a local value, so a bad sum
        // here throws away everything decoded above.
        if (d[19] != sum8(d, 9, 19))
            return std::nullopt;
        return f;
    }
};

// ---- iNAV ----------------------------------------------------------------------------
Bytes inav_hops(uint8_t a0)
{
    // The low three bits of the first address byte shift a fixed comb of channels 12 apart. An
    // address byte ending in 5 gives 0x15, 0x21, 0x2D and 0x39.
    Bytes h;
    for (int k = 0; k < 4; k++)
        h.push_back(static_cast<uint8_t>(0x10 + (a0 & 7) + 12 * k));
    return h;
}

struct InavRx : Receiver {
    Bytes address;
    std::optional<Frame> hear(const Air &a) override
    {
        // Acknowledged packets with dynamic length only, at 250 kbit/s.
        if (rate_of(a.rf_setup) != R250K || (a.en_aa & 1) == 0 || (a.feature & 0x06) != 0x06 || (a.dynpd & 1) == 0 ||
            a.payload.size() != 16)
            return std::nullopt;
        const Bytes &p = a.payload;
        Frame f;
        if (!bound) {
            if (a.address != Bytes{0x4B, 0x5C, 0x6D, 0x7E, 0x8F} || a.channel != 0x4C || p[0] != 0xAE || p[1] != 0xC9)
                return std::nullopt;
            // The data address is taken in the order it stands in the packet, with no turning
            // round as in SymaX. Its first byte also gives the hop list.
            address.assign(p.begin() + 2, p.begin() + 7);
            bound = true;
            f.bind = true;
            return f;
        }
        if (a.address != address || (p[0] == 0xAE && p[1] == 0xC9))
            return std::nullopt;
        // Ten bits: the upper eight in a byte of their own, the lower two packed with those of
        // three other channels. 1500 is sent as 500, so the top byte is 0x7D and the two low bits
        // are 0.
        auto ten = [&p](int top, int low, int i) { return 1000 + (p[top] << 2 | ((p[low] >> (2 * i)) & 3)); };
        for (int i = 0; i < 4; i++)
            f.us[i] = ten(2 + i, 6, i);
        // Only the modes 0, 1 and 2 are known here; a higher number reads as low and not as high,
        // as rate3() alone would have it.
        f.us[4] = p[7] <= 2 ? rate3(p[7]) : 1000;
        f.us[5] = on_off(p[8] & 0x01);
        f.us[6] = on_off(p[8] & 0x02);
        f.us[7] = on_off(p[8] & 0x04);
        f.us[8] = on_off(p[8] & 0x10);
        f.us[9] = on_off(p[8] & 0x08);
        for (int i = 0; i < 4; i++)
            f.us[10 + i] = ten(9 + i, 13, i);
        // The last two channels have eight bits and steps of 4 us: 125 reads as 1500 and 250 as
        // 2000. This step is what sets the tolerance of the format.
        f.us[14] = 1000 + 4 * p[14];
        f.us[15] = 1000 + 4 * p[15];
        return f;
    }
};

// ---- KN ------------------------------------------------------------------------------
struct KnRx : Receiver {
    Bytes address;
    Bytes hops;
    // A starting value only; the bind packet says which rate the data will use.
    Rate data_rate = R250K;
    std::optional<Frame> hear(const Air &a) override
    {
        if ((a.config & 0x0C) != 0x0C || a.payload.size() != 16)
            return std::nullopt;
        const Bytes &p = a.payload;
        Frame f;
        if (!bound) {
            // Binding is always at 1 Mbit/s, on one fixed channel and address, even when the data
            // that follows is at 250 kbit/s.
            if (rate_of(a.rf_setup) != R1M || a.channel != 0x53 || a.address != Bytes{0x4B, 0x4E, 0x44, 0x5A, 0x4B} ||
                Bytes(p.begin(), p.begin() + 4) != Bytes{'K', 'N', 'D', 'Z'})
                return std::nullopt;
            // Four address bytes come from the packet and the fifth is fixed. The hop channels are
            // sent in the packet as well, so nothing has to be worked out from the id.
            address.assign(p.begin() + 4, p.begin() + 8);
            address.push_back(0x4B);
            hops.assign(p.begin() + 8, p.begin() + 12);
            data_rate = p[15] == 0x01 ? R1M : R250K;
            bound = true;
            f.bind = true;
            return f;
        }
        if (a.address != address || rate_of(a.rf_setup) != data_rate)
            return std::nullopt;
        // Ten bits, high byte first; the upper six bits of the pair are ignored. 512 reads as 1500
        // and 1023 as 1999.
        auto u = [&p](int i) { return 1000 + ((p[i] << 8 | p[i + 1]) & 0x3FF) * 1000 / 1024; };
        f.us[0] = u(0);  // TAERG: throttle on channel 1
        f.us[1] = u(2);
        f.us[2] = u(4);
        f.us[3] = u(6);
        f.us[4] = on_off(p[12] & 0x01);
        f.us[5] = on_off(p[12] & 0x02);
        f.us[6] = on_off(p[12] & 0x04);
        f.us[7] = on_off(p[12] & 0x40);
        return f;
    }
};

// ---- S-FHSS --------------------------------------------------------------------------
struct SfhssPacket {
    int hop, code, group, failsafe;
    int value[4];
};

unsigned bits_at(const Bytes &p, unsigned pos, unsigned n)  // most significant bit first
{
    unsigned v = 0;
    // Position 0 is the top bit of byte 0. The fields are not aligned to bytes, so each bit is
    // fetched on its own and shifted in from the right.
    for (unsigned i = 0; i < n; i++, pos++)
        v = v << 1 | ((p[pos / 8] >> (7 - pos % 8)) & 1);
    return v;
}

SfhssPacket sfhss_fields(const Bytes &p)
{
    SfhssPacket s;
    // The hop fills the top five bits of byte 5, and four 12-bit values follow from bit 45 to bit
    // 92. The hop code then takes bits 93 to 97, the low three bits of byte 11 and the top two of
    // byte 12.
    s.hop = static_cast<int>(bits_at(p, 40, 5));
    for (int i = 0; i < 4; i++)
        s.value[i] = static_cast<int>(bits_at(p, 45 + 12 * static_cast<unsigned>(i), 12));
    s.code = static_cast<int>(bits_at(p, 93, 5));
    s.group = (p[12] >> 3) & 1;
    s.failsafe = (p[12] >> 2) & 1;
    return s;
}

int sfhss_next(int ch, int code)
{
    // The walk goes in steps of code + 2 modulo 31, over 30 channels. A sum of 30 becomes -1,
    // which is no channel, and so takes one more step: with code 3, channel 20 goes to 25, and 25
    // goes to 30, then -1, then 4.
    int n = ch + code + 2;
    if (n > 29)
        n -= 31;
    if (n == -1)
        n += code + 2;
    return n;
}

struct SfhssRx : Receiver {
    Bytes id;
    // A packet carries four of the eight channels, so the other four have to come from the packet
    // before. Until both groups have been heard, the missing half reads as NONE.
    Frame last;
    std::optional<Frame> hear(const Air &a) override
    {
        // A register that was never written gives -1, which matches none of the wanted values.
        // Reading it as 0 could hide a missing write.
        auto reg = [&a](uint8_t r) {
            auto it = a.cc.find(r);
            return it == a.cc.end() ? -1 : it->second;
        };
        // The modem settings must be exactly those the receiver uses. Of register 0x10 only the
        // low half is compared, because the high half sets the bandwidth of the chip's own
        // receiver and does not change what is sent.
        if (reg(0x0D) != 0x5C || reg(0x0E) != 0x4E || reg(0x0F) != 0xC4 || (reg(0x10) & 0x0F) != 0x0C ||
            reg(0x11) != 0x43 || reg(0x12) != 0x03 || reg(0x13) != 0x23 || reg(0x14) != 0x3B || reg(0x15) != 0x44 ||
            reg(0x04) != 0xD3 || reg(0x05) != 0x91 || reg(0x06) != 0x0D || reg(0x08) != 0x0C || a.payload.size() != 13)
            return std::nullopt;
        const Bytes &p = a.payload;
        // The 30 hops are the channels 16, 22 and so on up to 190. Channel 106 is hop 15, the one
        // used for binding.
        if (p[0] != 0x81 || (a.channel - 16) % 6 != 0 || a.channel < 16 || a.channel > 190)
            return std::nullopt;
        const SfhssPacket s = sfhss_fields(p);
        if (s.hop != (a.channel - 16) / 6)
            return std::nullopt;  // the channel field must name the channel it is sent on
        if (!bound) {
            // Binding: on hop 15 only.
            if (s.hop != 15)
                return std::nullopt;
            id.assign(p.begin() + 1, p.begin() + 3);
            bound = true;
            Frame f;
            f.bind = true;
            return f;
        }
        if (Bytes(p.begin() + 1, p.begin() + 3) != id)
            return std::nullopt;
        // A failsafe packet has the same layout but holds no stick positions, so its values are
        // dropped and the last live ones are reported again.
        if (!s.failsafe)
            for (int i = 0; i < 4; i++)
                last.us[4 * s.group + i] = s.value[i];
        return last;
    }
};

// ---- The formats -----------------------------------------------------------------------
using Opts = std::vector<std::pair<int, int16_t>>;
// One row is one test case. The fixture turns protocol, opts and cmd into a running transmitter
// and makes the receiver; the other fields tell the tests what that receiver should report.
struct Format {
    const char *label;
    Protocols protocol;
    // Pairs of an index into Model.proto_opts and the value to put there. Options not named stay
    // at 0.
    Opts opts;
    ProtoCmds cmd;
    uint16_t proportional;  // bit k: channel k + 1 is proportional, else a switch
    uint8_t channels;       // the channels the receiver reads
    int tolerance;          // us, of the proportional channels
    std::function<std::unique_ptr<Receiver>()> receiver;
    // Both limits are allowed values. Where they are equal, the packets must come at exactly that
    // interval.
    uint32_t period_min, period_max;  // us between data packets: the receiver's window
    uint16_t unsent = 0;              // bit k: channel k + 1 is never sent (reads off)
};

// The tolerance follows the coarsest step of the encoding. H8-3D has 60 steps for 500 us, about
// 8.3 us each, hence 9; S-FHSS sends the microseconds themselves, hence 0.
const Format FORMATS[] = {
    {"V202",
     PROTOCOL_V202,
     {},
     PROTO_CMD_BIND,
     0x000F,
     11,
     5,
     [] { return std::make_unique<V202Rx>(R1M); },
     4000,
     4000},
    {"V202 250k",
     PROTOCOL_V202,
     {{2, 1}},
     PROTO_CMD_BIND,
     0x000F,
     11,
     5,
     [] { return std::make_unique<V202Rx>(R250K); },
     4000,
     4000},
    {"SymaX", PROTOCOL_SYMAX, {}, PROTO_CMD_INIT, 0x000F, 8, 5, [] { return std::make_unique<SymaXRx>(); }, 4000, 4000},
    {"X5C",
     PROTOCOL_SYMAX,
     {{0, 1}},
     PROTO_CMD_INIT,
     0x000F,
     8,
     5,
     [] { return std::make_unique<X5cRx>(); },
     4000,
     4000},
    // Flip would corrupt the rudder's value: never sent.
    {"CX10 Green",
     PROTOCOL_CX10,
     {},
     PROTO_CMD_INIT,
     0x000F,
     9,
     1,
     [] { return std::make_unique<Cx10Rx>(false); },
     751,
     1499,
     0x0020},
    {"CX10 Blue-A",
     PROTOCOL_CX10,
     {{0, 1}},
     PROTO_CMD_INIT,
     0x000F,
     9,
     1,
     [] { return std::make_unique<Cx10Rx>(true); },
     3251,
     6499,
     0x0020},
    {"H8-3D", PROTOCOL_H8_3D, {}, PROTO_CMD_INIT, 0x000F, 11, 9, [] { return std::make_unique<H8Rx>(); }, 2501, 4999},
    {"iNAV", PROTOCOL_INAV, {}, PROTO_CMD_INIT, 0xFC0F, 16, 4, [] { return std::make_unique<InavRx>(); }, 2501, 4999},
    {"KN", PROTOCOL_KN, {}, PROTO_CMD_BIND, 0x000F, 8, 3, [] { return std::make_unique<KnRx>(); }, 1000, 1000},
    {"KN 1Mbps",
     PROTOCOL_KN,
     {{1, 1}},
     PROTO_CMD_BIND,
     0x000F,
     8,
     3,
     [] { return std::make_unique<KnRx>(); },
     1000,
     1000},
    {"S-FHSS",
     PROTOCOL_SFHSS,
     {},
     PROTO_CMD_INIT,
     0x00FF,
     8,
     0,
     [] { return std::make_unique<SfhssRx>(); },
     1630,
     5170},
};

// GoogleTest finds this by its name and prints the label in its messages, where it would otherwise
// dump the bytes of the struct.
void PrintTo(const Format &f, std::ostream *os)
{
    *os << f.label;
}

// GoogleTest does not accept spaces or dashes in a test name, so "CX10 Blue-A" becomes CX10BlueA.
// Two labels that differ only in such characters would clash.
std::string format_name(const ::testing::TestParamInfo<Format> &info)
{
    std::string name;
    for (const char *c = info.param.label; *c; c++)
        if (isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

// A refused packet is kept with an empty frame, so a test can tell a packet that was not
// understood from one that was not sent.
struct Heard {
    Air air;
    std::optional<Frame> frame;
};

class ReceiverFormats : public ::testing::TestWithParam<Format> {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
        Transmitter.module_enable[CC2500] = {0xAAAAAAAA, 1 << 14};
        RADIO_SetTelemetryStandIn(false);
        for (auto &c : Channels)
            c = 0;
        const Format &f = GetParam();
        Model.protocol = f.protocol;
        Model.fixed_id = 0;
        memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
        // Done after the options are cleared and before the protocol is loaded and started, so
        // that the module starts in the wanted variant.
        for (auto [i, v] : f.opts)
            Model.proto_opts[i] = v;
        PROTOCOL_Load();
        Model.num_channels = PROTOCOL_NumChannels();
        rx = f.receiver();
        // The recorder must be listening before the start command. The module writes its rate,
        // address and other set-up in that command, and the tracker would otherwise show zeros for
        // them.
        bus = std::make_unique<BusRecorder>(chip);
        PROTOCOL_Entry(f.protocol).cmds(f.cmd);
        // Fetched after the start command, which is what sets the timer going. The tests then call
        // it by hand.
        cb = CLOCK_TimerCallback();
    }
    void TearDown() override
    {
        // The model's channels, the timer and the bind state are global, so they are put back here
        // or they would leak into the next test.
        CLOCK_StopTimer();
        PROTOCOL_SetBindState(0);
        bus.reset();
        for (auto &c : Channels)
            c = 0;
    }
    // Runs n callbacks; what the receiver made of the packets sent.
    std::vector<Heard> run(int n)
    {
        std::vector<Heard> out;
        for (int i = 0; i < n; i++) {
            const uint32_t d = VCLOCK_RunAsTick(cb);
            // Packets sent in this callback are stamped before its delay is added, since the delay
            // runs from this callback to the next one. The gap between two packets is thus the sum
            // of the delays between them.
            for (const Air &a : air.feed(bus->all(), now))
                out.push_back({a, rx->hear(a)});
            now += d;
        }
        return out;
    }
    // Runs until the receiver is bound and data flows (at most n callbacks).
    std::vector<Heard> run_to_data(int n)
    {
        std::vector<Heard> all;
        // Works in blocks of 50 callbacks and counts data for each block afresh. It stops after a
        // block with more than four data frames, provided the transmitter has also finished
        // binding, because a receiver may be bound long before the bind phase ends.
        for (int i = 0; i < n; i += 50) {
            auto h = run(50);
            all.insert(all.end(), h.begin(), h.end());
            int data = 0;
            for (const Heard &x : h)
                data += x.frame && !x.frame->bind;
            if (data > 4 && !PROTOCOL_Binding())
                break;
        }
        return all;
    }
    // The last data frame heard in n callbacks.
    std::optional<Frame> last_data(int n)
    {
        std::optional<Frame> last;
        for (const Heard &h : run(n))
            if (h.frame && !h.frame->bind)
                last = h.frame;
        return last;
    }

    std::unique_ptr<Receiver> rx;
    std::unique_ptr<BusRecorder> bus;
    AirTracker air;
    uint16_t (*cb)() = nullptr;
    uint32_t now = 0;
};
}  // namespace

TEST_P(ReceiverFormats, BindsThenFollowsEveryChannelTheRightWayRound)
{
    const Format &f = GetParam();
    auto heard = run_to_data(3000);
    ASSERT_TRUE(rx->bound) << "the receiver never took a bind packet";
    int data = 0;
    for (const Heard &h : heard)
        data += h.frame && !h.frame->bind;
    ASSERT_GT(data, 4) << "no data after the bind";
    // Every channel alone at five positions; all the others stay put.
    for (uint8_t ch = 0; ch < f.channels; ch++) {
        // Full travel is 10000, which makes 500 us through value / 20; 3000 should read as 1650.
        // 3000 also lies above the switching point of a switch and below the 3333 of the camera
        // tilt, so it tells the two apart.
        for (int32_t v : {-10000, -5000, 0, 3000, 10000}) {
            SCOPED_TRACE("channel " + std::to_string(ch + 1) + " at " + std::to_string(v / 100) + " %");
            Channels[ch] = v;
            std::vector<Frame> frames;
            for (const Heard &h : run(40))
                if (h.frame && !h.frame->bind)
                    frames.push_back(*h.frame);
            ASSERT_GT(frames.size(), 4u) << "no data frames";
            // Every frame alike (the first two may still hold the last value).
            for (size_t n = 2; n < frames.size(); n++) {
                for (uint8_t k = 0; k < f.channels; k++) {
                    // Only the channel under test has a value. Checking all the others at 0 in the
                    // same frame finds swapped channels and bits that spill into a neighbour.
                    const int32_t value = k == ch ? v : 0;
                    const int got = frames[n].us[k];
                    if (f.unsent & (1 << k)) {
                        EXPECT_EQ(got, 1000) << "channel " << k + 1;
                    } else if (f.protocol == PROTOCOL_H8_3D && k == 10) {  // camera tilt: three steps
                        EXPECT_EQ(got, value > 3333 ? 2000 : value < -3333 ? 1000 : 1500) << "channel " << k + 1;
                    } else if (f.proportional & (1 << k)) {
                        EXPECT_NEAR(got, 1500 + value / 20, f.tolerance) << "channel " << k + 1;
                    } else {
                        // Exactly 0 counts as off: the switch has to be above the centre to read
                        // as 2000.
                        EXPECT_EQ(got, value > 0 ? 2000 : 1000) << "channel " << k + 1;
                    }
                }
                // Ends the test at the first bad frame, as the same fault would be reported again
                // for each of the remaining frames and positions.
                if (HasFailure())
                    return;
            }
            Channels[ch] = 0;
        }
    }
}

TEST_P(ReceiverFormats, BeyondTheModelsChannelsCentredOrOff)
{
    const Format &f = GetParam();
    run_to_data(3000);
    ASSERT_TRUE(rx->bound);
    // Lowered only now, with the link already running, while the channels above it are driven to
    // full. A module that still read them would show 2000 here.
    Model.num_channels = 4;
    for (int k = 4; k < NUM_OUT_CHANNELS; k++)
        Channels[k] = 10000;
    auto frame = last_data(40);
    ASSERT_TRUE(frame);
    for (uint8_t k = 4; k < f.channels; k++)
        EXPECT_NEAR(frame->us[k],
                    (f.proportional & (1 << k)) || (f.protocol == PROTOCOL_H8_3D && k == 10) ? 1500 : 1000, f.tolerance)
            << "channel " << k + 1;
}

TEST_P(ReceiverFormats, DataRhythmIsInsideTheReceiversWindow)
{
    const Format &f = GetParam();
    run_to_data(3000);
    // Taken after the link has settled, so the change from binding to data is not measured. Only
    // accepted data packets are timed, so a refused one shows up as a gap of double length.
    auto heard = run(200);
    std::vector<uint32_t> at;
    for (const Heard &h : heard)
        if (h.frame && !h.frame->bind)
            at.push_back(h.air.us);
    ASSERT_GT(at.size(), 20u);
    for (size_t i = 1; i < at.size(); i++) {
        EXPECT_GE(at[i] - at[i - 1], f.period_min) << "packet " << i;
        EXPECT_LE(at[i] - at[i - 1], f.period_max) << "packet " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ReceiverFormats, ::testing::ValuesIn(FORMATS), format_name);

// ---- Hops, ids and binds of each format ------------------------------------------------
namespace {
// A suite of its own on the same fixture: the hop test needs the same set-up for each format but a
// different body.
class Hops : public ReceiverFormats {};
// An unknown label throws, so a mistyped name ends the test at once.
const Format &format(const char *label)
{
    for (const Format &f : FORMATS)
        if (std::string(f.label) == label)
            return f;
    throw std::runtime_error(label);
}

}  // namespace

// Whether the transmitter sent this as a bind packet, by the format.
bool bind_packet(Protocols protocol, bool x5c, const Air &a)
{
    // Judged from the packet alone and not by what the receiver made of it, because a bound
    // receiver refuses most bind packets and they would look like lost data.
    const Bytes &p = a.payload;
    switch (protocol) {
        case PROTOCOL_V202: return p.size() == 16 && (p[14] & 0xC0) == 0xC0;
        case PROTOCOL_SYMAX:
            return x5c ? p.size() == 16 && p[14] == 0xC0 && p[15] == 0x17
                       : a.address == Bytes{0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
        case PROTOCOL_CX10: {
            // The variant is not known here, so both lengths and both masks are tried. The CRC
            // lets only a matching pair through, and its first byte then decides.
            for (size_t len : {15, 19})
                for (uint16_t mask : {0x9BA7, 0x61B1})
                    if (auto d = xn297_payload(a, CX10_ADDRESS, len, mask))
                        return (*d)[0] == 0xAA;
            return false;
        }
        case PROTOCOL_H8_3D: {
            auto d = xn297_payload(a, H8_ADDRESS, 20, 0xD391);
            return d && (*d)[7] == 0x01;
        }
        case PROTOCOL_INAV: return p.size() == 16 && p[0] == 0xAE && p[1] == 0xC9;
        case PROTOCOL_KN: return a.address == Bytes{0x4B, 0x4E, 0x44, 0x5A, 0x4B};
        default: return false;
    }
}

TEST_P(Hops, WalkTheReceiversChannelList)
{
    const Format &f = GetParam();
    auto heard = run_to_data(3000);
    auto more = run(400);
    heard.insert(heard.end(), more.begin(), more.end());
    // Every data packet after the last bind packet was heard (none lost to a
    // wrong address, rate or channel list).
    size_t from = 0;
    // After the loop, `from` is one past the last bind packet. Passing "has options" as x5c is
    // enough because bind_packet() looks at it for SymaX only; the other formats with options
    // ignore it.
    for (size_t i = 0; i < heard.size(); i++)
        if (bind_packet(f.protocol, !f.opts.empty(), heard[i].air) ||
            (f.protocol == PROTOCOL_SFHSS && heard[i].frame && heard[i].frame->bind))
            from = i + 1;  // S-FHSS binds on an ordinary packet
    ASSERT_TRUE(rx->bound);
    Bytes ch;
    for (size_t i = from; i < heard.size(); i++) {
        ASSERT_TRUE(heard[i].frame && !heard[i].frame->bind) << "data packet " << i - from << " refused";
        ch.push_back(heard[i].air.channel);
    }
    // The longest list has 16 channels with two packets each, 32 packets in all, so more than 100
    // packets go through any of the lists at least three times.
    ASSERT_GT(ch.size(), 100u);
    Bytes want;
    size_t per = 1;
    switch (f.protocol) {
        case PROTOCOL_V202:
            // The list is worked out from the id the receiver took from the bind packet. The test
            // therefore fails if the transmitter binds with one id and hops by another.
            want = v202_hops(static_cast<V202Rx &>(*rx).id);
            per = 2;
            break;
        case PROTOCOL_SYMAX:
            // Both variants share one protocol number but not one receiver class, so this choice
            // must come before the cast.
            if (f.opts.empty())
                want = symax_hops(static_cast<SymaXRx &>(*rx).address[0]);
            else
                want = X5C_HOPS;
            per = 2;
            break;
        case PROTOCOL_CX10: want = cx10_hops(static_cast<Cx10Rx &>(*rx).id); break;
        case PROTOCOL_H8_3D: want = h8_hops(static_cast<H8Rx &>(*rx).id); break;
        case PROTOCOL_INAV: want = inav_hops(static_cast<InavRx &>(*rx).address[0]); break;
        case PROTOCOL_KN: want = static_cast<KnRx &>(*rx).hops; break;
        case PROTOCOL_SFHSS: {
            // Channels 1..4, then 5..8 on the same channel; then the walk.
            Bytes frames;
            int code = -1;
            // Holds the packet with channels 1 to 4 until its partner with 5 to 8 arrives. A
            // second half without a first, as may happen right after the bind, is skipped.
            const Heard *first = nullptr;
            for (const Heard &h : heard) {
                if (!h.frame || h.frame->bind)
                    continue;
                const SfhssPacket s = sfhss_fields(h.air.payload);
                code = s.code;
                if (s.group == 0) {
                    first = &h;
                } else if (first) {
                    EXPECT_EQ(h.air.channel, first->air.channel) << "frame " << frames.size();
                    EXPECT_EQ(h.air.us - first->air.us, 1630u) << "frame " << frames.size();
                    frames.push_back(h.air.channel);
                    first = nullptr;
                }
            }
            // More than 60 pairs are at least two full rounds of the 30 channels, so the count of
            // visited channels below cannot fall short just because the run was too brief.
            ASSERT_GT(frames.size(), 60u);
            ASSERT_GE(code, 0);
            EXPECT_LE(code, 28) << "code 29 never moves, 30 and 31 leave the set";
            std::set<int> visited;
            for (size_t i = 1; i < frames.size(); i++) {
                // Channels are turned back into hop numbers, 0 to 29, and each must follow from
                // the one before by the code sent in the packets.
                EXPECT_EQ((frames[i] - 16) / 6, sfhss_next((frames[i - 1] - 16) / 6, code)) << "frame " << i;
                visited.insert((frames[i] - 16) / 6);
            }
            EXPECT_EQ(visited.size(), 30u);
            return;
        }
        default: FAIL();
    }
    ASSERT_FALSE(want.empty());
    // The list from its start, `per` packets a channel.
    for (size_t i = 0; i < ch.size(); i++)
        ASSERT_EQ(ch[i], want[(i / per) % want.size()]) << "data packet " << i;
    if (f.protocol == PROTOCOL_KN) {
        EXPECT_EQ(want[0], 0) << "an unbound receiver waits on RF channel 0 after the bind";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, Hops, ::testing::ValuesIn(FORMATS), format_name);

TEST(ReceiverBinds, BindPacketsWhereTheUnboundReceiversListen)
{
    struct Case {
        const char *format;
        Bytes channels;  // the bind channels used, at least
        int min_bind;    // bind packets, at least
    } cases[] = {
        {"V202", Bytes(V202_ROWS[0], V202_ROWS[0] + 16), 1000},
        {"SymaX", {0x4B}, 80},  // two of every eight on 0x4B, the one it listens on
        {"CX10 Green", {0x02}, 1000},
        {"H8-3D", {0x06, 0x0E, 0x16, 0x1E}, 128},
        {"KN", {0x53}, 1000},
        {"iNAV", {0x4C}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const Format &f = format(c.format);
        TEST_ResetRadio();
        Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
        Model.protocol = f.protocol;
        // The formats listed here all run with their options at 0, so clearing them is enough and
        // the rows' opts are not applied.
        memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
        PROTOCOL_Load();
        Model.num_channels = 4;
        auto rx = f.receiver();
        BusRecorder bus(c.format == std::string("iNAV") ? nullptr : chip);  // iNAV: never acknowledged
        PROTOCOL_Entry(f.protocol).cmds(f.cmd);
        auto cb = CLOCK_TimerCallback();
        for (int i = 0; i < 2200; i++)
            VCLOCK_RunAsTick(cb);
        std::set<uint8_t> used;
        int binds = 0;
        // The whole log is read in one go after the run. Times are not needed here, so the packets
        // all get 0.
        AirTracker air;
        for (const Air &a : air.feed(bus.all(), 0)) {
            auto fr = rx->hear(a);
            // Without this the first bind packet would bind the receiver, and most formats would
            // then refuse the rest, leaving a count of one.
            rx->bound = false;  // every bind packet as an unbound receiver hears it
            if (fr && fr->bind) {
                binds++;
                used.insert(a.channel);
            }
        }
        EXPECT_GE(binds, c.min_bind);
        for (uint8_t ch : c.channels)
            EXPECT_TRUE(used.count(ch)) << "channel " << static_cast<int>(ch);
        CLOCK_StopTimer();
        PROTOCOL_SetBindState(0);
    }
}

TEST(ReceiverBinds, X5cBindPacketsReadAsThrottleLowSticksCentred)
{
    const Format &f = format("X5C");
    TEST_ResetRadio();
    Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
    Model.protocol = f.protocol;
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
    Model.proto_opts[0] = 1;
    PROTOCOL_Load();
    Model.num_channels = 8;
    for (int k = 0; k < 8; k++)
        Channels[k] = 10000;  // whatever the sticks, bind packets carry nothing live
    X5cRx rx;
    BusRecorder bus(chip);
    PROTOCOL_Entry(f.protocol).cmds(PROTO_CMD_INIT);
    auto cb = CLOCK_TimerCallback();
    for (int i = 0; i < 100; i++)
        VCLOCK_RunAsTick(cb);
    int binds = 0;
    AirTracker air;
    for (const Air &a : air.feed(bus.all(), 0)) {
        auto fr = rx.hear(a);
        ASSERT_TRUE(fr);
        ASSERT_TRUE(fr->bind);
        binds++;
        EXPECT_EQ(fr->us[2], 1000);
        for (int k : {0, 1, 3})
            EXPECT_EQ(fr->us[k], 1500);
        for (int k = 4; k < 8; k++)
            EXPECT_EQ(fr->us[k], 1000);
    }
    // One packet for each callback, all of them bind packets, so the 100 calls stay inside the
    // bind phase.
    EXPECT_EQ(binds, 100);
    for (int k = 0; k < 8; k++)
        Channels[k] = 0;
    CLOCK_StopTimer();
    PROTOCOL_SetBindState(0);
}

// ---- Binds of the scanning receivers on the radio trace ------------------------------
// The bind packets on the trace (--radio-log) against the binding dialog's
// time: DSM repeats its bind packet every 10 ms for 7 s, FrSky X cycles its
// ten bind packets for about 9 s (a 9-ms frame each), FrSky D8 cycles them
// until the pilot ends the bind.  The callbacks run one after the other, so
// the count does not depend on how the emulator's clock counts their delays
// (the gaps are checked in the protocols' own tests).
TEST(ScanningBinds, BindPacketsOnTheTraceAsLongAsTheDialogCounts)
{
    struct Case {
        const char *what;
        Protocols protocol;
        std::string module;
        Bytes bind;         // the start of a bind packet's line (after the command byte)
        uint8_t command;    // the transmit buffer's write command
        int calls;          // callbacks run
        int32_t dialog;     // PROTOCOL_Binding() at the start
        int packets;        // bind packets on the trace
        uint32_t frame_us;  // one bind packet's frame on the air
    } cases[] = {
        {"DSMX", PROTOCOL_DSMX, "CYRF6936", {}, 0xA0, 1500, 7000, 700, 10000},
        {"FrSky X", PROTOCOL_FRSKYX, "CC2500", {0x1D, 0x03, 0x01}, 0x7F, 1200, 9000, 1000, 9000},
        {"FrSky D8", PROTOCOL_FRSKY2WAY, "CC2500", {0x11, 0x03, 0x01}, 0x7F, 1200, -1, 1200, 9000},
    };
    // The cases use the same file one after the other, so each closes its log and reads it before
    // the next one opens it.
    const std::string path = TEST_TempDir() + "/bind_trace.txt";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TEST_ResetRadio();
        Transmitter.module_enable[CC2500] = {0xAAAAAAAA, 1 << 14};
        RADIO_SetTelemetryStandIn(false);
        Model.protocol = c.protocol;
        memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
        PROTOCOL_Load();
        Model.num_channels = 8;
        ASSERT_TRUE(RADIO_OpenLog(path.c_str()));
        PROTOCOL_Entry(c.protocol).cmds(PROTO_CMD_BIND);
        // A positive value is the time left in milliseconds; -1 stands for a bind with no time
        // limit.
        EXPECT_EQ(PROTOCOL_Binding(), c.dialog);
        auto cb = CLOCK_TimerCallback();
        for (int i = 0; i < c.calls; i++)
            VCLOCK_RunAsTick(cb);
        CLOCK_StopTimer();
        ASSERT_TRUE(RADIO_CloseLog());
        // Read before the next line clears it, since the last check needs to know whether the bind
        // was still open after all the calls.
        const int32_t still = PROTOCOL_Binding();
        PROTOCOL_SetBindState(0);
        Bytes first;
        int binds = 0, data = 0;
        for (const TraceLine &t : read_trace(path)) {
            // Four bytes at least leave three after the command, as many as the longest bind
            // pattern, so the comparison below stays inside the packet.
            if (t.module != c.module || t.bytes.size() < 4 || t.bytes[0] != c.command)
                continue;
            const Bytes p(t.bytes.begin() + 1, t.bytes.end());
            // DSMX has no fixed start to look for. Its first packet serves as the pattern, and a
            // bind packet is one that repeats it exactly.
            if (first.empty())
                first = p;
            const bool bind = c.bind.empty() ? p == first : std::equal(c.bind.begin(), c.bind.end(), p.begin());
            // Counts the unbroken run at the start. Once data has been seen, a packet that looks
            // like a bind packet counts as data, so a bind that is interrupted falls short of the
            // expected number.
            if (bind && data == 0)
                binds++;
            else
                data++;
        }
        EXPECT_EQ(binds, c.packets);
        if (c.dialog > 0) {
            EXPECT_GT(data, 0) << "data after the bind";
            // 700 DSMX packets of 10 ms make 7000 ms, and 1000 FrSky X frames of 9 ms make 9000
            // ms. The allowance is two per cent of the dialog's time, 140 ms for DSMX.
            EXPECT_NEAR(static_cast<double>(binds) * c.frame_us / 1000, c.dialog, c.dialog / 50.0)
                << "the bind as long as the dialog counts";
        } else {
            EXPECT_EQ(data, 0) << "still binding";
            EXPECT_EQ(still, -1);
            // All 1200 calls send bind packets here, 10.8 s of them at 9 ms each, which is more
            // than the 9 s asked for.
            EXPECT_GE(static_cast<uint32_t>(binds) * c.frame_us, 9000000u) << "past a receiver's tuning sweeps";
        }
    }
}

// An independent model of the XN297 and HS6200 air formats for the tests:
// the packet as a bit stream in air order, whitened bit by bit, with a
// bit-serial CRC.  It shares nothing with the driver but the chips' tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace air {
using Bytes = std::vector<uint8_t>;

inline constexpr uint8_t XN297_WHITENING[35] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88,
                                                0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC,
                                                0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F};
inline constexpr uint8_t HS6200_WHITENING[15] = {0x80, 0xF5, 0x3B, 0x0D, 0x6D, 0x2A, 0xF9, 0xBC,
                                                 0x51, 0x8E, 0x4C, 0xFD, 0xC1, 0x65, 0xD0};

// Bits in air order.
struct Bits {
    std::vector<int> b;
    void push(unsigned value, int n)  // the n low bits of value, most significant first
    {
        for (int i = n - 1; i >= 0; i--)
            b.push_back((value >> i) & 1);
    }
    void push_lsb_first(uint8_t value)
    {
        for (int i = 0; i < 8; i++)
            b.push_back((value >> i) & 1);
    }
    // XOR bits [from, to) with the whitening bit stream starting at its bit `start`.
    void whiten(const uint8_t *seq, size_t from, size_t to, size_t start)
    {
        for (size_t i = from; i < to; i++) {
            size_t k = start + (i - from);
            b[i] ^= (seq[k / 8] >> (7 - k % 8)) & 1;
        }
    }
    // CRC-16 0x1021 shifted through bit by bit.
    uint16_t crc(uint16_t init, size_t from, size_t to) const
    {
        uint16_t crc = init;
        for (size_t i = from; i < to; i++) {
            int feedback = ((crc >> 15) & 1) ^ b[i];
            crc = static_cast<uint16_t>(crc << 1);
            if (feedback)
                crc ^= 0x1021;
        }
        return crc;
    }
    Bytes bytes() const  // padded with zero bits
    {
        Bytes out((b.size() + 7) / 8, 0);
        for (size_t i = 0; i < b.size(); i++)
            out[i / 8] |= static_cast<uint8_t>(b[i] << (7 - i % 8));
        return out;
    }
};

// A plain XN297 packet as it leaves the chip (after the nRF24L01's own
// address, which is the XN297 preamble): [0x55 for a 3-byte address], the
// address last byte first, the payload each byte least significant bit
// first, whitened; the CRC over all of that from 0xB5D2, XOR the chip's
// mask for this length.
inline Bytes xn297_plain(const Bytes &addr, const Bytes &data, bool scramble, bool crc, uint16_t mask)
{
    Bits bits;
    for (size_t i = addr.size(); i-- > 0;)
        bits.push(addr[i], 8);
    for (uint8_t d : data)
        bits.push_lsb_first(d);
    if (scramble)
        bits.whiten(XN297_WHITENING, 0, bits.b.size(), 0);
    if (crc)
        bits.push(bits.crc(0xB5D2, 0, bits.b.size()) ^ mask, 16);
    Bytes out = bits.bytes();
    if (addr.size() == 3)
        out.insert(out.begin(), 0x55);
    return out;
}

// The enhanced format: after the address a 10-bit control field (7-bit
// length, 2-bit packet id, no-acknowledge bit), then the payload; whitening
// over everything up to the payload's end, the CRC over the same bits.
inline Bytes xn297_enhanced(const Bytes &addr, const Bytes &data, int pid, bool noack, uint16_t crc_xor, bool scramble)
{
    Bits bits;
    for (size_t i = addr.size(); i-- > 0;)
        bits.push(addr[i], 8);
    bits.push(static_cast<unsigned>(data.size()), 7);
    bits.push(static_cast<unsigned>(pid), 2);
    bits.push(noack, 1);
    for (uint8_t d : data)
        bits.push_lsb_first(d);
    if (scramble)
        bits.whiten(XN297_WHITENING, 0, bits.b.size(), 0);
    bits.push(bits.crc(0xB5D2, 0, bits.b.size()) ^ crc_xor, 16);
    Bytes out = bits.bytes();
    if (addr.size() == 3)
        out.insert(out.begin(), 0x55);
    return out;
}

// An HS6200 packet: the address last byte first and its first byte twice
// more; then 6-bit length, 2-bit packet id, the no-acknowledge bit (set) and
// the whitened payload; the CRC from 0xFFFF over the address (last byte
// first, once) and the message.
inline Bytes hs6200(const Bytes &addr, const Bytes &data, int pid)
{
    Bits bits;
    for (size_t i = addr.size(); i-- > 0;)
        bits.push(addr[i], 8);
    size_t msg = bits.b.size();
    bits.push(static_cast<unsigned>(data.size()), 6);
    bits.push(static_cast<unsigned>(pid), 2);
    bits.push(1, 1);
    for (size_t i = 0; i < data.size(); i++)
        bits.push(data[i] ^ HS6200_WHITENING[i], 8);
    uint16_t crc = bits.crc(0xFFFF, 0, bits.b.size());
    Bits message;
    message.b.assign(bits.b.begin() + static_cast<long>(msg), bits.b.end());
    message.push(crc, 16);
    Bytes out;
    for (size_t i = addr.size(); i-- > 0;)
        out.push_back(addr[i]);
    out.push_back(addr[0]);
    out.push_back(addr[0]);
    Bytes m = message.bytes();
    out.insert(out.end(), m.begin(), m.end());
    return out;
}

}  // namespace air

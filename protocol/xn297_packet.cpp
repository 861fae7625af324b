// XN297 air frame (see xn297_packet.h).  The scramble sequence, the CRC
// (polynomial 0x1021 from 0xB5D2, most significant bit first) and the CRC
// output masks are properties of the XN297 chip.
#include "protocol/xn297_packet.h"

namespace {
// Indexed by position in the whole frame, address first, so a payload byte's entry moves with the
// address length: payload byte 0 takes entry 3 after a 3-byte address and entry 5 after a 5-byte
// one.
constexpr uint8_t SCRAMBLE[35] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88,
                                  0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC,
                                  0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F};
// Indexed by address length - 3 + payload length.
constexpr uint16_t MASK_SCRAMBLED[28] = {0x0000, 0x3448, 0x9BA7, 0x8BBB, 0x85E1, 0x3E8C, 0x451E, 0x18E6, 0x6B24, 0xE7AB,
                                         0x3828, 0x814B, 0xD461, 0xF494, 0x2503, 0x691D, 0xFE8B, 0x9BA7, 0x8B17, 0x2920,
                                         0x8B5F, 0x61B1, 0xD391, 0x7401, 0x2138, 0x129F, 0xB3A0, 0x2988};
// Same index as the table above. The last entry, 27, belongs to 30 bytes of address plus payload,
// for example 5 + 25.
constexpr uint16_t MASK_PLAIN[28] = {0x0000, 0x3D5F, 0xA6F1, 0x3A23, 0xAA16, 0x1CAF, 0x62B2, 0xE0EB, 0x0821, 0xBE07,
                                     0x5F1A, 0xAF15, 0x4F0A, 0xAD24, 0x5E48, 0xED34, 0x068C, 0xF2C9, 0x1852, 0xDF36,
                                     0x129D, 0xB17C, 0xD5F5, 0x70D7, 0xB798, 0x5133, 0x67DB, 0xD94E};
constexpr uint16_t CRC_INITIAL = 0xB5D2;
constexpr uint16_t CRC_POLYNOMIAL = 0x1021;

// Swaps the nibbles, then the bit pairs, then neighbouring bits: 0x01 becomes 0x10, 0x40 and at
// last 0x80.
uint8_t bit_reverse(uint8_t b)
{
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

uint16_t crc16_update(uint16_t crc, uint8_t byte)
{
    // The byte enters at the top because the CRC runs most significant bit first; the casts drop
    // the bits that the promotion to int keeps above bit 15.
    crc ^= static_cast<uint16_t>(byte << 8);
    for (int i = 0; i < 8; i++)
        crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ CRC_POLYNOMIAL : crc << 1);
    return crc;
}
}  // namespace

int XN297_EncodePacket(const uint8_t *addr, uint8_t addr_len, const uint8_t *payload, uint8_t len, bool scramble,
                       bool crc, uint8_t *out)
{
    // The limits also keep the mask index below from going negative; a shorter address is still
    // read as 3 bytes.
    if (addr_len < 3)
        addr_len = 3;
    if (addr_len > 5)
        addr_len = 5;
    if (len > 32)
        len = 32;
    int n = 0;
    for (int i = 0; i < addr_len; i++) {
        uint8_t b = addr[addr_len - 1 - i];
        out[n++] = scramble ? b ^ SCRAMBLE[i] : b;
    }
    for (int i = 0; i < len; i++) {
        uint8_t b = bit_reverse(payload[i]);
        // The sequence covers the longest packet the XN297 scrambles.
        const int s = addr_len + i;
        // A 5-byte address with 32 payload bytes reaches s = 36, so its last two bytes go out
        // unscrambled.
        out[n++] = scramble && s < static_cast<int>(sizeof(SCRAMBLE)) ? b ^ SCRAMBLE[s] : b;
    }
    if (crc) {
        // Runs over the bytes already in out, so the CRC covers the scrambled form.
        uint16_t c = CRC_INITIAL;
        for (int i = 0; i < n; i++)
            c = crc16_update(c, out[i]);
        const int mask = addr_len - 3 + len;
        // Above index 27 the CRC goes out without a mask.
        if (mask < 28)
            c ^= scramble ? MASK_SCRAMBLED[mask] : MASK_PLAIN[mask];
        out[n++] = static_cast<uint8_t>(c >> 8);
        out[n++] = static_cast<uint8_t>(c);
    }
    return n;
}

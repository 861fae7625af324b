// The XN297's framing, seen from the air.
#include "emu/air/xn297.h"

#include <cstring>

namespace {
// Turns plain payloads into XN297 frames and back, with one encoder serving both directions. A
// received packet is matched on preamble and whitened address, decoded, then encoded again so that
// the two CRC bytes can be compared. A packet to send is the encoder's output, carried as nRF24
// data behind the preamble. No state is kept between calls.
constexpr uint8_t PREAMBLE[3] = {0x71, 0x0F, 0x55};
// The chip's whitening sequence over address and payload.
constexpr uint8_t WHITENING[35] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88,
                                   0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC,
                                   0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F};
// What the chip XORs onto its CRC with whitening on, by address length - 3
// + payload length.
constexpr uint16_t CRC_MASK[] = {0x0000, 0x3448, 0x9BA7, 0x8BBB, 0x85E1, 0x3E8C, 0x451E, 0x18E6, 0x6B24, 0xE7AB,
                                 0x3828, 0x814B, 0xD461, 0xF494, 0x2503, 0x691D, 0xFE8B, 0x9BA7, 0x8B17, 0x2920,
                                 0x8B5F, 0x61B1, 0xD391, 0x7401, 0x2138, 0x129F, 0xB3A0, 0x2988};

uint8_t reverse(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; i++)
        if (b & (1 << i))
            r = static_cast<uint8_t>(r | 0x80 >> i);
    return r;
}

uint16_t crc(const uint8_t *data, unsigned n)
{
    uint16_t c = 0xB5D2;
    for (unsigned i = 0; i < n; i++) {
        c ^= static_cast<uint16_t>(data[i] << 8);
        for (int b = 0; b < 8; b++)
            c = static_cast<uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
    }
    return c;
}

// Address and payload as sent, then the CRC.
unsigned encode(const uint8_t *addr, uint8_t addr_len, const uint8_t *payload, uint8_t len, uint8_t *out)
{
    unsigned n = 0;
    // The whitening follows the order of sending, so WHITENING[0] meets the last address byte. The
    // payload carries on at index addr_len; with 5 address bytes, payload bytes from 30 on go out
    // unwhitened.
    for (uint8_t i = 0; i < addr_len; i++)
        out[n++] = addr[addr_len - 1 - i] ^ WHITENING[i];
    for (uint8_t i = 0; i < len; i++)
        out[n++] = reverse(payload[i]) ^ (addr_len + i < sizeof WHITENING ? WHITENING[addr_len + i] : 0);
    uint16_t c = crc(out, n);
    // A 5-byte address with 15 payload bytes gives k = 17. Past the end of the table the CRC stays
    // unmasked.
    const unsigned k = addr_len - 3u + len;
    if (k < sizeof CRC_MASK / sizeof CRC_MASK[0])
        c ^= CRC_MASK[k];
    out[n++] = static_cast<uint8_t>(c >> 8);
    out[n++] = static_cast<uint8_t>(c);
    return n;
}
}  // namespace

bool XN297_Hear(const AirPacket &p, const uint8_t *addr, uint8_t addr_len, uint8_t len, uint8_t *payload, bool *damaged)
{
    *damaged = false;
    if (p.tune.chip != AIR_NRF24 || p.tune.rate != 0)
        return false;
    // The radio syncs on preamble and address anywhere near the start.
    AirTune listen{};
    listen.chip = AIR_NRF24;
    listen.channel = p.tune.channel;
    listen.rate = 0;
    listen.addr_len = static_cast<uint8_t>(3 + addr_len);
    memcpy(listen.addr, PREAMBLE, 3);
    for (uint8_t i = 0; i < addr_len; i++)
        listen.addr[3 + i] = addr[addr_len - 1 - i] ^ WHITENING[i];
    uint8_t body[40];
    // The limit of 36 payload bytes keeps the buffers large enough: with a 5-byte address, encode
    // writes 43 bytes into want.
    if (len + 2 > 38 || !AIR_Nrf24Payload(listen, p, body, static_cast<uint8_t>(len + 2)))
        return false;
    uint8_t want[48];
    uint8_t plain[40];
    // Whitening comes off before the bits are reversed, the opposite order to encode.
    for (uint8_t i = 0; i < len; i++)
        plain[i] = reverse(body[i] ^ (addr_len + i < sizeof WHITENING ? WHITENING[addr_len + i] : 0));
    const unsigned n = encode(addr, addr_len, plain, len, want);
    // The address has matched by now, so a wrong CRC means damage. The caller's payload buffer is
    // left untouched.
    if (memcmp(want + n - 2, body + len, 2) != 0) {
        *damaged = true;
        return false;
    }
    memcpy(payload, plain, len);
    return true;
}

void XN297_Build(uint8_t channel, const uint8_t *addr, uint8_t addr_len, const uint8_t *payload, uint8_t len,
                 AirPacket *out)
{
    AirPacket p{};
    p.tune.chip = AIR_NRF24;
    p.tune.channel = channel;
    p.tune.rate = 0;
    p.tune.addr_len = 3;
    memcpy(p.tune.addr, PREAMBLE, 3);
    p.len = static_cast<uint8_t>(encode(addr, addr_len, payload, len, p.data));
    // The air time needs the tune and length set above. The caller stamps t_us afterwards, since
    // the whole of *out is overwritten.
    p.air_us = AIR_AirTime(p.tune, p.len);
    *out = p;
}

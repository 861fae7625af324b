// The XN297's air frame built in software, for chips that send raw bytes
// after their own sync word (the CC2500 standing in for an XN297L at
// 250 kbit/s): address and payload, scrambled or plain, with the XN297 CRC.
#pragma once

#include <cstdint>

// Longest frame: 5 address bytes, 32 payload bytes, 2 CRC bytes.
constexpr int XN297_MAX_FRAME = 5 + 32 + 2;

// Writes the frame of the XN297's plain (not enhanced) packet into out: the
// address bytes last to first (addr_len 3..5, the order of the chip's address
// register), the payload bytes bit-reversed, both XOR-ed with the scramble
// sequence when scramble is set, then the CRC-16 high byte first when crc is
// set (the chip's output masks cover address plus payload up to 30 bytes).
// len is at most 32.  Returns the number of bytes written; the preamble is
// not included.
int XN297_EncodePacket(const uint8_t *addr, uint8_t addr_len, const uint8_t *payload, uint8_t len, bool scramble,
                       bool crc, uint8_t *out);

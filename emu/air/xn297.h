// The XN297 as a receiver sees it on the air: preamble 71 0F 55, the
// address (3 to 5 bytes, sent last byte first), the payload with each byte
// bit-reversed, address and payload whitened, then a 16-bit CRC (0x1021 from
// 0xB5D2 over address and payload as sent) XOR-ed with a mask that depends
// on the lengths.  Decodes packets from the air and builds the chip's own.
#pragma once

#include <cstdint>

#include "emu/air/air.h"

// The payload of p for an XN297 listening with address addr (as given to
// the chip) and len payload bytes, when its CRC is good; false otherwise
// (not this address, or a damaged packet: *damaged set).
bool XN297_Hear(const AirPacket &p, const uint8_t *addr, uint8_t addr_len, uint8_t len, uint8_t *payload,
                bool *damaged);
// The packet an XN297 sends: fills tune (nRF24 view: the preamble as
// address, 1 Mbit/s, no chip CRC) and data.
void XN297_Build(uint8_t channel, const uint8_t *addr, uint8_t addr_len, const uint8_t *payload, uint8_t len,
                 AirPacket *out);

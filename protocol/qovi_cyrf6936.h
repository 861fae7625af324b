// QOVI on the CYRF6936.  The protocol's one entry is QOVI_Cmds
// (protocol/protocols.h); the pure steps below are public so that the
// whitening, the decimal texts and the telemetry decoder can be checked alone.
#pragma once

#include <cstdint>

// XORs bytes 1..15 with the manufacturing id, byte i + 1 with mfg[i & 3]
// (its own inverse: it whitens and un-whitens).
void QOVI_Whiten(uint8_t packet[16], const uint8_t mfg_id[6]);
// A decimal text field of up to 7 characters: a whole number, or with a point
// the number times 1000 plus up to three decimals ("42.5" is 42500, "123" is
// 123).  It ends at a zero byte, after the third decimal or after 7
// characters; end points one past the last byte that may be read.
int32_t QOVI_DecimalText(const uint8_t *text, const uint8_t *end);
// Decodes one received packet (as received, still whitened) into Telemetry
// when it is a telemetry packet (kinds 0x30..0x3F) carrying our id.
void QOVI_ParseTelemetry(const uint8_t packet[16]);

// FrSky X on the CC2500.  The protocol's one entry is FRSKYX_Cmds
// (protocol/protocols.h); the pure steps below are public so that the packet
// check sum, the hop table and the telemetry decoder can be checked alone.
#pragma once

#include <cstdint>

constexpr int FRSKYX_HOPS = 47;

// The packet check sum: CRC-16 over the bytes, with the table of the
// bit-reflected CCITT polynomial (0x8408) applied most significant byte first.
uint16_t FRSKYX_Crc(const uint8_t *data, int len);
// Hop channel (CHANNR) of hop index i: 0..46 the hop channels, 47 the bind
// channel 0.
uint8_t FRSKYX_HopChannel(int i);
// Checks one received frame (17 bytes: length byte, id, analog values, the
// telemetry sequence and up to six S.Port stream bytes, CRC, RSSI, LQI) and
// decodes what it carries into Telemetry.  Returns false for a frame that is
// dropped whole (length, header, id or CRC).
bool FRSKYX_CheckTelemetry(const uint8_t *frame, int len);
// Feeds one byte of the S.Port stream to its frame decoder.
void FRSKYX_ParseSportStream(uint8_t byte);

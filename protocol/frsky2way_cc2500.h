// The two-way FrSky D8 protocol on the CC2500.  The protocol's one entry is
// FRSKY2WAY_Cmds (protocol/protocols.h); the pure steps below are public so
// that the hop formula and the telemetry decoders can be checked alone.
#pragma once

#include <cstdint>

// CHANNR of hop i: (i * 30) % 235, one higher for i = 3, 23 and 47 (which
// would fall on a channel already in the list), 0 from i = 48 on.
uint8_t FRSKY2WAY_ChannelNumber(int i);
// Checks one received frame (length byte, id, two analog values, RSSI, the
// hub stream's byte count and sequence, the stream bytes, then the chip's
// RSSI and LQI with its CRC-good flag) and decodes it into Telemetry.
// Returns false for a frame dropped whole (length, CRC flag or id).
bool FRSKY2WAY_ParseTelemetry(const uint8_t *frame, int len);
// Feeds one byte of the sensor hub stream to its frame decoder.
void FRSKY2WAY_ParseTelemStream(uint8_t byte);

// "Hitec" on the CC2500.  The protocol's one entry is Hitec_Cmds
// (protocol/protocols.h); the receive path is public so that it can be
// checked and fuzzed on its own.
#pragma once

#include <cstdint>

// What the receive FIFO holds for one answer of an Optima receiver: the
// length byte, 12 bytes, and the chip's two status bytes (RSSI; LQI with
// the CRC-good flag in bit 7).
constexpr uint8_t HITEC_TELEMETRY_LEN = 15;

// Decodes one frame of len bytes from the receive FIFO into Telemetry (FrSky
// numbers) when it is well formed, passed the chip's CRC and carries the
// transmitter id txid; returns whether it was taken.
bool HITEC_ParseTelemetry(const uint8_t *frame, uint8_t len, const uint8_t txid[4]);

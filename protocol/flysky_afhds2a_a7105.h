// AFHDS-2A on the A7105.  The protocol's one entry is AFHDS2A_Cmds
// (protocol/protocols.h); the telemetry decoder is public so that it can be
// tested and fuzzed on its own.
#pragma once

#include <cstdint>

constexpr int AFHDS2A_TX_SIZE = 38;
constexpr int AFHDS2A_RX_SIZE = 51;

// Decodes a received telemetry frame (kind 0xAA with fixed-size sensor
// entries, or 0xAC with sized ones) of len bytes into Telemetry; other
// kinds and entries reaching past the frame are left alone.
void AFHDS2A_ParseTelemetry(const uint8_t *frame, int len);

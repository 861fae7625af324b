// Hubsan on the A7105.  The protocol's one entry is HUBSAN_Cmds
// (protocol/protocols.h); the telemetry check is public so that it can be
// tested and fuzzed on its own.
#pragma once

#include <cstdint>

constexpr int HUBSAN_PACKET_SIZE = 16;

// A received packet: a battery report (kind 0xE1 or 0xE7 whose 16 bytes add
// up to 0) goes into Telemetry; false when it is dropped.
bool HUBSAN_CheckTelemetry(const uint8_t packet[HUBSAN_PACKET_SIZE]);

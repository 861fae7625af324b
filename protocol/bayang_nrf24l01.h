// Bayang on the nRF24L01 in the XN297 format.  The protocol's one entry is
// Bayang_Cmds (protocol/protocols.h); the telemetry check is public so that
// it can be tested and fuzzed on its own.
#pragma once

#include <cstdint>

constexpr int BAYANG_PACKET_SIZE = 15;

// A received (decoded) telemetry packet: stored into Telemetry under the DSM
// value numbers and counted for the link quality when its kind and checksum
// hold; false when it is dropped.
bool BAYANG_CheckTelemetry(const uint8_t packet[BAYANG_PACKET_SIZE]);

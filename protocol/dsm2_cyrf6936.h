// DSM2 and DSMX on the CYRF6936.  The protocol's one entry is DSM2_Cmds
// (protocol/protocols.h); the two pure steps below are public so that the
// hop generator and the telemetry decoder can be checked on their own.
#pragma once

#include <cstdint>

constexpr int DSM_MAX_HOPS = 23;

// The DSMX hop list of a 4-byte radio id: 23 distinct channels in 3..76, each
// of the opposite parity to the id's lowest bit, at most 8 / 7 / 8 in the
// bands 3..27, 28..51, 52..76.
void DSM2_DsmxChannels(const uint8_t id[4], uint8_t channels[DSM_MAX_HOPS]);
// Decodes one received telemetry packet (16 bytes) into Telemetry.
void DSM2_ParseTelemetry(const uint8_t packet[16]);

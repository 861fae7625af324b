// "Bugs3" on the A7105.  The protocol's one entry is BUGS3_Cmds
// (protocol/protocols.h); the receive path is public so that it can be
// checked and fuzzed on its own.
#pragma once

#include <cstdint>

constexpr uint8_t BUGS3_PACKET_LEN = 16;

// Decodes one frame from the receiver (len bytes as read from the FIFO) into
// Telemetry when it is well formed and carries the transmitter id txid;
// returns whether it was taken.
bool BUGS3_ParseTelemetry(const uint8_t *frame, uint8_t len, uint32_t txid);

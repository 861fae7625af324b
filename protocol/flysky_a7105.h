// Flysky on the A7105.  The protocol's one entry is FLYSKY_Cmds
// (protocol/protocols.h); the id and hop derivations are public so that
// they can be checked on their own.
#pragma once

#include <cstdint>

constexpr int FLYSKY_PACKET_SIZE = 21;
constexpr int FLYSKY_HOPS = 16;

// The protocol's 32-bit id: Model.fixed_id, or one derived from the model
// and transmitter records without it.
uint32_t FLYSKY_Id();
// The 16 hop channels of an id (the CX20 variant avoids two channels).
void FLYSKY_Channels(uint32_t id, bool cx20, uint8_t out[FLYSKY_HOPS]);

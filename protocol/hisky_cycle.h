// The packet cycle HiSky, H377 and BlueFly share on the nRF24L01: the timer
// ticks every 100 us and ten ticks make one 1-ms cycle.  Each cycle hops to
// the next of 20 channels and sends the protocol's data packet; while
// binding, a bind packet follows on the bind address and channel.
//
// Bind packet (10 bytes): the 5-byte transmitter address, then a part
// number i = 0..4 and hop channels 4i..4i+3, the parts in turn.
// 1 Mbit/s, 5-byte address drawn from the model's id, CRC 2 bytes, no
// acknowledgement.
#pragma once

#include <cstdint>

struct HiskyVariant {
    uint8_t salt;  // the protocol's number, so that each gets its own id
    const uint8_t *bind_address;
    uint8_t bind_channel;
    uint8_t packet_len;
    // Fills the data packet (packet_len bytes); the transmitter address is
    // there to put into it.
    void (*build)(uint8_t *packet, const uint8_t *address);
};

constexpr uint16_t HISKY_FIRST_DELAY = 1000;
constexpr uint16_t HISKY_STEP = 100;
constexpr uint8_t HISKY_ADDRESS_LEN = 5;

// Sets the chip up, draws address and hop channels, and starts the cycle
// (binding first when asked); the caller then starts the protocol timer
// with HISKY_FIRST_DELAY and a callback that calls HISKY_Step.
void HISKY_Start(const HiskyVariant &variant, bool bind);
// One 100-us tick of the cycle; returns HISKY_STEP.
uint16_t HISKY_Step();

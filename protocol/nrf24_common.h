// What the protocols on plain nRF24L01 packets share: the transmitter id and
// hop channels drawn from the model's fixed id, the chip set-up, sending a
// packet, transmit power that follows the model, channel values and flag
// bits, and the checksums and bit packings several air formats use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/protocol_helpers.h"

// ---- Transmitter id and hop channels ---------------------------------------------
// The generator of PROTOCOL_IdSeed (the model's fixed id, or the
// transmitter's serial number when it is 0) with the protocol's salt, so
// that the same model on the same transmitter keeps its id and its
// receiver's binding while protocols differ.
uint32_t NRF24_IdSeed(uint8_t salt);
// A generator state with the salt spread into every bit.
uint32_t NRF24_Salted(uint32_t seed, uint8_t salt);
// The next byte of the generator.
uint8_t NRF24_IdByte(uint32_t *seed);
void NRF24_IdBytes(uint32_t *seed, uint8_t *out, uint8_t n);
// Hop channels: PROTOCOL_HopChannels.

// ---- The chip --------------------------------------------------------------------
struct NrfSetup {
    uint8_t address_width;  // 3..5
    uint8_t bitrate;        // NRF24L01_Bitrate
    uint8_t crc_bytes;      // 0, 1 or 2
    uint8_t payload;        // RX_PW_P0: the length of acknowledgement payloads read back
    bool auto_ack;          // acknowledged packets on pipe 0, with retransmits
    uint8_t retransmit;     // SETUP_RETR when auto_ack: delay (high nibble) and count
    bool dynamic_payload;   // payload length on the air; acknowledgements may carry data
};
// Initializes the driver, resets and sets the chip up in transmit mode on
// RF channel 0, with the model's transmit power.  The address and the
// channel are the protocol's.
void NRF24_Setup(const NrfSetup &setup);
// Applies Model.tx_power now, and later when it differs from what was
// applied last.
void NRF24_ApplyPower();
void NRF24_TrackPower();
// Clears the interrupt flags, empties the transmit FIFO and writes the
// packet, which the chip then sends.
void NRF24_Send(const uint8_t *packet, uint8_t len);
// The same on another RF channel.
void NRF24_SendOn(uint8_t rf_channel, const uint8_t *packet, uint8_t len);
// PROTO_CMD_DEINIT and PROTO_CMD_RESET of most handlers: timer stopped, chip
// reset; the reset's answer.
int NRF24_Stop();

// ---- Channels --------------------------------------------------------------------
// Output channel `ch` (0-based) scaled onto low..high; a channel beyond the
// model's channel count sends its centre (PROTOCOL_ScaleChannel).
int32_t NRF24_Scale(uint8_t ch, int32_t low, int32_t high);
// Output channel `ch` as v x max / 10000 (v limited to +-10000, truncated
// toward zero): -max..max, 0 beyond the model's channel count.
int32_t NRF24_Signed(uint8_t ch, int32_t max);
// Switch bits: PROTOCOL_AuxBits.

// ---- Checksums and packings ------------------------------------------------------
// n 10-bit values as n low bytes, then one byte per four values with their
// top two bits (the first value in the lowest bits); returns the bytes
// written (n + (n + 3) / 4).
uint8_t NRF24_Pack10(uint8_t *out, const uint16_t *values, uint8_t n);

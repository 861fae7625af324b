// Register-level models of the four radio chips on the transmitter's bus:
// CYRF6936, A7105, CC2500 and nRF24L01.  They take the framed transfers the
// drivers send, keep the registers and FIFOs, put a packet on the air when
// the driver starts a transmission (with the chip's channel, data rate,
// address and CRC settings), and while receiving hear the answers on the air.
#pragma once

#include <cstdint>

// The CYRF6936's data code as the chip model powers up (the protocols that
// never write one send with it).
extern const uint8_t CHIPS_CYRF_POWERUP_DATA_CODE[16];

// One chip select: module is the Radio number (CYRF6936 … NRF24L01).
void CHIPS_Select(int module, bool active);
// A byte clocked out to the selected chip; returns the byte clocked in.
uint8_t CHIPS_Xfer(uint8_t byte);
// The A7105's register read on its three-wire line.
uint8_t CHIPS_Read3wire();
// All chips to their power-up state.
void CHIPS_Reset();

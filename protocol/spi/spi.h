// What the radio chip drivers share: the transfer-mode argument of every
// *_SetTxRxMode (antenna and amplifier paths) and the one framed transfer
// all their register operations are made of.
#pragma once

#include <cstdint>

enum TxRxMode : uint8_t { TXRX_OFF = 0, TX_EN = 1, RX_EN = 2 };

// One chip-select framed transfer to a module (Radio number): the byte
// `first` (address or command), then len bytes taken from out (zeros when out
// is null, which clocks a read); the len bytes clocked in after `first` go to
// in when it is not null.
void SPI_Transfer(int module, uint8_t first, const uint8_t *out, uint8_t *in, uint8_t len);

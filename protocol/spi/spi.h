// What the radio chip drivers share: the transfer-mode argument of every
// *_SetTxRxMode (antenna and amplifier paths).
#pragma once

#include <cstdint>

enum TxRxMode : uint8_t { TXRX_OFF = 0, TX_EN = 1, RX_EN = 2 };

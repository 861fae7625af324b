// CC2500 transceiver driver: register-level operations as byte transfers on
// the protocol bus.
#pragma once

#include <cstdint>

#include "protocol/spi/spi.h"

enum CC2500_Reg : uint8_t {
    CC2500_00_IOCFG2 = 0x00,
    CC2500_02_IOCFG0 = 0x02,
    CC2500_0E_FREQ1 = 0x0E,
    CC2500_3E_PATABLE = 0x3E,
    CC2500_3F_TXFIFO = 0x3F,
    CC2500_3F_RXFIFO = 0x3F,
};

enum CC2500_Strobe : uint8_t {
    CC2500_SRES = 0x30,
    CC2500_SCAL = 0x33,
    CC2500_SRX = 0x34,
    CC2500_STX = 0x35,
    CC2500_SIDLE = 0x36,
    CC2500_SFRX = 0x3A,
    CC2500_SFTX = 0x3B,
};

void CC2500_WriteReg(uint8_t addr, uint8_t value);
uint8_t CC2500_ReadReg(uint8_t addr);
void CC2500_ReadRegisterMulti(uint8_t addr, uint8_t *data, uint8_t len);
void CC2500_WriteRegisterMulti(uint8_t addr, const uint8_t *data, uint8_t len);
void CC2500_Strobe(uint8_t cmd);
void CC2500_ReadData(uint8_t *data, uint8_t len);
// Flushes the transmit FIFO, loads len bytes and transmits them.
void CC2500_WriteData(const uint8_t *data, uint8_t len);
// The host supplies CC2500_Reset (common/target.h); this is the chip's own
// reset sequence for hosts that drive a real chip.  True when the chip answers.
int CC2500_ChipReset();
void CC2500_SetTxRxMode(uint8_t mode);  // TxRxMode
void CC2500_SetPower(uint8_t level);    // 0..7, Model.tx_power

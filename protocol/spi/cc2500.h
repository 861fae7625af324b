// CC2500 transceiver driver: register-level operations as byte transfers on
// the protocol bus.
#pragma once

#include <cstdint>

#include "protocol/spi/spi.h"

// Registers by their data-sheet names.  The status registers 0x30..0x3D are
// read with the burst bit (CC2500_ReadStatus).
enum CC2500_Reg : uint8_t {
    CC2500_00_IOCFG2 = 0x00,
    CC2500_01_IOCFG1 = 0x01,
    CC2500_02_IOCFG0 = 0x02,
    CC2500_03_FIFOTHR = 0x03,
    CC2500_04_SYNC1 = 0x04,
    CC2500_05_SYNC0 = 0x05,
    CC2500_06_PKTLEN = 0x06,
    CC2500_07_PKTCTRL1 = 0x07,
    CC2500_08_PKTCTRL0 = 0x08,
    CC2500_09_ADDR = 0x09,
    CC2500_0A_CHANNR = 0x0A,
    CC2500_0B_FSCTRL1 = 0x0B,
    CC2500_0C_FSCTRL0 = 0x0C,
    CC2500_0D_FREQ2 = 0x0D,
    CC2500_0E_FREQ1 = 0x0E,
    CC2500_0F_FREQ0 = 0x0F,
    CC2500_10_MDMCFG4 = 0x10,
    CC2500_11_MDMCFG3 = 0x11,
    CC2500_12_MDMCFG2 = 0x12,
    CC2500_13_MDMCFG1 = 0x13,
    CC2500_14_MDMCFG0 = 0x14,
    CC2500_15_DEVIATN = 0x15,
    CC2500_16_MCSM2 = 0x16,
    CC2500_17_MCSM1 = 0x17,
    CC2500_18_MCSM0 = 0x18,
    CC2500_19_FOCCFG = 0x19,
    CC2500_1A_BSCFG = 0x1A,
    CC2500_1B_AGCCTRL2 = 0x1B,
    CC2500_1C_AGCCTRL1 = 0x1C,
    CC2500_1D_AGCCTRL0 = 0x1D,
    CC2500_1E_WOREVT1 = 0x1E,
    CC2500_1F_WOREVT0 = 0x1F,
    CC2500_20_WORCTRL = 0x20,
    CC2500_21_FREND1 = 0x21,
    CC2500_22_FREND0 = 0x22,
    CC2500_23_FSCAL3 = 0x23,
    CC2500_24_FSCAL2 = 0x24,
    CC2500_25_FSCAL1 = 0x25,
    CC2500_26_FSCAL0 = 0x26,
    CC2500_27_RCCTRL1 = 0x27,
    CC2500_28_RCCTRL0 = 0x28,
    CC2500_29_FSTEST = 0x29,
    CC2500_2A_PTEST = 0x2A,
    CC2500_2B_AGCTEST = 0x2B,
    CC2500_2C_TEST2 = 0x2C,
    CC2500_2D_TEST1 = 0x2D,
    CC2500_2E_TEST0 = 0x2E,
    CC2500_30_PARTNUM = 0x30,
    CC2500_31_VERSION = 0x31,
    CC2500_32_FREQEST = 0x32,
    CC2500_33_LQI = 0x33,
    CC2500_34_RSSI = 0x34,
    CC2500_35_MARCSTATE = 0x35,
    CC2500_38_PKTSTATUS = 0x38,
    CC2500_3A_TXBYTES = 0x3A,
    CC2500_3B_RXBYTES = 0x3B,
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
// A status register (0x30..0x3D): the address goes out with the burst bit,
// which tells these apart from the command strobes of the same numbers.
uint8_t CC2500_ReadStatus(uint8_t addr);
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

// Frequency synthesizer calibration kept per channel, so that hopping needs
// no calibration on air: CalibrateChannel idles the chip, tunes to channel,
// calibrates (SCAL), waits the 900 us the calibration takes and reads FSCAL3,
// FSCAL2 and FSCAL1 into cal; TuneCalibrated idles the chip, writes them back
// and tunes to the channel.
void CC2500_CalibrateChannel(uint8_t channel, uint8_t cal[3]);
void CC2500_TuneCalibrated(uint8_t channel, const uint8_t cal[3]);

// The carrier of a protocol with "Freq-Fine" and "Freq-Coarse" options, as
// the two-way FrSky protocol applies them: the base frequency word
// FREQ2..FREQ0 (steps of 26 MHz / 2^16) with coarse added to its low byte
// FREQ0, and the synthesizer offset FSCTRL0 set to fine (steps of
// 26 MHz / 2^14, about 1.6 kHz).  Both are limited to -127..127.
void CC2500_SetFrequency(uint32_t base, int16_t coarse, int16_t fine);

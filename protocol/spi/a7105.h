// A7105 transceiver driver: register-level operations as byte transfers on
// the protocol bus; register reads come back on the three-wire data line.
#pragma once

#include <cstdint>

#include "protocol/spi/spi.h"

enum A7105_Reg : uint8_t {
    A7105_00_MODE = 0x00,
    A7105_01_MODE_CONTROL = 0x01,
    A7105_02_CALC = 0x02,
    A7105_03_FIFOI = 0x03,
    A7105_04_FIFOII = 0x04,
    A7105_05_FIFO_DATA = 0x05,
    A7105_06_ID_DATA = 0x06,
    A7105_0B_GPIO1_PIN1 = 0x0B,
    A7105_0C_GPIO2_PIN_II = 0x0C,
    A7105_0D_CLOCK = 0x0D,
    A7105_0E_DATA_RATE = 0x0E,
    A7105_0F_PLL_I = 0x0F,
    A7105_10_PLL_II = 0x10,
    A7105_11_PLL_III = 0x11,
    A7105_12_PLL_IV = 0x12,
    A7105_13_PLL_V = 0x13,
    A7105_14_TX_I = 0x14,
    A7105_15_TX_II = 0x15,
    A7105_18_RX = 0x18,
    A7105_19_RX_GAIN_I = 0x19,
    A7105_1C_RX_GAIN_IV = 0x1C,
    A7105_1D_RSSI_THOLD = 0x1D,
    A7105_1F_CODE_I = 0x1F,
    A7105_20_CODE_II = 0x20,
    A7105_22_IF_CALIB_I = 0x22,
    A7105_24_VCO_CURCAL = 0x24,
    A7105_25_VCO_SBCAL_I = 0x25,
    A7105_26_VCO_SBCAL_II = 0x26,
    A7105_28_TX_TEST = 0x28,
};

enum A7105_Strobe : uint8_t {
    A7105_STANDBY = 0xA0,
    A7105_RX = 0xC0,
    A7105_TX = 0xD0,
    A7105_RST_WRPTR = 0xE0,
    A7105_RST_RDPTR = 0xF0,
};

void A7105_WriteReg(uint8_t addr, uint8_t value);
uint8_t A7105_ReadReg(uint8_t addr);
void A7105_Strobe(uint8_t cmd);
// The host supplies A7105_Reset (common/target.h); this is the chip's own
// reset sequence for hosts that drive a real chip.  True when the chip answers.
int A7105_ChipReset();
void A7105_WriteID(uint32_t id);
// Loads len bytes into the FIFO and transmits them on channel.
void A7105_WriteData(const uint8_t *data, uint8_t len, uint8_t channel);
int A7105_ReadData(uint8_t *data, uint8_t len);
void A7105_SetTxRxMode(uint8_t mode);  // TxRxMode
void A7105_SetPower(uint8_t level);    // 0..7, Model.tx_power
// The protocols' "Freq Tune" option, -300..300.
void A7105_AdjustLOBaseFreq(int16_t offset);
// The calibrations after the registers are set: IF filter bank, then the
// VCO bank at channels 0x00 and 0xA0, each waited for up to 500 ms.  False
// when one times out or reports a failure (the second VCO calibration's
// failure bit counts only with check_second_vco).
bool A7105_Calibrate(bool check_second_vco);

// CYRF6936 transceiver driver: register-level operations as byte transfers on
// the protocol bus.  It keeps no state; the protocols own all sequencing.
#pragma once

#include <cstdint>

#include "protocol/spi/spi.h"

// Registers used by the protocols (data-sheet names).
enum CYRF_Reg : uint8_t {
    CYRF_00_CHANNEL = 0x00,
    CYRF_01_TX_LENGTH = 0x01,
    CYRF_02_TX_CTRL = 0x02,
    CYRF_03_TX_CFG = 0x03,
    CYRF_04_TX_IRQ_STATUS = 0x04,
    CYRF_05_RX_CTRL = 0x05,
    CYRF_06_RX_CFG = 0x06,
    CYRF_07_RX_IRQ_STATUS = 0x07,
    CYRF_09_RX_COUNT = 0x09,
    CYRF_0B_PWR_CTRL = 0x0B,
    CYRF_0C_XTAL_CTRL = 0x0C,
    CYRF_0D_IO_CFG = 0x0D,
    CYRF_0E_GPIO_CTRL = 0x0E,
    CYRF_0F_XACT_CFG = 0x0F,
    CYRF_10_FRAMING_CFG = 0x10,
    CYRF_11_DATA32_THOLD = 0x11,
    CYRF_12_DATA64_THOLD = 0x12,
    CYRF_13_RSSI = 0x13,
    CYRF_14_EOP_CTRL = 0x14,
    CYRF_15_CRC_SEED_LSB = 0x15,
    CYRF_16_CRC_SEED_MSB = 0x16,
    CYRF_1B_TX_OFFSET_LSB = 0x1B,
    CYRF_1C_TX_OFFSET_MSB = 0x1C,
    CYRF_1D_MODE_OVERRIDE = 0x1D,
    CYRF_1E_RX_OVERRIDE = 0x1E,
    CYRF_1F_TX_OVERRIDE = 0x1F,
    CYRF_20_TX_BUFFER = 0x20,
    CYRF_21_RX_BUFFER = 0x21,
    CYRF_22_SOP_CODE = 0x22,
    CYRF_23_DATA_CODE = 0x23,
    CYRF_24_PREAMBLE = 0x24,
    CYRF_25_MFG_ID = 0x25,
    CYRF_27_CLK_OVERRIDE = 0x27,
    CYRF_28_CLK_EN = 0x28,
    CYRF_32_AUTO_CAL_TIME = 0x32,
    CYRF_35_AUTO_CAL_OFFSET = 0x35,
    CYRF_39_ANALOG_CTRL = 0x39,
};

void CYRF_WriteRegister(uint8_t addr, uint8_t value);
uint8_t CYRF_ReadRegister(uint8_t addr);
// The host supplies CYRF_Reset (common/target.h); this is the chip's own reset
// sequence for hosts that drive a real chip.  True when the chip answers.
int CYRF_ChipReset();
// The transmitter's 6-byte radio identity: derived from the serial number
// when the hardware file sets "txid", else the chip's manufacturing id.
void CYRF_GetMfgData(uint8_t data[6]);
void CYRF_SetTxRxMode(uint8_t mode);
void CYRF_ConfigRFChannel(uint8_t ch);
void CYRF_SetPower(uint8_t level);  // 0..7, Model.tx_power
void CYRF_ConfigCRCSeed(uint16_t seed);
void CYRF_ConfigSOPCode(const uint8_t code[8]);
void CYRF_ConfigDataCode(const uint8_t *code, uint8_t len);  // 8 or 16 bytes
void CYRF_WritePreamble(uint32_t value);                     // three low bytes
void CYRF_StartReceive();
void CYRF_ReadDataPacketLen(uint8_t *data, uint8_t len);
// The receive window's end: true when a complete packet arrived without
// error, its bytes then in buf (at most max, the rest zeroed); else buf is
// untouched.  The status is read twice where it may still be moving.
bool CYRF_ReadReceivedPacket(uint8_t *buf, uint8_t max);
void CYRF_WriteDataPacketLen(const uint8_t *data, uint8_t len);
void CYRF_WriteDataPacket(const uint8_t data[16]);
uint8_t CYRF_ReadRSSI(bool dummy_read);  // 0..31
// Fills channels[0..count-1] with the quietest channels in min..max-1 (min at
// least 4, max at most 80), each at least spacing away from the earlier picks.
void CYRF_FindBestChannels(uint8_t *channels, uint8_t count, uint8_t spacing, uint8_t min, uint8_t max);

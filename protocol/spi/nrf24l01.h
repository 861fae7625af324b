// nRF24L01 transceiver driver: register access, payloads and the chip's
// commands as byte transfers on the protocol bus, and the emulation of the
// XN297 and HS6200 air formats on a plain nRF24L01 (the foreign address,
// scrambling, control field and CRC are built in software as payload bytes).
#pragma once

#include <cstdint>

#include "protocol/spi/spi.h"

// Registers (data-sheet names).
enum NRF24L01_Reg : uint8_t {
    NRF24L01_00_CONFIG = 0x00,
    NRF24L01_01_EN_AA = 0x01,
    NRF24L01_02_EN_RXADDR = 0x02,
    NRF24L01_03_SETUP_AW = 0x03,
    NRF24L01_04_SETUP_RETR = 0x04,
    NRF24L01_05_RF_CH = 0x05,
    NRF24L01_06_RF_SETUP = 0x06,
    NRF24L01_07_STATUS = 0x07,
    NRF24L01_08_OBSERVE_TX = 0x08,
    NRF24L01_09_CD = 0x09,  // carrier detect (RPD on the nRF24L01+)
    NRF24L01_0A_RX_ADDR_P0 = 0x0A,
    NRF24L01_0B_RX_ADDR_P1 = 0x0B,
    NRF24L01_0C_RX_ADDR_P2 = 0x0C,
    NRF24L01_0D_RX_ADDR_P3 = 0x0D,
    NRF24L01_0E_RX_ADDR_P4 = 0x0E,
    NRF24L01_0F_RX_ADDR_P5 = 0x0F,
    NRF24L01_10_TX_ADDR = 0x10,
    NRF24L01_11_RX_PW_P0 = 0x11,
    NRF24L01_12_RX_PW_P1 = 0x12,
    NRF24L01_13_RX_PW_P2 = 0x13,
    NRF24L01_14_RX_PW_P3 = 0x14,
    NRF24L01_15_RX_PW_P4 = 0x15,
    NRF24L01_16_RX_PW_P5 = 0x16,
    NRF24L01_17_FIFO_STATUS = 0x17,
    NRF24L01_1C_DYNPD = 0x1C,
    NRF24L01_1D_FEATURE = 0x1D,
};

// Command bytes.
enum NRF24L01_Cmd : uint8_t {
    NRF24L01_R_REGISTER = 0x00,
    NRF24L01_W_REGISTER = 0x20,
    NRF24L01_REGISTER_MASK = 0x1F,
    NRF24L01_R_RX_PL_WID = 0x60,
    NRF24L01_R_RX_PAYLOAD = 0x61,
    NRF24L01_W_TX_PAYLOAD = 0xA0,
    NRF24L01_W_ACK_PAYLOAD = 0xA8,  // | pipe
    NRF24L01_W_TX_PAYLOAD_NOACK = 0xB0,
    NRF24L01_FLUSH_TX = 0xE1,
    NRF24L01_FLUSH_RX = 0xE2,
    NRF24L01_REUSE_TX_PL = 0xE3,
    NRF24L01_ACTIVATE = 0x50,
    NRF24L01_NOP = 0xFF,
};

// CONFIG bits.
constexpr uint8_t NRF24L01_MASK_RX_DR = 0x40;
constexpr uint8_t NRF24L01_MASK_TX_DS = 0x20;
constexpr uint8_t NRF24L01_MASK_MAX_RT = 0x10;
constexpr uint8_t NRF24L01_EN_CRC = 0x08;
constexpr uint8_t NRF24L01_CRCO = 0x04;  // two CRC bytes
constexpr uint8_t NRF24L01_PWR_UP = 0x02;
constexpr uint8_t NRF24L01_PRIM_RX = 0x01;
// STATUS bits; writing a 1 clears an interrupt flag.
constexpr uint8_t NRF24L01_RX_DR = 0x40;
constexpr uint8_t NRF24L01_TX_DS = 0x20;
constexpr uint8_t NRF24L01_MAX_RT = 0x10;
constexpr uint8_t NRF24L01_STATUS_TX_FULL = 0x01;
constexpr uint8_t NRF24L01_CLEAR_IRQS = NRF24L01_RX_DR | NRF24L01_TX_DS | NRF24L01_MAX_RT;
// FIFO_STATUS bits.
constexpr uint8_t NRF24L01_FIFO_TX_REUSE = 0x40;
constexpr uint8_t NRF24L01_FIFO_TX_FULL = 0x20;
constexpr uint8_t NRF24L01_FIFO_TX_EMPTY = 0x10;
constexpr uint8_t NRF24L01_FIFO_RX_FULL = 0x02;
constexpr uint8_t NRF24L01_FIFO_RX_EMPTY = 0x01;
// FEATURE bits (after NRF24L01_Activate(NRF24L01_ACTIVATE_FEATURES)).
constexpr uint8_t NRF24L01_EN_DPL = 0x04;
constexpr uint8_t NRF24L01_EN_ACK_PAY = 0x02;
constexpr uint8_t NRF24L01_EN_DYN_ACK = 0x01;
constexpr uint8_t NRF24L01_ACTIVATE_FEATURES = 0x73;

// NRF24L01_SetBitrate arguments.
enum NRF24L01_Bitrate : uint8_t { NRF24L01_BR_1M = 0, NRF24L01_BR_2M = 1, NRF24L01_BR_250K = 2 };

// The chip's FIFO holds 32 bytes: the longest payload and the longest
// emulated packet.
constexpr uint8_t NRF24L01_MAX_PAYLOAD = 32;

// ---- The nRF24L01 ---------------------------------------------------------------
// Every call that sends a command returns the STATUS byte clocked in with it.
//
// Start of every nRF24L01 protocol: RF_SETUP shadow 0x0F (1 Mbit/s, highest
// power) and XN297 scrambling on.  No bus traffic.
void NRF24L01_Initialize();
uint8_t NRF24L01_WriteReg(uint8_t reg, uint8_t value);
uint8_t NRF24L01_WriteRegisterMulti(uint8_t reg, const uint8_t *data, uint8_t len);
uint8_t NRF24L01_ReadReg(uint8_t reg);
uint8_t NRF24L01_ReadRegisterMulti(uint8_t reg, uint8_t *data, uint8_t len);
uint8_t NRF24L01_WritePayload(const uint8_t *data, uint8_t len);
// A payload the receiver must not acknowledge (needs EN_DYN_ACK).
uint8_t NRF24L01_WritePayloadNoAck(const uint8_t *data, uint8_t len);
uint8_t NRF24L01_ReadPayload(uint8_t *data, uint8_t len);
uint8_t NRF24L01_FlushTx();
uint8_t NRF24L01_FlushRx();
// Sends the last payload again at every chip-enable pulse.
uint8_t NRF24L01_ReuseTxPayload();
uint8_t NRF24L01_GetStatus();
// Width of the payload at the top of the receive FIFO (dynamic payloads).
uint8_t NRF24L01_GetDynamicPayloadSize();
uint8_t NRF24L01_Activate(uint8_t code);
uint8_t NRF24L01_SetBitrate(uint8_t rate);  // NRF24L01_Bitrate
uint8_t NRF24L01_SetPower(uint8_t level);   // 0..7, Model.tx_power
// TXRX_OFF, TX_EN or RX_EN: power, primary role and chip enable.
void NRF24L01_SetTxRxMode(uint8_t mode);
// Flushes both FIFOs and idles the chip.  Always 1: the chip has no
// register that proves its presence.
int NRF24L01_Reset();

// Shorthands for the usual set-up steps.
uint8_t NRF24L01_SetChannel(uint8_t channel);  // RF_CH
uint8_t NRF24L01_ClearIRQs();                  // STATUS = 0x70
// SETUP_AW for an address of len bytes (3..5).
uint8_t NRF24L01_SetAddressWidth(uint8_t len);
uint8_t NRF24L01_SetTxAddr(const uint8_t *addr, uint8_t len);
// Pipes 0 and 1 take the whole address; pipes 2..5 only their low byte.
uint8_t NRF24L01_SetRxAddr(uint8_t pipe, const uint8_t *addr, uint8_t len);
uint8_t NRF24L01_SetPayloadSize(uint8_t pipe, uint8_t len);  // RX_PW_Pn

// Helpers of the air formats: the 8 bits in mirrored order, and one step of
// the CRC-16 with polynomial 0x1021 over the top `bits` bits of byte.
uint8_t NRF24L01_BitReverse(uint8_t byte);
uint16_t NRF24L01_Crc16Update(uint16_t crc, uint8_t byte, uint8_t bits);

// ---- XN297 emulation ------------------------------------------------------------
// Scrambling (whitening) of address and payload; on after NRF24L01_Initialize.
void XN297_SetScrambledMode(bool on);
// CONFIG without the nRF24L01's own CRC; EN_CRC in flags turns on the XN297
// CRC built in software.
uint8_t XN297_Configure(uint8_t flags);
// The XN297 address (3..5 bytes, clamped): the nRF24L01 gets the XN297
// preamble as its address and the XN297 address goes into every packet.
void XN297_SetTXAddr(const uint8_t *addr, uint8_t len);
// The receive address as the nRF24L01 sees it (scrambled like the last
// transmit address).
void XN297_SetRXAddr(const uint8_t *addr, uint8_t len);
// A plain XN297 packet of len payload bytes (cut to what the FIFO holds).
uint8_t XN297_WritePayload(const uint8_t *data, uint8_t len);
// The frame of a plain XN297 packet built without the chip, for other chips
// that send raw bytes after their own sync word (the CC2500 standing in for
// an XN297L): the address bytes last to first (addr_len clamped to 3..5),
// the payload bytes bit-reversed (len at most 32), both whitened when
// scramble is set, then the CRC high byte first when crc is set.  Returns
// the bytes written to out; the preamble is not included.
constexpr int XN297_MAX_FRAME = 5 + 32 + 2;
int XN297_EncodePacket(const uint8_t *addr, uint8_t addr_len, const uint8_t *payload, uint8_t len, bool scramble,
                       bool crc, uint8_t *out);
// The acknowledged format: a control field with the length, a 2-bit packet
// id and the no-acknowledge bit before the payload; the CRC is XOR-ed with
// crc_xor.
uint8_t XN297_WriteEnhancedPayload(const uint8_t *data, uint8_t len, bool noack, uint16_t crc_xor);
// Reads len payload bytes of a plain packet and undoes bit order and
// scrambling; returns the status byte.
uint8_t XN297_ReadPayload(uint8_t *data, uint8_t len);
// Reads an enhanced packet of len payload bytes; returns its length field.
uint8_t XN297_ReadEnhancedPayload(uint8_t *data, uint8_t len);

// ---- HS6200 emulation -----------------------------------------------------------
// CONFIG without the nRF24L01's own CRC; EN_CRC turns on the HS6200 CRC.
uint8_t HS6200_Configure(uint8_t flags);
// The HS6200 address (4..5 bytes, clamped); SETUP_AW is left to the protocol.
void HS6200_SetTXAddr(const uint8_t *addr, uint8_t len);
// An HS6200 packet of at most 15 payload bytes.
uint8_t HS6200_WritePayload(const uint8_t *data, uint8_t len);

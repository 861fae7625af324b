// nRF24L01 driver.  A write sends 0x20 | register and the bytes; a read
// sends the register and clocks the answer in with 0xFF.  The XN297 and
// HS6200 layers switch the chip's own CRC off, give it an address that
// sends the foreign preamble, and build the rest of the foreign packet in
// software.
#include "protocol/spi/nrf24l01.h"

#include "common/common.h"
#include "config/tx.h"
#include "protocol/interface.h"

namespace {
// ---- Chip constants ----------------------------------------------------------------
// The XN297's whitening sequence over address and payload.
constexpr uint8_t xn297_scramble[] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88,
                                      0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC,
                                      0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F};
constexpr unsigned XN297_SCRAMBLE_LEN = sizeof(xn297_scramble);
// What the XN297 XORs onto the CRC of a plain packet, by address length - 3
// + payload length, with and without scrambling.
constexpr uint16_t xn297_crc_xorout_scrambled[] = {
    0x0000, 0x3448, 0x9BA7, 0x8BBB, 0x85E1, 0x3E8C, 0x451E, 0x18E6, 0x6B24, 0xE7AB, 0x3828, 0x814B, 0xD461, 0xF494,
    0x2503, 0x691D, 0xFE8B, 0x9BA7, 0x8B17, 0x2920, 0x8B5F, 0x61B1, 0xD391, 0x7401, 0x2138, 0x129F, 0xB3A0, 0x2988};
constexpr uint16_t xn297_crc_xorout[] = {0x0000, 0x3D5F, 0xA6F1, 0x3A23, 0xAA16, 0x1CAF, 0x62B2, 0xE0EB, 0x0821, 0xBE07,
                                         0x5F1A, 0xAF15, 0x4F0A, 0xAD24, 0x5E48, 0xED34, 0x068C, 0xF2C9, 0x1852, 0xDF36,
                                         0x129D, 0xB17C, 0xD5F5, 0x70D7, 0xB798, 0x5133, 0x67DB, 0xD94E};
constexpr unsigned XN297_MASKS = sizeof(xn297_crc_xorout) / sizeof(xn297_crc_xorout[0]);
constexpr uint16_t XN297_CRC_INIT = 0xB5D2;
// The fourth preamble byte, which does not fit into the nRF24L01's address
// with a 3-byte XN297 address.
constexpr uint8_t XN297_PREAMBLE_TAIL = 0x55;

constexpr uint8_t hs6200_scramble[] = {0x80, 0xF5, 0x3B, 0x0D, 0x6D, 0x2A, 0xF9, 0xBC,
                                       0x51, 0x8E, 0x4C, 0xFD, 0xC1, 0x65, 0xD0};
constexpr uint8_t HS6200_MAX_PAYLOAD = sizeof(hs6200_scramble);

// ---- Driver state ----------------------------------------------------------------------
uint8_t rf_setup;

bool xn297_scramble_enabled = true;
uint8_t xn297_addr_len = 3;
uint8_t xn297_tx_addr[5];
uint8_t xn297_rx_addr[5];
bool xn297_crc;
uint8_t xn297_pid;  // 2-bit packet id of the enhanced packets

bool hs6200_crc;
uint16_t hs6200_crc_init;
uint8_t hs6200_tx_addr[5];
uint8_t hs6200_address_length = 5;
uint8_t hs6200_pid;

// ---- Bus -------------------------------------------------------------------------------
// One framed transfer: the command byte, then len bytes from out (or `fill`
// to clock a read); what comes back after the command goes to in.  Returns
// the byte clocked in with the command (STATUS).
uint8_t transfer(uint8_t command, const uint8_t *out, uint8_t *in, uint8_t len, uint8_t fill = NRF24L01_NOP)
{
    PROTO_CS_LO(NRF24L01);
    uint8_t status = PROTOSPI_xfer(command);
    for (uint8_t i = 0; i < len; i++) {
        uint8_t got = PROTOSPI_xfer(out ? out[i] : fill);
        if (in)
            in[i] = got;
    }
    PROTO_CS_HI(NRF24L01);
    return status;
}

uint8_t command(uint8_t cmd)
{
    return transfer(cmd, nullptr, nullptr, 0);
}

// Chip enable is a line of the module switch where one is fitted; without it
// the line is not driven here.
bool has_module_switch()
{
    return Transmitter.module_enable[MULTIMOD].port != 0;
}

void ce_lo()
{
    PROTOCOL_SetSwitch(NRF24L01);
}

void ce_hi()
{
    if (!has_module_switch())
        return;
    unsigned select = static_cast<unsigned>(SPI_ProtoGetPinConfig(NRF24L01, 0));
    unsigned enable = static_cast<unsigned>(SPI_ProtoGetPinConfig(NRF24L01, 1));
    SPI_ConfigSwitch(enable | 0x0F, (select ^ 0x0F) | enable);
}

uint8_t clamp(uint8_t v, uint8_t lo, uint8_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

uint8_t xn297_scramble_byte(unsigned i)
{
    return xn297_scramble_enabled && i < XN297_SCRAMBLE_LEN ? xn297_scramble[i] : 0;
}

// Optional preamble tail and the address, last byte first; returns the
// length.  The scramble index of the next byte is xn297_addr_len.
uint8_t xn297_header(uint8_t *buf)
{
    uint8_t n = 0;
    if (xn297_addr_len == 3)
        buf[n++] = XN297_PREAMBLE_TAIL;
    for (uint8_t i = 0; i < xn297_addr_len; i++)
        buf[n++] = xn297_tx_addr[xn297_addr_len - 1 - i] ^ xn297_scramble_byte(i);
    return n;
}

uint8_t xn297_header_len()
{
    return xn297_addr_len + (xn297_addr_len == 3 ? 1 : 0);
}
}  // namespace

// ---- The nRF24L01 ------------------------------------------------------------------

void NRF24L01_Initialize()
{
    rf_setup = 0x0F;
    xn297_scramble_enabled = true;
}

uint8_t NRF24L01_WriteReg(uint8_t reg, uint8_t value)
{
    return transfer(NRF24L01_W_REGISTER | (reg & NRF24L01_REGISTER_MASK), &value, nullptr, 1);
}

uint8_t NRF24L01_WriteRegisterMulti(uint8_t reg, const uint8_t *data, uint8_t len)
{
    return transfer(NRF24L01_W_REGISTER | (reg & NRF24L01_REGISTER_MASK), data, nullptr, len);
}

uint8_t NRF24L01_ReadReg(uint8_t reg)
{
    uint8_t value = 0;
    transfer(NRF24L01_R_REGISTER | (reg & NRF24L01_REGISTER_MASK), nullptr, &value, 1);
    return value;
}

uint8_t NRF24L01_ReadRegisterMulti(uint8_t reg, uint8_t *data, uint8_t len)
{
    return transfer(NRF24L01_R_REGISTER | (reg & NRF24L01_REGISTER_MASK), nullptr, data, len);
}

uint8_t NRF24L01_WritePayload(const uint8_t *data, uint8_t len)
{
    return transfer(NRF24L01_W_TX_PAYLOAD, data, nullptr, len);
}

uint8_t NRF24L01_WritePayloadNoAck(const uint8_t *data, uint8_t len)
{
    return transfer(NRF24L01_W_TX_PAYLOAD_NOACK, data, nullptr, len);
}

uint8_t NRF24L01_ReadPayload(uint8_t *data, uint8_t len)
{
    return transfer(NRF24L01_R_RX_PAYLOAD, nullptr, data, len);
}

uint8_t NRF24L01_FlushTx()
{
    return command(NRF24L01_FLUSH_TX);
}

uint8_t NRF24L01_FlushRx()
{
    return command(NRF24L01_FLUSH_RX);
}

uint8_t NRF24L01_ReuseTxPayload()
{
    return command(NRF24L01_REUSE_TX_PL);
}

uint8_t NRF24L01_GetStatus()
{
    return command(NRF24L01_NOP);
}

uint8_t NRF24L01_GetDynamicPayloadSize()
{
    uint8_t size = 0;
    transfer(NRF24L01_R_RX_PL_WID, nullptr, &size, 1);
    return size;
}

uint8_t NRF24L01_Activate(uint8_t code)
{
    return transfer(NRF24L01_ACTIVATE, &code, nullptr, 1);
}

uint8_t NRF24L01_SetBitrate(uint8_t rate)
{
    // RF_DR_LOW (bit 5) selects 250 kbit/s, RF_DR_HIGH (bit 3) 2 Mbit/s.
    rf_setup = (rf_setup & 0xD7) | ((rate & 2) ? 0x20 : 0) | ((rate & 1) ? 0x08 : 0);
    return NRF24L01_WriteReg(NRF24L01_06_RF_SETUP, rf_setup);
}

uint8_t NRF24L01_SetPower(uint8_t level)
{
    // RF_PWR (bits 1..2): -18, -12, -6, 0 dBm.
    uint8_t power = level <= 2 ? 0 : level <= 4 ? 1 : level == 5 ? 2 : 3;
    rf_setup = (rf_setup & 0xF9) | static_cast<uint8_t>(power << 1);
    return NRF24L01_WriteReg(NRF24L01_06_RF_SETUP, rf_setup);
}

void NRF24L01_SetTxRxMode(uint8_t mode)
{
    constexpr uint8_t TX_CONFIG = NRF24L01_EN_CRC | NRF24L01_CRCO | NRF24L01_PWR_UP;  // 0x0E
    if (mode == TX_EN) {
        ce_lo();
        NRF24L01_WriteReg(NRF24L01_07_STATUS, NRF24L01_CLEAR_IRQS);
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, TX_CONFIG);
        _usleep(130);  // the chip's settling time into the transmit role
        ce_hi();
    } else if (mode == RX_EN) {
        ce_lo();
        // Written twice: the first write may reach a chip that is still
        // powering up.
        NRF24L01_WriteReg(NRF24L01_07_STATUS, NRF24L01_CLEAR_IRQS);
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, TX_CONFIG | NRF24L01_PRIM_RX);
        NRF24L01_WriteReg(NRF24L01_07_STATUS, NRF24L01_CLEAR_IRQS);
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, TX_CONFIG | NRF24L01_PRIM_RX);
        _usleep(130);
        ce_hi();
    } else {
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, NRF24L01_EN_CRC);  // powered down
        ce_lo();
    }
}

int NRF24L01_Reset()
{
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_GetStatus();
    NRF24L01_ReadReg(NRF24L01_07_STATUS);
    NRF24L01_SetTxRxMode(TXRX_OFF);
    return 1;
}

uint8_t NRF24L01_SetChannel(uint8_t channel)
{
    return NRF24L01_WriteReg(NRF24L01_05_RF_CH, channel);
}

uint8_t NRF24L01_ClearIRQs()
{
    return NRF24L01_WriteReg(NRF24L01_07_STATUS, NRF24L01_CLEAR_IRQS);
}

uint8_t NRF24L01_SetAddressWidth(uint8_t len)
{
    return NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, static_cast<uint8_t>(clamp(len, 3, 5) - 2));
}

uint8_t NRF24L01_SetTxAddr(const uint8_t *addr, uint8_t len)
{
    return NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, clamp(len, 3, 5));
}

uint8_t NRF24L01_SetRxAddr(uint8_t pipe, const uint8_t *addr, uint8_t len)
{
    pipe = clamp(pipe, 0, 5);
    uint8_t reg = static_cast<uint8_t>(NRF24L01_0A_RX_ADDR_P0 + pipe);
    return NRF24L01_WriteRegisterMulti(reg, addr, pipe < 2 ? clamp(len, 3, 5) : 1);
}

uint8_t NRF24L01_SetPayloadSize(uint8_t pipe, uint8_t len)
{
    uint8_t reg = static_cast<uint8_t>(NRF24L01_11_RX_PW_P0 + clamp(pipe, 0, 5));
    return NRF24L01_WriteReg(reg, len > NRF24L01_MAX_PAYLOAD ? NRF24L01_MAX_PAYLOAD : len);
}

uint8_t NRF24L01_BitReverse(uint8_t b)
{
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

uint16_t NRF24L01_Crc16Update(uint16_t crc, uint8_t byte, uint8_t bits)
{
    crc ^= static_cast<uint16_t>(byte << 8);
    while (bits--)
        crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    return crc;
}

// ---- XN297 emulation ----------------------------------------------------------------

void XN297_SetScrambledMode(bool on)
{
    xn297_scramble_enabled = on;
}

uint8_t XN297_Configure(uint8_t flags)
{
    xn297_crc = flags & NRF24L01_EN_CRC;
    return NRF24L01_WriteReg(NRF24L01_00_CONFIG, flags & 0xF3);
}

void XN297_SetTXAddr(const uint8_t *addr, uint8_t len)
{
    len = clamp(len, 3, 5);
    // The nRF24L01 sends its address first: these bytes make it the XN297's
    // preamble (the 3-byte case leaves the last preamble byte to the payload).
    static constexpr uint8_t preamble4[5] = {0x55, 0x0F, 0x71, 0x0C, 0x00};
    static constexpr uint8_t preamble3[5] = {0x0F, 0x71, 0x0C, 0x00, 0x00};
    xn297_addr_len = len;
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, static_cast<uint8_t>(len - 2));
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, len == 3 ? preamble3 : preamble4, 5);
    for (uint8_t i = 0; i < len; i++)
        xn297_tx_addr[i] = addr[i];
}

void XN297_SetRXAddr(const uint8_t *addr, uint8_t len)
{
    len = clamp(len, 3, 5);
    uint8_t buf[5] = {0, 0, 0, 0, 0};
    for (uint8_t i = 0; i < len; i++) {
        xn297_rx_addr[i] = addr[i];
        buf[i] = addr[i];
    }
    if (xn297_scramble_enabled)
        for (uint8_t i = 0; i < xn297_addr_len; i++)
            buf[i] ^= xn297_scramble[xn297_addr_len - 1 - i];
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, static_cast<uint8_t>(len - 2));
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, buf, 5);
}

int XN297_EncodePacket(const uint8_t *addr, uint8_t addr_len, const uint8_t *payload, uint8_t len, bool scramble,
                       bool crc, uint8_t *out)
{
    addr_len = clamp(addr_len, 3, 5);
    if (len > 32)
        len = 32;
    auto whiten = [scramble](unsigned i) { return scramble && i < XN297_SCRAMBLE_LEN ? xn297_scramble[i] : 0; };
    int n = 0;
    for (uint8_t i = 0; i < addr_len; i++)
        out[n++] = addr[addr_len - 1 - i] ^ whiten(i);
    for (uint8_t i = 0; i < len; i++)
        out[n++] = NRF24L01_BitReverse(payload[i]) ^ whiten(addr_len + i);
    if (crc) {
        uint16_t c = XN297_CRC_INIT;
        for (int i = 0; i < n; i++)
            c = NRF24L01_Crc16Update(c, out[i], 8);
        unsigned index = addr_len - 3u + len;
        if (index < XN297_MASKS)
            c ^= scramble ? xn297_crc_xorout_scrambled[index] : xn297_crc_xorout[index];
        out[n++] = static_cast<uint8_t>(c >> 8);
        out[n++] = static_cast<uint8_t>(c);
    }
    return n;
}

uint8_t XN297_WritePayload(const uint8_t *data, uint8_t len)
{
    uint8_t buf[NRF24L01_MAX_PAYLOAD];
    const uint8_t head = xn297_header_len();
    const uint8_t room = static_cast<uint8_t>(NRF24L01_MAX_PAYLOAD - head - (xn297_crc ? 2 : 0));
    if (len > room)
        len = room;
    uint8_t n = 0;
    if (xn297_addr_len == 3)
        buf[n++] = XN297_PREAMBLE_TAIL;
    n += static_cast<uint8_t>(
        XN297_EncodePacket(xn297_tx_addr, xn297_addr_len, data, len, xn297_scramble_enabled, xn297_crc, buf + n));
    return NRF24L01_WritePayload(buf, n);
}

uint8_t XN297_WriteEnhancedPayload(const uint8_t *data, uint8_t len, bool noack, uint16_t crc_xor)
{
    uint8_t buf[NRF24L01_MAX_PAYLOAD];
    const uint8_t head = xn297_header_len();
    // Header, two control bytes carrying the first payload bits, the other
    // payload bits shifted by two, the CRC.
    const uint8_t room = static_cast<uint8_t>(NRF24L01_MAX_PAYLOAD - head - 2 - (xn297_crc ? 2 : 0));
    if (len > room)
        len = room;
    uint8_t n = xn297_header(buf);
    unsigned scramble = xn297_addr_len;
    buf[n++] = static_cast<uint8_t>(len << 1 | xn297_pid >> 1) ^ xn297_scramble_byte(scramble++);
    uint8_t ctrl2 = static_cast<uint8_t>(xn297_pid << 7 | (noack ? 0x40 : 0));
    if (len == 0) {
        // No payload: the control field ends after the top two bits.
        buf[n++] = ctrl2 ^ (xn297_scramble_byte(scramble) & 0xC0);
    } else {
        buf[n++] = static_cast<uint8_t>(ctrl2 | NRF24L01_BitReverse(data[0]) >> 2) ^ xn297_scramble_byte(scramble++);
        for (uint8_t i = 0; i + 1 < len; i++)
            buf[n++] = static_cast<uint8_t>(NRF24L01_BitReverse(data[i]) << 6 | NRF24L01_BitReverse(data[i + 1]) >> 2) ^
                       xn297_scramble_byte(scramble++);
        buf[n++] =
            static_cast<uint8_t>(NRF24L01_BitReverse(data[len - 1]) << 6) ^ (xn297_scramble_byte(scramble) & 0xC0);
    }
    if (xn297_crc) {
        uint16_t crc = XN297_CRC_INIT;
        for (uint8_t i = head - xn297_addr_len; i + 1 < n; i++)
            crc = NRF24L01_Crc16Update(crc, buf[i], 8);
        crc = NRF24L01_Crc16Update(crc, buf[n - 1] & 0xC0, 2);
        crc ^= crc_xor;
        buf[n - 1] |= static_cast<uint8_t>(crc >> 10);
        buf[n++] = static_cast<uint8_t>(crc >> 2);
        buf[n++] = static_cast<uint8_t>(crc << 6);
    }
    xn297_pid = (xn297_pid + 1) & 3;
    return NRF24L01_WritePayload(buf, n);
}

uint8_t XN297_ReadPayload(uint8_t *data, uint8_t len)
{
    if (len > NRF24L01_MAX_PAYLOAD)
        len = NRF24L01_MAX_PAYLOAD;
    uint8_t status = NRF24L01_ReadPayload(data, len);
    for (uint8_t i = 0; i < len; i++)
        data[i] = NRF24L01_BitReverse(data[i]) ^ NRF24L01_BitReverse(xn297_scramble_byte(xn297_addr_len + i));
    return status;
}

uint8_t XN297_ReadEnhancedPayload(uint8_t *data, uint8_t len)
{
    // len + 2 raw bytes: the control field moves the payload by 2 bits.
    if (len > NRF24L01_MAX_PAYLOAD - 2)
        len = NRF24L01_MAX_PAYLOAD - 2;
    uint8_t raw[NRF24L01_MAX_PAYLOAD];
    NRF24L01_ReadPayload(raw, static_cast<uint8_t>(len + 2));
    const unsigned a = xn297_addr_len;
    for (uint8_t i = 0; i < len; i++) {
        uint8_t s = static_cast<uint8_t>(xn297_scramble_byte(a + i + 1) << 2 | xn297_scramble_byte(a + i + 2) >> 6);
        data[i] = NRF24L01_BitReverse(static_cast<uint8_t>(raw[i + 1] << 2 | raw[i + 2] >> 6)) ^ NRF24L01_BitReverse(s);
    }
    return static_cast<uint8_t>((raw[0] ^ xn297_scramble_byte(a)) >> 1);
}

// ---- HS6200 emulation ---------------------------------------------------------------

uint8_t HS6200_Configure(uint8_t flags)
{
    hs6200_crc = flags & NRF24L01_EN_CRC;
    return NRF24L01_WriteReg(NRF24L01_00_CONFIG, flags & 0xF3);
}

void HS6200_SetTXAddr(const uint8_t *addr, uint8_t len)
{
    len = clamp(len, 4, 5);
    // The preamble alternates with the address's first bit on the air.
    uint8_t preamble[5];
    uint8_t fill = (addr[len - 1] & 0x80) ? 0x55 : 0xAA;
    for (uint8_t &b : preamble)
        b = fill;
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, preamble, 5);
    hs6200_crc_init = 0xFFFF;
    for (int i = len - 1; i >= 0; i--)
        hs6200_crc_init = NRF24L01_Crc16Update(hs6200_crc_init, addr[i], 8);
    for (uint8_t i = 0; i < len; i++)
        hs6200_tx_addr[i] = addr[i];
    hs6200_address_length = len;
}

uint8_t HS6200_WritePayload(const uint8_t *data, uint8_t len)
{
    if (len > HS6200_MAX_PAYLOAD)
        len = HS6200_MAX_PAYLOAD;
    uint8_t buf[NRF24L01_MAX_PAYLOAD];
    uint8_t n = 0;
    for (int i = hs6200_address_length - 1; i >= 0; i--)
        buf[n++] = hs6200_tx_addr[i];
    buf[n++] = hs6200_tx_addr[0];
    buf[n++] = hs6200_tx_addr[0];
    // The message: control byte, then the no-acknowledge bit and the payload
    // shifted by one bit; its last byte holds one payload bit.
    const uint8_t msg = n;
    buf[n++] = static_cast<uint8_t>(len << 2 | (hs6200_pid & 3));
    hs6200_pid = (hs6200_pid + 1) & 3;
    buf[n] = 0x80;
    if (len > 0) {
        buf[n++] |= (data[0] ^ hs6200_scramble[0]) >> 1;
        for (uint8_t i = 1; i < len; i++)
            buf[n++] =
                static_cast<uint8_t>((data[i - 1] ^ hs6200_scramble[i - 1]) << 7 | (data[i] ^ hs6200_scramble[i]) >> 1);
        buf[n] = static_cast<uint8_t>((data[len - 1] ^ hs6200_scramble[len - 1]) << 7);
    }
    // buf[n] is the partial last byte of the message (len + 2 bytes long).
    if (hs6200_crc) {
        uint16_t crc = hs6200_crc_init;
        for (uint8_t i = msg; i < n; i++)
            crc = NRF24L01_Crc16Update(crc, buf[i], 8);
        crc = NRF24L01_Crc16Update(crc, buf[n], 1);
        buf[n++] |= static_cast<uint8_t>(crc >> 8 >> 1);
        buf[n++] = static_cast<uint8_t>((crc >> 8) << 7 | (crc & 0xFF) >> 1);
        buf[n++] = static_cast<uint8_t>(crc << 7);
    }
    return NRF24L01_WritePayload(buf, n);
}

// The pieces the plain nRF24L01 protocols share (see the header).
#include "protocol/nrf24_common.h"

#include "common/common.h"
#include "common/mixer.h"
#include "config/model.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"

namespace {
uint8_t applied_power;
}  // namespace

// ---- Transmitter id and hop channels ---------------------------------------------

uint32_t NRF24_IdSeed(uint8_t salt)
{
    return NRF24_Salted(PROTOCOL_IdSeed(), salt);
}

uint32_t NRF24_Salted(uint32_t seed, uint8_t salt)
{
    // A byte fed to the generator enters at its top bit and moves down one
    // place per bit, so the next draws' top bytes would not see it; spread
    // over the whole word (an odd multiplier: every salt differs in every
    // byte) it reaches the very first id byte.
    rand32_r(&seed, salt);
    return seed ^ salt * 0x9E3779B1u;
}

uint8_t NRF24_IdByte(uint32_t *seed)
{
    // Each draw shifts eight new bits in at the top.
    return static_cast<uint8_t>(rand32_r(seed, 0) >> 24);
}

void NRF24_IdBytes(uint32_t *seed, uint8_t *out, uint8_t n)
{
    for (uint8_t i = 0; i < n; i++)
        out[i] = NRF24_IdByte(seed);
}

// ---- The chip --------------------------------------------------------------------

void NRF24_Setup(const NrfSetup &s)
{
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(TXRX_OFF);
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_ClearIRQs();
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, s.auto_ack ? 0x01 : 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_SetAddressWidth(s.address_width);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, s.auto_ack ? s.retransmit : 0x00);
    NRF24L01_SetChannel(0);
    NRF24L01_SetBitrate(s.bitrate);
    NRF24_ApplyPower();
    NRF24L01_SetPayloadSize(0, s.payload);
    if (s.dynamic_payload) {
        // The feature registers of the first chip revision answer only
        // after this unlock; later ones ignore it.
        NRF24L01_Activate(NRF24L01_ACTIVATE_FEATURES);
        NRF24L01_WriteReg(NRF24L01_1D_FEATURE, NRF24L01_EN_DPL | NRF24L01_EN_ACK_PAY | NRF24L01_EN_DYN_ACK);
        NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x01);
    } else {
        NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x00);
        NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x00);
    }
    NRF24L01_SetTxRxMode(TX_EN);  // powered up with a two-byte CRC
    if (s.crc_bytes < 2)
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, NRF24L01_PWR_UP | (s.crc_bytes ? NRF24L01_EN_CRC : 0));
}

void NRF24_ApplyPower()
{
    applied_power = static_cast<uint8_t>(Model.tx_power);
    NRF24L01_SetPower(applied_power);
}

void NRF24_TrackPower()
{
    if (PROTOCOL_PowerChanged(&applied_power))
        NRF24L01_SetPower(applied_power);
}

void NRF24_Send(const uint8_t *packet, uint8_t len)
{
    NRF24L01_ClearIRQs();
    NRF24L01_FlushTx();
    NRF24L01_WritePayload(packet, len);
}

void NRF24_SendOn(uint8_t rf_channel, const uint8_t *packet, uint8_t len)
{
    NRF24L01_SetChannel(rf_channel);
    NRF24_Send(packet, len);
}

int NRF24_Stop()
{
    CLOCK_StopTimer();
    return NRF24L01_Reset();
}

// ---- Channels --------------------------------------------------------------------

int32_t NRF24_Scale(uint8_t ch, int32_t low, int32_t high)
{
    return PROTOCOL_ScaleChannel(ch, Model.num_channels, low, high);
}

int32_t NRF24_Signed(uint8_t ch, int32_t max)
{
    if (ch >= Model.num_channels || ch >= NUM_OUT_CHANNELS)
        return 0;
    const int32_t v = Channels[ch];
    return (v > 10000 ? 10000 : v < -10000 ? -10000 : v) * max / 10000;
}

// ---- Checksums and packings ------------------------------------------------------

uint8_t NRF24_Pack10(uint8_t *out, const uint16_t *values, uint8_t n)
{
    const uint8_t high_bytes = static_cast<uint8_t>((n + 3) / 4);
    for (uint8_t i = 0; i < high_bytes; i++)
        out[n + i] = 0;
    for (uint8_t i = 0; i < n; i++) {
        out[i] = static_cast<uint8_t>(values[i]);
        out[n + i / 4] |= static_cast<uint8_t>(((values[i] >> 8) & 0x03) << (2 * (i % 4)));
    }
    return static_cast<uint8_t>(n + high_bytes);
}

// A7105 driver: a write sends the address and the value; a read sends the
// address with bit 6 set and takes the answer from the three-wire line.
#include "protocol/spi/a7105.h"

#include "common/common.h"
#include "config/tx.h"
#include "protocol/interface.h"

namespace {
constexpr uint8_t READ = 0x40;

// CALC clears its request bits when the calibration is done; given up after
// 500 ms of 100-us waits.  The waits are counted, not timed: inside a
// protocol callback the clock stands at the callback's deadline.
bool wait_calibration()
{
    for (int waits = 0; A7105_ReadReg(A7105_02_CALC) != 0; waits++) {
        if (waits >= 5000)
            return false;
        _usleep(100);
    }
    return true;
}

bool calibrate_vco(uint8_t channel, bool check)
{
    A7105_WriteReg(A7105_0F_PLL_I, channel);
    A7105_WriteReg(A7105_02_CALC, 0x02);
    if (!wait_calibration())
        return false;
    return !check || !(A7105_ReadReg(A7105_25_VCO_SBCAL_I) & 0x08);  // VBCF: bank calibration failed
}
}  // namespace

void A7105_WriteReg(uint8_t addr, uint8_t value)
{
    SPI_Transfer(A7105, addr, &value, nullptr, 1);
}

uint8_t A7105_ReadReg(uint8_t addr)
{
    PROTO_CS_LO(A7105);
    PROTOSPI_xfer(READ | addr);
    uint8_t value = PROTOSPI_read3wire();
    PROTO_CS_HI(A7105);
    return value;
}

void A7105_Strobe(uint8_t cmd)
{
    SPI_Transfer(A7105, cmd, nullptr, nullptr, 0);
}

int A7105_ChipReset()
{
    A7105_WriteReg(A7105_00_MODE, 0x00);
    _usleep(1000);
    A7105_SetTxRxMode(TXRX_OFF);
    // PLL_II reads 0x9E after a reset: anything else means no chip answered.
    uint8_t pll = A7105_ReadReg(A7105_10_PLL_II);
    A7105_Strobe(A7105_STANDBY);
    return pll == 0x9E;
}

void A7105_WriteID(uint32_t id)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16),
                              static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
    SPI_Transfer(A7105, A7105_06_ID_DATA, bytes, nullptr, 4);
}

void A7105_WriteData(const uint8_t *data, uint8_t len, uint8_t channel)
{
    // The write-pointer reset and the FIFO address share one select.
    PROTO_CS_LO(A7105);
    PROTOSPI_xfer(A7105_RST_WRPTR);
    PROTOSPI_xfer(A7105_05_FIFO_DATA);
    for (uint8_t i = 0; i < len; i++)
        PROTOSPI_xfer(data[i]);
    PROTO_CS_HI(A7105);
    A7105_WriteReg(A7105_0F_PLL_I, channel);
    A7105_Strobe(A7105_TX);
}

int A7105_ReadData(uint8_t *data, uint8_t len)
{
    A7105_Strobe(A7105_RST_RDPTR);
    for (uint8_t i = 0; i < len; i++)
        data[i] = A7105_ReadReg(A7105_05_FIFO_DATA);
    return len;
}

void A7105_SetTxRxMode(uint8_t mode)
{
    // GIO1 and GIO2 switch the antenna path: 0x33 high, 0x31 low.
    uint8_t gio1 = mode == RX_EN ? 0x31 : 0x33;
    uint8_t gio2 = mode == TX_EN ? 0x31 : 0x33;
    A7105_WriteReg(A7105_0B_GPIO1_PIN1, gio1);
    A7105_WriteReg(A7105_0C_GPIO2_PIN_II, gio2);
}

void A7105_SetPower(uint8_t level)
{
    // TX_TEST = PA current (PAC, bits 3..4) and bias (TBG, bits 0..2) per level.
    static constexpr uint8_t TX_TEST[8] = {0x00, 0x01, 0x02, 0x04, 0x0D, 0x17, 0x1F, 0x1F};
    A7105_WriteReg(A7105_28_TX_TEST, level < 8 ? TX_TEST[level] : 0x00);
}

void A7105_AdjustLOBaseFreq(int16_t offset)
{
    // The synthesizer's fine frequency word; 2048 units per 1000 of the option.
    int32_t fine = offset * 2048 / 1000;
    if (offset == 0)
        fine = 2;
    if (offset < 0) {
        A7105_WriteReg(A7105_11_PLL_III, 0x4A);
        fine += 65536;
    } else {
        A7105_WriteReg(A7105_11_PLL_III, 0x4B);
    }
    A7105_WriteReg(A7105_12_PLL_IV, static_cast<uint8_t>(fine >> 8));
    A7105_WriteReg(A7105_13_PLL_V, static_cast<uint8_t>(fine));
}

bool A7105_Calibrate(bool check_second_vco)
{
    A7105_WriteReg(A7105_02_CALC, 0x01);
    if (!wait_calibration() || (A7105_ReadReg(A7105_22_IF_CALIB_I) & 0x10))  // FBCF: filter bank failed
        return false;
    A7105_WriteReg(A7105_24_VCO_CURCAL, 0x13);
    A7105_WriteReg(A7105_26_VCO_SBCAL_II, 0x3B);
    return calibrate_vco(0x00, true) && calibrate_vco(0xA0, check_second_vco);
}

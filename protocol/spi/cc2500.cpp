// CC2500 driver: single writes send the address, reads set bit 7, bursts set
// bit 6 as well.  The GDO pins that switch the antenna path may be swapped by
// the hardware file ("config" of the CC2500 module).
#include "protocol/spi/cc2500.h"

#include "common/common.h"
#include "config/tx.h"
#include "protocol/interface.h"

namespace {
constexpr uint8_t READ = 0x80;
constexpr uint8_t BURST = 0x40;
}  // namespace

void CC2500_WriteReg(uint8_t addr, uint8_t value)
{
    SPI_Transfer(CC2500, addr, &value, nullptr, 1);
}

uint8_t CC2500_ReadReg(uint8_t addr)
{
    uint8_t value;
    SPI_Transfer(CC2500, READ | addr, nullptr, &value, 1);
    return value;
}

uint8_t CC2500_ReadStatus(uint8_t addr)
{
    return CC2500_ReadReg(BURST | addr);
}

void CC2500_ReadRegisterMulti(uint8_t addr, uint8_t *data, uint8_t len)
{
    SPI_Transfer(CC2500, READ | BURST | addr, nullptr, data, len);
}

void CC2500_WriteRegisterMulti(uint8_t addr, const uint8_t *data, uint8_t len)
{
    SPI_Transfer(CC2500, BURST | addr, data, nullptr, len);
}

void CC2500_Strobe(uint8_t cmd)
{
    SPI_Transfer(CC2500, cmd, nullptr, nullptr, 0);
}

void CC2500_ReadData(uint8_t *data, uint8_t len)
{
    CC2500_ReadRegisterMulti(CC2500_3F_RXFIFO, data, len);
}

void CC2500_WriteData(const uint8_t *data, uint8_t len)
{
    CC2500_Strobe(CC2500_SFTX);
    CC2500_WriteRegisterMulti(CC2500_3F_TXFIFO, data, len);
    CC2500_Strobe(CC2500_STX);
}

int CC2500_ChipReset()
{
    CC2500_Strobe(CC2500_SRES);
    _usleep(1000);
    CC2500_SetTxRxMode(TXRX_OFF);
    // FREQ1 reads 0xC4 after a reset: anything else means no chip answered.
    return CC2500_ReadReg(CC2500_0E_FREQ1) == 0xC4;
}

void CC2500_SetTxRxMode(uint8_t mode)
{
    // 0x2F drives a GDO pin low, 0x6F high (inverted).
    uint8_t a = CC2500_00_IOCFG2;
    uint8_t b = CC2500_02_IOCFG0;
    if (Transmitter.module_config[CC2500] == 1) {
        a = CC2500_02_IOCFG0;
        b = CC2500_00_IOCFG2;
    }
    if (mode == TX_EN) {
        CC2500_WriteReg(a, 0x2F);
        CC2500_WriteReg(b, 0x6F);
    } else if (mode == RX_EN) {
        CC2500_WriteReg(b, 0x2F);
        CC2500_WriteReg(a, 0x6F);
    } else {
        CC2500_WriteReg(b, 0x2F);
        CC2500_WriteReg(a, 0x2F);
    }
}

void CC2500_SetPower(uint8_t level)
{
    static constexpr uint8_t PATABLE[8] = {0x60, 0xA0, 0x46, 0x57, 0x97, 0xE7, 0xFE, 0xFF};
    CC2500_WriteReg(CC2500_3E_PATABLE, level < 8 ? PATABLE[level] : 0xFF);
}

void CC2500_CalibrateChannel(uint8_t channel, uint8_t cal[3])
{
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, channel);
    CC2500_Strobe(CC2500_SCAL);
    _usleep(900);
    cal[0] = CC2500_ReadReg(CC2500_23_FSCAL3);
    cal[1] = CC2500_ReadReg(CC2500_24_FSCAL2);
    cal[2] = CC2500_ReadReg(CC2500_25_FSCAL1);
}

void CC2500_TuneCalibrated(uint8_t channel, const uint8_t cal[3])
{
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_23_FSCAL3, cal[0]);
    CC2500_WriteReg(CC2500_24_FSCAL2, cal[1]);
    CC2500_WriteReg(CC2500_25_FSCAL1, cal[2]);
    CC2500_WriteReg(CC2500_0A_CHANNR, channel);
}

void CC2500_SetFrequency(uint32_t base, int16_t coarse, int16_t fine)
{
    auto limit = [](int16_t v) { return v < -127 ? -127 : v > 127 ? 127 : v; };
    // The correction is added to the whole 24-bit word, so that it carries
    // into FREQ1 (and FREQ2) and the carrier moves one way only.
    const uint32_t word = (base + static_cast<uint32_t>(static_cast<int32_t>(limit(coarse)))) & 0xFFFFFF;
    CC2500_WriteReg(CC2500_0D_FREQ2, static_cast<uint8_t>(word >> 16));
    CC2500_WriteReg(CC2500_0E_FREQ1, static_cast<uint8_t>(word >> 8));
    CC2500_WriteReg(CC2500_0F_FREQ0, static_cast<uint8_t>(word));
    CC2500_WriteReg(CC2500_0C_FSCTRL0, static_cast<uint8_t>(limit(fine)));
}

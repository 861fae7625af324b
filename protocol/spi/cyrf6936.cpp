// CYRF6936 driver: every register write sends the address with bit 7 set,
// every read the plain address followed by a 0 byte that clocks the answer
// in.  The front-end variant (antenna and amplifier switching) follows the
// module's entry in the hardware file.
#include "protocol/spi/cyrf6936.h"

#include <cstring>

#include "common/common.h"
#include "config/tx.h"
#include "protocol/interface.h"

namespace {
constexpr uint8_t WRITE = 0x80;

enum class FrontEnd { Plain, Awa24s, BuyChina };

// The hardware file uses the module's enable pin for this: only with the port set to SWITCH_PORT
// does the high byte of the pin choose a variant. A pin of 0x0100 gives Awa24s, 0x0200 BuyChina,
// and any other high byte Plain.
FrontEnd front_end()
{
    const mcu_pin &pin = Transmitter.module_enable[CYRF6936];
    if (pin.port != SWITCH_PORT)
        return FrontEnd::Plain;
    switch (pin.pin >> 8) {
        case 1: return FrontEnd::Awa24s;
        case 2: return FrontEnd::BuyChina;
        default: return FrontEnd::Plain;
    }
}

void write_multiple(uint8_t addr, const uint8_t *data, uint8_t len)
{
    SPI_Transfer(CYRF6936, WRITE | addr, data, nullptr, len);
}

void read_multiple(uint8_t addr, uint8_t *data, uint8_t len)
{
    SPI_Transfer(CYRF6936, addr, nullptr, data, len);
}
}  // namespace

void CYRF_WriteRegister(uint8_t addr, uint8_t value)
{
    write_multiple(addr, &value, 1);
}

uint8_t CYRF_ReadRegister(uint8_t addr)
{
    uint8_t value;
    read_multiple(addr, &value, 1);
    return value;
}

// The mode override restarts the chip, and the pause gives it time before the next write. Returns
// 1 if the chip answered, otherwise 0.
int CYRF_ChipReset()
{
    CYRF_WriteRegister(CYRF_1D_MODE_OVERRIDE, 0x01);
    _usleep(200);
    CYRF_WriteRegister(CYRF_0C_XTAL_CTRL, 0xC0);
    CYRF_WriteRegister(CYRF_0D_IO_CFG, 0x04);
    // On the Awa24s front end this writes IO_CFG once more, replacing the 0x04 from the line above
    // with 0x00.
    CYRF_SetTxRxMode(TXRX_OFF);
    // FRAMING_CFG powers up as 0xA5: anything else means no chip answered.
    return CYRF_ReadRegister(CYRF_10_FRAMING_CFG) == 0xA5;
}

// If the transmitter has a txid set, the id comes from the processor's serial number and the radio
// is not accessed. Either way, six bytes are written to data.
void CYRF_GetMfgData(uint8_t data[6])
{
    if (Transmitter.txid) {
        MCU_SerialNumber(data, 6);
        return;
    }
    CYRF_WriteRegister(CYRF_25_MFG_ID, 0xFF);  // makes the id readable
    read_multiple(CYRF_25_MFG_ID, data, 6);
    CYRF_WriteRegister(CYRF_25_MFG_ID, 0x00);
}

void CYRF_SetTxRxMode(uint8_t mode)
{
    static constexpr uint8_t XACT[] = {0x24, 0x28, 0x2C};  // idle, transmit, receive
    // The mode is used as an index, so this relies on off, transmit and receive being numbered 0,
    // 1 and 2. Anything above RX_EN is treated as idle.
    CYRF_WriteRegister(CYRF_0F_XACT_CFG, XACT[mode <= RX_EN ? mode : 0]);
    switch (front_end()) {
        case FrontEnd::Awa24s:
            // The amplifier sits behind the module switch's transmit line.
            if (mode == TX_EN) {
                CYRF_WriteRegister(CYRF_0D_IO_CFG, 0x40);
                SPI_ConfigSwitch(0x8F, 0x8E);
            } else {
                CYRF_WriteRegister(CYRF_0D_IO_CFG, 0x00);
                SPI_ConfigSwitch(0x0F, 0x0E);
            }
            break;
        case FrontEnd::BuyChina:
            // Transmit and receive lines swapped on this board.
            CYRF_WriteRegister(CYRF_0E_GPIO_CTRL, mode == TX_EN ? 0x20 : mode == RX_EN ? 0x80 : 0x00);
            break;
        case FrontEnd::Plain:
            CYRF_WriteRegister(CYRF_0E_GPIO_CTRL, mode == TX_EN ? 0x80 : mode == RX_EN ? 0x20 : 0x00);
            break;
    }
}

void CYRF_ConfigRFChannel(uint8_t ch)
{
    CYRF_WriteRegister(CYRF_00_CHANNEL, ch);
}

void CYRF_SetPower(uint8_t level)
{
    // Only the low three bits hold the level; the others are read back and kept. A register of
    // 0x28 with level 7 becomes 0x2F. Level 8 would wrap to 0, so callers must stay within 0..7.
    uint8_t cfg = CYRF_ReadRegister(CYRF_03_TX_CFG) & 0xF8;
    CYRF_WriteRegister(CYRF_03_TX_CFG, cfg | (level & 0x07));
}

void CYRF_ConfigCRCSeed(uint16_t seed)
{
    CYRF_WriteRegister(CYRF_15_CRC_SEED_LSB, seed & 0xFF);
    CYRF_WriteRegister(CYRF_16_CRC_SEED_MSB, seed >> 8);
}

void CYRF_ConfigSOPCode(const uint8_t code[8])
{
    write_multiple(CYRF_22_SOP_CODE, code, 8);
}

void CYRF_ConfigDataCode(const uint8_t *code, uint8_t len)
{
    write_multiple(CYRF_23_DATA_CODE, code, len);
}

// Sent low byte first, with the top byte dropped: 0x00123456 goes out as 0x56, 0x34, 0x12.
void CYRF_WritePreamble(uint32_t value)
{
    const uint8_t bytes[3] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16)};
    write_multiple(CYRF_24_PREAMBLE, bytes, 3);
}

void CYRF_StartReceive()
{
    CYRF_WriteRegister(CYRF_05_RX_CTRL, 0x80);
}

void CYRF_ReadDataPacketLen(uint8_t *data, uint8_t len)
{
    read_multiple(CYRF_21_RX_BUFFER, data, len);
}

// The order matters: the length is set and the buffer cleared before loading, and transmission
// starts only once all bytes are in.
void CYRF_WriteDataPacketLen(const uint8_t *data, uint8_t len)
{
    CYRF_WriteRegister(CYRF_01_TX_LENGTH, len);
    CYRF_WriteRegister(CYRF_02_TX_CTRL, 0x40);  // clear the buffer
    write_multiple(CYRF_20_TX_BUFFER, data, len);
    CYRF_WriteRegister(CYRF_02_TX_CTRL, 0x80);  // go
}

void CYRF_WriteDataPacket(const uint8_t data[16])
{
    CYRF_WriteDataPacketLen(data, 16);
}

// Returns 0..31. With dummy_read, one reading is thrown away first, for callers that have just
// started the receiver.
uint8_t CYRF_ReadRSSI(bool dummy_read)
{
    if (dummy_read)
        CYRF_ReadRegister(CYRF_13_RSSI);
    uint8_t rssi = CYRF_ReadRegister(CYRF_13_RSSI);
    if (rssi & 0x80)  // a measurement was still running: take the fresh one
        rssi = CYRF_ReadRegister(CYRF_13_RSSI);
    return rssi & 0x1F;
}

// Measures all 80 channels, then picks the quietest one count times, blocking the neighbours of
// each pick. The range runs from min, raised to at least 4, up to but not including max. It blocks
// for over 20 ms (80 times 270 microseconds) and leaves the CRC seed at 0 and the radio in
// transmit mode, so set the seed again afterwards.
void CYRF_FindBestChannels(uint8_t *channels, uint8_t count, uint8_t spacing, uint8_t min, uint8_t max)
{
    constexpr int NUM_FREQ = 80;
    // Higher than any reading, which ends at 31, so a blocked channel never beats a free one.
    constexpr uint8_t TAKEN = 0xFF;
    uint8_t rssi[NUM_FREQ];
    if (min < 4)
        min = 4;
    if (max > NUM_FREQ)
        max = NUM_FREQ;
    for (uint8_t i = 0; i < count; i++)
        channels[i] = 0;

    CYRF_ConfigCRCSeed(0x0000);
    CYRF_SetTxRxMode(RX_EN);
    _usleep(1000);
    for (int ch = 0; ch < NUM_FREQ; ch++) {
        CYRF_ConfigRFChannel(static_cast<uint8_t>(ch));
        _usleep(270);  // settling time of the synthesizer
        // Bit 7 clear means that the receiver is not running and has to be started before a
        // reading means anything.
        if (!(CYRF_ReadRegister(CYRF_05_RX_CTRL) & 0x80)) {
            CYRF_StartReceive();
            _usleep(10);
            CYRF_ReadRegister(CYRF_13_RSSI);  // the first reading after a start is stale
            _usleep(15);
        }
        rssi[ch] = CYRF_ReadRSSI(false);
    }

    for (uint8_t i = 0; i < count; i++) {
        channels[i] = min;
        // The strict comparison keeps the lowest channel on a tie. If every channel in the range
        // is already blocked, the pick stays at min.
        for (int j = min; j < max; j++)
            if (rssi[j] < rssi[channels[i]])
                channels[i] = static_cast<uint8_t>(j);
        // With channel 30 and spacing 4 this blocks 26..33, so the nearest later picks are 25 and
        // 34. j is an int, so it can go below 0 near the bottom and be skipped.
        for (int j = channels[i] - spacing; j < channels[i] + spacing; j++)
            if (j >= 0 && j < NUM_FREQ)
                rssi[j] = TAKEN;
    }
    CYRF_SetTxRxMode(TX_EN);
}

bool CYRF_ReadReceivedPacket(uint8_t *buf, uint8_t max)
{
    uint8_t rx_state = CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS);
    if ((rx_state & 0x03) == 0x02)  // the status may still be moving: read it again
        rx_state |= CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS);
    if ((rx_state & 0x07) != 0x02)  // no complete packet without error
        return false;
    CYRF_WriteRegister(CYRF_07_RX_IRQ_STATUS, 0x80);
    uint8_t len = CYRF_ReadRegister(CYRF_09_RX_COUNT);
    if (len > max)  // a receiver (or noise) may report more than the buffer holds
        len = max;
    memset(buf, 0, max);
    CYRF_ReadDataPacketLen(buf, len);
    return true;
}

// The transmitter's radio chips, modelled at register level from their data
// sheets as far as the drivers use them.  A transmission becomes one packet
// on the air at the moment the driver starts it; a chip put into receive
// mode hears the answers that reach the air after that moment, when the
// driver next looks at it (status, FIFO or mode register).
#include "emu/air/chips.h"

#include <cstring>

#include "config/tx.h"
#include "emu/air/air.h"
#include "protocol/spi/a7105.h"
#include "protocol/spi/cc2500.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol/spi/nrf24l01.h"

const uint8_t CHIPS_CYRF_POWERUP_DATA_CODE[16] = {0x02, 0xF9, 0x93, 0x97, 0x02, 0xFA, 0x5C, 0xE3,
                                                  0x01, 0x2B, 0xF1, 0xDB, 0x01, 0x32, 0xBE, 0x6F};

namespace {
// Module number of the chip whose frame is open, or -1 when no chip is selected.
int selected = -1;
// Position of the current byte in the frame: 0 is the address or command byte. CHIPS_Select
// restarts it and CHIPS_Xfer advances it after the chip has handled the byte.
unsigned index_in_frame;

// ---- CYRF6936 -------------------------------------------------------------------------
struct Cyrf {
    // Registers with their own storage or pointer (buffers, SOP code, data code, preamble) live in
    // the fields below; the rest are plain bytes here.
    uint8_t reg[0x40];
    uint8_t tx_buf[64];
    uint8_t tx_len;
    uint8_t rx_buf[64];
    // rx_len bytes are valid; rx_pos is the next one to read and goes back to 0 with each new
    // frame on the receive buffer.
    uint8_t rx_len, rx_pos;
    uint8_t sop[8], data_code[16], data_code_len, preamble[3];
    uint8_t mfg_pos;
    bool receiving;
    // Start of the receive period; answers that began earlier are not heard.
    uint64_t rx_since;
    uint8_t addr;  // of this frame
    bool write;
} cyrf;

// Power-up values the drivers read back.
constexpr uint8_t CYRF_SOP_DEFAULT[8] = {0x17, 0xFF, 0x9E, 0x21, 0x36, 0x90, 0xC7, 0x82};
constexpr uint8_t CYRF_MFG_ID[6] = {0x4C, 0x9B, 0x07, 0x31, 0xE2, 0x1A};

// Clears the state of the current frame too, not just the registers, so it can safely be followed
// only by a new frame.
void cyrf_reset()
{
    memset(&cyrf, 0, sizeof cyrf);
    memcpy(cyrf.data_code, CHIPS_CYRF_POWERUP_DATA_CODE, 16);
    cyrf.reg[CYRF_03_TX_CFG] = 0x05;
    cyrf.reg[CYRF_10_FRAMING_CFG] = 0xA5;
    cyrf.reg[CYRF_1E_RX_OVERRIDE] = 0x00;
    memcpy(cyrf.sop, CYRF_SOP_DEFAULT, 8);
}

// Leaves crc_len at 0 for the caller to fill in, because sending and receiving have separate CRC
// disable bits.
AirTune cyrf_tune()
{
    AirTune t{};
    t.chip = AIR_CYRF;
    t.channel = cyrf.reg[CYRF_00_CHANNEL];
    t.rate = (cyrf.reg[CYRF_03_TX_CFG] >> 3) & 3;
    t.addr_len = 8;
    memcpy(t.addr, cyrf.sop, 8);
    memcpy(t.code, cyrf.data_code, 16);
    t.crc_seed = static_cast<uint16_t>(cyrf.reg[CYRF_16_CRC_SEED_MSB] << 8 | cyrf.reg[CYRF_15_CRC_SEED_LSB]);
    return t;
}

void cyrf_send()
{
    AirPacket p{};
    p.tune = cyrf_tune();
    p.tune.crc_len = (cyrf.reg[CYRF_1F_TX_OVERRIDE] & 0x04) ? 0 : 2;  // DIS_TXCRC
    // The smaller of the programmed length and the bytes loaded since the last TX_CLR. With length
    // 16 and 10 bytes loaded, 10 are sent.
    p.len = cyrf.reg[CYRF_01_TX_LENGTH] < cyrf.tx_len ? cyrf.reg[CYRF_01_TX_LENGTH] : cyrf.tx_len;
    memcpy(p.data, cyrf.tx_buf, p.len);
    p.crc = AIR_Crc(p.tune, p.data, p.len);
    p.t_us = AIR_Now();
    p.air_us = AIR_AirTime(p.tune, p.len);
    // Completion is reported at once, without waiting for air_us to pass. The buffer is kept, so a
    // further send without TX_CLR repeats the same bytes.
    cyrf.reg[CYRF_04_TX_IRQ_STATUS] = 0x02;  // TXC
    cyrf.receiving = false;
    AIR_Transmit(p);
}

// Takes at most one packet per receive period, since receiving ends with it. The driver must set
// the start bit in RX_CTRL again to hear the next one.
void cyrf_listen()
{
    if (!cyrf.receiving)
        return;
    AirTune t = cyrf_tune();
    t.crc_len = (cyrf.reg[CYRF_1E_RX_OVERRIDE] & 0x08) ? 0 : 2;  // DIS_RXCRC
    AirPacket p;
    if (!AIR_Listen(t, cyrf.rx_since, AIR_Now(), &p))
        return;
    cyrf.rx_len = p.len;
    cyrf.rx_pos = 0;
    memcpy(cyrf.rx_buf, p.data, p.len);
    const bool good = AIR_CrcGood(t, p);
    // A packet with a bad CRC is still delivered; the error bit next to the completion bit is the
    // sole sign of it.
    cyrf.reg[CYRF_07_RX_IRQ_STATUS] = static_cast<uint8_t>(0x02 | (good ? 0 : 0x01));  // RXC, RXE
    cyrf.reg[CYRF_09_RX_COUNT] = p.len;
    // Scales 0..100 to the register's five bits: 95 becomes 29.
    cyrf.reg[CYRF_13_RSSI] = static_cast<uint8_t>(p.rssi * 31 / 100);
    cyrf.receiving = false;
}

uint8_t cyrf_xfer(uint8_t b)
{
    if (index_in_frame == 0) {
        // The first byte carries the address in its low six bits and the write flag in bit 7.
        cyrf.addr = b & 0x3F;
        cyrf.write = b & 0x80;
        if (cyrf.addr == CYRF_21_RX_BUFFER)
            cyrf.rx_pos = 0;
        if (cyrf.addr == CYRF_25_MFG_ID)
            cyrf.mfg_pos = 0;
        // Done at each frame start, before a register is read, so that the status, count and
        // buffer read in this frame belong to the same packet.
        cyrf_listen();
        return 0;
    }
    const unsigned k = index_in_frame - 1;
    const uint8_t a = cyrf.addr;
    if (cyrf.write) {
        switch (a) {
            case CYRF_20_TX_BUFFER:
                if (cyrf.tx_len < sizeof cyrf.tx_buf)
                    cyrf.tx_buf[cyrf.tx_len++] = b;
                return 0;
            case CYRF_22_SOP_CODE:
                if (k < 8)
                    cyrf.sop[k] = b;
                return 0;
            case CYRF_23_DATA_CODE:
                // A file register: its pointer runs on over transfers.
                cyrf.data_code[cyrf.data_code_len] = b;
                // Wraps at 16, so two transfers of 8 bytes fill the whole code and a third starts
                // over at byte 0.
                cyrf.data_code_len = (cyrf.data_code_len + 1) & 15;
                return 0;
            case CYRF_24_PREAMBLE:
                if (k < 3)
                    cyrf.preamble[k] = b;
                return 0;
            case CYRF_02_TX_CTRL:
                // Clearing comes before the send test below: a write of 0xC0 empties the buffer
                // first and sends a packet of length 0.
                if (b & 0x40)
                    cyrf.tx_len = 0;  // TX_CLR
                cyrf.reg[a] = b & 0x3F;
                if (b & 0x80)
                    cyrf_send();
                return 0;
            case CYRF_05_RX_CTRL:
                cyrf.reg[a] = b & 0x7F;
                // Starts a new receive period. The old status and count are dropped so that the
                // driver does not take an earlier packet for a new one.
                if (b & 0x80) {
                    cyrf.receiving = true;
                    cyrf.rx_since = AIR_Now();
                    cyrf.reg[CYRF_07_RX_IRQ_STATUS] = 0;
                    cyrf.reg[CYRF_09_RX_COUNT] = 0;
                    cyrf.rx_len = 0;
                }
                return 0;
            // Writing a 1 to bit 7 clears that bit; the other status bits keep their values.
            case CYRF_07_RX_IRQ_STATUS: cyrf.reg[a] &= static_cast<uint8_t>(~(b & 0x80)); return 0;
            case CYRF_0F_XACT_CFG:
                cyrf.reg[a] = b & static_cast<uint8_t>(~0x20);  // FRC_END completes at once
                if (b & 0x20)
                    cyrf.receiving = false;
                return 0;
            case CYRF_1D_MODE_OVERRIDE:
                if (b & 0x01) {  // RST
                    cyrf_reset();
                    return 0;
                }
                cyrf.reg[a] = b;
                return 0;
            default:
                // Addresses run on within a frame: two bytes written from 0x15 fill 0x15 and 0x16,
                // the CRC seed. The switch looks at the start address alone, so a special register
                // reached this way just stores its byte.
                if (a + k < sizeof cyrf.reg)
                    cyrf.reg[a + k] = b;
                return 0;
        }
    }
    switch (a) {
        case CYRF_21_RX_BUFFER: return cyrf.rx_pos < cyrf.rx_len ? cyrf.rx_buf[cyrf.rx_pos++] : 0;
        case CYRF_25_MFG_ID: return cyrf.mfg_pos < 6 ? CYRF_MFG_ID[cyrf.mfg_pos++] : 0;
        case CYRF_22_SOP_CODE: return k < 8 ? cyrf.sop[k] : 0;
        // The start bit is not stored; it reads as 1 for as long as the chip is receiving, so a
        // driver can wait for it to drop.
        case CYRF_05_RX_CTRL: return static_cast<uint8_t>(cyrf.reg[a] | (cyrf.receiving ? 0x80 : 0));
        case CYRF_04_TX_IRQ_STATUS: {
            uint8_t v = cyrf.reg[a];
            cyrf.reg[a] &= static_cast<uint8_t>(~0x03);  // TXC and TXE clear on read
            return v;
        }
        case CYRF_13_RSSI: return cyrf.reg[a] & 0x1F;
        default: return a + k < sizeof cyrf.reg ? cyrf.reg[a + k] : 0;
    }
}

// ---- A7105 ----------------------------------------------------------------------------
struct A7105Chip {
    // The FIFOs and the ID are kept apart from the registers because they take several bytes at a
    // single address.
    uint8_t reg[0x40];
    uint8_t id[4];
    uint8_t tx_fifo[64];
    uint8_t rx_fifo[64];
    uint8_t wr_ptr, rd_ptr;
    uint8_t command;  // register of this frame, or 0xFF after a strobe
    bool reading;
    // Counts the data bytes since the last command byte, which need not be the first byte of the
    // frame.
    unsigned data_index;
    bool receiving;
    bool rx_done, rx_crc_bad;
    uint64_t rx_since;
    // The end of the current transmission, used by a7105_mode to tell a running one from a
    // finished one.
    uint64_t tx_end;
    bool transmitting;
} a7105;

void a7105_reset()
{
    memset(&a7105, 0, sizeof a7105);
    a7105.reg[A7105_10_PLL_II] = 0x9E;
    // Set after the memset, since 0 would stand for an open command on register 0.
    a7105.command = 0xFF;
}

AirTune a7105_tune()
{
    AirTune t{};
    t.chip = AIR_A7105;
    t.channel = a7105.reg[A7105_0F_PLL_I];
    t.rate = a7105.reg[A7105_0E_DATA_RATE];
    t.addr_len = 4;
    memcpy(t.addr, a7105.id, 4);
    t.crc_len = (a7105.reg[A7105_1F_CODE_I] & 0x04) ? 2 : 0;  // CRCS
    return t;
}

// The register holds the last index, so 0x0F means 16 bytes. The result is 1 to 64 and cannot
// exceed either FIFO.
uint8_t a7105_len()
{
    return static_cast<uint8_t>((a7105.reg[A7105_03_FIFOI] & 0x3F) + 1);  // FEP + 1
}

void a7105_listen()
{
    if (!a7105.receiving)
        return;
    const AirTune t = a7105_tune();
    AirPacket p;
    if (!AIR_Listen(t, a7105.rx_since, AIR_Now(), &p))
        return;
    memset(a7105.rx_fifo, 0, sizeof a7105.rx_fifo);
    // Cut to the length this chip is set to receive. If the packet is shorter, the rest reads as
    // the zeros set above.
    memcpy(a7105.rx_fifo, p.data, p.len < a7105_len() ? p.len : a7105_len());
    // The data stays readable after a CRC error; the mode register reports it.
    a7105.rx_crc_bad = !AIR_CrcGood(t, p);
    a7105.rx_done = true;
    a7105.receiving = false;  // back to standby after a packet
}

void a7105_strobe(uint8_t s)
{
    const uint64_t now = AIR_Now();
    // The high four bits pick the strobe, the low four are ignored.
    switch (s & 0xF0) {
        case A7105_TX: {
            AirPacket p{};
            p.tune = a7105_tune();
            // The length comes from the register, not from the bytes written. FIFO bytes not
            // rewritten since an earlier packet go out again.
            p.len = a7105_len();
            memcpy(p.data, a7105.tx_fifo, p.len);
            p.crc = AIR_Crc(p.tune, p.data, p.len);
            p.t_us = now;
            p.air_us = AIR_AirTime(p.tune, p.len);
            a7105.receiving = false;
            // Set before AIR_Transmit. The flag stays on after tx_end until another strobe or a
            // reset; only the busy bit drops by itself.
            a7105.transmitting = true;
            a7105.tx_end = now + p.air_us;
            AIR_Transmit(p);
            break;
        }
        case A7105_RX:
            a7105.receiving = true;
            a7105.transmitting = false;
            // Forgets the last packet, so its CRC error cannot be reported for the new receive
            // period.
            a7105.rx_done = false;
            a7105.rx_crc_bad = false;
            a7105.rx_since = now;
            memset(a7105.rx_fifo, 0, sizeof a7105.rx_fifo);
            break;
        case 0xE0: a7105.wr_ptr = 0; break;  // RST_WRPTR
        case 0xF0: a7105.rd_ptr = 0; break;  // RST_RDPTR
        default:                             // sleep, idle, standby, PLL
            a7105.receiving = false;
            a7105.transmitting = false;
            break;
    }
}

uint8_t a7105_mode()
{
    // CER and XER on; TRSR marks the transmit state, TRER a transmission or
    // reception still going on; CRCF a received packet with a CRC error.
    uint8_t m = 0x18;
    // The resulting values are 0x1B while sending, 0x1A once tx_end is reached, 0x19 while waiting
    // for a packet, 0x38 after a bad one and 0x18 after a good one or in standby.
    if (a7105.transmitting) {
        m |= 0x02;
        if (AIR_Now() < a7105.tx_end)
            m |= 0x01;
    } else if (a7105.receiving) {
        m |= 0x01;
    } else if (a7105.rx_done && a7105.rx_crc_bad) {
        m |= 0x20;
    }
    return m;
}

uint8_t a7105_xfer(uint8_t b)
{
    // 0xFF means that no register is open, so the byte is a command even in the middle of a frame.
    // This lets strobes be chained, or be followed by a register write.
    if (index_in_frame == 0 || a7105.command == 0xFF) {
        a7105_listen();
        if (b & 0x80) {  // a strobe; the next byte of the frame is a new command
            a7105_strobe(b);
            a7105.command = 0xFF;
            return 0;
        }
        a7105.command = b & 0x3F;
        a7105.reading = b & 0x40;
        a7105.data_index = 0;
        return 0;
    }
    const uint8_t a = a7105.command;
    // index_in_frame would be wrong here: in a frame of strobe 0xE0, address 0x05 and data, the
    // first data byte is at frame position 2 but must count as 0.
    const unsigned k = a7105.data_index++;
    switch (a) {
        case A7105_05_FIFO_DATA:
            if (a7105.wr_ptr < sizeof a7105.tx_fifo)
                a7105.tx_fifo[a7105.wr_ptr++] = b;
            break;
        case A7105_06_ID_DATA:
            if (k < 4)
                a7105.id[k] = b;
            break;
        case A7105_00_MODE:
            // Writing 0 resets the chip. That also closes the register, so a further byte in this
            // frame is taken as a command.
            if (b == 0x00)
                a7105_reset();
            break;
        case A7105_02_CALC: a7105.reg[a] = 0; break;  // calibration done at once
        default:
            if (a + k < sizeof a7105.reg)
                a7105.reg[a + k] = b;
            break;
    }
    return 0;
}

uint8_t a7105_read3wire()
{
    // The driver may poll the mode register without sending another byte, so a packet that has
    // arrived must be looked for here as well.
    a7105_listen();
    const uint8_t a = a7105.command;
    if (a == 0xFF)
        return 0;
    switch (a) {
        case A7105_00_MODE: return a7105_mode();
        case A7105_05_FIFO_DATA: return a7105.rd_ptr < sizeof a7105.rx_fifo ? a7105.rx_fifo[a7105.rd_ptr++] : 0;
        case A7105_02_CALC: return 0;
        case A7105_22_IF_CALIB_I: return 0;
        case A7105_25_VCO_SBCAL_I: return a7105.reg[a] & static_cast<uint8_t>(~0x08);
        // The address does not run on for plain registers: repeated reads return the same one.
        default: return a7105.reg[a];
    }
}

// ---- CC2500 -----------------------------------------------------------------------------
struct Cc2500 {
    uint8_t reg[0x40];
    uint8_t patable[8];
    uint8_t tx_fifo[64];
    uint8_t tx_len;
    uint8_t rx_fifo[64];
    // rx_len includes the two status bytes when they are appended; rx_pos is the next byte to
    // read.
    uint8_t rx_len, rx_pos;
    uint8_t addr;
    bool read, burst;
    bool receiving;
    uint64_t rx_since;
} cc;

void cc_reset()
{
    memset(&cc, 0, sizeof cc);
    cc.reg[CC2500_04_SYNC1] = 0xD3;
    cc.reg[CC2500_05_SYNC0] = 0x91;
    cc.reg[CC2500_06_PKTLEN] = 0xFF;
    cc.reg[CC2500_07_PKTCTRL1] = 0x04;
    cc.reg[CC2500_08_PKTCTRL0] = 0x45;
    cc.reg[CC2500_0D_FREQ2] = 0x5D;
    cc.reg[CC2500_0E_FREQ1] = 0xC4;
    cc.reg[CC2500_0F_FREQ0] = 0xEC;
    cc.reg[CC2500_10_MDMCFG4] = 0x8C;
    cc.reg[CC2500_11_MDMCFG3] = 0x22;
    cc.reg[CC2500_12_MDMCFG2] = 0x02;
}

AirTune cc_tune()
{
    AirTune t{};
    t.chip = AIR_CC2500;
    t.channel = cc.reg[CC2500_0A_CHANNR];
    // Packs the modem word as AIR_AirTime unpacks it: the reset values 0x8C, 0x22 and 0x02 give
    // 0x0C2202. The high nibble of MDMCFG4 is receive bandwidth, which the two ends need not
    // share.
    t.rate = static_cast<uint32_t>((cc.reg[CC2500_10_MDMCFG4] & 0x0F) << 16 | cc.reg[CC2500_11_MDMCFG3] << 8 |
                                   cc.reg[CC2500_12_MDMCFG2]);
    // Sync word, carrier and frequency offset are compared as one address, so two radios on the
    // same channel number but with a different carrier do not hear each other.
    t.addr_len = 6;
    t.addr[0] = cc.reg[CC2500_04_SYNC1];
    t.addr[1] = cc.reg[CC2500_05_SYNC0];
    t.addr[2] = cc.reg[CC2500_0D_FREQ2];
    t.addr[3] = cc.reg[CC2500_0E_FREQ1];
    t.addr[4] = cc.reg[CC2500_0F_FREQ0];
    t.addr[5] = cc.reg[CC2500_0C_FSCTRL0];
    t.crc_len = (cc.reg[CC2500_08_PKTCTRL0] & 0x04) ? 2 : 0;
    return t;
}

void cc_listen()
{
    if (!cc.receiving)
        return;
    const AirTune t = cc_tune();
    AirPacket p;
    if (!AIR_Listen(t, cc.rx_since, AIR_Now(), &p))
        return;
    const bool good = AIR_CrcGood(t, p);
    // With variable length the packet's own size counts; otherwise PKTLEN does, cut to what was
    // sent.
    const bool variable = (cc.reg[CC2500_08_PKTCTRL0] & 0x03) == 0x01;
    uint8_t n = variable ? static_cast<uint8_t>(p.len) : cc.reg[CC2500_06_PKTLEN];
    if (n > p.len)
        n = p.len;
    // Leaves room for the two status bytes: at most 62 of the 64 bytes are used.
    if (n > 60)
        n = 60;
    memcpy(cc.rx_fifo, p.data, n);
    cc.rx_len = n;
    if (cc.reg[CC2500_07_PKTCTRL1] & 0x04) {  // APPEND_STATUS: RSSI, then LQI with CRC_OK
        cc.rx_fifo[cc.rx_len++] = static_cast<uint8_t>(p.rssi);
        // The top bit tells a good CRC, the rest is scaled signal. A good packet at 95 gives 0x80
        // | 120 = 0xF8.
        cc.rx_fifo[cc.rx_len++] = static_cast<uint8_t>((good ? 0x80 : 0) | (p.rssi * 127 / 100));
    }
    cc.rx_pos = 0;
    cc.receiving = false;  // RXOFF_MODE idle
}

void cc_strobe(uint8_t s)
{
    switch (s) {
        case CC2500_SRES: cc_reset(); break;
        case CC2500_SRX:
            // Starts a new receive period and drops unread bytes of the last packet.
            cc.receiving = true;
            cc.rx_since = AIR_Now();
            cc.rx_len = 0;
            cc.rx_pos = 0;
            break;
        case CC2500_STX: {
            AirPacket p{};
            p.tune = cc_tune();
            // Everything in the FIFO goes out as one packet, whatever PKTLEN says.
            p.len = cc.tx_len;
            memcpy(p.data, cc.tx_fifo, p.len);
            p.crc = AIR_Crc(p.tune, p.data, p.len);
            p.t_us = AIR_Now();
            p.air_us = AIR_AirTime(p.tune, p.len);
            cc.receiving = false;
            // The packet holds its own copy by now, so the FIFO can be emptied before it is sent.
            cc.tx_len = 0;
            AIR_Transmit(p);
            break;
        }
        case CC2500_SIDLE: cc.receiving = false; break;
        case CC2500_SFRX:
            cc.rx_len = 0;
            cc.rx_pos = 0;
            break;
        case CC2500_SFTX: cc.tx_len = 0; break;
        default: break;
    }
}

uint8_t cc_xfer(uint8_t b)
{
    if (index_in_frame == 0) {
        // Runs before the command acts, so a strobe or read in this frame works on the packet that
        // has already arrived.
        cc_listen();
        cc.addr = b & 0x3F;
        cc.read = b & 0x80;
        cc.burst = b & 0x40;
        // 0x30..0x3D without the read bit are command strobes.
        if (cc.addr >= 0x30 && cc.addr <= 0x3D && !cc.read)
            cc_strobe(cc.addr);
        return static_cast<uint8_t>(cc.receiving ? 0x10 : 0x00);  // chip status byte: RX or IDLE
    }
    const unsigned k = index_in_frame - 1;
    if (!cc.read) {
        if (cc.addr == CC2500_3F_TXFIFO) {
            if (cc.tx_len < sizeof cc.tx_fifo)
                cc.tx_fifo[cc.tx_len++] = b;
        } else if (cc.addr == CC2500_3E_PATABLE) {
            // Wraps after eight entries.
            cc.patable[k & 7] = b;
        } else if (cc.addr + k < 0x30) {
            // Without the burst bit the address stays put and each further byte overwrites the
            // same register.
            cc.reg[cc.addr + (cc.burst ? k : 0)] = b;
        }
        return 0;
    }
    if (cc.addr == CC2500_3F_RXFIFO)
        return cc.rx_pos < cc.rx_len ? cc.rx_fifo[cc.rx_pos++] : 0;
    // These addresses are shared with the strobes. A read needs the burst bit as well to reach a
    // status register.
    if (cc.addr >= 0x30 && cc.burst) {  // status registers
        switch (cc.addr) {
            case CC2500_30_PARTNUM: return 0x80;
            case CC2500_31_VERSION: return 0x03;
            // Bytes still unread, appended status bytes included; it counts down as the FIFO is
            // read.
            case CC2500_3B_RXBYTES: return static_cast<uint8_t>(cc.rx_len - cc.rx_pos);
            case CC2500_3A_TXBYTES: return cc.tx_len;
            case CC2500_35_MARCSTATE: return cc.receiving ? 0x0D : 0x01;
            case CC2500_34_RSSI: return 0x80;
            case CC2500_33_LQI: return 0x80;
            default: return 0;
        }
    }
    return cc.addr + k < sizeof cc.reg ? cc.reg[cc.addr + (cc.burst ? k : 0)] : 0;
}

// ---- nRF24L01 ----------------------------------------------------------------------------
struct Nrf {
    uint8_t reg[0x20];
    uint8_t rx_addr_p0[5], rx_addr_p1[5], tx_addr[5];
    // Three payloads of up to 32 bytes. Slot 0 is the oldest and goes out first.
    uint8_t tx_fifo[3][32];
    uint8_t tx_fifo_len[3];
    int tx_count;
    uint8_t rx_fifo[32];
    uint8_t rx_len;
    // The receive side is a single slot. While this is set, nrf_listen takes nothing from the air.
    bool rx_full;
    uint8_t command;
    unsigned data_index;
    // Gathers a payload during the frame; nrf_end_frame moves it to the FIFO once the frame
    // closes.
    uint8_t payload[32];
    uint8_t payload_len;
    // The receive state at the last look, kept to notice the moment it is switched on.
    bool rx_mode_on;
    uint64_t rx_since;
} nrf;

void nrf_reset()
{
    memset(&nrf, 0, sizeof nrf);
    nrf.reg[NRF24L01_00_CONFIG] = 0x08;
    nrf.reg[NRF24L01_01_EN_AA] = 0x3F;
    nrf.reg[NRF24L01_02_EN_RXADDR] = 0x03;
    nrf.reg[NRF24L01_03_SETUP_AW] = 0x03;
    nrf.reg[NRF24L01_05_RF_CH] = 0x02;
    nrf.reg[NRF24L01_06_RF_SETUP] = 0x0F;
    nrf.reg[NRF24L01_07_STATUS] = 0x0E;
    memset(nrf.rx_addr_p0, 0xE7, 5);
    memset(nrf.rx_addr_p1, 0xC2, 5);
    memset(nrf.tx_addr, 0xE7, 5);
}

// Settings 1, 2 and 3 mean 3, 4 and 5 bytes. Setting 0 is treated as 5, which keeps the width
// inside the address arrays.
uint8_t nrf_addr_width()
{
    const uint8_t aw = nrf.reg[NRF24L01_03_SETUP_AW] & 3;
    return static_cast<uint8_t>(aw ? aw + 2 : 5);
}

AirTune nrf_tune(const uint8_t *reg_order_addr)
{
    AirTune t{};
    t.chip = AIR_NRF24;
    t.channel = nrf.reg[NRF24L01_05_RF_CH] & 0x7F;
    const uint8_t setup = nrf.reg[NRF24L01_06_RF_SETUP];
    // Bit 0x20 is tested first, so 250 kbit/s wins when both rate bits are set.
    t.rate = (setup & 0x20) ? 2 : (setup & 0x08) ? 1 : 0;
    t.addr_len = nrf_addr_width();
    // With width 5, register bytes 1 2 3 4 5 become 5 4 3 2 1. With width 3 only the first three
    // are used and become 3 2 1.
    for (uint8_t i = 0; i < t.addr_len; i++)  // the first byte written goes on the air last
        t.addr[i] = reg_order_addr[t.addr_len - 1 - i];
    const uint8_t config = nrf.reg[NRF24L01_00_CONFIG];
    t.crc_len = (config & NRF24L01_EN_CRC) ? ((config & NRF24L01_CRCO) ? 2 : 1) : 0;
    return t;
}

bool nrf_powered_tx()
{
    const uint8_t config = nrf.reg[NRF24L01_00_CONFIG];
    return (config & NRF24L01_PWR_UP) && !(config & NRF24L01_PRIM_RX);
}

void nrf_send_pending()
{
    // Chip enable is taken as high: a powered transmitter sends what its
    // FIFO holds.
    while (nrf_powered_tx() && nrf.tx_count > 0) {
        AirPacket p{};
        p.tune = nrf_tune(nrf.tx_addr);
        p.len = nrf.tx_fifo_len[0];
        memcpy(p.data, nrf.tx_fifo[0], p.len);
        p.crc = AIR_Crc(p.tune, p.data, p.len);
        p.t_us = AIR_Now();
        p.air_us = AIR_AirTime(p.tune, p.len);
        // The other two slots move down before the packet is handed over, so the FIFO is already
        // consistent when the receiver runs. After the last payload the count reaches 0 and the
        // loop ends.
        memmove(nrf.tx_fifo[0], nrf.tx_fifo[1], sizeof nrf.tx_fifo[0] * 2);
        memmove(nrf.tx_fifo_len, nrf.tx_fifo_len + 1, 2);
        nrf.tx_count--;
        nrf.reg[NRF24L01_07_STATUS] |= NRF24L01_TX_DS;
        AIR_Transmit(p);
    }
}

void nrf_listen()
{
    const uint8_t config = nrf.reg[NRF24L01_00_CONFIG];
    const bool rx = (config & NRF24L01_PWR_UP) && (config & NRF24L01_PRIM_RX);
    // The mode is written later in a frame than this check, so the period starts at the next
    // frame, not at the write itself. A driver that waits without touching the chip misses answers
    // sent meanwhile.
    if (rx && !nrf.rx_mode_on) {
        nrf.rx_mode_on = true;
        nrf.rx_since = AIR_Now();
    }
    if (!rx) {
        nrf.rx_mode_on = false;
        return;
    }
    // Further answers stay queued on the air until the driver frees the slot.
    if (nrf.rx_full)
        return;
    // Listens with the pipe 0 address; pipe 1 is stored but not matched.
    const AirTune t = nrf_tune(nrf.rx_addr_p0);
    AirPacket p;
    if (!AIR_Listen(t, nrf.rx_since, AIR_Now(), &p))
        return;
    uint8_t payload[AIR_MAX_PAYLOAD];
    const uint8_t width = nrf.reg[NRF24L01_11_RX_PW_P0] & 0x3F;
    if (!AIR_Nrf24Payload(t, p, payload, width ? width : 32) || !AIR_CrcGood(t, p))
        return;  // a packet with a bad CRC is dropped by the chip
    memcpy(nrf.rx_fifo, payload, width);
    nrf.rx_len = width;
    nrf.rx_full = true;
    // The mask clears the pipe bits and leaves the other flags, so a pending TX_DS survives.
    nrf.reg[NRF24L01_07_STATUS] = static_cast<uint8_t>((nrf.reg[NRF24L01_07_STATUS] & 0xF1) | NRF24L01_RX_DR);
    // The next packet must start after the end of this one.
    nrf.rx_since = p.t_us + p.air_us;
}

// Only the three event flags come from the register. The pipe number and the full flag are worked
// out from the FIFOs, so they cannot go stale.
uint8_t nrf_status()
{
    uint8_t s = nrf.reg[NRF24L01_07_STATUS] & 0x70;
    s |= nrf.rx_full ? 0x00 : 0x0E;  // RX_P_NO: pipe 0, or empty
    if (nrf.tx_count >= 3)
        s |= NRF24L01_STATUS_TX_FULL;
    return s;
}

void nrf_end_frame()
{
    const uint8_t c = nrf.command;
    // A payload is queued when its frame closes, because its length is not known earlier. A fourth
    // one, with three waiting, is dropped.
    if ((c == NRF24L01_W_TX_PAYLOAD || c == NRF24L01_W_TX_PAYLOAD_NOACK) && nrf.tx_count < 3) {
        memcpy(nrf.tx_fifo[nrf.tx_count], nrf.payload, nrf.payload_len);
        nrf.tx_fifo_len[nrf.tx_count] = nrf.payload_len;
        nrf.tx_count++;
    }
    // Prevents a second call from queueing the same payload again.
    nrf.command = NRF24L01_NOP;
    // Runs after any command, so a frame that powers up the transmitter also releases payloads
    // loaded before it.
    nrf_send_pending();
}

uint8_t nrf_xfer(uint8_t b)
{
    if (index_in_frame == 0) {
        nrf_listen();
        // Read before the command takes effect: the answer to a flush still shows the state ahead
        // of it.
        const uint8_t status = nrf_status();
        nrf.command = b;
        nrf.data_index = 0;
        nrf.payload_len = 0;
        switch (b) {
            case NRF24L01_FLUSH_TX: nrf.tx_count = 0; break;
            case NRF24L01_FLUSH_RX:
                nrf.rx_full = false;
                nrf.rx_len = 0;
                break;
            default: break;
        }
        return status;
    }
    const unsigned k = nrf.data_index++;
    const uint8_t c = nrf.command;
    // The top three bits select a register write and the low ones give its number.
    if ((c & 0xE0) == NRF24L01_W_REGISTER) {
        const uint8_t r = c & NRF24L01_REGISTER_MASK;
        if (r == NRF24L01_0A_RX_ADDR_P0 || r == NRF24L01_0B_RX_ADDR_P1 || r == NRF24L01_10_TX_ADDR) {
            uint8_t *a = r == NRF24L01_0A_RX_ADDR_P0   ? nrf.rx_addr_p0
                         : r == NRF24L01_0B_RX_ADDR_P1 ? nrf.rx_addr_p1
                                                       : nrf.tx_addr;
            if (k < 5)
                a[k] = b;
        } else if (r == NRF24L01_07_STATUS) {
            nrf.reg[r] &= static_cast<uint8_t>(~(b & 0x70));  // write 1 to clear
            // Clearing the flag also frees the receive slot, so the payload must be read first if
            // it is to be matched with this event.
            if (b & NRF24L01_RX_DR)
                nrf.rx_full = false;
        } else if (k == 0) {
            // Single-byte registers take the first data byte; later ones in the frame are ignored.
            nrf.reg[r] = b;
        }
        return 0;
    }
    if (c == NRF24L01_W_TX_PAYLOAD || c == NRF24L01_W_TX_PAYLOAD_NOACK) {
        if (nrf.payload_len < 32)
            nrf.payload[nrf.payload_len++] = b;
        return 0;
    }
    if (c == NRF24L01_R_RX_PAYLOAD) {
        // Reading does not empty the slot. It is freed by clearing RX_DR or by FLUSH_RX.
        const uint8_t v = k < nrf.rx_len ? nrf.rx_fifo[k] : 0;
        return v;
    }
    if (c == NRF24L01_R_RX_PL_WID)
        return nrf.rx_len;
    if ((c & 0xE0) == NRF24L01_R_REGISTER) {
        const uint8_t r = c & NRF24L01_REGISTER_MASK;
        if (r == NRF24L01_0A_RX_ADDR_P0)
            return k < 5 ? nrf.rx_addr_p0[k] : 0;
        if (r == NRF24L01_10_TX_ADDR)
            return k < 5 ? nrf.tx_addr[k] : 0;
        if (r == NRF24L01_07_STATUS)
            return nrf_status();
        if (r == NRF24L01_17_FIFO_STATUS)
            return static_cast<uint8_t>((nrf.tx_count ? 0 : NRF24L01_FIFO_TX_EMPTY) |
                                        (nrf.rx_full ? 0 : NRF24L01_FIFO_RX_EMPTY));
        return nrf.reg[r];
    }
    return 0;
}
}  // namespace

void CHIPS_Reset()
{
    cyrf_reset();
    a7105_reset();
    cc_reset();
    nrf_reset();
    selected = -1;
}

// Deselecting ends the frame of whichever chip is selected, without looking at module. The
// nRF24L01 queues and sends at that point, so selecting another chip without deselecting it first
// would lose the payload.
void CHIPS_Select(int module, bool active)
{
    if (!active) {
        if (selected == NRF24L01)
            nrf_end_frame();
        selected = -1;
        return;
    }
    selected = module;
    index_in_frame = 0;
    if (module == A7105)
        a7105.command = 0xFF;
}

uint8_t CHIPS_Xfer(uint8_t byte)
{
    uint8_t in = 0;
    switch (selected) {
        case CYRF6936: in = cyrf_xfer(byte); break;
        case A7105: in = a7105_xfer(byte); break;
        case CC2500: in = cc_xfer(byte); break;
        case NRF24L01: in = nrf_xfer(byte); break;
        // With no chip selected, or a module that has no model here, the byte comes straight back.
        default: in = byte; break;
    }
    // Advanced after the chip has run, since the handlers treat 0 as the first byte.
    index_in_frame++;
    return in;
}

// Does not count as a frame byte, so reads leave index_in_frame alone.
uint8_t CHIPS_Read3wire()
{
    return selected == A7105 ? a7105_read3wire() : 0;
}

// DSM2 and DSMX on the CYRF6936: 16-byte channel packets sent twice per frame
// on two hops with alternating CRC seeds, 10-bit (DSM2) or 11-bit (DSMX)
// channel values, a 22 ms frame (two 11 ms halves above seven channels), an
// optional receive window for telemetry, and a bind mode that repeats its
// packet for 7 s, for receivers that scan the band.  One handler serves
// both protocol numbers and asks Model.protocol which one runs.
//
// Bind packet (16 bytes):
// | byte   | content                                                    |
// |--------|------------------------------------------------------------|
// | 0, 1   | CRC seed, high byte then low byte                          |
// | 2, 3   | complements of id2 and id3 (id3 plus the model number)     |
// | 4..7   | bytes 0..3 again                                           |
// | 8, 9   | S1 = 0x170 + sum of bytes 0..7, high byte first            |
// | 10     | 0x01                                                       |
// | 11     | number of channels                                         |
// | 12     | DSMX 0xA2 (7 or fewer channels, no telemetry) or 0xB2;     |
// |        | DSM2 0x01 (7 or fewer channels) or 0x02                    |
// | 13     | 0x00                                                       |
// | 14, 15 | S2 = S1 + sum of bytes 8..13, high byte first              |
//
// Data packet (16 bytes, sent twice per frame on two hops):
// | byte   | content                                                    |
// |--------|------------------------------------------------------------|
// | 0, 1   | DSMX: id2, id3 + model; DSM2: their complements            |
// | 2..15  | seven 16-bit slots, high byte first: the channel number    |
// |        | above the value (10 bits DSM2, 11 bits DSMX), bit 15 set   |
// |        | in the first slot of the second packet of a frame; 0xFFFF  |
// |        | for an unused slot                                         |
//
// Telemetry packets (received after a frame): byte 0 the packet type, then
// 16-bit words from byte 2 (little-endian for the types 0x15..0x18 and 0x34,
// big-endian for the others).
#include "protocol/dsm2_cyrf6936.h"

#include <cstring>

#include "common/common.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/cyrf6936.h"

// One option per line:
// clang-format off
const char *const dsm_opts[] = {
    "Telemetry", "Off", "On", nullptr,
    "OrangeRx", "No", "Yes", nullptr,
    "HighSpeed", "Off", "On", nullptr,
    "F.Log filter", "Off", "On", nullptr,
    nullptr,
};
// clang-format on

namespace {
enum DsmOpt { OPT_TELEMETRY, OPT_ORANGERX, OPT_HIGHSPEED, OPT_FLOG_FILTER };

// The transmitter's radio identity: a constant of the protocol (the chip's
// manufacturing id is not read).  Receivers bind to it; bytes 0..3 are used.
// Its bytes 0..2 put the data code in PN column 7, where OrangeRx receivers
// need their own second half, so that the "OrangeRx" option matters.
constexpr uint8_t cyrfmfg_id[6] = {0x5A, 0x3C, 0xB0, 0x67, 0x00, 0x00};

// SOP and data PN codes, [row][column][byte].
constexpr uint8_t pncodes[5][9][8] = {
    {{0x03, 0xBC, 0x6E, 0x8A, 0xEF, 0xBD, 0xFE, 0xF8},
     {0x88, 0x17, 0x13, 0x3B, 0x2D, 0xBF, 0x06, 0xD6},
     {0xF1, 0x94, 0x30, 0x21, 0xA1, 0x1C, 0x88, 0xA9},
     {0xD0, 0xD2, 0x8E, 0xBC, 0x82, 0x2F, 0xE3, 0xB4},
     {0x8C, 0xFA, 0x47, 0x9B, 0x83, 0xA5, 0x66, 0xD0},
     {0x07, 0xBD, 0x9F, 0x26, 0xC8, 0x31, 0x0F, 0xB8},
     {0xEF, 0x03, 0x95, 0x89, 0xB4, 0x71, 0x61, 0x9D},
     {0x40, 0xBA, 0x97, 0xD5, 0x86, 0x4F, 0xCC, 0xD1},
     {0xD7, 0xA1, 0x54, 0xB1, 0x5E, 0x89, 0xAE, 0x86}},
    {{0x83, 0xF7, 0xA8, 0x2D, 0x7A, 0x44, 0x64, 0xD3},
     {0x3F, 0x2C, 0x4E, 0xAA, 0x71, 0x48, 0x7A, 0xC9},
     {0x17, 0xFF, 0x9E, 0x21, 0x36, 0x90, 0xC7, 0x82},
     {0xBC, 0x5D, 0x9A, 0x5B, 0xEE, 0x7F, 0x42, 0xEB},
     {0x24, 0xF5, 0xDD, 0xF8, 0x7A, 0x77, 0x74, 0xE7},
     {0x3D, 0x70, 0x7C, 0x94, 0xDC, 0x84, 0xAD, 0x95},
     {0x1E, 0x6A, 0xF0, 0x37, 0x52, 0x7B, 0x11, 0xD4},
     {0x62, 0xF5, 0x2B, 0xAA, 0xFC, 0x33, 0xBF, 0xAF},
     {0x40, 0x56, 0x32, 0xD9, 0x0F, 0xD9, 0x5D, 0x97}},
    {{0x40, 0x56, 0x32, 0xD9, 0x0F, 0xD9, 0x5D, 0x97},
     {0x8E, 0x4A, 0xD0, 0xA9, 0xA7, 0xFF, 0x20, 0xCA},
     {0x4C, 0x97, 0x9D, 0xBF, 0xB8, 0x3D, 0xB5, 0xBE},
     {0x0C, 0x5D, 0x24, 0x30, 0x9F, 0xCA, 0x6D, 0xBD},
     {0x50, 0x14, 0x33, 0xDE, 0xF1, 0x78, 0x95, 0xAD},
     {0x0C, 0x3C, 0xFA, 0xF9, 0xF0, 0xF2, 0x10, 0xC9},
     {0xF4, 0xDA, 0x06, 0xDB, 0xBF, 0x4E, 0x6F, 0xB3},
     {0x9E, 0x08, 0xD1, 0xAE, 0x59, 0x5E, 0xE8, 0xF0},
     {0xC0, 0x90, 0x8F, 0xBB, 0x7C, 0x8E, 0x2B, 0x8E}},
    {{0xC0, 0x90, 0x8F, 0xBB, 0x7C, 0x8E, 0x2B, 0x8E},
     {0x80, 0x69, 0x26, 0x80, 0x08, 0xF8, 0x49, 0xE7},
     {0x7D, 0x2D, 0x49, 0x54, 0xD0, 0x80, 0x40, 0xC1},
     {0xB6, 0xF2, 0xE6, 0x1B, 0x80, 0x5A, 0x36, 0xB4},
     {0x42, 0xAE, 0x9C, 0x1C, 0xDA, 0x67, 0x05, 0xF6},
     {0x9B, 0x75, 0xF7, 0xE0, 0x14, 0x8D, 0xB5, 0x80},
     {0xBF, 0x54, 0x98, 0xB9, 0xB7, 0x30, 0x5A, 0x88},
     {0x35, 0xD1, 0xFC, 0x97, 0x23, 0xD4, 0xC9, 0x88},
     {0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93}},
    {{0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93},
     {0xDC, 0x68, 0x08, 0x99, 0x97, 0xAE, 0xAF, 0x8C},
     {0xC3, 0x0E, 0x01, 0x16, 0x0E, 0x32, 0x06, 0xBA},
     {0xE0, 0x83, 0x01, 0xFA, 0xAB, 0x3E, 0x8F, 0xAC},
     {0x5C, 0xD5, 0x9C, 0xB8, 0x46, 0x9C, 0x7D, 0x84},
     {0xF1, 0xC6, 0xFE, 0x5C, 0x9D, 0xA5, 0x4F, 0xB7},
     {0x58, 0xB5, 0xB3, 0xDD, 0x0E, 0x28, 0xF1, 0xB0},
     {0x5F, 0x30, 0x3B, 0x56, 0x96, 0x45, 0xF4, 0xA1},
     {0x03, 0xBC, 0x6E, 0x8A, 0xEF, 0xBD, 0xFE, 0xF8}},
};
// OrangeRx receivers expect these as the second half of the data code in row 3, column 7.
constexpr uint8_t orangerx_code[8] = {0x88, 0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40};

constexpr RegValue init_vals[] = {
    {CYRF_03_TX_CFG, 0x3F},          {CYRF_06_RX_CFG, 0x4A},        {CYRF_12_DATA64_THOLD, 0x0A},
    {CYRF_1B_TX_OFFSET_LSB, 0x55},   {CYRF_1C_TX_OFFSET_MSB, 0x05}, {CYRF_32_AUTO_CAL_TIME, 0x3C},
    {CYRF_35_AUTO_CAL_OFFSET, 0x14}, {CYRF_01_TX_LENGTH, 0x10},     {CYRF_28_CLK_EN, 0x02},
};
constexpr RegValue bind_vals[] = {
    {CYRF_03_TX_CFG, 0x3F},      {CYRF_10_FRAMING_CFG, 0x4A}, {CYRF_1E_RX_OVERRIDE, 0x14},
    {CYRF_1F_TX_OVERRIDE, 0x04}, {CYRF_14_EOP_CTRL, 0x02},
};
constexpr RegValue transfer_vals[] = {
    {CYRF_03_TX_CFG, 0x2F},
    {CYRF_10_FRAMING_CFG, 0xEA},
    {CYRF_1E_RX_OVERRIDE, 0x00},
    {CYRF_1F_TX_OVERRIDE, 0x00},
};
constexpr uint32_t PREAMBLE = 0x333304;

// 0-based output channel per packet slot; 0xFF leaves the slot unused.
constexpr uint8_t UNUSED = 0xFF;
constexpr uint8_t ch_map7[7] = {1, 5, 2, 3, 0, 4, 6};
constexpr uint8_t ch_map12[2][7] = {{1, 5, 2, 4, 6, 10, UNUSED}, {0, 7, 3, 8, 9, 11, UNUSED}};
constexpr uint8_t ch_map14[2][7] = {{1, 5, 2, 3, 4, 6, 8}, {1, 5, 2, 3, 0, 7, 9}};

// The bind: the bind packet every 10 ms (states 0 and 1) for 7 s, the bind
// dialog counting the same time.
constexpr uint16_t BIND_PACKETS = 700;
constexpr int32_t BIND_MS = 7000;

// Timer steps; the delays after each are microseconds.
enum State : uint16_t {
    DSM2_BIND = 0,
    DSM2_BIND_CHECK = 1,
    DSM2_CHANSEL = 2,
    DSM2_FRAME_A = 3,  // 3..7 the first packet (and the only one up to 7 channels)
    DSM2_FRAME_B = 8,  // 8..12 the second packet above 7 channels
};

// ---- Protocol state, set up again at every start ----------------------------
uint8_t packet[16];
uint8_t channels[DSM_MAX_HOPS];
uint8_t chidx;
uint16_t crc;
uint8_t crcidx;
uint8_t sop_col;
uint8_t data_col;
uint8_t num_channels;
uint16_t state;
uint16_t bind_left;  // bind packets still to send
uint16_t pktTelem[8];
uint8_t altitude;  // high byte of the GPS altitude, from the last statistics packet

bool is_dsmx()
{
    return Model.protocol == PROTOCOL_DSMX;
}

bool binding()
{
    return PROTOCOL_GetState() & STATE_BINDING;
}

bool option_on(DsmOpt opt)
{
    return Model.proto_opts[opt] == 1;  // "On" / "Yes" is the second value of each option
}

void cyrf_config()
{
    PROTOCOL_WriteRegs(CYRF_WriteRegister, init_vals);
    CYRF_WritePreamble(PREAMBLE);
}

void build_bind_packet()
{
    const uint8_t *id = cyrfmfg_id;
    packet[0] = crc >> 8;
    packet[1] = crc & 0xFF;
    packet[2] = ~id[2];
    packet[3] = static_cast<uint8_t>(~id[3]);
    memcpy(packet + 4, packet, 4);
    uint16_t sum = 0x170;
    for (int i = 0; i < 8; i++)
        sum += packet[i];
    packet[8] = sum >> 8;
    packet[9] = sum & 0xFF;
    packet[10] = 0x01;
    packet[11] = num_channels;
    if (is_dsmx())
        packet[12] = num_channels <= 7 && !option_on(OPT_TELEMETRY) ? 0xA2 : 0xB2;
    else
        packet[12] = num_channels <= 7 ? 0x01 : 0x02;
    packet[13] = 0x00;
    for (int i = 8; i < 14; i++)
        sum += packet[i];
    packet[14] = sum >> 8;
    packet[15] = sum & 0xFF;
}

uint16_t channel_value(uint8_t ch)
{
    const int32_t range = is_dsmx() ? 2048 : 1024;
    const int32_t scale = (range * 100 / 150) / 2;  // +-100 % spans two thirds of the range
    int32_t value;
    const Limit &limit = Model.limits[ch];
    if (binding() && (limit.flags & CH_FAILSAFE_EN))
        value = range / 2 + limit.failsafe * scale / 100;  // the receiver learns failsafe at bind
    else
        value = range / 2 + Channels[ch] * scale / 10000;
    if (value < 0)
        value = 0;
    if (value > range - 1)
        value = range - 1;
    return static_cast<uint16_t>(value);
}

void build_data_packet(bool upper)
{
    if (binding() && PROTOCOL_SticksMoved(false))
        PROTOCOL_SetBindState(0);
    const uint8_t *id = cyrfmfg_id;
    if (is_dsmx()) {
        packet[0] = id[2];
        packet[1] = id[3];
    } else {
        packet[0] = ~id[2];
        packet[1] = static_cast<uint8_t>(~id[3]);
    }
    const uint8_t *map;
    if (num_channels <= 7)
        map = ch_map7;
    else if (num_channels <= 10 && option_on(OPT_HIGHSPEED))
        map = ch_map14[upper];
    else
        map = ch_map12[upper];
    const int bits = is_dsmx() ? 11 : 10;
    for (int slot = 0; slot < 7; slot++) {
        uint8_t ch = map[slot];
        uint16_t word;
        if (ch == UNUSED || (num_channels > 7 && ch > num_channels - 1))
            word = 0xFFFF;
        else
            word = static_cast<uint16_t>(channel_value(ch) | ch << bits);
        if (upper && slot == 0)
            word |= 0x8000;
        packet[2 + slot * 2] = word >> 8;
        packet[3 + slot * 2] = word & 0xFF;
    }
}

void choose_dsm2_channels()
{
    uint8_t quiet[10];
    CYRF_FindBestChannels(quiet, 10, 5, 3, 75);
    channels[0] = quiet[rand32() % 10];
    do {
        channels[1] = quiet[rand32() % 10];
    } while (channels[1] == channels[0]);
}

void set_sop_data_crc()
{
    uint8_t ch = channels[chidx];
    uint8_t row = is_dsmx() ? (ch - 2) % 5 : ch % 5;
    CYRF_ConfigRFChannel(ch);
    CYRF_ConfigCRCSeed(crcidx ? static_cast<uint16_t>(~crc) : crc);
    CYRF_ConfigSOPCode(pncodes[row][sop_col]);
    CYRF_ConfigDataCode(pncodes[row][data_col], 8);
    if (row == 3 && data_col == 7 && option_on(OPT_ORANGERX))
        CYRF_ConfigDataCode(orangerx_code, 8);
    else
        CYRF_ConfigDataCode(pncodes[row][data_col + 1], 8);
    chidx = (chidx + 1) % (is_dsmx() ? DSM_MAX_HOPS : 2);
    crcidx = !crcidx;
}

// Polls TX_IRQ_STATUS until the packet is out (bit 1), at most `tries` reads.
uint8_t wait_transmit_done(int tries)
{
    uint8_t status = 0;
    for (int i = 0; i < tries; i++) {
        status = CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS);
        if (status & 0x02)
            break;
    }
    return status;
}

void recover_after_error(uint8_t status)
{
    // A transmit error (bit 5 without bit 1) or a transmission still pending
    // leaves the chip stuck: set it up again within the same frame.
    if ((status & 0x22) == 0x20 || (CYRF_ReadRegister(CYRF_02_TX_CTRL) & 0x80)) {
        CYRF_Reset();
        cyrf_config();
        PROTOCOL_WriteRegs(CYRF_WriteRegister, transfer_vals);
        CYRF_SetTxRxMode(TX_EN);
    }
}

void receive_telemetry()
{
    if (CYRF_ReadReceivedPacket(packet, sizeof(packet)))
        DSM2_ParseTelemetry(packet);
}

uint16_t dsm2_cb()
{
    switch (state) {
        case DSM2_BIND:
            CYRF_WriteDataPacket(packet);
            state = DSM2_BIND_CHECK;
            return 8500;
        case DSM2_BIND_CHECK:
            CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS);
            // A receiver scans the band 11 ms per channel and hears a bind
            // packet only whole inside one dwell: the packet goes out again
            // every 10 ms for about 7 s, which meets every phase of its scan.
            state = --bind_left ? DSM2_BIND : DSM2_CHANSEL;
            return 1500;
        case DSM2_CHANSEL:
            PROTOCOL_WriteRegs(CYRF_WriteRegister, transfer_vals);
            CYRF_SetTxRxMode(TX_EN);
            chidx = 0;
            crcidx = 0;
            set_sop_data_crc();
            state = DSM2_FRAME_A;
            return 10000;
        case DSM2_FRAME_A:
        case DSM2_FRAME_B:
            build_data_packet(state == DSM2_FRAME_B);
            CYRF_WriteDataPacket(packet);
            state++;
            return 1550;
        case DSM2_FRAME_A + 1:
        case DSM2_FRAME_B + 1: {
            uint8_t status = wait_transmit_done(20);
            if (option_on(OPT_TELEMETRY))
                recover_after_error(status);
            set_sop_data_crc();
            state++;
            return 2460;
        }
        case DSM2_FRAME_A + 2:
        case DSM2_FRAME_B + 2:
            CYRF_WriteDataPacket(packet);  // the same packet on the next hop, with the other seed
            state++;
            return 1550;
        case DSM2_FRAME_A + 3:
        case DSM2_FRAME_B + 3:
            wait_transmit_done(21);
            if (state == DSM2_FRAME_A + 3)
                CYRF_WriteRegister(CYRF_03_TX_CFG, static_cast<uint8_t>(Model.tx_power | 0x28));
            if (!option_on(OPT_TELEMETRY)) {
                set_sop_data_crc();
                if (state == DSM2_FRAME_A + 3 && num_channels <= 7) {
                    state = DSM2_FRAME_A;
                    return 16440;
                }
                state = state == DSM2_FRAME_A + 3 ? DSM2_FRAME_B : DSM2_FRAME_A;
                return 5440;
            }
            CYRF_SetTxRxMode(RX_EN);
            CYRF_StartReceive();
            state++;
            return 4840;
        case DSM2_FRAME_A + 4:
        case DSM2_FRAME_B + 4:
            receive_telemetry();
            if (state == DSM2_FRAME_A + 4 && num_channels <= 7) {
                // One packet per frame: keep listening through the second half.
                CYRF_WriteRegister(CYRF_0F_XACT_CFG, CYRF_ReadRegister(CYRF_0F_XACT_CFG) | 0x20);  // force end
                for (int i = 0; i < 21; i++)
                    if (!(CYRF_ReadRegister(CYRF_0F_XACT_CFG) & 0x20))
                        break;
                CYRF_StartReceive();
                state = DSM2_FRAME_B + 4;
                return 11000;
            }
            CYRF_SetTxRxMode(TX_EN);
            set_sop_data_crc();
            state = state == DSM2_FRAME_A + 4 ? DSM2_FRAME_B : DSM2_FRAME_A;
            return 600;
    }
    state = DSM2_FRAME_A;  // not reached: every state is handled above
    return 1000;
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    CYRF_Reset();
    cyrf_config();

    if (is_dsmx())
        DSM2_DsmxChannels(cyrfmfg_id, channels);
    else
        choose_dsm2_channels();
    const uint8_t *id = cyrfmfg_id;
    crc = static_cast<uint16_t>(~((id[0] << 8) + id[1]));
    crcidx = 0;
    sop_col = (id[0] + id[1] + id[2] + 2) & 0x07;
    data_col = 7 - sop_col;
    num_channels = Model.num_channels < 6 ? 6 : Model.num_channels > 12 ? 12 : Model.num_channels;

    if (bind) {
        state = DSM2_BIND;
        bind_left = BIND_PACKETS;
        PROTOCOL_SetBindState(BIND_MS);
        PROTOCOL_WriteRegs(CYRF_WriteRegister, bind_vals);
        CYRF_ConfigRFChannel(13);
        CYRF_ConfigDataCode(pncodes[0][8], 8);
        CYRF_ConfigDataCode(pncodes[0][8], 8);
        build_bind_packet();
    } else {
        state = DSM2_CHANSEL;
    }
    CYRF_SetTxRxMode(TX_EN);
    CLOCK_StartTimer(10000, dsm2_cb);
}

// ---- Telemetry ------------------------------------------------------------------
// Decimal digits, least significant nibble first.
int32_t bcd(uint32_t value)
{
    int32_t result = 0;
    int32_t weight = 1;
    for (; value; value >>= 4, weight *= 10)
        result += static_cast<int32_t>(value & 0x0F) * weight;
    return result;
}

// Degrees (byte 3) and minutes with four decimals (bytes 2..0), all BCD, in
// thousandths of an arc second.
int32_t gps_coordinate(const uint8_t *b)
{
    return bcd(b[3]) * 3600000 + bcd(static_cast<uint32_t>(b[2] << 16 | b[1] << 8 | b[0])) * 6;
}

// The plain cases: words 1.. into consecutive ids; a 0xFFFF word (no
// reading) is stored but not marked as received.
void store_words(int first_id, int count)
{
    for (int i = 0; i < count; i++) {
        Telemetry.value[first_id + i] = pktTelem[1 + i];
        if (pktTelem[1 + i] != 0xFFFF)
            TELEMETRY_SetUpdated(first_id + i);
    }
}

bool flight_log_accepted()
{
    if (pktTelem[6] > 15)
        return false;
    if (pktTelem[6] > (Telemetry.value[TELEM_DSM_HOLDS] & 0xFFFF))
        return true;
    // Without new holds, a jump in the fade or loss counters is noise.
    for (int i = 1; i <= 5; i++) {
        if (i <= 4 && pktTelem[i] == 0xFFFF)
            continue;
        if (pktTelem[i] - (Telemetry.value[TELEM_DSM_FADESA - 1 + i] & 0xFFFF) > 510)
            return false;
    }
    return true;
}

// ---- Telemetry packets by type (the words already in pktTelem) ---------------------
// RPM, second voltage and temperature.
void store_rpm()
{
    TELEMETRY_Store(TELEM_DSM_RPM, pktTelem[1] == 0xFFFF || pktTelem[1] < 200 ? 0 : 60000000 / pktTelem[1]);
    TELEMETRY_Store(TELEM_DSM_VOLT2, pktTelem[2]);
    // Fahrenheit to Celsius; a signed reading, 0x7FFF when there is none.
    TELEMETRY_Store(TELEM_DSM_TEMP, pktTelem[3] == 0x7FFF ? 0 : (static_cast<int16_t>(pktTelem[3]) * 5 - 160) / 9);
}

void store_powerbox(const uint8_t *pkt)
{
    TELEMETRY_Store(TELEM_DSM_PBOX_V1, pktTelem[1]);
    TELEMETRY_Store(TELEM_DSM_PBOX_V2, pktTelem[2]);
    TELEMETRY_Store(TELEM_DSM_PBOX_C1, pktTelem[3]);
    TELEMETRY_Store(TELEM_DSM_PBOX_C2, pktTelem[4]);
    TELEMETRY_Store(TELEM_DSM_PBOX_AV1, pkt[15] & 0x01);
    TELEMETRY_Store(TELEM_DSM_PBOX_AV2, pkt[15] & 0x02);
    TELEMETRY_Store(TELEM_DSM_PBOX_AC1, pkt[15] & 0x04);
    TELEMETRY_Store(TELEM_DSM_PBOX_AC2, pkt[15] & 0x08);
}

void store_jetcat(const uint8_t *pkt)
{
    TELEMETRY_Store(TELEM_DSM_JC_STAT, pkt[2]);
    TELEMETRY_Store(TELEM_DSM_JC_THR, bcd(pkt[3]));
    TELEMETRY_Store(TELEM_DSM_JC_V1, bcd(pktTelem[2]));
    TELEMETRY_Store(TELEM_DSM_JC_V2, bcd(pktTelem[3]));
    TELEMETRY_Store(TELEM_DSM_JC_RPM, bcd(pktTelem[4] & 0x0FFF));
    TELEMETRY_Store(TELEM_DSM_JC_TEMP, bcd(pktTelem[6]));
    TELEMETRY_Store(TELEM_DSM_JC_OFF, pkt[15]);
}

void store_gps_position(const uint8_t *pkt)
{
    // Tenths of a metre in BCD (high digits from the statistics packet), to mm.
    int32_t alt = bcd(static_cast<uint32_t>(altitude) << 24 | static_cast<uint32_t>(pktTelem[1]) << 8);
    Telemetry.gps.altitude = pkt[15] & 0x80 ? -alt : alt;
    int32_t lat = gps_coordinate(pkt + 4);
    Telemetry.gps.latitude = pkt[15] & 0x01 ? lat : -lat;
    int32_t lon = gps_coordinate(pkt + 8);
    if (pkt[15] & 0x04)  // 100 degrees and more
        lon += 360000000;
    Telemetry.gps.longitude = pkt[15] & 0x02 ? lon : -lon;
    Telemetry.gps.heading = static_cast<uint16_t>(bcd(pktTelem[6]));
    TELEMETRY_SetUpdated(TELEM_GPS_ALT);
    TELEMETRY_SetUpdated(TELEM_GPS_LAT);
    TELEMETRY_SetUpdated(TELEM_GPS_LONG);
    TELEMETRY_SetUpdated(TELEM_GPS_HEADING);
}

void store_gps_statistics(const uint8_t *pkt)
{
    Telemetry.gps.velocity = bcd(pktTelem[1]) * 1389 / 27;  // tenths of a knot to mm/s
    Telemetry.gps.time = static_cast<uint32_t>(bcd(pkt[5]) | bcd(pkt[6]) << 6 | bcd(pkt[7]) << 12);
    Telemetry.gps.satcount = static_cast<uint8_t>(bcd(pkt[8]));
    altitude = pkt[9];
    TELEMETRY_SetUpdated(TELEM_GPS_SPEED);
    TELEMETRY_SetUpdated(TELEM_GPS_TIME);
    TELEMETRY_SetUpdated(TELEM_GPS_SATCOUNT);
}

void store_esc(const uint8_t *pkt)
{
    TELEMETRY_Store(TELEM_DSM_ESC_RPM, pktTelem[1] * 10);
    TELEMETRY_Store(TELEM_DSM_ESC_V1, pktTelem[2]);
    TELEMETRY_Store(TELEM_DSM_ESC_T1, pktTelem[3]);
    TELEMETRY_Store(TELEM_DSM_ESC_A1, pktTelem[4]);
    TELEMETRY_Store(TELEM_DSM_ESC_T2, pktTelem[5]);
    TELEMETRY_Store(TELEM_DSM_ESC_A2, pkt[12]);
    TELEMETRY_Store(TELEM_DSM_ESC_V2, pkt[13] * 5);
    TELEMETRY_Store(TELEM_DSM_ESC_THR, pkt[14] * 5);
    TELEMETRY_Store(TELEM_DSM_ESC_PWR, pkt[15] * 5);
}
}  // namespace

void DSM2_DsmxChannels(const uint8_t id_bytes[4], uint8_t out[DSM_MAX_HOPS])
{
    uint32_t id = ~(static_cast<uint32_t>(id_bytes[0]) << 24 | id_bytes[1] << 16 | id_bytes[2] << 8 | id_bytes[3]);
    uint32_t next = id;
    int count_3_27 = 0, count_28_51 = 0, count_52_76 = 0;
    int n = 0;
    while (n < DSM_MAX_HOPS) {
        next = next * 0x0019660D + 0x3C6EF35F;
        uint8_t ch = static_cast<uint8_t>(((next >> 8) % 73) + 3);
        if (((ch ^ id) & 0x01) == 0)
            continue;  // the same parity as the id
        bool used = false;
        for (int i = 0; i < n; i++)
            used = used || out[i] == ch;
        if (used)
            continue;
        if (ch <= 27) {
            if (count_3_27 >= 8)
                continue;
            count_3_27++;
        } else if (ch <= 51) {
            if (count_28_51 >= 7)
                continue;
            count_28_51++;
        } else {
            if (count_52_76 >= 8)
                continue;
            count_52_76++;
        }
        out[n++] = ch;
    }
}

void DSM2_ParseTelemetry(const uint8_t *pkt)
{
    uint8_t type = pkt[0];
    bool little_endian = (type >= 0x15 && type <= 0x18) || type == 0x34;
    for (int i = 1; i < 8; i++)
        pktTelem[i] = little_endian ? static_cast<uint16_t>(pkt[2 * i] | pkt[2 * i + 1] << 8)
                                    : static_cast<uint16_t>(pkt[2 * i] << 8 | pkt[2 * i + 1]);
    switch (type) {
        case 0x7F:
        case 0xFF:  // flight log
            if (option_on(OPT_FLOG_FILTER) && !flight_log_accepted())
                break;
            store_words(TELEM_DSM_FADESA, 7);
            break;
        case 0x7E:
        case 0xFE: store_rpm(); break;
        case 0x03: store_words(TELEM_DSM_AMPS, 1); break;
        case 0x0A: store_powerbox(pkt); break;
        case 0x11: store_words(TELEM_DSM_AIRSPD, 1); break;
        case 0x12: store_words(TELEM_DSM_ALT, 2); break;
        case 0x14: store_words(TELEM_DSM_G_X, 7); break;
        case 0x15: store_jetcat(pkt); break;
        case 0x16: store_gps_position(pkt); break;
        case 0x17: store_gps_statistics(pkt); break;
        case 0x18: store_words(TELEM_DSM_RXCAP_A, 3); break;
        case 0x20: store_esc(pkt); break;
        case 0x34: store_words(TELEM_DSM_BTCAP_A, 3); break;
        case 0x40: store_words(TELEM_DSM_VAR_ALT, 7); break;
        default: break;
    }
}

intptr_t DSM2_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, PROTOCOL_CyrfStop);
}

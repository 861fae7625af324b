// FrSky X on the CC2500: 47 hop channels with their synthesizer calibration
// kept from start-up, a hop distance derived from the radio id, up to 16
// channels as 12-bit words eight per packet, a packet CRC, now and then one
// channel's failsafe value in a packet of its own between normal ones, a bind
// of about 9 s, and a return slot after every packet whose frames carry a
// sequenced S.Port byte stream (with sensor hub values inside).
//
// Bind packet (30 bytes "FCC", 33 "EU", the length byte included):
// | byte          | content                                            |
// |---------------|----------------------------------------------------|
// | 0             | 0x1D (FCC) or 0x20 (EU): the bytes that follow     |
// | 1, 2          | 0x03, 0x01                                         |
// | 3, 4          | transmitter id, low byte first                     |
// | 5             | k: the first of the five hop channels that follow  |
// | 6..10         | hop channels k .. k + 4                            |
// | 11, 12        | 0x02, 0x10                                         |
// | 13 .. size-3  | 0                                                  |
// | size-2, -1    | CRC over bytes 3 .. size - 3, high byte first      |
//
// Data packet:
// | byte          | content                                            |
// |---------------|----------------------------------------------------|
// | 0             | 0x1D or 0x20                                       |
// | 1, 2          | transmitter id, low byte first                     |
// | 3             | 0x02                                               |
// | 4             | (ctr << 6) + hop index of this packet              |
// | 5             | counter_rst (hop distance = 4 x counter_rst + ctr) |
// | 6             | 0x10                                               |
// | 7             | 0, or the failsafe flag when a failsafe word rides |
// | 8             | 0                                                  |
// | 9..20         | eight 12-bit channel words, two per three bytes:   |
// |               | a low 8 bits; b low nibble << 4 | a high nibble;   |
// |               | b high 8 bits                                      |
// | 21            | telemetry sequence: sent | expected << 4           |
// | 22 .. size-3  | 0                                                  |
// | size-2, -1    | CRC over bytes 3 .. size - 3, high byte first      |
//
// Telemetry frame (17 bytes): 0x0E, id, RSSI or Volt1, sequence, stream
// byte count, up to 6 S.Port stream bytes, CRC, LRSSI, LQI.
#include "protocol/frskyx_cc2500.h"

#include <array>
#include <cstring>

#include "common/common.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/frsky_telemetry.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/cc2500.h"

// One option per line:
// clang-format off
const char *const frskyx_opts[] = {
    "Failsafe", "Hold", "NoPulse", "RX", nullptr,
    "AD2GAIN", "0", "2000", "655361", nullptr,
    "Freq-Fine", "-127", "127", nullptr,
    "Format", "FCC", "EU", nullptr,
    "RSSIChan", "None", "LastChan", nullptr,
    nullptr,
};
// clang-format on

namespace {
enum FrskyXOpt { OPT_FAILSAFE, OPT_AD2GAIN, OPT_FREQ_FINE, OPT_FORMAT, OPT_RSSICHAN };
enum FailsafeOpt { FAILSAFE_HOLD, FAILSAFE_NOPULSE, FAILSAFE_RX };
constexpr int FORMAT_EU = 1;
constexpr int RSSICHAN_LASTCHAN = 1;

constexpr int BIND_HOP = FRSKYX_HOPS;  // hop index of the bind channel
// The bind: one packet per 9-ms frame for about 9 s, the bind dialog
// counting the same time.
constexpr uint16_t BIND_PACKETS = 1000;
constexpr int32_t BIND_MS = 9000;
constexpr uint8_t SEQ_RESTART = 8;  // telemetry sequence number "start again"
constexpr uint8_t NO_SAVED_FRAME = 0xFF;
constexpr int TELEM_FRAME_LEN = 17;
constexpr int MAX_STREAM_BYTES = 6;  // S.Port bytes one telemetry frame can carry

// Hop channels: every 25th channel downwards modulo 235 from 2.  A bind
// packet announces five entries from k = 45 as well, so the table is padded
// to 50 with the bind channel 0 (entry 47 is the bind channel's own).
constexpr std::array<uint8_t, 50> make_hop_data()
{
    std::array<uint8_t, 50> h{};
    for (int i = 0; i < FRSKYX_HOPS; i++)
        h[i] = static_cast<uint8_t>(((2 - 25 * i) % 235 + 235) % 235);
    return h;
}
constexpr std::array<uint8_t, 50> hop_data = make_hop_data();

constexpr std::array<uint16_t, 256> make_crc_table()
{
    std::array<uint16_t, 256> t{};
    for (int i = 0; i < 256; i++) {
        uint16_t c = static_cast<uint16_t>(i);
        for (int b = 0; b < 8; b++)
            c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0x8408) : static_cast<uint16_t>(c >> 1);
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint16_t, 256> CRCTable = make_crc_table();
static_assert(CRCTable[1] == 0x1189 && CRCTable[2] == 0x2312 && CRCTable[3] == 0x329B);

constexpr uint16_t crc(const uint8_t *data, int len)
{
    uint16_t c = 0;
    for (int i = 0; i < len; i++)
        c = static_cast<uint16_t>((c << 8) ^ CRCTable[((c >> 8) ^ data[i]) & 0xFF]);
    return c;
}

struct RegFormats {
    uint8_t reg;
    uint8_t fcc, eu;
};
constexpr RegFormats init_data[] = {
    {CC2500_02_IOCFG0, 0x06, 0x06},   {CC2500_00_IOCFG2, 0x06, 0x06},  {CC2500_17_MCSM1, 0x0C, 0x0E},
    {CC2500_18_MCSM0, 0x18, 0x18},    {CC2500_06_PKTLEN, 0x1E, 0x23},  {CC2500_07_PKTCTRL1, 0x04, 0x04},
    {CC2500_08_PKTCTRL0, 0x01, 0x01}, {CC2500_3E_PATABLE, 0xFF, 0xFF}, {CC2500_0B_FSCTRL1, 0x0A, 0x08},
    {CC2500_0C_FSCTRL0, 0x00, 0x00},  {CC2500_0D_FREQ2, 0x5C, 0x5C},   {CC2500_0E_FREQ1, 0x76, 0x80},
    {CC2500_0F_FREQ0, 0x27, 0x00},    {CC2500_10_MDMCFG4, 0x7B, 0x7B}, {CC2500_11_MDMCFG3, 0x61, 0xF8},
    {CC2500_12_MDMCFG2, 0x13, 0x03},  {CC2500_13_MDMCFG1, 0x23, 0x23}, {CC2500_14_MDMCFG0, 0x7A, 0x7A},
    {CC2500_15_DEVIATN, 0x51, 0x53},
};
constexpr RegValue init_data_shared[] = {
    {CC2500_19_FOCCFG, 0x16},   {CC2500_1A_BSCFG, 0x6C},  {CC2500_1B_AGCCTRL2, 0x43}, {CC2500_1C_AGCCTRL1, 0x40},
    {CC2500_1D_AGCCTRL0, 0x91}, {CC2500_21_FREND1, 0x56}, {CC2500_22_FREND0, 0x10},   {CC2500_23_FSCAL3, 0xA9},
    {CC2500_24_FSCAL2, 0x0A},   {CC2500_25_FSCAL1, 0x00}, {CC2500_26_FSCAL0, 0x11},   {CC2500_29_FSTEST, 0x59},
    {CC2500_2C_TEST2, 0x88},    {CC2500_2D_TEST1, 0x31},  {CC2500_2E_TEST0, 0x0B},    {CC2500_03_FIFOTHR, 0x07},
    {CC2500_09_ADDR, 0x00},
};

// Frames recorded from a receiver with sensors, played back by hosts without
// a radio (RADIO_TelemetryStandIn) in place of the frame received in each
// return slot.  The recording's id (bytes 1, 2) is replaced by our own; its
// check sums did not survive the editing of the recording, so they are made
// again from bytes 3..12 and the frames pass the check like live ones.
using TelemFrame = std::array<uint8_t, TELEM_FRAME_LEN>;
constexpr TelemFrame recorded[] = {
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x88, 0x00, 0x00, 0x00, 0x00, 0x10, 0x01, 0xD3, 0xBA, 0x56, 0xC4, 0x28},
    {0x0E, 0x20, 0xE6, 0x02, 0xA7, 0x10, 0x06, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0x2D, 0x7F, 0x18, 0xEA, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0xFF, 0xFF, 0xFF, 0x7E, 0x1A, 0x10, 0x91, 0xBB, 0xE4, 0xB3},
    {0x0E, 0x20, 0xE6, 0x02, 0xBF, 0x32, 0x06, 0x03, 0xF1, 0xD3, 0x00, 0x00, 0x00, 0x8E, 0xAD, 0xCA, 0xD3},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x03, 0x06, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0xD3, 0x25, 0xC3, 0xE5, 0x2A},
    {0x0E, 0x20, 0xE6, 0x02, 0xCB, 0x10, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0x6A, 0x1A, 0xB3, 0xB5},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0x10, 0x01, 0xD3, 0x00, 0x00, 0x00, 0xC9, 0x10, 0x58, 0x0E},
    {0x0E, 0x20, 0xE6, 0x02, 0xD0, 0x32, 0x06, 0x7E, 0x1A, 0x10, 0x03, 0x01, 0xD3, 0xD9, 0x44, 0x7A, 0xD1},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x03, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0xB1, 0x20, 0xE1, 0xFF},
    {0x0E, 0x20, 0xE6, 0x02, 0xD5, 0x10, 0x06, 0x10, 0x01, 0xD3, 0x00, 0x00, 0x00, 0x8C, 0xC9, 0xC0, 0x26},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0x7E, 0x1A, 0x10, 0x28, 0x00, 0x05, 0x05, 0x58, 0x90, 0x3C},
    {0x0E, 0x20, 0xE6, 0x02, 0xD7, 0x32, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0xC6, 0x72, 0x05, 0x3C},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x03, 0x06, 0x10, 0x01, 0xD2, 0x00, 0x00, 0x00, 0xA9, 0x8B, 0x08, 0xCF},
    {0x0E, 0x20, 0xE6, 0x02, 0xDA, 0x10, 0x06, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0xD3, 0x02, 0x6A, 0x58, 0x0E},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0x91, 0xBB, 0x7A, 0xD1},
    {0x0E, 0x20, 0xE6, 0x02, 0xDB, 0x32, 0x06, 0x10, 0x01, 0xD3, 0x00, 0x00, 0x00, 0xC6, 0x72, 0xE1, 0xFF},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x03, 0x06, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0xD3, 0x25, 0xC3, 0xC0, 0x26},
    {0x0E, 0x20, 0xE6, 0x02, 0xDA, 0x10, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0x96, 0x89, 0x90, 0x3C},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0x10, 0x01, 0xD3, 0x00, 0x00, 0x00, 0xC9, 0x10, 0x05, 0x3C},
};
constexpr int NUM_RECORDED = static_cast<int>(std::size(recorded));

constexpr std::array<TelemFrame, NUM_RECORDED> with_check_sums()
{
    std::array<TelemFrame, NUM_RECORDED> out{};
    for (int i = 0; i < NUM_RECORDED; i++) {
        out[i] = recorded[i];
        uint16_t c = crc(out[i].data() + 3, 10);
        out[i][13] = static_cast<uint8_t>(c >> 8);
        out[i][14] = static_cast<uint8_t>(c);
    }
    return out;
}
constexpr std::array<TelemFrame, NUM_RECORDED> telem_test = with_check_sums();

// Timer steps.
enum State : uint8_t {
    FRSKYX_BIND = 0,  // 0..49: the bind packets, cycled while bind_left lasts
    FRSKYX_BIND_DONE = 50,
    FRSKYX_DATA1 = 51,  // send
    FRSKYX_DATA2,       // receive mode
    FRSKYX_DATA3,       // start receiving
    FRSKYX_DATA4,       // the return slot's frame
};

// ---- Protocol state, set up again at every start ----------------------------
uint16_t fixed_id;
uint8_t packet[34];
uint8_t packet_size;  // bytes sent, the length byte included
uint8_t calData[FRSKYX_HOPS + 1][3];
uint8_t channr;
uint8_t chanskip;
uint8_t ctr;
uint8_t counter_rst;
uint8_t fine;
uint8_t state;
uint16_t bind_left;  // bind packets still to send
uint16_t failsafe_count;
uint8_t FS_flag;
uint8_t failsafe_chan;
uint8_t chan_offset;
uint8_t seq_tx_send;
uint8_t seq_rx_expected;  // bit 2: ask the receiver to repeat
uint8_t telem_save_seq;
uint8_t telem_save_data[1 + MAX_STREAM_BYTES];  // count, then the stream bytes
uint8_t dataState;
uint8_t sportRxBuffer[8];
uint8_t sportRxBufferCount;
uint32_t sport_date;   // year, month, day of the last GPS date frame
uint8_t rx_frame[64];  // the receive FIFO's size
uint8_t recorded_next;

// A model file may name more channels than the protocol sends.
uint8_t configured_channels()
{
    return Model.num_channels < 16 ? Model.num_channels : 16;
}

uint8_t option_fine()
{
    return static_cast<uint8_t>(Model.proto_opts[OPT_FREQ_FINE]);
}

void frskyX_init()
{
    CC2500_Reset();
    const bool eu = Model.proto_opts[OPT_FORMAT] == FORMAT_EU;
    for (const RegFormats &r : init_data)
        CC2500_WriteReg(r.reg, eu ? r.eu : r.fcc);
    PROTOCOL_WriteRegs(CC2500_WriteReg, init_data_shared);
    CC2500_WriteReg(CC2500_0C_FSCTRL0, fine);
    CC2500_Strobe(CC2500_SIDLE);
    for (int i = 0; i <= FRSKYX_HOPS; i++) {
        CLOCK_ResetWatchdog();
        CC2500_CalibrateChannel(hop_data[i], calData[i]);
    }
}

void initialize_data(bool bind)
{
    CC2500_WriteReg(CC2500_0C_FSCTRL0, fine);
    CC2500_WriteReg(CC2500_18_MCSM0, 0x08);
    CC2500_WriteReg(CC2500_09_ADDR, bind ? 0x03 : fixed_id & 0xFF);
    CC2500_WriteReg(CC2500_07_PKTCTRL1, 0x05);
}

void set_start(int i)
{
    CC2500_TuneCalibrated(hop_data[i], calData[i]);
}

void put_crc()
{
    uint16_t c = crc(packet + 3, packet_size - 5);
    packet[packet_size - 2] = static_cast<uint8_t>(c >> 8);
    packet[packet_size - 1] = static_cast<uint8_t>(c);
}

void frskyX_build_bind_packet()
{
    memset(packet, 0, sizeof(packet));
    packet[0] = static_cast<uint8_t>(packet_size - 1);
    packet[1] = 0x03;
    packet[2] = 0x01;
    packet[3] = static_cast<uint8_t>(fixed_id);
    packet[4] = static_cast<uint8_t>(fixed_id >> 8);
    const int k = (state % 10) * 5;
    packet[5] = static_cast<uint8_t>(k);
    for (int i = 0; i < 5; i++)
        packet[6 + i] = hop_data[k + i];
    packet[11] = 0x02;
    packet[12] = 0x10;
    put_crc();
}

// The 12-bit word of channel ch (0..15): 1..2046 around 1024, the upper half
// offset by 2048; failsafe words carry the channel's failsafe or a code.
uint16_t scaleForPXX(uint8_t ch, bool failsafe)
{
    const uint8_t num_channels = configured_channels();
    if (ch >= num_channels) {
        if (failsafe || ch < 8)
            return ch < 8 ? 1024 : 3072;
        return scaleForPXX(static_cast<uint8_t>(ch - 8), false);
    }
    int32_t value;
    if (failsafe) {
        const Limit &limit = Model.limits[ch];
        if (!(limit.flags & CH_FAILSAFE_EN)) {
            if (Model.proto_opts[OPT_FAILSAFE] == FAILSAFE_HOLD)
                return ch < 8 ? 0x7FF : 0xFFF;
            return ch < 8 ? 0 : 0x800;
        }
        value = limit.failsafe * 100 * 751 / 10000 + 1024;
    } else if (Model.proto_opts[OPT_RSSICHAN] == RSSICHAN_LASTCHAN && ch == num_channels - 1) {
        value = Telemetry.value[TELEM_FRSKY_RSSI] * 21;
    } else {
        value = Channels[ch] * 751 / 10000 + 1024;
    }
    if (value < 1)
        value = 1;
    else if (value > 2046)
        value = 2046;
    if (ch >= 8)
        value += 2048;
    return static_cast<uint16_t>(value);
}

// A packet flagged in byte 7 carries one channel's failsafe word; receivers
// that do not store failsafe words drop all its channels for that frame.  So
// a flagged packet goes out alone between normal ones: one channel's word
// after every FAILSAFE_GAP normal packets, the channels in turn, and a
// pause of FAILSAFE_ROUND_GAP after each round (about 9 s).  Every other
// packet keeps byte 7 at 0.
constexpr uint16_t FAILSAFE_GAP = 64;
constexpr uint16_t FAILSAFE_ROUND_GAP = 1000;

void next_failsafe_step()
{
    FS_flag = 0;
    if (Model.proto_opts[OPT_FAILSAFE] == FAILSAFE_RX)
        return;
    failsafe_count++;
    const uint16_t gap = failsafe_chan == 0 ? FAILSAFE_ROUND_GAP : FAILSAFE_GAP;
    // The word goes in the packet that carries its channel's half.
    if (failsafe_count <= gap || chan_offset != (failsafe_chan & 8))
        return;
    FS_flag = static_cast<uint8_t>(0x10 | ((2 * failsafe_chan) & 0x0F));
    failsafe_count = 0;
}

void end_failsafe_step()
{
    if (!(FS_flag & 0x10))
        return;
    const uint8_t n = configured_channels();
    failsafe_chan = static_cast<uint8_t>(failsafe_chan + 1 < n ? failsafe_chan + 1 : 0);
}

void frskyX_data_frame()
{
    next_failsafe_step();
    const bool carries_failsafe = FS_flag & 0x10;
    const uint8_t failsafe_slot = failsafe_chan;

    memset(packet, 0, sizeof(packet));
    packet[0] = static_cast<uint8_t>(packet_size - 1);
    packet[1] = static_cast<uint8_t>(fixed_id);
    packet[2] = static_cast<uint8_t>(fixed_id >> 8);
    packet[3] = 0x02;
    packet[4] = static_cast<uint8_t>((ctr << 6) + channr);
    packet[5] = counter_rst;
    packet[6] = 0x10;
    packet[7] = carries_failsafe ? FS_flag : 0;
    packet[8] = 0;
    uint16_t word[8];
    for (uint8_t i = 0; i < 8; i++) {
        const uint8_t ch = static_cast<uint8_t>(chan_offset + i);
        word[i] = carries_failsafe && ch == failsafe_slot ? scaleForPXX(failsafe_chan, true) : scaleForPXX(ch, false);
    }
    for (int i = 0; i < 4; i++) {
        const uint16_t a = word[2 * i], b = word[2 * i + 1];
        packet[9 + 3 * i] = static_cast<uint8_t>(a);
        packet[10 + 3 * i] = static_cast<uint8_t>((b << 4) | ((a >> 8) & 0x0F));
        packet[11 + 3 * i] = static_cast<uint8_t>(b >> 4);
    }
    packet[21] = static_cast<uint8_t>(seq_tx_send | (seq_rx_expected << 4));
    end_failsafe_step();
    chan_offset ^= 8;
    put_crc();
}

void process_sport_packet(const uint8_t *p)
{
    if (p[1] != 0x10)  // not a data frame
        return;
    const uint16_t id = static_cast<uint16_t>(p[2] | p[3] << 8);
    const uint32_t value = static_cast<uint32_t>(p[4] | p[5] << 8 | p[6] << 16) | static_cast<uint32_t>(p[7]) << 24;
    const int32_t svalue = static_cast<int32_t>(value);
    if (id < 0x100) {
        FRSKY_ProcessHubPacket(static_cast<uint8_t>(id), static_cast<uint16_t>(value));
        return;
    }
    switch (id) {
        case 0xF102: TELEMETRY_Store(TELEM_FRSKY_VOLT3, p[4] * 132 / 100); return;
        case 0xF103: TELEMETRY_Store(TELEM_FRSKY_VOLT2, p[4] * 132 * Model.proto_opts[OPT_AD2GAIN] / 10000); return;
        case 0xF104: TELEMETRY_Store(TELEM_FRSKY_VOLTA, p[4] * 132 / 100); return;
        default: break;
    }
    switch (id & 0xFFF0) {
        case 0x0100: FRSKY_UpdateAltitude(svalue); break;
        case 0x0110: TELEMETRY_Store(TELEM_FRSKY_VSI, svalue); break;
        case 0x0200: FRSKY_UpdateCurrent(svalue); break;
        case 0x0210: TELEMETRY_Store(TELEM_FRSKY_VOLTA, svalue); break;
        case 0x0300: {  // two cells per frame: first index, count, two 12-bit readings
            const unsigned i = value & 0x0F, n = (value >> 4) & 0x0F;
            FRSKY_UpdateCell(i, static_cast<int32_t>(((value & 0xFFF00) >> 8) / 5));
            if (i + 1 < n)
                FRSKY_UpdateCell(i + 1, static_cast<int32_t>(value / 5242880));
            FRSKY_UpdateMinCell(n);
            break;
        }
        case 0x0400: TELEMETRY_Store(TELEM_FRSKY_TEMP1, svalue); break;
        case 0x0410: TELEMETRY_Store(TELEM_FRSKY_TEMP2, svalue); break;
        case 0x0500: TELEMETRY_Store(TELEM_FRSKY_RPM, svalue); break;
        case 0x0600: TELEMETRY_Store(TELEM_FRSKY_FUEL, svalue); break;
        case 0x0800: {  // minutes with four decimals; bit 31 longitude, bit 30 west or south
            const uint32_t c = value & 0x3FFFFFFF;
            const uint32_t m = c / 10000, f = c % 10000;
            int32_t result = static_cast<int32_t>(f * 6 + ((m / 60) * 60 + m % 60) * int64_t{60000});
            if (value & 0x40000000)
                result = -result;
            if (value & 0x80000000) {
                Telemetry.gps.longitude = result;
                TELEMETRY_SetUpdated(TELEM_GPS_LONG);
            } else {
                Telemetry.gps.latitude = result;
                TELEMETRY_SetUpdated(TELEM_GPS_LAT);
            }
            break;
        }
        case 0x0820:  // centimetres
            Telemetry.gps.altitude = static_cast<int32_t>(value * 10u);
            TELEMETRY_SetUpdated(TELEM_GPS_ALT);
            break;
        case 0x0830:  // thousandths of a knot
            Telemetry.gps.velocity = static_cast<int32_t>(svalue * int64_t{5556} / 10800);
            TELEMETRY_SetUpdated(TELEM_GPS_SPEED);
            break;
        case 0x0850:
            if (value & 0xFF) {  // the date, kept for the time that follows
                sport_date = value >> 8;
            } else {
                const uint32_t year = sport_date >> 16, month = (sport_date >> 8) & 0xFF, day = sport_date & 0xFF;
                Telemetry.gps.time = ((value >> 8) & 0x3F) | ((value >> 16) & 0x3F) << 6 |
                                     ((value >> 24) & 0x1F) << 12 | (day & 0x1F) << 17 | (month & 0x0F) << 22 |
                                     year << 26;
                TELEMETRY_SetUpdated(TELEM_GPS_TIME);
            }
            break;
        default: break;
    }
}

void reset_sport_decoder()
{
    dataState = 0;
    sportRxBufferCount = 0;
}

void sport_bytes(const uint8_t *bytes, int count)
{
    for (int i = 0; i < count; i++)
        FRSKYX_ParseSportStream(bytes[i]);
}

// Telemetry frames come numbered 0..3; one frame that arrives a step early is
// kept until the missing one is repeated, anything else out of turn asks the
// receiver to repeat.
void check_sequence(const uint8_t *frame)
{
    const uint8_t seq = frame[5];
    const uint8_t count = frame[6];
    if ((seq & 0x0F) == SEQ_RESTART || (seq >> 4) == SEQ_RESTART) {
        seq_rx_expected = SEQ_RESTART;
        seq_tx_send = 0;
        reset_sport_decoder();
    } else if (((seq ^ seq_rx_expected) & 3) == 0) {
        seq_rx_expected = (seq_rx_expected + 1) % 4;
        if (count <= MAX_STREAM_BYTES)
            sport_bytes(frame + 7, count);
        if (telem_save_seq == seq_rx_expected) {
            seq_rx_expected = (seq_rx_expected + 1) % 4;
            sport_bytes(telem_save_data + 1, telem_save_data[0]);
        }
        telem_save_seq = NO_SAVED_FRAME;
    } else {
        seq_rx_expected = (seq_rx_expected & 3) | 4;
        const uint8_t next = (seq_rx_expected + 1) & 3;
        if ((seq & 3) == next && count <= MAX_STREAM_BYTES) {
            telem_save_seq = next;
            memcpy(telem_save_data, frame + 6, 1 + count);
        }
    }
}

// The frame of this return slot: what the chip received, or on a host
// without a receiver the next recorded frame.
void receive_frame(uint8_t len)
{
    if (RADIO_TelemetryStandIn()) {
        memcpy(rx_frame, telem_test[recorded_next].data(), TELEM_FRAME_LEN);
        recorded_next = static_cast<uint8_t>((recorded_next + 1) % NUM_RECORDED);
        rx_frame[1] = static_cast<uint8_t>(fixed_id);
        rx_frame[2] = static_cast<uint8_t>(fixed_id >> 8);
        len = TELEM_FRAME_LEN;
    } else {
        if (len == 0 || len > sizeof(rx_frame))
            return;
        CC2500_ReadData(rx_frame, len);
    }
    FRSKYX_CheckTelemetry(rx_frame, len);
}

uint16_t frskyx_cb()
{
    switch (state) {
        default:  // FRSKYX_BIND .. FRSKYX_BIND_DONE - 1
            set_start(BIND_HOP);
            CC2500_SetPower(static_cast<uint8_t>(Model.tx_power));
            CC2500_Strobe(CC2500_SFRX);
            frskyX_build_bind_packet();
            CC2500_Strobe(CC2500_SIDLE);
            CC2500_WriteData(packet, static_cast<uint8_t>(packet[0] + 1));
            // Round the ten chunks of the hop table for BIND_PACKETS frames
            // (about 9 s): a scanning receiver tunes in 50-ms steps first.
            state = static_cast<uint8_t>((state + 1) % FRSKYX_BIND_DONE);
            if (--bind_left == 0)
                state = FRSKYX_BIND_DONE;
            return FRSKY_Delay(90);
        case FRSKYX_BIND_DONE:
            PROTOCOL_SetBindState(0);
            initialize_data(false);
            channr = 0;
            state = FRSKYX_DATA1;
            return FRSKY_Delay(1);
        case FRSKYX_DATA1:
            if (option_fine() != fine) {
                fine = option_fine();
                CC2500_WriteReg(CC2500_0C_FSCTRL0, fine);
            }
            CC2500_SetTxRxMode(TX_EN);
            set_start(channr);
            CC2500_SetPower(static_cast<uint8_t>(Model.tx_power));
            CC2500_Strobe(CC2500_SFRX);
            frskyX_data_frame();
            CC2500_Strobe(CC2500_SIDLE);
            CC2500_WriteData(packet, static_cast<uint8_t>(packet[0] + 1));
            channr = (channr + chanskip) % FRSKYX_HOPS;
            state = FRSKYX_DATA2;
            return FRSKY_Delay(52);
        case FRSKYX_DATA2:
            CC2500_SetTxRxMode(RX_EN);
            CC2500_Strobe(CC2500_SIDLE);
            state = FRSKYX_DATA3;
            return FRSKY_Delay(2);
        case FRSKYX_DATA3:
            CC2500_Strobe(CC2500_SRX);
            state = FRSKYX_DATA4;
            return FRSKY_Delay(31);
        case FRSKYX_DATA4: {
            const uint8_t len = CC2500_ReadStatus(CC2500_3B_RXBYTES);
            // The number this slot's packet was sent with is spent; a restart
            // announced by the frame below then starts the next packet at 0.
            if (seq_tx_send != SEQ_RESTART)
                seq_tx_send = (seq_tx_send + 1) % 4;
            receive_frame(len);
            state = FRSKYX_DATA1;
            return FRSKY_Delay(5);
        }
    }
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    fine = option_fine();
    packet_size = Model.proto_opts[OPT_FORMAT] == FORMAT_EU ? 33 : 30;
    const uint32_t id = FRSKY_TxId();
    fixed_id = static_cast<uint16_t>(id);

    failsafe_count = FAILSAFE_ROUND_GAP - FAILSAFE_GAP;  // the first word soon after the start
    chan_offset = 0;
    FS_flag = 0;
    failsafe_chan = 0;
    channr = 0;
    seq_rx_expected = 0;
    seq_tx_send = SEQ_RESTART;
    telem_save_seq = NO_SAVED_FRAME;
    reset_sport_decoder();
    sport_date = 0;
    recorded_next = 0;
    FRSKY_StartTelemetry();

    // A hop distance of 1..46, so that the hops visit all 47 channels (47 is prime).
    uint32_t g = id;
    do {
        chanskip = static_cast<uint8_t>((rand32_r(&g, 0) & 0xFEFEFEFE) % FRSKYX_HOPS);
    } while (chanskip == 0);
    ctr = chanskip % 4;
    counter_rst = static_cast<uint8_t>((chanskip - ctr) / 4);

    frskyX_init();
    CC2500_SetTxRxMode(TX_EN);
    if (bind) {
        PROTOCOL_SetBindState(BIND_MS);
        bind_left = BIND_PACKETS;
        state = FRSKYX_BIND;
        initialize_data(true);
    } else {
        state = FRSKYX_DATA1;
        initialize_data(false);
    }
    CLOCK_StartTimer(FRSKY_Delay(100), frskyx_cb);
}
}  // namespace

uint16_t FRSKYX_Crc(const uint8_t *data, int len)
{
    return crc(data, len);
}

uint8_t FRSKYX_HopChannel(int i)
{
    return i >= 0 && i < static_cast<int>(hop_data.size()) ? hop_data[i] : 0;
}

void FRSKYX_ParseSportStream(uint8_t byte)
{
    constexpr uint8_t START = 0x7E, ESCAPE = 0x7D;
    enum { IDLE, START_SEEN, IN_FRAME, ESCAPED };
    auto keep = [](uint8_t b) {
        if (sportRxBufferCount < sizeof(sportRxBuffer))
            sportRxBuffer[sportRxBufferCount++] = b;
    };
    switch (dataState) {
        case IDLE:
            if (byte == START) {
                sportRxBufferCount = 0;
                dataState = START_SEEN;
            }
            break;
        case START_SEEN:
            if (byte == START) {
                sportRxBufferCount = 0;
            } else {
                keep(byte);
            }
            dataState = IN_FRAME;
            break;
        case IN_FRAME:
            if (byte == ESCAPE)
                dataState = ESCAPED;
            else if (byte == START)
                sportRxBufferCount = 0;
            else
                keep(byte);
            break;
        case ESCAPED:
            keep(byte ^ 0x20);
            dataState = IN_FRAME;
            break;
        default: dataState = IDLE; break;
    }
    if (sportRxBufferCount >= sizeof(sportRxBuffer)) {
        process_sport_packet(sportRxBuffer);
        reset_sport_decoder();
    }
}

bool FRSKYX_CheckTelemetry(const uint8_t *frame, int len)
{
    if (len != TELEM_FRAME_LEN || frame[0] != 0x0E || frame[1] != static_cast<uint8_t>(fixed_id) ||
        frame[2] != static_cast<uint8_t>(fixed_id >> 8) || crc(frame + 3, 10) != (frame[13] << 8 | frame[14]))
        return false;
    if (frame[4] & 0x80)
        TELEMETRY_Store(TELEM_FRSKY_RSSI, frame[4] & 0x7F);
    else
        TELEMETRY_Store(TELEM_FRSKY_VOLT1, frame[4] * 10);
    TELEMETRY_Store(TELEM_FRSKY_LQI, frame[len - 1] & 0x7F);
    TELEMETRY_Store(TELEM_FRSKY_LRSSI, static_cast<int8_t>(frame[len - 2]) / 2 - 70);
    check_sequence(frame);
    return true;
}

intptr_t FRSKYX_Cmds(ProtoCmds cmd)
{
    static constexpr ProtoEntryPoints ENTRY = {
        .start = initialize, .stop = PROTOCOL_CC2500Stop, .telemetry_reset = FRSKY_ResetTelemetry};
    return PROTOCOL_Cmds(cmd, ENTRY);
}

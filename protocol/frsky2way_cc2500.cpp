// The two-way FrSky D8 protocol on the CC2500: eight 12-bit channels in an
// 18-byte packet, a hop counter of 188 steps over 47 channels given by a
// formula, and after every third packet a return slot whose frames carry
// two analog values, link quality and the sensor hub byte stream.  A bind
// cycles its ten packets (the hop table in chunks of five) until the pilot
// ends it by a restart of the protocol.
//
// Bind packet (18 bytes):
// | byte   | content                                                    |
// |--------|------------------------------------------------------------|
// | 0      | 0x11                                                       |
// | 1, 2   | 0x03, 0x01                                                 |
// | 3, 4   | transmitter id bytes 0, 1                                  |
// | 5      | k: the first of the five hop channels that follow          |
// | 6..10  | hop channels k .. k + 4                                    |
// | 11..16 | 0                                                          |
// | 17     | 0x01                                                       |
//
// Data packet (18 bytes); a channel is 1650..2850 (2250 centre), 12 bits:
// | byte   | content                                                    |
// |--------|------------------------------------------------------------|
// | 0      | 0x11                                                       |
// | 1, 2   | transmitter id bytes 0, 1                                  |
// | 3      | hop counter                                                |
// | 4      | sequence                                                   |
// | 5      | 0x01                                                       |
// | 6..9   | channels 1..4, low 8 bits                                  |
// | 10, 11 | high nibbles: channels 1 (low) and 2 (high), 3 and 4       |
// | 12..15 | channels 5..8, low 8 bits                                  |
// | 16, 17 | high nibbles: channels 5 and 6, 7 and 8                    |
//
// Telemetry frames: two analog values (A1, A2), RSSI and link quality, and
// the sensor hub byte stream.
#include "protocol/frsky2way_cc2500.h"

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
const char *const frsky_opts[] = {
    "Telemetry", "On", "Off", nullptr,
    "Freq-Fine", "-127", "127", nullptr,
    "Freq-Coarse", "-127", "127", nullptr,
    "AD2GAIN", "1", "255", nullptr,
    "RSSIChan", "None", "LastChan", nullptr,
    nullptr,
};
// clang-format on

namespace {
enum FrskyOpt { OPT_TELEMETRY, OPT_FREQ_FINE, OPT_FREQ_COARSE, OPT_AD2GAIN, OPT_RSSICHAN };
constexpr int RSSICHAN_LASTCHAN = 1;

constexpr int NUM_HOPS = 47;
constexpr int HOP_STEPS = 188;  // four rounds of the 47 channels
constexpr uint8_t SEQ_START = 8;
constexpr int PACKET_LEN = 18;

// Frames recorded from a receiver with a sensor hub, played back by hosts
// without a radio (RADIO_TelemetryStandIn) after the frame received in each
// return slot.  The recording's id (bytes 1, 2) is replaced by our own.
constexpr int RECORDED_LEN = 20;
constexpr uint8_t telem_test[][RECORDED_LEN] = {
    {0x11, 0x5A, 0xDF, 0x45, 0x00, 0x4B, 0x0A, 0x00, 0x10, 0x46,
     0x00, 0x5E, 0x04, 0x64, 0x00, 0x5E, 0x02, 0x1A, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4A, 0x0A, 0x01, 0x00, 0x5E,
     0x05, 0xEC, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x4C, 0xAD},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x02, 0x05, 0xEC,
     0xFF, 0x5E, 0x10, 0x46, 0x00, 0x5E, 0x02, 0x1A, 0x3E, 0xAE},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x03, 0x00, 0x5E,
     0x05, 0xEC, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x4D, 0xAE},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4C, 0x0A, 0x04, 0x05, 0xEC,
     0xFF, 0x5E, 0x04, 0x64, 0x00, 0x5E, 0x10, 0x46, 0x3E, 0xAE},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x05, 0x00, 0x5E,
     0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x4D, 0xAC},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4A, 0x0A, 0x06, 0x10, 0x46,
     0x00, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0x3E, 0xAF},
    {0x11, 0x5A, 0xDF, 0x47, 0x00, 0x4B, 0x0A, 0x07, 0xFF, 0x5E,
     0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x4D, 0xAD},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4C, 0x0A, 0x00, 0x10, 0x46,
     0x00, 0x5E, 0x21, 0x64, 0x00, 0x5E, 0x02, 0x1A, 0x4B, 0xAD},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4A, 0x0A, 0x01, 0x00, 0x5E,
     0x05, 0xEC, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x3F, 0xAE},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4C, 0x0A, 0x02, 0x05, 0xEC,
     0xFF, 0x5E, 0x10, 0x46, 0x00, 0x5E, 0x21, 0x1A, 0x4B, 0xAC},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x03, 0x00, 0x5E,
     0x05, 0xEC, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x3E, 0xAC},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x04, 0x05, 0xEC,
     0xFF, 0x5E, 0x04, 0x64, 0x00, 0x5E, 0x10, 0x46, 0x4A, 0xAE},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4A, 0x0A, 0x05, 0x00, 0x5E,
     0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x41, 0xAE},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x06, 0x10, 0x46,
     0x00, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0x4A, 0xAD},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4A, 0x0A, 0x07, 0xFF, 0x5E,
     0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x41, 0xAC},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x00, 0x00, 0xFF, 0x5E,
     0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x49, 0xAE},
};
constexpr int NUM_RECORDED = static_cast<int>(std::size(telem_test));

// Timer steps.
enum State : uint8_t {
    FRSKY_BIND = 0,  // 0..9: the bind packets, cycled while the bind lasts
    FRSKY_BIND_DONE = 10,
    FRSKY_DATA1,  // the return slot's frame, then a packet
    FRSKY_DATA2,  // a packet
    FRSKY_DATA3,  // a packet
    FRSKY_DATA4,  // receive mode on the next hop
    FRSKY_DATA5,  // start receiving
};

// ---- Protocol state, set up again at every start ----------------------------
uint8_t packet[40];
uint8_t state;
uint8_t counter;
uint32_t fixed_id;
int8_t fine;
int8_t course;
uint8_t sequence;
uint8_t recorded_next;
// The hub stream decoder: 0 between frames, 1 after 0x5E, 2..4 after the
// id, low and high byte.
uint8_t ts_state;
uint8_t data_id, lowByte, highByte;
bool escaped;

int8_t option_fine()
{
    return static_cast<int8_t>(Model.proto_opts[OPT_FREQ_FINE]);
}

int8_t option_coarse()
{
    return static_cast<int8_t>(Model.proto_opts[OPT_FREQ_COARSE]);
}

uint8_t id_byte(int i)
{
    return static_cast<uint8_t>(fixed_id >> (8 * i));
}

// The set-up before and after the three registers that depend on the
// frequency options and the bind.
constexpr RegValue init_head[] = {
    {CC2500_17_MCSM1, 0x0C},    {CC2500_18_MCSM0, 0x18},   {CC2500_06_PKTLEN, 0x19},  {CC2500_07_PKTCTRL1, 0x04},
    {CC2500_08_PKTCTRL0, 0x05}, {CC2500_3E_PATABLE, 0xFF}, {CC2500_0B_FSCTRL1, 0x08},
};
// The carrier word (FREQ2..0) of 2404.0 MHz; "Freq-Coarse" is added to
// the whole word, carrying into FREQ1, so that the carrier moves one way.
constexpr uint32_t FREQ_BASE = 0x5C7627;
constexpr RegValue init_modem[] = {
    {CC2500_10_MDMCFG4, 0xAA}, {CC2500_11_MDMCFG3, 0x39}, {CC2500_12_MDMCFG2, 0x11}, {CC2500_13_MDMCFG1, 0x23},
    {CC2500_14_MDMCFG0, 0x7A}, {CC2500_15_DEVIATN, 0x42}, {CC2500_19_FOCCFG, 0x16},  {CC2500_1A_BSCFG, 0x6C},
};
constexpr RegValue init_tail[] = {
    {CC2500_1C_AGCCTRL1, 0x40}, {CC2500_1D_AGCCTRL0, 0x91}, {CC2500_21_FREND1, 0x56}, {CC2500_22_FREND0, 0x10},
    {CC2500_23_FSCAL3, 0xA9},   {CC2500_24_FSCAL2, 0x0A},   {CC2500_25_FSCAL1, 0x00}, {CC2500_26_FSCAL0, 0x11},
    {CC2500_29_FSTEST, 0x59},   {CC2500_2C_TEST2, 0x88},    {CC2500_2D_TEST1, 0x31},  {CC2500_2E_TEST0, 0x0B},
    {CC2500_03_FIFOTHR, 0x07},  {CC2500_09_ADDR, 0x00},
};

uint32_t frequency_word()
{
    return FREQ_BASE + static_cast<uint32_t>(static_cast<int32_t>(course));
}

void write_frequency()
{
    CC2500_WriteReg(CC2500_0C_FSCTRL0, static_cast<uint8_t>(fine));
    CC2500_WriteReg(CC2500_0E_FREQ1, static_cast<uint8_t>(frequency_word() >> 8));
    CC2500_WriteReg(CC2500_0F_FREQ0, static_cast<uint8_t>(frequency_word()));
}

void frsky2way_init(bool bind)
{
    CC2500_Reset();
    PROTOCOL_WriteRegs(CC2500_WriteReg, init_head);
    CC2500_WriteReg(CC2500_0C_FSCTRL0, static_cast<uint8_t>(fine));
    CC2500_WriteReg(CC2500_0D_FREQ2, static_cast<uint8_t>(frequency_word() >> 16));
    CC2500_WriteReg(CC2500_0E_FREQ1, static_cast<uint8_t>(frequency_word() >> 8));
    CC2500_WriteReg(CC2500_0F_FREQ0, static_cast<uint8_t>(frequency_word()));
    PROTOCOL_WriteRegs(CC2500_WriteReg, init_modem);
    CC2500_WriteReg(CC2500_1B_AGCCTRL2, bind ? 0x43 : 0x03);
    PROTOCOL_WriteRegs(CC2500_WriteReg, init_tail);
    CC2500_SetTxRxMode(TX_EN);
    CC2500_SetPower(static_cast<uint8_t>(Model.tx_power));
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_09_ADDR, bind ? 0x03 : id_byte(0));
    CC2500_WriteReg(CC2500_07_PKTCTRL1, 0x04);
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, 0);
    CC2500_WriteReg(CC2500_23_FSCAL3, 0x89);
    CC2500_Strobe(CC2500_SFRX);
}

void build_bind_packet()
{
    memset(packet, 0, PACKET_LEN);
    packet[0] = 0x11;
    packet[1] = 0x03;
    packet[2] = 0x01;
    packet[3] = id_byte(0);
    packet[4] = id_byte(1);
    const int k = (state % 10) * 5;
    packet[5] = static_cast<uint8_t>(k);
    for (int i = 0; i < 5; i++)
        packet[6 + i] = FRSKY2WAY_ChannelNumber(k + i);
    packet[17] = 0x01;
}

// 1650..2850 for -100..+100 %, 2250 in the middle.
uint16_t channel_value(int ch)
{
    if (ch >= Model.num_channels)
        return 2250;
    if (Model.proto_opts[OPT_RSSICHAN] == RSSICHAN_LASTCHAN && ch == Model.num_channels - 1)
        return static_cast<uint16_t>(Telemetry.value[TELEM_FRSKY_RSSI] * 11 + 1650);
    return static_cast<uint16_t>(Channels[ch] * 600 / 10000 + 2250);
}

void build_data_packet()
{
    packet[0] = 0x11;
    packet[1] = id_byte(0);
    packet[2] = id_byte(1);
    packet[3] = counter;
    packet[4] = sequence;
    packet[5] = 0x01;
    uint16_t v[8];
    for (int i = 0; i < 8; i++)
        v[i] = channel_value(i);
    for (int half = 0; half < 2; half++) {
        const uint16_t *c = v + 4 * half;
        uint8_t *p = packet + 6 * (1 + half);  // bytes 6..11, then 12..17
        for (int i = 0; i < 4; i++)
            p[i] = static_cast<uint8_t>(c[i]);
        p[4] = static_cast<uint8_t>(((c[0] >> 8) & 0x0F) | ((c[1] >> 4) & 0xF0));
        p[5] = static_cast<uint8_t>(((c[2] >> 8) & 0x0F) | ((c[3] >> 4) & 0xF0));
    }
}

void tune_hop()
{
    CC2500_WriteReg(CC2500_0A_CHANNR, FRSKY2WAY_ChannelNumber(counter % NUM_HOPS));
    CC2500_WriteReg(CC2500_23_FSCAL3, 0x89);
}

void send_data_packet()
{
    counter = (counter + 1) % HOP_STEPS;
    CC2500_Strobe(CC2500_SIDLE);
    if (option_fine() != fine || option_coarse() != course) {
        fine = option_fine();
        course = option_coarse();
        write_frequency();
    }
    tune_hop();
    CC2500_Strobe(CC2500_SFRX);
    build_data_packet();
    CC2500_WriteData(packet, PACKET_LEN);
}

void receive_frames()
{
    const uint8_t len = CC2500_ReadStatus(CC2500_3B_RXBYTES);
    if (len >= 1 && len < sizeof(packet)) {
        CC2500_ReadData(packet, len);
        FRSKY2WAY_ParseTelemetry(packet, len);
    }
    if (RADIO_TelemetryStandIn()) {
        uint8_t frame[RECORDED_LEN];
        memcpy(frame, telem_test[recorded_next], RECORDED_LEN);
        recorded_next = static_cast<uint8_t>((recorded_next + 1) % NUM_RECORDED);
        frame[1] = id_byte(0);
        frame[2] = id_byte(1);
        FRSKY2WAY_ParseTelemetry(frame, RECORDED_LEN);
    }
}

uint16_t frsky2way_cb()
{
    switch (state) {
        default:  // FRSKY_BIND .. FRSKY_BIND_DONE - 1
            build_bind_packet();
            CC2500_Strobe(CC2500_SIDLE);
            CC2500_WriteReg(CC2500_0A_CHANNR, 0);
            CC2500_WriteData(packet, PACKET_LEN);
            // The ten chunks of the hop table go round until the pilot ends
            // the bind (a restart of the protocol): a scanning receiver
            // needs up to about 9 s of them to tune in and collect them all.
            state = static_cast<uint8_t>((state + 1) % FRSKY_BIND_DONE);
            return FRSKY_Delay(90);
        case FRSKY_BIND_DONE:
            PROTOCOL_SetBindState(0);
            frsky2way_init(false);
            counter = 0;
            send_data_packet();
            state = FRSKY_DATA3;
            return FRSKY_Delay(90);
        case FRSKY_DATA1:
            receive_frames();
            CC2500_SetTxRxMode(TX_EN);
            CC2500_SetPower(static_cast<uint8_t>(Model.tx_power));
            send_data_packet();
            state = FRSKY_DATA2;
            return FRSKY_Delay(90);
        case FRSKY_DATA2:
            send_data_packet();
            state = FRSKY_DATA3;
            return FRSKY_Delay(90);
        case FRSKY_DATA3:
            send_data_packet();
            state = FRSKY_DATA4;
            return FRSKY_Delay(75);
        case FRSKY_DATA4:
            counter = (counter + 1) % HOP_STEPS;
            CC2500_SetTxRxMode(RX_EN);
            CC2500_Strobe(CC2500_SIDLE);
            tune_hop();
            state = FRSKY_DATA5;
            return FRSKY_Delay(13);
        case FRSKY_DATA5:
            CC2500_Strobe(CC2500_SRX);
            state = FRSKY_DATA1;
            return FRSKY_Delay(92);
    }
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    course = option_coarse();
    fine = option_fine();
    fixed_id = FRSKY_TxId();
    ts_state = 0;
    escaped = false;
    sequence = SEQ_START;
    recorded_next = 0;
    FRSKY_StartTelemetry();
    frsky2way_init(bind);
    if (bind) {
        PROTOCOL_SetBindState(-1);
        state = FRSKY_BIND;
    } else {
        state = FRSKY_BIND_DONE;
    }
    CLOCK_StartTimer(FRSKY_Delay(100), frsky2way_cb);
}

}  // namespace

uint8_t FRSKY2WAY_ChannelNumber(int i)
{
    if (i < 0 || i >= 48)
        return 0;
    int ch = (i * 30) % 235;
    if (i == 3 || i == 23 || i == 47)
        ch++;
    return static_cast<uint8_t>(ch);
}

void FRSKY2WAY_ParseTelemStream(uint8_t byte)
{
    constexpr uint8_t FRAME = 0x5E, ESCAPE = 0x5D;
    if (ts_state == 4) {  // a complete value waits for its closing separator
        if (byte == FRAME) {
            FRSKY_ProcessHubPacket(data_id, static_cast<uint16_t>(highByte << 8 | lowByte));
            ts_state = 1;
        } else {
            ts_state = 0;
        }
        escaped = false;
        return;
    }
    if (byte == FRAME) {
        ts_state = 1;
        escaped = false;
        return;
    }
    if (ts_state == 0)
        return;
    if (byte == ESCAPE) {
        escaped = true;
        return;
    }
    if (escaped) {
        byte ^= 0x60;
        escaped = false;
    }
    switch (ts_state) {
        case 1:
            if (byte < 0x40) {
                data_id = byte;
                ts_state = 2;
            } else {
                ts_state = 0;
            }
            break;
        case 2:
            lowByte = byte;
            ts_state = 3;
            break;
        case 3:
            highByte = byte;
            ts_state = 4;
            break;
        default: ts_state = 0; break;
    }
}

bool FRSKY2WAY_ParseTelemetry(const uint8_t *frame, int len)
{
    if (len < 1 || len != frame[0] + 3 || frame[0] <= 4 || !(frame[len - 1] & 0x80) || frame[1] != id_byte(0) ||
        frame[2] != id_byte(1))
        return false;
    TELEMETRY_Store(TELEM_FRSKY_VOLT1, frame[3] * 52 / 10);
    TELEMETRY_Store(TELEM_FRSKY_VOLT2, frame[4] * (Model.proto_opts[OPT_AD2GAIN] & 0xFF) * 132 / 1000);
    TELEMETRY_Store(TELEM_FRSKY_RSSI, frame[5]);
    TELEMETRY_Store(TELEM_FRSKY_LQI, frame[len - 1] & 0x7F);
    TELEMETRY_Store(TELEM_FRSKY_LRSSI, static_cast<int8_t>(frame[len - 2]) / 2 - 70);
    const int count = frame[6];
    if (frame[0] > 6 && count != 0 && count <= frame[0] - 7) {
        sequence = (sequence + 1) & 0x1F;
        if (frame[7] != sequence) {  // frames were lost: what the decoder holds is incomplete
            ts_state = 0;
            escaped = false;
            sequence = frame[7];
        }
        for (int i = 0; i < count; i++)
            FRSKY2WAY_ParseTelemStream(frame[8 + i]);
    }
    return true;
}

intptr_t FRSKY2WAY_Cmds(ProtoCmds cmd)
{
    static constexpr ProtoEntryPoints ENTRY = {
        .start = initialize, .stop = PROTOCOL_CC2500Stop, .telemetry_reset = FRSKY_ResetTelemetry};
    return PROTOCOL_Cmds(cmd, ENTRY);
}

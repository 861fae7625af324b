// "Hitec" on the CC2500: 8 channels in a 23-byte packet once per 22.5 ms
// frame, stepping through 21 hop channels.  "OPTIMA" receivers answer in a
// receive window after each packet with telemetry (FrSky numbers: Volt1,
// Volt2, Temp1, RPM, and LQI and LRSSI from the chip's status bytes);
// "MINIMA" receivers do not, so that format only transmits.  The bind button
// first sends 60 frames of bind packets on channel 0; an Optima's first
// answer ends the bind.  "Freq-Fine" corrects the carrier.  The first packet
// waits for the calibration the chip set-up starts.
//
// The transmitter id and hops come from the model's fixed id (or the
// transmitter's serial number).  Variable-length CC2500 packets (length byte
// first, the chip's CRC) at 250 kbit/s; the layout is our own (nothing
// public is known to us beyond the chip and the Optima's two-way link):
//
// | byte  | data packet                                                             |
// |-------|-------------------------------------------------------------------------|
// | 0     | length 0x16                                                             |
// | 1..4  | transmitter id                                                          |
// | 5     | 0x00 (bind packet: 0x72)                                                |
// | 6     | hop index 0..20 (bind packet: index of the first hop listed)            |
// | 7..22 | channels 1..8, 16 bits most significant byte first, 1000..2000 (1500    |
// |       | centre); bind packet: 16 hops from the index on (0 past the last)       |
//
// The receiver's answer, as the receive FIFO holds it:
//
// | byte   | content                                                                |
// |--------|------------------------------------------------------------------------|
// | 0      | length 0x0C                                                            |
// | 1..4   | the transmitter id                                                     |
// | 5      | type 0x11: 6..7 Volt1, 8..9 Volt2 (hundredths of a volt, most          |
// |        | significant byte first); type 0x12: 6 Temp1 + 40 (degrees C), 7..8 RPM |
// | 12     | 8-bit sum of bytes 1..11                                               |
// | 13, 14 | the chip's status: RSSI, LQI with bit 7 set when the CRC was good      |
#include "protocol/hitec_cc2500.h"

#include <cstring>

#include "common/common.h"
#include "common/telemetry.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/cc2500.h"

namespace {
enum HitecOpt { OPT_FORMAT, OPT_FREQ_FINE };
enum Format : uint8_t { OPTIMA, MINIMA };

constexpr uint16_t BIND_FRAMES = 60;
constexpr uint16_t CALIBRATION_DELAY = 900;  // one synthesizer calibration
constexpr uint16_t SEND_DELAY = 3000;        // until the packet is out
constexpr uint16_t LISTEN_DELAY = 4000;      // the receive window
constexpr uint16_t FRAME = 22500;
constexpr int NUM_HOPS = 21;
constexpr int HOPS_PER_BIND = 16;
constexpr int NUM_CHANNELS = 8;
constexpr uint8_t PACKET_LEN = 23;
constexpr uint8_t KIND_DATA = 0x00, KIND_BIND = 0x72;
constexpr uint8_t TYPE_VOLTS = 0x11, TYPE_TEMP_RPM = 0x12;

constexpr RegValue RADIO[] = {
    {CC2500_04_SYNC1, 0x27},    {CC2500_05_SYNC0, 0x6B},   {CC2500_06_PKTLEN, 0x1F},  {CC2500_07_PKTCTRL1, 0x04},
    {CC2500_08_PKTCTRL0, 0x05}, {CC2500_09_ADDR, 0x00},    {CC2500_0B_FSCTRL1, 0x08}, {CC2500_10_MDMCFG4, 0x2D},
    {CC2500_11_MDMCFG3, 0x3B},  {CC2500_12_MDMCFG2, 0x73}, {CC2500_13_MDMCFG1, 0x23}, {CC2500_14_MDMCFG0, 0x7A},
    {CC2500_15_DEVIATN, 0x00},
};

enum class Step : uint8_t { Send, Listen, Read, Hop };

// ---- Protocol state, set up again at every start ----------------------------
uint8_t packet[PACKET_LEN];
uint8_t txid[4];
uint8_t hops[NUM_HOPS];
uint8_t hop;
uint16_t bind_left;
uint8_t bind_sent;
uint8_t num_channels;
uint8_t power;
Format format;
Step step;
CC2500Tune tune = {CC2500_FREQ_2400, NO_OPTION, OPT_FREQ_FINE, 0, 0};

void build_packet()
{
    memset(packet, 0, sizeof(packet));
    packet[0] = PACKET_LEN - 1;
    memcpy(packet + 1, txid, 4);
    if (bind_left) {
        packet[5] = KIND_BIND;
        const int first = bind_sent++ % 2 * HOPS_PER_BIND;
        packet[6] = static_cast<uint8_t>(first);
        for (int i = 0; i < HOPS_PER_BIND && first + i < NUM_HOPS; i++)
            packet[7 + i] = hops[first + i];
        return;
    }
    packet[5] = KIND_DATA;
    packet[6] = hop;
    for (uint8_t ch = 0; ch < NUM_CHANNELS; ch++) {
        uint16_t v = static_cast<uint16_t>(PROTOCOL_ScaleChannel(ch, num_channels, 1000, 2000));
        packet[7 + 2 * ch] = static_cast<uint8_t>(v >> 8);
        packet[8 + 2 * ch] = static_cast<uint8_t>(v);
    }
}

void end_bind()
{
    bind_left = 0;
    PROTOCOL_SetBindState(0);
}

// The end of the receive window: the answer, if a whole one came.
void receive()
{
    uint8_t frame[HITEC_TELEMETRY_LEN];
    uint8_t n = CC2500_ReadStatus(CC2500_3B_RXBYTES) & 0x7F;
    if (n >= sizeof(frame)) {
        CC2500_ReadData(frame, sizeof(frame));
        if (HITEC_ParseTelemetry(frame, sizeof(frame), txid) && bind_left)
            end_bind();
    }
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_Strobe(CC2500_SFRX);
    CC2500_SetTxRxMode(TX_EN);
}

// After a frame: the next bind frame, or the next hop.
void next_frame()
{
    if (bind_left && --bind_left == 0)
        end_bind();
    else if (!bind_left)
        hop = (hop + 1) % NUM_HOPS;
}

uint16_t hitec_cb()
{
    switch (step) {
        case Step::Send:
            PROTOCOL_CC2500Follow(&tune, &power);
            build_packet();
            PROTOCOL_CC2500Send(bind_left ? 0 : hops[hop], packet, PACKET_LEN);
            step = format == OPTIMA ? Step::Listen : Step::Hop;
            return SEND_DELAY;
        case Step::Listen:
            CC2500_SetTxRxMode(RX_EN);
            CC2500_Strobe(CC2500_SRX);
            step = Step::Read;
            return LISTEN_DELAY;
        case Step::Read:
            receive();
            next_frame();
            step = Step::Send;
            return FRAME - SEND_DELAY - LISTEN_DELAY;
        case Step::Hop:
            next_frame();
            step = Step::Send;
            return FRAME - SEND_DELAY;
    }
    return FRAME - SEND_DELAY;
}

// Sets the chip up and starts the calibration on the first channel; returns
// the time the chip needs before the first packet.
uint16_t rf_init()
{
    PROTOCOL_CC2500Setup(RADIO, &tune, &power);
    CC2500_WriteReg(CC2500_0A_CHANNR, bind_left ? 0 : hops[0]);
    CC2500_Strobe(CC2500_SCAL);
    return CALIBRATION_DELAY;
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    format = static_cast<Format>(PROTOCOL_OptionValue(OPT_FORMAT));
    uint32_t seed = PROTOCOL_IdSeed();
    uint32_t r = rand32_r(&seed, 0);
    for (int i = 0; i < 4; i++)
        txid[i] = static_cast<uint8_t>(r >> (8 * (3 - i)));
    PROTOCOL_HopChannels(&seed, hops, NUM_HOPS, 1, 200);
    num_channels = PROTOCOL_ChannelCount(1, NUM_CHANNELS);
    hop = 0;
    bind_sent = 0;
    bind_left = bind ? BIND_FRAMES : 0;
    if (bind)
        PROTOCOL_SetBindState(BIND_FRAMES * FRAME / 1000);
    step = Step::Send;
    CLOCK_StartTimer(rf_init(), hitec_cb);
}
}  // namespace

bool HITEC_ParseTelemetry(const uint8_t *frame, uint8_t len, const uint8_t id[4])
{
    if (len != HITEC_TELEMETRY_LEN || frame[0] != HITEC_TELEMETRY_LEN - 3 || !(frame[14] & 0x80))
        return false;
    if (memcmp(frame + 1, id, 4) != 0 || PROTOCOL_Sum8(frame + 1, 11) != frame[12])
        return false;
    switch (frame[5]) {
        case TYPE_VOLTS:
            TELEMETRY_Store(TELEM_FRSKY_VOLT1, frame[6] << 8 | frame[7]);
            TELEMETRY_Store(TELEM_FRSKY_VOLT2, frame[8] << 8 | frame[9]);
            break;
        case TYPE_TEMP_RPM:
            TELEMETRY_Store(TELEM_FRSKY_TEMP1, frame[6] - 40);
            TELEMETRY_Store(TELEM_FRSKY_RPM, frame[7] << 8 | frame[8]);
            break;
        default: return false;
    }
    TELEMETRY_Store(TELEM_FRSKY_LRSSI, static_cast<int8_t>(frame[13]) / 2 - 70);
    TELEMETRY_Store(TELEM_FRSKY_LQI, frame[14] & 0x7F);
    return true;
}

intptr_t Hitec_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, PROTOCOL_CC2500Stop);
}

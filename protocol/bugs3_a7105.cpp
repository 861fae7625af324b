// MJX "Bugs3" on the A7105: four sticks and six switches in a 16-byte packet
// every 6 ms on one of four hops, each followed by a receive window in which
// the model answers with its battery voltage and signal strength (FrSky
// telemetry numbers: Volt1, RSSI).  The bind button sends up to 150 bind
// packets under the common bind id on the bind channel; the receiver's first
// answer ends the bind.  "Freq Tune" corrects the carrier.
//
// The transmitter id and hops come from the model's fixed id (or the
// transmitter's serial number).  The layout is our own (nothing public is
// known to us beyond the chip and the two-way link):
//
// | byte  | data packet                         | bind packet   | receiver's answer            |
// |-------|-------------------------------------|---------------|------------------------------|
// | 0     | 0x42                                | 0x62          | 0x54                         |
// | 1..4  | transmitter id, most significant    | the same      | the transmitter id           |
// |       | byte first                          |               |                              |
// | 5..8  | channels 1..4, 0..255 (127 centre)  | 5..8 the hops | 5 battery in 50 mV steps,    |
// |       |                                     |               | 6 bit 0 low battery, 7 RSSI  |
// | 9     | bit i: channel 5 + i on (i = 0..5)  | 0             | 0                            |
// | 10    | packet counter                      | the same      | 0                            |
// | 11    | hop index 0..3                      | 0             | 0                            |
// | 15    | 8-bit sum of bytes 0..14            | the same      | the same                     |
#include "protocol/bugs3_a7105.h"

#include <cstring>

#include "common/common.h"
#include "common/telemetry.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/a7105.h"

namespace {
enum Bugs3Opt { OPT_FREQ_TUNE };

constexpr uint16_t BIND_PACKETS = 150;
constexpr uint16_t START_DELAY = 100;
constexpr uint16_t SEND_DELAY = 1200;  // until the packet is out
constexpr uint16_t LISTEN_DELAY = 3800;
constexpr uint16_t READ_DELAY = 1000;
constexpr uint32_t BIND_ID = 0x6C3B92D5;
constexpr uint8_t BIND_CHANNEL = 0x1A;
constexpr int NUM_HOPS = 4;
constexpr int NUM_CHANNELS = 10;
constexpr uint8_t KIND_DATA = 0x42, KIND_BIND = 0x62, KIND_ANSWER = 0x54;
// MODE register: TRX still enabled (bit 0), CRC error (bit 5).
constexpr uint8_t MODE_TRER = 0x01, MODE_CRCF = 0x20;

enum class Step : uint8_t { Send, Listen, Read };

// ---- Protocol state, set up again at every start ----------------------------
uint8_t packet[BUGS3_PACKET_LEN];
uint32_t txid;
uint8_t hops[NUM_HOPS];
uint8_t hop;
uint8_t counter;
uint16_t bind_left;
uint8_t num_channels;
uint8_t power;
Step step;

void put_id(uint8_t *p)
{
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<uint8_t>(txid >> (24 - 8 * i));
}

void build_packet()
{
    memset(packet, 0, sizeof(packet));
    put_id(packet + 1);
    if (bind_left) {
        packet[0] = KIND_BIND;
        memcpy(packet + 5, hops, NUM_HOPS);
    } else {
        packet[0] = KIND_DATA;
        for (uint8_t ch = 0; ch < 4; ch++)
            packet[5 + ch] = static_cast<uint8_t>(PROTOCOL_ScaleChannel(ch, num_channels, 0, 255));
        packet[9] = PROTOCOL_ChannelFlags(4, 6, num_channels);
        packet[11] = hop;
    }
    packet[10] = counter;
    packet[15] = PROTOCOL_Sum8(packet, 15);
}

void end_bind()
{
    bind_left = 0;
    PROTOCOL_SetBindState(0);
    A7105_WriteID(txid);
}

// The receive window's end: a frame without CRC error, if one came.
void receive()
{
    uint8_t mode = A7105_ReadReg(A7105_00_MODE);
    if (mode & (MODE_TRER | MODE_CRCF))
        return;
    uint8_t frame[BUGS3_PACKET_LEN];
    A7105_ReadData(frame, sizeof(frame));
    if (BUGS3_ParseTelemetry(frame, sizeof(frame), txid) && bind_left)
        end_bind();
}

uint16_t bugs3_cb()
{
    switch (step) {
        case Step::Send:
            if (PROTOCOL_PowerChanged(&power))
                A7105_SetPower(power);
            build_packet();
            A7105_WriteData(packet, sizeof(packet), bind_left ? BIND_CHANNEL : hops[hop]);
            counter++;
            step = Step::Listen;
            return SEND_DELAY;
        case Step::Listen:
            A7105_SetTxRxMode(RX_EN);
            A7105_Strobe(A7105_RX);
            step = Step::Read;
            return LISTEN_DELAY;
        case Step::Read:
            receive();
            A7105_SetTxRxMode(TX_EN);
            A7105_Strobe(A7105_STANDBY);
            if (bind_left && --bind_left == 0)
                end_bind();
            else if (!bind_left)
                hop = (hop + 1) % NUM_HOPS;
            step = Step::Send;
            return READ_DELAY;
    }
    return READ_DELAY;
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    txid = PROTOCOL_A7105Identity(hops, NUM_HOPS);
    num_channels = PROTOCOL_ChannelCount(1, NUM_CHANNELS);
    PROTOCOL_A7105Setup(bind ? BIND_ID : txid, BUGS3_PACKET_LEN, PROTOCOL_OptionValue(OPT_FREQ_TUNE), &power);
    hop = 0;
    counter = 0;
    step = Step::Send;
    bind_left = bind ? BIND_PACKETS : 0;
    if (bind)
        PROTOCOL_SetBindState(BIND_PACKETS * (SEND_DELAY + LISTEN_DELAY + READ_DELAY) / 1000);
    CLOCK_StartTimer(START_DELAY, bugs3_cb);
}
}  // namespace

bool BUGS3_ParseTelemetry(const uint8_t *frame, uint8_t len, uint32_t id)
{
    if (len != BUGS3_PACKET_LEN || frame[0] != KIND_ANSWER)
        return false;
    if (PROTOCOL_Sum8(frame, 15) != frame[15])
        return false;
    for (int i = 0; i < 4; i++)
        if (frame[1 + i] != static_cast<uint8_t>(id >> (24 - 8 * i)))
            return false;
    TELEMETRY_Store(TELEM_FRSKY_VOLT1, frame[5] * 5);  // hundredths of a volt
    TELEMETRY_Store(TELEM_FRSKY_RSSI, frame[7]);
    return true;
}

intptr_t BUGS3_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, PROTOCOL_A7105Stop);
}

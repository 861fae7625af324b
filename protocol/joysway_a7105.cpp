// "Joysway" on the A7105: 4 channels in a 16-byte packet every 6 ms, hopping
// over four channels.  It binds at every start: 150 bind packets under the
// common bind id on the bind channel, then the data under the transmitter's
// own id.  "Freq Tune" corrects the carrier.
//
// The transmitter id and hops come from the model's fixed id (or the
// transmitter's serial number).  The layout is our own (nothing public is
// known to us beyond the chip):
//
// | byte  | data packet                                    | bind packet             |
// |-------|------------------------------------------------|-------------------------|
// | 0     | 0x55                                           | 0xAA                    |
// | 1..4  | transmitter id, most significant byte first    | the same                |
// | 5..12 | channels 1..4, 16 bits most significant byte   | 5..8 the hop channels   |
// |       | first, 1000..2000 (1500 centre)                |                         |
// | 13    | packet counter                                 | the same                |
// | 14    | hop index 0..3                                 | 0                       |
// | 15    | 8-bit sum of bytes 0..14                       | the same                |
#include <cstring>

#include "common/common.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/a7105.h"

namespace {
enum JoyswayOpt { OPT_FREQ_TUNE };

constexpr uint16_t BIND_PACKETS = 150;
constexpr uint16_t PACKET_DELAY = 6000;
constexpr uint32_t BIND_ID = 0x5E6B1A97;
constexpr uint8_t BIND_CHANNEL = 0x30;
constexpr int NUM_HOPS = 4;
constexpr int NUM_CHANNELS = 4;
constexpr uint8_t PACKET_LEN = 16;
constexpr uint8_t KIND_DATA = 0x55, KIND_BIND = 0xAA;

// ---- Protocol state, set up again at every start ----------------------------
uint8_t packet[PACKET_LEN];
uint32_t txid;
uint8_t hops[NUM_HOPS];
uint8_t hop;
uint8_t counter;
uint16_t bind_left;
uint8_t num_channels;
uint8_t power;

void put_id()
{
    for (int i = 0; i < 4; i++)
        packet[1 + i] = static_cast<uint8_t>(txid >> (24 - 8 * i));
}

void build_packet(bool bind)
{
    memset(packet, 0, sizeof(packet));
    packet[0] = bind ? KIND_BIND : KIND_DATA;
    put_id();
    if (bind) {
        memcpy(packet + 5, hops, NUM_HOPS);
    } else {
        for (uint8_t ch = 0; ch < NUM_CHANNELS; ch++) {
            uint16_t v = static_cast<uint16_t>(PROTOCOL_ScaleChannel(ch, num_channels, 1000, 2000));
            packet[5 + 2 * ch] = static_cast<uint8_t>(v >> 8);
            packet[6 + 2 * ch] = static_cast<uint8_t>(v);
        }
        packet[14] = hop;
    }
    packet[13] = counter;
    packet[15] = PROTOCOL_Sum8(packet, 15);
}

uint16_t joysway_cb()
{
    if (PROTOCOL_PowerChanged(&power))
        A7105_SetPower(power);
    if (bind_left) {
        build_packet(true);
        A7105_WriteData(packet, PACKET_LEN, BIND_CHANNEL);
        if (--bind_left == 0) {
            PROTOCOL_SetBindState(0);
            A7105_WriteID(txid);
        }
    } else {
        build_packet(false);
        A7105_WriteData(packet, PACKET_LEN, hops[hop]);
        hop = (hop + 1) % NUM_HOPS;
    }
    counter++;
    return PACKET_DELAY;
}

void initialize(bool)
{
    CLOCK_StopTimer();
    txid = PROTOCOL_A7105Identity(hops, NUM_HOPS);
    num_channels = PROTOCOL_ChannelCount(1, NUM_CHANNELS);
    PROTOCOL_A7105Setup(BIND_ID, PACKET_LEN, PROTOCOL_OptionValue(OPT_FREQ_TUNE), &power);
    hop = 0;
    counter = 0;
    bind_left = BIND_PACKETS;
    PROTOCOL_SetBindState(BIND_PACKETS * PACKET_DELAY / 1000);
    CLOCK_StartTimer(2400, joysway_cb);
}
}  // namespace

intptr_t JOYSWAY_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, PROTOCOL_A7105Stop);
}

// Futaba's "S-FHSS" on the CC2500: a 6.8 ms frame sends one 13-byte packet
// twice, on two hops of a list of thirty; the packet carries four channels
// of 12 bits, channels 1..4 and 5..8 in alternate frames.  The receiver
// learns the transmitter id from the ordinary packets when its own bind
// button is held, so the protocol has no bind phase and binds "by itself".
// "Freq-Fine" and "Freq-Coarse" correct the carrier.
//
// The shape follows the public descriptions as far as we know them (a
// fixed 13-byte packet with the header 0x81, the 16-bit transmitter id, four
// 12-bit channels per packet in alternating groups, two transmissions per
// 6.8 ms frame); the bit layout is our own:
//
// | byte  | packet                                                                  |
// |-------|-------------------------------------------------------------------------|
// | 0     | 0x81                                                                    |
// | 1, 2  | transmitter id                                                          |
// | 3     | index of the frame's hop pair 0..14                                     |
// | 4     | bit 0 channel group (0: channels 1..4, 1: channels 5..8)                |
// | 5..10 | the group's four channels, 12 bits each (1024..3072, 2048 centre),      |
// |       | least significant bit first from bit 0 of byte 5                        |
// | 11    | frame counter                                                           |
// | 12    | 8-bit sum of bytes 0..11                                                |
//
// The transmitter id and the hops come from the model's fixed id (or the
// transmitter's serial number); fixed-length packets with the chip's CRC at
// 250 kbit/s.
#include <cstring>

#include "common/common.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/cc2500.h"

namespace {
enum SfhssOpt { OPT_FREQ_FINE, OPT_FREQ_COARSE };

constexpr uint16_t START_DELAY = 2000;  // the first calibration
constexpr uint16_t FIRST_DELAY = 1630;  // first packet to second
constexpr uint16_t SECOND_DELAY = 2020;
constexpr uint16_t CAL_DELAY = 3150;  // calibration to the next frame
constexpr int NUM_HOPS = 30;
constexpr int NUM_CHANNELS = 8;
constexpr uint8_t PACKET_LEN = 13;

constexpr RegValue RADIO[] = {
    {CC2500_04_SYNC1, 0xD3},    {CC2500_05_SYNC0, 0x91},   {CC2500_06_PKTLEN, PACKET_LEN}, {CC2500_07_PKTCTRL1, 0x04},
    {CC2500_08_PKTCTRL0, 0x04}, {CC2500_09_ADDR, 0x00},    {CC2500_0B_FSCTRL1, 0x08},      {CC2500_10_MDMCFG4, 0x2D},
    {CC2500_11_MDMCFG3, 0x3B},  {CC2500_12_MDMCFG2, 0x73}, {CC2500_13_MDMCFG1, 0x23},      {CC2500_14_MDMCFG0, 0x7A},
    {CC2500_15_DEVIATN, 0x00},
};

enum class Step : uint8_t { First, Second, Calibrate };

// ---- Protocol state, set up again at every start ----------------------------
uint8_t packet[PACKET_LEN];
uint8_t txid[2];
uint8_t hops[NUM_HOPS];
uint8_t pair;  // the frame's hops are hops[2 pair] and hops[2 pair + 1]
uint8_t group;
uint8_t frame_count;
uint8_t num_channels;
uint8_t power;
Step step;
CC2500Tune tune = {CC2500_FREQ_2400, OPT_FREQ_COARSE, OPT_FREQ_FINE, 0, 0};

void build_packet()
{
    memset(packet, 0, sizeof(packet));
    packet[0] = 0x81;
    memcpy(packet + 1, txid, 2);
    packet[3] = pair;
    packet[4] = group;
    for (uint8_t i = 0; i < 4; i++) {
        const uint8_t ch = static_cast<uint8_t>(4 * group + i);
        PROTOCOL_PackBits(packet + 5, 12u * i,
                          static_cast<uint32_t>(PROTOCOL_ScaleChannel(ch, num_channels, 1024, 3072)), 12);
    }
    packet[11] = frame_count;
    packet[12] = PROTOCOL_Sum8(packet, 12);
}

void send(uint8_t channel)
{
    PROTOCOL_CC2500Send(channel, packet, PACKET_LEN);
}

uint16_t sfhss_cb()
{
    switch (step) {
        case Step::First:
            build_packet();
            send(hops[2 * pair]);
            step = Step::Second;
            return FIRST_DELAY;
        case Step::Second:
            send(hops[2 * pair + 1]);
            step = Step::Calibrate;
            return SECOND_DELAY;
        case Step::Calibrate:
            PROTOCOL_CC2500Follow(&tune, &power);
            pair = (pair + 1) % (NUM_HOPS / 2);
            group ^= 1;
            frame_count++;
            CC2500_Strobe(CC2500_SIDLE);
            CC2500_WriteReg(CC2500_0A_CHANNR, hops[2 * pair]);
            CC2500_Strobe(CC2500_SCAL);
            step = Step::First;
            return CAL_DELAY;
    }
    return CAL_DELAY;
}

void initialize(bool)
{
    CLOCK_StopTimer();
    uint32_t seed = PROTOCOL_IdSeed();
    uint32_t r = rand32_r(&seed, 0);
    txid[0] = static_cast<uint8_t>(r >> 16);
    txid[1] = static_cast<uint8_t>(r >> 24);
    PROTOCOL_HopChannels(&seed, hops, NUM_HOPS, 1, 230);
    num_channels = PROTOCOL_ChannelCount(1, NUM_CHANNELS);
    PROTOCOL_CC2500Setup(RADIO, &tune, &power);
    pair = 0;
    group = 0;
    frame_count = 0;
    CC2500_WriteReg(CC2500_0A_CHANNR, hops[0]);
    CC2500_Strobe(CC2500_SCAL);
    step = Step::First;
    CLOCK_StartTimer(START_DELAY, sfhss_cb);
}
}  // namespace

intptr_t SFHSS_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, PROTOCOL_CC2500Stop);
}

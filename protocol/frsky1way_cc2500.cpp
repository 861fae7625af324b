// "Frsky-V8", FrSky's one-way system on the CC2500: 8 channels of 12 bits in
// a 16-byte packet every 9 ms, stepping through 47 hop channels.  The bind
// button first sends 30 bind packets 53.46 ms apart on channel 0, each with
// ten entries of the hop list.  "Freq-Fine" and "Freq-Coarse" correct the
// carrier.
//
// The transmitter id and hops come from the model's fixed id (or the
// transmitter's serial number).  Packets are variable-length CC2500 packets
// (length byte first, the chip's CRC) at 250 kbit/s with channel values in
// FrSky's unit of 2/3 us (1500..3000 for 1000..2000 us); the byte layout is
// our own:
//
// | byte  | data packet                                                             |
// |-------|-------------------------------------------------------------------------|
// | 0     | length 0x0F                                                             |
// | 1, 2  | transmitter id                                                          |
// | 3     | hop index 0..46                                                         |
// | 4..15 | channels 1..8, 12 bits each, least significant bit first from bit 0 of  |
// |       | byte 4 (channel 1: byte 4 and the low half of byte 5)                   |
//
// | byte  | bind packet                                                             |
// |-------|-------------------------------------------------------------------------|
// | 0..2  | as in the data packet                                                   |
// | 3     | 0xFF                                                                    |
// | 4     | index of the first hop listed                                           |
// | 5..14 | ten hops from there (0 past the last)                                   |
#include <cstring>

#include "common/common.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/cc2500.h"

namespace {
enum FrskyOpt { OPT_FREQ_FINE, OPT_FREQ_COARSE };

constexpr uint16_t BIND_PACKETS = 30;
constexpr uint16_t START_DELAY = 10000;
constexpr uint16_t DATA_DELAY = 9006;
constexpr uint16_t BIND_DELAY = 53460;
constexpr int NUM_HOPS = 47;
constexpr int HOPS_PER_BIND = 10;
constexpr int NUM_CHANNELS = 8;
constexpr uint8_t PACKET_LEN = 16;

constexpr RegValue RADIO[] = {
    {CC2500_04_SYNC1, 0xD3},    {CC2500_05_SYNC0, 0x91},   {CC2500_06_PKTLEN, 0x19},  {CC2500_07_PKTCTRL1, 0x04},
    {CC2500_08_PKTCTRL0, 0x05}, {CC2500_09_ADDR, 0x00},    {CC2500_0B_FSCTRL1, 0x08}, {CC2500_10_MDMCFG4, 0x2D},
    {CC2500_11_MDMCFG3, 0x3B},  {CC2500_12_MDMCFG2, 0x73}, {CC2500_13_MDMCFG1, 0x23}, {CC2500_14_MDMCFG0, 0x7A},
    {CC2500_15_DEVIATN, 0x00},
};

// ---- Protocol state, set up again at every start ----------------------------
uint8_t packet[PACKET_LEN];
uint8_t txid[2];
uint8_t hops[NUM_HOPS];
uint8_t hop;
uint16_t bind_left;
uint8_t num_channels;
uint8_t power;
CC2500Tune tune = {CC2500_FREQ_2404, OPT_FREQ_COARSE, OPT_FREQ_FINE, 0, 0};

void build_data_packet()
{
    memset(packet, 0, sizeof(packet));
    packet[0] = PACKET_LEN - 1;
    memcpy(packet + 1, txid, 2);
    packet[3] = hop;
    for (uint8_t ch = 0; ch < NUM_CHANNELS; ch++)
        PROTOCOL_PackBits(packet + 4, 12u * ch,
                          static_cast<uint32_t>(PROTOCOL_ScaleChannel(ch, num_channels, 1500, 3000)), 12);
}

void build_bind_packet()
{
    memset(packet, 0, sizeof(packet));
    packet[0] = PACKET_LEN - 1;
    memcpy(packet + 1, txid, 2);
    packet[3] = 0xFF;
    // Each packet carries the next slice of the list, round and round.
    const int first = (BIND_PACKETS - bind_left) % 5 * HOPS_PER_BIND;
    packet[4] = static_cast<uint8_t>(first);
    for (int i = 0; i < HOPS_PER_BIND && first + i < NUM_HOPS; i++)
        packet[5 + i] = hops[first + i];
}

void send(uint8_t channel)
{
    PROTOCOL_CC2500Follow(&tune, &power);
    PROTOCOL_CC2500Send(channel, packet, PACKET_LEN);
}

uint16_t frsky1way_cb()
{
    if (bind_left) {
        build_bind_packet();
        send(0);
        PROTOCOL_BindCountdown(&bind_left);
        return BIND_DELAY;
    }
    build_data_packet();
    send(hops[hop]);
    hop = (hop + 1) % NUM_HOPS;
    return DATA_DELAY;
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    uint32_t seed = PROTOCOL_IdSeed();
    uint32_t r = rand32_r(&seed, 0);
    txid[0] = static_cast<uint8_t>(r >> 8);
    txid[1] = static_cast<uint8_t>(r >> 16);
    PROTOCOL_HopChannels(&seed, hops, NUM_HOPS, 1, 234);
    num_channels = PROTOCOL_ChannelCount(1, NUM_CHANNELS);
    PROTOCOL_CC2500Setup(RADIO, &tune, &power);
    hop = 0;
    bind_left = bind ? BIND_PACKETS : 0;
    if (bind)
        PROTOCOL_SetBindState(BIND_PACKETS * BIND_DELAY / 1000);
    CLOCK_StartTimer(START_DELAY, frsky1way_cb);
}
}  // namespace

intptr_t FRSKY1WAY_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, PROTOCOL_CC2500Stop);
}

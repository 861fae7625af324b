// "Skyartec" on the CC2500: 7 channels in a 20-byte packet every 3 ms,
// stepping through eight hop channels.  The bind button first sends 500
// bind packets on channel 0 with the hop list.
//
// The transmitter id and hops come from the model's fixed id (or the
// transmitter's serial number).  Packets are variable-length CC2500 packets
// (length byte first, the chip's CRC) at 250 kbit/s; the layout is our own
// (nothing public is known to us beyond the chip):
//
// | byte  | data packet                                    | bind packet             |
// |-------|------------------------------------------------|-------------------------|
// | 0     | length 0x13                                    | the same                |
// | 1..4  | transmitter id                                 | 1 0x7D, 2..5 the id     |
// | 5..18 | channels 1..7, 16 bits most significant byte   | 6..13 hops,             |
// |       | first, 0..4095 (2047 centre)                   | 14 channel count        |
// | 19    | 8-bit sum of bytes 1..18                       | the same                |
#include <cstring>

#include "common/common.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/cc2500.h"

namespace {
constexpr uint16_t BIND_PACKETS = 500;
constexpr uint16_t START_DELAY = 10000;
constexpr uint16_t PACKET_DELAY = 3000;
constexpr int NUM_HOPS = 8;
constexpr int NUM_CHANNELS = 7;
constexpr uint8_t PACKET_LEN = 20;
constexpr uint8_t BIND_MARK = 0x7D;

constexpr RegValue RADIO[] = {
    {CC2500_04_SYNC1, 0x13},    {CC2500_05_SYNC0, 0x18},   {CC2500_06_PKTLEN, 0x1F},  {CC2500_07_PKTCTRL1, 0x04},
    {CC2500_08_PKTCTRL0, 0x05}, {CC2500_09_ADDR, 0x00},    {CC2500_0B_FSCTRL1, 0x08}, {CC2500_10_MDMCFG4, 0x2D},
    {CC2500_11_MDMCFG3, 0x3B},  {CC2500_12_MDMCFG2, 0x73}, {CC2500_13_MDMCFG1, 0x23}, {CC2500_14_MDMCFG0, 0x7A},
    {CC2500_15_DEVIATN, 0x00},
};

// ---- Protocol state, set up again at every start ----------------------------
uint8_t packet[PACKET_LEN];
uint8_t txid[4];
uint8_t hops[NUM_HOPS];
uint8_t hop;
uint16_t bind_left;
uint8_t num_channels;
uint8_t power;
CC2500Tune tune = {CC2500_FREQ_2400, NO_OPTION, NO_OPTION, 0, 0};

void build_packet()
{
    memset(packet, 0, sizeof(packet));
    packet[0] = PACKET_LEN - 1;
    if (bind_left) {
        packet[1] = BIND_MARK;
        memcpy(packet + 2, txid, 4);
        memcpy(packet + 6, hops, NUM_HOPS);
        packet[14] = num_channels;
    } else {
        memcpy(packet + 1, txid, 4);
        for (uint8_t ch = 0; ch < NUM_CHANNELS; ch++) {
            uint16_t v = static_cast<uint16_t>(PROTOCOL_ScaleChannel(ch, num_channels, 0, 4095));
            packet[5 + 2 * ch] = static_cast<uint8_t>(v >> 8);
            packet[6 + 2 * ch] = static_cast<uint8_t>(v);
        }
    }
    packet[19] = PROTOCOL_Sum8(packet + 1, 18);
}

uint16_t skyartec_cb()
{
    PROTOCOL_CC2500Follow(&tune, &power);
    build_packet();
    PROTOCOL_CC2500Send(bind_left ? 0 : hops[hop], packet, PACKET_LEN);
    if (!PROTOCOL_BindCountdown(&bind_left))
        hop = (hop + 1) % NUM_HOPS;
    return PACKET_DELAY;
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    uint32_t seed = PROTOCOL_IdSeed();
    uint32_t r = rand32_r(&seed, 0);
    for (int i = 0; i < 4; i++)
        txid[i] = static_cast<uint8_t>(r >> (8 * i));
    PROTOCOL_HopChannels(&seed, hops, NUM_HOPS, 10, 200);
    num_channels = PROTOCOL_ChannelCount(1, NUM_CHANNELS);
    PROTOCOL_CC2500Setup(RADIO, &tune, &power);
    hop = 0;
    bind_left = bind ? BIND_PACKETS : 0;
    if (bind)
        PROTOCOL_SetBindState(BIND_PACKETS * PACKET_DELAY / 1000);
    CLOCK_StartTimer(START_DELAY, skyartec_cb);
}
}  // namespace

intptr_t SKYARTEC_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, PROTOCOL_CC2500Stop);
}

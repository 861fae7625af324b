// "Corona" on the CC2500, in three formats: "V1" (a packet every 14 ms on
// four hops), "V2" (every 7 ms on eight hops) and "FDV3" (every 4 ms on
// sixteen hops).  8 channels of 12 bits in an 18-byte packet.  The bind
// button first sends 150 bind packets on channel 0 at the format's pace.
// "Freq-Fine" corrects the carrier.
//
// The transmitter id and hops come from the model's fixed id (or the
// transmitter's serial number).  Packets are variable-length CC2500 packets
// (length byte first, the chip's CRC) at 250 kbit/s, each format with its
// own sync word; the layout is our own (nothing public is known to us
// beyond the chip):
//
// | byte  | data packet                                                             |
// |-------|-------------------------------------------------------------------------|
// | 0     | length 0x11                                                             |
// | 1..3  | transmitter id                                                          |
// | 4     | bits 7..6 format (0 V1, 1 V2, 2 FDV3), bits 5..0 counter 0..62          |
// | 5..16 | channels 1..8, 12 bits each (1000..2000, 1500 centre), least            |
// |       | significant bit first from bit 0 of byte 5                              |
// | 17    | 8-bit sum of bytes 1..16                                                |
//
// | byte  | bind packet                                                             |
// |-------|-------------------------------------------------------------------------|
// | 0..3  | as in the data packet                                                   |
// | 4     | the format, bits 5..0 all ones                                          |
// | 5     | index of the first hop listed                                           |
// | 6..13 | eight hops from there (0 past the last)                                 |
// | 17    | 8-bit sum of bytes 1..16                                                |
#include <cstring>

#include "common/common.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/cc2500.h"

namespace {
enum CoronaOpt { OPT_FORMAT, OPT_FREQ_FINE };
enum Format : uint8_t { V1, V2, FDV3 };

constexpr uint16_t BIND_PACKETS = 150;
constexpr uint16_t START_DELAY = 10;
constexpr int MAX_HOPS = 16;
constexpr int NUM_CHANNELS = 8;
constexpr uint8_t PACKET_LEN = 18;
constexpr uint8_t BIND_MARK = 0x3F;

struct FormatInfo {
    uint16_t period;
    uint8_t hops;
    uint8_t sync1, sync0;
};
constexpr FormatInfo FORMATS[] = {{14000, 4, 0xD3, 0x91}, {7000, 8, 0x93, 0x4B}, {4000, MAX_HOPS, 0xC5, 0x2A}};

constexpr RegValue RADIO[] = {
    {CC2500_06_PKTLEN, 0x1F},  {CC2500_07_PKTCTRL1, 0x04}, {CC2500_08_PKTCTRL0, 0x05}, {CC2500_09_ADDR, 0x00},
    {CC2500_0B_FSCTRL1, 0x08}, {CC2500_10_MDMCFG4, 0x2D},  {CC2500_11_MDMCFG3, 0x3B},  {CC2500_12_MDMCFG2, 0x73},
    {CC2500_13_MDMCFG1, 0x23}, {CC2500_14_MDMCFG0, 0x7A},  {CC2500_15_DEVIATN, 0x00},
};

// ---- Protocol state, set up again at every start ----------------------------
uint8_t packet[PACKET_LEN];
uint8_t txid[3];
uint8_t hops[MAX_HOPS];
uint8_t hop;
uint8_t counter;
uint16_t bind_left;
uint8_t num_channels;
uint8_t power;
Format format;
CC2500Tune tune = {CC2500_FREQ_2400, NO_OPTION, OPT_FREQ_FINE, 0, 0};

const FormatInfo &info()
{
    return FORMATS[format];
}

void build_packet()
{
    memset(packet, 0, sizeof(packet));
    packet[0] = PACKET_LEN - 1;
    memcpy(packet + 1, txid, 3);
    if (bind_left) {
        packet[4] = static_cast<uint8_t>(format << 6 | BIND_MARK);
        // Slices of eight hops, one per packet, round and round.
        const int first = (BIND_PACKETS - bind_left) * 8 % info().hops;
        packet[5] = static_cast<uint8_t>(first);
        for (int i = 0; i < 8 && first + i < info().hops; i++)
            packet[6 + i] = hops[first + i];
    } else {
        packet[4] = static_cast<uint8_t>(format << 6 | counter);
        for (uint8_t ch = 0; ch < NUM_CHANNELS; ch++)
            PROTOCOL_PackBits(packet + 5, 12u * ch,
                              static_cast<uint32_t>(PROTOCOL_ScaleChannel(ch, num_channels, 1000, 2000)), 12);
    }
    packet[17] = PROTOCOL_Sum8(packet + 1, 16);
}

uint16_t corona_cb()
{
    PROTOCOL_CC2500Follow(&tune, &power);
    build_packet();
    PROTOCOL_CC2500Send(bind_left ? 0 : hops[hop], packet, PACKET_LEN);
    if (!PROTOCOL_BindCountdown(&bind_left)) {
        hop = (hop + 1) % info().hops;
        counter = (counter + 1) % BIND_MARK;
    }
    return info().period;
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    format = static_cast<Format>(PROTOCOL_OptionValue(OPT_FORMAT));
    uint32_t seed = PROTOCOL_IdSeed();
    uint32_t r = rand32_r(&seed, 0);
    for (int i = 0; i < 3; i++)
        txid[i] = static_cast<uint8_t>(r >> (8 * i + 4));
    PROTOCOL_HopChannels(&seed, hops, info().hops, 1, 220);
    num_channels = PROTOCOL_ChannelCount(1, NUM_CHANNELS);
    PROTOCOL_CC2500Setup(RADIO, &tune, &power);
    CC2500_WriteReg(CC2500_04_SYNC1, info().sync1);
    CC2500_WriteReg(CC2500_05_SYNC0, info().sync0);
    hop = 0;
    counter = 0;
    bind_left = bind ? BIND_PACKETS : 0;
    if (bind)
        PROTOCOL_SetBindState(BIND_PACKETS * info().period / 1000);
    CLOCK_StartTimer(START_DELAY, corona_cb);
}
}  // namespace

intptr_t Corona_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, PROTOCOL_CC2500Stop);
}

// "E010" on the CC2500: the XN297L air format of the Eachine E010 and the
// "Phoenix" quadcopters (XN297 frames with scrambling and the XN297 CRC at
// 250 kbit/s), built in software and sent as raw CC2500 bytes after the
// XN297 preamble.  A 16-byte payload every 4.05 ms on four hops; the timer
// ticks every 150 us and the packet goes out on every 27th tick.  It binds
// at every start: 300 packets to the bind address on the bind channel, then
// the data to the transmitter's address.  "Freq-Fine" corrects the carrier.
//
// The transmitter address and hops come from the model's fixed id (or the
// transmitter's serial number); XN297 channel n is 2400 + n MHz (CHANNR 3 n
// at a spacing of 333 kHz).  The payload follows the publicly described
// shape of these toys' packets (sticks, trims, id, flags, an 8-bit sum);
// the value coding and the flag bits are our own:
//
// | byte   | payload                                                                |
// |--------|------------------------------------------------------------------------|
// | 0      | throttle (channel 3), 0..255                                           |
// | 1      | rudder (channel 4), 0..255 (127 centre)                                |
// | 2      | elevator (channel 2), the same                                         |
// | 3      | aileron (channel 1), the same                                          |
// | 4..6   | trims, 0x40 (centre)                                                   |
// | 7..9   | the first three bytes of the transmitter address                       |
// | 10     | bit 0 channel 5 (flip; "Phoenix": arm), bit 1 channel 6 (light),       |
// |        | bit 2 channel 7 (headless), bit 3 channel 8 (return home)              |
// | 14     | 0xC0 bind, 0x00 data ("Phoenix": 0x40)                                 |
// | 15     | 8-bit sum of bytes 0..14                                               |
#include <cstring>

#include "common/common.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/cc2500.h"
#include "protocol/spi/nrf24l01.h"

namespace {
enum E010Opt { OPT_FORMAT, OPT_FREQ_FINE };
enum Format : uint8_t { E010, PHOENIX };

constexpr uint16_t BIND_PACKETS = 300;
constexpr uint16_t START_DELAY = 500;
constexpr uint16_t TICK = 150;
constexpr uint8_t TICKS_PER_PACKET = 27;
constexpr uint8_t PAYLOAD_LEN = 16;
constexpr uint8_t ADDR_LEN = 5;
constexpr uint8_t FRAME_LEN = 1 + ADDR_LEN + PAYLOAD_LEN + 2;  // 0x55, address, payload, CRC
constexpr uint8_t BIND_ADDRESS[ADDR_LEN] = {0x45, 0x30, 0x31, 0x30, 0x42};
constexpr uint8_t BIND_CHANNEL = 0x2D;
constexpr int NUM_HOPS = 4;
constexpr int NUM_CHANNELS = 8;

// XN297L at 250 kbit/s: GFSK, 127 kHz deviation, 16-bit sync word (the
// first two bytes of the XN297 preamble), fixed-length raw packets without
// the CC2500's CRC or whitening, 333 kHz channels.
constexpr RegValue RADIO[] = {
    {CC2500_04_SYNC1, 0x71},    {CC2500_05_SYNC0, 0x0F},   {CC2500_06_PKTLEN, FRAME_LEN}, {CC2500_07_PKTCTRL1, 0x00},
    {CC2500_08_PKTCTRL0, 0x00}, {CC2500_09_ADDR, 0x00},    {CC2500_0B_FSCTRL1, 0x0A},     {CC2500_10_MDMCFG4, 0x2D},
    {CC2500_11_MDMCFG3, 0x3B},  {CC2500_12_MDMCFG2, 0x12}, {CC2500_13_MDMCFG1, 0x23},     {CC2500_14_MDMCFG0, 0xA4},
    {CC2500_15_DEVIATN, 0x62},
};

// ---- Protocol state, set up again at every start ----------------------------
uint8_t payload[PAYLOAD_LEN];
uint8_t frame[FRAME_LEN];
uint8_t txaddr[ADDR_LEN];
uint8_t hops[NUM_HOPS];
uint8_t hop;
uint8_t tick;
uint16_t bind_left;
uint8_t num_channels;
uint8_t power;
Format format;
CC2500Tune tune = {CC2500_FREQ_2400, NO_OPTION, OPT_FREQ_FINE, 0, 0};

uint8_t stick(uint8_t ch)
{
    return static_cast<uint8_t>(PROTOCOL_ScaleChannel(ch, num_channels, 0, 255));
}

void build_payload()
{
    memset(payload, 0, sizeof(payload));
    payload[0] = stick(2);
    payload[1] = stick(3);
    payload[2] = stick(1);
    payload[3] = stick(0);
    payload[4] = payload[5] = payload[6] = 0x40;
    memcpy(payload + 7, txaddr, 3);
    payload[10] = PROTOCOL_ChannelFlags(4, 4, num_channels);
    payload[14] = bind_left ? 0xC0 : format == PHOENIX ? 0x40 : 0x00;
    payload[15] = PROTOCOL_Sum8(payload, 15);
}

void send()
{
    build_payload();
    frame[0] = 0x55;  // the rest of the XN297 preamble
    XN297_EncodePacket(bind_left ? BIND_ADDRESS : txaddr, ADDR_LEN, payload, PAYLOAD_LEN, true, true, frame + 1);
    PROTOCOL_CC2500Send(static_cast<uint8_t>(3 * (bind_left ? BIND_CHANNEL : hops[hop])), frame, FRAME_LEN);
}

uint16_t e010_cb()
{
    if (tick++ == 0) {
        PROTOCOL_CC2500Follow(&tune, &power);
        send();
        if (!PROTOCOL_BindCountdown(&bind_left))
            hop = (hop + 1) % NUM_HOPS;
    }
    if (tick == TICKS_PER_PACKET)
        tick = 0;
    return TICK;
}

void initialize(bool)
{
    CLOCK_StopTimer();
    format = static_cast<Format>(PROTOCOL_OptionValue(OPT_FORMAT));
    uint32_t seed = PROTOCOL_IdSeed();
    for (uint8_t &b : txaddr)
        b = static_cast<uint8_t>(rand32_r(&seed, 0) >> 12);
    PROTOCOL_HopChannels(&seed, hops, NUM_HOPS, 0x10, 0x4C);
    num_channels = PROTOCOL_ChannelCount(1, NUM_CHANNELS);
    PROTOCOL_CC2500Setup(RADIO, &tune, &power);
    hop = 0;
    tick = 0;
    bind_left = BIND_PACKETS;
    PROTOCOL_SetBindState(BIND_PACKETS * TICKS_PER_PACKET * TICK / 1000);
    CLOCK_StartTimer(START_DELAY, e010_cb);
}
}  // namespace

intptr_t E010_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, PROTOCOL_CC2500Stop);
}

// "WFLY" on the CYRF6936: 9 channels of 10 bits in a 16-byte packet, each
// packet sent twice on two consecutive hops of four (a frame of 4.9 ms);
// the bind button first sends 150 bind packets 10 ms apart on the bind
// channel.  "Freq-Fine" moves the chip's transmit offset (TX_OFFSET, the
// data sheet's 0x555 plus the option).
//
// The transmitter id and the hops come from the model's fixed id (or the
// transmitter's serial number); the id also sets the CRC seed of the data
// packets.  The layout is our own (nothing public is known to us beyond the
// chip):
//
// | byte  | data packet                                                             |
// |-------|-------------------------------------------------------------------------|
// | 0     | bits 3..0 kind 0xA, bits 7..4 packet counter                            |
// | 1..3  | transmitter id                                                          |
// | 4..15 | channels 1..9, 10 bits each (0..1023, 511 centre), least significant    |
// |       | bit first from bit 0 of byte 4                                          |
//
// | byte  | bind packet                                                             |
// |-------|-------------------------------------------------------------------------|
// | 0     | 0x0B                                                                    |
// | 1..3  | transmitter id                                                          |
// | 4..7  | hop channels                                                            |
// | 8     | channel count                                                           |
#include <cstring>

#include "common/common.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/cyrf6936.h"

namespace {
enum WflyOpt { OPT_FREQ_FINE };

constexpr uint16_t BIND_PACKETS = 150;
constexpr uint16_t START_DELAY = 50000;
constexpr uint16_t BIND_DELAY = 10000;
constexpr uint16_t CHANSEL_DELAY = 200;
constexpr uint16_t SEND_DELAY = 700;  // until the packet is out
constexpr uint16_t HOP_A_DELAY = 1000;
constexpr uint16_t HOP_B_DELAY = 2500;
constexpr uint8_t BIND_CHANNEL = 8;
constexpr int NUM_HOPS = 4;
constexpr int MAX_CHANNELS = 9;
constexpr uint16_t TX_OFFSET = 0x555;

constexpr uint8_t SOP_CODE[8] = {0x9A, 0x27, 0xE4, 0x5B, 0x0D, 0xC6, 0x73, 0xB8};
constexpr uint8_t DATA_CODE[16] = {0x4E, 0xA3, 0x17, 0xD8, 0x62, 0xBF, 0x09, 0x95,
                                   0xC1, 0x3A, 0x7C, 0xE6, 0x28, 0x54, 0xFB, 0x80};

enum class Step : uint8_t { Bind, ChanSel, SendA, HopA, SendB, HopB };

// ---- Protocol state, set up again at every start ----------------------------
uint8_t packet[16];
uint8_t txid[3];
uint8_t hops[NUM_HOPS];
uint8_t hop;
uint8_t counter;
uint16_t bind_left;
uint8_t num_channels;
uint8_t power;
Step step;

void build_data_packet()
{
    memset(packet, 0, sizeof(packet));
    packet[0] = static_cast<uint8_t>(counter << 4 | 0x0A);
    memcpy(packet + 1, txid, 3);
    for (uint8_t ch = 0; ch < MAX_CHANNELS; ch++)
        PROTOCOL_PackBits(packet + 4, 10u * ch, static_cast<uint32_t>(PROTOCOL_ScaleChannel(ch, num_channels, 0, 1023)),
                          10);
}

void build_bind_packet()
{
    memset(packet, 0, sizeof(packet));
    packet[0] = 0x0B;
    memcpy(packet + 1, txid, 3);
    memcpy(packet + 4, hops, NUM_HOPS);
    packet[8] = num_channels;
}

void next_hop()
{
    CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS);  // reading clears the packet's status
    hop = (hop + 1) % NUM_HOPS;
    CYRF_ConfigRFChannel(hops[hop]);
}

uint16_t send(Step next)
{
    if (PROTOCOL_PowerChanged(&power))
        CYRF_SetPower(power);
    CYRF_WriteDataPacket(packet);
    step = next;
    return SEND_DELAY;
}

uint16_t wfly_cb()
{
    switch (step) {
        case Step::Bind:
            CYRF_WriteDataPacket(packet);
            if (--bind_left == 0) {
                PROTOCOL_SetBindState(0);
                step = Step::ChanSel;
            }
            return BIND_DELAY;
        case Step::ChanSel:
            CYRF_ConfigCRCSeed(static_cast<uint16_t>(txid[0] << 8 | txid[2]));
            hop = 0;
            CYRF_ConfigRFChannel(hops[hop]);
            step = Step::SendA;
            return CHANSEL_DELAY;
        case Step::SendA:
            build_data_packet();
            counter++;
            return send(Step::HopA);
        case Step::HopA:
            next_hop();
            step = Step::SendB;
            return HOP_A_DELAY;
        case Step::SendB: return send(Step::HopB);  // the same packet on the next hop
        case Step::HopB:
            next_hop();
            step = Step::SendA;
            return HOP_B_DELAY;
    }
    return HOP_B_DELAY;
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    PROTOCOL_CyrfSetup(&power, SOP_CODE, DATA_CODE,
                       static_cast<uint16_t>(TX_OFFSET + PROTOCOL_OptionValue(OPT_FREQ_FINE)));
    uint32_t seed = PROTOCOL_CyrfId(txid, sizeof(txid), false);
    PROTOCOL_HopChannels(&seed, hops, NUM_HOPS, 4, 79);
    num_channels = PROTOCOL_ChannelCount(1, MAX_CHANNELS);
    counter = 0;
    if (bind) {
        bind_left = BIND_PACKETS;
        PROTOCOL_SetBindState(BIND_PACKETS * BIND_DELAY / 1000);
        CYRF_ConfigCRCSeed(0x0000);
        CYRF_ConfigRFChannel(BIND_CHANNEL);
        build_bind_packet();
        step = Step::Bind;
    } else {
        step = Step::ChanSel;
    }
    CLOCK_StartTimer(START_DELAY, wfly_cb);
}
}  // namespace

intptr_t WFLY_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, PROTOCOL_CyrfStop);
}

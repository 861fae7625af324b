// The Walkera WK protocols on the CYRF6936: "WK2801" (8 channels), "WK2601"
// (5 channels and a switch, a helicopter's collective, or 6 channels and a
// switch) and "WK2401" (4 channels).  One handler serves the three and asks
// Model.protocol which one runs.  A packet every 2.8 ms on four hop channels
// found quiet at start; a bind of 500 packets first on the bind channel (at
// every start, or on the bind button for "WK2801" with a fixed id), ended
// early when the sticks move.
//
// The transmitter id comes from the chip's manufacturing id (or the model's
// fixed id); the receiver finds the hops by the id in the packets.  What is
// publicly known to us is the shape only (16-byte packets of 10-bit channels
// with a sum check); the bytes are our own layout:
//
// | byte   | data packet                                                            |
// |--------|------------------------------------------------------------------------|
// | 0..7   | slots 0..7: the low 8 bits of 10-bit values 0..1023 (511 centre)       |
// | 8, 9   | the high 2 bits of slots 0..3 and 4..7, slots 0 and 4 in bits 0..1     |
// | 10     | bit 0 the WK2601's switch, bit 7 heli mode                             |
// | 11..13 | transmitter id                                                         |
// | 14     | bits 7..6 kind (00 data), bits 5..0 packet counter                     |
// | 15     | 8-bit sum of bytes 0..14                                               |
//
// | byte   | bind packet                                                            |
// |--------|------------------------------------------------------------------------|
// | 0..2   | transmitter id                                                         |
// | 3      | variant: 0x28 WK2801, 0x26 WK2601, 0x24 WK2401                         |
// | 4      | channel count                                                          |
// | 5..8   | hop channels                                                           |
// | 14, 15 | kind 11 and counter, sum, as in the data packet                        |
//
// Slot k carries channel k + 1; "WK2401" fills slots 4..7 with the centre.
// "WK2601": "5+1" sends channels 1..5 and channel 6 as the switch; "Heli"
// channels 1..5 and channel 6 as the collective, its travel (100 + "COL
// Limit") % and its sense reversed by "COL Inv"; "6+1" channels 1..6 and
// channel 7 as the switch.
#include <cstring>

#include "common/common.h"
#include "common/mixer.h"
#include "config/model.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/cyrf6936.h"

namespace {
enum Wk2601Opt { OPT_CHAN_MODE, OPT_COL_INV, OPT_COL_LIMIT };
enum ChanMode { MODE_5_1, MODE_HELI, MODE_6_1 };

constexpr uint16_t BIND_PACKETS = 500;
constexpr uint16_t SEND_DELAY = 1200;  // packet written, then the hop
constexpr uint16_t HOP_DELAY = 1600;
constexpr uint8_t BIND_CHANNEL = 0x17;
constexpr int NUM_HOPS = 4;
constexpr uint8_t KIND_BIND = 0xC0;
constexpr int SLOTS = 8;
constexpr int32_t SLOT_MAX = 1023;

constexpr uint8_t SOP_CODE[8] = {0x3C, 0x6A, 0x1D, 0xE2, 0x95, 0x4B, 0xF0, 0x27};
constexpr uint8_t DATA_CODE[16] = {0x8E, 0x53, 0xB4, 0x1F, 0x6C, 0xD9, 0x20, 0xA7,
                                   0x71, 0xCA, 0x0F, 0x36, 0xE8, 0x5D, 0x92, 0x4B};

enum class Step : uint8_t { Send, Hop };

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

struct Variant {
    uint8_t code;
    uint8_t max_channels;
};

Variant variant()
{
    switch (Model.protocol) {
        case PROTOCOL_WK2601: return {0x26, 7};
        case PROTOCOL_WK2401: return {0x24, 4};
        default: return {0x28, 8};
    }
}

uint16_t to_slot(int32_t v)
{
    if (v > 10000)
        v = 10000;
    if (v < -10000)
        v = -10000;
    return static_cast<uint16_t>((v + 10000) * SLOT_MAX / 20000);
}

void put_slot(int slot, uint16_t value)
{
    packet[slot] = static_cast<uint8_t>(value);
    packet[8 + slot / 4] |= static_cast<uint8_t>((value >> 8) << (2 * (slot % 4)));
}

uint16_t channel_slot(uint8_t ch)
{
    return static_cast<uint16_t>(PROTOCOL_ScaleChannel(ch, num_channels, 0, SLOT_MAX));
}

// The WK2601's collective: channel 6 with its travel and sense from the options.
uint16_t collective()
{
    int32_t v = num_channels > 5 ? Channels[5] : 0;
    v = v * (100 + PROTOCOL_OptionValue(OPT_COL_LIMIT)) / 100;
    if (PROTOCOL_OptionValue(OPT_COL_INV))
        v = -v;
    return to_slot(v);
}

void build_data_packet()
{
    memset(packet, 0, sizeof(packet));
    int proportional = num_channels < SLOTS ? num_channels : SLOTS;
    uint16_t slots[SLOTS];
    bool heli = false;
    if (Model.protocol == PROTOCOL_WK2601) {
        ChanMode mode = static_cast<ChanMode>(PROTOCOL_OptionValue(OPT_CHAN_MODE));
        proportional = mode == MODE_6_1 ? 6 : 5;
        heli = mode == MODE_HELI;
        packet[10] = heli ? 0x80 : PROTOCOL_ChannelFlags(static_cast<uint8_t>(proportional), 1, num_channels);
    }
    for (int slot = 0; slot < SLOTS; slot++)
        slots[slot] = slot < proportional ? channel_slot(static_cast<uint8_t>(slot)) : to_slot(0);
    if (heli)
        slots[5] = collective();
    for (int slot = 0; slot < SLOTS; slot++)
        put_slot(slot, slots[slot]);
    memcpy(packet + 11, txid, 3);
    packet[14] = counter & 0x3F;
    packet[15] = PROTOCOL_Sum8(packet, 15);
}

void build_bind_packet()
{
    memset(packet, 0, sizeof(packet));
    memcpy(packet, txid, 3);
    packet[3] = variant().code;
    packet[4] = num_channels;
    memcpy(packet + 5, hops, NUM_HOPS);
    packet[14] = KIND_BIND | (counter & 0x3F);
    packet[15] = PROTOCOL_Sum8(packet, 15);
}

// Data from here on: the id's CRC seed and the first hop.
void end_bind()
{
    bind_left = 0;
    PROTOCOL_SetBindState(0);
    CYRF_ConfigCRCSeed(static_cast<uint16_t>(txid[0] << 8 | txid[1]));
    hop = 0;
    CYRF_ConfigRFChannel(hops[hop]);
}

uint16_t wk2x01_cb()
{
    switch (step) {
        case Step::Send:
            if (PROTOCOL_PowerChanged(&power))
                CYRF_SetPower(power);
            if (bind_left && PROTOCOL_SticksMoved(false))
                end_bind();
            if (bind_left)
                build_bind_packet();
            else
                build_data_packet();
            CYRF_WriteDataPacket(packet);
            counter++;
            step = Step::Hop;
            return SEND_DELAY;
        case Step::Hop:
            CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS);  // reading clears the packet's status
            if (bind_left) {
                if (--bind_left == 0)
                    end_bind();
            } else {
                hop = (hop + 1) % NUM_HOPS;
                CYRF_ConfigRFChannel(hops[hop]);
            }
            step = Step::Send;
            return HOP_DELAY;
    }
    return HOP_DELAY;
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    PROTOCOL_CyrfSetup(&power, SOP_CODE, DATA_CODE);
    PROTOCOL_CyrfId(txid, sizeof(txid), true);
    CYRF_FindBestChannels(hops, NUM_HOPS, 4, 4, 80);
    num_channels = PROTOCOL_ChannelCount(1, variant().max_channels);
    counter = 0;
    step = Step::Send;
    if (bind) {
        bind_left = BIND_PACKETS;
        PROTOCOL_SetBindState(BIND_PACKETS * (SEND_DELAY + HOP_DELAY) / 1000);
        CYRF_ConfigCRCSeed(0x0000);
        CYRF_ConfigRFChannel(BIND_CHANNEL);
    } else {
        end_bind();
    }
    CLOCK_StartTimer(2800, wk2x01_cb);
}
}  // namespace

intptr_t WK2x01_Cmds(ProtoCmds cmd)
{
    // These three neither reset the chip nor tell whether it is there; a
    // start binds where the table says so.
    static constexpr ProtoEntryPoints ENTRY = {
        .start = [](bool binding) { initialize(binding || PROTOCOL_TableAnswer(PROTO_CMD_CHECK_AUTOBIND)); },
        .stop = PROTOCOL_TimerStop};
    return PROTOCOL_Cmds(cmd, ENTRY);
}

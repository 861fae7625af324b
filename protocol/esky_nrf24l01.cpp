// ESky (the older six-channel 2.4 GHz receivers: Lama, Honey Bee) on the
// nRF24L01: a 13-byte packet every 3.333 ms (three per 10 ms), alternating
// between two RF channels; a bind sends 1000 bind packets first.  The
// handler answers neither PROTO_CMD_DEINIT nor PROTO_CMD_RESET: the chip
// keeps running until another protocol sets it up.
//
// Air format (1 Mbit/s; 3-byte address drawn from the id, bind address 00
// 00 00 on channel 0x02; CRC 2 bytes; no acknowledgement):
//   bytes 0..11  channels 1..6 as 16-bit pulse widths 1000..2000 us, high
//                byte first
//   byte 12      which of the two channels the packet goes out on (0, 1)
// Bind packet: the 3 address bytes, the 2 hop channels, zeros, 0xAA.
// After the chip's 50-ms start-up the first channel is set and 150 us
// allowed for the synthesizer; a packet still in the chip when the next is
// due is polled for every 100 us.
#include <cstring>

#include "common/common.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"

namespace {
constexpr uint8_t BIND_ADDRESS[3] = {0x00, 0x00, 0x00};
constexpr uint8_t BIND_CHANNEL = 0x02;
constexpr uint8_t PACKET_SIZE = 13;
constexpr uint8_t HOPS = 2;
constexpr uint8_t CHANNELS = 6;
constexpr uint16_t BIND_COUNT = 1000;
constexpr uint8_t MAX_POLLS = 10;

constexpr uint16_t SETTLE_DELAY = 50000;
constexpr uint16_t PLL_DELAY = 150;
constexpr uint16_t POLL_DELAY = 100;
constexpr uint16_t PACKET_PERIOD = 3333;

enum class Step : uint8_t { Start, Send };

uint8_t packet[PACKET_SIZE];
uint8_t address[3];
uint8_t hop_channels[HOPS];
uint8_t hop;
uint16_t bind_counter;
bool sent;
uint8_t polls;
Step step;

void build_packet(bool bind)
{
    memset(packet, 0, sizeof(packet));
    if (bind) {
        memcpy(packet, address, sizeof(address));
        memcpy(packet + 3, hop_channels, HOPS);
        packet[12] = 0xAA;
        return;
    }
    for (uint8_t ch = 0; ch < CHANNELS; ch++) {
        int32_t us = NRF24_Scale(ch, 1000, 2000);
        packet[2 * ch] = static_cast<uint8_t>(us >> 8);
        packet[2 * ch + 1] = static_cast<uint8_t>(us);
    }
    packet[12] = hop;
}

uint16_t esky_cb()
{
    const bool bind = bind_counter > 0;
    if (step == Step::Start) {
        NRF24L01_FlushTx();
        NRF24L01_SetChannel(bind ? BIND_CHANNEL : hop_channels[0]);
        step = Step::Send;
        return PLL_DELAY;
    }
    if (sent && !(NRF24L01_GetStatus() & NRF24L01_TX_DS) && polls < MAX_POLLS) {
        polls++;
        return POLL_DELAY;
    }
    polls = 0;
    NRF24_TrackPower();
    if (!bind)
        NRF24L01_SetChannel(hop_channels[hop]);
    build_packet(bind);
    NRF24_Send(packet, PACKET_SIZE);
    sent = true;
    if (!bind) {
        hop = static_cast<uint8_t>((hop + 1) % HOPS);
    } else if (--bind_counter == 0) {
        NRF24L01_SetTxAddr(address, sizeof(address));
        PROTOCOL_SetBindState(0);
    }
    return PACKET_PERIOD;
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    uint32_t seed = NRF24_IdSeed(PROTOCOL_ESKY);
    NRF24_IdBytes(&seed, address, sizeof(address));
    PROTOCOL_HopChannels(&seed, hop_channels, HOPS, 0x10, 0x4F);
    NRF24_Setup({3, NRF24L01_BR_1M, 2, PACKET_SIZE, false, 0, false});
    NRF24L01_SetTxAddr(bind ? BIND_ADDRESS : address, 3);
    hop = 0;
    sent = false;
    polls = 0;
    bind_counter = bind ? BIND_COUNT : 0;
    if (bind)
        PROTOCOL_SetBindState(BIND_COUNT * PACKET_PERIOD / 1000);
    step = Step::Start;
    CLOCK_StartTimer(SETTLE_DELAY, esky_cb);
}
}  // namespace

intptr_t ESKY_Cmds(ProtoCmds cmd)
{
    // DEINIT and RESET answer 0: no stop of its own.
    static constexpr ProtoEntryPoints ENTRY = {.start = initialize, .stop = nullptr};
    return PROTOCOL_Cmds(cmd, ENTRY);
}

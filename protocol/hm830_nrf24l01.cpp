// HM830 (paper-plane kits) on the nRF24L01: acknowledged packets in 10-ms
// slots; the transmitter stays on an RF channel while the receiver answers
// and tries the next of its five channels at once when a packet is lost.
// Every start binds first: 200 slots of bind packets on the bind channel
// (a lost bind packet is sent again at once and takes a slot too).
//
// Air format (1 Mbit/s; 5-byte address drawn from the id, bind address C2
// C2 C2 C2 C2 on channel 0x28; CRC 2 bytes; acknowledgement with 250-us
// wait and 2 retransmits; 8-byte packets):
//   byte 0      throttle 0..100              (channel 1)
//   bytes 1..3  aileron, elevator, rudder    (channels 2, 3, 4)
//               0..200, 100 in the middle
//   byte 4      0x01 turbo (channel 5)
//   bytes 5..6  the address's first two bytes
//   byte 7      sum of bytes 0..6
// Bind packet: the 5 address bytes, the first hop channel, 0xAA, the sum.
// Slot: send, 2 ms later look at the outcome: acknowledged, the next slot
// follows 8 ms later; lost, the next channel is tried at once and looked at
// 2 ms later again.  This layout is our own: no description of the
// receivers' format is known.
#include <cstring>

#include "common/common.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"

namespace {
constexpr uint8_t BIND_ADDRESS[5] = {0xC2, 0xC2, 0xC2, 0xC2, 0xC2};
constexpr uint8_t BIND_CHANNEL = 0x28;
constexpr uint8_t PACKET_SIZE = 8;
constexpr uint8_t HOPS = 5;
constexpr uint8_t RETRANSMIT = 0x02;  // 250 us, twice
constexpr uint16_t BIND_SLOTS = 200;

constexpr uint16_t SETTLE_DELAY = 50000;
constexpr uint16_t CHECK_DELAY = 2000;
constexpr uint16_t SLOT_REST = 8000;

constexpr uint8_t CH_THR = 0, CH_AIL = 1, CH_ELE = 2, CH_RUD = 3, CH_TURBO = 4;

enum class Step : uint8_t { Send, Check };

uint8_t packet[PACKET_SIZE];
uint8_t address[5];
uint8_t hop_channels[HOPS];
uint8_t hop;
uint16_t bind_slots;
Step step;

void use_address(const uint8_t *addr)
{
    NRF24L01_SetTxAddr(addr, 5);
    NRF24L01_SetRxAddr(0, addr, 5);
}

void build_packet()
{
    if (bind_slots) {
        memcpy(packet, address, 5);
        packet[5] = hop_channels[0];
        packet[6] = 0xAA;
    } else {
        packet[0] = static_cast<uint8_t>(NRF24_Scale(CH_THR, 0, 100));
        packet[1] = static_cast<uint8_t>(NRF24_Scale(CH_AIL, 0, 200));
        packet[2] = static_cast<uint8_t>(NRF24_Scale(CH_ELE, 0, 200));
        packet[3] = static_cast<uint8_t>(NRF24_Scale(CH_RUD, 0, 200));
        packet[4] = PROTOCOL_ChannelOn(CH_TURBO) ? 0x01 : 0x00;
        packet[5] = address[0];
        packet[6] = address[1];
    }
    packet[7] = PROTOCOL_Sum8(packet, 7);
}

uint16_t hm830_cb()
{
    if (step == Step::Send) {
        NRF24_TrackPower();
        build_packet();
        NRF24_Send(packet, PACKET_SIZE);
        step = Step::Check;
        return CHECK_DELAY;
    }
    const bool acked = NRF24L01_GetStatus() & NRF24L01_TX_DS;
    if (bind_slots && --bind_slots == 0) {
        use_address(address);
        NRF24L01_SetChannel(hop_channels[hop]);
        PROTOCOL_SetBindState(0);
    }
    if (acked) {
        step = Step::Send;
        return SLOT_REST;
    }
    // Lost after its retransmits: try again at once, on the next channel
    // (the bind channel stays).
    if (!bind_slots) {
        hop = static_cast<uint8_t>((hop + 1) % HOPS);
        NRF24L01_SetChannel(hop_channels[hop]);
    }
    build_packet();
    NRF24_Send(packet, PACKET_SIZE);
    return CHECK_DELAY;
}

void initialize(bool)
{
    CLOCK_StopTimer();
    uint32_t seed = NRF24_IdSeed(PROTOCOL_HM830);
    NRF24_IdBytes(&seed, address, 5);
    PROTOCOL_HopChannels(&seed, hop_channels, HOPS, 0x05, 0x4B);
    NRF24_Setup({5, NRF24L01_BR_1M, 2, PACKET_SIZE, true, RETRANSMIT, false});
    use_address(BIND_ADDRESS);
    NRF24L01_SetChannel(BIND_CHANNEL);
    hop = 0;
    bind_slots = BIND_SLOTS;
    PROTOCOL_SetBindState(BIND_SLOTS * (CHECK_DELAY + SLOT_REST) / 1000);
    step = Step::Send;
    CLOCK_StartTimer(SETTLE_DELAY, hm830_cb);
}
}  // namespace

intptr_t HM830_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, NRF24_Stop);
}

// SLT (Tactic, Anylink) and the toy quads on its air format (Q100, Q200,
// MR100) on the nRF24L01: every frame the transmitter hops to the next of 15
// channels and sends its packet three times; during the bind frames at each
// start two bind packets follow on the bind address and channel.
//
// Air format (250 kbit/s; 4-byte address = transmitter id; CRC 2 bytes; no
// acknowledgement).  Channels 1..4 are 10-bit (0..1023), the others 8-bit:
//   "V1" (7 bytes)      bytes 0..3 the low bytes of channels 1..4, byte 4
//                       their top two bits (channel 1 in bits 0..1),
//                       bytes 5..6 channels 5..6
//   "V2" (11 bytes)     as V1, bytes 7..10 channels 7..10
//   "Q100", "Q200",     as V1, byte 7 the flags of channels 7..13 (channel 7
//   "MR100" (11 bytes)  in bit 0), bytes 8..9 0, byte 10 the format (1, 2, 3)
// Bind packet on address C3 C3 AA 55, channel 0x50: the transmitter id, and
// for all but V1 a fifth byte with the format's number (1..4).  The receiver
// derives the hop channels from the id as the transmitter does.
// Frame: hop and build, then 1 ms; three sends 1 ms (V1) or 2.042 ms (the
// others) apart; then 19 ms (V1) or 12.73 ms to the next frame, or in a bind
// frame 6.507 ms to the first bind packet, 2.112 ms to the second, 12.73 ms.
#include <cstring>

#include "common/common.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"

namespace {
enum Format : uint8_t { FORMAT_V1, FORMAT_V2, FORMAT_Q100, FORMAT_Q200, FORMAT_MR100, FORMAT_COUNT };

constexpr uint8_t BIND_ADDRESS[4] = {0xC3, 0xC3, 0xAA, 0x55};
constexpr uint8_t BIND_CHANNEL = 0x50;
constexpr uint8_t HOPS = 15;
constexpr uint8_t MAX_PACKET = 11;
constexpr uint8_t MAX_CHANNELS = 13;
constexpr uint16_t BIND_FRAMES = 100;

constexpr uint16_t SETTLE_DELAY = 50000;
constexpr uint16_t BUILD_DELAY = 1000;
constexpr uint16_t V1_PACKET_GAP = 1000;
constexpr uint16_t V2_PACKET_GAP = 2042;
constexpr uint16_t V1_FRAME_REST = 19000;
constexpr uint16_t V2_FRAME_REST = 12730;
constexpr uint16_t BIND1_DELAY = 6507;
constexpr uint16_t BIND2_DELAY = 2112;

enum class Step : uint8_t { Build, Send1, Send2, Send3, Bind1, Bind2 };

uint8_t packet[MAX_PACKET];
uint8_t packet_len;
uint8_t tx_id[4];
uint8_t hop_channels[HOPS];
uint8_t hop;
uint16_t bind_frames;
Format format;
Step step;

bool v1()
{
    return format == FORMAT_V1;
}

bool quad()
{
    return format >= FORMAT_Q100;
}

void build_packet()
{
    uint16_t sticks[4];
    for (uint8_t i = 0; i < 4; i++)
        sticks[i] = static_cast<uint16_t>(NRF24_Scale(i, 0, 1023));
    uint8_t n = NRF24_Pack10(packet, sticks, 4);
    packet[n++] = static_cast<uint8_t>(NRF24_Scale(4, 0, 255));
    packet[n++] = static_cast<uint8_t>(NRF24_Scale(5, 0, 255));
    if (v1()) {
        packet_len = n;
        return;
    }
    if (quad()) {
        uint8_t flags = 0;
        for (uint8_t ch = 6; ch < MAX_CHANNELS; ch++)
            if (PROTOCOL_ChannelOn(ch))
                flags |= static_cast<uint8_t>(1 << (ch - 6));
        packet[n++] = flags;
        packet[n++] = 0;
        packet[n++] = 0;
        packet[n++] = static_cast<uint8_t>(format - FORMAT_V2);
    } else {
        for (uint8_t ch = 6; ch < 10; ch++)
            packet[n++] = static_cast<uint8_t>(NRF24_Scale(ch, 0, 255));
    }
    packet_len = n;
}

void send_bind_packet()
{
    uint8_t bind[5];
    memcpy(bind, tx_id, sizeof(tx_id));
    bind[4] = static_cast<uint8_t>(format);
    NRF24_SendOn(BIND_CHANNEL, bind, v1() ? 4 : 5);
}

uint16_t packet_gap()
{
    return v1() ? V1_PACKET_GAP : V2_PACKET_GAP;
}

uint16_t slt_cb()
{
    switch (step) {
        case Step::Build:
            NRF24_TrackPower();
            NRF24L01_SetChannel(hop_channels[hop]);
            hop = static_cast<uint8_t>((hop + 1) % HOPS);
            build_packet();
            step = Step::Send1;
            return BUILD_DELAY;
        case Step::Send1:
        case Step::Send2:
            NRF24_Send(packet, packet_len);
            step = step == Step::Send1 ? Step::Send2 : Step::Send3;
            return packet_gap();
        case Step::Send3:
            NRF24_Send(packet, packet_len);
            if (bind_frames) {
                step = Step::Bind1;
                return BIND1_DELAY;
            }
            step = Step::Build;
            return v1() ? V1_FRAME_REST : V2_FRAME_REST;
        case Step::Bind1:
            NRF24L01_SetTxAddr(BIND_ADDRESS, sizeof(BIND_ADDRESS));
            send_bind_packet();
            step = Step::Bind2;
            return BIND2_DELAY;
        case Step::Bind2:
            send_bind_packet();
            NRF24L01_SetTxAddr(tx_id, sizeof(tx_id));
            if (--bind_frames == 0)
                PROTOCOL_SetBindState(0);
            step = Step::Build;
            return V2_FRAME_REST;
    }
    step = Step::Build;
    return BUILD_DELAY;
}

void initialize(bool)
{
    CLOCK_StopTimer();
    format = static_cast<Format>(PROTOCOL_ListOption(0, FORMAT_COUNT));
    uint32_t seed = NRF24_IdSeed(PROTOCOL_SLT);
    NRF24_IdBytes(&seed, tx_id, sizeof(tx_id));
    PROTOCOL_HopChannels(&seed, hop_channels, HOPS, 3, 75);
    NRF24_Setup({4, NRF24L01_BR_250K, 2, MAX_PACKET, false, 0, false});
    NRF24L01_SetTxAddr(tx_id, sizeof(tx_id));
    hop = 0;
    bind_frames = BIND_FRAMES;
    // A bind frame lasts about 25 ms.
    PROTOCOL_SetBindState(BIND_FRAMES * 25);
    step = Step::Build;
    CLOCK_StartTimer(SETTLE_DELAY, slt_cb);
}
}  // namespace

intptr_t SLT_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, NRF24_Stop);
}

// WLToys V202 (and JXD-506) on the nRF24L01: 16-byte packets every 4 ms on
// a fixed address, two packets per RF channel over 16 channels drawn from
// the transmitter id; bind packets on the receivers' 16 bind channels.
//
// Air format (1 Mbit/s, or 250 kbit/s with "250kbps"; 5-byte address
// 66 88 68 68 68; CRC 2 bytes; no acknowledgement):
//   byte  0      throttle 0..255                         (channel 3)
//   bytes 1..3   rudder, elevator, aileron: 0..127 with   (channels 4, 2, 1)
//                bit 7 set for the negative half
//   bytes 4..6   rudder, elevator, aileron trim 0..127, 64 in the middle
//                (channels 10..12; 64 when the model has fewer)
//   bytes 7..9   transmitter id
//   byte 10      0
//   byte 11      JXD-506 flags: 0x40 start/stop (ch 5), 0x80 emergency
//                (6), 0x01 camera (7), 0x02 video (8), 0x04 flip (9)
//   bytes 12..13 0
//   byte 14      V202 flags: 0x10 flip (ch 5), 0x04 lights (6), 0x08
//                camera (7), 0x01 video (8), 0x02 headless (9);
//                0xC0 in bind packets
//   byte 15      sum of bytes 0..14
// Bind packets carry the id with the sticks at 0.  The receiver follows the
// packet rate; a packet still in the chip when the next is due is polled for
// every 100 us.
#include <array>
#include <cstring>

#include "common/common.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"

namespace {
enum Opt : uint8_t { OPT_FORMAT, OPT_REBIND, OPT_250K };
enum Format : uint8_t { FORMAT_V202, FORMAT_JXD506, FORMAT_COUNT };

constexpr uint8_t ADDRESS[5] = {0x66, 0x88, 0x68, 0x68, 0x68};
constexpr uint8_t BIND_CHANNELS[16] = {0x25, 0x2A, 0x1A, 0x3C, 0x37, 0x2B, 0x2F, 0x3A,
                                       0x25, 0x2A, 0x1A, 0x3C, 0x37, 0x2B, 0x2F, 0x3A};
constexpr uint8_t PACKET_SIZE = 16;
constexpr uint8_t HOPS = 16;
constexpr uint8_t PACKETS_PER_HOP = 2;
constexpr uint16_t BIND_COUNT = 1000;  // 4 s of bind packets
constexpr uint8_t MAX_POLLS = 10;      // then the packet is given up

constexpr uint16_t SETTLE_DELAY = 50000;  // chip start-up before the first packet
constexpr uint16_t PLL_DELAY = 150;       // after the first channel is set
constexpr uint16_t POLL_DELAY = 100;
constexpr uint16_t PACKET_PERIOD = 4000;

constexpr uint8_t CH_AIL = 0, CH_ELE = 1, CH_THR = 2, CH_RUD = 3;
constexpr AuxBit V202_FLAGS[] = {{4, 0x10}, {5, 0x04}, {6, 0x08}, {7, 0x01}, {8, 0x02}};
constexpr AuxBit JXD506_FLAGS[] = {{4, 0x40}, {5, 0x80}, {6, 0x01}, {7, 0x02}, {8, 0x04}};
constexpr uint8_t BIND_FLAG = 0xC0;

enum class Step : uint8_t { Start, Send };

uint8_t packet[PACKET_SIZE];
uint8_t tx_id[3];
uint8_t hop_channels[HOPS];
uint16_t bind_counter;
uint32_t packet_count;
uint8_t polls;
Step step;

uint8_t trim(uint8_t ch)
{
    int32_t v = NRF24_Scale(ch, 0, 128);  // 64 in the middle
    return static_cast<uint8_t>(v > 127 ? 127 : v);
}

void build_packet(bool bind)
{
    memset(packet, 0, sizeof(packet));
    if (!bind) {
        packet[0] = static_cast<uint8_t>(NRF24_Scale(CH_THR, 0, 255));
        packet[1] = PROTOCOL_SignMagnitude(CH_RUD, 127);
        packet[2] = PROTOCOL_SignMagnitude(CH_ELE, 127);
        packet[3] = PROTOCOL_SignMagnitude(CH_AIL, 127);
        packet[4] = trim(9);
        packet[5] = trim(10);
        packet[6] = trim(11);
        if (PROTOCOL_ListOption(OPT_FORMAT, FORMAT_COUNT) == FORMAT_JXD506)
            packet[11] = PROTOCOL_AuxBits(JXD506_FLAGS);
        else
            packet[14] = PROTOCOL_AuxBits(V202_FLAGS);
    } else {
        packet[14] = BIND_FLAG;
    }
    memcpy(packet + 7, tx_id, sizeof(tx_id));
    packet[15] = PROTOCOL_Sum8(packet, 15);
}

uint8_t current_channel(bool bind)
{
    uint8_t hop = static_cast<uint8_t>((packet_count / PACKETS_PER_HOP) % HOPS);
    return bind ? BIND_CHANNELS[hop] : hop_channels[hop];
}

uint16_t v202_cb()
{
    const bool bind = bind_counter > 0;
    if (step == Step::Start) {
        NRF24L01_FlushTx();
        NRF24L01_SetChannel(current_channel(bind));
        step = Step::Send;
        return PLL_DELAY;
    }
    // The last packet should have left long ago; wait a little if not.
    if (packet_count > 0 && !(NRF24L01_GetStatus() & NRF24L01_TX_DS) && polls < MAX_POLLS) {
        polls++;
        return POLL_DELAY;
    }
    polls = 0;
    NRF24_TrackPower();
    if (packet_count % PACKETS_PER_HOP == 0)
        NRF24L01_SetChannel(current_channel(bind));
    build_packet(bind);
    NRF24_Send(packet, PACKET_SIZE);
    packet_count++;
    if (bind && --bind_counter == 0) {
        packet_count = 0;  // data hopping starts at its first channel
        PROTOCOL_SetBindState(0);
    }
    return PACKET_PERIOD;
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    uint32_t seed = NRF24_IdSeed(PROTOCOL_V202);
    NRF24_IdBytes(&seed, tx_id, sizeof(tx_id));
    PROTOCOL_HopChannels(&seed, hop_channels, HOPS, 0x0A, 0x49);
    const bool slow = PROTOCOL_ListOption(OPT_250K, 2) == 1;
    NRF24_Setup({5, slow ? NRF24L01_BR_250K : NRF24L01_BR_1M, 2, PACKET_SIZE, false, 0, false});
    NRF24L01_SetTxAddr(ADDRESS, sizeof(ADDRESS));
    NRF24L01_SetRxAddr(0, ADDRESS, sizeof(ADDRESS));
    packet_count = 0;
    polls = 0;
    bind_counter = bind ? BIND_COUNT : 0;
    if (bind)
        PROTOCOL_SetBindState(BIND_COUNT * PACKET_PERIOD / 1000);
    step = Step::Start;
    CLOCK_StartTimer(SETTLE_DELAY, v202_cb);
}
}  // namespace

intptr_t V202_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, NRF24_Stop, OPT_REBIND);
}

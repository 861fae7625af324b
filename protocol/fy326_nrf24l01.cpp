// FY326 and FY319 quads on the nRF24L01: a 15-byte packet every 1.5 ms,
// each on the next of five RF channels; every start binds first with 300
// bind packets on the bind address and channel, each followed 300 us later
// by a look at the chip before the next slot.
//
// Air format (250 kbit/s; 5-byte address drawn from the id, bind address
// 15 59 23 C6 29 on channel 0x17; CRC 2 bytes; no acknowledgement):
//   byte 0       flags: 0x10 flip (ch 5), 0x20 headless (6), 0x40 return
//                home (7), 0x80 calibrate (8), 0x01 expert rates (option
//                "Expert" On)
//   bytes 1..4   aileron, elevator, throttle, rudder    (channels 1..4)
//                0..200 (FY326) or 0..255 (FY319)
//   bytes 5..7   aileron, elevator, rudder trim 0..63, 32 in the middle
//                (channels 9..11)
//   bytes 8..12  the address
//   byte 13      0 (FY326) or 1 (FY319)
//   byte 14      sum of bytes 0..13
// Bind packet: 0x80, the 5 hop channels, 0 0, the address, byte 13 as
// above, the sum.
#include <cstring>

#include "common/common.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"

namespace {
enum Opt : uint8_t { OPT_FORMAT, OPT_EXPERT };
enum Format : uint8_t { FORMAT_FY326, FORMAT_FY319, FORMAT_COUNT };

constexpr uint8_t BIND_ADDRESS[5] = {0x15, 0x59, 0x23, 0xC6, 0x29};
constexpr uint8_t BIND_CHANNEL = 0x17;
constexpr uint8_t PACKET_SIZE = 15;
constexpr uint8_t HOPS = 5;
constexpr uint16_t BIND_COUNT = 300;

constexpr uint16_t FIRST_DELAY = 500;
constexpr uint16_t BIND_CHECK_DELAY = 300;
constexpr uint16_t PACKET_PERIOD = 1500;

constexpr uint8_t FIRST_TRIM = 8;
constexpr AuxBit FLAGS[] = {{4, 0x10}, {5, 0x20}, {6, 0x40}, {7, 0x80}};
constexpr uint8_t EXPERT_FLAG = 0x01;

enum class Step : uint8_t { BindSend, BindCheck, Data };

uint8_t packet[PACKET_SIZE];
uint8_t address[5];
uint8_t hop_channels[HOPS];
uint8_t hop;
uint16_t bind_counter;
Format format;
Step step;

void build_packet(bool bind)
{
    memset(packet, 0, sizeof(packet));
    if (bind) {
        packet[0] = 0x80;
        memcpy(packet + 1, hop_channels, HOPS);
    } else {
        const int32_t top = format == FORMAT_FY319 ? 255 : 200;
        packet[0] = PROTOCOL_AuxBits(FLAGS);
        if (PROTOCOL_ListOption(OPT_EXPERT, 2) == 0)  // "On"
            packet[0] |= EXPERT_FLAG;
        for (uint8_t ch = 0; ch < 4; ch++)
            packet[1 + ch] = static_cast<uint8_t>(NRF24_Scale(ch, 0, top));
        for (uint8_t i = 0; i < 3; i++) {
            int32_t trim = NRF24_Scale(static_cast<uint8_t>(FIRST_TRIM + i), 0, 64);  // 32 in the middle
            packet[5 + i] = static_cast<uint8_t>(trim > 63 ? 63 : trim);
        }
    }
    memcpy(packet + 8, address, sizeof(address));
    packet[13] = format == FORMAT_FY319 ? 1 : 0;
    packet[14] = PROTOCOL_Sum8(packet, 14);
}

uint16_t fy326_cb()
{
    switch (step) {
        case Step::BindSend:
            build_packet(true);
            NRF24_Send(packet, PACKET_SIZE);
            step = Step::BindCheck;
            return BIND_CHECK_DELAY;
        case Step::BindCheck:
            NRF24L01_GetStatus();  // the packet is out by now; nothing answers a bind
            step = Step::BindSend;
            if (--bind_counter == 0) {
                NRF24L01_SetTxAddr(address, sizeof(address));
                PROTOCOL_SetBindState(0);
                step = Step::Data;
            }
            return PACKET_PERIOD;
        case Step::Data:
            NRF24_TrackPower();
            NRF24L01_SetChannel(hop_channels[hop]);
            hop = static_cast<uint8_t>((hop + 1) % HOPS);
            build_packet(false);
            NRF24_Send(packet, PACKET_SIZE);
            return PACKET_PERIOD;
    }
    return PACKET_PERIOD;
}

void initialize(bool)
{
    CLOCK_StopTimer();
    format = static_cast<Format>(PROTOCOL_ListOption(OPT_FORMAT, FORMAT_COUNT));
    uint32_t seed = NRF24_IdSeed(PROTOCOL_FY326);
    NRF24_IdBytes(&seed, address, sizeof(address));
    PROTOCOL_HopChannels(&seed, hop_channels, HOPS, 0x10, 0x4F);
    NRF24_Setup({5, NRF24L01_BR_250K, 2, PACKET_SIZE, false, 0, false});
    NRF24L01_SetTxAddr(BIND_ADDRESS, sizeof(BIND_ADDRESS));
    NRF24L01_SetChannel(BIND_CHANNEL);
    hop = 0;
    bind_counter = BIND_COUNT;
    PROTOCOL_SetBindState(BIND_COUNT * (BIND_CHECK_DELAY + PACKET_PERIOD) / 1000);
    step = Step::BindSend;
    CLOCK_StartTimer(FIRST_DELAY, fy326_cb);
}
}  // namespace

intptr_t FY326_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, NRF24_Stop);
}

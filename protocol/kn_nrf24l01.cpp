// KN helicopters (WLToys V9x9 series, Feilun FX0xx) on the nRF24L01: a
// 16-byte packet every 1 ms, each on the next of four RF channels; a bind
// sends 1000 bind packets over four bind channels first.
//
// Air format (250 kbit/s, or 1 Mbit/s with "1Mbps"; 5-byte address = 4 id
// bytes and 0x4B, bind address 4B 4E 44 5A 4B ("KNDZK"); CRC 2 bytes; no
// acknowledgement):
//   bytes 0..7   throttle, aileron, elevator, rudder     (channels 1..4)
//                as 10-bit values 0..1023, high byte first
//   bytes 8..10  aileron, elevator, rudder trim 0..200, 100 in the middle:
//                channels 9..11, or with "DynTrim" the stick positions
//                (channels 2..4)
//   byte 11      flags, WLToys: 0x01 dual rate (ch 5), 0x02 throttle hold
//                (6), 0x04 idle up (7), 0x40 3D mode (8); Feilun: 0x10,
//                0x20, 0x40, 0x80
//   byte 12      the hop index 0..3
//   bytes 13..15 0
// Bind packet: "KNDZ", the 4 id bytes, the 4 hop channels, the format (0
// WLToys, 1 Feilun), 0 0 0.
#include <cstring>

#include "common/common.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"

namespace {
enum Opt : uint8_t { OPT_REBIND, OPT_1MBPS, OPT_FORMAT, OPT_DYNTRIM };
enum Format : uint8_t { FORMAT_WLTOYS, FORMAT_FEILUN, FORMAT_COUNT };

constexpr uint8_t BIND_ADDRESS[5] = {'K', 'N', 'D', 'Z', 'K'};
constexpr uint8_t BIND_CHANNELS[4] = {0x0A, 0x1E, 0x32, 0x46};
constexpr uint8_t ADDRESS_TAIL = 0x4B;
constexpr uint8_t PACKET_SIZE = 16;
constexpr uint8_t HOPS = 4;
constexpr uint16_t BIND_COUNT = 1000;

constexpr uint16_t FIRST_DELAY = 10000;
constexpr uint16_t PACKET_PERIOD = 1000;

constexpr uint8_t CH_THR = 0, CH_AIL = 1, CH_ELE = 2, CH_RUD = 3;
constexpr uint8_t CH_TRIM_AIL = 8;
constexpr AuxBit WLTOYS_FLAGS[] = {{4, 0x01}, {5, 0x02}, {6, 0x04}, {7, 0x40}};
constexpr AuxBit FEILUN_FLAGS[] = {{4, 0x10}, {5, 0x20}, {6, 0x40}, {7, 0x80}};

uint8_t packet[PACKET_SIZE];
uint8_t address[5];
uint8_t hop_channels[HOPS];
uint8_t hop;
uint16_t bind_counter;
Format format;
bool dyn_trim;

void put10(uint8_t *p, uint8_t ch)
{
    int32_t v = NRF24_Scale(ch, 0, 1023);
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void build_bind_packet()
{
    memcpy(packet, BIND_ADDRESS, 4);
    memcpy(packet + 4, address, 4);
    memcpy(packet + 8, hop_channels, HOPS);
    packet[12] = format;
    packet[13] = packet[14] = packet[15] = 0;
}

void build_data_packet()
{
    put10(packet + 0, CH_THR);
    put10(packet + 2, CH_AIL);
    put10(packet + 4, CH_ELE);
    put10(packet + 6, CH_RUD);
    for (uint8_t i = 0; i < 3; i++) {
        uint8_t src = dyn_trim ? static_cast<uint8_t>(CH_AIL + i) : static_cast<uint8_t>(CH_TRIM_AIL + i);
        packet[8 + i] = static_cast<uint8_t>(NRF24_Scale(src, 0, 200));
    }
    packet[11] = PROTOCOL_AuxBits(format == FORMAT_FEILUN ? std::span<const AuxBit>(FEILUN_FLAGS)
                                                          : std::span<const AuxBit>(WLTOYS_FLAGS));
    packet[12] = hop;
    packet[13] = packet[14] = packet[15] = 0;
}

uint16_t kn_cb()
{
    NRF24_TrackPower();
    const bool bind = bind_counter > 0;
    NRF24L01_SetChannel(bind ? BIND_CHANNELS[hop] : hop_channels[hop]);
    if (bind)
        build_bind_packet();
    else
        build_data_packet();
    NRF24_Send(packet, PACKET_SIZE);
    hop = static_cast<uint8_t>((hop + 1) % HOPS);
    if (bind && --bind_counter == 0) {
        NRF24L01_SetTxAddr(address, sizeof(address));
        hop = 0;
        PROTOCOL_SetBindState(0);
    }
    return PACKET_PERIOD;
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    format = static_cast<Format>(PROTOCOL_ListOption(OPT_FORMAT, FORMAT_COUNT));
    dyn_trim = PROTOCOL_ListOption(OPT_DYNTRIM, 2) == 1;
    uint32_t seed = NRF24_IdSeed(PROTOCOL_KN);
    NRF24_IdBytes(&seed, address, 4);
    address[4] = ADDRESS_TAIL;
    PROTOCOL_HopChannels(&seed, hop_channels, HOPS, 0x08, 0x4A);
    const bool fast = PROTOCOL_ListOption(OPT_1MBPS, 2) == 1;
    NRF24_Setup({5, fast ? NRF24L01_BR_1M : NRF24L01_BR_250K, 2, PACKET_SIZE, false, 0, false});
    NRF24L01_SetTxAddr(bind ? BIND_ADDRESS : address, 5);
    hop = 0;
    bind_counter = bind ? BIND_COUNT : 0;
    if (bind)
        PROTOCOL_SetBindState(BIND_COUNT * PACKET_PERIOD / 1000);
    CLOCK_StartTimer(FIRST_DELAY, kn_cb);
}
}  // namespace

intptr_t KN_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, NRF24_Stop, OPT_REBIND);
}

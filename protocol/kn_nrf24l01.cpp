// KN helicopters (WLToys V9x9 series, Feilun FX0xx) on the nRF24L01, in
// the KN receivers' own format: a 16-byte packet every 1 ms, each on the
// next of four RF channels; a bind sends 1000 bind packets first.  The
// receivers keep no binding across power-up: such a model needs "Re-bind"
// or a Bind press at every start.
//
// Link: CRC 2 bytes; 5-byte address; 16-byte static payload; no
// acknowledgement.  Bind always at 1 Mbit/s on channel 0x53 to address
// 4B 4E 44 5A 4B ("KNDZK", register order); data at 250 kbit/s, or 1 Mbit/s
// with "1Mbps", to address a0 a1 a2 a3 4B (a0..a3 the id).  The first hop
// channel is 0x00: an unbound receiver takes the bind packet on its all-zero
// hop list and waits on RF channel 0 for the first data packet.
//
// | byte   | bind packet                   | data packet (TAERG)                 |
// |--------|-------------------------------|-------------------------------------|
// | 0..3   | "KNDZ" (4B 4E 44 5A)          | throttle, aileron (channels 1, 2)   |
// | 4..7   | id a0..a3                     | elevator, rudder (channels 3, 4):   |
// |        |                               | 10 bits u = (v + 10000) x 1023 /    |
// |        |                               | 20000, high byte first              |
// | 8..11  | the 4 hop channels, in order  | 8..10: aileron, elevator, rudder    |
// |        |                               | trim 0..200, 100 centre: channels   |
// |        |                               | 9..11, or with "DynTrim" the sticks |
// |        |                               | (channels 2..4); 11: 0              |
// | 12     | format (0 WLToys, 1 Feilun)   | flags, WLToys: 0x01 dual rate (ch   |
// |        |                               | 5), 0x02 throttle hold (6), 0x04    |
// |        |                               | idle up (7), 0x40 3D (8); Feilun:   |
// |        |                               | 0x10, 0x20, 0x40, 0x80              |
// | 13, 14 | 0                             | 0                                   |
// | 15     | 0x01: data at 1 Mbit/s, else 0| 0                                   |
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
constexpr uint8_t BIND_CHANNEL = 0x53;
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
bool fast;  // data at 1 Mbit/s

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
    packet[13] = packet[14] = 0;
    packet[15] = fast ? 0x01 : 0x00;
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
    packet[11] = 0;
    packet[12] = PROTOCOL_AuxBits(format == FORMAT_FEILUN ? std::span<const AuxBit>(FEILUN_FLAGS)
                                                          : std::span<const AuxBit>(WLTOYS_FLAGS));
    packet[13] = packet[14] = packet[15] = 0;
}

void use_data_link()
{
    NRF24L01_SetBitrate(fast ? NRF24L01_BR_1M : NRF24L01_BR_250K);
    NRF24L01_SetTxAddr(address, sizeof(address));
    hop = 0;
    PROTOCOL_SetBindState(0);
}

uint16_t kn_cb()
{
    NRF24_TrackPower();
    const bool bind = bind_counter > 0;
    if (bind) {
        build_bind_packet();
        NRF24_Send(packet, PACKET_SIZE);
        if (--bind_counter == 0)
            use_data_link();
        return PACKET_PERIOD;
    }
    NRF24L01_SetChannel(hop_channels[hop]);
    build_data_packet();
    NRF24_Send(packet, PACKET_SIZE);
    hop = static_cast<uint8_t>((hop + 1) % HOPS);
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
    hop_channels[0] = 0x00;
    PROTOCOL_HopChannels(&seed, hop_channels + 1, HOPS - 1, 0x08, 0x4A);
    fast = PROTOCOL_ListOption(OPT_1MBPS, 2) == 1;
    NRF24_Setup({5, bind || fast ? NRF24L01_BR_1M : NRF24L01_BR_250K, 2, PACKET_SIZE, false, 0, false});
    NRF24L01_SetTxAddr(bind ? BIND_ADDRESS : address, 5);
    if (bind)
        NRF24L01_SetChannel(BIND_CHANNEL);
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

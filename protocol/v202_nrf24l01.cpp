// WLToys V202 (and JXD-506) on the nRF24L01, in the V202 receivers' own
// format: 16-byte packets every 4 ms on one fixed address, two packets per
// RF channel, walking a table of 16 channels chosen by the transmitter id;
// bind packets on the receivers' 16 bind channels.  The receivers keep no
// binding across power-up: such a model needs "Re-bind" or a Bind press at
// every start.
//
// Link: 1 Mbit/s ("250kbps" Yes: 250 kbit/s); address 66 88 68 68 68
// (register order) for bind and data; CRC 2 bytes; 16-byte static payload;
// no acknowledgement.
//
// | byte   | data packet                                                   |
// |--------|---------------------------------------------------------------|
// | 0      | throttle 0..255 (channel 3)                                   |
// | 1      | rudder (channel 4)    m = |v| x 127 / 10000; v > 0: 0x80 | m, |
// | 2      | elevator (channel 2)  else m (bit 7 set: the 2000-us side)    |
// | 3      | aileron (channel 1)                                           |
// | 4, 5   | trims, 64 (not read by the receivers)                         |
// | 6      | trim from channel 12, 0..127, 64 centre                       |
// | 7..9   | transmitter id                                                |
// | 10     | V202: 0x02 channel 9, 0x08 channel 10, 0x20 channel 11        |
// | 11     | JXD-506: 0x40 ch 5, 0x80 ch 6, 0x01 ch 7, 0x02 ch 8, 0x04 ch 9 |
// | 12, 13 | 0                                                             |
// | 14     | V202: 0x10 ch 5, 0x04 ch 6, 0x01 ch 7, 0x02 ch 8;             |
// |        | 0xC0 (bits 7 and 6 both set) only in bind packets             |
// | 15     | 8-bit sum of bytes 0..14                                      |
//
// Bind packet: bytes 7..9 the id, byte 14 0xC0, the sum in 15, zeros else;
// on the bind channels 27 1B 39 28 24 22 2E 36 19 21 29 14 1E 12 2D 18.
// Data channels: s = id0 + id1 + id2 (8 bits); row s & 3 of CHANNEL_ROWS,
// each entry plus (s >> 2) & 7, and 3 less where that ends in a 0 nibble.
// A packet still in the chip when the next is due is polled for every
// 100 us.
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
// The receivers' channel table; row 0 also serves as the bind channels.
constexpr uint8_t CHANNEL_ROWS[4][16] = {
    {0x27, 0x1B, 0x39, 0x28, 0x24, 0x22, 0x2E, 0x36, 0x19, 0x21, 0x29, 0x14, 0x1E, 0x12, 0x2D, 0x18},
    {0x2E, 0x33, 0x25, 0x38, 0x19, 0x12, 0x18, 0x16, 0x2A, 0x1C, 0x1F, 0x37, 0x2F, 0x23, 0x34, 0x10},
    {0x11, 0x1A, 0x35, 0x24, 0x28, 0x18, 0x25, 0x2A, 0x32, 0x2C, 0x14, 0x27, 0x36, 0x34, 0x1C, 0x17},
    {0x22, 0x27, 0x17, 0x39, 0x34, 0x28, 0x2B, 0x1D, 0x18, 0x2A, 0x21, 0x38, 0x10, 0x26, 0x20, 0x1F},
};
constexpr const uint8_t *BIND_CHANNELS = CHANNEL_ROWS[0];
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
constexpr uint8_t CH_TRIM = 11;
constexpr AuxBit V202_FLAGS[] = {{4, 0x10}, {5, 0x04}, {6, 0x01}, {7, 0x02}};
constexpr AuxBit V202_FLAGS2[] = {{8, 0x02}, {9, 0x08}, {10, 0x20}};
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

// Positive values set bit 7: the receivers read 0x80 | m as 1500 + m.
uint8_t stick(uint8_t ch)
{
    const int32_t v = NRF24_Signed(ch, 127);
    return static_cast<uint8_t>(v > 0 ? 0x80 | v : -v);
}

void make_hops()
{
    const uint8_t sum = static_cast<uint8_t>(tx_id[0] + tx_id[1] + tx_id[2]);
    const uint8_t *row = CHANNEL_ROWS[sum & 3];
    const uint8_t inc = (sum >> 2) & 7;
    for (uint8_t i = 0; i < HOPS; i++) {
        uint8_t c = static_cast<uint8_t>(row[i] + inc);
        hop_channels[i] = (c & 0x0F) == 0 ? static_cast<uint8_t>(c - 3) : c;
    }
}

void build_packet(bool bind)
{
    memset(packet, 0, sizeof(packet));
    if (!bind) {
        packet[0] = static_cast<uint8_t>(NRF24_Scale(CH_THR, 0, 255));
        packet[1] = stick(CH_RUD);
        packet[2] = stick(CH_ELE);
        packet[3] = stick(CH_AIL);
        packet[4] = packet[5] = 64;
        packet[6] = trim(CH_TRIM);
        if (PROTOCOL_ListOption(OPT_FORMAT, FORMAT_COUNT) == FORMAT_JXD506) {
            packet[11] = PROTOCOL_AuxBits(JXD506_FLAGS);
        } else {
            packet[10] = PROTOCOL_AuxBits(V202_FLAGS2);
            packet[14] = PROTOCOL_AuxBits(V202_FLAGS);
        }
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
    make_hops();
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

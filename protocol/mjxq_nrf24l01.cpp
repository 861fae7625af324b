// MJXq on the nRF24L01: the MJX X600/X800 family, the WLToys WLH08, the
// Eachine H26D/H26WH and the E010 and Phoenix quadcopters.  WLH08 speaks
// plain nRF24L01 packets, the others XN297 packets.  Binds at every start,
// hopping over four bind channels on a fixed address, then hops over four
// channels from the transmitter id on an address made of it.
//
// The timer runs every 150: a packet goes out every 26 slots (3900), later
// while the chip has not reported the last one sent (TX_DS), but never more
// than 52 slots after it; every slot reads the chip's status.
//
// After the publicly described MJX air format: 16-byte packets with throttle,
// rudder, elevator and aileron bytes (sign and magnitude), trims centred at
// 0x40, three id bytes, flags, 0xC0 in byte 14 while binding, and an 8-bit
// sum at the end; H26D at 250 kbit/s, the rest at 1 Mbit/s.  The bind
// addresses (6D 6A 77 77 77, WLH08 6D 6A 73 73 73), the flag bits, the
// channel rules and the 150 slots are our own.
//
// | byte   | content                                        |
// |--------|------------------------------------------------|
// | 0      | throttle 0..255                                |
// | 1      | rudder: magnitude 0..127, bit 7 left           |
// | 2      | elevator: magnitude 0..127, bit 7 down         |
// | 3      | aileron: magnitude 0..127, bit 7 left          |
// | 4..6   | trims 0x40 (elevator, aileron, rudder)         |
// | 7..9   | transmitter id                                 |
// | 10     | flags: channels 5..12 in bits 0..7             |
// | 11..13 | 0                                              |
// | 14     | 0xC0 bind, 0x00 data                           |
// | 15     | 8-bit sum of bytes 0..14                       |
//
// Bind: 300 bind packets on 0A 1E 32 46 in turn.  Data channels: the bands
// 0x0A / 0x1E / 0x32 / 0x46 + nibble k of the id.  Data address: the id's
// three bytes, then bytes 3 and 4 of the bind address.
#include <cstring>

#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

// clang-format off
const char *const mjxq_opts[] = {
    "Format", "WLH08", "X600", "X800", "H26D", "H26WH", "E010", "Phoenix", nullptr,
    nullptr};
// clang-format on

namespace {
enum Format : uint8_t { WLH08, X600, X800, H26D, H26WH, E010, PHOENIX, FORMATS };

constexpr uint8_t BIND_ADDRESS[5] = {0x6D, 0x6A, 0x77, 0x77, 0x77};
constexpr uint8_t BIND_ADDRESS_WLH08[5] = {0x6D, 0x6A, 0x73, 0x73, 0x73};
constexpr uint8_t BANDS[4] = {0x0A, 0x1E, 0x32, 0x46};
constexpr uint16_t SLOT = 150;
constexpr uint8_t SLOTS_PER_PACKET = 26;
constexpr uint16_t BIND_PACKETS = 300;
constexpr uint8_t TRIM_CENTRE = 0x40;

uint8_t packet[16];
uint8_t txid[3];
uint8_t data_addr[5];
uint8_t bind_index;
uint8_t slot;  // slots since the last packet
bool pending;  // the last packet not yet reported sent
XncHopper hop;

void build(bool bind)
{
    memset(packet, 0, sizeof(packet));
    packet[0] = static_cast<uint8_t>(NRF24_Scale(2, 0, 255));
    packet[1] = PROTOCOL_SignMagnitude(3, 127);
    packet[2] = PROTOCOL_SignMagnitude(1, 127);
    packet[3] = PROTOCOL_SignMagnitude(0, 127);
    packet[4] = packet[5] = packet[6] = TRIM_CENTRE;
    memcpy(packet + 7, txid, 3);
    packet[10] = XNC_Flags(4, 8);
    packet[14] = bind ? 0xC0 : 0x00;
    packet[15] = PROTOCOL_Sum8(packet, 15);
    if (bind) {
        hop.bind_channel = BANDS[bind_index];
        bind_index = (bind_index + 1) & 3;
    }
}

uint16_t mjxq_cb()
{
    if (NRF24L01_GetStatus() & NRF24L01_TX_DS)
        pending = false;
    slot++;
    if (slot < SLOTS_PER_PACKET || (pending && slot < 2 * SLOTS_PER_PACKET))
        return SLOT;
    slot = 0;
    pending = true;
    XNC_SendNext(hop, packet, build);
    return SLOT;
}

void start(bool)
{
    const Format format = static_cast<Format>(PROTOCOL_ListOption(0, FORMATS));
    const bool wlh08 = format == WLH08;
    const uint8_t rate = format == H26D ? NRF24L01_BR_250K : NRF24L01_BR_1M;
    XNC_Setup({wlh08 ? Air::Nrf : Air::Xn297, rate, 5, sizeof(packet)});
    XNC_Identity(txid, sizeof(txid));
    const uint8_t *bind_addr = wlh08 ? BIND_ADDRESS_WLH08 : BIND_ADDRESS;
    memcpy(data_addr, txid, 3);
    data_addr[3] = bind_addr[3];
    data_addr[4] = bind_addr[4];
    XNC_NibbleHopper(hop, txid, BANDS, 4, 0, data_addr);
    bind_index = 0;
    // The first packet goes out in the first slot.
    slot = SLOTS_PER_PACKET - 1;
    pending = false;
    XNC_Begin(hop, bind_addr, BIND_PACKETS, mjxq_cb, BIND_PACKETS * SLOT * SLOTS_PER_PACKET / 1000);
}
}  // namespace

intptr_t MJXq_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

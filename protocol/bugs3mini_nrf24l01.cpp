// Bugs3Mini on the nRF24L01 with XN297 packets: the MJX Bugs 3 Mini and
// Bugs 3H.  Binds only on request: bind packets on a fixed address and
// channel, each followed by a receive window in which the receiver answers
// with its id; the id is stored in the "RX Id" option, so a normal start
// talks to the bound receiver at once.  Data goes to an address made of
// both ids, hopping over four channels from the transmitter id; every
// fourth data packet asks the receiver for telemetry (battery voltage and
// signal strength, stored under the FrSky value numbers).
//
// Known and followed: XN297 packets, a receiver id learnt at bind, battery
// and signal telemetry.  The 16-byte layouts, addresses, channels and the
// 1 Mbit/s rate are our own plain design.
//
// Bind packet (0xB1) and the receiver's answer (0xB2):
// | byte   | bind packet                  | answer                       |
// |--------|------------------------------|------------------------------|
// | 0      | 0xB1                         | 0xB2                         |
// | 1..4   | transmitter id               | transmitter id               |
// | 5..8   | the four data channels       | 5, 6: receiver id, low first |
// | 9      | format: 0 Mini, 1 3H         | 0                            |
// | 10..14 | 0                            | 0                            |
// | 15     | 8-bit sum of bytes 0..14     | 8-bit sum of bytes 0..14     |
//
// Data packet:
// | byte   | content                                                   |
// |--------|-----------------------------------------------------------|
// | 0      | 0xB3                                                      |
// | 1, 2   | receiver id, low byte first                               |
// | 3..10  | aileron, elevator, throttle, rudder: 0..1000, low byte first |
// | 11     | flags: channels 5..10 in bits 0..5                        |
// | 12     | 1: answer with telemetry                                  |
// | 13     | format: 0 Mini, 1 3H                                      |
// | 14     | 0                                                         |
// | 15     | 8-bit sum of bytes 0..14                                  |
//
// Telemetry from the receiver:
// | byte   | content                                                   |
// |--------|-----------------------------------------------------------|
// | 0      | 0xB4                                                      |
// | 1, 2   | receiver id, low byte first                               |
// | 3, 4   | battery, 10 mV steps, low byte first                      |
// | 5      | RSSI                                                      |
// | 6..14  | 0                                                         |
// | 15     | 8-bit sum of bytes 0..14                                  |
//
// Hosts without a radio play recorded telemetry frames of a Bugs 3 Mini in
// flight (battery running down, signal fading and back) in place of the
// answer; the receiver id and the sum are filled in as each is taken.
//
// Timing: a bind packet or a data packet that asks for telemetry is
// followed 2000 later by a receive window of 4840; the other data packets
// are 6840 apart.  At most 300 bind packets.  Bind address 42 75 67 33 4D
// on channel 0x1A; data address: id[0..2], then the receiver id low first;
// data channels: the bands 0x0C / 0x1E / 0x30 / 0x42 + nibble k of the id.
#include <cstring>

#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

// clang-format off
const char *const bugs3mini_opts[] = {
    "Format", "Bugs3 Mini", "Bugs 3H", nullptr,
    "RX Id", "-32768", "32767", "1", nullptr,
    nullptr};
// clang-format on

namespace {
enum Opt : uint8_t { OPT_FORMAT, OPT_RXID };
enum Kind : uint8_t { BIND = 0xB1, ANSWER = 0xB2, DATA = 0xB3, TELEMETRY = 0xB4 };

constexpr uint8_t BIND_ADDRESS[5] = {0x42, 0x75, 0x67, 0x33, 0x4D};
constexpr uint8_t BIND_CHANNEL = 0x1A;
constexpr uint8_t BANDS[4] = {0x0C, 0x1E, 0x30, 0x42};
constexpr uint16_t SEND_DELAY = 2000, WINDOW = 4840, FRAME = 6840;
constexpr uint16_t BIND_PACKETS = 300;
constexpr uint8_t LEN = 16;

uint8_t packet[LEN];
uint8_t txid[4];
uint16_t rxid;
uint8_t data_addr[5];
uint8_t format;
uint8_t count;  // data packets sent
uint8_t recorded_next;

// Battery (10 mV steps, low byte first) and RSSI, bytes 3..5.
constexpr uint8_t recorded[][3] = {{0x9A, 0x01, 92}, {0x96, 0x01, 90}, {0x92, 0x01, 71}, {0x8C, 0x01, 88}};
bool ask;  // this data packet asks for telemetry
XncWindow step;
XncHopper hop;

bool well_formed(const uint8_t *rx, uint8_t kind)
{
    return rx[0] == kind && rx[LEN - 1] == PROTOCOL_Sum8(rx, LEN - 1);
}

void set_data_address()
{
    memcpy(data_addr, txid, 3);
    data_addr[3] = static_cast<uint8_t>(rxid);
    data_addr[4] = static_cast<uint8_t>(rxid >> 8);
}

void build(bool bind)
{
    memset(packet, 0, sizeof(packet));
    if (bind) {
        packet[0] = BIND;
        memcpy(packet + 1, txid, 4);
        memcpy(packet + 5, hop.channels, 4);
        packet[9] = format;
    } else {
        packet[0] = DATA;
        XNC_Put16(packet + 1, rxid);
        for (uint8_t ch = 0; ch < 4; ch++)
            XNC_Put16(packet + 3 + 2 * ch, static_cast<uint16_t>(NRF24_Scale(ch, 0, 1000)));
        packet[11] = XNC_Flags(4, 6);
        packet[12] = ask ? 1 : 0;
        packet[13] = format;
    }
    packet[LEN - 1] = PROTOCOL_Sum8(packet, LEN - 1);
}

bool answer(const uint8_t *rx)
{
    if (!well_formed(rx, ANSWER) || memcmp(rx + 1, txid, 4) != 0)
        return false;
    rxid = static_cast<uint16_t>(rx[5] | rx[6] << 8);
    Model.proto_opts[OPT_RXID] = static_cast<int16_t>(rxid);
    set_data_address();
    return true;
}

void play(uint8_t *rx)
{
    XNC_PlayRecorded(rx, LEN, TELEMETRY, rxid, recorded, &recorded_next);
}

void telemetry(const uint8_t *rx)
{
    if (!XNC_IsTelemetryPacket(rx, LEN, TELEMETRY, rxid))
        return;
    TELEMETRY_Store(TELEM_FRSKY_VOLT1, rx[3] | rx[4] << 8);
    TELEMETRY_Store(TELEM_FRSKY_RSSI, rx[5]);
}

uint16_t bugs3mini_cb()
{
    if (uint16_t d = XNC_BindStep(hop, packet, build, answer, SEND_DELAY, WINDOW))
        return d;
    if (uint16_t d = XNC_TelemetryWindow(step, WINDOW, play, telemetry))
        return d;
    ask = (count++ & 3) == 0;
    XNC_SendNext(hop, packet, build);
    if (!ask)
        return FRAME;
    step = XncWindow::Listen;
    return SEND_DELAY;
}

void start(bool bind)
{
    format = PROTOCOL_ListOption(OPT_FORMAT, 2);
    rxid = static_cast<uint16_t>(Model.proto_opts[OPT_RXID]);
    XNC_Setup({Air::Xn297, NRF24L01_BR_1M, 5, LEN});
    XNC_Identity(txid, sizeof(txid));
    set_data_address();
    XNC_NibbleHopper(hop, txid, BANDS, 4, BIND_CHANNEL, data_addr);
    count = 0;
    recorded_next = 0;
    step = XncWindow::Send;
    XNC_Begin(hop, bind ? BIND_ADDRESS : data_addr, bind ? BIND_PACKETS : 0, bugs3mini_cb,
              bind ? BIND_PACKETS * FRAME / 1000 : 0);
}
}  // namespace

intptr_t BUGS3MINI_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

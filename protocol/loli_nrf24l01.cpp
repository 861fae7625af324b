// LOLI on the nRF24L01: the LOLI3 receiver, whose eight outputs are each set
// by an option to a servo, a switch, a PWM output or (outputs 1 and 5) a
// PPM or SBUS stream.  Plain nRF24L01 packets.  Binds only on request: bind
// packets on a fixed address and channel; then data to the transmitter-id
// address, hopping over four channels that the bind packet names, each
// data packet followed by a receive window for the receiver's telemetry
// (its battery, an external voltage and the signal strength, stored under
// the FrSky value numbers).  After a start and whenever the options change,
// five set-up packets tell the receiver the outputs' modes.
//
// Nothing of the LOLI3's air format was at hand: the layout below is our
// own plain design on the nRF24L01 at 250 kbit/s with its 2-byte CRC.
//
// Bind packet:
// | byte   | content                                          |
// |--------|--------------------------------------------------|
// | 0      | 0x03                                             |
// | 1..5   | transmitter id (the data address)                |
// | 6..9   | the four data channels                           |
// | 10..14 | 0                                                |
// | 15     | 8-bit sum of bytes 0..14                         |
//
// Data packet (0x01) and set-up packet (0x02):
// | byte   | data                          | set-up                         |
// |--------|-------------------------------|--------------------------------|
// | 0      | 0x01                          | 0x02                           |
// | 1..11  | channels 1..8, 11 bits each (0..2047), channel 1 in the lowest bits of byte 1 | 1..8: mode of outputs 1..8
// (the option's value index), 9..11: 0 | | 12     | 0                             | 0                              | |
// 13, 14 | id[0], id[1]                  | id[0], id[1]                   | | 15     | 8-bit sum of bytes 0..14      |
// 8-bit sum of bytes 0..14       |
//
// Telemetry from the receiver:
// | byte   | content                                          |
// |--------|--------------------------------------------------|
// | 0      | 0x10                                             |
// | 1, 2   | id[0], id[1]                                     |
// | 3, 4   | its battery, 10 mV steps, low byte first         |
// | 5, 6   | the external voltage, likewise                   |
// | 7      | RSSI                                             |
// | 8..14  | 0                                                |
// | 15     | 8-bit sum of bytes 0..14                         |
//
// Hosts without a radio play recorded telemetry frames (a receiver battery
// and a flight pack running down, the signal fading and back) in place of
// the answer; the id and the sum are filled in as each is taken.
//
// A channel set to "SW" is sent as 0 (off) or 2047 (on, above 0).
// Steps: a bind packet every 2000 (400 of them, on 0x0A, address
// 4C 4F 4C 49 33); a data or set-up packet, 1000, a receive window, 9000.
// Data channels: the bands 0x10 / 0x24 / 0x38 / 0x4C + nibble k of the id.
#include <cstring>

#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

// clang-format off
const char *const loli_opts[] = {
    "Chan 1", "Servo", "SW", "PWM", "PPM", nullptr,
    "Chan 2", "Servo", "SW", "PWM", nullptr,
    "Chan 3", "Servo", "SW", nullptr,
    "Chan 4", "Servo", "SW", nullptr,
    "Chan 5", "Servo", "SW", "SBUS", nullptr,
    "Chan 6", "Servo", "SW", nullptr,
    "Chan 7", "Servo", "SW", "PWM", nullptr,
    "Chan 8", "Servo", "SW", nullptr,
    nullptr};
// clang-format on

namespace {
enum Kind : uint8_t { DATA = 0x01, SETUP = 0x02, BIND = 0x03, TELEMETRY = 0x10 };
constexpr uint8_t MODE_SW = 1;  // "SW" is the second value of every output option
constexpr uint8_t OUTPUTS = 8;
constexpr uint8_t MODES[OUTPUTS] = {4, 3, 2, 2, 3, 2, 3, 2};  // values of each option

constexpr uint8_t BIND_ADDRESS[5] = {0x4C, 0x4F, 0x4C, 0x49, 0x33};
constexpr uint8_t BIND_CHANNEL = 0x0A;
constexpr uint8_t BANDS[4] = {0x10, 0x24, 0x38, 0x4C};
constexpr uint16_t BIND_PERIOD = 2000, SEND_DELAY = 1000, WINDOW = 9000;
constexpr uint16_t BIND_PACKETS = 400;
constexpr uint8_t SETUP_PACKETS = 5;
constexpr uint8_t LEN = 16;

uint8_t packet[LEN];
uint8_t txid[5];
uint8_t modes[OUTPUTS];
uint8_t setup_left;  // set-up packets still to send
XncWindow step;
// Set by PROTO_CMD_SET_OPTIONS on the main loop, taken by the timer side.
volatile bool options_changed;
XncHopper hop;
uint8_t recorded_next;

// Receiver battery, external voltage (10 mV steps, low byte first) and
// RSSI, bytes 3..7.
constexpr uint8_t recorded[][5] = {{0xF4, 0x01, 0xA4, 0x06, 97},
                                   {0xF4, 0x01, 0x9A, 0x06, 95},
                                   {0xF2, 0x01, 0x90, 0x06, 80},
                                   {0xF2, 0x01, 0x86, 0x06, 93}};

void read_modes()
{
    for (uint8_t i = 0; i < OUTPUTS; i++)
        modes[i] = PROTOCOL_ListOption(i, MODES[i]);
}

uint16_t output(uint8_t ch)
{
    if (modes[ch] == MODE_SW)
        return PROTOCOL_ChannelOn(ch) ? 2047 : 0;
    return static_cast<uint16_t>(NRF24_Scale(ch, 0, 2047));
}

void build(bool bind)
{
    memset(packet, 0, sizeof(packet));
    if (bind) {
        packet[0] = BIND;
        memcpy(packet + 1, txid, 5);
        memcpy(packet + 6, hop.channels, 4);
    } else if (setup_left) {
        setup_left--;
        packet[0] = SETUP;
        memcpy(packet + 1, modes, OUTPUTS);
    } else {
        packet[0] = DATA;
        // 88 bits, channel 1 in the lowest bits of byte 1.
        uint32_t bits = 0;
        uint8_t n = 0, at = 1;
        for (uint8_t ch = 0; ch < OUTPUTS; ch++) {
            bits |= static_cast<uint32_t>(output(ch)) << n;
            for (n += 11; n >= 8; n -= 8, bits >>= 8)
                packet[at++] = static_cast<uint8_t>(bits);
        }
    }
    if (!bind) {
        packet[13] = txid[0];
        packet[14] = txid[1];
    }
    packet[LEN - 1] = PROTOCOL_Sum8(packet, LEN - 1);
}

void play(uint8_t *rx)
{
    XNC_PlayRecorded(rx, LEN, TELEMETRY, static_cast<uint16_t>(txid[0] | txid[1] << 8), recorded, &recorded_next);
}

void telemetry(const uint8_t *rx)
{
    if (!XNC_IsTelemetryPacket(rx, LEN, TELEMETRY, static_cast<uint16_t>(txid[0] | txid[1] << 8)))
        return;
    TELEMETRY_Store(TELEM_FRSKY_VOLT1, rx[3] | rx[4] << 8);
    TELEMETRY_Store(TELEM_FRSKY_VOLT2, rx[5] | rx[6] << 8);
    TELEMETRY_Store(TELEM_FRSKY_RSSI, rx[7]);
}

uint16_t loli_cb()
{
    if (hop.bind_left) {
        XNC_SendNext(hop, packet, build);
        return BIND_PERIOD;
    }
    if (uint16_t d = XNC_TelemetryWindow(step, WINDOW, play, telemetry))
        return d;
    if (options_changed) {
        options_changed = false;
        read_modes();
        setup_left = SETUP_PACKETS;
    }
    XNC_SendNext(hop, packet, build);
    step = XncWindow::Listen;
    return SEND_DELAY;
}

void start(bool bind)
{
    XNC_Setup({Air::Nrf, NRF24L01_BR_250K, 5, LEN});
    XNC_Identity(txid, sizeof(txid));
    XNC_NibbleHopper(hop, txid, BANDS, 4, BIND_CHANNEL, txid);
    read_modes();
    setup_left = SETUP_PACKETS;
    options_changed = false;
    step = XncWindow::Send;
    recorded_next = 0;
    XNC_Begin(hop, bind ? BIND_ADDRESS : txid, bind ? BIND_PACKETS : 0, loli_cb,
              bind ? BIND_PACKETS * BIND_PERIOD / 1000 : 0);
}
}  // namespace

intptr_t LOLI_Cmds(ProtoCmds cmd)
{
    if (cmd == PROTO_CMD_SET_OPTIONS) {
        options_changed = true;
        return 0;
    }
    return XNC_Cmds(cmd, start);
}

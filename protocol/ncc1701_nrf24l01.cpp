// NCC1701 on the nRF24L01: the Air Hogs Star Trek U.S.S. Enterprise
// NCC-1701 drone.  Plain nRF24L01 packets.  Binds at every start on a fixed
// address and channel, then sends to the transmitter-id address, hopping
// over four channels that the bind packet names; after every data packet it
// listens for the model's telemetry (battery voltage and signal strength,
// stored under the FrSky value numbers).
//
// Nothing of this toy's air format was at hand: the layout below is our own
// plain design on the nRF24L01 at 1 Mbit/s with its 2-byte CRC.
//
// Bind packet:
// | byte   | content                                  |
// |--------|------------------------------------------|
// | 0      | 0xBB                                     |
// | 1..5   | transmitter id (the data address)        |
// | 6..9   | the four data channels                   |
// | 10..14 | 0                                        |
// | 15     | 8-bit sum of bytes 0..14                 |
//
// Data packet:
// | byte   | content                                  |
// |--------|------------------------------------------|
// | 0      | 0xDD                                     |
// | 1, 2   | id[0], id[1]                             |
// | 3..10  | aileron, elevator, throttle, rudder: 1000..2000, low byte first |
// | 11     | flags: channel 5 in bit 0                |
// | 12..14 | 0                                        |
// | 15     | 8-bit sum of bytes 0..14                 |
//
// Telemetry from the model:
// | byte   | content                                  |
// |--------|------------------------------------------|
// | 0      | 0xEE                                     |
// | 1, 2   | id[0], id[1]                             |
// | 3, 4   | battery, 10 mV steps, low byte first     |
// | 5      | RSSI                                     |
// | 6..14  | 0                                        |
// | 15     | 8-bit sum of bytes 0..14                 |
//
// Hosts without a radio play recorded telemetry frames (battery running
// down, signal fading and back) in place of the answer; the id and the sum
// are filled in as each is taken.
//
// Timing: 500 bind packets 2000 apart; then each data packet is followed
// 1000 later by a receive window of 10333.  Bind address E7 E7 E7 E7 E7 on
// channel 0x04; data channels: the bands 0x08 / 0x1C / 0x30 / 0x44 +
// nibble k of the id.
#include <cstring>

#include "common/telemetry.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/xn297_common.h"

namespace {
enum Kind : uint8_t { BIND = 0xBB, DATA = 0xDD, TELEMETRY = 0xEE };

constexpr uint8_t BIND_ADDRESS[5] = {0xE7, 0xE7, 0xE7, 0xE7, 0xE7};
constexpr uint8_t BIND_CHANNEL = 0x04;
constexpr uint8_t BANDS[4] = {0x08, 0x1C, 0x30, 0x44};
constexpr uint16_t BIND_PERIOD = 2000, SEND_DELAY = 1000, WINDOW = 10333;
constexpr uint16_t BIND_PACKETS = 500;
constexpr uint8_t LEN = 16;

uint8_t packet[LEN];
uint8_t txid[5];
XncWindow step;
XncHopper hop;
uint8_t recorded_next;

// Battery (10 mV steps, low byte first) and RSSI, bytes 3..5.
constexpr uint8_t recorded[][3] = {{0xE8, 0x02, 110}, {0xE4, 0x02, 108}, {0xDF, 0x02, 84}, {0xDA, 0x02, 105}};

void build(bool bind)
{
    memset(packet, 0, sizeof(packet));
    if (bind) {
        packet[0] = BIND;
        memcpy(packet + 1, txid, 5);
        memcpy(packet + 6, hop.channels, 4);
    } else {
        packet[0] = DATA;
        packet[1] = txid[0];
        packet[2] = txid[1];
        for (uint8_t ch = 0; ch < 4; ch++)
            XNC_Put16(packet + 3 + 2 * ch, static_cast<uint16_t>(NRF24_Scale(ch, 1000, 2000)));
        packet[11] = XNC_Flags(4, 1);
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
    TELEMETRY_Store(TELEM_FRSKY_RSSI, rx[5]);
}

uint16_t ncc1701_cb()
{
    if (hop.bind_left) {
        XNC_SendNext(hop, packet, build);
        return BIND_PERIOD;
    }
    if (uint16_t d = XNC_TelemetryWindow(step, WINDOW, play, telemetry))
        return d;
    XNC_SendNext(hop, packet, build);
    step = XncWindow::Listen;
    return SEND_DELAY;
}

void start(bool)
{
    XNC_Setup({Air::Nrf, NRF24L01_BR_1M, 5, LEN});
    XNC_Identity(txid, sizeof(txid));
    XNC_NibbleHopper(hop, txid, BANDS, 4, BIND_CHANNEL, txid);
    step = XncWindow::Send;
    recorded_next = 0;
    XNC_Begin(hop, BIND_ADDRESS, BIND_PACKETS, ncc1701_cb, BIND_PACKETS * BIND_PERIOD / 1000);
}
}  // namespace

intptr_t NCC1701_Cmds(ProtoCmds cmd)
{
    return XNC_Cmds(cmd, start);
}

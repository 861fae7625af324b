// The air between the transmitter's radio chip and a receiver: packets
// with the chip settings they were sent with (channel, data rate, address
// or sync/SOP code, CRC), link faults on the way, and the receiver models
// that listen to them.  A receiver hears a packet only when its own tuning
// matches the transmitter's; its answers (telemetry, bind replies) go back
// the same way and are heard by the transmitter's chip while it receives.
#pragma once

#include <cstdint>

enum AirChip : uint8_t { AIR_CYRF = 0, AIR_A7105 = 1, AIR_CC2500 = 2, AIR_NRF24 = 3 };

// What both ends must agree on to hear each other.  The meaning of the
// fields follows the chip:
//  - CYRF6936: rate = data mode (TX_CFG bits 3-4), addr = SOP code (8),
//    code = data code (16), crc_seed.
//  - A7105: rate = DATA_RATE register, addr = the 4-byte id.
//  - CC2500: rate = modem word (MDMCFG4 low nibble, MDMCFG3, MDMCFG2),
//    addr = sync word (2), carrier (FREQ2..0, 3) and offset (FSCTRL0).
//  - nRF24L01: rate = 0 (1 Mbit/s), 1 (2 Mbit/s) or 2 (250 kbit/s), addr in
//    air order (first byte on the air first).
// crc_len 0 means no CRC on the air.
struct AirTune {
    uint8_t chip;
    uint8_t channel;
    uint32_t rate;
    uint8_t addr_len;
    uint8_t addr[8];
    uint8_t code[16];
    uint16_t crc_seed;
    uint8_t crc_len;
};

constexpr int AIR_MAX_PAYLOAD = 64;

struct AirPacket {
    uint64_t t_us;    // start on the air
    uint32_t air_us;  // time on the air
    AirTune tune;
    uint8_t len;
    uint8_t data[AIR_MAX_PAYLOAD];
    uint16_t crc;  // as computed by the sender's chip over what it sent
    uint8_t rssi;  // at the far end, 0..100
};

// Whether a radio tuned to `t` hears `p`: same chip kind, channel, rate and
// address (and data code); CRC checked by the caller's chip model.
bool AIR_Tuned(const AirTune &t, const AirPacket &p);
// nRF24L01: the width bytes a radio tuned to t takes as payload from p.  The
// listener's address may sit up to 3 bytes into what was sent (a foreign
// preamble or header sent as address and payload).  False when not found.
bool AIR_Nrf24Payload(const AirTune &t, const AirPacket &p, uint8_t *out, uint8_t width);
// The chip's CRC over a packet with the given tuning (0 without CRC).
uint16_t AIR_Crc(const AirTune &t, const uint8_t *data, uint8_t len);
// Whether the packet's data still matches its CRC with tuning t (the
// receiver's seed for the CYRF6936).
bool AIR_CrcGood(const AirTune &t, const AirPacket &p);
// Time on the air of len bytes with the tuning.
uint32_t AIR_AirTime(const AirTune &t, uint8_t len);

// ---- The transmitter's side (chip models) ----------------------------------------
// A packet leaves the transmitter's chip now: the link faults decide whether
// the receiver gets it.
void AIR_Transmit(AirPacket p);
// The first answer that a chip receiving with tuning t since since_us has
// heard completely by now_us; false when none.  Taken answers are gone.
bool AIR_Listen(const AirTune &t, uint64_t since_us, uint64_t now_us, AirPacket *out);
// The time base of the air (microseconds; the protocol timer's clock).
uint64_t AIR_Now();
// Tests: another time base (null: the clock's).
void AIR_SetTimeSource(uint64_t (*now_us)());

// ---- The receiver's side ----------------------------------------------------------------
// An answer of the receiver, sent at p.t_us (which may lie ahead).
void AIR_Answer(const AirPacket &p);

// ---- Link faults ------------------------------------------------------------------------
void AIR_SetLink(bool on);
// Percent of packets lost on the way (both ways), 0..100.
void AIR_SetLoss(int percent);
// The range test's power: 100 % is full range; lower values lose packets
// (and RSSI) as a model at the edge of the range would.
void AIR_SetRange(int percent);
// Tests: the next transmitted packet arrives with one byte changed.
void AIR_CorruptNext(int byte_index);

// ---- On and off -------------------------------------------------------------------------
// Puts the chip models on the bus and a receiver for the model's protocol
// on the air (the emulator does so at start); off: the bus loops back.
void AIR_Enable(bool on);
bool AIR_Enabled();
// Runs the receiver's time-outs up to now (the host calls it as time passes,
// so that a receiver that hears nothing still goes to failsafe).
void AIR_Poll();
// Back to the state at start: link on, no loss, receiver unbound.
void AIR_Reset();

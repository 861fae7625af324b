// The receiver at the other end of the air: one model per air format,
// written from the format (it shares nothing with the transmitter's modules
// but the chip register names).  It starts unbound in bind mode, learns the
// bind, follows the hops and turns every packet it hears into servo pulse
// widths; where the format has a telemetry window it answers in it.
#pragma once

#include <cstdint>

#include "emu/air/air.h"

constexpr int RX_SERVOS = 16;

// What the receiver shows (panel, CSV, tests).
struct RxStatus {
    bool present;  // a receiver model serves the protocol
    bool bound;
    bool failsafe;                      // outputs at their failsafe (no packets for the format's time-out)
    uint32_t packets;                   // data packets decoded
    uint32_t lost;                      // packets expected by the hop rhythm and not heard
    uint32_t bad;                       // heard with a CRC or id fault and dropped
    uint8_t rssi;                       // 0..100, of the last packet
    uint16_t servo_us[RX_SERVOS];       // 0: no pulse
    uint64_t servo_changed[RX_SERVOS];  // µs of the last change
    uint64_t last_packet_us;
    uint16_t packets_per_s;
};

// One air format's receiver.  hear() gets every packet on the air; the model
// first checks it against its own tuning (AIR_Tuned, AIR_CrcGood).  poll()
// runs its time-outs up to now (hop on silence, failsafe).
struct RxModel {
    const char *name;
    void (*reset)();
    void (*hear)(const AirPacket &p);
    void (*poll)(uint64_t now_us);
};

// The model serving a protocol number, or null.
const RxModel *RX_ModelFor(int protocol);
// The one receiver of the run.
const RxStatus &RX_Status();
// The model in use (null: none for the loaded protocol).
const RxModel *RX_Current();
// Power the receiver off and on (unbound again; tests, protocol changes).
void RX_Restart();
// Observer of servo updates (CSV writer): called after every decoded packet
// and on failsafe changes.
void RX_SetObserver(void (*fn)(uint64_t now_us, const RxStatus &s));

// ---- For the models ----------------------------------------------------------------------
// Time from then to now, 0 when then lies ahead (a packet's end, while the
// clock is still at its start).
inline uint64_t RX_Since(uint64_t now_us, uint64_t then_us)
{
    return now_us > then_us ? now_us - then_us : 0;
}
// Sets a servo; the change time moves only when the width changes.
void RX_SetServo(int i, uint16_t us, uint64_t now_us);
// A data packet was decoded at now_us (counts it, leaves failsafe, informs
// the observer).
void RX_Decoded(uint64_t now_us, uint8_t rssi);
void RX_SetBound(bool bound);
void RX_Lost(uint32_t n = 1);
void RX_Bad();
// Goes to failsafe: servos to the given widths (null: hold).
void RX_Failsafe(const uint16_t *us, uint64_t now_us);
// The telemetry value the pilot gave (panel or headless command) by id, in
// the raw unit the store keeps; false when none is given.
bool RX_TelemetryValue(int id, int32_t *raw);

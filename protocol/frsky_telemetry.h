// What the two FrSky protocols ("FrskyX" and the two-way "Frsky") share: the
// radio id derived from the serial number and the model's fixed id, the
// sensor hub values their telemetry streams carry, the cell table and the
// discharge integrator.  Only one protocol runs at a time, so the decoder
// memory here belongs to whichever of the two was started last.
#pragma once

#include <cstdint>

// Both FrSky protocols state their timer delays in units of 100 us.  Their
// receivers expect a packet every 9 ms, which a frame's delays give as 90
// units; read as microseconds those 90 would end a frame before its packet
// has even left the chip (4.3 to 6.7 ms on air at these chip settings).
// Every delay the two hand to the protocol timer passes through here.
constexpr uint16_t FRSKY_TIMER_UNIT_US = 100;
constexpr uint16_t FRSKY_Delay(uint16_t units)
{
    return static_cast<uint16_t>(units * FRSKY_TIMER_UNIT_US);
}

// The 32-bit radio id: FRSKY_ID_SEED fed with the 12 serial-number bytes and
// the four bytes of Model.fixed_id (low byte first).  Same transmitter and
// fixed id, same id.
uint32_t FRSKY_TxId();
// The id generator's state once FRSKY_ID_SEED has taken the 12 serial-number
// bytes: where FRSKY_TxId and the AFHDS2A ids start.
uint32_t FRSKY_SerialSeed();

// At protocol start: forgets the hub decoder's partial values (GPS parts,
// the pending altitude or voltage half, the vario precision, the highest cell
// seen) and restarts the discharge integrator's clock.
void FRSKY_StartTelemetry();
// PROTO_CMD_TELEMETRY_RESET: ground level and discharge to 0, MinCell to the
// top of its range.
void FRSKY_ResetTelemetry();

// One sensor hub value (id below 0x40, 16-bit value) into Telemetry.
void FRSKY_ProcessHubPacket(uint8_t id, uint16_t value);
// Cell i (0..5) to v (hundredths of a volt), keeping AllCell the sum of the
// cells; larger indices are not cells of the table and are ignored.
void FRSKY_UpdateCell(unsigned i, int32_t v);
// MinCell = the lowest of cells 1..n (at most 6; cell 1 when n <= 1).
void FRSKY_UpdateMinCell(unsigned n);
// Alt = altitude (cm) above the ground level, which the first reading after
// a telemetry reset sets.
void FRSKY_UpdateAltitude(int32_t altitude);
// Amps (tenths) into Telemetry, integrated over the time since the last
// reading into DIS (mAh).
void FRSKY_UpdateCurrent(int32_t amps);

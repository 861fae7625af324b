// The radio trace of the emulator (--radio-log): one line per chip-select
// framed bus transaction, "<ms>.<us> <module name> <bytes written in hex>":
// the time in milliseconds with three decimals, so microseconds.
#pragma once

#include <cstdint>

// Starts the trace into path (resolved against the current directory now, so
// a later change of directory does not move it).  Prints one line and
// returns false when the file cannot be created.
bool RADIO_OpenLog(const char *path);
// Writes out what is buffered and puts the file in place; also run at exit.
// Returns false when the file could not be written.
bool RADIO_CloseLog();

// Tests: a stand-in chip on the bus.  It is told every byte sent (index
// counts from 0 at each chip select) and answers the byte clocked in;
// three_wire marks the A7105's register reads (sent is 0 then).  Null
// removes it: the bus loops back again.
using RadioResponder = uint8_t (*)(int module, unsigned index, uint8_t sent, bool three_wire);
void RADIO_SetResponder(RadioResponder responder);
// The chip models and the receiver on the bus (on), or the loop-back (off).
void RADIO_SetAir(bool on);
// Tests: whether the host's chip resets (and, for MULTIMOD, the module
// switch) find the module.  All present at start.
void RADIO_SetChipPresent(int module, bool present);
// Tests: whether the protocols feed their recorded or simulated telemetry
// (RADIO_TelemetryStandIn); on at start.
void RADIO_SetTelemetryStandIn(bool on);

// The data logger: selected timers, telemetry values, inputs, channels and
// GPS data written at a fixed rate into the pre-allocated "datalog.bin"
// while a switch is on.
//
// File layout (little-endian): a sequence of blocks, then free space (zero
// bytes).  A header block is DLOG_HEADER_SIZE bytes: 3, 6, the rate index,
// then the 15-byte item selection (bit i of byte 3 + i / 8 = item i).  A
// record block is 0xFF followed by the selected items' values in ascending
// item order, each DATALOG_ItemSize bytes.  Each record belongs to the
// header before it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/model.h"

constexpr int DLOG_HEADER_SIZE = 3 + DLOG_SOURCE_BYTES;  // 18
constexpr uint8_t DLOG_HEADER_ID0 = 3;
constexpr uint8_t DLOG_HEADER_ID1 = 6;
constexpr uint8_t DLOG_RECORD = 0xFF;
constexpr int DLOG_NUM_RATES = 5;
constexpr const char *DLOG_FILE = "datalog.bin";

// Item numbers (bit numbers of DatalogConfig.source).
constexpr int DLOG_TIMERS = 0;      // 0-3: timers 1-4, seconds, 2 bytes
constexpr int DLOG_TELEMETRY = 4;   // 4-61: telemetry ids 1-58, low 16 bits
constexpr int DLOG_INPUTS = 62;     // 62-114: sources 1-53, percent, 1 byte
constexpr int DLOG_GPSLOC = 115;    // latitude, longitude: 8 bytes
constexpr int DLOG_GPSALT = 116;    // 4 bytes
constexpr int DLOG_GPSSPEED = 117;  // 4 bytes
constexpr int DLOG_GPSTIME = 118;   // 4 bytes
static_assert(DLOG_GPSTIME + 1 == DLOG_NUM_ITEMS);

// Record intervals in ms, by rate index.
inline constexpr uint32_t DLOG_RATE_MS[DLOG_NUM_RATES] = {1000, 5000, 10000, 30000, 60000};

void DATALOG_Init();    // at start: opens the file at its first free byte
void DATALOG_Update();  // every 100 ms: writes a record when due
// After the selection or the rate changed: a new header before the next
// record, which comes 4 s later.
void DATALOG_UpdateState();
void DATALOG_Reset();  // erases the log (the file keeps its size)
// Bytes between the write position and the end of the file; 0 without a file.
int DATALOG_Remaining();
// Bytes of one record's values for a 15-byte selection (not counting the
// 0xFF); with null, the size of all items.
int DATALOG_GetSize(const uint8_t *mask);
int DATALOG_ItemSize(int item);
bool DATALOG_IsSelected(const uint8_t *mask, int item);
// Whether the avail bytes at the start of a block (only the first three are
// looked at) can begin a header block: the file is a log there, though the
// header may still be cut short.
bool DATALOG_IsHeaderStart(const uint8_t *bytes, size_t avail);
// Sets or clears item i in Model.datalog.source.
void DATALOG_ApplyMask(int item, bool on);
// Names of the items and rates as the model file stores them.  buf needs
// DLOG_NAME_LEN bytes.
constexpr int DLOG_NAME_LEN = 32;
const char *DATALOG_Source(char *buf, int item);
const char *DATALOG_RateString(int rate);
// True once opening the log (other than a missing file) or a write failed:
// each was named on the console, and the run ends with a failure status.
bool DATALOG_Failed();
// The logger's file is closed; the next DATALOG_Init opens it again (tests).
void DATALOG_Close();

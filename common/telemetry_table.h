// Private to the telemetry store's files (common/telemetry.cpp,
// common/telemetry_text.cpp, common/telemetry_alarm.cpp): how a table entry
// reads and shows its value, the turbine state texts, and the update flags
// of the window before.  Nothing else includes this header.
#pragma once

#include <cstdint>

#include "common/telemetry.h"

namespace telemetry_table {
// How a stored value is read back (before the "no reading" check).
enum class Read : uint8_t {
    Raw,
    S16,       // low 16 bits, signed
    QoviTemp,  // 255 means no value; otherwise low 16 bits, signed
};

// How a value becomes text.
enum class Fmt : uint8_t {
    Num,       // decimals and unit
    Temp,      // temperature in the unit given, converted by the settings
    Alt,       // length in metres, converted to feet by the settings
    QoviTemp,  // temperature of (raw - 20); a raw 0 stays 0
    DsmAmps,   // value x 196791 / 100000
    OnOff,
    JetStatus,  // turbine status text
    JetOff,     // turbine off-condition text
};

struct TelemInfo {
    const char *name;          // long-name base, translated; "" = no long name
    const char *suffix;        // appended to the long name untranslated; null = none
    const char *short_name;    // null = the long name with its suffix
    const char *short_suffix;  // appended to the short name; null = none
    Read read;
    Fmt fmt;
    uint8_t decimals;
    char unit;  // 0 = none
    int32_t min;
    int32_t max;
};

constexpr const char *JET_STATUS[] = {"OFF",
                                      "WAIT FOR RPM",
                                      "IGNITE",
                                      "ACCELERATE",
                                      "STABILIZE",
                                      "LEARN HIGH",
                                      "LEARN LOW",
                                      "?",
                                      "SLOW DOWN",
                                      "MANUAL",
                                      "AUTO OFF",
                                      "RUN",
                                      "ACCELERATION DELAY",
                                      "SPEED REG",
                                      "TWO SHAFT REGULATE",
                                      "PRE HEAT",
                                      "PRE HEAT 2",
                                      "MAIN F START",
                                      "",
                                      "KERO FULL ON",
                                      "MAX STATE"};
constexpr const char *JET_OFF[] = {"NA",
                                   "OFF BY RC",
                                   "OVER TEMPERATURE",
                                   "IGNITION TIMEOUT",
                                   "ACCELERATION TIMEOUT",
                                   "ACCELERATION TOO SLOW",
                                   "OVER RPM",
                                   "LOW RPM OFF",
                                   "LOW BATTERY",
                                   "AUTO OFF",
                                   "LOW TEMP OFF",
                                   "HIGH TEMP OFF",
                                   "GLOW PLUG DEFECTIVE",
                                   "WATCH DOG TIMER",
                                   "FAIL SAFE OFF",
                                   "MANUAL OFF",
                                   "POWER BATT FAIL",
                                   "TEMP SENSOR FAIL",
                                   "FUEL FAIL",
                                   "PROP FAIL",
                                   "2nd ENGINE FAIL",
                                   "2nd ENGINE DIFFERENTIAL TOO HIGH",
                                   "2nd ENGINE NO COMMUNICATION",
                                   "MAX OFF CONDITION"};

// The update flags of the window before the current one (common/telemetry.cpp).
extern uint32_t previous_updated[TELEM_UPDATE_WORDS];

bool is_gps(unsigned id);
// The table entry of id in the current kind, or null outside it.
const TelemInfo *find_info(unsigned id);
int64_t pow10(int n);
}  // namespace telemetry_table

// The telemetry store: the one record the protocols decode their return
// packets into, the value ids of the three telemetry kinds with their names,
// reading and display rules, the 5-second update windows and the six alarms.
#pragma once

#include <cstdint>

// Telemetry kinds as the protocols report them (PROTO_CMD_TELEMETRY_TYPE).
enum TelemetryKind : uint8_t { TELEM_FRSKY = 0, TELEM_QOVI = 1, TELEM_DSM = 2 };

// Value ids of the QOVI kind.
enum {
    TELEM_QOVI_VOLT1 = 1,
    TELEM_QOVI_VOLT2,
    TELEM_QOVI_VOLT3,
    TELEM_QOVI_TEMP1,
    TELEM_QOVI_TEMP2,
    TELEM_QOVI_TEMP3,
    TELEM_QOVI_TEMP4,
    TELEM_QOVI_RPM1,
    TELEM_QOVI_RPM2,
    TELEM_QOVI_LAST,
};

// Value ids of the DSM kind.
enum {
    TELEM_DSM_FADESA = 1,
    TELEM_DSM_FADESB,
    TELEM_DSM_FADESL,
    TELEM_DSM_FADESR,
    TELEM_DSM_LOSS,
    TELEM_DSM_HOLDS,
    TELEM_DSM_VOLT1,
    TELEM_DSM_VOLT2,
    TELEM_DSM_RPM,
    TELEM_DSM_TEMP,  // 10
    TELEM_DSM_AMPS,
    TELEM_DSM_PBOX_V1,
    TELEM_DSM_PBOX_V2,
    TELEM_DSM_PBOX_C1,
    TELEM_DSM_PBOX_C2,
    TELEM_DSM_PBOX_AV1,
    TELEM_DSM_PBOX_AV2,
    TELEM_DSM_PBOX_AC1,
    TELEM_DSM_PBOX_AC2,
    TELEM_DSM_AIRSPD,  // 20
    TELEM_DSM_ALT,
    TELEM_DSM_ALT_MAX,
    TELEM_DSM_G_X,
    TELEM_DSM_G_Y,
    TELEM_DSM_G_Z,
    TELEM_DSM_G_MAX_X,
    TELEM_DSM_G_MAX_Y,
    TELEM_DSM_G_MAX_Z,
    TELEM_DSM_G_MIN_Z,
    TELEM_DSM_JC_STAT,  // 30
    TELEM_DSM_JC_THR,
    TELEM_DSM_JC_V1,
    TELEM_DSM_JC_V2,
    TELEM_DSM_JC_RPM,
    TELEM_DSM_JC_TEMP,
    TELEM_DSM_JC_OFF,
    TELEM_DSM_RXCAP_A,
    TELEM_DSM_RXCAP_C,
    TELEM_DSM_RXCAP_V,
    TELEM_DSM_BTCAP_A,  // 40
    TELEM_DSM_BTCAP_C,
    TELEM_DSM_BTCAP_T,
    TELEM_DSM_VAR_ALT,
    TELEM_DSM_VAR_CR1,
    TELEM_DSM_VAR_CR2,
    TELEM_DSM_VAR_CR3,
    TELEM_DSM_VAR_CR4,
    TELEM_DSM_VAR_CR5,
    TELEM_DSM_VAR_CR6,
    TELEM_DSM_ESC_A1,  // 50
    TELEM_DSM_ESC_A2,
    TELEM_DSM_ESC_V1,
    TELEM_DSM_ESC_V2,
    TELEM_DSM_ESC_T1,
    TELEM_DSM_ESC_T2,
    TELEM_DSM_ESC_RPM,
    TELEM_DSM_ESC_THR,
    TELEM_DSM_ESC_PWR,  // 58
    TELEM_DSM_LAST,
};

// Value ids of the FrSky kind.
enum {
    TELEM_FRSKY_RSSI = 1,
    TELEM_FRSKY_VOLT1,
    TELEM_FRSKY_VOLT2,
    TELEM_FRSKY_VOLT3,
    TELEM_FRSKY_LQI,
    TELEM_FRSKY_LRSSI,
    TELEM_FRSKY_VOLTA,
    TELEM_FRSKY_TEMP1,
    TELEM_FRSKY_TEMP2,
    TELEM_FRSKY_RPM,  // 10
    TELEM_FRSKY_MIN_CELL,
    TELEM_FRSKY_ALL_CELL,
    TELEM_FRSKY_CELL1,
    TELEM_FRSKY_CELL2,
    TELEM_FRSKY_CELL3,
    TELEM_FRSKY_CELL4,
    TELEM_FRSKY_CELL5,
    TELEM_FRSKY_CELL6,
    TELEM_FRSKY_FUEL,
    TELEM_FRSKY_AMPS,  // 20
    TELEM_FRSKY_ALT,
    TELEM_FRSKY_VSI,
    TELEM_FRSKY_DIS,  // 23
    TELEM_FRSKY_LAST,
};

// GPS value ids, the same for every kind; they read the gps sub-record.
enum {
    TELEM_GPS_LAT = 59,
    TELEM_GPS_LONG,
    TELEM_GPS_ALT,
    TELEM_GPS_SPEED,
    TELEM_GPS_TIME,
    TELEM_GPS_HEADING,
    TELEM_GPS_SATCOUNT,  // 65
    TELEM_GPS_LAST,
};

constexpr int TELEM_VALUES = 59;            // value[1..58]; entry 0 unused
constexpr int TELEM_UPDATE_WORDS = 3;       // one bit per id 0..95
constexpr uint8_t TELEM_ANY_UPDATED = 255;  // TELEMETRY_IsUpdated: any id at all

// Telemetry.type flag bits; neither set = QOVI kind.
constexpr uint16_t TELEMFLAG_DSM = 0x01;
constexpr uint16_t TELEMFLAG_FRSKY = 0x02;

struct TelemetryGPS {
    int32_t latitude;   // thousandths of an arc-second, north positive
    int32_t longitude;  // thousandths of an arc-second, east positive
    int32_t altitude;   // mm
    int32_t velocity;   // mm/s
    uint32_t time;      // bits 0-5 s, 6-11 min, 12-16 h, 17-21 day, 22-25 month, 26-31 year - 2000
    uint16_t heading;   // tenths of a degree
    uint8_t satcount;
};

// Written by the protocols from their timer callbacks (tick context), read by
// the main loop without locks: every field is a plain machine word.  The
// protocol framework zero-fills the record up to and including `updated`
// when it loads a protocol with telemetry.
struct Telemetry {
    TelemetryGPS gps;
    int32_t value[TELEM_VALUES];
    uint16_t type;  // TELEMFLAG_*
    uint32_t updated[TELEM_UPDATE_WORDS];
};
extern struct Telemetry Telemetry;

// Packs a GPS date and time into the layout of TelemetryGPS::time.
constexpr uint32_t TELEMETRY_PackTime(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned min,
                                      unsigned sec)
{
    return ((year - 2000) & 0x3F) << 26 | (month & 0x0F) << 22 | (day & 0x1F) << 17 | (hour & 0x1F) << 12 |
           (min & 0x3F) << 6 | (sec & 0x3F);
}

// ---- Kind and update flags ---------------------------------------------------
void TELEMETRY_SetType(int kind);  // TelemetryKind
int TELEMETRY_Type();
int TELEMETRY_GetNumTelemSrc();  // number of value ids of the current kind
// Protocols call this after storing a value (tick context: plain bit set).
void TELEMETRY_SetUpdated(int id);
// A value received: stored and marked updated (what every protocol's decoder
// does with what it reads).
void TELEMETRY_Store(int id, int32_t value);
// Received in the current or the previous 5-second window; TELEM_ANY_UPDATED
// asks whether anything was received at all.
int TELEMETRY_IsUpdated(int id);

// ---- Values, names and texts ---------------------------------------------------
// The value of id by its kind's reading rule; a result whose low 15 bits are
// all ones (the protocols' "no reading" mark) reads as 0.
int32_t TELEMETRY_GetValue(int id);
// Display text with units (Transmitter.telem_units picks Fahrenheit and feet).
// buf needs TELEM_STR_LEN bytes.  Both return buf.
constexpr int TELEM_STR_LEN = 40;
const char *TELEMETRY_GetValueStrByValue(char *buf, unsigned id, int32_t value);
const char *TELEMETRY_GetValueStr(char *buf, unsigned id);
// The raw value that a receiver sends for id so that the main page shows
// text: a number in the unit shown (Fahrenheit and feet by the settings),
// optionally followed by that unit; "On"/"Off" and the turbine texts (or
// their index) for those ids; GPS latitude and longitude in degrees (negative,
// or S and W, for south and west), altitude in metres or feet, speed in km/h
// or mph, time "hh:mm:ss" with an optional date "yyyy-mm-dd".  False when the
// text is none of these or the record cannot carry the value.
bool TELEMETRY_ValueFromText(unsigned id, const char *text, int32_t *raw);
// Long and short names (translated; untranslated while a file is read).  The
// short names are the ones stored in model files.  buf needs 20 bytes.
constexpr int TELEM_NAME_LEN = 20;
const char *TELEMETRY_Name(char *buf, unsigned id);
const char *TELEMETRY_ShortName(char *buf, unsigned id);
// The range offered for alarm thresholds; a maximum of 0 means "no alarm".
int32_t TELEMETRY_GetMinValue(unsigned id);
int32_t TELEMETRY_GetMaxValue(unsigned id);
// Whether values of id are signed 16-bit numbers in the record (the data log
// keeps the low 16 bits of every value and needs this to read them back).
bool TELEMETRY_IsSigned16(int kind, unsigned id);

// ---- Alarms ------------------------------------------------------------------
void TELEMETRY_Alarm();  // main loop, every 100 ms
// Silences the alarms that sound now, for their present episode only: an
// alarm sounds again once its condition has cleared and holds anew.
void TELEMETRY_MuteAlarm();
void TELEMETRY_ResetAlarm(int alarm);
void TELEMETRY_ResetValues();
int TELEMETRY_HasAlarm(int id);
// Back to the state at start: alarms idle, update windows empty (tests).
void TELEMETRY_ResetState();

// The FrSky sensor hub values, cells and current shared by "FrskyX" (inside
// its S.Port stream) and the two-way "Frsky" protocol (its hub byte stream),
// and the radio id both derive from the serial number.
#include "protocol/frsky_telemetry.h"

#include "common/common.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/protocols.h"

namespace {
// GPS values arrive in parts (whole and decimal part, then the hemisphere);
// the parts are kept until the value is complete.
struct HubGps {
    int16_t alt_whole;
    uint16_t speed_whole;
    uint16_t lon_whole, lon_dec;
    uint16_t lat_whole, lat_dec;
    uint16_t day_month, year, hour_minute;
};

HubGps fr_gps;
uint8_t last_id;  // 0x10 (altitude) or 0x3A (voltage) waiting for its second half
int32_t last_value;
bool varioHighPrecision;
uint8_t last_cell;  // highest cell index seen in the hub stream
bool discharge_started;
uint32_t discharge_time;
int64_t discharge_dAms;  // tenths of an ampere times milliseconds

// Thousandths of an arc-second from "dddmm" and four decimals of a minute.
// Wider than the record so that no input can overflow; valid positions fit.
int32_t hub_coordinate(uint16_t whole, uint16_t decimals)
{
    int64_t minutes = static_cast<int64_t>(whole / 100) * 60 + whole % 100;
    return static_cast<int32_t>(decimals * int64_t{6} + minutes * 60000);
}
}  // namespace

uint32_t FRSKY_SerialSeed()
{
    uint32_t g = FRSKY_ID_SEED;
    uint8_t serial[12];
    MCU_SerialNumber(serial, sizeof(serial));
    for (uint8_t b : serial)
        rand32_r(&g, b);
    return g;
}

uint32_t FRSKY_TxId()
{
    uint32_t g = FRSKY_SerialSeed();
    for (int i = 0; i < 4; i++)
        rand32_r(&g, static_cast<uint8_t>(Model.fixed_id >> (8 * i)));
    return rand32_r(&g, 0);
}

void FRSKY_StartTelemetry()
{
    fr_gps = {};
    last_id = 0;
    last_value = 0;
    varioHighPrecision = false;
    last_cell = 0;
    discharge_started = false;
}

void FRSKY_ResetTelemetry()
{
    Model.ground_level = 0;
    discharge_dAms = 0;
    Telemetry.value[TELEM_FRSKY_MIN_CELL] = TELEMETRY_GetMaxValue(TELEM_FRSKY_MIN_CELL);
}

void FRSKY_UpdateCell(unsigned i, int32_t v)
{
    if (i > 5)
        return;
    const int id = TELEM_FRSKY_CELL1 + static_cast<int>(i);
    TELEMETRY_Store(TELEM_FRSKY_ALL_CELL, Telemetry.value[TELEM_FRSKY_ALL_CELL] + v - Telemetry.value[id]);
    TELEMETRY_Store(id, v);
}

void FRSKY_UpdateMinCell(unsigned n)
{
    if (n > 6)
        n = 6;
    int32_t lowest = Telemetry.value[TELEM_FRSKY_CELL1];
    for (unsigned i = 1; i < n; i++)
        if (Telemetry.value[TELEM_FRSKY_CELL1 + i] < lowest)
            lowest = Telemetry.value[TELEM_FRSKY_CELL1 + i];
    TELEMETRY_Store(TELEM_FRSKY_MIN_CELL, lowest);
}

void FRSKY_UpdateAltitude(int32_t altitude)
{
    if (Model.ground_level == 0)
        Model.ground_level = altitude;
    // Modulo 2^32: a sensor reporting nonsense must not overflow.
    TELEMETRY_Store(TELEM_FRSKY_ALT,
                    static_cast<int32_t>(static_cast<uint32_t>(altitude) - static_cast<uint32_t>(Model.ground_level)));
}

void FRSKY_UpdateCurrent(int32_t amps)
{
    TELEMETRY_Store(TELEM_FRSKY_AMPS, amps);
    uint32_t now = CLOCK_getms();
    if (!discharge_started) {
        discharge_started = true;
        discharge_time = now;
    }
    discharge_dAms += static_cast<int64_t>(amps) * static_cast<uint32_t>(now - discharge_time);
    discharge_time = now;
    TELEMETRY_Store(TELEM_FRSKY_DIS, static_cast<int32_t>(discharge_dAms / 36000));  // 1 mAh = 36000 dA ms
}

namespace {
// ---- Hub values that take more than a store --------------------------------------
// A value whose second half (its decimals) follows as another id.
void hub_first_half(uint8_t id, int32_t value)
{
    last_id = id;
    last_value = value;
}

// One cell: index in bits 4..7, volts / 500 in 12 bits, bytes swapped.
void hub_cell(uint16_t value)
{
    unsigned k = (value >> 4) & 0x0F;
    FRSKY_UpdateCell(k, ((((value & 0x0F) << 8) + (value >> 8)) / 5));
    if (k > last_cell && k <= 5)
        last_cell = static_cast<uint8_t>(k);
    FRSKY_UpdateMinCell(last_cell + 1u);
}

// GPS altitude decimals: centimetres.
void hub_gps_altitude(uint16_t value)
{
    Telemetry.gps.altitude = (fr_gps.alt_whole * 100 + value) * 10;
    TELEMETRY_SetUpdated(TELEM_GPS_ALT);
}

// Seconds, completing the date and time parts.
void hub_gps_time(uint16_t value)
{
    uint32_t day = fr_gps.day_month & 0xFF, month = fr_gps.day_month >> 8;
    uint32_t hour = fr_gps.hour_minute & 0xFF, minute = fr_gps.hour_minute >> 8;
    Telemetry.gps.time = (value & 0x3Fu) | static_cast<uint32_t>(fr_gps.year) << 26 | (month & 0x0F) << 22 |
                         (day & 0x1F) << 17 | (hour & 0x1F) << 12 | (minute & 0x3F) << 6;
    TELEMETRY_SetUpdated(TELEM_GPS_TIME);
}

// Knots with two decimals to mm/s.
void hub_gps_speed(uint16_t value)
{
    Telemetry.gps.velocity = static_cast<int32_t>((fr_gps.speed_whole * int64_t{100} + value) * 5556 / 1080);
    TELEMETRY_SetUpdated(TELEM_GPS_SPEED);
}

// Barometric altitude decimals, after the whole metres (0x10).
void hub_baro_altitude(uint16_t value)
{
    if (last_id != 0x10)
        return;
    int32_t d = value;
    if (value > 9)
        varioHighPrecision = true;
    else if (!varioHighPrecision)
        d = value / 100;  // a one-digit decimal part is not centimetres
    if (last_value < 0)
        d = -d;
    FRSKY_UpdateAltitude(last_value * 100 + d);
}

// The hemispheres complete the coordinates.
void hub_gps_longitude(uint16_t value)
{
    int32_t lon = hub_coordinate(fr_gps.lon_whole, fr_gps.lon_dec);
    Telemetry.gps.longitude = value == 'W' ? -lon : lon;
    TELEMETRY_SetUpdated(TELEM_GPS_LONG);
}

void hub_gps_latitude(uint16_t value)
{
    int32_t lat = hub_coordinate(fr_gps.lat_whole, fr_gps.lat_dec);
    Telemetry.gps.latitude = value == 'S' ? -lat : lat;
    TELEMETRY_SetUpdated(TELEM_GPS_LAT);
}
}  // namespace

void FRSKY_ProcessHubPacket(uint8_t id, uint16_t value)
{
    const int16_t signed_value = static_cast<int16_t>(value);
    switch (id) {
        case 0x01: fr_gps.alt_whole = signed_value; break;
        case 0x02: TELEMETRY_Store(TELEM_FRSKY_TEMP1, signed_value); break;
        case 0x03: TELEMETRY_Store(TELEM_FRSKY_RPM, value); break;
        case 0x04: TELEMETRY_Store(TELEM_FRSKY_FUEL, value); break;
        case 0x05: TELEMETRY_Store(TELEM_FRSKY_TEMP2, signed_value); break;
        case 0x06: hub_cell(value); break;
        case 0x09: hub_gps_altitude(value); break;
        case 0x10: hub_first_half(0x10, signed_value); break;
        case 0x11: fr_gps.speed_whole = value; break;
        case 0x12: fr_gps.lon_whole = value; break;
        case 0x13: fr_gps.lat_whole = value; break;
        case 0x15: fr_gps.day_month = value; break;
        case 0x16: fr_gps.year = value; break;
        case 0x17: fr_gps.hour_minute = value; break;
        case 0x18: hub_gps_time(value); break;
        case 0x19: hub_gps_speed(value); break;
        case 0x1A: fr_gps.lon_dec = value; break;
        case 0x1B: fr_gps.lat_dec = value; break;
        case 0x21: hub_baro_altitude(value); break;
        case 0x22: hub_gps_longitude(value); break;
        case 0x23: hub_gps_latitude(value); break;
        case 0x28: FRSKY_UpdateCurrent(value); break;
        case 0x30: TELEMETRY_Store(TELEM_FRSKY_VSI, signed_value); break;
        case 0x39: TELEMETRY_Store(TELEM_FRSKY_VOLT3, value < 2000 ? value * 10 : value - 2000); break;
        case 0x3A: hub_first_half(0x3A, value); break;
        case 0x3B:  // voltage decimals, after the whole volts (0x3A), through the sensor's divider
            if (last_id == 0x3A)
                TELEMETRY_Store(TELEM_FRSKY_VOLTA, (last_value * 21000 + value * 2100) / 110);
            break;
        default: break;
    }
}

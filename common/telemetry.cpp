// The telemetry store: the `Telemetry` record, the one table of value ids per
// kind (names, reading rule, display format, alarm range) that the model file,
// the pages and the data log share, and the update flags; values from texts
// are read in common/telemetry_text.cpp, the alarms in common/telemetry_alarm.cpp.
#include "common/telemetry.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/common.h"
#include "common/music.h"
#include "common/telemetry_table.h"
#include "common/ui_notify.h"
#include "config/model.h"
#include "config/tx.h"
#include "protocol/interface.h"

// Holds the latest received numbers as raw integers and turns them into readings, names and
// display texts. TELEMETRY_Store puts a number and its update flag into this record;
// TELEMETRY_GetValue applies the reading rule of the id's table row, and
// TELEMETRY_GetValueStrByValue formats the result with the same row. Rows are found through the
// kind flags in Telemetry.type, so one id means different things under different kinds, and the
// kind must be set before values are read or named. GPS values have fields and formatting of their
// own and bypass the tables.
struct Telemetry Telemetry;

using namespace telemetry_table;

namespace {
// Fills index 0, so that a table can be indexed by the id itself. Id 0 therefore has a row but no
// value: TELEMETRY_GetValue returns 0 for it and the text functions have to exclude it explicitly.
constexpr TelemInfo NONE_ENTRY = {"", nullptr, _tr_noop("None"), nullptr, Read::Raw, Fmt::Num, 0, 0, 0, 0};

// Value ids of the QOVI kind, indexed by id.
constexpr TelemInfo QOVI_INFO[] = {
    NONE_ENTRY,
    {_tr_noop("TelemV"), "1", _tr_noop("Volt"), "1", Read::Raw, Fmt::Num, 1, 'V', 2, 999},
    {_tr_noop("TelemV"), "2", _tr_noop("Volt"), "2", Read::Raw, Fmt::Num, 1, 'V', 2, 999},
    {_tr_noop("TelemV"), "3", _tr_noop("Volt"), "3", Read::Raw, Fmt::Num, 1, 'V', 2, 999},
    {_tr_noop("TelemT"), "1", _tr_noop("Temp"), "1", Read::QoviTemp, Fmt::QoviTemp, 0, 'C', -20, 220},
    {_tr_noop("TelemT"), "2", _tr_noop("Temp"), "2", Read::QoviTemp, Fmt::QoviTemp, 0, 'C', -20, 220},
    {_tr_noop("TelemT"), "3", _tr_noop("Temp"), "3", Read::QoviTemp, Fmt::QoviTemp, 0, 'C', -20, 220},
    {_tr_noop("TelemT"), "4", _tr_noop("Temp"), "4", Read::QoviTemp, Fmt::QoviTemp, 0, 'C', -20, 220},
    {_tr_noop("TelemRPM"), "1", _tr_noop("RPM"), "1", Read::Raw, Fmt::Num, 0, 0, 120, 30600},
    {_tr_noop("TelemRPM"), "2", _tr_noop("RPM"), "2", Read::Raw, Fmt::Num, 0, 0, 120, 30600},
};
// TELEM_QOVI_LAST is one past the highest id. The check catches a missing or extra row, which
// would shift every later id, but not two rows in the wrong order.
static_assert(std::size(QOVI_INFO) == TELEM_QOVI_LAST);

// Value ids of the FrSky kind; every value is read raw.
constexpr TelemInfo FRSKY_INFO[] = {
    {_tr_noop("None"), nullptr, nullptr, nullptr, Read::Raw, Fmt::Num, 0, 0, 0, 0},
    {_tr_noop("TelemRSSI"), nullptr, _tr_noop("RSSI"), nullptr, Read::Raw, Fmt::Num, 0, 'd', 0, 60000},
    {_tr_noop("TelemV"), "1", _tr_noop("Volt"), "1", Read::Raw, Fmt::Num, 2, 'V', 0, 1326},
    {_tr_noop("TelemV"), "2", _tr_noop("Volt"), "2", Read::Raw, Fmt::Num, 2, 'V', 0, 8538},
    {_tr_noop("TelemV"), "3", _tr_noop("Volt"), "3", Read::Raw, Fmt::Num, 2, 'V', 0, 3000},
    {_tr_noop("LQI"), nullptr, nullptr, nullptr, Read::Raw, Fmt::Num, 0, 0, 0, 127},
    {_tr_noop("LRSSI"), nullptr, nullptr, nullptr, Read::Raw, Fmt::Num, 0, 'd', -200, -10},
    {_tr_noop("TelemV"), "Amp", _tr_noop("Volt"), "A", Read::Raw, Fmt::Num, 2, 'V', 0, 4800},
    {_tr_noop("TelemT"), "1", _tr_noop("Temp"), "1", Read::Raw, Fmt::Temp, 0, 'C', -30, 250},
    {_tr_noop("TelemT"), "2", _tr_noop("Temp"), "2", Read::Raw, Fmt::Temp, 0, 'C', -30, 250},
    {_tr_noop("TelemRPM"), nullptr, _tr_noop("RPM"), nullptr, Read::Raw, Fmt::Num, 0, 'R', 60, 60000},
    {_tr_noop("MinCell"), nullptr, nullptr, nullptr, Read::Raw, Fmt::Num, 2, 'V', 0, 500},
    {_tr_noop("AllCell"), nullptr, nullptr, nullptr, Read::Raw, Fmt::Num, 2, 'V', 0, 3000},
    {_tr_noop("C"), "1", nullptr, nullptr, Read::Raw, Fmt::Num, 2, 'V', 0, 500},
    {_tr_noop("C"), "2", nullptr, nullptr, Read::Raw, Fmt::Num, 2, 'V', 0, 500},
    {_tr_noop("C"), "3", nullptr, nullptr, Read::Raw, Fmt::Num, 2, 'V', 0, 500},
    {_tr_noop("C"), "4", nullptr, nullptr, Read::Raw, Fmt::Num, 2, 'V', 0, 500},
    {_tr_noop("C"), "5", nullptr, nullptr, Read::Raw, Fmt::Num, 2, 'V', 0, 500},
    {_tr_noop("C"), "6", nullptr, nullptr, Read::Raw, Fmt::Num, 2, 'V', 0, 500},
    {_tr_noop("Fuel"), nullptr, nullptr, nullptr, Read::Raw, Fmt::Num, 0, '%', 0, 100},
    {_tr_noop("Amps"), nullptr, nullptr, nullptr, Read::Raw, Fmt::Num, 1, 'A', 0, 1000},
    {_tr_noop("Alt"), nullptr, nullptr, nullptr, Read::Raw, Fmt::Alt, 2, 'm', -50000, 900000},
    {_tr_noop("VSI"), nullptr, nullptr, nullptr, Read::Raw, Fmt::Alt, 2, 'm', -500000, 500000},
    {_tr_noop("DIS"), nullptr, nullptr, nullptr, Read::Raw, Fmt::Num, 0, 'D', 0, 500000},
};
static_assert(std::size(FRSKY_INFO) == TELEM_FRSKY_LAST);

// Builds a row without a short name; TELEMETRY_ShortName then uses the full name and suffix. The
// two Volt rows are written out because they do have short names.
constexpr TelemInfo dsm(const char *name, const char *suffix, Read read, Fmt fmt, uint8_t decimals, char unit,
                        int32_t min, int32_t max)
{
    return {name, suffix, nullptr, nullptr, read, fmt, decimals, unit, min, max};
}

// Value ids of the DSM kind.
constexpr TelemInfo DSM_INFO[] = {
    NONE_ENTRY,
    dsm(_tr_noop("Fades"), "A", Read::Raw, Fmt::Num, 0, 0, 0, 999),
    dsm(_tr_noop("Fades"), "B", Read::Raw, Fmt::Num, 0, 0, 0, 999),
    dsm(_tr_noop("Fades"), "L", Read::Raw, Fmt::Num, 0, 0, 0, 999),
    dsm(_tr_noop("Fades"), "R", Read::Raw, Fmt::Num, 0, 0, 0, 999),
    dsm(_tr_noop("Loss"), nullptr, Read::Raw, Fmt::Num, 0, 0, 0, 999),
    dsm(_tr_noop("Holds"), nullptr, Read::Raw, Fmt::Num, 0, 0, 0, 999),
    {_tr_noop("Volt"), "1", _tr_noop("RxV"), nullptr, Read::Raw, Fmt::Num, 2, 'V', 0, 800},
    {_tr_noop("Volt"), "2", _tr_noop("Bat"), nullptr, Read::Raw, Fmt::Num, 2, 'V', 0, 6000},
    dsm(_tr_noop("RPM"), nullptr, Read::Raw, Fmt::Num, 0, 0, 200, 65500),
    dsm(_tr_noop("Temp"), nullptr, Read::S16, Fmt::Temp, 0, 'C', -40, 538),  // 10
    dsm(_tr_noop("Amps"), nullptr, Read::S16, Fmt::DsmAmps, 1, 'A', -762, 762),
    dsm(_tr_noop("Pbox.V"), "1", Read::Raw, Fmt::Num, 2, 'V', 0, 1000),
    dsm(_tr_noop("Pbox.V"), "2", Read::Raw, Fmt::Num, 2, 'V', 0, 1000),
    dsm(_tr_noop("Pbox.C"), "1", Read::Raw, Fmt::Num, 0, 0, 0, 32766),
    dsm(_tr_noop("Pbox.C"), "2", Read::Raw, Fmt::Num, 0, 0, 0, 32766),
    dsm(_tr_noop("PboxAV"), "1", Read::Raw, Fmt::OnOff, 0, 0, 0, 1),
    dsm(_tr_noop("PboxAV"), "2", Read::Raw, Fmt::OnOff, 0, 0, 0, 1),
    dsm(_tr_noop("PboxAC"), "1", Read::Raw, Fmt::OnOff, 0, 0, 0, 1),
    dsm(_tr_noop("PboxAC"), "2", Read::Raw, Fmt::OnOff, 0, 0, 0, 1),
    dsm(_tr_noop("AirSpd"), nullptr, Read::Raw, Fmt::Num, 0, 0, 0, 999),  // 20
    dsm(_tr_noop("Alt."), nullptr, Read::S16, Fmt::Alt, 1, 'm', 0, 65500),
    dsm(_tr_noop("Alt.max"), nullptr, Read::S16, Fmt::Alt, 1, 'm', 0, 65500),
    dsm(_tr_noop("g -> X"), nullptr, Read::S16, Fmt::Num, 2, 'g', -4000, 4000),
    dsm(_tr_noop("g -> Y"), nullptr, Read::S16, Fmt::Num, 2, 'g', -4000, 4000),
    dsm(_tr_noop("g -> Z"), nullptr, Read::S16, Fmt::Num, 2, 'g', -4000, 4000),
    dsm(_tr_noop("g max X"), nullptr, Read::S16, Fmt::Num, 2, 'g', -4000, 4000),
    dsm(_tr_noop("g max Y"), nullptr, Read::S16, Fmt::Num, 2, 'g', -4000, 4000),
    dsm(_tr_noop("g max Z"), nullptr, Read::S16, Fmt::Num, 2, 'g', -4000, 4000),
    dsm(_tr_noop("g min Z"), nullptr, Read::S16, Fmt::Num, 2, 'g', -4000, 4000),
    dsm(_tr_noop("Jc.Stat"), nullptr, Read::Raw, Fmt::JetStatus, 0, 0, 0, 0),  // 30
    dsm(_tr_noop("Jc.THR"), nullptr, Read::Raw, Fmt::Num, 0, '%', 0, 159),
    dsm(_tr_noop("Jc.V"), "1", Read::Raw, Fmt::Num, 2, 'V', 0, 6000),
    dsm(_tr_noop("Jc.V"), "2", Read::Raw, Fmt::Num, 2, 'V', 0, 6000),
    dsm(_tr_noop("Jc.RPM"), nullptr, Read::Raw, Fmt::Num, 0, 0, 0, 999999),
    dsm(_tr_noop("Jc.Temp"), nullptr, Read::Raw, Fmt::Temp, 0, 'C', 0, 999),
    dsm(_tr_noop("Jc.Off"), nullptr, Read::Raw, Fmt::JetOff, 0, 0, 0, 0),
    dsm(_tr_noop("RxCap.A"), nullptr, Read::S16, Fmt::Num, 2, 'A', -1800, 1800),
    dsm(_tr_noop("RxCap.C"), nullptr, Read::S16, Fmt::Num, 1, 0, -32766, 32766),
    dsm(_tr_noop("RxCap.V"), nullptr, Read::Raw, Fmt::Num, 2, 'V', 0, 1260),
    dsm(_tr_noop("BtCap.A"), nullptr, Read::S16, Fmt::Num, 1, 'A', -1400, 1400),  // 40
    dsm(_tr_noop("BtCap.C"), nullptr, Read::S16, Fmt::Num, 0, 0, -32766, 32766),
    dsm(_tr_noop("BtCap.T"), nullptr, Read::Raw, Fmt::Temp, 1, 'C', 0, 1500),
    dsm(_tr_noop("Var.Alt"), nullptr, Read::S16, Fmt::Alt, 1, 'm', 0, 65500),
    dsm(_tr_noop("Var.CR"), "1", Read::S16, Fmt::Alt, 1, 'm', 0, 25),
    dsm(_tr_noop("Var.CR"), "2", Read::S16, Fmt::Alt, 1, 'm', 0, 50),
    dsm(_tr_noop("Var.CR"), "3", Read::S16, Fmt::Alt, 1, 'm', 0, 100),
    dsm(_tr_noop("Var.CR"), "4", Read::S16, Fmt::Alt, 1, 'm', 0, 150),
    dsm(_tr_noop("Var.CR"), "5", Read::S16, Fmt::Alt, 1, 'm', 0, 200),
    dsm(_tr_noop("Var.CR"), "6", Read::S16, Fmt::Alt, 1, 'm', 0, 250),
    dsm(_tr_noop("ESC.A"), "1", Read::Raw, Fmt::Num, 2, 'A', 0, 15000),  // 50
    dsm(_tr_noop("ESC.A"), "2", Read::Raw, Fmt::Num, 1, 'A', 0, 254),
    dsm(_tr_noop("ESC.V"), "1", Read::Raw, Fmt::Num, 2, 'V', 0, 6000),
    dsm(_tr_noop("ESC.V"), "2", Read::Raw, Fmt::Num, 2, 'V', 0, 1270),
    dsm(_tr_noop("ESC.T"), "1", Read::Raw, Fmt::Temp, 1, 'C', 0, 1500),
    dsm(_tr_noop("ESC.T"), "2", Read::Raw, Fmt::Temp, 1, 'C', 0, 1500),
    dsm(_tr_noop("ESC.RPM"), nullptr, Read::Raw, Fmt::Num, 0, 0, 0, 655340),
    dsm(_tr_noop("ESC.THR"), nullptr, Read::Raw, Fmt::Num, 1, '%', 0, 1270),
    dsm(_tr_noop("ESC.PWR"), nullptr, Read::Raw, Fmt::Num, 1, '%', 0, 1270),
};
static_assert(std::size(DSM_INFO) == TELEM_DSM_LAST);

// The count is the highest valid id, not the number of rows, so range checks compare with <= and a
// loop over the values runs from 1 to count inclusive.
struct KindTable {
    const TelemInfo *info;
    int count;  // highest id of the kind
};
// Indexed by TelemetryKind.
constexpr KindTable KINDS[] = {
    {FRSKY_INFO, TELEM_FRSKY_LAST - 1},
    {QOVI_INFO, TELEM_QOVI_LAST - 1},
    {DSM_INFO, TELEM_DSM_LAST - 1},
};

// Indexed by id - TELEM_GPS_LAT, so the order must follow the GPS ids. The assertion below checks
// only the number of names.
constexpr const char *GPS_NAMES[] = {_tr_noop("Latitude"), _tr_noop("Longitude"), _tr_noop("Altitude"),
                                     _tr_noop("Speed"),    _tr_noop("Time"),      _tr_noop("Heading"),
                                     _tr_noop("SatCount")};
static_assert(std::size(GPS_NAMES) == TELEM_GPS_LAST - TELEM_GPS_LAT);

}  // namespace

namespace telemetry_table {
// A second set of flags, laid out like Telemetry.updated. TELEMETRY_IsUpdated accepts a bit in
// either set, so an id still counts as updated when only its bit here is set.
uint32_t previous_updated[TELEM_UPDATE_WORDS];

// The range is half open: TELEM_GPS_LAST is not an id. Text functions test this before using a GPS
// id, as the kind tables do not describe GPS values.
bool is_gps(unsigned id)
{
    return id >= TELEM_GPS_LAT && id < TELEM_GPS_LAST;
}

// The table entry of id in the current kind, or null outside it.
const TelemInfo *find_info(unsigned id)
{
    // The kind is looked up at each call, so a row found before TELEMETRY_SetType may not describe
    // the same id afterwards.
    const KindTable &k = KINDS[TELEMETRY_Type()];
    return id <= static_cast<unsigned>(k.count) ? &k.info[id] : nullptr;
}

// Scales a constant to a value's fixed-point decimals: with n = 1 the offset 160 becomes 1600.
// Zero or a negative n gives 1.
int64_t pow10(int n)
{
    int64_t v = 1;
    while (n-- > 0)
        v *= 10;
    return v;
}
}  // namespace telemetry_table

namespace {
// Only the base is translated, so "TelemV" needs one translation for all its numbered values. The
// buffer must hold TELEM_NAME_LEN bytes; a longer name is cut and still terminated.
void put_name(char *buf, const char *base, const char *suffix)
{
    tfp_snprintf(buf, TELEM_NAME_LEN, "%s%s", _tr(base), suffix ? suffix : "");
}

// A number with a fixed count of decimals: 2 decimals make 1234 "12.3",
// 123 "1.23", 3 "0.03" and 12345 "123" -- at most three significant digits
// around the point, as the small displays have room for.
void value_text(char *buf, int64_t value, int decimals, char unit)
{
    // There is no length limit here: the buffer must have room for sign, digits, point, unit and
    // terminator.
    char *p = buf;
    // Callers widen from 32 bits before any scaling, so the negation cannot overflow.
    uint64_t mag = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
    if (value < 0)
        *p++ = '-';
    char digits[24];
    int len = 0;
    for (uint64_t m = mag; m; m /= 10)
        digits[len++] = static_cast<char>('0' + m % 10);
    // Pads with leading zeros until one digit stands before the point. With 2 decimals, 3 becomes
    // 003 and prints as "0.03". Zero produces no digits in the loop above, so this also gives it
    // its "0".
    while (len < decimals + 1)
        digits[len++] = '0';
    // digits[] holds the number backwards; write it front to back.
    if (decimals > 0 && mag != 0 && len <= decimals + 2) {
        // A four-digit number with 2 decimals loses its last digit, cut and not rounded: 1239
        // prints as "12.3". Shorter numbers keep all their digits.
        int keep = len >= 4 ? len - 1 : len;  // how many digits survive
        for (int i = len - 1; i >= len - keep; i--) {
            // digits[decimals - 1] is the first digit after the point, so the point goes just
            // before it.
            if (i == decimals - 1)
                *p++ = '.';
            *p++ = digits[i];
        }
    } else {
        // Zero, numbers without decimals and numbers too long for a point print their whole part
        // only: 12345 with 2 decimals stops at index 2 and gives "123".
        for (int i = len - 1; i >= decimals; i--)
            *p++ = digits[i];
    }
    // A unit of 0 means none.
    if (unit)
        *p++ = unit;
    *p = '\0';
}

// The unit passed in says what the value is measured in; conversion happens only when the user's
// setting asks for the other one.
void temp_text(char *buf, int64_t value, int decimals, char unit)
{
    bool faren = Transmitter.telem_units & TELEMUNIT_FAREN;
    if (faren && unit == 'C') {
        // Zero stays zero and only its unit changes, as TELEMETRY_GetValue also returns 0 in place
        // of a no-reading pattern. Otherwise the offset of 32 degrees, written as 160 / 5, is
        // scaled to the value's decimals: 250 with 1 decimal gives (2250 + 1600) / 5 = 770, shown
        // as "77.0F".
        if (value)
            value = (value * 9 + 160 * pow10(decimals)) / 5;
        unit = 'F';
    } else if (!faren && unit == 'F') {
        if (value)
            value = (value * 5 - 160 * pow10(decimals)) / 9;
        unit = 'C';
    }
    value_text(buf, value, decimals, unit);
}

void alt_text(char *buf, int64_t value, int decimals, char unit)
{
    bool feet = Transmitter.telem_units & TELEMUNIT_FEET;
    if (feet && unit == 'm') {
        // Multiplying first keeps the precision, and 64 bits hold the product of any 32-bit value.
        // The decimals do not change: 1234, meaning 12.34 m, becomes 4047 and prints as "40.4'".
        value = value * 328 / 100;
        unit = '\'';
    } else if (!feet && unit == '\'') {
        value = value * 100 / 328;
        unit = 'm';
    }
    value_text(buf, value, decimals, unit);
}

const char *state_text(const char *const *texts, size_t count, int32_t value)
{
    // Only the low byte selects the text. Codes 0 to 15 are used as they are; 0x10 to 0x19 become
    // 10 to 19, so 0x12 (18) gives 12. An index past the table yields an empty text instead of
    // reading beyond it.
    unsigned idx = static_cast<unsigned>(value) & 0xFF;
    if (idx > 15)
        idx -= 6;  // binary-coded decimal
    return idx < count ? texts[idx] : "";
}

void gps_text(char *buf, unsigned id, int32_t value)
{
    bool feet = Transmitter.telem_units & TELEMUNIT_FEET;
    // Negating in unsigned arithmetic is defined even for the lowest 32-bit value.
    uint32_t mag = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    switch (id) {
        case TELEM_GPS_LAT:
        case TELEM_GPS_LONG: {
            char hemi = id == TELEM_GPS_LAT ? (value >= 0 ? 'N' : 'S') : (value >= 0 ? 'E' : 'W');
            // Angles are in thousandths of an arc second, 3600000 to a degree. A latitude of
            // -171123456 gives 47 degrees and a rest of 1923456, which is 32 minutes and 3.456
            // seconds south. Taking the thousandths from mag is equivalent, since a degree is a
            // multiple of 1000.
            uint32_t deg = mag / 3600000;
            uint32_t rest = mag % 3600000;
            tfp_snprintf(buf, TELEM_STR_LEN, "%c %3u\xc2\xb0 %02u' %02u.%03u\"", hemi, static_cast<unsigned>(deg),
                         static_cast<unsigned>(rest / 60000), static_cast<unsigned>(rest % 60000 / 1000),
                         static_cast<unsigned>(mag % 1000));
            break;
        }
        case TELEM_GPS_ALT: {
            // Altitude is in millimetres, so the thousandths print as they are. The feet
            // conversion needs 64 bits: 12345 gives 40491, shown as "40.491ft".
            uint64_t len = feet ? static_cast<uint64_t>(mag) * 328 / 100 : mag;
            tfp_snprintf(buf, TELEM_STR_LEN, "%c%u.%03u%s", value < 0 ? '-' : ' ', static_cast<unsigned>(len / 1000),
                         static_cast<unsigned>(len % 1000), feet ? "ft" : "m");
            break;
        }
        case TELEM_GPS_SPEED: {
            // Speed is in millimetres per second and becomes thousandths of the shown unit: 10000
            // gives 36000, "36.000km/h", or 22370, "22.370mph". The sign is not shown.
            int64_t v = feet ? static_cast<int64_t>(value) * 2237 / 1000 : static_cast<int64_t>(value) * 3600 / 1000;
            uint64_t m = v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
            tfp_snprintf(buf, TELEM_STR_LEN, "%u.%03u%s", static_cast<unsigned>(m / 1000),
                         static_cast<unsigned>(m % 1000), feet ? "mph" : "km/h");
            break;
        }
        case TELEM_GPS_TIME: {
            // The time is packed from the low end as 6 bits of seconds, 6 of minutes, 5 of hours,
            // 5 of day, 4 of month and 6 of years since 2000. Each mask keeps the neighbouring
            // fields out.
            uint32_t t = Telemetry.gps.time;  // always the current time
            tfp_snprintf(buf, TELEM_STR_LEN, "%2u:%02u:%02u %4u-%02u-%02u", static_cast<unsigned>(t >> 12 & 0x1F),
                         static_cast<unsigned>(t >> 6 & 0x3F), static_cast<unsigned>(t & 0x3F),
                         static_cast<unsigned>((t >> 26 & 0x3F) + 2000), static_cast<unsigned>(t >> 22 & 0x0F),
                         static_cast<unsigned>(t >> 17 & 0x1F));
            break;
        }
        // Heading is in tenths of a degree: 905 prints as "90.5", while 1234 has too many digits
        // for a point and prints as "123".
        case TELEM_GPS_HEADING: value_text(buf, value, 1, 0); break;
        default:  // satellite count
            value_text(buf, value, 0, 0);
            break;
    }
}

// Id 37 is bit 5 of word 1. Ids beyond the flag words are ignored, and so is a negative id, which
// arrives here as a very large unsigned number.
void set_bit(uint32_t *words, unsigned id)
{
    if (id < 32 * TELEM_UPDATE_WORDS)
        words[id / 32] |= 1u << (id % 32);
}

// The range test comes first, so the array is not read for an id outside it.
bool has_bit(const uint32_t *words, unsigned id)
{
    return id < 32 * TELEM_UPDATE_WORDS && (words[id / 32] >> (id % 32) & 1);
}
}  // namespace

// ---- Kind and update flags ---------------------------------------------------

void TELEMETRY_SetType(int kind)
{
    // Other bits of the type are preserved. QOVI has no flag of its own: it is what remains when
    // both are clear, so an unknown kind also selects it.
    uint16_t t = Telemetry.type & ~(TELEMFLAG_DSM | TELEMFLAG_FRSKY);
    if (kind == TELEM_DSM)
        t |= TELEMFLAG_DSM;
    else if (kind == TELEM_FRSKY)
        t |= TELEMFLAG_FRSKY;
    // Stored once at the end, so the record does not pass through a state with both kind flags
    // cleared.
    Telemetry.type = t;
}

// The result is used directly as an index into KINDS. DSM wins if both flags are set.
int TELEMETRY_Type()
{
    if (Telemetry.type & TELEMFLAG_DSM)
        return TELEM_DSM;
    if (Telemetry.type & TELEMFLAG_FRSKY)
        return TELEM_FRSKY;
    return TELEM_QOVI;
}

// This is the highest id of the current kind, itself a valid id. GPS ids are not included.
int TELEMETRY_GetNumTelemSrc()
{
    return KINDS[TELEMETRY_Type()].count;
}

void TELEMETRY_SetUpdated(int id)
{
    set_bit(Telemetry.updated, static_cast<unsigned>(id));
}

// The number is kept as received, since sign and no-reading patterns are handled at reading. The
// id must be a valid index of Telemetry.value; only the flag step checks its range. The flag is
// set after the value, so it announces a number already in place.
void TELEMETRY_Store(int id, int32_t value)
{
    Telemetry.value[id] = value;
    TELEMETRY_SetUpdated(id);
}

int TELEMETRY_IsUpdated(int id)
{
    // This special id asks about the whole store, so it must be handled before the id is treated
    // as a bit number.
    if (id == TELEM_ANY_UPDATED) {
        for (int i = 0; i < TELEM_UPDATE_WORDS; i++)
            if (Telemetry.updated[i] | previous_updated[i])
                return 1;
        return 0;
    }
    return has_bit(Telemetry.updated, id) || has_bit(previous_updated, id);
}

// ---- Values, names and texts ---------------------------------------------------

int32_t TELEMETRY_GetValue(int id)
{
    int32_t v = 0;
    // Stays null for GPS ids and for ids the current kind has no row for; their numbers then skip
    // the reading rules below.
    const TelemInfo *info = nullptr;
    switch (id) {
        case TELEM_GPS_LAT: v = Telemetry.gps.latitude; break;
        case TELEM_GPS_LONG: v = Telemetry.gps.longitude; break;
        case TELEM_GPS_ALT: v = Telemetry.gps.altitude; break;
        case TELEM_GPS_SPEED: v = Telemetry.gps.velocity; break;
        case TELEM_GPS_TIME: v = static_cast<int32_t>(Telemetry.gps.time); break;
        case TELEM_GPS_HEADING: v = Telemetry.gps.heading; break;
        case TELEM_GPS_SATCOUNT: v = Telemetry.gps.satcount; break;
        default:
            if (id <= 0 || id >= TELEM_VALUES)
                return 0;
            v = Telemetry.value[id];
            info = find_info(id);
            break;
    }
    if (info) {
        // Sign-extends a 16-bit number held in 32 bits: 0xFFF6 reads as -10. For QoviTemp, 255
        // means no reading and is turned into 0xFFFF so that the test below catches it.
        if (info->read == Read::S16)
            v = static_cast<int16_t>(v & 0xFFFF);
        else if (info->read == Read::QoviTemp)
            v = v == 255 ? 0xFFFF : static_cast<int16_t>(v & 0xFFFF);
    }
    // Only the low 15 bits are compared, so 0x7FFF, 0xFFFF and a sign-extended -1 all come back as
    // 0. This has to follow the sign extension and the replacement of 255.
    if ((v & 0x7FFF) == 0x7FFF)
        return 0;
    return v;
}

// Expects a value as TELEMETRY_GetValue returns it, because no reading rule is applied here. The
// buffer must hold TELEM_STR_LEN bytes and is returned, so a call can stand directly as an
// argument.
const char *TELEMETRY_GetValueStrByValue(char *buf, unsigned id, int32_t value)
{
    // An id without a row leaves this empty text.
    buf[0] = '\0';
    if (is_gps(id)) {
        gps_text(buf, id, value);
        return buf;
    }
    const TelemInfo *info = find_info(id);
    if (!info || id == 0)
        return buf;
    switch (info->fmt) {
        case Fmt::Num: value_text(buf, value, info->decimals, info->unit); break;
        case Fmt::Temp: temp_text(buf, value, info->decimals, info->unit); break;
        case Fmt::Alt: alt_text(buf, value, info->decimals, info->unit); break;
        // The number carries an offset of 20 degrees: 45 shows as "25C". Zero is passed on as
        // zero, not as -20.
        case Fmt::QoviTemp: temp_text(buf, value ? value - 20 : 0, info->decimals, info->unit); break;
        case Fmt::DsmAmps:
            // One unit is 0.196791 A, and the scaled result has one decimal: 100 becomes 196,
            // shown as "19.6A". A signed 16-bit reading times 196791 can exceed 32 bits, hence the
            // wider type.
            value_text(buf, static_cast<int64_t>(value) * 196791 / 100000, info->decimals, info->unit);
            break;
        case Fmt::OnOff: strlcpy(buf, value ? _tr("On") : _tr("Off"), TELEM_STR_LEN); break;
        case Fmt::JetStatus: strlcpy(buf, state_text(JET_STATUS, std::size(JET_STATUS), value), TELEM_STR_LEN); break;
        case Fmt::JetOff: strlcpy(buf, state_text(JET_OFF, std::size(JET_OFF), value), TELEM_STR_LEN); break;
    }
    return buf;
}

const char *TELEMETRY_GetValueStr(char *buf, unsigned id)
{
    return TELEMETRY_GetValueStrByValue(buf, id, TELEMETRY_GetValue(static_cast<int>(id)));
}

// GPS ids are treated like ids without a row: under FrSky they get a numbered name such as "FrST"
// with the id, under the other kinds an empty text. TELEMETRY_ShortName is the one that names GPS
// values.
const char *TELEMETRY_Name(char *buf, unsigned id)
{
    buf[0] = '\0';
    const TelemInfo *info = is_gps(id) ? nullptr : find_info(id);
    if (info)
        put_name(buf, info->name, info->suffix);
    else if (TELEMETRY_Type() == TELEM_FRSKY)
        tfp_snprintf(buf, TELEM_NAME_LEN, "FrST%d", static_cast<int>(id));
    return buf;
}

const char *TELEMETRY_ShortName(char *buf, unsigned id)
{
    buf[0] = '\0';
    if (is_gps(id)) {
        put_name(buf, GPS_NAMES[id - TELEM_GPS_LAT], nullptr);
        return buf;
    }
    const TelemInfo *info = find_info(id);
    // Leaves the fallback for unknown ids to TELEMETRY_Name, so both functions give the same text.
    if (!info)
        return TELEMETRY_Name(buf, id);
    // Each name is used with its own suffix: under DSM the first Volt row is "RxV" here, without
    // the 1. Rows with no short name, such as LQI, use the full one.
    if (info->short_name)
        put_name(buf, info->short_name, info->short_suffix);
    else
        put_name(buf, info->name, info->suffix);
    return buf;
}

// Limits are in the fixed-point units of the row: the DSM RxV maximum of 800 with 2 decimals is
// 8.00 V. An id without a row gives 0.
int32_t TELEMETRY_GetMinValue(unsigned id)
{
    const TelemInfo *info = find_info(id);
    return info ? info->min : 0;
}

// A maximum of 0 does not prove that the row is missing: Jc.Stat and Jc.Off have 0 for both
// limits.
int32_t TELEMETRY_GetMaxValue(unsigned id)
{
    const TelemInfo *info = find_info(id);
    return info ? info->max : 0;
}

// Takes the kind as an argument instead of using the current one, so the answer does not depend on
// Telemetry.type. An unknown kind or id gives false.
bool TELEMETRY_IsSigned16(int kind, unsigned id)
{
    if (kind < 0 || kind >= static_cast<int>(std::size(KINDS)) || id > static_cast<unsigned>(KINDS[kind].count))
        return false;
    const TelemInfo &info = KINDS[kind].info[id];
    // Both special reading rules yield signed numbers. A raw row counts as signed when its range
    // goes below zero, as FrSky LRSSI does with -200.
    return info.read != Read::Raw || info.min < 0;
}

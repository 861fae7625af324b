// Values from display texts: the raw value a telemetry text stands for, in
// the unit and format the value is shown in, so that a shown text reads back.
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "common/common.h"
#include "common/telemetry.h"
#include "common/telemetry_table.h"
#include "config/tx.h"

using namespace telemetry_table;

// ---- Values from display texts ---------------------------------------------------

namespace {
// a / b rounded half away from zero (b > 0).
int64_t div_round(int64_t a, int64_t b)
{
    return a < 0 ? -((-a + b / 2) / b) : (a + b / 2) / b;
}

// A decimal number ("-12.34", "+3", ".5") scaled by 10^decimals and rounded
// half away from zero; *end points past it.  False without digits or beyond
// twelve whole digits.
bool parse_fixed(const char *s, int decimals, int64_t *out, const char **end)
{
    bool neg = false;
    if (*s == '-' || *s == '+')
        neg = *s++ == '-';
    int64_t v = 0;
    int whole = 0, frac = 0;
    bool round_up = false;
    for (; *s >= '0' && *s <= '9'; s++, whole++) {
        if (whole >= 12)
            return false;
        v = v * 10 + (*s - '0');
    }
    if (*s == '.') {
        for (s++; *s >= '0' && *s <= '9'; s++, frac++) {
            if (frac < decimals)
                v = v * 10 + (*s - '0');
            else if (frac == decimals)
                round_up = *s >= '5';
        }
    }
    if (whole + frac == 0)
        return false;
    for (int i = frac; i < decimals; i++)
        v *= 10;
    if (round_up)
        v++;
    *out = neg ? -v : v;
    *end = s;
    return true;
}

// The rest after a number: nothing, or the unit the text shows (any case).
bool unit_ok(const char *rest, const char *unit)
{
    while (*rest == ' ')
        rest++;
    return !*rest || (unit && *unit && strcasecmp(rest, unit) == 0);
}

bool parse_number(const char *text, int decimals, const char *unit, int64_t *out)
{
    const char *end;
    return parse_fixed(text, decimals, out, &end) && unit_ok(end, unit);
}

// Inverse of temp_text: the shown temperature back in the unit of the value.
int64_t temp_value(int64_t shown, int decimals, char unit)
{
    const bool faren = Transmitter.telem_units & TELEMUNIT_FAREN;
    if (!shown)
        return 0;
    if (faren && unit == 'C')
        return div_round(shown * 5 - 160 * pow10(decimals), 9);
    if (!faren && unit == 'F')
        return div_round(shown * 9 + 160 * pow10(decimals), 5);
    return shown;
}

char temp_unit(char unit)
{
    const bool faren = Transmitter.telem_units & TELEMUNIT_FAREN;
    return unit == 'C' || unit == 'F' ? (faren ? 'F' : 'C') : unit;
}

// Inverse of alt_text.
int64_t alt_value(int64_t shown, char unit)
{
    const bool feet = Transmitter.telem_units & TELEMUNIT_FEET;
    if (feet && unit == 'm')
        return div_round(shown * 100, 328);
    if (!feet && unit == '\'')
        return div_round(shown * 328, 100);
    return shown;
}

char alt_unit(char unit)
{
    const bool feet = Transmitter.telem_units & TELEMUNIT_FEET;
    return unit == 'm' || unit == '\'' ? (feet ? '\'' : 'm') : unit;
}

// The raw value whose state text is texts[index], given as the text or the
// index: the index itself up to 15, above that in binary-coded decimal (16
// reads as 10).
bool state_value(const char *text, const char *const *texts, size_t count, int64_t *out)
{
    for (size_t i = 0; i < count; i++) {
        if (texts[i][0] && strcasecmp(text, texts[i]) == 0) {
            *out = i <= 15 ? static_cast<int64_t>(i) : static_cast<int64_t>(i) + 6;
            return true;
        }
    }
    int64_t index;
    if (!parse_number(text, 0, nullptr, &index) || index < 0 || index >= static_cast<int64_t>(count))
        return false;
    *out = index <= 15 ? index : index + 6;
    return true;
}

// Degrees with up to seven decimals, negative or with S / W for the
// southern and western halves.
bool gps_degrees(unsigned id, const char *text, int64_t *out)
{
    const char *end;
    int64_t deg7;
    if (!parse_fixed(text, 7, &deg7, &end))
        return false;
    while (*end == ' ')
        end++;
    const char pos = id == TELEM_GPS_LAT ? 'N' : 'E', neg = id == TELEM_GPS_LAT ? 'S' : 'W';
    if ((*end | 0x20) == (neg | 0x20) && !end[1])
        deg7 = -deg7;
    else if (*end && !((*end | 0x20) == (pos | 0x20) && !end[1]))
        return false;
    const int64_t limit = id == TELEM_GPS_LAT ? 900000000 : 1800000000;
    if (deg7 < -limit || deg7 > limit)
        return false;
    *out = div_round(deg7 * 36, 100);
    return true;
}

// "hh:mm:ss", optionally followed by the date "yyyy-mm-dd"; without one the
// date stays as it is.
bool gps_time(const char *text, int64_t *out)
{
    unsigned h, m, sec, y = 0, mon = 0, d = 0;
    int n = 0, n2 = 0;
    if (sscanf(text, "%2u:%2u:%2u%n", &h, &m, &sec, &n) != 3 || h > 23 || m > 59 || sec > 59)
        return false;
    const char *rest = text + n;
    while (*rest == ' ')
        rest++;
    uint32_t t = Telemetry.gps.time & ~0x1FFFFu;
    if (*rest) {
        if (sscanf(rest, "%4u-%2u-%2u%n", &y, &mon, &d, &n2) != 3 || rest[n2] || y < 2000 || y > 2063 || mon < 1 ||
            mon > 12 || d < 1 || d > 31)
            return false;
        t = TELEMETRY_PackTime(y, mon, d, 0, 0, 0);
    }
    *out = static_cast<int64_t>(t | TELEMETRY_PackTime(2000, 0, 0, h, m, sec));
    return true;
}

bool gps_value(unsigned id, const char *text, int64_t *out)
{
    const bool feet = Transmitter.telem_units & TELEMUNIT_FEET;
    int64_t v;
    switch (id) {
        case TELEM_GPS_LAT:
        case TELEM_GPS_LONG: return gps_degrees(id, text, out);
        case TELEM_GPS_ALT:
            if (!parse_number(text, 3, feet ? "ft" : "m", &v))
                return false;
            *out = feet ? div_round(v * 100, 328) : v;
            return true;
        case TELEM_GPS_SPEED:
            if (!parse_number(text, 3, feet ? "mph" : "km/h", &v))
                return false;
            *out = feet ? div_round(v * 1000, 2237) : div_round(v * 1000, 3600);
            return true;
        case TELEM_GPS_TIME: return gps_time(text, out);
        case TELEM_GPS_HEADING: return parse_number(text, 1, nullptr, out) && *out >= 0 && *out <= 3600;
        default:  // satellite count
            return parse_number(text, 0, nullptr, out) && *out >= 0 && *out <= 255;
    }
}

// The value of a text in the unit and format the value is shown in.
bool shown_value(const TelemInfo *info, const char *text, int64_t *out)
{
    const char unit[2] = {info->unit, 0};
    int64_t &v = *out;
    switch (info->fmt) {
        case Fmt::Num: return parse_number(text, info->decimals, unit, &v);
        case Fmt::Temp:
        case Fmt::QoviTemp: {
            const char shown[2] = {temp_unit(info->unit), 0};
            if (!parse_number(text, info->decimals, shown, &v))
                return false;
            v = temp_value(v, info->decimals, info->unit);
            if (info->fmt == Fmt::QoviTemp)
                v += 20;  // shown as (raw - 20)
            return true;
        }
        case Fmt::Alt: {
            const char shown[2] = {alt_unit(info->unit), 0};
            if (!parse_number(text, info->decimals, shown, &v))
                return false;
            v = alt_value(v, info->unit);
            return true;
        }
        case Fmt::DsmAmps:
            if (!parse_number(text, info->decimals, unit, &v))
                return false;
            v = div_round(v * 100000, 196791);
            return true;
        case Fmt::OnOff:
            if (strcasecmp(text, "On") == 0 || strcasecmp(text, _tr("On")) == 0)
                v = 1;
            else if (strcasecmp(text, "Off") == 0 || strcasecmp(text, _tr("Off")) == 0)
                v = 0;
            else if (!parse_number(text, 0, nullptr, &v) || (v != 0 && v != 1))
                return false;
            return true;
        case Fmt::JetStatus: return state_value(text, JET_STATUS, std::size(JET_STATUS), &v);
        case Fmt::JetOff: return state_value(text, JET_OFF, std::size(JET_OFF), &v);
    }
    return true;
}
}  // namespace

bool TELEMETRY_ValueFromText(unsigned id, const char *text, int32_t *raw)
{
    while (*text == ' ')
        text++;
    int64_t v = 0;
    if (is_gps(id)) {
        if (!gps_value(id, text, &v))
            return false;
        *raw = static_cast<int32_t>(v);
        return true;
    }
    const TelemInfo *info = find_info(id);
    if (!info || id == 0)
        return false;
    if (!shown_value(info, text, &v))
        return false;
    // What the record can carry so that the reading rule gives it back.
    if (info->read != Read::Raw ? v < INT16_MIN || v > INT16_MAX : v < INT32_MIN || v > INT32_MAX)
        return false;
    *raw = static_cast<int32_t>(v);
    return true;
}

// The desk receiver: stores named values into the telemetry record and
// delivers them again until stopped.
#include "common/telemetry_feed.h"

#include <strings.h>

#include "common/common.h"
#include "common/telemetry.h"
#include "config/language.h"

namespace {
constexpr int FEED_IDS = TELEM_GPS_LAST;  // ids 1-65

// Kept apart from held_raw because 0 is a valid raw value and cannot mark an empty slot.
bool held[FEED_IDS];
int32_t held_raw[FEED_IDS];
int held_kind = -1;  // the kind the held values belong to
bool delivering;
bool used;
bool direct = true;

// Stored as the protocols store a received value; the update bit is a
// read-modify-write that a tick must not cut into.
void store(int id, int32_t raw)
{
    // The value stays in held_raw, where TELEMFEED_Held can still fetch it.
    if (!direct)
        return;
    ClockAtomic atomic;
    switch (id) {
        case TELEM_GPS_LAT: Telemetry.gps.latitude = raw; break;
        case TELEM_GPS_LONG: Telemetry.gps.longitude = raw; break;
        case TELEM_GPS_ALT: Telemetry.gps.altitude = raw; break;
        case TELEM_GPS_SPEED: Telemetry.gps.velocity = raw; break;
        case TELEM_GPS_TIME: Telemetry.gps.time = static_cast<uint32_t>(raw); break;
        case TELEM_GPS_HEADING: Telemetry.gps.heading = static_cast<uint16_t>(raw); break;
        case TELEM_GPS_SATCOUNT: Telemetry.gps.satcount = static_cast<uint8_t>(raw); break;
        // The cases above take ids 59 to 65, so with the callers' range checks the index stays
        // within 1 to 58, the used entries of value.
        default: Telemetry.value[id] = raw; break;
    }
    TELEMETRY_SetUpdated(id);
}

void drop_held()
{
    // Clearing the flags is enough: held_raw is read only where the flag is set.
    for (bool &h : held)
        h = false;
    delivering = false;
}
}  // namespace

int TELEMFEED_FindId(const char *name)
{
    if (!name || !*name)
        return 0;
    char buf[TELEM_NAME_LEN];
    int found = 0;
    CONFIG_EnableLanguage(0);  // the English names, as files store them
    const int count = TELEMETRY_GetNumTelemSrc();
    // The loop ends through found rather than a return, so that the language is always switched
    // back on below. The lowest matching id wins, and the kind's own ids come before GPS.
    for (int id = 1; id <= count && !found; id++) {
        if (strcasecmp(name, TELEMETRY_ShortName(buf, id)) == 0 || strcasecmp(name, TELEMETRY_Name(buf, id)) == 0)
            found = id;
    }
    for (int id = TELEM_GPS_LAT; id < TELEM_GPS_LAST && !found; id++) {
        if (strcasecmp(name, TELEMETRY_ShortName(buf, id)) == 0)
            found = id;
    }
    CONFIG_EnableLanguage(1);
    return found;
}

FeedResult TELEMFEED_Set(const char *name, const char *value)
{
    const int id = TELEMFEED_FindId(name);
    if (!id)
        return FeedResult::UnknownName;
    int32_t raw;
    if (!value || !TELEMETRY_ValueFromText(static_cast<unsigned>(id), value, &raw))
        return FeedResult::BadValue;
    TELEMFEED_SetRaw(id, raw);
    return FeedResult::Ok;
}

void TELEMFEED_SetRaw(int id, int32_t raw)
{
    if (id <= 0 || id >= FEED_IDS)
        return;
    // Ids mean different things in each kind: 10 is RPM for FrSky but TEMP for DSM. Old values
    // must go before the new one is held; the initial -1 matches no TelemetryKind.
    if (held_kind != TELEMETRY_Type()) {
        drop_held();
        held_kind = TELEMETRY_Type();
    }
    used = true;
    held[id] = true;
    held_raw[id] = raw;
    delivering = true;
    store(id, raw);
}

void TELEMFEED_Stop()
{
    drop_held();
}

void TELEMFEED_Deliver()
{
    if (!delivering)
        return;
    if (held_kind != TELEMETRY_Type()) {
        drop_held();
        return;
    }
    // Storing an unchanged value still matters, since it sets the update bit again after
    // TELEMETRY_Alarm has moved the bits to the previous window.
    for (int id = 1; id < FEED_IDS; id++)
        if (held[id])
            store(id, held_raw[id]);
}

bool TELEMFEED_Delivering()
{
    return delivering;
}

bool TELEMFEED_Used()
{
    return used;
}

void TELEMFEED_Reset()
{
    drop_held();
    held_kind = -1;
    // TELEMFEED_Stop leaves this flag set; only a reset clears it.
    used = false;
}

void TELEMFEED_SetDirect(bool on)
{
    direct = on;
}

bool TELEMFEED_Held(int id, int32_t *raw)
{
    // The kind is compared here too, because after a kind change the old values stay flagged until
    // the next TELEMFEED_SetRaw or TELEMFEED_Deliver drops them. On false, *raw is left untouched.
    if (id <= 0 || id >= FEED_IDS || !delivering || !held[id] || held_kind != TELEMETRY_Type())
        return false;
    *raw = held_raw[id];
    return true;
}

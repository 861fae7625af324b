// The six telemetry alarms: the update windows, each alarm checked in turn,
// its sound repeated while it holds, muting and resetting.
#include <cstdint>
#include <cstring>

#include "common/common.h"
#include "common/music.h"
#include "common/telemetry.h"
#include "common/telemetry_table.h"
#include "common/ui_notify.h"
#include "config/model.h"
#include "config/tx.h"
#include "protocol/interface.h"

using namespace telemetry_table;

namespace {
constexpr uint32_t WINDOW_MS = 5000;
constexpr uint32_t ALARM_CHECK_MS = 500;
constexpr uint32_t ALARM_REPEAT_MS = 2000;

// An alarm sounds while its condition holds (active) until it is muted; a
// mute silences that episode only: once the condition clears, the alarm is
// idle again and the next crossing sounds.
enum AlarmState : uint8_t { ALARM_IDLE, ALARM_ACTIVE, ALARM_MUTED };
struct AlarmRuntime {
    uint8_t state;
    uint32_t next_check;
};
AlarmRuntime alarms[TELEM_NUM_ALARMS];
uint8_t alarm_index;
uint32_t next_window;
uint32_t next_alarm_sound;

// Deadlines hold across the wrap of the millisecond clock: 0 means "due at
// once" (the state at start), any other is compared by its difference from
// now.  A deadline that has passed goes back to 0 at every look, so that
// none grows so old (24.8 days) that it would seem to lie ahead.
bool reached(uint32_t now, uint32_t *at)
{
    if (*at != 0 && static_cast<int32_t>(now - *at) >= 0)
        *at = 0;
    return *at == 0;
}

uint32_t deadline(uint32_t now, uint32_t period)
{
    const uint32_t at = now + period;
    return at ? at : 1;
}
}  // namespace

// ---- Alarms ------------------------------------------------------------------

void TELEMETRY_Alarm()
{
    uint32_t now = CLOCK_getms();
    reached(now, &next_window);
    reached(now, &next_alarm_sound);
    for (AlarmRuntime &r : alarms)
        reached(now, &r.next_check);
    if (PROTOCOL_GetTelemetryState() == 0)
        return;
    if (reached(now, &next_window)) {
        next_window = deadline(now, WINDOW_MS);
        for (int i = 0; i < TELEM_UPDATE_WORDS; i++) {
            previous_updated[i] = Telemetry.updated[i];
            Telemetry.updated[i] = 0;
        }
    }
    alarm_index = (alarm_index + 1) % TELEM_NUM_ALARMS;
    int k = alarm_index;
    AlarmRuntime &a = alarms[k];
    uint8_t src = Model.telem_alarm_src[k];
    if (reached(now, &a.next_check)) {
        a.next_check = deadline(now, ALARM_CHECK_MS);
        if (!TELEMETRY_IsUpdated(src)) {
            TELEMETRY_ResetAlarm(k);
        } else {
            bool above = TELEMETRY_GetValue(src) > Model.telem_alarm_value[k];
            bool hit = above != static_cast<bool>(Model.telem_alarm_above >> k & 1);
            if (hit && a.state == ALARM_IDLE)
                a.state = ALARM_ACTIVE;
            else if (!hit && a.state != ALARM_IDLE)
                a.state = ALARM_IDLE;
        }
    }
    if (a.state == ALARM_ACTIVE && reached(now, &next_alarm_sound)) {
        next_alarm_sound = deadline(now, ALARM_REPEAT_MS);
        if (k >= 3 && src <= TELEMETRY_Type() + 9)
            UI_TelemetryAlarm();
        MUSIC_Play(static_cast<uint16_t>(MUSIC_TELEMALARM1 + k));
    }
}

void TELEMETRY_MuteAlarm()
{
    for (int i = 0; i < TELEM_NUM_ALARMS; i++) {
        if (alarms[i].state == ALARM_ACTIVE)
            alarms[i].state = ALARM_MUTED;
    }
}

void TELEMETRY_ResetAlarm(int alarm)
{
    if (alarm < 0 || alarm >= TELEM_NUM_ALARMS)
        return;
    alarms[alarm].state = ALARM_IDLE;
}

void TELEMETRY_ResetValues()
{
    PROTOCOL_ResetTelemetry();
    SOUND_SetFrequency(3951, Transmitter.volume * 10);
    SOUND_StartWithoutVibrating(100, nullptr);
}

int TELEMETRY_HasAlarm(int id)
{
    for (int i = 0; i < TELEM_NUM_ALARMS; i++)
        if (Model.telem_alarm_src[i] == id)
            return alarms[i].state == ALARM_ACTIVE;
    return 0;
}

// Test support: back to the state at start.
void TELEMETRY_ResetState()
{
    memset(alarms, 0, sizeof(alarms));
    memset(previous_updated, 0, sizeof(previous_updated));
    alarm_index = 0;
    next_window = 0;
    next_alarm_sound = 0;
}

// Model timers: the running state and value of the four timers of the loaded
// model, their start/stop and reset sources, countdown alerts, the permanent
// total mirrored into the model, and the inactivity alarm.
#include "common/timer.h"

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "common/music.h"
#include "config/model.h"
#include "config/tx.h"
#include "protocol/interface.h"

namespace {
constexpr int32_t PERMANENT_MAX = TIMER_PERMANENT_MAX;
constexpr int32_t ACTIVITY = 1000;  // 10 % stick deflection or movement
constexpr uint32_t POWER_REPEAT_MS = 2000;

uint8_t timer_state[NUM_TIMERS];  // 1 = running
// In milliseconds: elapsed time for stopwatches and the permanent timer, time left for countdowns.
int32_t timer_val[NUM_TIMERS];
// Clock reading up to which timer_val is already accounted for. Each start sets it afresh, so its
// content does not matter while a timer is stopped.
uint32_t last_time[NUM_TIMERS];

// Inactivity alarm.
uint32_t power_deadline;  // 0 = not armed yet
int32_t power_throttle;   // throttle magnitude at the previous check

bool valid(int i)
{
    return i >= 0 && i < NUM_TIMERS;
}

bool is_proportional(uint32_t type)
{
    return type == TIMER_STOPWATCH_PROP || type == TIMER_COUNTDOWN_PROP;
}

bool is_countdown(uint32_t type)
{
    return type == TIMER_COUNTDOWN || type == TIMER_COUNTDOWN_PROP;
}

// A source byte on the +-10000 scale; trainer inputs read their raw value.
int32_t read_source(uint8_t src)
{
    // The inversion bit has to go before the range check; it only decides the sign of the result
    // below.
    unsigned n = src & ~SRC_INV;
    if (n > NUM_SOURCES)
        return 0;
    int32_t v = MIXER_GetSourceVal(n, APPLY_SAFETY);
    return (src & SRC_INV) ? -v : v;
}

bool source_on(int32_t value)
{
    // On means more than 10 % of full scale above the low end: -9000 gives 1000 and is still off,
    // -8999 is on, and so is a centred control at 0.
    return value + 10000 > 1000;
}

// A stopwatch past 24.8 days stops at its largest value (an overdue
// countdown at its smallest) rather than wrap to the other sign.
int32_t saturate(int64_t v)
{
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

int32_t magnitude(int32_t v)
{
    return v < 0 ? -v : v;
}

// A proportional timer runs at the rate of its source's travel from the low
// end: stopped at -100 % (a throttle at idle), half speed at the centre, full
// speed at +100 %; what lies beyond the ends counts as the end.
constexpr int32_t PROP_FULL = 20000;
int32_t prop_rate(int32_t v)
{
    const int32_t travel = v + 10000;
    return travel < 0 ? 0 : travel > PROP_FULL ? PROP_FULL : travel;
}

// Alerts of a countdown stepping from v down by d (both ms).
void countdown_alerts(int i, int32_t v, int32_t d)
{
    const CountdownTimerSettings &cs = Transmitter.countdowntimersettings;
    int64_t pre = cs.prealerttime, every = cs.prealertinterval, after = cs.timeupinterval;
    uint16_t alarm = static_cast<uint16_t>(MUSIC_ALARM1 + i);
    // The extra second lets a step that starts just above the pre-alert time sound that mark too.
    // Steps starting at or below one interval are left out, so the zero mark belongs to the
    // time-up alarm alone.
    if (pre && every && v > every && v < pre + 1000) {
        // The highest multiple of the interval not above v. With an interval of 10000, a step from
        // 20050 by 100 reaches 19950 and crosses 20000, so it sounds. A step starting exactly on
        // 20000 stays silent, because the step that landed there has already sounded.
        int64_t t = v / every * every;
        if (v > t && v - d <= t)
            MUSIC_Play(MUSIC_TIMER_WARNING);
    }
    if (v < 0 && after) {
        // The next multiple of the interval strictly below v. With 10000, v = -9950 gives -19950 /
        // 10000 = -1, so t = -10000; v = -10000 gives -20000, which keeps a mark from sounding
        // twice.
        int64_t t = (v - after) / after * after;  // truncates toward zero
        if (v > t && v - d <= t)
            MUSIC_Play(alarm);
    }
    // Sounds in the step that goes below zero, not in one that lands on it: 100 less 100 is
    // silent, and the following step from 0 sounds.
    if (v >= 0 && v < d)
        MUSIC_Play(alarm);
}
}  // namespace

void TIMER_Init()
{
    for (int i = 0; i < NUM_TIMERS; i++)
        TIMER_Reset(i);
}

void TIMER_Reset(int i)
{
    if (!valid(i))
        return;
    const Timer &t = Model.timers[i];
    // Proportional types run from the reset on, with their source setting only the speed; the
    // others wait for their source or TIMER_StartStop.
    if (is_proportional(t.type)) {
        timer_state[i] = 1;
        last_time[i] = CLOCK_getms();
    } else {
        timer_state[i] = 0;
    }
    // Countdown lengths are set in seconds. A permanent timer goes back to the total held in the
    // model, not to zero.
    if (is_countdown(t.type))
        timer_val[i] = static_cast<int32_t>(t.timer) * 1000;
    else if (t.type == TIMER_PERMANENT)
        timer_val[i] = t.val;
    else
        timer_val[i] = 0;
}

void TIMER_StartStop(int i)
{
    if (!valid(i) || is_proportional(Model.timers[i].type))
        return;
    // When the timer has a start source, the next TIMER_Update puts the state back to what that
    // source says.
    timer_state[i] = !timer_state[i];
    if (timer_state[i])
        last_time[i] = CLOCK_getms();
}

int32_t TIMER_GetValue(int i)
{
    return valid(i) ? timer_val[i] : 0;
}

void TIMER_SetValue(int i, int32_t ms)
{
    if (valid(i) && Model.timers[i].type == TIMER_PERMANENT)
        timer_val[i] = ms;
}

bool TIMER_IsRunning(int i)
{
    return valid(i) && timer_state[i];
}

void TIMER_Update()
{
    uint32_t now = CLOCK_getms();
    if (PROTOCOL_WaitingForSafe()) {
        // Time spent in the safety dialog is not flight time: restart each
        // running timer's step from now so it is not counted afterwards.
        for (uint32_t &t : last_time)
            t = now;
        return;
    }
    if (Transmitter.power_alarm)
        TIMER_Power();
    for (int i = 0; i < NUM_TIMERS; i++) {
        Timer &t = Model.timers[i];
        bool prop = is_proportional(t.type);
        int64_t rate = 0;  // proportional types: the source's travel from its low end, 0-PROP_FULL
        if (t.src) {
            int32_t v = read_source(t.src);
            if (prop) {
                rate = prop_rate(v);
            } else if (source_on(v) != static_cast<bool>(timer_state[i])) {
                timer_state[i] = source_on(v);
                if (timer_state[i])
                    last_time[i] = now;
            }
        }
        if (timer_state[i]) {
            int64_t d = static_cast<uint32_t>(now - last_time[i]);
            if (prop)
                d = d * rate / PROP_FULL;
            switch (t.type) {
                case TIMER_PERMANENT:
                    timer_val[i] = static_cast<int32_t>(timer_val[i] + d);
                    if (timer_val[i] > PERMANENT_MAX)
                        timer_val[i] = 0;
                    t.val = timer_val[i];
                    break;
                case TIMER_COUNTDOWN:
                case TIMER_COUNTDOWN_PROP:
                    countdown_alerts(i, timer_val[i], static_cast<int32_t>(d));
                    timer_val[i] = saturate(timer_val[i] - d);
                    break;
                default: timer_val[i] = saturate(timer_val[i] + d); break;
            }
            last_time[i] = now;
        }
        if (t.resetsrc && source_on(read_source(t.resetsrc)))
            TIMER_Reset(i);
    }
}

void TIMER_Power()
{
    uint32_t now = CLOCK_getms();
    uint32_t period = Transmitter.power_alarm * 60000u;
    // The first check only arms the alarm, a full period of power_alarm minutes ahead.
    if (power_deadline == 0)
        power_deadline = now + period;
    // The throttle may rest far from centre, so it is judged by its change since the previous
    // check and not by its deflection like the other sticks.
    int32_t throttle = magnitude(CHAN_ReadInput(MIXER_MapChannel(INP_THROTTLE)));
    bool active = magnitude(CHAN_ReadInput(MIXER_MapChannel(INP_ELEVATOR))) >= ACTIVITY ||
                  magnitude(CHAN_ReadInput(INP_AILERON)) >= ACTIVITY ||
                  magnitude(throttle - power_throttle) >= ACTIVITY ||
                  magnitude(CHAN_ReadInput(INP_RUDDER)) >= ACTIVITY || ScanButtons() != 0 || SPITouch_IRQ();
    if (active) {
        // Any activity pushes the deadline out by a whole period. Once it has passed, the sound
        // repeats every POWER_REPEAT_MS until there is activity again.
        power_deadline = now + period;
    } else if (static_cast<int32_t>(now - power_deadline) > 0) {
        power_deadline = now + POWER_REPEAT_MS;
        MUSIC_Play(MUSIC_SHUTDOWN);
    }
    power_throttle = throttle;
}

const char *TIMER_Name(char *buf, int i)
{
    tfp_snprintf(buf, TIMER_NAME_LEN, "%s%d", _tr("Timer"), i + 1);
    return buf;
}

const char *TIMER_SetString(char *buf, int32_t ms)
{
    const char *sign = ms < 0 ? "-" : "";
    // Negating in unsigned arithmetic also holds for the lowest int32_t, whose positive
    // counterpart does not fit the signed type.
    uint32_t mag = ms < 0 ? 0u - static_cast<uint32_t>(ms) : static_cast<uint32_t>(ms);
    uint32_t h = mag / 3600000;
    // Whole seconds left after the hours: 3661500 ms gives h = 1 and 3661 - 3600 = 61, shown as
    // 01:01:01.
    uint32_t rest = mag / 1000 - h * 3600;
    unsigned m = rest / 60, s = rest % 60;
    if (h > 0)
        tfp_snprintf(buf, TIMER_STR_LEN, "%s%02u:%02u:%02u", sign, static_cast<unsigned>(h), m, s);
    else
        tfp_snprintf(buf, TIMER_STR_LEN, "%s%02u:%02u", sign, m, s);
    return buf;
}

void TIMER_ResetState()
{
    for (int i = 0; i < NUM_TIMERS; i++) {
        timer_state[i] = 0;
        timer_val[i] = 0;
        last_time[i] = 0;
    }
    power_deadline = 0;
    power_throttle = 0;
}

// The 32-bit millisecond clock wraps every 49.7 days: the virtual clock is
// moved close to its last millisecond and driven across it while buttons are
// pressed, a telemetry alarm sounds and a stopwatch runs; a stopwatch running
// longer than 2^31 ms stops at its largest value instead of going negative.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "common/buttons.h"
#include "common/common.h"
#include "common/mixer.h"
#include "common/music.h"
#include "common/telemetry.h"
#include "common/timer.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "protocol/interface.h"

namespace {
constexpr uint32_t WRAP = 0;  // the millisecond after 4294967295

// The clock stands this many ms before the wrap (no tick runs meanwhile:
// nothing is armed yet).
void start_before_wrap(uint32_t ms)
{
    CLOCK_SetMode(ClockMode::Virtual);
    VCLOCK_Reset();
    VCLOCK_Stall(WRAP - ms);
}

// Signed distance of a time from the wrap.
int32_t from_wrap(uint32_t t)
{
    return static_cast<int32_t>(t - WRAP);
}

struct Event {
    int32_t at;  // ms from the wrap
    uint8_t flags;
    bool operator==(const Event &) const = default;
};
std::vector<Event> button_events;

int record_button(uint32_t, uint8_t flags, void *)
{
    button_events.push_back({from_wrap(CLOCK_getms()), flags});
    return 1;
}

class ClockWrap : public ::testing::Test {
  protected:
    void SetUp() override
    {
        clear_model(true);
        memset(&Transmitter, 0, sizeof(Transmitter));
        memset(&Telemetry, 0, sizeof(Telemetry));
        memset(&emu, 0, sizeof(emu));
        BUTTON_Reset();
        TELEMETRY_ResetState();
        TIMER_ResetState();
        button_events.clear();
        played.clear();
        MUSIC_SetObserver([](uint16_t m) { played.emplace_back(from_wrap(CLOCK_getms()), m); });
    }
    void TearDown() override
    {
        MUSIC_SetObserver(nullptr);
        emu.buttons = 0;
        BUTTON_Reset();
    }
    // The main loop's button poll, once per ms, until `until` ms from the wrap.
    static void poll_until(int32_t until)
    {
        while (from_wrap(CLOCK_getms()) < until) {
            VCLOCK_Advance(1);
            BUTTON_Handler();
        }
    }
    static inline std::vector<std::pair<int32_t, uint16_t>> played;
};
}  // namespace

TEST_F(ClockWrap, ButtonsKeepTheirTimingAcrossTheWrap)
{
    start_before_wrap(3000);
    buttonAction action{};
    BUTTON_RegisterCallback(&action, BUTTON_Mask(BUT_ENTER), BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS,
                            record_button, nullptr);
    // A short press well before the wrap, a long one held across it, and a
    // short one after it; each change is seen at the poll after it.
    const uint32_t enter = BUTTON_Mask(BUT_ENTER);
    poll_until(-2000);
    emu.buttons = enter;
    poll_until(-1800);
    emu.buttons = 0;
    poll_until(-300);
    emu.buttons = enter;
    poll_until(450);
    emu.buttons = 0;
    poll_until(1000);
    emu.buttons = enter;
    poll_until(1200);
    emu.buttons = 0;
    poll_until(1300);
    const uint8_t LONG_RELEASE = BUTTON_RELEASE | BUTTON_HAD_LONGPRESS;
    const std::vector<Event> want = {
        {-1999, BUTTON_PRESS},   {-1799, BUTTON_RELEASE}, {-299, BUTTON_PRESS},
        {202, BUTTON_LONGPRESS}, {302, BUTTON_LONGPRESS}, {402, BUTTON_LONGPRESS},
        {451, LONG_RELEASE},     {1001, BUTTON_PRESS},    {1201, BUTTON_RELEASE},
    };
    EXPECT_EQ(button_events, want);
}

TEST_F(ClockWrap, ATelemetryAlarmSoundsAndIsCheckedOnBothSides)
{
    start_before_wrap(5000);
    TELEMETRY_SetType(TELEM_QOVI);
    Model.telem_alarm_src[0] = TELEM_QOVI_VOLT1;
    Model.telem_alarm_value[0] = 500;
    auto run = [](int32_t until, int32_t volts) {
        while (from_wrap(CLOCK_getms()) < until) {
            VCLOCK_Advance(100);
            Telemetry.value[TELEM_QOVI_VOLT1] = volts;
            TELEMETRY_SetUpdated(TELEM_QOVI_VOLT1);
            TELEMETRY_Alarm();
        }
    };
    run(-4000, 400);
    EXPECT_TRUE(played.empty());
    run(6000, 600);  // above the threshold from before the wrap to after it
    ASSERT_GE(played.size(), 4u) << "the alarm keeps sounding after the wrap";
    EXPECT_LT(played.front().first, 0);
    EXPECT_GT(played.back().first, 0);
    for (size_t i = 1; i < played.size(); i++)
        EXPECT_EQ(played[i].first - played[i - 1].first, 2400) << "every 2 s, at the 600-ms checks";
    EXPECT_TRUE(TELEMETRY_HasAlarm(TELEM_QOVI_VOLT1));
    const size_t sounded = played.size();
    run(8000, 400);  // back under it after the wrap: the check still comes
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_QOVI_VOLT1));
    run(12000, 400);
    EXPECT_EQ(played.size(), sounded);
}

TEST_F(ClockWrap, AnAlarmQuietForMonthsSoundsAtOnceWhenRaised)
{
    // Deadlines left from long ago must not seem to lie ahead: the main loop
    // looks every 100 ms; here it looks every ten minutes over 30 days.
    start_before_wrap(1000);
    TELEMETRY_SetType(TELEM_QOVI);
    Model.telem_alarm_src[0] = TELEM_QOVI_VOLT1;
    Model.telem_alarm_value[0] = 500;
    auto step = [](uint32_t ms, int32_t volts) {
        VCLOCK_Stall(ms);
        Telemetry.value[TELEM_QOVI_VOLT1] = volts;
        TELEMETRY_SetUpdated(TELEM_QOVI_VOLT1);
        TELEMETRY_Alarm();
    };
    for (int i = 0; i < 20; i++)
        step(100, 600);
    ASSERT_EQ(played.size(), 1u);
    for (int i = 0; i < 30; i++)
        step(100, 400);
    ASSERT_FALSE(TELEMETRY_HasAlarm(TELEM_QOVI_VOLT1));
    for (int i = 0; i < 30 * 24 * 6; i++)
        step(600000, 400);
    const uint32_t raised = CLOCK_getms();
    for (int i = 0; i < 20; i++)
        step(100, 600);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_LE(static_cast<uint32_t>(played[1].first) - raised, 700u) << "at its next check";
}

TEST_F(ClockWrap, AStopwatchCountsAcrossTheWrapAndStopsAtItsLargestValue)
{
    start_before_wrap(2000);
    Transmitter.mode = 1;
    MIXER_Init();
    PROTOCOL_Init(1);
    Model.timers[0].type = TIMER_STOPWATCH;
    TIMER_Init();
    TIMER_StartStop(0);
    auto run = [](uint32_t ms, uint32_t step) {
        for (uint32_t t = 0; t < ms; t += step) {
            VCLOCK_Stall(step);
            TIMER_Update();
        }
    };
    run(5000, 100);
    EXPECT_EQ(TIMER_GetValue(0), 5000) << "across the wrap";
    // 24.86 days is 2^31 ms: a day more, in steps of a minute.
    int32_t last = TIMER_GetValue(0);
    for (int day = 0; day < 26; day++) {
        run(86400000u, 60000);
        const int32_t v = TIMER_GetValue(0);
        ASSERT_GE(v, last) << "day " << day;
        last = v;
    }
    EXPECT_EQ(last, INT32_MAX);
    char text[TIMER_STR_LEN];
    EXPECT_STREQ(TIMER_SetString(text, last), "596:31:23");
}

// Model timers on the virtual clock in 100-ms steps: the countdown alert
// timeline, switch-started stopwatches, proportional rates, the permanent
// total and its wrap, reset sources, the safety wait, the inactivity alarm
// and the time texts.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/common.h"
#include "common/mixer.h"
#include "common/music.h"
#include "common/timer.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "protocol/interface.h"

namespace {
// The observer that SetUp installs is a lambda without captures, so its events go into this
// file-wide list. Each entry carries the virtual time at which the sound was requested, and SetUp
// empties the list so no test sees another's sounds.
std::vector<std::pair<uint32_t, uint16_t>> played;  // (ms, music)

class TimerTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        clear_model(true);
        memset(&Transmitter, 0, sizeof(Transmitter));
        Transmitter.mode = 1;
        memset(&emu, 0, sizeof(emu));
        // Stick positions run from 0 to 10 and stand for position * 2000 - 10000, so 5 gives 0.
        // The zero left by memset would mean the low end, -10000.
        for (int32_t &s : emu.sticks)
            s = 5;  // centred
        CLOCK_SetMode(ClockMode::Virtual);
        VCLOCK_Reset();
        MIXER_Init();
        MIXER_UpdateRawInputs();
        PROTOCOL_Init(1);  // protocol "None", running
        TIMER_ResetState();
        played.clear();
        // Installed last, so that a sound requested while the fixture resets the modules is not
        // recorded.
        MUSIC_SetObserver([](uint16_t m) { played.emplace_back(CLOCK_getms(), m); });
    }
    void TearDown() override { MUSIC_SetObserver(nullptr); }
    // ms of virtual time in 100-ms main-loop steps.
    static void run(uint32_t ms)
    {
        // The clock moves first, then the inputs are read, then the timers see both. A change a
        // test makes before run() therefore takes effect at the first update, 100 ms later, and no
        // update happens at the starting time itself. A length that is no multiple of 100 is
        // rounded up: 250 would give three steps.
        for (uint32_t t = 0; t < ms; t += 100) {
            VCLOCK_Advance(100);
            MIXER_UpdateRawInputs();
            TIMER_Update();
        }
    }
};

TEST_F(TimerTest, CountdownPreAlertsThenTimeUpAndRepeatedAlarms)
{
    // With 60 s on the timer these settings give the first warning at 30 s to go, then one every
    // 10 s, and after time up an alarm every 10 s.
    Transmitter.countdowntimersettings = {30000, 10000, 10000};
    Model.timers[1].type = TIMER_COUNTDOWN;
    Model.timers[1].timer = 60;
    TIMER_Init();
    EXPECT_EQ(TIMER_GetValue(1), 60000);
    TIMER_StartStop(1);
    run(100000);
    // At 60000 the value is exactly 0 and nothing sounds; time up needs a value below zero, which
    // the step at 60100 is the first to see. The repeats follow the timer's value (-10000, -20000,
    // ...) and not the moment of the first alarm, so the next one comes at 70000 and not at 70100.
    std::vector<std::pair<uint32_t, uint16_t>> want = {{30000, MUSIC_TIMER_WARNING}, {40000, MUSIC_TIMER_WARNING},
                                                       {50000, MUSIC_TIMER_WARNING}, {60100, MUSIC_ALARM2},
                                                       {70000, MUSIC_ALARM2},        {80000, MUSIC_ALARM2},
                                                       {90000, MUSIC_ALARM2},        {100000, MUSIC_ALARM2}};
    EXPECT_EQ(played, want);
    EXPECT_EQ(TIMER_GetValue(1), -40000) << "a countdown keeps counting below zero";
}

TEST_F(TimerTest, CountdownWithoutAlertSettingsOnlySoundsAtTimeUp)
{
    // SetUp left the countdown settings at zero, which means neither warnings before the end nor
    // repeats after it. The single alarm comes one step after the 5 s are used up, and timer 0 has
    // its own sound, MUSIC_ALARM1.
    Model.timers[0].type = TIMER_COUNTDOWN;
    Model.timers[0].timer = 5;
    TIMER_Init();
    TIMER_StartStop(0);
    run(30000);
    std::vector<std::pair<uint32_t, uint16_t>> want = {{5100, MUSIC_ALARM1}};
    EXPECT_EQ(played, want);
}

TEST_F(TimerTest, StopwatchRunsWhileItsSwitchSourceIsOn)
{
    Model.timers[0].src = INP_SWITCH_FIRST + 3;  // GEAR1
    Model.timers[2].src = SRC_INV | (INP_SWITCH_FIRST + 3);
    TIMER_Init();
    run(1000);
    EXPECT_EQ(TIMER_GetValue(0), 0);
    EXPECT_EQ(TIMER_GetValue(2), 900) << "the inverted source is on from the first update";
    // The switch changes at 1000, but the update at 1100 is the first to see it. Timer 0 starts
    // there and has counted 3000 - 1100 = 1900 when the run ends; the same update stops timer 2 at
    // its 900.
    emu.switches[SW_GEAR] = 1;
    run(2000);
    EXPECT_EQ(TIMER_GetValue(0), 1900) << "starts at the first update that sees the switch";
    EXPECT_TRUE(TIMER_IsRunning(0));
    EXPECT_EQ(TIMER_GetValue(2), 900) << "stopping adds nothing for the step it stops in";
    emu.switches[SW_GEAR] = 0;
    run(1000);
    EXPECT_EQ(TIMER_GetValue(0), 1900);
    EXPECT_FALSE(TIMER_IsRunning(0));
}

TEST_F(TimerTest, ProportionalRateFollowsTheDeflection)
{
    struct Case {
        int32_t stick_pos;  // 0-10, value pos * 2000 - 10000
        int32_t after_10s;
    };
    // The rate is the travel from the low end: stopped at idle, half speed
    // at the centre, full speed at full throttle.
    for (const Case &c : {Case{0, 0}, Case{3, 3000}, Case{5, 5000}, Case{7, 7000}, Case{10, 10000}}) {
        // The rate is (value + 10000) / 20000. Position 3 has the value -4000, so 6000 / 20000 =
        // 0.3 and ten seconds count 3000 ms. TIMER_Init puts the timers back to their start for
        // each case, while the virtual clock simply runs on.
        Model.timers[0].type = TIMER_STOPWATCH_PROP;
        Model.timers[0].src = INP_THROTTLE;
        Model.timers[1].type = TIMER_COUNTDOWN_PROP;
        Model.timers[1].src = INP_THROTTLE;
        Model.timers[1].timer = 60;
        Model.timers[2].type = TIMER_STOPWATCH_PROP;  // no source: rate 0
        // In stick mode 1 the throttle is stick 2; the inactivity test below uses mode 2, where it
        // is stick 1.
        emu.sticks[2] = c.stick_pos;
        TIMER_Init();
        EXPECT_TRUE(TIMER_IsRunning(0)) << "proportional timers run from their reset";
        TIMER_StartStop(0);
        EXPECT_TRUE(TIMER_IsRunning(0)) << "and cannot be stopped";
        run(10000);
        EXPECT_EQ(TIMER_GetValue(0), c.after_10s) << "stick " << c.stick_pos;
        EXPECT_EQ(TIMER_GetValue(1), 60000 - c.after_10s) << "stick " << c.stick_pos;
        EXPECT_EQ(TIMER_GetValue(2), 0);
    }
    // An inverted source runs the other way: full speed at idle.
    Model.timers[0].src = SRC_INV | INP_THROTTLE;
    emu.sticks[2] = 0;
    TIMER_Init();
    run(10000);
    EXPECT_EQ(TIMER_GetValue(0), 10000);
}

TEST_F(TimerTest, PermanentTimerMirrorsIntoTheModelAndWrapsAfter99Hours)
{
    Model.timers[3].type = TIMER_PERMANENT;
    // This is 99:59:59.000 in milliseconds. A permanent timer starts from the value stored in the
    // model, not from 0.
    Model.timers[3].val = 359999000;
    TIMER_Init();
    EXPECT_EQ(TIMER_GetValue(3), 359999000);
    TIMER_StartStop(3);
    run(800);
    EXPECT_EQ(TIMER_GetValue(3), 359999800);
    EXPECT_EQ(Model.timers[3].val, 359999800);
    run(100);
    EXPECT_EQ(TIMER_GetValue(3), 0) << "99:59:59.900 starts again from 0";
    EXPECT_EQ(Model.timers[3].val, 0);

    // The timer is still running after the wrap, so the new value counts on without another start:
    // 359999799 + 100 stays just below the wrap at 359999900.
    TIMER_SetValue(3, 359999799);
    run(100);
    EXPECT_EQ(TIMER_GetValue(3), 359999899) << "99:59:59.899 is the last value";
    TIMER_SetValue(0, 1234);
    EXPECT_EQ(TIMER_GetValue(0), 0) << "only permanent timers take a value";
}

TEST_F(TimerTest, ResetSourceHoldsTheTimerAtItsStart)
{
    Model.timers[0].type = TIMER_COUNTDOWN;
    Model.timers[0].timer = 30;
    Model.timers[0].resetsrc = INP_SWITCH_FIRST + 1;  // DR1
    TIMER_Init();
    TIMER_StartStop(0);
    run(5000);
    EXPECT_EQ(TIMER_GetValue(0), 25000);
    emu.switches[SW_DR] = 1;
    emu.switches[SW_DR_SECOND] = 1;
    // One update with the reset source on is enough: it restores the full 30 s, where plain
    // counting would have given 24900, and also stops the timer.
    run(100);
    EXPECT_EQ(TIMER_GetValue(0), 30000);
    EXPECT_FALSE(TIMER_IsRunning(0));
}

TEST_F(TimerTest, NothingCountsWhileTheSafetyCheckWaits)
{
    Model.timers[0].type = TIMER_STOPWATCH;
    TIMER_Init();
    TIMER_StartStop(0);
    // The timer is already running when the wait begins, so the test covers a wait in the middle
    // of a count. The assertion below makes sure the wait really is on; otherwise the zero would
    // prove nothing.
    Model.safety[1] = SAFE_MIN;  // aileron must be at its minimum; it is centred
    PROTOCOL_Init(0);
    ASSERT_TRUE(PROTOCOL_WaitingForSafe());
    run(5000);
    EXPECT_EQ(TIMER_GetValue(0), 0);
    PROTOCOL_Init(1);  // the pilot overrides the check
    // Exactly 1000 shows that the timer's time reference moved along during the wait. Had it stood
    // still, the first step would have added the 5 s of the wait as well.
    run(1000);
    EXPECT_EQ(TIMER_GetValue(0), 1000) << "the time in the safety dialog is not counted afterwards";
}

TEST_F(TimerTest, InactivityAlarmRepeatsEveryTwoSecondsUntilTheThrottleMoves)
{
    // The setting is in minutes. The first check at 100 ms starts the period, and more than 300000
    // ms must pass, so the alarm comes at 300200. A repeat likewise needs more than 2000 ms, which
    // in 100-ms steps makes 2100.
    Transmitter.power_alarm = 5;
    Transmitter.mode = 2;
    emu.sticks[1] = 0;  // mode 2: throttle on the left vertical stick, at its bottom
    run(300000);
    EXPECT_TRUE(played.empty()) << "five minutes have not passed after the first check";
    run(6000);
    std::vector<std::pair<uint32_t, uint16_t>> want = {
        {300200, MUSIC_SHUTDOWN}, {302300, MUSIC_SHUTDOWN}, {304400, MUSIC_SHUTDOWN}};
    EXPECT_EQ(played, want);
    // The clock stands at 306000 and the next repeat would be due at 306500, so ten quiet seconds
    // show that the stick ended the alarm.
    emu.sticks[1] = 1;  // 10 % up
    run(10000);
    EXPECT_EQ(played.size(), 3u);
    emu.buttons = 1;  // a held button is activity too
    run(600000);
    EXPECT_EQ(played.size(), 3u);
}

TEST(TimerText, SetStringAndName)
{
    struct Case {
        int32_t ms;
        const char *text;
    };
    char buf[TIMER_STR_LEN];
    // Hours appear only when there are any, and parts of a second are cut towards zero while the
    // sign stays, hence "-00:00" for -999. INT32_MIN is 2147483 whole seconds, or 596:31:23; its
    // magnitude does not fit an int32_t, so a plain negation would overflow.
    for (const Case &c : {Case{3725000, "01:02:05"}, Case{-5000, "-00:05"}, Case{59999, "00:59"}, Case{0, "00:00"},
                          Case{-999, "-00:00"}, Case{-3600000, "-01:00:00"}, Case{359999899, "99:59:59"},
                          Case{INT32_MIN, "-596:31:23"}})
        EXPECT_STREQ(TIMER_SetString(buf, c.ms), c.text) << c.ms;
    char name[TIMER_NAME_LEN];
    EXPECT_STREQ(TIMER_Name(name, 2), "Timer3");
}
}  // namespace

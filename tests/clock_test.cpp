// The tick: protocol timer, the 5-ms and 100-ms slots, catch-up after a
// stall, on the virtual clock; and the real-time tick's exclusion.
#include <gtest/gtest.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "common/common.h"
#include "emu/host.h"

namespace {
std::vector<uint32_t> mixer_runs;
std::vector<uint64_t> cb_calls;  // CLOCK_getus() inside each call
std::vector<uint16_t> cb_results;

void record_mixer(uint32_t now)
{
    mixer_runs.push_back(now);
}

uint16_t protocol_cb()
{
    cb_calls.push_back(CLOCK_getus());
    if (cb_results.empty())
        return 1;
    uint16_t r = cb_results.front();
    cb_results.erase(cb_results.begin());
    return r;
}

class VirtualClock : public ::testing::Test {
  protected:
    void SetUp() override
    {
        CLOCK_SetMode(ClockMode::Virtual);
        VCLOCK_Reset();
        VCLOCK_SetHook(nullptr);
        CLOCK_SetMixerObserver(record_mixer);
        mixer_runs.clear();
        cb_calls.clear();
        cb_results.clear();
        CLOCK_Init();
    }
    void TearDown() override { CLOCK_SetMixerObserver(nullptr); }
};
}  // namespace

TEST_F(VirtualClock, SlotsRunByTheirPeriods)
{
    CLOCK_SetMsecCallback(1, 100);
    CLOCK_SetMsecCallback(0, 5);
    int slow = 0;
    for (int ms = 1; ms <= 1000; ms++) {
        VCLOCK_Step();
        if (priority_ready & 2) {
            slow++;
            EXPECT_EQ(CLOCK_getms() % 100, 0u);
            priority_ready = priority_ready & ~2;
        }
    }
    EXPECT_EQ(slow, 10);
    ASSERT_EQ(mixer_runs.size(), 200u);
    for (size_t i = 0; i < mixer_runs.size(); i++)
        EXPECT_EQ(mixer_runs[i], 5 * (i + 1));

    CLOCK_ClearMsecCallback(0);
    VCLOCK_Advance(50);
    EXPECT_EQ(mixer_runs.size(), 200u);
}

TEST_F(VirtualClock, SlotsKeepTheirPeriodsAcrossTheMillisecondWrap)
{
    VCLOCK_Stall(UINT32_MAX - 250);  // 250 ms before the clock wraps to 0
    CLOCK_SetMsecCallback(1, 100);
    CLOCK_SetMsecCallback(0, 5);
    cb_results = std::vector<uint16_t>(1000, 1000);
    CLOCK_StartTimer(200000, protocol_cb);
    int slow = 0;
    for (int ms = 1; ms <= 1000; ms++) {
        VCLOCK_Step();
        if (priority_ready & 2) {
            slow++;
            priority_ready = priority_ready & ~2;
        }
    }
    EXPECT_EQ(slow, 10);
    EXPECT_EQ(mixer_runs.size(), 200u);
    ASSERT_EQ(cb_calls.size(), 801u) << "a protocol timer of 1000 us runs once per ms from its start";
    for (size_t i = 1; i < cb_calls.size(); i++)
        ASSERT_EQ(cb_calls[i] - cb_calls[i - 1], 1000u) << "the microsecond clock goes on through the wrap";
    CLOCK_StopTimer();
}

TEST_F(VirtualClock, ProtocolTimerAddsResultsAndRepeatsOnZero)
{
    VCLOCK_AdvanceUs(300);  // the timer starts in the middle of a millisecond
    cb_results = {3, 0, 0, 700, 400};
    cb_results.resize(20, 100);
    CLOCK_StartTimer(2, protocol_cb);
    VCLOCK_Advance(4);
    // Each call sees its deadline: starts at 302; +3 -> 305; 0 -> again at
    // the first tick after it (1000) and the one after that (2000); +700 ->
    // 2700; +400 -> 3100; then +100 each time.
    std::vector<uint64_t> want = {302,  305,  1000, 2000, 2700, 3100, 3200, 3300,
                                  3400, 3500, 3600, 3700, 3800, 3900, 4000};
    EXPECT_EQ(cb_calls, want);

    CLOCK_StopTimer();
    size_t n = cb_calls.size();
    VCLOCK_Advance(10);
    EXPECT_EQ(cb_calls.size(), n) << "a stopped timer is not called";
}

namespace {
uint64_t tick_seen;  // CLOCK_getus() in the mixer, the tick's own time
std::vector<std::pair<uint64_t, uint64_t>> calls_and_ticks;
}  // namespace

// Several calls fall into one tick: they run there in deadline order, each
// with its deadline as the time, and none before it; a result of 0 moves it
// to the next tick; a callback that restarts the timer keeps its own delay.
TEST_F(VirtualClock, EveryDueCallbackRunsInItsTickAtItsDeadline)
{
    for (bool stepped : {false, true}) {
        SCOPED_TRACE(stepped ? "stepped by the microsecond" : "stepped by the millisecond");
        SetUp();
        calls_and_ticks.clear();
        CLOCK_SetMixerObserver([](uint32_t) { tick_seen = CLOCK_getus(); });
        CLOCK_SetMsecCallback(0, 5);
        static int n;
        n = 0;
        CLOCK_StartTimer(1234, [] {
            calls_and_ticks.push_back({CLOCK_getus(), CLOCK_getms()});
            n++;
            if (n == 10)
                return static_cast<uint16_t>(0);
            if (n == 20) {
                CLOCK_StartTimer(5000, CLOCK_TimerCallback());  // restarts: 5 ms from this deadline
                return static_cast<uint16_t>(7);
            }
            return static_cast<uint16_t>(n % 3 ? 100 : 350);
        });
        const uint64_t start = CLOCK_getus();
        while (CLOCK_getus() - start < 20000) {
            if (stepped)
                VCLOCK_AdvanceUs(37);
            else
                VCLOCK_Step();
            for (const auto &[at, ms] : calls_and_ticks)
                ASSERT_LE(at, CLOCK_getus()) << "a call ran before its deadline";
        }
        CLOCK_StopTimer();
        ASSERT_GE(calls_and_ticks.size(), 22u);
        uint64_t want = start + 1234;
        for (size_t i = 0; i < calls_and_ticks.size(); i++) {
            const int k = static_cast<int>(i) + 1;
            EXPECT_EQ(calls_and_ticks[i].first, want) << "call " << k;
            EXPECT_EQ(calls_and_ticks[i].second, want / 1000) << "CLOCK_getms agrees, call " << k;
            if (k == 10)
                want = (want / 1000 + 1) * 1000;  // the first tick after it
            else if (k == 20)
                want += 5000;
            else
                want += k % 3 ? 100 : 350;
        }
        EXPECT_EQ(tick_seen % 1000, 0u) << "outside a callback the clock reads the tick's own time";
        CLOCK_SetMixerObserver(record_mixer);
    }
}

// Virtual runs are deterministic: the same start gives the same calls.
TEST_F(VirtualClock, TwoRunsGiveTheSameCalls)
{
    std::vector<uint64_t> first;
    for (int run = 0; run < 2; run++) {
        SetUp();
        cb_results.assign(500, 0);
        for (size_t i = 0; i < cb_results.size(); i++)
            cb_results[i] = static_cast<uint16_t>(1 + (i * 7919) % 3000);
        CLOCK_StartTimer(10, protocol_cb);
        VCLOCK_Advance(300);
        VCLOCK_AdvanceUs(12345);
        CLOCK_StopTimer();
        if (run == 0)
            first = cb_calls;
    }
    EXPECT_EQ(cb_calls, first);
    EXPECT_GT(first.size(), 200u);
}

TEST_F(VirtualClock, StallCatchesUpOneRunPerTick)
{
    CLOCK_SetMsecCallback(1, 100);
    CLOCK_SetMsecCallback(0, 5);
    VCLOCK_Advance(100);
    priority_ready = 0;
    size_t before = mixer_runs.size();
    TickStats s0 = CLOCK_GetStats();

    VCLOCK_Stall(1000);  // the process was paused for a second
    std::vector<int> slow;
    int ticks = 0;
    // Slot 0 is 1000 ms behind and gains 4 ms per tick: it runs on every
    // tick until it has caught up; slot 1 catches up one 100-ms step per tick.
    while (mixer_runs.size() - before < static_cast<size_t>(ticks + 1) || ticks < 5) {
        size_t runs = mixer_runs.size();
        VCLOCK_Step();
        ticks++;
        if (priority_ready & 2) {
            slow.push_back(ticks);
            priority_ready = 0;
        }
        if (mixer_runs.size() == runs)
            break;  // caught up
        ASSERT_EQ(mixer_runs.size(), runs + 1) << "at most one mixer run per tick";
        ASSERT_LT(ticks, 400);
    }
    EXPECT_NEAR(ticks, 1000 / 4 + 1, 2);
    // The ten missed 100-ms steps come on the first ten ticks, then the slot
    // is back on its 100-ms period.
    ASSERT_GE(slow.size(), 11u);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(slow[i], i + 1);
    EXPECT_EQ(slow[10], 100);
    EXPECT_GT(CLOCK_GetStats().catchup_runs, s0.catchup_runs);
}

namespace {
// Sleeps through the signals the tick sends the main thread.
void sleep_ms(uint32_t ms)
{
    uint32_t start = CLOCK_getms();
    while (CLOCK_getms() - start < ms) {
        timespec ts{0, 1000000L};
        nanosleep(&ts, nullptr);
    }
}
}  // namespace

TEST(RealTimeTick, RunsEveryMillisecondAndHonoursAtomicSections)
{
    CLOCK_SetMode(ClockMode::RealTime);
    uint64_t start = CLOCK_GetStats().ticks;
    CLOCK_Init();
    sleep_ms(250);  // past the first tick at 100 ms
    uint64_t t0 = CLOCK_GetStats().ticks;
    EXPECT_GT(t0, start + 50);

    {
        ClockAtomic hold;
        uint64_t inside = CLOCK_GetStats().ticks;
        const uint32_t held_from = CLOCK_getms();
        while (CLOCK_getms() - held_from < 30) {
        }
        EXPECT_EQ(CLOCK_GetStats().ticks, inside) << "no tick runs inside an atomic section";
    }
    sleep_ms(250);
    EXPECT_GT(CLOCK_GetStats().ticks, t0 + 50) << "ticks resume after the section";

    // Code the tick shares with the main thread takes sections too; in the
    // tick they must not wait for the (idle or parked) main thread.
    static std::atomic<int> tick_sections;
    CLOCK_StartTimer(1000, [] {
        ClockAtomic hold;
        tick_sections++;
        return static_cast<uint16_t>(1000);
    });
    uint32_t begin = CLOCK_getms();
    while (CLOCK_getms() - begin < 50)
        CLOCK_Spin();  // idle, so the tick runs without parking us
    CLOCK_StopTimer();
    EXPECT_GT(tick_sections.load(), 20);
    CLOCK_Stop();
    uint64_t stopped = CLOCK_GetStats().ticks;
    sleep_ms(50);
    EXPECT_EQ(CLOCK_GetStats().ticks, stopped);
    CLOCK_SetMode(ClockMode::Virtual);
}

namespace {
int64_t monotonic_us()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

// Deadlines of the ticks that ran, as the lateness observer reports them.
std::vector<int64_t> tick_deadlines;
std::atomic<size_t> tick_count;

void record_deadline(int64_t late_us)
{
    size_t i = tick_count.fetch_add(1);
    if (i < tick_deadlines.size())
        tick_deadlines[i] = monotonic_us() - late_us;
}

size_t deadlines_between(int64_t from, int64_t to)
{
    size_t n = std::min(tick_count.load(), tick_deadlines.size());
    return std::count_if(tick_deadlines.begin(), tick_deadlines.begin() + n,
                         [&](int64_t d) { return d >= from && d < to; });
}

std::atomic<bool> tick_inside;
std::atomic<int> torn_pairs;
volatile uint32_t pair_a, pair_b;
volatile int spin_sink;
}  // namespace

// The main thread never idles here: every tick must park it, cut into its
// loop anywhere but inside an atomic section, and none may be skipped, not
// even those a long section holds off.  A stall of more than a second gives
// its ticks up, and says so.
TEST(RealTimeTick, BusyMainThreadGetsEveryTickAndWholeSections)
{
    tick_deadlines.assign(10000, 0);
    tick_count = 0;
    torn_pairs = 0;
    CLOCK_SetMode(ClockMode::RealTime);
    CLOCK_Init();
    sleep_ms(150);
    CLOCK_StartTimer(0, [] {
        tick_inside = true;
        if (pair_a != pair_b)
            torn_pairs++;
        int64_t until = monotonic_us() + 20;  // long enough for the main thread to see it
        while (monotonic_us() < until) {
        }
        tick_inside = false;
        return static_cast<uint16_t>(1000);
    });
    CLOCK_SetLatenessObserver(record_deadline);
    TickStats s0 = CLOCK_GetStats();

    int overlaps = 0;
    bool held_long = false;
    const int64_t from = monotonic_us();
    while (monotonic_us() - from < 1000000) {
        {
            ClockAtomic hold;
            pair_a = pair_a + 1;
            for (int i = 0; i < 2000; i++)
                spin_sink = i;  // the pair stays torn for a while
            pair_b = pair_a;
        }
        if (tick_inside.load())
            overlaps++;
        if (!held_long && monotonic_us() - from > 500000) {
            held_long = true;
            ClockAtomic hold;  // 20 ms without a tick: they follow at once
            int64_t until = monotonic_us() + 20000;
            while (monotonic_us() < until) {
            }
        }
    }
    const int64_t to = monotonic_us();
    sleep_ms(20);  // late ticks of the stretch come in
    TickStats s1 = CLOCK_GetStats();
    size_t expected = static_cast<size_t>((to - from) / 1000);
    size_t got = deadlines_between(from, to);
    EXPECT_GE(got + 1, expected) << "a tick of the busy second was skipped";
    EXPECT_LE(got, expected + 1);
    EXPECT_EQ(overlaps, 0) << "a tick ran while the main thread did";
    EXPECT_EQ(torn_pairs.load(), 0) << "a tick cut into an atomic section";
    EXPECT_EQ(s1.lost, s0.lost);
    EXPECT_GE(s1.late - s0.late, 15u) << "the ticks held off by the long section are late, not lost";

    {
        ClockAtomic hold;  // the process stands still for 1.3 s
        int64_t until = monotonic_us() + 1300000;
        while (monotonic_us() < until) {
        }
    }
    sleep_ms(20);
    TickStats s2 = CLOCK_GetStats();
    EXPECT_NEAR(static_cast<double>(s2.lost - s1.lost), 1300.0, 100.0);
    EXPECT_GT(s2.ticks, s1.ticks) << "ticks go on after the stall";

    CLOCK_SetLatenessObserver(nullptr);
    CLOCK_StopTimer();
    CLOCK_Stop();
    CLOCK_SetMode(ClockMode::Virtual);
}

namespace {
// The millisecond of the tick that runs now, as the lateness observer saw it
// (its deadline, not the possibly late moment it ran).
std::atomic<int64_t> tick_ms;
std::vector<int64_t> mixer_tick_ms;
std::atomic<int64_t> timer_tick_ms;

void record_tick_ms(int64_t late_us)
{
    tick_count++;
    tick_ms = (monotonic_us() - late_us) / 1000;
}
}  // namespace

// Milliseconds with nothing due pass without a tick run, yet every slot run
// falls on its own millisecond, and a deadline armed while the tick thread
// sleeps towards a later one is kept to the millisecond.
TEST(RealTimeTick, SleepsThroughIdleMillisecondsAndKeepsArmedDeadlines)
{
    CLOCK_SetMode(ClockMode::RealTime);
    CLOCK_Init();
    sleep_ms(150);
    mixer_tick_ms.clear();
    mixer_tick_ms.reserve(1000);
    tick_count = 0;
    timer_tick_ms = -1;
    CLOCK_SetLatenessObserver(record_tick_ms);
    CLOCK_SetMixerObserver([](uint32_t) {
        if (mixer_tick_ms.size() < mixer_tick_ms.capacity())
            mixer_tick_ms.push_back(tick_ms.load());
    });
    CLOCK_SetMsecCallback(1, 100);
    CLOCK_SetMsecCallback(0, 5);
    uint32_t begin = CLOCK_getms();
    while (CLOCK_getms() - begin < 300)
        CLOCK_Spin();
    CLOCK_ClearMsecCallback(0);
    ASSERT_GE(mixer_tick_ms.size(), 50u);
    for (size_t i = 1; i < mixer_tick_ms.size(); i++)
        ASSERT_EQ(mixer_tick_ms[i] - mixer_tick_ms[i - 1], 5) << "mixer run " << i;
    EXPECT_LE(tick_count.load(), mixer_tick_ms.size() + 5) << "ticks ran with nothing due";

    // Only the 100-ms slot is left: the tick thread sleeps towards it.
    sleep_ms(30);
    uint32_t armed_from = CLOCK_getms() + 3;
    CLOCK_StartTimer(3000, [] {
        if (timer_tick_ms < 0)
            timer_tick_ms = tick_ms.load();
        return static_cast<uint16_t>(0);
    });
    uint32_t armed_to = CLOCK_getms() + 4;
    sleep_ms(150);
    CLOCK_StopTimer();
    CLOCK_ClearMsecCallback(1);
    CLOCK_SetLatenessObserver(nullptr);
    CLOCK_SetMixerObserver(nullptr);
    CLOCK_Stop();
    CLOCK_SetMode(ClockMode::Virtual);
    ASSERT_GE(timer_tick_ms.load(), 0) << "the armed timer never ran";
    uint32_t ran = static_cast<uint32_t>(timer_tick_ms.load());
    EXPECT_TRUE(ran - armed_from <= armed_to - armed_from)
        << "armed for " << armed_from << ", first run in the tick of " << ran;
}

namespace {
struct RealCall {
    uint64_t deadline;  // CLOCK_getus() inside the call
    int64_t ran;        // the monotonic clock when it ran
};
std::vector<RealCall> real_calls;
std::atomic<size_t> real_count;
}  // namespace

// In real time too, the callbacks of a tick run at their own deadlines,
// one after another as the results schedule them, and never early.
TEST(RealTimeTick, CallbacksRunAtTheirDeadlinesAndNeverBefore)
{
    real_calls.assign(2000, RealCall{});
    real_count = 0;
    CLOCK_SetMode(ClockMode::RealTime);
    CLOCK_Init();
    sleep_ms(150);
    const uint64_t armed = CLOCK_getus();
    CLOCK_StartTimer(2500, [] {
        size_t i = real_count.fetch_add(1);
        if (i < real_calls.size())
            real_calls[i] = {CLOCK_getus(), monotonic_us()};
        static const uint16_t steps[] = {137, 1000, 333, 100, 2050};
        return steps[i % 5];
    });
    const uint64_t armed_to = CLOCK_getus();
    uint32_t begin = CLOCK_getms();
    while (CLOCK_getms() - begin < 200)
        CLOCK_Spin();
    CLOCK_StopTimer();
    CLOCK_Stop();
    CLOCK_SetMode(ClockMode::Virtual);
    const size_t n = std::min(real_count.load(), real_calls.size());
    ASSERT_GT(n, 100u);
    EXPECT_GE(real_calls[0].deadline, armed + 2500);
    EXPECT_LE(real_calls[0].deadline, armed_to + 2500) << "2500 us after the arming";
    static const uint16_t steps[] = {137, 1000, 333, 100, 2050};
    for (size_t i = 0; i < n; i++) {
        ASSERT_GE(real_calls[i].ran, static_cast<int64_t>(real_calls[i].deadline)) << "call " << i << " ran early";
        if (i > 0) {
            ASSERT_EQ(real_calls[i].deadline - real_calls[i - 1].deadline, steps[(i - 1) % 5]) << "call " << i;
        }
    }
}

// Arming a slot at once does not bring the first tick forward.
TEST(RealTimeTick, FirstTickComesHundredMillisecondsAfterInit)
{
    CLOCK_SetMode(ClockMode::RealTime);
    CLOCK_Init();
    const uint32_t t0 = CLOCK_getms();
    tick_count = 0;
    tick_ms = -1;
    CLOCK_SetLatenessObserver([](int64_t late_us) {
        if (tick_count++ == 0)
            tick_ms = (monotonic_us() - late_us) / 1000;
    });
    CLOCK_SetMsecCallback(0, 5);
    sleep_ms(300);
    CLOCK_ClearMsecCallback(0);
    CLOCK_SetLatenessObserver(nullptr);
    CLOCK_Stop();
    CLOCK_SetMode(ClockMode::Virtual);
    ASSERT_GE(tick_ms.load(), 0) << "no tick ran";
    // t0 is read just after the start: on a busy machine the test itself may
    // be held off for a few milliseconds there, which only shortens the
    // distance seen; a tick that came at once would be far below.
    EXPECT_GE(static_cast<uint32_t>(tick_ms.load()) - t0, 90u);
}

namespace {
// Waits for the wake descriptor the way the window's event wait does.
bool woken_within(int ms)
{
    pollfd p{CLOCK_WakeFd(), POLLIN, 0};
    return poll(&p, 1, ms) == 1;
}
}  // namespace

// A sleeping main thread is woken by the priority_ready bits it waits for,
// and by tick code that asks for it, and not otherwise.
TEST(RealTimeTick, WakesTheWaitingMainThreadForItsBitsOnly)
{
    CLOCK_SetMode(ClockMode::RealTime);
    CLOCK_Init();
    ASSERT_GE(CLOCK_WakeFd(), 0);
    sleep_ms(150);
    CLOCK_SetMsecCallback(1, 100);
    CLOCK_SetMsecCallback(0, 5);
    CLOCK_DrainWake();

    priority_ready = 0;
    uint32_t t0 = CLOCK_getms();
    CLOCK_WakeOn(2);
    CLOCK_IdleBegin();
    bool woken = (priority_ready & 2) || woken_within(300);  // the bit may have come first
    CLOCK_IdleEnd();
    EXPECT_TRUE(woken);
    EXPECT_TRUE(priority_ready & 2) << "woken before the 100-ms bit was set";
    EXPECT_LT(CLOCK_getms() - t0, 200u) << "woken by the bit, not by the end of the wait";
    CLOCK_WakeOn(0);
    CLOCK_DrainWake();

    priority_ready = 0;  // bit 0 comes every 5 ms, but nobody waits for it
    CLOCK_IdleBegin();
    woken = woken_within(150);
    CLOCK_IdleEnd();
    EXPECT_FALSE(woken);

    CLOCK_StartTimer(20000, [] {
        CLOCK_WakeMain();
        return static_cast<uint16_t>(0);
    });
    CLOCK_IdleBegin();
    woken = woken_within(300);
    CLOCK_IdleEnd();
    CLOCK_StopTimer();
    EXPECT_TRUE(woken) << "tick code asked for the main thread";

    CLOCK_ClearMsecCallback(0);
    CLOCK_ClearMsecCallback(1);
    CLOCK_DrainWake();
    CLOCK_Stop();
    CLOCK_SetMode(ClockMode::Virtual);
}

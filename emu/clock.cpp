// The millisecond clock and the tick: two priority slots (mixer every 5 ms,
// 100-ms services) and the protocol timer, on a real-time or virtual clock.
//
// The protocol timer counts microseconds, as on the transmitter: a callback
// armed for d us after now runs d us later, and each result schedules the
// next run that many microseconds after the previous deadline (not after the
// moment the callback ran).  The tick is the only place callbacks run: each
// tick runs every callback whose deadline has come, in deadline order, so a
// callback that returns 100 runs about ten times per tick.  While one runs,
// CLOCK_getus (and CLOCK_getms) give its deadline, so what it sends carries
// the time a microsecond timer would have given it, whatever the tick's own
// lateness.  A result of 0 asks for the first tick after the deadline.
//
// Real time.  Ticks fall half-way through the milliseconds of the monotonic
// clock, and a host thread sleeps to the next one that has work: a
// millisecond in which neither slot nor the protocol timer is due would run
// a handler that does nothing, so the thread sleeps through it (and counts
// it as a tick).  Arming a slot or the timer from the main thread for an
// earlier millisecond than the one the thread sleeps to wakes it (a futex).
// With nothing armed it still comes round every 100 ms.  Tick work must
// never overlap main-thread work, and may cut into it at any instruction, as
// on the transmitter.  Two ways serve that:
//  - While the main thread is idle (waiting for window events, sleeping in a
//    busy-wait turn), it has said so with CLOCK_IdleBegin; the tick thread
//    then claims the run state and runs ALARMhandler at once.  A main thread
//    that wakes up meanwhile waits in CLOCK_IdleEnd until the tick is over.
//  - Otherwise the tick thread sends SIGUSR2 to the main thread, whose
//    signal handler parks it on a semaphore; the tick runs, then releases it.
//    Where the host permits, the main thread is raised into the real-time
//    class just below the tick for the hand-shake: a normal thread that waits
//    for a CPU behind other work would take the signal milliseconds later.
//    It is back in its own class before it is released.  While the main
//    thread stays busy, the tick thread wakes ahead of each deadline by the
//    recent 99.5th percentiles of its own wake-up delay and of the hand-shake,
//    spins, and parks the main thread just so far ahead of the deadline that
//    the hand-shake is over when it comes: the main thread loses little time
//    and the tick starts on time.
// The handler uses only a lock-free atomic, sem_post and sem_wait
// (async-signal-safe).  Tick work must not touch the heap, stdio or the
// audio library, since the main thread may hold their locks while parked.
// CLOCK_BeginAtomic blocks the signal (and idling), which holds the tick off
// until CLOCK_EndAtomic.
//
// Every tick is kept: a tick that starts late (the host stalled the thread)
// is followed at once by the ticks whose deadlines passed meanwhile, so the
// protocol timer and the slots see every millisecond, and the slots catch up
// one run per tick because their deadlines advance by their period.  Only
// a stall of more than a second (the process was stopped) gives up its ticks;
// they are counted as lost.  The tick thread runs in the real-time class
// with memory locked where the host permits; otherwise one line says so.
//
// A main thread asleep in its event wait names the priority_ready bits it
// waits for (CLOCK_WakeOn); after a tick that set one of them, the tick
// thread writes an event counter that the wait polls (write takes no lock).
//
// Virtual time.  Time stands still until the main thread advances it (sleep,
// busy-wait turns, microsecond waits); each millisecond then runs one tick on
// the main thread itself, and between ticks the clock steps to each protocol
// deadline on its way and runs that callback there (the same runs in the
// same order as ticks would give, each at its deadline).  Runs are
// deterministic and as fast as the machine.
//
// This file holds the clock API, the tick's handler and the protocol timer's
// run; the real-time tick thread is in emu/realtime_tick.cpp, the virtual
// clock in emu/virtual_clock.cpp, and what they share in emu/clock_internal.h.
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "common/common.h"
#include "emu/clock_internal.h"
#include "emu/host.h"

volatile uint8_t priority_ready;

using namespace clk;

namespace {
int atomic_depth;
bool main_idle;  // main thread only: between IdleBegin and IdleEnd
std::atomic<uint64_t> stat_catchup;
void (*mixer_observer)(uint32_t now);
std::atomic<bool> wake_pending;  // the event counter is written, not yet drained

uint32_t monotonic_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

uint64_t monotonic_us()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec / 1000);
}

// The time of the first tick after t: ticks fall on the milliseconds of the
// virtual clock, and half-way through those of the monotonic clock.
uint64_t tick_after(uint64_t t)
{
    const uint64_t phase = mode == ClockMode::Virtual ? 0 : 500;
    return t < phase ? phase : ((t - phase) / 1000 + 1) * 1000 + phase;
}

// Deadlines are compared by their difference, so slots keep their periods
// across the wrap of the 32-bit millisecond clock (after 49.7 days).
bool due(uint32_t now, uint32_t at)
{
    return static_cast<int32_t>(now - at) >= 0;
}

void set_signal_blocked(bool blocked)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIG_TICK);
    pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}
}  // namespace

namespace clk {
void run_protocol_timer(uint64_t until)
{
    while (timer_callback && (timer_enable & (1 << 2)) && timer_deadline <= until) {
        uint32_t generation = timer_generation;
        uint64_t at = timer_deadline;
        callback_time = at;
        in_callback = true;
        uint16_t us = timer_callback();
        in_callback = false;
        if (timer_generation != generation) {
            // Restarted from inside: its own deadline stands, but never one
            // that would run it again at the same moment.
            if (timer_deadline <= at)
                timer_deadline = tick_after(at);
            continue;
        }
        timer_deadline = us ? at + us : tick_after(at);
    }
}

void signal_wake()
{
    if (wake_fd < 0 || wake_pending.exchange(true))
        return;
    uint64_t one = 1;
    ssize_t n = write(wake_fd, &one, sizeof(one));
    (void)n;  // a full counter wakes the reader just the same
}
}  // namespace clk

// ---- Clock API ---------------------------------------------------------------

void CLOCK_SetMode(ClockMode m)
{
    mode = m;
}

ClockMode CLOCK_GetMode()
{
    return mode;
}

void CLOCK_Init()
{
    timer_callback = nullptr;
    if (mode == ClockMode::Virtual) {
        // Start-up takes no virtual time, so the host timer's 100-ms delay
        // before its first tick would only make the slots, armed late in
        // start-up, begin with a catch-up burst.  The virtual tick starts at
        // the next millisecond; nothing is armed before the slots either way.
        vstarted = true;
        return;
    }
    start_realtime();
}

namespace {
// Inside a protocol callback (on the tick's side), the clock reads its
// deadline.
bool callback_clock()
{
    return in_callback && (mode == ClockMode::Virtual || pthread_equal(pthread_self(), tick_thread));
}
}  // namespace

uint32_t CLOCK_getms()
{
    if (callback_clock())
        return static_cast<uint32_t>(callback_time / 1000);
    if (mode == ClockMode::Virtual)
        return static_cast<uint32_t>(vnow_us / 1000);
    return monotonic_ms();
}

uint64_t CLOCK_getus()
{
    if (callback_clock())
        return callback_time;
    if (mode == ClockMode::Virtual)
        return vnow_us;
    return monotonic_us();
}

void CLOCK_SetMsecCallback(int slot, int period_ms)
{
    msec_cbtime[slot] = CLOCK_getms() + period_ms;
    timer_enable = timer_enable | 1 << slot;
    wake_tick_for(msec_cbtime[slot]);
}

void CLOCK_ClearMsecCallback(int slot)
{
    timer_enable = timer_enable & ~(1 << slot);
}

void CLOCK_StartTimer(int delay_us, uint16_t (*cb)())
{
    uint64_t at = CLOCK_getus() + static_cast<uint64_t>(std::max(delay_us, 0));
    {
        ClockAtomic hold_tick_off;  // callback, deadline and enable change together
        timer_callback = cb;
        timer_deadline = at;
        timer_generation = timer_generation + 1;
        timer_enable = timer_enable | 1 << 2;
    }
    wake_tick_at(tick_ms_for_us(at));
}

void CLOCK_StopTimer()
{
    timer_enable = timer_enable & ~(1 << 2);
}

ProtocolTimerCallback CLOCK_TimerCallback()
{
    return (timer_enable & (1 << 2)) ? timer_callback : nullptr;
}

uint64_t CLOCK_TimerDeadline()
{
    return timer_deadline;
}

void CLOCK_StartWatchdog() {}

void CLOCK_ResetWatchdog()
{
    if (emu.init) {
        emu.init = 0;
        set_stick_positions();
    }
}

void ALARMhandler()
{
    run_protocol_timer(tick_now_us);
    uint32_t now = CLOCK_getms();
    if ((timer_enable & (1 << 0)) && due(now, msec_cbtime[0])) {
        if (now - msec_cbtime[0] >= 5)
            stat_catchup++;
        medium_priority_cb();
        if (mixer_observer)
            mixer_observer(now);
        priority_ready = priority_ready | 1 << 0;
        msec_cbtime[0] = msec_cbtime[0] + 5;
    }
    now = CLOCK_getms();
    if ((timer_enable & (1 << 1)) && due(now, msec_cbtime[1])) {
        if (now - msec_cbtime[1] >= 100)
            stat_catchup++;
        priority_ready = priority_ready | 1 << 1;
        msec_cbtime[1] = msec_cbtime[1] + 100;
    }
}

bool CLOCK_InTickContext()
{
    if (mode == ClockMode::Virtual)
        return vin_tick;
    return tick_running && pthread_equal(pthread_self(), tick_thread);
}

void CLOCK_Spin()
{
    if (mode == ClockMode::Virtual) {
        if (!vin_tick)
            VCLOCK_Advance(1);
        return;
    }
    timespec ts{0, 100000};
    CLOCK_IdleBegin();
    nanosleep(&ts, nullptr);
    CLOCK_IdleEnd();
}

void CLOCK_IdleBegin()
{
    if (mode != ClockMode::RealTime || !tick_running || atomic_depth || main_idle ||
        !pthread_equal(pthread_self(), mainThread))
        return;
    main_idle = true;
    run_state.store(MAIN_IDLE, std::memory_order_release);
}

void CLOCK_IdleEnd()
{
    if (!main_idle)
        return;
    int spins = 0;
    int idle = MAIN_IDLE;
    while (!run_state.compare_exchange_weak(idle, MAIN_BUSY, std::memory_order_acquire)) {
        idle = MAIN_IDLE;
        if (++spins > 100)
            sched_yield();  // a tick is running on our behalf; it is short
    }
    main_idle = false;
}

bool CLOCK_IsIdle()
{
    return main_idle;
}

namespace {
// Only the main thread needs holding off: the tick runs alone already, so
// code shared between the two may take a section wherever it runs.
bool holds_tick_off()
{
    return mode == ClockMode::RealTime && tick_running && pthread_equal(pthread_self(), mainThread);
}
}  // namespace

void CLOCK_BeginAtomic()
{
    if (!holds_tick_off())
        return;
    if (atomic_depth++ == 0) {
        CLOCK_IdleEnd();
        set_signal_blocked(true);
    }
}

void CLOCK_EndAtomic()
{
    if (!holds_tick_off() || atomic_depth == 0)
        return;
    if (--atomic_depth == 0)
        set_signal_blocked(false);
}

void CLOCK_Stop()
{
    if (!tick_running || !pthread_equal(pthread_self(), mainThread))
        return;
    CLOCK_IdleEnd();
    atomic_depth = 0;
    set_signal_blocked(false);
    stopping = true;
    wake_tick_thread();
    pthread_join(tick_thread, nullptr);
    tick_running = false;
}

TickStats CLOCK_GetStats()
{
    return TickStats{stat_ticks.load(), stat_catchup.load(), stat_lost.load(), stat_late.load(), tick_realtime};
}

int CLOCK_WakeFd()
{
    return mode == ClockMode::RealTime ? wake_fd : -1;
}

void CLOCK_WakeOn(uint8_t bits)
{
    wake_bits.store(bits, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void CLOCK_WakeMain()
{
    signal_wake();
}

void CLOCK_DrainWake()
{
    if (wake_fd < 0)
        return;
    uint64_t n;
    wake_pending.store(false);
    while (read(wake_fd, &n, sizeof(n)) > 0) {
    }
}

void CLOCK_SetLatenessObserver(void (*observer)(int64_t))
{
    lateness_observer = observer;
}

void CLOCK_SetMixerObserver(void (*observer)(uint32_t now))
{
    mixer_observer = observer;
}

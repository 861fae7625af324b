// The millisecond clock and the tick: two priority slots (mixer every 5 ms,
// 100-ms services) and the protocol timer, on a real-time or virtual clock.
//
// Real time.  A host thread sleeps to absolute deadlines one millisecond
// apart (waking a little early to look at the main thread).  Tick work must
// never overlap main-thread work, and may cut into it
// at any instruction, as on the transmitter.  Two ways serve that:
//  - While the main thread is idle (waiting for window events, sleeping in a
//    busy-wait turn), it has said so with CLOCK_IdleBegin; the tick thread
//    then claims the run state and runs ALARMhandler at once.  A main thread
//    that wakes up meanwhile waits in CLOCK_IdleEnd until the tick is over.
//  - Otherwise the tick thread sends SIGUSR2 to the main thread, whose
//    signal handler parks it on a semaphore; the tick runs, then releases it.
// The handler uses only a lock-free atomic, sem_post and sem_wait
// (async-signal-safe).  Tick work
// must not touch the heap, stdio or the audio library, since the main thread
// may hold their locks while parked.  CLOCK_BeginAtomic blocks the signal
// (and idling), which holds the tick off until CLOCK_EndAtomic.  A host
// stall skips the missed host ticks; the slots then catch up one run per tick
// because their deadlines advance by their period.
//
// Virtual time.  Time stands still until the main thread advances it (sleep,
// busy-wait turns, microsecond waits); each millisecond then runs one tick on
// the main thread itself.  Runs are deterministic and as fast as the machine.
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/common.h"
#include "emu/host.h"

volatile uint8_t priority_ready;

namespace {
volatile uint32_t msec_cbtime[3];
volatile uint8_t timer_enable;
uint16_t (*volatile timer_callback)();

ClockMode mode = ClockMode::RealTime;

// Virtual clock.
uint32_t vnow;
bool vstarted;  // CLOCK_Init ran: each step now runs a tick
bool vin_tick;
bool (*vhook)(uint32_t now);
bool vpaced;
timespec vpace_start;
uint32_t vpace_base;
uint32_t vusec_carry;

// Real-time tick.
constexpr int SIG_TICK = SIGUSR2;
pthread_t mainThread;
pthread_t tick_thread;
bool tick_running;
std::atomic<bool> parked;  // set by the main thread's signal handler
sem_t parked_sem;          // posted by it as well, for a tick thread that stopped spinning
sem_t resume;
std::atomic<bool> stopping;
int atomic_depth;
// Who may touch the shared records now.
enum RunState : int { MAIN_BUSY, MAIN_IDLE, TICK_ACTIVE };
std::atomic<int> run_state{MAIN_BUSY};
bool main_idle;  // main thread only: between IdleBegin and IdleEnd
std::atomic<uint64_t> stat_ticks;
std::atomic<uint64_t> stat_catchup;
void (*volatile lateness_observer)(int64_t);
void (*mixer_observer)(uint32_t now);

uint32_t monotonic_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

void add_ns(timespec &t, long ns)
{
    t.tv_nsec += ns;
    while (t.tv_nsec >= 1000000000) {
        t.tv_nsec -= 1000000000;
        t.tv_sec++;
    }
    while (t.tv_nsec < 0) {
        t.tv_nsec += 1000000000;
        t.tv_sec--;
    }
}

int64_t diff_us(const timespec &a, const timespec &b)
{
    return (a.tv_sec - b.tv_sec) * 1000000LL + (a.tv_nsec - b.tv_nsec) / 1000;
}

void on_tick_signal(int)
{
    int saved = errno;
    parked.store(true, std::memory_order_release);
    sem_post(&parked_sem);
    while (sem_wait(&resume) != 0 && errno == EINTR) {
    }
    errno = saved;
}

void sleep_until(const timespec &t)
{
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// Stops the main thread in its signal handler.  Spins first: the handler
// answers within microseconds and a sleeping tick thread would add its own
// wake-up latency.  Then blocks, so that a real-time tick thread never
// starves a main thread that waits for a CPU.
void park_main()
{
    pthread_kill(mainThread, SIG_TICK);
    for (int spin = 0; spin < 20000 && !parked.load(std::memory_order_acquire); spin++) {
    }
    while (sem_wait(&parked_sem) != 0 && errno == EINTR) {
    }
    parked.store(false, std::memory_order_relaxed);
}

// How long before its deadline the tick thread wakes to look at the main
// thread: a busy main thread is parked ahead of time, so that the hand-shake
// does not make the tick late.
constexpr long TICK_LEAD_NS = 80000;

void *TimerProc(void *)
{
    sched_param sp{};
    sp.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);  // best effort

    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    add_ns(deadline, 100 * 1000000L);
    while (true) {
        timespec early = deadline;
        add_ns(early, -TICK_LEAD_NS);
        sleep_until(early);
        if (stopping.load())
            break;
        // An idle main thread is held off from here to the end of the tick
        // (it waits in CLOCK_IdleEnd if it wakes meanwhile); a busy one is
        // parked now.
        int idle = MAIN_IDLE;
        bool direct = run_state.compare_exchange_strong(idle, TICK_ACTIVE, std::memory_order_acquire);
        if (direct) {
            sleep_until(deadline);
        } else {
            park_main();
            timespec t;
            do
                clock_gettime(CLOCK_MONOTONIC, &t);
            while (diff_us(t, deadline) < 0);
        }
        // The tick starts now: the main thread is idle or parked.
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        int64_t late = diff_us(now, deadline);
        if (auto obs = lateness_observer)
            obs(late);
        ALARMhandler();
        stat_ticks++;
        if (direct)
            run_state.store(MAIN_IDLE, std::memory_order_release);
        else
            sem_post(&resume);
        add_ns(deadline, 1000000L);
        if (late > 1000) {  // the host stalled: skip the missed host ticks
            deadline = now;
            add_ns(deadline, 1000000L);
        }
    }
    return nullptr;
}

void start_realtime()
{
    mainThread = pthread_self();
    stopping = false;
    parked = false;
    sem_init(&parked_sem, 0, 0);
    sem_init(&resume, 0, 0);
    struct sigaction sa {};
    sa.sa_handler = on_tick_signal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIG_TICK, &sa, nullptr) != 0 || pthread_create(&tick_thread, nullptr, TimerProc, nullptr) != 0) {
        printf("Couldn't start timer\n");
        fflush(stdout);
        exit(1);
    }
    tick_running = true;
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

void vpace()
{
    if (!vpaced)
        return;
    timespec target = vpace_start;
    add_ns(target, static_cast<long>(vnow - vpace_base) * 1000000L);
    sleep_until(target);
}
}  // namespace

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

uint32_t CLOCK_getms()
{
    if (mode == ClockMode::Virtual)
        return vnow;
    return monotonic_ms();
}

void CLOCK_SetMsecCallback(int slot, int period_ms)
{
    msec_cbtime[slot] = CLOCK_getms() + period_ms;
    timer_enable = timer_enable | 1 << slot;
}

void CLOCK_ClearMsecCallback(int slot)
{
    timer_enable = timer_enable & ~(1 << slot);
}

void CLOCK_StartTimer(int delay, uint16_t (*cb)())
{
    timer_callback = cb;
    msec_cbtime[2] = CLOCK_getms() + delay;
    timer_enable = timer_enable | 1 << 2;
}

void CLOCK_StopTimer()
{
    timer_enable = timer_enable & ~(1 << 2);
}

ProtocolTimer CLOCK_ProtocolTimer()
{
    bool armed = timer_callback && (timer_enable & (1 << 2));
    return {armed ? timer_callback : nullptr, msec_cbtime[2]};
}

void CLOCK_StartWatchdog() {}

void CLOCK_ResetWatchdog()
{
    if (gui.init) {
        gui.init = 0;
        set_stick_positions();
    }
}

void ALARMhandler()
{
    uint32_t now = CLOCK_getms();
    if (timer_callback && (timer_enable & (1 << 2)) && due(now, msec_cbtime[2])) {
        uint16_t us = timer_callback();
        if (us)
            msec_cbtime[2] = msec_cbtime[2] + us;
    }
    now = CLOCK_getms();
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
    pthread_join(tick_thread, nullptr);
    tick_running = false;
}

TickStats CLOCK_GetStats()
{
    return TickStats{stat_ticks.load(), stat_catchup.load()};
}

void CLOCK_SetLatenessObserver(void (*observer)(int64_t))
{
    lateness_observer = observer;
}

void CLOCK_SetMixerObserver(void (*observer)(uint32_t now))
{
    mixer_observer = observer;
}

// ---- Virtual clock -------------------------------------------------------------

void VCLOCK_SetHook(bool (*hook)(uint32_t now))
{
    vhook = hook;
}

void VCLOCK_SetPaced(bool paced)
{
    vpaced = paced;
    clock_gettime(CLOCK_MONOTONIC, &vpace_start);
    vpace_base = vnow;
}

bool VCLOCK_Step()
{
    if (vin_tick)
        return false;
    vnow++;
    bool event = vhook ? vhook(vnow) : false;
    if (vstarted) {
        vin_tick = true;
        ALARMhandler();
        vin_tick = false;
        stat_ticks++;
    }
    vpace();
    return event;
}

void VCLOCK_Stall(uint32_t ms)
{
    vnow += ms;
}

void VCLOCK_Advance(uint32_t ms)
{
    while (ms--)
        VCLOCK_Step();
}

void VCLOCK_Reset()
{
    vnow = 0;
    vstarted = false;
    vin_tick = false;
    vusec_carry = 0;
    priority_ready = 0;
    timer_enable = 0;
    timer_callback = nullptr;
    msec_cbtime[0] = 0;
    msec_cbtime[1] = 0;
    msec_cbtime[2] = 0;
}

// Microsecond waits: on the virtual clock, whole milliseconds of the waited
// time pass on the main thread; inside a tick the clock stands still.
void _usleep(uint32_t usec)
{
    if (mode == ClockMode::Virtual) {
        if (vin_tick)
            return;
        uint64_t total = static_cast<uint64_t>(vusec_carry) + usec;
        VCLOCK_Advance(static_cast<uint32_t>(total / 1000));
        vusec_carry = static_cast<uint32_t>(total % 1000);
        return;
    }
    timespec ts{static_cast<time_t>(usec / 1000000), static_cast<long>(usec % 1000000) * 1000};
    bool was_idle = CLOCK_IsIdle();
    CLOCK_IdleBegin();
    while (nanosleep(&ts, &ts) == EINTR) {
    }
    if (!was_idle)
        CLOCK_IdleEnd();
}

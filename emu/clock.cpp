// The millisecond clock and the tick: two priority slots (mixer every 5 ms,
// 100-ms services) and the protocol timer, on a real-time or virtual clock.
//
// Real time.  A host thread sleeps to absolute deadlines one millisecond
// apart.  Tick work must never overlap main-thread work, and may cut into it
// at any instruction, as on the transmitter.  Two ways serve that:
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
//    thread stays busy, the tick thread wakes a little ahead of each
//    deadline, so that the hand-shake is over when the deadline comes.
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
// the main thread itself.  Runs are deterministic and as fast as the machine.
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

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
// A tick later than this counts as late; a backlog longer than the stall
// limit is given up (counted as lost) instead of being run.
constexpr int64_t LATE_US = 1000;
constexpr int64_t STALL_LIMIT_US = 1000000;
pthread_t mainThread;
pthread_t tick_thread;
bool tick_running;
bool tick_realtime;  // the tick thread got the real-time class
bool boost_main;     // the main thread may be raised while it is parked
int main_policy;
sched_param main_param;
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
std::atomic<uint64_t> stat_lost;
std::atomic<uint64_t> stat_late;
void (*volatile lateness_observer)(int64_t);
void (*mixer_observer)(uint32_t now);

// Waking a waiting main thread: an event counter it polls with its window
// events.  The tick writes it when it sets a priority_ready bit the main
// thread waits for, or when asked to (CLOCK_WakeMain).
int wake_fd = -1;
std::atomic<uint8_t> wake_bits;
std::atomic<bool> wake_pending;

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

void signal_wake()
{
    if (wake_fd < 0 || wake_pending.exchange(true))
        return;
    uint64_t one = 1;
    ssize_t n = write(wake_fd, &one, sizeof(one));
    (void)n;  // a full counter wakes the reader just the same
}

// Stops the main thread in its signal handler.  Spins first: the handler
// answers within microseconds and a sleeping tick thread would add its own
// wake-up latency.  Then blocks, so that a real-time tick thread never
// starves a main thread that waits for a CPU.
void park_main()
{
    if (boost_main) {
        sched_param sp{};
        sp.sched_priority = CLOCK_TICK_PRIORITY - 1;
        pthread_setschedparam(mainThread, SCHED_FIFO, &sp);
    }
    pthread_kill(mainThread, SIG_TICK);
    for (int spin = 0; spin < 20000 && !parked.load(std::memory_order_acquire); spin++) {
    }
    while (sem_wait(&parked_sem) != 0 && errno == EINTR) {
    }
    parked.store(false, std::memory_order_relaxed);
}

void release_main()
{
    if (boost_main)
        pthread_setschedparam(mainThread, main_policy, &main_param);
    sem_post(&resume);
}

// How long before its deadline the tick thread wakes while the main thread
// is busy, so that parking it does not make the tick late.  An idle main
// thread needs no head start: once it has been idle at this many ticks in a
// row, the tick wakes only once per millisecond, at the deadline.
constexpr long TICK_LEAD_NS = 80000;
constexpr int LEAD_TICKS = 8;

// Runs the tick of the given deadline and those that a stall of the host
// made due meanwhile; returns the next deadline.
timespec run_due_ticks(timespec deadline)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    int64_t late = diff_us(now, deadline);
    if (late > STALL_LIMIT_US) {
        // The process was stopped: its backlog is no tick the host could
        // have given; resume with the current millisecond.
        int64_t skipped = late / 1000;
        stat_lost += static_cast<uint64_t>(skipped);
        add_ns(deadline, static_cast<long>(skipped) * 1000000L);
        late -= skipped * 1000;
    }
    while (true) {
        if (late > LATE_US)
            stat_late++;
        if (auto obs = lateness_observer)
            obs(late);
        ALARMhandler();
        stat_ticks++;
        add_ns(deadline, 1000000L);
        clock_gettime(CLOCK_MONOTONIC, &now);
        late = diff_us(now, deadline);
        if (late < 0)
            return deadline;
    }
}

// Touches the stack the tick will use below its loop, so that no tick waits
// for a page (the memory stays locked where that is permitted).
[[gnu::noinline]] void prefault_stack()
{
    volatile char stack[64 * 1024];
    for (size_t i = 0; i < sizeof(stack); i += 1024)
        stack[i] = 0;
}

void *TimerProc(void *arg)
{
    prefault_stack();
    timespec deadline = *static_cast<timespec *>(arg);
    int lead = 0;  // ticks left to wake ahead of the deadline
    while (true) {
        timespec wake = deadline;
        if (lead > 0)
            add_ns(wake, -TICK_LEAD_NS);
        sleep_until(wake);
        if (stopping.load())
            break;
        // An idle main thread is held off from here to the end of the tick
        // (it waits in CLOCK_IdleEnd if it wakes meanwhile); a busy one is
        // parked now.
        int idle = MAIN_IDLE;
        bool direct = run_state.compare_exchange_strong(idle, TICK_ACTIVE, std::memory_order_acquire);
        if (direct) {
            if (lead > 0)
                sleep_until(deadline);
        } else {
            park_main();
            timespec t;
            do
                clock_gettime(CLOCK_MONOTONIC, &t);
            while (diff_us(t, deadline) < 0);
        }
        lead = direct ? (lead > 0 ? lead - 1 : 0) : LEAD_TICKS;
        // The tick starts now: the main thread is idle or parked.
        deadline = run_due_ticks(deadline);
        if (direct)
            run_state.store(MAIN_IDLE, std::memory_order_release);
        else
            release_main();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (priority_ready & wake_bits.load(std::memory_order_relaxed))
            signal_wake();
    }
    return nullptr;
}

// Real-time class and locked memory for the tick, where the host permits;
// otherwise the tick runs as a normal thread and says so once.
bool lock_memory()
{
    static int locked = -1;
    if (locked < 0)
        locked = mlockall(MCL_CURRENT | MCL_FUTURE | MCL_ONFAULT) == 0;
    return locked;
}

bool create_tick_thread(timespec *first)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attr, SCHED_FIFO);
    sched_param sp{};
    sp.sched_priority = CLOCK_TICK_PRIORITY;
    pthread_attr_setschedparam(&attr, &sp);
    tick_realtime = pthread_create(&tick_thread, &attr, TimerProc, first) == 0;
    pthread_attr_destroy(&attr);
    if (!tick_realtime && pthread_create(&tick_thread, nullptr, TimerProc, first) != 0)
        return false;
    pthread_setname_np(tick_thread, "qovi-tick");
    return true;
}

void start_realtime()
{
    mainThread = pthread_self();
    pthread_getschedparam(mainThread, &main_policy, &main_param);
    stopping = false;
    parked = false;
    sem_init(&parked_sem, 0, 0);
    sem_init(&resume, 0, 0);
    if (wake_fd < 0)
        wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    struct sigaction sa {};
    sa.sa_handler = on_tick_signal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    bool locked = lock_memory();
    static timespec first;
    clock_gettime(CLOCK_MONOTONIC, &first);
    add_ns(first, 100 * 1000000L);
    if (sigaction(SIG_TICK, &sa, nullptr) != 0 || !create_tick_thread(&first)) {
        printf("Couldn't start timer\n");
        fflush(stdout);
        exit(1);
    }
    // A main thread already above the hand-shake's class keeps its own.
    bool main_rt = main_policy == SCHED_FIFO || main_policy == SCHED_RR;
    boost_main = tick_realtime && !(main_rt && main_param.sched_priority >= CLOCK_TICK_PRIORITY - 1);
    static bool told;
    if ((!tick_realtime || !locked) && !told) {
        told = true;
        printf("Clock: %s not permitted; ticks may start late\n",
               !tick_realtime ? (locked ? "real-time scheduling" : "real-time scheduling and memory locking")
                              : "memory locking");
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

ProtocolTimerCallback CLOCK_TimerCallback()
{
    return (timer_enable & (1 << 2)) ? timer_callback : nullptr;
}

uint32_t CLOCK_TimerDeadline()
{
    return msec_cbtime[2];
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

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
#include <linux/futex.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/common.h"
#include "emu/host.h"

volatile uint8_t priority_ready;

namespace {
// Slot deadlines on the millisecond clock (index 2 is unused: the protocol
// timer keeps microseconds in timer_deadline).
volatile uint32_t msec_cbtime[3];
volatile uint8_t timer_enable;
uint16_t (*volatile timer_callback)();
// The protocol timer's next call, on the CLOCK_getus scale.  Armed from the
// main thread with the tick held off; read and advanced by the tick.
volatile uint64_t timer_deadline;
// Bumped by every CLOCK_StartTimer: a callback that restarts the timer keeps
// the deadline it armed instead of having its result added.
volatile uint32_t timer_generation;
// While a protocol callback runs: its deadline, the time it sees.
volatile bool in_callback;
volatile uint64_t callback_time;
// The time of the tick being run (its deadline), for ALARMhandler.
uint64_t tick_now_us;

ClockMode mode = ClockMode::RealTime;

// Virtual clock, in microseconds since VCLOCK_Reset.
uint64_t vnow_us;
bool vstarted;  // CLOCK_Init ran: each step now runs a tick
bool vin_tick;
bool (*vhook)(uint32_t now);
bool vpaced;
timespec vpace_start;
uint64_t vpace_base_us;

// Real-time tick.
constexpr int SIG_TICK = SIGUSR2;
// A tick later than this counts as late; a backlog longer than the stall
// limit is given up (counted as lost) instead of being run.
constexpr int64_t LATE_US = 1000;
constexpr int64_t STALL_LIMIT_US = 1000000;
// With nothing due, the tick thread comes round this often to count the
// milliseconds that passed.
constexpr int64_t IDLE_ROUND_MS = 100;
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
// The millisecond the tick thread sleeps to; the main thread lowers it when
// it arms an earlier deadline, and then bumps the futex word that the tick
// thread sleeps on.
std::atomic<int64_t> next_tick_ms;
int64_t first_tick_ms;  // 100 ms after CLOCK_Init: nothing runs before it
std::atomic<uint32_t> tick_wake_seq;
static_assert(std::atomic<uint32_t>::is_always_lock_free && sizeof(tick_wake_seq) == 4, "futex word");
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

uint64_t monotonic_us()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec / 1000);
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

int64_t mono_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

timespec to_timespec(int64_t ns)
{
    return timespec{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
}

// The time of the first tick after t: ticks fall on the milliseconds of the
// virtual clock, and half-way through those of the monotonic clock.
uint64_t tick_after(uint64_t t)
{
    const uint64_t phase = mode == ClockMode::Virtual ? 0 : 500;
    return t < phase ? phase : ((t - phase) / 1000 + 1) * 1000 + phase;
}

// Runs, in deadline order, every protocol callback due by `until`, each
// seeing its deadline as the time.  A result of 0 moves the deadline to the
// first tick after it.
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

void cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins to the given time; false as soon as the futex word leaves seq.
bool spin_until(int64_t t, uint32_t seq)
{
    while (mono_ns() < t) {
        if (tick_wake_seq.load(std::memory_order_relaxed) != seq)
            return false;
        cpu_relax();
    }
    return true;
}

void futex_wait_until(uint32_t seq, int64_t t, bool *timed_out)
{
    timespec ts = to_timespec(t);
    long r = syscall(SYS_futex, &tick_wake_seq, FUTEX_WAIT_BITSET_PRIVATE, seq, &ts, nullptr, FUTEX_BITSET_MATCH_ANY);
    *timed_out = r != 0 && errno == ETIMEDOUT;
}

void wake_tick_thread()
{
    tick_wake_seq.fetch_add(1, std::memory_order_release);
    syscall(SYS_futex, &tick_wake_seq, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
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

// The 99.5th percentile of a delay over the last window of samples, in
// microseconds (capped): a head start the tick allows for it.
class TailEstimate {
  public:
    explicit TailEstimate(int64_t initial_us) : estimate_(initial_us) {}
    int64_t us() const { return estimate_; }
    void add(int64_t us)
    {
        counts_[static_cast<size_t>(std::clamp<int64_t>(us / BUCKET_US, 0, BUCKETS - 1))]++;
        if (++samples_ < WINDOW)
            return;
        int seen = 0;
        for (int b = 0; b < BUCKETS; b++) {
            seen += counts_[static_cast<size_t>(b)];
            if (seen * 1000 >= WINDOW * 995) {
                estimate_ = (b + 1) * BUCKET_US;
                break;
            }
        }
        counts_ = {};
        samples_ = 0;
    }

  private:
    static constexpr int BUCKET_US = 5, BUCKETS = 60, WINDOW = 1000;  // up to 300 us
    std::array<int, BUCKETS> counts_{};
    int samples_ = 0;
    int64_t estimate_;
};

// While the main thread was busy at a tick this many milliseconds ago, the
// next ticks park it ahead of their deadlines.  An idle main thread needs no
// head start: the tick then wakes at the deadline itself.
constexpr int64_t LEAD_MS = 50;
constexpr int64_t LEAD_MARGIN_US = 10;
TailEstimate wake_delay(50);  // tick thread: wake-up after its sleep
TailEstimate handshake(100);  // tick thread: parking a busy main thread

// A tick falls half-way through its millisecond of the monotonic clock,
// away from the scheduler's periodic tick on the millisecond boundaries,
// which would cut into the spin before a deadline.
constexpr int64_t TICK_PHASE_NS = 500000;

int64_t tick_time(int64_t ms)
{
    return ms * 1000000 + TICK_PHASE_NS;
}

// The first tick (millisecond) whose time has reached the protocol deadline
// us.
int64_t tick_ms_for_us(uint64_t us)
{
    return static_cast<int64_t>((us + (1000 - TICK_PHASE_NS / 1000 - 1)) / 1000);
}

// The next millisecond after ms at which a slot or the protocol timer is due.
int64_t next_due_ms(int64_t ms)
{
    int64_t next = ms + IDLE_ROUND_MS;
    uint8_t on = timer_enable;
    for (int i = 0; i < 2; i++) {
        if (!(on & 1 << i))
            continue;
        int32_t ahead = static_cast<int32_t>(msec_cbtime[i] - static_cast<uint32_t>(ms + 1));
        next = std::min(next, ms + 1 + std::max(ahead, 0));
    }
    if ((on & 1 << 2) && timer_callback)
        next = std::min(next, std::max(ms + 1, tick_ms_for_us(timer_deadline)));
    return next;
}

// Runs the tick of millisecond ms and those that a stall of the host made
// due meanwhile; plans the next one.  The milliseconds slept through count
// as ticks (covered: the last one counted).
int64_t run_due_ticks(int64_t ms, int64_t covered)
{
    int64_t late = (mono_ns() - tick_time(ms)) / 1000;
    if (late > STALL_LIMIT_US) {
        // The process was stopped: its backlog is no tick the host could
        // have given; resume with the current millisecond.
        int64_t skipped = late / 1000;
        stat_lost += static_cast<uint64_t>(skipped);
        stat_ticks += static_cast<uint64_t>(ms - 1 - covered);
        ms += skipped;
        covered = ms - 1;
        late -= skipped * 1000;
        // The protocol's time was given up with them: it goes on where it
        // stood, without a burst of the calls it missed.
        if (timer_enable & (1 << 2))
            timer_deadline = timer_deadline + static_cast<uint64_t>(skipped) * 1000;
    }
    while (true) {
        stat_ticks += static_cast<uint64_t>(ms - covered);
        covered = ms;
        if (late > LATE_US)
            stat_late++;
        if (auto obs = lateness_observer)
            obs(late);
        tick_now_us = static_cast<uint64_t>(tick_time(ms) / 1000);
        ALARMhandler();
        int64_t next = next_due_ms(ms);
        int64_t now = mono_ns();
        if (now < tick_time(next)) {
            next_tick_ms.store(next, std::memory_order_release);
            return covered;
        }
        ms = next;
        late = (now - tick_time(ms)) / 1000;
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

void *TimerProc(void *)
{
    // Timer slack would let the kernel wake the thread up to 50 us late.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    prefault_stack();
    int64_t covered = next_tick_ms.load() - 1;
    int64_t lead_until = INT64_MIN;  // last millisecond that gets a head start
    while (true) {
        // Sleep to the next tick with work, or to the earlier one that the
        // main thread arms meanwhile.
        uint32_t seq;
        int64_t ms, deadline, park_at;
        bool timed_out = false;
        while (true) {
            seq = tick_wake_seq.load(std::memory_order_acquire);
            if (stopping.load())
                return nullptr;
            ms = next_tick_ms.load(std::memory_order_acquire);
            deadline = tick_time(ms);
            bool lead = ms <= lead_until;
            park_at = deadline - (lead ? (handshake.us() + LEAD_MARGIN_US) * 1000 : 0);
            int64_t wake = park_at - (lead ? wake_delay.us() * 1000 : 0);
            int64_t now = mono_ns();
            if (now >= wake) {
                if (timed_out)
                    wake_delay.add((now - wake) / 1000);
                break;
            }
            futex_wait_until(seq, wake, &timed_out);
        }
        if (!spin_until(park_at, seq))
            continue;  // re-armed meanwhile
        // An idle main thread is held off from here to the end of the tick
        // (it waits in CLOCK_IdleEnd if it wakes meanwhile); a busy one is
        // parked now.
        int idle = MAIN_IDLE;
        bool direct = run_state.compare_exchange_strong(idle, TICK_ACTIVE, std::memory_order_acquire);
        if (!direct) {
            int64_t t0 = mono_ns();
            park_main();
            handshake.add((mono_ns() - t0) / 1000);
            lead_until = ms + LEAD_MS;
        }
        while (mono_ns() < deadline)
            cpu_relax();
        // The tick starts now: the main thread is idle or parked.
        covered = run_due_ticks(ms, covered);
        if (direct)
            run_state.store(MAIN_IDLE, std::memory_order_release);
        else
            release_main();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (priority_ready & wake_bits.load(std::memory_order_relaxed))
            signal_wake();
    }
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

bool create_tick_thread()
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attr, SCHED_FIFO);
    sched_param sp{};
    sp.sched_priority = CLOCK_TICK_PRIORITY;
    pthread_attr_setschedparam(&attr, &sp);
    tick_realtime = pthread_create(&tick_thread, &attr, TimerProc, nullptr) == 0;
    pthread_attr_destroy(&attr);
    if (!tick_realtime && pthread_create(&tick_thread, nullptr, TimerProc, nullptr) != 0)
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
    first_tick_ms = mono_ns() / 1000000 + 100;
    next_tick_ms = first_tick_ms;
    if (sigaction(SIG_TICK, &sa, nullptr) != 0 || !create_tick_thread()) {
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

// The main thread armed a deadline for the tick of millisecond want_ms
// (of the monotonic clock): a tick thread asleep past it is woken.
void wake_tick_at(int64_t want_ms)
{
    if (mode != ClockMode::RealTime || !tick_running || pthread_equal(pthread_self(), tick_thread))
        return;                                           // the tick plans its next run itself once its handler is done
    std::atomic_thread_fence(std::memory_order_seq_cst);  // the armed slot first
    int64_t now = mono_ns() / 1000000;
    int64_t want = std::max({want_ms, now, first_tick_ms});
    int64_t planned = next_tick_ms.load();
    while (want < planned) {
        if (next_tick_ms.compare_exchange_weak(planned, want)) {
            wake_tick_thread();
            return;
        }
    }
}

// The same for a slot deadline at, on the 32-bit millisecond clock.
void wake_tick_for(uint32_t at)
{
    int64_t now = mono_ns() / 1000000;
    wake_tick_at(now + static_cast<int32_t>(at - static_cast<uint32_t>(now)));
}

void set_signal_blocked(bool blocked)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIG_TICK);
    pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// Paced virtual time: the step waits for its moment of the wall clock, and
// a step that comes more than a millisecond after it counts as late, as a
// real-time tick does.
void vpace()
{
    if (!vpaced)
        return;
    timespec target = vpace_start;
    add_ns(target, static_cast<long>(vnow_us - vpace_base_us) * 1000L);
    sleep_until(target);
    int64_t late = (mono_ns() - (static_cast<int64_t>(target.tv_sec) * 1000000000LL + target.tv_nsec)) / 1000;
    if (late > LATE_US)
        stat_late++;
    if (auto obs = lateness_observer)
        obs(late);
}

// Virtual clock: the protocol callbacks due by until run on the way.
void vrun_protocol(uint64_t until)
{
    if (!vstarted || vin_tick)
        return;
    vin_tick = true;
    run_protocol_timer(until);
    vin_tick = false;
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

// ---- Virtual clock -------------------------------------------------------------

void VCLOCK_SetHook(bool (*hook)(uint32_t now))
{
    vhook = hook;
}

void VCLOCK_SetPaced(bool paced)
{
    vpaced = paced;
    clock_gettime(CLOCK_MONOTONIC, &vpace_start);
    vpace_base_us = vnow_us;
}

bool VCLOCK_Step()
{
    if (vin_tick)
        return false;
    uint64_t next = (vnow_us / 1000 + 1) * 1000;
    vrun_protocol(next - 1);
    vnow_us = next;
    bool event = vhook ? vhook(static_cast<uint32_t>(next / 1000)) : false;
    if (vstarted) {
        vin_tick = true;
        tick_now_us = next;
        ALARMhandler();
        vin_tick = false;
        stat_ticks++;
    }
    vpace();
    return event;
}

uint16_t VCLOCK_RunAsTick(ProtocolTimerCallback cb)
{
    const bool was_in_tick = vin_tick, was_in_callback = in_callback;
    const uint64_t was_time = callback_time;
    if (!was_in_callback)
        callback_time = CLOCK_getus();
    vin_tick = true;
    in_callback = true;
    uint16_t r = cb();
    vin_tick = was_in_tick;
    in_callback = was_in_callback;
    callback_time = was_time;
    return r;
}

void VCLOCK_Stall(uint32_t ms)
{
    vnow_us += static_cast<uint64_t>(ms) * 1000;
}

void VCLOCK_Advance(uint32_t ms)
{
    while (ms--)
        VCLOCK_Step();
}

void VCLOCK_AdvanceUs(uint64_t us)
{
    if (vin_tick)
        return;
    uint64_t target = vnow_us + us;
    while ((vnow_us / 1000 + 1) * 1000 <= target)
        VCLOCK_Step();
    vrun_protocol(target);
    vnow_us = target;
}

void VCLOCK_Reset()
{
    vnow_us = 0;
    vstarted = false;
    vin_tick = false;
    in_callback = false;
    priority_ready = 0;
    timer_enable = 0;
    timer_callback = nullptr;
    timer_deadline = 0;
    msec_cbtime[0] = 0;
    msec_cbtime[1] = 0;
    msec_cbtime[2] = 0;
}

// Microsecond waits: on the virtual clock the waited time passes on the main
// thread (ticks and protocol callbacks on the way run); inside a tick the
// clock stands still.  In real time the tick's waits are skipped as well:
// they are settling times of chips that are not attached, and a tick that
// slept through them would run its callbacks late.
void _usleep(uint32_t usec)
{
    if (mode == ClockMode::Virtual) {
        VCLOCK_AdvanceUs(usec);
        return;
    }
    if (CLOCK_InTickContext())
        return;
    timespec ts{static_cast<time_t>(usec / 1000000), static_cast<long>(usec % 1000000) * 1000};
    bool was_idle = CLOCK_IsIdle();
    CLOCK_IdleBegin();
    while (nanosleep(&ts, &ts) == EINTR) {
    }
    if (!was_idle)
        CLOCK_IdleEnd();
}

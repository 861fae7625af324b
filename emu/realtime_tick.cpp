// The real-time tick: a host thread that sleeps (on a futex) to the next
// tick with work, parks a busy main thread with a signal, runs the tick and
// plans the next one.  The design is told at the top of emu/clock.cpp.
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
#include "emu/clock_internal.h"
#include "emu/host.h"

using namespace clk;

namespace {
// A backlog longer than the stall limit is given up (counted as lost)
// instead of being run.
constexpr int64_t STALL_LIMIT_US = 1000000;
// With nothing due, the tick thread comes round this often to count the
// milliseconds that passed.
constexpr int64_t IDLE_ROUND_MS = 100;
bool boost_main;  // the main thread may be raised while it is parked
int main_policy;
sched_param main_param;
std::atomic<bool> parked;  // set by the main thread's signal handler
sem_t parked_sem;          // posted by it as well, for a tick thread that stopped spinning
sem_t resume;
// The millisecond the tick thread sleeps to; the main thread lowers it when
// it arms an earlier deadline, and then bumps the futex word that the tick
// thread sleeps on.
std::atomic<int64_t> next_tick_ms;
int64_t first_tick_ms;  // 100 ms after CLOCK_Init: nothing runs before it
std::atomic<uint32_t> tick_wake_seq;
static_assert(std::atomic<uint32_t>::is_always_lock_free && sizeof(tick_wake_seq) == 4, "futex word");

timespec to_timespec(int64_t ns)
{
    return timespec{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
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

void on_tick_signal(int)
{
    int saved = errno;
    parked.store(true, std::memory_order_release);
    sem_post(&parked_sem);
    while (sem_wait(&resume) != 0 && errno == EINTR) {
    }
    errno = saved;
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
}  // namespace

// ---- What the clock API calls ----------------------------------------------

namespace clk {
void wake_tick_thread()
{
    tick_wake_seq.fetch_add(1, std::memory_order_release);
    syscall(SYS_futex, &tick_wake_seq, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

int64_t tick_ms_for_us(uint64_t us)
{
    return static_cast<int64_t>((us + (1000 - TICK_PHASE_NS / 1000 - 1)) / 1000);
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

void wake_tick_for(uint32_t at)
{
    int64_t now = mono_ns() / 1000000;
    wake_tick_at(now + static_cast<int32_t>(at - static_cast<uint32_t>(now)));
}
}  // namespace clk

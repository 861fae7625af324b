// Private to the clock (emu/clock.cpp, emu/realtime_tick.cpp and
// emu/virtual_clock.cpp): the state that the clock API, the real-time tick
// and the virtual clock share, and the helpers more than one of them calls.
// The design is told at the top of emu/clock.cpp.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdint>

#include "emu/host.h"

namespace clk {
// Slot deadlines on the millisecond clock (index 2 is unused: the protocol
// timer keeps microseconds in timer_deadline).
inline volatile uint32_t msec_cbtime[3];
inline volatile uint8_t timer_enable;
inline uint16_t (*volatile timer_callback)();
// The protocol timer's next call, on the CLOCK_getus scale.  Armed from the
// main thread with the tick held off; read and advanced by the tick.
inline volatile uint64_t timer_deadline;
// Bumped by every CLOCK_StartTimer: a callback that restarts the timer keeps
// the deadline it armed instead of having its result added.
inline volatile uint32_t timer_generation;
// While a protocol callback runs: its deadline, the time it sees.
inline volatile bool in_callback;
inline volatile uint64_t callback_time;
// The time of the tick being run (its deadline), for ALARMhandler.
inline uint64_t tick_now_us;

inline ClockMode mode = ClockMode::RealTime;

// Virtual clock, in microseconds since VCLOCK_Reset.
inline uint64_t vnow_us;
inline bool vstarted;  // CLOCK_Init ran: each step now runs a tick
inline bool vin_tick;

// Real-time tick.
constexpr int SIG_TICK = SIGUSR2;
// A tick later than this counts as late (and so does a step of paced
// virtual time).
constexpr int64_t LATE_US = 1000;
inline pthread_t mainThread;
inline pthread_t tick_thread;
inline bool tick_running;
inline bool tick_realtime;  // the tick thread got the real-time class
inline std::atomic<bool> stopping;
// Who may touch the shared records now.
enum RunState : int { MAIN_BUSY, MAIN_IDLE, TICK_ACTIVE };
inline std::atomic<int> run_state{MAIN_BUSY};
inline std::atomic<uint64_t> stat_ticks;
inline std::atomic<uint64_t> stat_lost;
inline std::atomic<uint64_t> stat_late;
inline void (*volatile lateness_observer)(int64_t);

// Waking a waiting main thread: an event counter it polls with its window
// events.  The tick writes it when it sets a priority_ready bit the main
// thread waits for, or when asked to (CLOCK_WakeMain).
inline int wake_fd = -1;
inline std::atomic<uint8_t> wake_bits;

inline int64_t mono_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// In emu/clock.cpp:
// Runs, in deadline order, every protocol callback due by `until`, each
// seeing its deadline as the time.  A result of 0 moves the deadline to the
// first tick after it.
void run_protocol_timer(uint64_t until);
// Writes the event counter for a waiting main thread (once until it drains
// it).
void signal_wake();

// In emu/realtime_tick.cpp:
// Wakes the tick thread from its futex wait.
void wake_tick_thread();
// The first tick (millisecond) whose time has reached the protocol deadline
// us.
int64_t tick_ms_for_us(uint64_t us);
// Starts the tick thread, the signal that parks the main thread and the
// wake counter; exits with one line if the tick cannot start.
void start_realtime();
// The main thread armed a deadline for the tick of millisecond want_ms
// (of the monotonic clock): a tick thread asleep past it is woken.
void wake_tick_at(int64_t want_ms);
// The same for a slot deadline at, on the 32-bit millisecond clock.
void wake_tick_for(uint32_t at);
}  // namespace clk

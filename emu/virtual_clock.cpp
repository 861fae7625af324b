// The virtual clock: time stands still until the main thread advances it,
// and each millisecond then runs one tick on the main thread itself; and the
// microsecond waits on either clock.  The design is told at the top of
// emu/clock.cpp.
#include <time.h>

#include <cerrno>
#include <cstdint>

#include "common/common.h"
#include "emu/clock_internal.h"
#include "emu/host.h"

using namespace clk;

namespace {
bool (*vhook)(uint32_t now);
bool vpaced;
timespec vpace_start;
uint64_t vpace_base_us;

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

void sleep_until(const timespec &t)
{
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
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

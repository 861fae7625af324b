// Lateness of the real-time tick against its 1-ms deadlines, beside the
// lateness of a plain absolute-deadline sleep loop on the same machine (the
// floor the host allows).  Usage: tick_bench [seconds]
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/common.h"
#include "emu/host.h"

namespace {
std::vector<int64_t> samples;
std::atomic<size_t> count;

void observe(int64_t late_us)
{
    size_t i = count.fetch_add(1);
    if (i < samples.size())
        samples[i] = late_us;
}

void add_ns(timespec &t, long ns)
{
    t.tv_nsec += ns;
    while (t.tv_nsec >= 1000000000) {
        t.tv_nsec -= 1000000000;
        t.tv_sec++;
    }
}

int64_t diff_us(const timespec &a, const timespec &b)
{
    return (a.tv_sec - b.tv_sec) * 1000000LL + (a.tv_nsec - b.tv_nsec) / 1000;
}

struct Summary {
    int64_t median, p99, max;
    size_t n;
};

Summary summarize(std::vector<int64_t> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return {0, 0, 0, 0};
    return {v[v.size() / 2], v[v.size() * 99 / 100], v.back(), v.size()};
}

void *plain_loop(void *arg)
{
    int seconds = *static_cast<int *>(arg);
    sched_param sp{};
    sp.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (int i = 0; i < seconds * 1000; i++) {
        add_ns(deadline, 1000000L);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        observe(diff_us(now, deadline));
    }
    return nullptr;
}

void print(const char *what, const Summary &s)
{
    printf("%-28s ticks %7zu  median %5lld us  p99 %5lld us  max %6lld us\n", what, s.n,
           static_cast<long long>(s.median), static_cast<long long>(s.p99), static_cast<long long>(s.max));
}
}  // namespace

int main(int argc, char **argv)
{
    int seconds = argc > 1 ? atoi(argv[1]) : 10;
    if (seconds <= 0) {
        printf("usage: tick_bench [seconds]\n");
        return 2;
    }
    samples.assign(static_cast<size_t>(seconds) * 1000 + 1000, 0);

    // The transmitter's tick, with both slots armed as in flight.
    CLOCK_SetMode(ClockMode::RealTime);
    CLOCK_SetLatenessObserver(observe);
    CLOCK_Init();
    uint32_t start = CLOCK_getms();
    while (CLOCK_getms() - start < 150)
        CLOCK_Spin();  // past the first tick, as start-up is before it arms the slots
    count = 0;
    CLOCK_SetMsecCallback(1, 100);
    CLOCK_SetMsecCallback(0, 5);
    start = CLOCK_getms();
    while (CLOCK_getms() - start < 1000u * seconds) {
        // The main thread alternates idle waits (as in PWR_Sleep) with a
        // little work of its own, which the tick then cuts into.
        CLOCK_IdleBegin();
        timespec ts{0, 2000000L};
        nanosleep(&ts, nullptr);
        CLOCK_IdleEnd();
        volatile uint32_t spin = 0;
        for (int i = 0; i < 20000; i++)
            spin = spin + i;
    }
    CLOCK_Stop();
    CLOCK_SetLatenessObserver(nullptr);
    size_t n = std::min(count.load(), samples.size());
    std::vector<int64_t> tick(samples.begin(), samples.begin() + n);
    TickStats stats = CLOCK_GetStats();

    // The same machine's floor: a plain absolute-deadline sleep loop.
    count = 0;
    pthread_t t;
    pthread_create(&t, nullptr, plain_loop, &seconds);
    pthread_join(t, nullptr);
    n = std::min(count.load(), samples.size());
    std::vector<int64_t> plain(samples.begin(), samples.begin() + n);

    Summary a = summarize(tick), b = summarize(plain);
    printf("Tick lateness over %d s (start of the tick handler against its deadline):\n", seconds);
    print("transmitter tick", a);
    print("plain sleep loop", b);
    printf("catch-up slot runs: %llu\n", static_cast<unsigned long long>(stats.catchup_runs));
    printf("p99 ratio tick / plain: %.2f (goal <= 1.25 on an idle machine)\n",
           b.p99 > 0 ? static_cast<double>(a.p99) / b.p99 : 0.0);
    return 0;
}

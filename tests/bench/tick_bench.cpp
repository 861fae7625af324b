// Lateness of the real-time tick against its 1-ms deadlines, measured in one
// run beside two floors the host allows: a plain absolute-deadline sleep loop
// in the tick's scheduling class, and cyclictest where it is installed.  The
// main thread behaves as the idle window's does: it sleeps in its event wait
// until the tick sets the 100-ms bit, then runs a pass of about a
// millisecond (screen refresh) holding short atomic sections.  So the tick
// thread sleeps to each deadline as it does under the window, and its wake-up
// latency is in the figures.
//
// Two runs: without a protocol, and with the HiSky protocol running (the
// shortest callback delay of all, 100 us: about ten calls per tick), for
// the p99 ratio of the two.
//
// Lost ticks are counted from the deadlines the observer saw, not taken from
// the clock: a deadline that never got its tick is lost, whatever the clock
// says about itself (every 5 ms without a protocol, every millisecond with
// HiSky).
//
// Usage: tick_bench [seconds] [stress]
//   stress: run stress-ng --cpu <all cores> for the same time (if installed)
#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>

#include "common/common.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "protocol/protocols.h"

namespace {
int64_t now_us()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

// Tick starts as the clock reports them (tick thread).
struct Record {
    std::vector<int64_t> late;
    std::atomic<size_t> count{0};
    int64_t first_deadline = 0, last_deadline = 0;
};
Record tick_rec;

void observe_tick(int64_t late_us)
{
    int64_t deadline = now_us() - late_us;
    size_t i = tick_rec.count.fetch_add(1, std::memory_order_relaxed);
    if (i == 0)
        tick_rec.first_deadline = deadline;
    tick_rec.last_deadline = deadline;
    if (i < tick_rec.late.size())
        tick_rec.late[i] = late_us;
}

struct Summary {
    size_t n = 0;
    long long lost = 0, over_1ms = 0, median = 0, p99 = 0, p999 = 0, max = 0;
};

Summary summarize(std::vector<int64_t> v)
{
    Summary s;
    std::sort(v.begin(), v.end());
    s.n = v.size();
    if (v.empty())
        return s;
    s.median = v[v.size() / 2];
    s.p99 = v[v.size() * 99 / 100];
    s.p999 = v[v.size() * 999 / 1000];
    s.max = v.back();
    s.over_1ms = std::count_if(v.begin(), v.end(), [](int64_t x) { return x > 1000; });
    return s;
}

void print(const char *what, const Summary &s)
{
    printf("%-18s ticks %7zu  lost %5lld  >1ms %5lld  median %4lld  p99 %5lld  p99.9 %5lld  max %6lld us\n", what, s.n,
           s.lost, s.over_1ms, s.median, s.p99, s.p999, s.max);
}

// The plain loop runs in the class the tick thread asks for, so that the
// comparison shows what the clock adds, not what the scheduler gives.
struct PlainArgs {
    int seconds;
    std::vector<int64_t> late;
    bool realtime;
};

void *plain_loop(void *arg)
{
    auto *a = static_cast<PlainArgs *>(arg);
    sched_param sp{};
    sp.sched_priority = CLOCK_TICK_PRIORITY;
    a->realtime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp) == 0;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (int i = 0; i < a->seconds * 1000; i++) {
        deadline.tv_nsec += 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_nsec -= 1000000000L;
            deadline.tv_sec++;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        a->late.push_back((now.tv_sec - deadline.tv_sec) * 1000000LL + (now.tv_nsec - deadline.tv_nsec) / 1000);
    }
    return nullptr;
}

bool installed(const char *tool)
{
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return system(cmd.c_str()) == 0;
}

// cyclictest with a histogram up to 20 ms: one line "<us> <count>" per
// bucket, then "# Histogram Overflows: <n>".
struct CyclicArgs {
    int seconds;
    bool ran = false;
    Summary s;
};

void *run_cyclictest(void *arg)
{
    auto *a = static_cast<CyclicArgs *>(arg);
    char cmd[160];
    snprintf(cmd, sizeof(cmd), "cyclictest -q -m -t 1 -p %d -i 1000 -D %ds -h 20000 2>/dev/null", CLOCK_TICK_PRIORITY,
             a->seconds);
    FILE *p = popen(cmd, "r");
    if (!p)
        return nullptr;
    std::vector<std::pair<long long, long long>> buckets;
    long long overflows = 0;
    char line[256];
    while (fgets(line, sizeof(line), p)) {
        long long us, n;
        if (line[0] != '#' && sscanf(line, "%lld %lld", &us, &n) == 2) {
            buckets.emplace_back(us, n);
        } else if (sscanf(line, "# Histogram Overflows: %lld", &n) == 1) {
            overflows = n;
        } else if (sscanf(line, "# Max Latencies: %lld", &us) == 1) {
            a->s.max = us;
        }
    }
    a->ran = pclose(p) == 0 && !buckets.empty();
    long long total = overflows;
    for (auto &b : buckets)
        total += b.second;
    long long seen = 0;
    bool med = false, p99 = false, p999 = false;
    for (auto &b : buckets) {
        seen += b.second;
        if (!med && seen * 2 >= total)
            a->s.median = b.first, med = true;
        if (!p99 && seen * 100 >= total * 99)
            a->s.p99 = b.first, p99 = true;
        if (!p999 && seen * 1000 >= total * 999)
            a->s.p999 = b.first, p999 = true;
        if (b.first > 1000)
            a->s.over_1ms += b.second;
    }
    a->s.over_1ms += overflows;
    a->s.n = static_cast<size_t>(total);
    return nullptr;
}

// CPU time of the tick thread so far (utime + stime of its /proc entry), in
// clock ticks; -1 if it is not found.
long long tick_thread_cpu()
{
    const std::string dir = "/proc/self/task/";
    DIR *tasks = opendir(dir.c_str());
    if (!tasks)
        return -1;
    long long total = -1;
    while (dirent *e = total < 0 ? readdir(tasks) : nullptr) {
        if (e->d_name[0] == '.')
            continue;
        const std::string task = dir + e->d_name;
        char comm[32] = "";
        if (FILE *f = fopen((task + "/comm").c_str(), "r")) {
            if (!fgets(comm, sizeof(comm), f))
                comm[0] = 0;
            fclose(f);
        }
        if (strncmp(comm, "qovi-tick", 9) != 0)
            continue;
        if (FILE *f = fopen((task + "/stat").c_str(), "r")) {
            char line[1024];
            const char *p = fgets(line, sizeof(line), f) ? strrchr(line, ')') : nullptr;
            long long utime, stime;
            // After the name: fields 3 to 15, of which utime and stime are the last two.
            if (p && sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld", &utime, &stime) == 2)
                total = utime + stime;
            fclose(f);
        }
    }
    closedir(tasks);
    return total;
}

// The main thread as the idle window runs it: asleep in its event wait
// until the tick sets the 100-ms bit, then a pass of about 1 ms of work in
// which a short atomic section comes every 100 us.
volatile uint32_t shared_a, shared_b;

void main_thread_workload(int seconds)
{
    int64_t end = now_us() + seconds * 1000000LL;
    while (now_us() < end) {
        CLOCK_WakeOn(2);
        if (!(priority_ready & 2)) {
            CLOCK_IdleBegin();
            pollfd p{CLOCK_WakeFd(), POLLIN, 0};
            poll(&p, 1, 100);
            CLOCK_IdleEnd();
        }
        CLOCK_WakeOn(0);
        CLOCK_DrainWake();
        if (!(priority_ready & 2))
            continue;
        priority_ready = 0;
        int64_t busy_end = now_us() + 1000;
        int64_t next_section = now_us() + 100;
        while (now_us() < busy_end) {
            if (now_us() >= next_section) {
                ClockAtomic hold;
                shared_a = shared_a + 1;
                shared_b = shared_a;
                next_section += 100;
            }
        }
    }
}

struct Phase {
    Summary tick, floor, cyclic;
    bool cyclic_ran = false, realtime = false, plain_realtime = false;
    long long deadlines = 0;
    double cpu = -1;
    TickStats stats{};
};

// One run of the transmitter's tick with both slots armed, and with the
// HiSky protocol's timer when asked.
Phase run_phase(int seconds, bool hisky, bool cyclic_on)
{
    Phase ph;
    tick_rec.count = 0;
    std::fill(tick_rec.late.begin(), tick_rec.late.end(), 0);
    CLOCK_SetMode(ClockMode::RealTime);
    CLOCK_Init();
    uint32_t start = CLOCK_getms();
    while (CLOCK_getms() - start < 150)
        CLOCK_Spin();  // past the first tick, as start-up is before it arms the slots
    CLOCK_SetMsecCallback(1, 100);
    CLOCK_SetMsecCallback(0, 5);
    if (hisky) {
        memset(&Model, 0, sizeof(Model));
        Model.protocol = PROTOCOL_HISKY;
        Model.num_channels = 6;
        Model.tx_power = TXPOWER_150mW;
        PROTOCOL_Entry(PROTOCOL_HISKY).cmds(PROTO_CMD_INIT);
    }
    TickStats before = CLOCK_GetStats();
    CLOCK_SetLatenessObserver(observe_tick);

    PlainArgs plain{seconds, {}, false};
    plain.late.reserve(static_cast<size_t>(seconds) * 1000);
    pthread_t plain_thread;
    pthread_create(&plain_thread, nullptr, plain_loop, &plain);
    CyclicArgs cyclic{seconds, false, {}};
    pthread_t cyclic_thread;
    if (cyclic_on)
        pthread_create(&cyclic_thread, nullptr, run_cyclictest, &cyclic);

    long long cpu_before = tick_thread_cpu();
    int64_t wall_before = now_us();
    main_thread_workload(seconds);
    long long cpu_after = tick_thread_cpu();
    double wall_s = (now_us() - wall_before) / 1e6;

    CLOCK_SetLatenessObserver(nullptr);
    TickStats after = CLOCK_GetStats();
    CLOCK_StopTimer();
    CLOCK_ClearMsecCallback(0);
    CLOCK_ClearMsecCallback(1);
    CLOCK_Stop();
    pthread_join(plain_thread, nullptr);
    if (cyclic_on)
        pthread_join(cyclic_thread, nullptr);

    size_t n = std::min(tick_rec.count.load(), tick_rec.late.size());
    ph.tick = summarize(std::vector<int64_t>(tick_rec.late.begin(), tick_rec.late.begin() + n));
    // Without a protocol the tick has work every 5 ms (the mixer) and sleeps
    // through the milliseconds between; HiSky has calls due in every one.
    const int64_t period_us = hisky ? 1000 : 5000;
    ph.deadlines = n ? (tick_rec.last_deadline - tick_rec.first_deadline + period_us / 2) / period_us + 1 : 0;
    ph.tick.lost = ph.deadlines - static_cast<long long>(tick_rec.count.load());
    ph.floor = summarize(plain.late);
    ph.cyclic = cyclic.s;
    ph.cyclic_ran = cyclic.ran;
    ph.realtime = after.realtime;
    ph.plain_realtime = plain.realtime;
    ph.stats = {after.ticks - before.ticks, after.catchup_runs - before.catchup_runs, after.lost - before.lost,
                after.late - before.late, after.realtime};
    if (cpu_before >= 0 && cpu_after >= 0)
        ph.cpu = 100.0 * (cpu_after - cpu_before) / sysconf(_SC_CLK_TCK) / wall_s;
    return ph;
}

void report(const char *what, int seconds, const Phase &ph, bool cyclic_on)
{
    printf("%s: tick starts over %d s against their deadlines (tick class: %s; plain loop: %s):\n", what, seconds,
           ph.realtime ? "real-time" : "normal", ph.plain_realtime ? "real-time" : "normal");
    print("transmitter tick", ph.tick);
    print("plain sleep loop", ph.floor);
    if (!cyclic_on)
        printf("cyclictest         not installed (Debian package rt-tests)\n");
    else if (!ph.cyclic_ran)
        printf("cyclictest         did not run (real-time class not permitted?)\n");
    else
        print("cyclictest", ph.cyclic);
    printf("clock's own count: ticks %llu, lost %llu, late %llu, catch-up slot runs %llu\n",
           static_cast<unsigned long long>(ph.stats.ticks), static_cast<unsigned long long>(ph.stats.lost),
           static_cast<unsigned long long>(ph.stats.late), static_cast<unsigned long long>(ph.stats.catchup_runs));
    if (ph.cpu >= 0)
        printf("tick thread CPU: %.1f %% of a core\n", ph.cpu);
    printf("lost ticks: %.4f %%\n", ph.deadlines > 0 ? 100.0 * ph.tick.lost / ph.deadlines : 0.0);
}
}  // namespace

int main(int argc, char **argv)
{
    int seconds = argc > 1 ? atoi(argv[1]) : 10;
    bool stress = argc > 2 && !strcmp(argv[2], "stress");
    if (seconds <= 0 || (argc > 2 && !stress)) {
        printf("usage: tick_bench [seconds] [stress]\n");
        return 2;
    }
    tick_rec.late.assign(static_cast<size_t>(seconds) * 1000 + 2000, 0);

    pid_t stressor = -1;
    if (stress) {
        if (!installed("stress-ng")) {
            printf("stress-ng is not installed: running without load\n");
        } else {
            char n[16], t[16];
            snprintf(n, sizeof(n), "%ld", sysconf(_SC_NPROCESSORS_ONLN));
            snprintf(t, sizeof(t), "%ds", 2 * seconds + 5);
            stressor = fork();
            if (stressor == 0) {
                execlp("stress-ng", "stress-ng", "--cpu", n, "--timeout", t, "--quiet", static_cast<char *>(nullptr));
                _exit(127);
            }
            printf("load: stress-ng --cpu %s\n", n);
            sleep(1);
        }
    }
    memset(&Transmitter, 0, sizeof(Transmitter));
    const bool cyclic_on = installed("cyclictest");
    const Phase none = run_phase(seconds, false, cyclic_on);
    const Phase hisky = run_phase(seconds, true, cyclic_on);
    if (stressor > 0) {
        kill(stressor, SIGTERM);
        waitpid(stressor, nullptr, 0);
    }
    report("No protocol", seconds, none, cyclic_on);
    report("HiSky (a callback every 100 us)", seconds, hisky, cyclic_on);
    printf("p99 ratio tick / plain loop: %.2f without a protocol, %.2f with HiSky\n",
           none.floor.p99 > 0 ? static_cast<double>(none.tick.p99) / none.floor.p99 : 0.0,
           hisky.floor.p99 > 0 ? static_cast<double>(hisky.tick.p99) / hisky.floor.p99 : 0.0);
    printf("p99 ratio HiSky / no protocol: %.2f (goal <= 1.25; no tick lost)\n",
           none.tick.p99 > 0 ? static_cast<double>(hisky.tick.p99) / none.tick.p99 : 0.0);
    return 0;
}

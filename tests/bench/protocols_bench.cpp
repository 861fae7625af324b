// Cost of one protocol timer callback of QOVI, FrSky X and the two-way FrSky
// protocol, with the radio trace off and on.  Each iteration is one call of
// the armed callback, so the state machines run through all their steps
// (packets, receive slots, the emulator's telemetry stand-ins); the time per
// iteration is the mean over a cycle, and "p99_ns" the 99th percentile of
// single calls timed before the loop: the cost of the slowest step (the
// packet), without the rare preemptions of a shared machine.  Uses the virtual clock; the callbacks are
// called directly, not through the tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/mixer.h"
#include "config/model.h"
#include "emu/radio.h"
#include "protocol/protocols.h"
#include "support/radio_bus.h"

namespace {
std::string trace_path()
{
    return std::string(P_tmpdir) + "/qovi-protocols-bench.txt";
}

struct Setup {
    const char *name;
    Protocols protocol;
    uint8_t channels;
    int16_t option0;
};
constexpr Setup SETUPS[] = {
    {"QOVI, telemetry on", PROTOCOL_QOVI, 12, 0},
    {"QOVI, telemetry off", PROTOCOL_QOVI, 12, 2},
    {"FrskyX", PROTOCOL_FRSKYX, 16, 0},
    {"Frsky", PROTOCOL_FRSKY2WAY, 8, 0},
};

void BM_ProtocolCallback(benchmark::State &state)
{
    const Setup &s = SETUPS[state.range(0)];
    const bool trace = state.range(1);
    TEST_ResetRadio();
    Transmitter.module_enable[CC2500] = {0xAAAAAAAA, 2};
    Model.protocol = s.protocol;
    Model.num_channels = s.channels;
    Model.fixed_id = 123456;
    Model.proto_opts[0] = s.option0;
    if (s.protocol == PROTOCOL_FRSKYX)
        Model.proto_opts[1] = 100;  // AD2GAIN
    for (int i = 0; i < NUM_OUT_CHANNELS; i++)
        Channels[i] = i * 1000 - 7000;
    if (trace)
        RADIO_OpenLog(trace_path().c_str());
    PROTOCOL_Init(1);
    ProtocolTimerCallback cb = CLOCK_TimerCallback();
    if (!cb) {
        state.SkipWithError("the protocol armed no timer");
        return;
    }
    std::vector<int64_t> single(20000);
    for (int64_t &ns : single) {
        auto a = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(VCLOCK_RunAsTick(cb));
        auto b = std::chrono::steady_clock::now();
        ns = std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count();
    }
    std::sort(single.begin(), single.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(VCLOCK_RunAsTick(cb));
    CLOCK_StopTimer();
    if (trace)
        RADIO_CloseLog();
    state.counters["p99_ns"] = static_cast<double>(single[single.size() * 99 / 100]);
    state.SetLabel(std::string(s.name) + ", trace " + (trace ? "on" : "off"));
}
BENCHMARK(BM_ProtocolCallback)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
}  // namespace

BENCHMARK_MAIN();

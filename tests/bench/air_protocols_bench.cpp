// The worst timer callback of each protocol of the table of further
// protocols, with the radio trace off (the goal is 2 us each).  Every
// iteration starts the protocol twice, once in bind mode and once normally
// (past its bind), and times each of the next 64 callbacks alone.  The
// iteration's time is its slowest call; the counters give, over all
// iterations, the median time of the slowest callback position
// ("worst_step") and the mean of all calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "common/mixer.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "support/radio_bus.h"

namespace {
struct Case {
    const char *label;
    Protocols protocol;
    int16_t option0;  // the format where the protocol has one
};
const Case CASES[] = {
    {"WK2801", PROTOCOL_WK2801, 0},      {"WK2601/Heli", PROTOCOL_WK2601, 1}, {"WK2401", PROTOCOL_WK2401, 0},
    {"J6Pro", PROTOCOL_J6PRO, 0},        {"WFLY", PROTOCOL_WFLY, 0},          {"Joysway", PROTOCOL_JOYSWAY, 0},
    {"Bugs3", PROTOCOL_BUGS3, 0},        {"Frsky-V8", PROTOCOL_FRSKY1WAY, 0}, {"Skyartec", PROTOCOL_SKYARTEC, 0},
    {"S-FHSS", PROTOCOL_SFHSS, 0},       {"Corona/V1", PROTOCOL_CORONA, 0},   {"Corona/FDV3", PROTOCOL_CORONA, 2},
    {"Hitec/OPTIMA", PROTOCOL_HITEC, 0}, {"Hitec/MINIMA", PROTOCOL_HITEC, 1}, {"E010", PROTOCOL_E010, 0},
};
constexpr int CALLS = 64;

using Clock = std::chrono::steady_clock;

// Starts the protocol; returns its callback, run past a bind when normal.
uint16_t (*start(const Case &c, ProtoCmds cmd))()
{
    Model.protocol = c.protocol;
    Model.num_channels = static_cast<uint8_t>(PROTOCOL_Entry(c.protocol).max_channels);
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
    Model.proto_opts[0] = c.option0;
    PROTOCOL_SetBindState(0);  // as the framework's start clears it
    PROTOCOL_Entry(c.protocol).cmds(cmd);
    auto cb = CLOCK_TimerCallback();
    if (cmd == PROTO_CMD_INIT)
        for (int i = 0; i < 20000 && PROTOCOL_IsBinding(); i++)
            VCLOCK_RunAsTick(cb);
    return cb;
}

void BM_WorstCallback(benchmark::State &state, const Case &c)
{
    TEST_ResetRadio();
    Transmitter.module_enable[A7105] = {0xAAAAAAAA, 1 << 13};
    Transmitter.module_enable[CC2500] = {0xAAAAAAAA, 1 << 14};
    Model.tx_power = 7;
    // Channels away from the centre, the switches half on.
    for (int i = 0; i < NUM_OUT_CHANNELS; i++)
        Channels[i] = i % 2 ? 7000 : -3000;
    std::vector<std::vector<double>> per_call(2 * CALLS);
    double total = 0;
    size_t calls = 0;
    for (auto _ : state) {
        double slowest = 0;
        int position = 0;
        for (ProtoCmds cmd : {PROTO_CMD_BIND, PROTO_CMD_INIT}) {
            auto cb = start(c, cmd);
            for (int i = 0; i < CALLS; i++, position++) {
                auto t0 = Clock::now();
                benchmark::DoNotOptimize(VCLOCK_RunAsTick(cb));
                double s = std::chrono::duration<double>(Clock::now() - t0).count();
                per_call[position].push_back(s);
                slowest = std::max(slowest, s);
                total += s;
                calls++;
            }
        }
        state.SetIterationTime(slowest);
    }
    CLOCK_StopTimer();
    PROTOCOL_SetBindState(0);
    double worst = 0;
    for (auto &v : per_call) {
        if (v.empty())
            continue;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        worst = std::max(worst, v[v.size() / 2]);
    }
    state.counters["worst_step_ns"] = worst * 1e9;
    state.counters["mean_ns"] = calls ? total / static_cast<double>(calls) * 1e9 : 0;
}
}  // namespace

int main(int argc, char **argv)
{
    for (const Case &c : CASES)
        benchmark::RegisterBenchmark(c.label, BM_WorstCallback, c)
            ->UseManualTime()
            ->Unit(benchmark::kNanosecond)
            ->Iterations(2000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

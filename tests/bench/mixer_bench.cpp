// Speed of one mixer run on the worst-case model (the run is due every 5 ms
// in the tick), and of CURVE_Evaluate for each curve type.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "common/common.h"
#include "common/curves.h"
#include "common/mixer.h"
#include "config/tx.h"
#include "emu/host.h"
#include "support/worst_case_model.h"

namespace {
constexpr double PERIOD_SECONDS = 0.005;

void set_up_transmitter()
{
    memset(&Transmitter, 0, sizeof(Transmitter));
    Transmitter.mode = 2;
    Transmitter.ignore_src = 0xF8000;  // no extra switches
}

// First argument 1: the sticks sweep on every run, so the curves see new
// inputs all the time.  0: the sticks stand still, as most of the time in
// flight and in the headless runner.  Second argument 1: every line live on
// a 13-point smooth spline (the slowest model there is); 0: the mixed model
// of every curve type, mux type and switched line.
void BM_MixerCalcChannels(benchmark::State &state)
{
    set_up_transmitter();
    const bool splines = state.range(1) != 0;
    if (splines)
        WORST_CASE_BuildSplineModel();
    else
        WORST_CASE_BuildModel();
    const bool sweep = state.range(0) != 0;
    unsigned step = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        step++;
        if (sweep)
            for (int i = 0; i < EMU_NUM_STICKS; i++)
                emu.sticks[i] = static_cast<int32_t>((step + 3 * i) % 11);
        emu.switches[SW_FMODE] = static_cast<int32_t>(step / 64 % 3);
        MIXER_CalcChannels();
        benchmark::DoNotOptimize(Channels[0]);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The run's share of the 5-ms period, in percent.
    state.counters["pct_of_5ms"] = seconds / static_cast<double>(state.iterations()) / PERIOD_SECONDS * 100;
    state.SetLabel(std::string(splines ? "104 live spline lines, " : "mixed lines, ") +
                   (sweep ? "sticks sweeping" : "sticks still"));
}
// The machine may be shared: the fastest of several repetitions is the one
// least disturbed.
double fastest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}
BENCHMARK(BM_MixerCalcChannels)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Repetitions(8)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

void BM_CurveEvaluate(benchmark::State &state)
{
    Curve c;
    memset(&c, 0, sizeof(c));
    c.type = static_cast<unsigned>(state.range(0));
    c.smooth = state.range(1) != 0;
    for (int p = 0; p < MAX_POINTS; p++)
        c.points[p] = static_cast<int8_t>(c.type == CURVE_EXPO ? 40 : c.type == CURVE_DEADBAND ? 30 : -100 + 16 * p);
    int32_t in = -10000;
    for (auto _ : state) {
        in += 397;
        if (in > 10000)
            in -= 20000;
        benchmark::DoNotOptimize(CURVE_Evaluate(in, &c));
    }
    char name[32];
    state.SetLabel(std::string(CURVE_GetName(name, &c)) + (c.smooth ? " smooth" : ""));
}
BENCHMARK(BM_CurveEvaluate)->ArgsProduct({benchmark::CreateDenseRange(0, CURVE_LAST - 1, 1), {0}});
BENCHMARK(BM_CurveEvaluate)->ArgsProduct({benchmark::CreateDenseRange(CURVE_3POINT, CURVE_13POINT, 1), {1}});
}  // namespace

BENCHMARK_MAIN();

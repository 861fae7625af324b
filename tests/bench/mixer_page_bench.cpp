// Cost of entering the Mixer page with the worst-case mixer model (all 104
// mix lines, 16 channels): the page built and drawn in full, and the mix
// setup editor of a Complex channel, whose output bar evaluates every line.
// Goal: each at most 20 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "bench/bench_transmitter.h"
#include "common/common.h"
#include "emu/headless.h"
#include "emu/host.h"
#include "gui/gui.h"
#include "pages/mixer_page.h"
#include "pages/pages.h"
#include "support/test_support.h"
#include "support/worst_case_model.h"

namespace {
void start_transmitter()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    static const std::string fs = BENCH_ShippedTree();
    BENCH_StartTransmitter(fs);
    WORST_CASE_BuildModel();
}

void BM_EnterMixerPage(benchmark::State &state)
{
    start_transmitter();
    for (auto _ : state) {
        state.PauseTiming();
        PAGE_ChangeByID(PAGEID_MAIN);
        GUI_RefreshScreen();
        state.ResumeTiming();
        PAGE_ChangeByID(PAGEID_MIXER);
        GUI_RefreshScreen();
    }
}
BENCHMARK(BM_EnterMixerPage)->Unit(benchmark::kMillisecond);

void BM_EnterComplexEditor(benchmark::State &state)
{
    start_transmitter();
    PAGE_ChangeByID(PAGEID_MIXER);
    for (auto _ : state) {
        MIXPAGE_ChangeTemplate(3);
        GUI_RefreshScreen();
    }
}
BENCHMARK(BM_EnterComplexEditor)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printf("goal: each at most 20 ms\n");
    benchmark::Shutdown();
    return 0;
}

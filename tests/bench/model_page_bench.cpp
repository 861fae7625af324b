// Entering the model load list of the model page over 200 model files: the
// count of the files, the list built and its first screen drawn (each row
// reads the name at the top of its file).  Goal: 20 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_transmitter.h"
#include "common/common.h"
#include "emu/headless.h"
#include "emu/host.h"
#include "gui/gui.h"
#include "pages/model_page.h"
#include "pages/pages.h"
#include "support/test_support.h"

namespace {
constexpr int MODELS = 200;

// The shipped file system with models 5-200 made from the first one, and
// the transmitter started over it on the virtual clock (once).
void start_with_many_models()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    static const std::string fs = BENCH_ShippedTree();
    const std::string model1 = TEST_ReadFile(fs + "/models/model1.ini");
    for (int n = 5; n <= MODELS; n++)
        TEST_WriteFile(fs + "/models/model" + std::to_string(n) + ".ini", model1);
    BENCH_StartTransmitter(fs);
    PAGE_ChangeByID(PAGEID_MODEL);
    GUI_RefreshScreen();
}

void back_to_model_page(int)
{
    PAGE_ModelInit(0);
}

void BM_ModelLoadList200(benchmark::State &state)
{
    start_with_many_models();
    for (auto _ : state) {
        MODELPage_ShowLoadSave(0, back_to_model_page);
        GUI_RefreshScreen();
        state.PauseTiming();
        PAGE_RemoveAllObjects();
        PAGE_ModelInit(0);
        GUI_RefreshScreen();
        state.ResumeTiming();
    }
    state.counters["goal_ms"] = 20;
}
BENCHMARK(BM_ModelLoadList200)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();

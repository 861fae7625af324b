// Cost of the model file: loading a shipped model and a full one (all 104
// mix lines with 13-point curves, all 27 layout elements), writing the full
// one, applying the helicopter template, and moving channels 1-5 to another
// stick order.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "common/remap_channels.h"
#include "config/config.h"
#include "config/model.h"
#include "protocol/interface.h"
#include "support/test_support.h"

namespace {
constexpr uint8_t FULL_MODEL = 9;

// The shipped file tree plus "models/model9.ini", the full model.
struct WorkDir : TEST_ScratchDir {
    WorkDir() : TEST_ScratchDir(QOVI_SOURCE_DIR "/filesystem/qovi6")
    {
        FILE *fh = fopen("models/model9.ini", "w");
        fprintf(fh, "name=Full\n[radio]\nprotocol=DSMX\n");
        for (int line = 0; line < NUM_MIXERS; line++) {
            const int ch = line % NUM_OUT_CHANNELS + 1;
            if (line < NUM_OUT_CHANNELS)
                fprintf(fh, "[channel%d]\ntemplate=complex\nsubtrim=%d\n", ch, line);
            fprintf(fh, "[mixer]\nsrc=Ch%d\ndest=Ch%d\nswitch=FMODE%d\nscalar=%d\ncurvetype=13point\n",
                    (line + 3) % NUM_OUT_CHANNELS + 1, ch, line % 3, line - 50);
            fprintf(fh, "points=-100,-80,-60,-40,-20,-10,0,10,20,40,60,80,100\n");
        }
        fprintf(fh, "[gui-320x240]\n");
        for (int e = 0; e < NUM_ELEMS; e++)
            fprintf(fh, "Small-box=%d,%d,Ch%d\n", 10 + e, 40 + e, e % NUM_OUT_CHANNELS + 1);
        fclose(fh);
        CONFIG_LoadTx();
    }
};

void BM_ReadShippedModel(benchmark::State &state)
{
    for (auto _ : state)
        CONFIG_ReadModel(1);
}
BENCHMARK(BM_ReadShippedModel)->Unit(benchmark::kMicrosecond);

void BM_ReadFullModel(benchmark::State &state)
{
    for (auto _ : state)
        CONFIG_ReadModel(FULL_MODEL);
    state.counters["lines"] = 0;
    for (const Mixer &m : Model.mixers)
        state.counters["lines"] += m.src != 0;
}
BENCHMARK(BM_ReadFullModel)->Unit(benchmark::kMicrosecond);

// Includes the flush and sync of the atomic write.
void BM_WriteFullModel(benchmark::State &state)
{
    CONFIG_ReadModel(FULL_MODEL);
    for (auto _ : state)
        CONFIG_WriteModel(10);
}
BENCHMARK(BM_WriteFullModel)->Unit(benchmark::kMicrosecond);

void BM_ReadHeliTemplate(benchmark::State &state)
{
    CONFIG_ReadModel(1);
    for (auto _ : state)
        CONFIG_ReadTemplate("heli_std.ini");
}
BENCHMARK(BM_ReadHeliTemplate)->Unit(benchmark::kMicrosecond);

void BM_RemapFullModel(benchmark::State &state)
{
    CONFIG_ReadModel(FULL_MODEL);
    for (auto _ : state) {
        RemapChannels(TAERG, EATRG);
        RemapChannels(EATRG, TAERG);
    }
}
BENCHMARK(BM_RemapFullModel)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char **argv)
{
    WorkDir dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

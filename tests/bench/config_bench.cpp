// Cost of the configuration readers: _tr with a full language table (a text
// found last, a text not in the table), loading that language, and reading
// and writing "tx.ini".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "common/common.h"
#include "config/config.h"
#include "config/language.h"
#include "support/test_support.h"

namespace {
// Runs the benchmarks in a directory of their own holding a language file of
// 429 entries and a complete "tx.ini".
struct WorkDir : TEST_ScratchDir {
    WorkDir()
    {
        std::filesystem::create_directory("language");
        FILE *fh = fopen("language/lang_xx.txt", "w");
        fprintf(fh, "Bench\n");
        for (int i = 0; i < LANG_MAX_ENTRIES; i++)
            fprintf(fh, ":English text number %d\nTranslation %d\n", i, i);
        fclose(fh);
        CONFIG_LoadTx();
        CONFIG_WriteTx();
    }
};
void BM_TrLastEntry(benchmark::State &state)
{
    CONFIG_ReadLang(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(_tr("English text number 428"));
}
BENCHMARK(BM_TrLastEntry);

void BM_TrNotInTable(benchmark::State &state)
{
    CONFIG_ReadLang(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(_tr("A text of no language"));
}
BENCHMARK(BM_TrNotInTable);

void BM_ReadLang429(benchmark::State &state)
{
    for (auto _ : state)
        CONFIG_ReadLang(1);
}
BENCHMARK(BM_ReadLang429);

void BM_LoadTx(benchmark::State &state)
{
    for (auto _ : state)
        CONFIG_LoadTx();
}
BENCHMARK(BM_LoadTx);

void BM_WriteTx(benchmark::State &state)
{
    for (auto _ : state)
        CONFIG_WriteTx();
}
BENCHMARK(BM_WriteTx);
}  // namespace

int main(int argc, char **argv)
{
    WorkDir dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Cost of the radio path: a CYRF6936 register write with the trace off and
// on, and one 22-ms DSMX frame (all its timer callbacks, 20 or so bus
// transactions) with the trace off and on.  Uses the virtual clock.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "config/model.h"
#include "emu/radio.h"
#include "protocol/interface.h"
#include "protocol/spi/cyrf6936.h"
#include "support/radio_bus.h"

namespace {
std::string trace_path()
{
    return std::string(P_tmpdir) + "/qovi-radio-bench.txt";
}

void BM_RegisterWrite(benchmark::State &state)
{
    TEST_ResetRadio();
    bool trace = state.range(0);
    if (trace)
        RADIO_OpenLog(trace_path().c_str());
    uint8_t v = 0;
    for (auto _ : state)
        CYRF_WriteRegister(CYRF_00_CHANNEL, v++);
    if (trace)
        RADIO_CloseLog();
    state.SetLabel(trace ? "trace on" : "trace off");
}
BENCHMARK(BM_RegisterWrite)->Arg(0)->Arg(1);

void BM_DsmxFrame(benchmark::State &state)
{
    TEST_ResetRadio();
    Model.protocol = PROTOCOL_DSMX;
    Model.num_channels = static_cast<uint8_t>(state.range(0));
    Model.proto_opts[0] = 1;  // telemetry windows too
    bool trace = state.range(1);
    if (trace)
        RADIO_OpenLog(trace_path().c_str());
    PROTOCOL_Init(1);
    VCLOCK_Advance(20000);
    // One frame is 22000 protocol-timer units; the emulator counts them as
    // milliseconds, so the run includes 22000 empty ticks.  The empty ticks
    // alone are measured by BM_EmptyTicks.
    for (auto _ : state)
        VCLOCK_Advance(22000);
    PROTOCOL_DeInit();
    if (trace)
        RADIO_CloseLog();
    state.SetLabel(std::to_string(state.range(0)) + " channels, trace " + (trace ? "on" : "off"));
}
BENCHMARK(BM_DsmxFrame)->Args({7, 0})->Args({12, 0})->Args({12, 1})->Unit(benchmark::kMicrosecond);

void BM_EmptyTicks(benchmark::State &state)
{
    TEST_ResetRadio();
    for (auto _ : state)
        VCLOCK_Advance(22000);
}
BENCHMARK(BM_EmptyTicks)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

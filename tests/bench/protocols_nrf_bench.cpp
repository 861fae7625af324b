// The worst timer callback of each protocol on plain nRF24L01 packets, with
// the radio trace off: one iteration runs 32 callbacks in a row (a packet
// cycle or more) and counts the longest of them.  "data" measures after the
// bind, "bind" while binding (the protocol starts again when a bind ends).
// Goal: 2 us or less each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/mixer.h"
#include "config/model.h"
#include "emu/host.h"
#include "protocol/protocols.h"
#include "support/radio_bus.h"

namespace {
using Opts = std::vector<std::pair<int, int16_t>>;
constexpr int CALLBACKS_PER_ITERATION = 32;
// Only the longest callback counts towards the measured time, so the
// run length is set rather than left to the measured time.
constexpr int ITERATIONS = 20000;

struct Case {
    const char *name;
    Protocols protocol;
    Opts opts;
};

uint16_t (*start(const Case &c, bool bind))()
{
    PROTOCOL_Entry(c.protocol).cmds(bind ? PROTO_CMD_BIND : PROTO_CMD_INIT);
    uint16_t (*cb)() = CLOCK_TimerCallback();
    CLOCK_StopTimer();  // called here instead, one by one
    return cb;
}

void BM_WorstCallback(benchmark::State &state, Case c, bool bind)
{
    TEST_ResetRadio();
    PROTOCOL_DeInit();  // no bind left over from the last case
    Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
    Model.protocol = c.protocol;
    for (auto [i, v] : c.opts)
        Model.proto_opts[i] = v;
    PROTOCOL_Load();
    Model.num_channels = static_cast<uint8_t>(PROTOCOL_NumChannels());
    for (int i = 0; i < NUM_OUT_CHANNELS; i++)
        Channels[i] = (i % 3 - 1) * 7000;  // sticks off centre, every other flag on
    uint16_t (*cb)() = start(c, bind);
    for (int i = 0; !bind && PROTOCOL_Binding(); i++) {
        if (i == 1000000) {
            state.SkipWithError("the bind does not end");
            return;
        }
        VCLOCK_RunAsTick(cb);
    }
    for (auto _ : state) {
        std::chrono::nanoseconds worst{0};
        for (int i = 0; i < CALLBACKS_PER_ITERATION; i++) {
            if (bind && !PROTOCOL_Binding())
                cb = start(c, bind);
            auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(VCLOCK_RunAsTick(cb));
            auto t1 = std::chrono::steady_clock::now();
            if (t1 - t0 > worst)
                worst = t1 - t0;
        }
        state.SetIterationTime(std::chrono::duration<double>(worst).count());
    }
    PROTOCOL_Entry(c.protocol).cmds(PROTO_CMD_DEINIT);
}

const Case CASES[] = {
    {"V202", PROTOCOL_V202, {}},
    {"SLT V1", PROTOCOL_SLT, {}},
    {"SLT MR100", PROTOCOL_SLT, {{0, 4}}},
    {"HiSky", PROTOCOL_HISKY, {}},
    {"HiSky HK310", PROTOCOL_HISKY, {{0, 1}}},
    {"YD717", PROTOCOL_YD717, {}},
    {"SymaX", PROTOCOL_SYMAX, {}},
    {"SymaX X5C", PROTOCOL_SYMAX, {{0, 1}}},
    {"CFlie RPYT", PROTOCOL_CFLIE, {}},
    {"CFlie CPPM CRTPLOG", PROTOCOL_CFLIE, {{0, 2}, {1, 1}}},
    {"H377", PROTOCOL_H377, {}},
    {"HM830", PROTOCOL_HM830, {}},
    {"KN", PROTOCOL_KN, {}},
    {"ESky150", PROTOCOL_ESKY150, {}},
    {"ESky", PROTOCOL_ESKY, {}},
    {"BlueFly", PROTOCOL_BLUEFLY, {}},
    {"FY326", PROTOCOL_FY326, {}},
    {"ASSAN", PROTOCOL_ASSAN, {}},
    {"FQ777", PROTOCOL_FQ777, {}},
    {"iNAV", PROTOCOL_INAV, {}},
};
}  // namespace

int main(int argc, char **argv)
{
    for (const Case &c : CASES)
        for (bool bind : {false, true})
            benchmark::RegisterBenchmark((std::string("WorstCallback/") + c.name + (bind ? "/bind" : "/data")).c_str(),
                                         BM_WorstCallback, c, bind)
                ->UseManualTime()
                ->Iterations(ITERATIONS)
                ->Unit(benchmark::kNanosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

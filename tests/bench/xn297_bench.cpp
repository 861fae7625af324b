// The worst timer callback of each nRF24L01 toy protocol, with the radio
// trace off.  The callbacks of one start (its bind and 2000 more) are
// grouped by kind: binding or not, the delay they return and the bus
// transactions they make (counted once by a pass that loops every byte
// back, as the bus does); worst_us is the mean of the slowest kind, without
// the cost of reading the clock.  The benchmark's own time is one callback
// with the measuring around it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "common/mixer.h"
#include "config/model.h"
#include "emu/radio.h"
#include "protocol/protocols.h"
#include "protocol/xn297_common.h"
#include "support/radio_bus.h"

namespace {
using Clock = std::chrono::steady_clock;
using Kind = std::tuple<bool, uint16_t, int>;  // binding, delay, transactions

int transactions;
uint8_t count_transactions(int, unsigned index, uint8_t sent, bool)
{
    if (index == 0)
        transactions++;
    return sent;
}

void start(Protocols protocol, int16_t format, bool bind)
{
    memset(&Model, 0, sizeof(Model));
    Model.protocol = protocol;
    Model.num_channels = static_cast<uint8_t>(PROTOCOL_Entry(protocol).max_channels);
    Model.proto_opts[0] = format;
    Model.tx_power = TXPOWER_150mW;
    for (int i = 0; i < NUM_OUT_CHANNELS; i++)
        Channels[i] = (i & 1) ? 3000 : -7000;  // some flags on, some off
    PROTOCOL_Entry(protocol).cmds(bind ? PROTO_CMD_BIND : PROTO_CMD_INIT);
}

// The kinds of the callbacks of one start.
std::vector<Kind> kinds_of_one_start(Protocols protocol, int16_t format, bool bind)
{
    RADIO_SetResponder(count_transactions);
    start(protocol, format, bind);
    std::vector<Kind> kinds;
    int after_bind = 0;
    while (after_bind < 2000) {
        const bool binding = PROTOCOL_Binding() != 0;
        transactions = 0;
        const uint16_t delay = XNC_Callback();
        kinds.emplace_back(binding, delay, transactions);
        after_bind += !binding;
    }
    RADIO_SetResponder(nullptr);
    return kinds;
}

int64_t clock_overhead_ns()
{
    int64_t best = INT64_MAX;
    for (int i = 0; i < 1000; i++) {
        auto a = Clock::now();
        auto b = Clock::now();
        best = std::min<int64_t>(best, std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count());
    }
    return best;
}

void BM_WorstCallback(benchmark::State &state, Protocols protocol, int16_t format, bool bind)
{
    TEST_ResetRadio();
    Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
    const std::vector<Kind> kinds = kinds_of_one_start(protocol, format, bind);
    std::map<Kind, size_t> index_of;
    std::vector<size_t> kind_index;
    for (const Kind &k : kinds)
        kind_index.push_back(index_of.emplace(k, index_of.size()).first->second);
    std::vector<std::pair<int64_t, int64_t>> time_of(index_of.size());  // total ns, calls
    const int64_t overhead = clock_overhead_ns();
    size_t i = kinds.size();
    for (auto _ : state) {
        if (i == kinds.size()) {
            state.PauseTiming();
            start(protocol, format, bind);
            i = 0;
            state.ResumeTiming();
        }
        auto a = Clock::now();
        benchmark::DoNotOptimize(XNC_Callback());
        auto b = Clock::now();
        auto &t = time_of[kind_index[i++]];
        t.first += std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count() - overhead;
        t.second++;
    }
    PROTOCOL_Entry(protocol).cmds(PROTO_CMD_DEINIT);
    double worst = 0;
    Kind worst_kind{};
    for (const auto &[kind, index] : index_of) {
        const auto &t = time_of[index];
        if (t.second < 50)
            continue;  // too few to average
        double mean = static_cast<double>(t.first) / static_cast<double>(t.second);
        if (mean > worst) {
            worst = mean;
            worst_kind = kind;
        }
    }
    state.counters["worst_us"] = worst / 1000;
    state.SetLabel(std::string(std::get<0>(worst_kind) ? "bind" : "data") + " step of " +
                   std::to_string(std::get<1>(worst_kind)) + ", " + std::to_string(std::get<2>(worst_kind)) +
                   " transactions");
}

struct Variant {
    const char *name;
    Protocols protocol;
    int16_t format;
    bool bind;  // by request (the others bind at every start)
};
constexpr Variant VARIANTS[] = {
    {"CX10/Green", PROTOCOL_CX10, 0, false}, {"CX10/Blue-A", PROTOCOL_CX10, 1, false},
    {"CG023", PROTOCOL_CG023, 0, false},     {"HonTai", PROTOCOL_HONTAI, 0, false},
    {"H8-3D", PROTOCOL_H8_3D, 0, false},     {"MJXq/WLH08", PROTOCOL_MJXQ, 0, false},
    {"MJXq/X600", PROTOCOL_MJXQ, 1, false},  {"MT99XX", PROTOCOL_MT99XX, 0, false},
    {"Q303", PROTOCOL_Q303, 0, false},       {"GW008", PROTOCOL_GW008, 0, false},
    {"DM002", PROTOCOL_DM002, 0, false},     {"Bugs3Mini/bind", PROTOCOL_BUGS3MINI, 0, true},
    {"E012", PROTOCOL_E012, 0, false},       {"E015", PROTOCOL_E015, 0, false},
    {"NCC1701", PROTOCOL_NCC1701, 0, false}, {"V911S/bind", PROTOCOL_V911S, 0, true},
    {"GD00X", PROTOCOL_GD00X, 0, false},     {"LOLI/bind", PROTOCOL_LOLI, 0, true},
    {"E016H", PROTOCOL_E016H, 0, false},     {"V761", PROTOCOL_V761, 0, false},
};

const bool registered = [] {
    for (const Variant &v : VARIANTS)
        benchmark::RegisterBenchmark((std::string("BM_WorstCallback/") + v.name).c_str(), BM_WorstCallback, v.protocol,
                                     v.format, v.bind)
            ->Unit(benchmark::kNanosecond);
    return true;
}();
}  // namespace

BENCHMARK_MAIN();

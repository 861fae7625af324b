// Cost of the nRF24L01 emulation and of the protocols on it and on the
// A7105: one XN297 packet build (plain and enhanced, with scrambling and
// CRC) and one timer callback of each protocol in its running state, each
// with the radio trace off.  The callbacks are called directly, so the
// figures hold no empty ticks.
#include <benchmark/benchmark.h>

#include <cstring>

#include "common/mixer.h"
#include "config/model.h"
#include "emu/host.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"
#include "support/radio_bus.h"

namespace {
void BM_Xn297Packet(benchmark::State &state)
{
    TEST_ResetRadio();
    NRF24L01_Initialize();
    const uint8_t addr[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    XN297_SetTXAddr(addr, 5);
    XN297_Configure(NRF24L01_EN_CRC | NRF24L01_CRCO | NRF24L01_PWR_UP);
    uint8_t packet[15];
    for (int i = 0; i < 15; i++)
        packet[i] = static_cast<uint8_t>(i * 17);
    const bool enhanced = state.range(0);
    for (auto _ : state) {
        packet[1]++;
        if (enhanced)
            benchmark::DoNotOptimize(XN297_WriteEnhancedPayload(packet, 15, false, 0));
        else
            benchmark::DoNotOptimize(XN297_WritePayload(packet, 15));
    }
    state.SetLabel(enhanced ? "enhanced, 15 bytes" : "plain, 15 bytes");
}
BENCHMARK(BM_Xn297Packet)->Arg(0)->Arg(1);

void BM_HS6200Packet(benchmark::State &state)
{
    TEST_ResetRadio();
    NRF24L01_Initialize();
    const uint8_t addr[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    HS6200_SetTXAddr(addr, 5);
    HS6200_Configure(NRF24L01_EN_CRC | NRF24L01_CRCO | NRF24L01_PWR_UP);
    uint8_t packet[15] = {};
    for (auto _ : state) {
        packet[1]++;
        benchmark::DoNotOptimize(HS6200_WritePayload(packet, 15));
    }
}
BENCHMARK(BM_HS6200Packet);

struct Setup {
    Protocols protocol;
    const char *label;
    int16_t opts[4];
    bool bind;
};
constexpr Setup setups[] = {
    {PROTOCOL_BAYANG, "Bayang", {0, 0, 0, 0}, false},
    {PROTOCOL_BAYANG, "Bayang, telemetry", {1, 0, 0, 0}, false},
    {PROTOCOL_FLYSKY, "Flysky", {0, 0, 0, 0}, false},
    {PROTOCOL_FLYSKY, "Flysky V6x6", {2, 0, 0, 0}, false},
    {PROTOCOL_AFHDS2A, "AFHDS-2A", {0, 50, 0, 0}, false},
    {PROTOCOL_AFHDS2A, "AFHDS-2A bind", {0, 50, 0, 0}, true},
    {PROTOCOL_HUBSAN, "Hubsan4 H301, telemetry", {1, 5885, 0, 0}, false},
    {PROTOCOL_HUBSAN, "Hubsan4 H501", {2, 5885, 1, 0}, false},
    {PROTOCOL_PPM, "PPM", {1100, 400, 400, 22500}, false},
    {PROTOCOL_USBHID, "USBHID", {0, 0, 0, 0}, false},
};

// One callback, averaged over the protocol's cycle once it runs.
void BM_Callback(benchmark::State &state)
{
    const Setup &s = setups[state.range(0)];
    TEST_ResetRadio();
    for (int i = 0; i < 4; i++)
        Model.proto_opts[i] = s.opts[i];
    Model.protocol = s.protocol;
    Model.num_channels = 8;
    Model.fixed_id = 0x123456;
    for (int i = 0; i < NUM_OUT_CHANNELS; i++)
        Channels[i] = i * 1250 - 8000;
    ProtoCmdHandler cmds = PROTOCOL_Entry(s.protocol).cmds;
    cmds(s.bind ? PROTO_CMD_BIND : PROTO_CMD_INIT);
    ProtocolTimerCallback cb = CLOCK_TimerCallback();
    if (!cb) {
        state.SkipWithError("no timer armed");
        return;
    }
    for (int i = 0; i < 200; i++)  // past the bind packets
        VCLOCK_RunAsTick(cb);
    for (auto _ : state)
        benchmark::DoNotOptimize(VCLOCK_RunAsTick(cb));
    cmds(PROTO_CMD_DEINIT);
    state.SetLabel(s.label);
}
BENCHMARK(BM_Callback)->DenseRange(0, std::size(setups) - 1);
}  // namespace

BENCHMARK_MAIN();

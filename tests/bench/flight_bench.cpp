// Costs of the flight services: a melody start (reads the shipped
// "media/sound.ini" each time), one sound-card buffer of 64 frames, a
// telemetry value text, one data-log record of every item, and one pass of
// the 100-ms timer and alarm services.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/datalog.h"
#include "common/mixer.h"
#include "common/music.h"
#include "common/telemetry.h"
#include "common/timer.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "emu/sound.h"
#include "support/test_support.h"

namespace {
// A scratch file system with the shipped melodies and an empty 1-MiB log.
struct FlightFs : TEST_ScratchDir {
    FlightFs()
    {
        std::filesystem::create_directory("media");
        std::filesystem::copy_file(QOVI_SOURCE_DIR "/filesystem/qovi6/media/sound.ini", "media/sound.ini");
        std::ofstream("datalog.bin", std::ios::binary).close();
        std::filesystem::resize_file("datalog.bin", 1 << 20);
    }
};

// Enters the scratch file system (made on the first call, removed at exit)
// and resets the transmitter, the model, the clock and the sound.
void scratch_fs()
{
    static const FlightFs fs;
    memset(&Transmitter, 0, sizeof(Transmitter));
    Transmitter.volume = 10;
    clear_model(true);
    CLOCK_SetMode(ClockMode::Virtual);
    VCLOCK_Reset();
    SOUND_SetCapture(true);
    SOUND_Init();
}

void BM_MusicPlay(benchmark::State &state)
{
    scratch_fs();
    for (auto _ : state)
        MUSIC_Play(MUSIC_TELEMALARM6);  // the last section: the whole file is read
}
BENCHMARK(BM_MusicPlay);

void BM_SoundPull64(benchmark::State &state)
{
    scratch_fs();
    float buf[2 * 64];
    SOUND_SetFrequency(1000, 100);
    SOUND_Start(60000, nullptr);
    for (auto _ : state) {
        SOUND_Pull(buf, 64);
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_SoundPull64);

void BM_TelemetryValueText(benchmark::State &state)
{
    scratch_fs();
    TELEMETRY_SetType(TELEM_DSM);
    Telemetry.value[TELEM_DSM_BTCAP_T] = 250;
    Transmitter.telem_units = TELEMUNIT_FAREN;
    char buf[TELEM_STR_LEN];
    for (auto _ : state)
        benchmark::DoNotOptimize(TELEMETRY_GetValueStr(buf, TELEM_DSM_BTCAP_T));
}
BENCHMARK(BM_TelemetryValueText);

void BM_DatalogRecordOfAllItems(benchmark::State &state)
{
    scratch_fs();
    memset(Model.datalog.source, 0xFF, sizeof(Model.datalog.source));
    Model.datalog.sw = INP_AILERON;  // centred: on
    MIXER_Init();
    DATALOG_Init();
    DATALOG_Reset();
    for (auto _ : state) {
        state.PauseTiming();
        VCLOCK_Stall(5000);  // the next record is due
        if (DATALOG_Remaining() < 1000)
            DATALOG_Reset();
        state.ResumeTiming();
        DATALOG_Update();
    }
    DATALOG_Close();
}
BENCHMARK(BM_DatalogRecordOfAllItems);

void BM_TimerAndAlarmPass(benchmark::State &state)
{
    scratch_fs();
    for (int i = 0; i < NUM_TIMERS; i++) {
        Model.timers[i].type = TIMER_COUNTDOWN_PROP;
        Model.timers[i].src = INP_THROTTLE;
        Model.timers[i].timer = 600;
    }
    Transmitter.power_alarm = 5;
    TIMER_Init();
    for (auto _ : state) {
        VCLOCK_Stall(100);
        TIMER_Update();
        TELEMETRY_Alarm();
    }
}
BENCHMARK(BM_TimerAndAlarmPass);
}  // namespace

BENCHMARK_MAIN();

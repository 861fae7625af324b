// The Cessna's receiver-voltage alarm (RxV at or below 4.60 V) heard through
// the emulator's buzzer: it sounds, the pilot mutes it on the telemetry
// monitor, it stays silent for the rest of that low-voltage episode and at
// healthy voltages afterwards, and the next drop sounds again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/pilot_run.h"
#include "support/test_support.h"
#include "support/tone_analysis.h"

namespace {
// The left channel of the emulator's WAV (44-byte header, stereo floats).
TEST(TelemetryAlarmPilot, AMuteSilencesOneEpisodeAndTheNextDropSoundsAgain)
{
#ifndef QOVI_EMU
    GTEST_SKIP() << "built without the emulator";
#endif
    PilotRun pilot;
    ASSERT_EQ(pilot.run("0 telemetry RxV 5.0\n"
                        "4000 telemetry RxV 4.5\n"
                        "5000 key Right tap\n"   // the quick pages: the channel monitor,
                        "5300 key Right tap\n"   // then the telemetry monitor
                        "8000 key Return tap\n"  // mutes the alarm
                        "10000 telemetry RxV 0.5\n"
                        "13000 telemetry RxV 7.0\n"
                        "16000 telemetry RxV 5.0\n"
                        "24000 telemetry RxV 4.5\n",
                        "--until 27000 --wav alarm.wav"),
              0);
    const std::vector<float> s = TONE_WavLeft(TEST_ReadFile(pilot.dir.path + "/alarm.wav"));
    ASSERT_GT(s.size(), 26u * 44100);
    EXPECT_FALSE(TONE_SoundBetween(s, 1.5, 4.0)) << "nothing at 5.0 V";
    EXPECT_TRUE(TONE_SoundBetween(s, 4.0, 5.0)) << "the drop to 4.5 V sounds";
    EXPECT_TRUE(TONE_SoundBetween(s, 6.0, 7.5)) << "and again two seconds later";
    EXPECT_FALSE(TONE_SoundBetween(s, 8.5, 13.0)) << "muted: silent down to 0.5 V";
    EXPECT_FALSE(TONE_SoundBetween(s, 13.0, 24.0)) << "recovered: silent at healthy voltages";
    EXPECT_TRUE(TONE_SoundBetween(s, 24.0, 27.0)) << "the next drop sounds again";
}
}  // namespace

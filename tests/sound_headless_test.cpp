// End to end through the emulator's headless runner: the start-up and
// shutdown melodies of "media/sound.ini" appear in the --wav output with
// their notes' periods, lengths and volume.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emu/sound.h"
#include "support/test_support.h"
#include "support/tone_analysis.h"

#ifdef QOVI_EMU
namespace {
// The left channel of a 2-channel float WAV as the runner writes it.
std::vector<float> wav_left(const std::string &bytes)
{
    std::vector<float> left;
    // Anything that is not a WAV with a full 44-byte header gives an empty vector, which the
    // caller's size assertion then reports.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0)
        return left;
    // A frame is two 4-byte floats, left then right, so the division drops an incomplete last
    // frame.
    size_t frames = (bytes.size() - 44) / 8;
    left.resize(frames);
    for (size_t i = 0; i < frames; i++) {
        float l, r;
        memcpy(&l, bytes.data() + 44 + 8 * i, 4);
        memcpy(&r, bytes.data() + 48 + 8 * i, 4);
        EXPECT_EQ(l, r);
        left[i] = l;
    }
    return left;
}

TEST(SoundHeadless, StartupAndShutdownMelodiesAppearInTheWav)
{
    std::string fs = TEST_TempDir();
    TEST_WriteFile(fs + "/tx.ini", "music_shutdown=1\nvolume=5\n");
    TEST_WriteFile(fs + "/media/sound.ini",
                   "[startup]\na0 = 200\nc1 = 300\n[shutdown]\nvolume = 80\nc2 = 300\n[alarm1]\na2 = 50\n");
    TEST_WriteFile(fs + "/power.txt", "1000 power-off\n");
    TEST_WriteFile(fs + "/models/model1.ini", "name=Quiet\n");  // nothing to save at the power-off
    std::string out;
    int rc = TEST_RunEmu("--headless --fs '" + fs + "' --script power.txt --until 5000 --wav out.wav", &out, fs);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out.find("silently"), std::string::npos) << "the runner captures, it needs no sound card";

    std::vector<float> s = wav_left(TEST_ReadFile(fs + "/out.wav"));
    // Whole samples per millisecond, rounded down: 8820 samples for 200 ms mean 44100 Hz, so this
    // is 44 and 1000 * ms is 44000, 100 samples before the full second. The silence window below
    // therefore ends just short of the power-off.
    const size_t ms = SOUND_SAMPLE_RATE / 1000;
    ASSERT_GT(s.size(), 1700 * ms) << "runs to the power-off and its 700-ms wait";
    // Periods are whole samples: 44100 / 440 is about 100.2, giving 100; likewise 44100 / 523
    // gives 84 and 44100 / 1047 gives 42.
    ToneStats a0 = TONE_Analyse(s, 0, 8820);
    EXPECT_DOUBLE_EQ(a0.period, 100) << "a0: 440 Hz from the first sample on";
    EXPECT_NEAR(a0.peak, 0.5, 0.01) << "volume 5 of 10";
    ToneStats c1 = TONE_Analyse(s, 8820, 8820 + 13230);
    EXPECT_DOUBLE_EQ(c1.period, 84) << "c1: 523 Hz for 300 ms";
    ToneStats gap = TONE_Analyse(s, 8820 + 13230, 1000 * ms);
    EXPECT_EQ(gap.peak, 0.0f) << "silence after the melody until the power-off";

    // The melody's first sample is searched for, not assumed. With no sound at all, start reaches
    // s.size(), which is above 1700 * ms, and the limit below fails.
    size_t start = 1000 * ms;
    while (start < s.size() && s[start] == 0.0f)
        start++;
    EXPECT_LT(start, 1010 * ms) << "the shutdown melody starts with the power-off";
    ToneStats c2 = TONE_Analyse(s, start, start + 13230);
    EXPECT_DOUBLE_EQ(c2.period, 42) << "c2: 1047 Hz";
    EXPECT_NEAR(c2.peak, 0.4, 0.01) << "80 % of volume 5";
}
}  // namespace
#endif

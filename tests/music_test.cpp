// The buzzer and the melody player: tones read back from the generator's
// samples (period, loudness, length), volume rules, note lengths, rests,
// damaged files, replacement, and requests from the tick.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/common.h"
#include "common/music.h"
#include "config/ini.h"
#include "config/tx.h"
#include "config_fixture.h"
#include "emu/host.h"
#include "emu/sound.h"
#include "support/test_support.h"
#include "support/tone_analysis.h"

namespace {
// Window lengths built from this run slightly short: 200 * MS is 8800 frames, while 200 ms of
// sound are 8820, so an analysis window of the nominal length stays inside the tone.
constexpr size_t MS = SOUND_SAMPLE_RATE / 1000;  // 44.1 frames per ms, rounded down

// The tests take the place of the sound card. With capture on, samples are produced when pull()
// asks for them, so a melody advances by the frames pulled and not by real time. Transmitter
// volume 10 is full scale, which lets a section's percentage be read directly as the peak.
class MusicTest : public InTempDir {
  protected:
    void SetUp() override
    {
        InTempDir::SetUp();
        Transmitter.volume = 10;
        CLOCK_SetMode(ClockMode::Virtual);
        VCLOCK_Reset();
        SOUND_SetCapture(true);
        SOUND_Init();
    }
    void TearDown() override
    {
        SOUND_Init();
        SOUND_SetCapture(false);
        InTempDir::TearDown();
    }
    // Replaces the whole file, so it must come before the MUSIC_Play that is to see the new text.
    void sound_ini(const std::string &text) { write("media/sound.ini", text); }
    // The left channel of the next frames; both channels must be equal.
    static std::vector<float> pull(size_t frames)
    {
        // Frames are interleaved stereo, hence two floats per frame. Pulling consumes the sound:
        // the next call continues where this one stopped, which the tests use to step through a
        // tone.
        std::vector<float> buf(2 * frames), left(frames);
        SOUND_Pull(buf.data(), static_cast<unsigned>(frames));
        for (size_t i = 0; i < frames; i++) {
            EXPECT_EQ(buf[2 * i], buf[2 * i + 1]);
            left[i] = buf[2 * i];
        }
        return left;
    }
};

TEST(MusicNotes, NamesAndFrequencies)
{
    struct Case {
        const char *name;
        int index;
        unsigned hz;
    };
    // Indices count semitones with a0 = 13 at 440 Hz: c0 is 4, nine semitones lower, and 440 *
    // 2^(-9/12) rounds to 262. The rest "xx" has the valid index 0, so callers must compare
    // against -1 to find a bad name. Capital letters are accepted.
    for (const Case &c : {Case{"xx", 0, 0}, Case{"a", 1, 220}, Case{"ax", 2, 233}, Case{"c0", 4, 262},
                          Case{"A0", 13, 440}, Case{"cx1", 17, 554}, Case{"b4", 63, 7902}}) {
        EXPECT_EQ(MUSIC_NoteIndex(c.name), c.index) << c.name;
        EXPECT_EQ(MUSIC_NoteFrequency(c.index), c.hz) << c.name;
    }
    // "c" needs an octave digit although "a" does not, and "c5" lies past the last note, b4.
    // Rejecting "volume" lets that key share a section with the notes.
    for (const char *bad : {"", "h0", "c5", "volume", "cx"})
        EXPECT_EQ(MUSIC_NoteIndex(bad), -1) << bad;
}

TEST_F(MusicTest, ToneFrequencyAndLoudnessComeFromTheSamples)
{
    // The period table holds 44100 / f samples, so the tone's period in
    // samples is that integer; below 176 Hz the table is full at 250.
    struct Case {
        unsigned hz, volume;
        double period;
    };
    // For example 44100 / 262 = 168.3 gives 168, and 44100 / 3951 = 11.2 gives 11. At 100 Hz the
    // quotient 441 does not fit, so the period stays at 250.
    for (const Case &c :
         {Case{440, 100, 100}, Case{1000, 50, 44}, Case{3951, 100, 11}, Case{262, 30, 168}, Case{100, 100, 250}}) {
        SOUND_SetFrequency(c.hz, c.volume);
        SOUND_Start(200, nullptr);
        // Pulling past the 200 ms lets the tone run out, so the next case starts from silence.
        std::vector<float> s = pull(300 * MS);
        ToneStats st = TONE_Analyse(s, 0, 200 * MS);
        EXPECT_DOUBLE_EQ(st.period, c.period) << c.hz << " Hz";
        EXPECT_NEAR(st.peak, c.volume / 100.0, 0.02) << c.hz << " Hz";
        size_t end = TONE_End(s);
        EXPECT_LE(end, 8820u) << "200 ms are 8820 samples";
        // The last audible sample may lie up to one period before the end, so the lower bound
        // gives way by that much: 8720 for the 440 Hz tone.
        EXPECT_GT(end, 8820u - static_cast<size_t>(c.period)) << c.hz << " Hz";
    }
}

TEST_F(MusicTest, SilenceWithoutSoundOrAtFrequencyZero)
{
    EXPECT_EQ(TONE_End(pull(1000)), 0u) << "nothing started";
    SOUND_SetFrequency(0, 100);
    SOUND_Start(100, nullptr);
    EXPECT_EQ(TONE_End(pull(50 * MS)), 0u);
    EXPECT_TRUE(SOUND_Playing()) << "a rest plays for its length";
    // The first pull took 2200 of the rest's 4410 frames; these 4400 more carry it past its end.
    EXPECT_EQ(TONE_End(pull(100 * MS)), 0u);
    EXPECT_FALSE(SOUND_Playing());
}

TEST_F(MusicTest, VolumeIsTheSectionsPercentOfTheTransmitterVolume)
{
    struct Case {
        const char *volume_line;
        uint8_t tx_volume;
        double peak;
    };
    // The peak is percent * transmitter volume / 10: 50 % at volume 4 gives 0.20. The percentage
    // is kept in eight bits, so 300 becomes 300 - 256 = 44, while 150 fits and is limited to full
    // scale. Without a volume line the section counts as 100 %.
    for (const Case &c :
         {Case{"volume = 50\n", 10, 0.50}, Case{"volume = 50\n", 4, 0.20}, Case{"volume = 50\n", 0, 0.0},
          Case{"volume = 300\n", 10, 0.44}, Case{"volume = 150\n", 10, 1.0}, Case{"", 7, 0.70}}) {
        Transmitter.volume = c.tx_volume;
        sound_ini(std::string("[startup]\n") + c.volume_line + "a0 = 200\n");
        MUSIC_Play(MUSIC_STARTUP);
        ToneStats st = TONE_Analyse(pull(200 * MS), 0, 200 * MS);
        EXPECT_NEAR(st.peak, c.peak, 0.01) << c.volume_line << " at volume " << int(c.tx_volume);
        // Takes the last 20 of the note's 8820 frames, which the 8800-frame window left over.
        pull(100 * MS);
    }
}

TEST_F(MusicTest, NoteLengthsAreTenMillisecondStepsInEightBits)
{
    struct Case {
        const char *ms;
        size_t samples;  // of the first note
    };
    // The length is divided by 10, rounded down and kept in eight bits: 2600 gives 260, which
    // wraps to 4 steps or 40 ms, while 2550 gives 255, the longest note. 19 gives one step, 441
    // samples, and 5 gives none.
    for (const Case &c : {Case{"1000", 44100}, Case{"2600", 40 * 441 / 10}, Case{"2550", 2550 * 441 / 10}, Case{"5", 0},
                          Case{"19", 441}}) {
        sound_ini(std::string("[alarm1]\na0 = ") + c.ms + "\n");
        MUSIC_Play(MUSIC_ALARM1);
        std::vector<float> s = pull(3000 * MS);
        size_t end = TONE_End(s);
        EXPECT_LE(end, c.samples) << c.ms << " ms";
        // The tolerance is added to the left side because c.samples - 100 would wrap around for
        // the note of zero samples.
        EXPECT_GT(end + 100, c.samples) << c.ms << " ms";
    }
}

TEST_F(MusicTest, MelodyChainsNotesRestsAndEndsAtAZeroLengthNote)
{
    sound_ini("[done_binding]\nc1 = 100\nxx = 100\na0 = 100\nc2 = 5\ne2 = 100\n");
    MUSIC_Play(MUSIC_DONE_BINDING);
    // 26400 frames exceed the 405 ms that the five lines ask for, about 17860 frames, so e2 would
    // be heard if the melody went on past c2.
    std::vector<float> s = pull(600 * MS);
    const size_t n = 4410;  // 100 ms
    EXPECT_DOUBLE_EQ(TONE_Analyse(s, 0, n).period, 84) << "c1: 44100 / 523";
    EXPECT_EQ(TONE_Analyse(s, n, 2 * n).peak, 0.0f) << "xx rests";
    EXPECT_DOUBLE_EQ(TONE_Analyse(s, 2 * n, 3 * n).period, 100) << "a0";
    EXPECT_LE(TONE_End(s), 3 * n) << "a 5-ms note is 0 long and ends the melody";
    EXPECT_FALSE(SOUND_Playing());
}

TEST_F(MusicTest, OnlyTheEventsSectionPlaysAndAtMostAHundredNotes)
{
    // The unknown key must be skipped without spoiling the section. The neighbouring sections hold
    // other notes, which would lengthen the sound if they leaked in.
    std::string ini = "[startup]\nc1 = 100\n[alarm2]\nunknown = 3\n";
    for (int i = 0; i < 120; i++)
        ini += "a0 = 10\n";
    sound_ini(ini + "[alarm3]\nc2 = 100\n");
    MUSIC_Play(MUSIC_ALARM2);
    std::vector<float> s = pull(2000 * MS);
    EXPECT_NEAR(TONE_Analyse(s, 0, 1000 * MS).peak, 1.0, 0.01);
    size_t end = TONE_End(s);
    EXPECT_LE(end, 44100u) << "100 notes of 10 ms";
    // Without the limit the 120 notes would last 52920 frames. The slack of 200 is two periods of
    // a0.
    EXPECT_GT(end, 44100u - 200);
}

TEST_F(MusicTest, DamagedOrMissingFileSilencesEveryEvent)
{
    MUSIC_Play(MUSIC_STARTUP);
    EXPECT_EQ(TONE_End(pull(100 * MS)), 0u) << "no sound.ini";
    // The broken line comes after a complete [startup] section, yet startup must be silent too: an
    // error anywhere discards the whole file.
    sound_ini("[startup]\nc1 = 100\n[saving]\nthis line is broken\n");
    for (uint16_t m = 0; m < MUSIC_TOTAL; m++) {
        MUSIC_Play(m);
        EXPECT_EQ(TONE_End(pull(50 * MS)), 0u) << "event " << m;
    }
    MUSIC_Play(MUSIC_TOTAL + 5);  // out of range: nothing, no crash
    EXPECT_FALSE(SOUND_Playing());
}

TEST_F(MusicTest, NewSoundReplacesTheOldOneButAnEmptyEventLeavesItRunning)
{
    sound_ini("[alarm1]\na0 = 1000\n[alarm2]\nc2 = 1000\n[saving]\nvolume = 20\n");
    MUSIC_Play(MUSIC_ALARM1);
    pull(100 * MS);
    MUSIC_Play(MUSIC_SAVING);  // no notes
    EXPECT_DOUBLE_EQ(TONE_Analyse(pull(100 * MS), 0, 100 * MS).period, 100) << "still alarm1";
    MUSIC_Play(MUSIC_ALARM2);
    std::vector<float> s = pull(100 * MS);
    // The window starts at the first frame after the call, so a remainder of alarm1 with its
    // period of 100 would show. c2 is 1047 Hz, and 44100 / 1047 gives 42.
    EXPECT_DOUBLE_EQ(TONE_Analyse(s, 0, 100 * MS).period, 42) << "alarm2 (c2) at once";
    SOUND_Stop();
    EXPECT_EQ(TONE_End(pull(100 * MS)), 0u);
}

// The protocol timer's callback runs in tick context.
uint16_t beep_from_tick()
{
    EXPECT_TRUE(CLOCK_InTickContext());
    SOUND_SetFrequency(3951, 100);
    SOUND_StartWithoutVibrating(100, nullptr);
    // Makes the callback fire once; a second beep would disturb the main thread's tone that is
    // measured afterwards.
    CLOCK_StopTimer();
    return 0;
}

TEST_F(MusicTest, BeepFromTheTickDoesNotRetuneTheMainThreadsTone)
{
    // This frequency is still waiting for its SOUND_Start when the tick sets 3951 Hz. The two
    // contexts must keep separate pending tones, or the later start would play with period 11
    // instead of 100.
    SOUND_SetFrequency(440, 100);  // main thread, before its start
    CLOCK_Init();
    CLOCK_StartTimer(1, beep_from_tick);
    VCLOCK_Advance(2);
    EXPECT_DOUBLE_EQ(TONE_Analyse(pull(50 * MS), 0, 50 * MS).period, 11) << "the tick's beep plays";
    SOUND_Start(200, nullptr);
    EXPECT_DOUBLE_EQ(TONE_Analyse(pull(100 * MS), 0, 100 * MS).period, 100)
        << "the main thread's tone keeps its own frequency";
    VCLOCK_Reset();
}

// A sound card stand-in: its own thread pulls 64-frame buffers, as the
// audio library's callback does, while the main thread changes melodies.
struct FakeCard {
    // The backend's open function takes no argument, so the card's state is static. The flag is
    // atomic because both threads use it; the mutex guards only the collected samples.
    static inline std::atomic<bool> running;
    static inline std::thread thread;
    static inline std::mutex lock;
    static inline std::vector<float> left;
    static bool open()
    {
        // Must be set before the thread starts, or its loop could end at once.
        running = true;
        thread = std::thread([] {
            float buf[2 * 64];
            while (running) {
                SOUND_Pull(buf, 64);
                {
                    std::lock_guard<std::mutex> g(lock);
                    for (int i = 0; i < 64; i++)
                        left.push_back(buf[2 * i]);
                }
                // 64 frames last about 1450 microseconds, so the card can pull faster than real
                // time and the test stays short.
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
        return true;
    }
    static void close()
    {
        // Clearing the flag first lets the join return. Once joined, the samples can be read
        // without the lock.
        running = false;
        thread.join();
        SOUND_SetBackend(nullptr);
    }
    static size_t size()
    {
        std::lock_guard<std::mutex> g(lock);
        return left.size();
    }
};
const SoundBackend fake_card = {FakeCard::open};

TEST_F(MusicTest, MelodyChangesWhileTheCardsThreadPulls)
{
    sound_ini("[alarm1]\na0 = 30\nc2 = 30\na0 = 30\n[alarm2]\nc1 = 2000\n");
    // The capture mode and the backend are chosen before SOUND_Init, which opens the card.
    SOUND_SetCapture(false);
    SOUND_SetBackend(&fake_card);
    SOUND_Init();
    ASSERT_TRUE(SOUND_Available());
    // One round in three plays alarm2. The pauses cycle through 0 to 600 microseconds, so the
    // changes fall at varying points of the card's buffers and of the 30-ms notes.
    for (int i = 0; i < 200; i++) {
        MUSIC_Play(i % 3 ? MUSIC_ALARM1 : MUSIC_ALARM2);
        std::this_thread::sleep_for(std::chrono::microseconds(100 * (i % 7)));
    }
    MUSIC_Play(MUSIC_ALARM2);
    {
        std::lock_guard<std::mutex> g(FakeCard::lock);
        // A buffer pulled before the last change may still be appended after this clear; the
        // analysis therefore skips the first 4410 frames.
        FakeCard::left.clear();
    }
    while (FakeCard::size() < 3 * 4410)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    FakeCard::close();
    EXPECT_DOUBLE_EQ(TONE_Analyse(FakeCard::left, 4410, 3 * 4410).period, 84) << "the last melody plays, c1";
    // Capture is back on before TearDown calls SOUND_Init, as in the other tests.
    SOUND_SetCapture(true);
}

TEST(SoundFile, ShippedMelodiesParseAndEveryEventHasNotes)
{
    struct Count {
        int notes[MUSIC_TOTAL] = {};
    } count;
    // The lambda captures nothing so that it can be passed as a plain function pointer; the counts
    // travel through the user pointer. Rests count as notes, since "xx" has index 0, while
    // "volume" does not. Returning 1 tells the parser to go on.
    auto handler = [](void *user, const char *section, const char *name, const char *) {
        for (int m = 0; m < MUSIC_TOTAL; m++)
            if (!strcmp(section, MUSIC_SectionNames[m]) && MUSIC_NoteIndex(name) >= 0)
                static_cast<Count *>(user)->notes[m]++;
        return 1;
    };
    std::string path = std::string(QOVI_SOURCE_DIR) + "/filesystem/qovi6/media/sound.ini";
    ASSERT_EQ(CONFIG_IniParse(path.c_str(), handler, &count), 0) << "every line of the shipped file parses";
    for (int m = 0; m < MUSIC_TOTAL; m++)
        EXPECT_GT(count.notes[m], 0) << MUSIC_SectionNames[m];
}
}  // namespace

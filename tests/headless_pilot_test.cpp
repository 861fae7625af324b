// The headless runner as its help text tells a user to use it: the example
// script of --help, run as it stands, moves the throttle and shoots the
// main page; a run that nothing ends says so at its start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/pilot_run.h"
#include "support/test_support.h"
#include "support/tone_analysis.h"

namespace {
// The script lines of --help's example: the indented lines after the
// line that starts with "Example", up to the first empty line.
std::string help_example()
{
    std::string help;
    EXPECT_EQ(TEST_RunEmu("--help", &help), 0);
    std::istringstream in(help);
    std::string line, script;
    bool in_example = false;
    while (std::getline(in, line)) {
        if (line.compare(0, 7, "Example") == 0) {
            in_example = true;
            continue;
        }
        if (!in_example)
            continue;
        if (line.empty())
            break;
        script += line + "\n";
    }
    return script;
}

TEST(HeadlessPilot, TheHelpExampleMovesTheThrottleAndShootsTheMainPage)
{
#ifndef QOVI_EMU
    GTEST_SKIP() << "built without the emulator";
#endif
    const std::string script = help_example();
    ASSERT_NE(script.find("screenshot main.png"), std::string::npos) << script;
    // The shipped tree as it stands (no transmitter settings: the splash and
    // stick mode 2 of the defaults); the example ends the run itself.
    PilotRun pilot("");
    const std::string model_before = pilot.read("models/model1.ini");
    std::string out;
    ASSERT_EQ(pilot.run(script, "--channels-csv ch.csv", &out), 0) << out;
    EXPECT_EQ(out.find("no end"), std::string::npos) << out;
    // The Cessna's Ch1 is the throttle, Ch3 the elevator.
    const auto rows = pilot.channels("ch.csv");
    ASSERT_FALSE(rows.empty());
    long thr_before = 0, thr_after = 0, ele_before = 0, ele_after = 0;
    for (const auto &r : rows) {
        if (r[0] < 4000)
            thr_before = r[1], ele_before = r[3];
        else
            thr_after = r[1], ele_after = r[3];
    }
    EXPECT_LE(thr_before, -10000) << "idle until the stick command";
    EXPECT_GE(thr_after, 10000) << "full throttle after it";
    EXPECT_EQ(ele_after, ele_before) << "the elevator stays where it was";

    // The screenshot is the main page, not the splash: the same header as
    // one taken on the main page at once.
    PilotRun at_once;
    ASSERT_EQ(at_once.run("1000 screenshot main.png\n", "--until 1100"), 0);
    EXPECT_EQ(PilotRun::region(pilot.shot("main.png"), 0, 0, 320, 32),
              PilotRun::region(at_once.shot("main.png"), 0, 0, 320, 32));
    EXPECT_EQ(pilot.read("models/model1.ini"), model_before) << "the example leaves the model as it was";
}

TEST(HeadlessPilot, ARunThatNothingEndsSaysSoAtItsStart)
{
#ifndef QOVI_EMU
    GTEST_SKIP() << "built without the emulator";
#else
    PilotRun pilot;
    TEST_WriteFile(pilot.dir.path + "/open.txt", "1000 stick 2 10\n");
    std::string out;
    // Stopped from outside after a second of wall-clock time (virtual time
    // runs on as fast as it can meanwhile).
    TEST_RunCommand(
        "cd '" + pilot.dir.path + "' && timeout -s INT 1 '" QOVI_EMU "' --headless --fs fs --script open.txt 2>&1",
        &out);
    EXPECT_NE(out.find("qovi-emu: this headless run has no end (no --until, and no power-off or close in the "
                       "script): Ctrl+C stops it\n"),
              std::string::npos)
        << out;
    // Runs with an end say nothing of the kind.
    for (const char *ending : {"", "9000 power-off\n", "9000 close nosave\n"}) {
        const bool until = *ending == '\0';
        ASSERT_EQ(pilot.run(std::string("1000 stick 2 10\n") + ending, until ? "--until 9000" : "", &out), 0);
        EXPECT_EQ(out.find("no end"), std::string::npos) << ending << out;
    }
#endif
}

// The README's telemetry example, taken from the README as it stands, run
// on the shipped model 5 as the README says.
TEST(HeadlessPilot, TheReadmeTelemetryExampleSoundsOnTheShippedQoviModel)
{
#ifndef QOVI_EMU
    GTEST_SKIP() << "built without the emulator";
#endif
    std::istringstream readme(TEST_ReadFile(QOVI_SOURCE_DIR "/README.md"));
    std::string line, script;
    bool in_block = false;
    while (std::getline(readme, line)) {
        if (line.find("telemetry Volt1 4.0") != std::string::npos)
            in_block = true;
        if (!in_block)
            continue;
        if (line.empty())
            break;
        script += line.substr(4) + "\n";
    }
    ASSERT_NE(script.find("telemetry-stop"), std::string::npos) << script;
    PilotRun pilot("current_model=5\n");
    std::string out;
    ASSERT_EQ(pilot.run(script, "--until 20000 --wav alarm.wav", &out), 0) << out;
    const std::vector<float> s = TONE_WavLeft(TEST_ReadFile(pilot.dir.path + "/alarm.wav"));
    ASSERT_GT(s.size(), 19u * 44100);
    EXPECT_FALSE(TONE_SoundBetween(s, 1.5, 3.0)) << "after the start-up melody, nothing at 4.0 V";
    EXPECT_TRUE(TONE_SoundBetween(s, 3.0, 4.5)) << "6.0 V is above 5.0 V";
    EXPECT_TRUE(TONE_SoundBetween(s, 5.0, 7.0)) << "every two seconds";
    EXPECT_FALSE(TONE_SoundBetween(s, 16.5, 20.0)) << "stale after the stop: silent";
}
}  // namespace

// Start-up sequence and main loop: when the first pass runs, which services
// each pass runs, and the USB screen when the file system is missing or
// Enter is held.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "common/common.h"
#include "emu/headless.h"
#include "emu/host.h"
#include "support/test_support.h"

namespace {
int mixer_runs;
// At namespace scope because the observer lambda that fills it captures nothing.
std::vector<std::string> services;

void count_mixer(uint32_t)
{
    mixer_runs++;
}

// Waiting is the one host service supplied here; it is the same function the test calls directly
// to reach the next wake-up.
const HostBackend test_backend = {nullptr, nullptr, nullptr, HEADLESS_Wait, nullptr, nullptr};

// Data rows of a CSV text: its newlines less one for the header. An empty file would give -1, so a
// result of 0 also proves that the header was written.
int csv_rows(const std::string &csv)
{
    int lines = 0;
    for (char c : csv)
        lines += c == '\n';
    return lines - 1;
}
}  // namespace

TEST(Startup, FirstPassFollowsTheFirst100msTickAndRunsServicesInOrder)
{
    char cwd[PATH_MAX];
    // The working directory belongs to the whole process. It is saved before TX_Start and restored
    // right after, so that later tests do not run from inside the temporary directory.
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    std::string fs = TEST_TempDir();
    HOST_SetFsRoot(fs.c_str());
    HOST_SetBackend(&test_backend);
    CLOCK_SetMode(ClockMode::Virtual);
    VCLOCK_Reset();
    mixer_runs = 0;
    // The observer has to be in place before TX_Start, because the runs counted below happen
    // during start-up.
    CLOCK_SetMixerObserver(count_mixer);

    TX_Start();
    ASSERT_EQ(chdir(cwd), 0);

    EXPECT_EQ(CLOCK_getms(), 100u) << "start-up waits for the first 100-ms tick";
    // One run every 5 ms makes 20 in the first 100 ms.
    EXPECT_EQ(mixer_runs, 20) << "by then the mixer has run twenty times";
    // Value 2 marks the 100-ms step as due. It must still be pending here, since it is what makes
    // the first EventLoop run the full list of services; that pass then leaves priority_ready at
    // 0.
    EXPECT_TRUE(priority_ready & 2);

    MAIN_ServiceObserver = [](const char *name) { services.push_back(name); };
    EventLoop();
    std::vector<std::string> want = {"BUTTON_Handler",       "TOUCH_Handler", "INPUT_CheckChanges",
                                     "PAGE_Event",           "PROTOCOL_CheckDialogs", "TIMER_Update",
                                     "TELEMETRY_Alarm",      "BATTERY_Check", "AUTODIMMER_Update",
                                     "DATALOG_Update",       "GUI_RefreshScreen"};
    EXPECT_EQ(services, want);
    EXPECT_EQ(priority_ready, 0);

    // Emptied so that the count below covers the second pass alone: 3 services against the 11 of
    // the first.
    services.clear();
    HEADLESS_Wait();
    EXPECT_EQ(priority_ready, 1) << "the next wake-up is the next mixer run";
    EventLoop();
    EXPECT_EQ(services.size(), 3u) << "between 100-ms steps only the fast services run";
    // Observers and backend are global, so they are removed before another test runs in this
    // process.
    MAIN_ServiceObserver = nullptr;
    CLOCK_SetMixerObserver(nullptr);
    HOST_SetBackend(nullptr);
}

#ifdef QOVI_EMU
TEST(Startup, MissingRootOrEnterHeldShowsTheUsbScreenAndWaitsForPowerOff)
{
    std::string dir = TEST_TempDir();
    std::string fs = dir + "/fs";
    // Writing the file creates its parent, so the root exists although it holds no configuration.
    // That separates this case from the missing root used last.
    TEST_WriteFile(fs + "/placeholder", "");
    std::string csv = dir + "/ch.csv";

    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --fs " + fs + " --until 500 --channels-csv " + csv, &out), 0) << out;
    EXPECT_EQ(csv_rows(TEST_ReadFile(csv)), 99) << "a normal start runs the mixer every 5 ms";

    // No "up" event follows, so Return stays held from time 0 until the power-off at 300 ms, well
    // before the 5000-ms limit.
    TEST_WriteFile(dir + "/enter.txt", "0 key Return down\n300 power-off\n");
    ASSERT_EQ(TEST_RunEmu("--headless --fs " + fs + " --script " + dir + "/enter.txt --until 5000 --channels-csv " +
                              csv, &out), 0) << out;
    // The path is the one used by the first run, so 0 also shows that the file was started afresh
    // and did not keep its 99 rows.
    EXPECT_EQ(csv_rows(TEST_ReadFile(csv)), 0) << "Enter held: no configuration, no mixer, only the USB wait";

    ASSERT_EQ(TEST_RunEmu("--headless --fs " + dir + "/missing --until 300 --channels-csv " + csv, &out), 0) << out;
    EXPECT_EQ(csv_rows(TEST_ReadFile(csv)), 0);
}

// Exit statuses checked here: 0 for help, 2 for a command line or script that cannot be used, 1
// for an output file that cannot be opened.
TEST(CommandLine, HelpUnknownOptionsAndBadScripts)
{
    std::string out;
    EXPECT_EQ(TEST_RunEmu("--help", &out), 0);
    EXPECT_NE(out.find("--fs DIR"), std::string::npos);
    EXPECT_NE(out.find("Example"), std::string::npos);

    EXPECT_EQ(TEST_RunEmu("--frobnicate", &out), 2);
    // Comparing the whole text works for error messages because TEST_RunEmu merges standard error
    // into out.
    EXPECT_EQ(out, "qovi-emu: unknown option '--frobnicate' (try --help)\n");
    EXPECT_EQ(TEST_RunEmu("--fs", &out), 2);
    EXPECT_EQ(TEST_RunEmu("--until 5", &out), 2) << "headless options need --headless";

    std::string dir = TEST_TempDir();
    struct {
        std::string script;
        std::string error;
    } bad[] = {
        {"0 key Q down\n10 key Q sideways\n", "script:2: key action must be down, up or tap, not 'sideways'"},
        {"# comment\n\n100 stick 1 5\n50 stick 1 6\n", "script:4: time 50 is before the previous event"},
        {"abc key Q tap\n", "script:1: bad time 'abc'"},
        {"0 stick 5 3\n", "script:1: usage: stick <1-4> <0-10>"},
        {"0 switch FOO 1\n", "script:1: unknown switch 'FOO'"},
        {"0 key F1 tap\n", "script:1: unknown key 'F1'"},
        {"0 touch 320 0\n", "script:1: usage: touch <x 0-319> <y 0-239>"},
        {"0 fly\n", "script:1: unknown command 'fly'"},
        {"0 close maybe\n", "script:1: usage: close save|nosave"},
    };
    for (auto &b : bad) {
        TEST_WriteFile(dir + "/s.txt", b.script);
        EXPECT_EQ(TEST_RunEmu("--headless --script " + dir + "/s.txt --until 10", &out), 2) << b.script;
        // An exact match, so the first error must be the only output.
        EXPECT_EQ(out, b.error + "\n");
    }
    EXPECT_EQ(TEST_RunEmu("--headless --script " + dir + "/none.txt", &out), 2);
    EXPECT_EQ(TEST_RunEmu("--headless --until 10 --channels-csv " + dir + "/no/such/dir/x.csv", &out), 1);
    EXPECT_NE(out.find("cannot write"), std::string::npos) << out;
}
#endif

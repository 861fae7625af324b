// Start-up sequence and main loop: when the first pass runs, which services
// each pass runs, the USB screen when the file system is missing or Enter is
// held, the start positions of the sticks, script events at time 0 and the
// command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "common/common.h"
#include "emu/headless.h"
#include "emu/host.h"
#include "emu/options.h"
#include "support/test_support.h"

namespace {
// Both globals are shared between the observer callbacks and the first test. The counter is zeroed
// just before start-up, and the list is emptied between the two passes, so each check sees only
// its own stretch of the run.
int mixer_runs;
std::vector<std::string> services;

void count_mixer(uint32_t)
{
    mixer_runs++;
}

// Only the wait hook is filled in. It is the function the first test also calls by hand to move
// from one loop pass to the next.
const HostBackend test_backend = {nullptr, nullptr, nullptr, HEADLESS_Wait, nullptr, nullptr};

// Counts newlines and takes one off for the title row: titles alone give 0, titles and two rows
// give 2, and an empty file gives -1. A last row without a newline is not counted.
int csv_rows(const std::string &csv)
{
    int lines = 0;
    for (char c : csv)
        lines += c == '\n';
    return lines - 1;
}

// Channels 1-5 of the first row (the first mixer run) of a channel trace.
std::vector<int> first_row(const std::string &csv)
{
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);  // titles
    std::getline(in, line);
    std::istringstream fields(line);
    std::vector<int> v;
    std::string f;
    // The time field is read and dropped, so v starts at channel 1.
    std::getline(fields, f, ',');  // ms
    // The size is tested first, so no sixth field is read. A row with fewer channels gives a
    // shorter vector, which then fails the comparison with five expected values. A field that is
    // not a number makes std::stoi throw.
    while (v.size() < 5 && std::getline(fields, f, ','))
        v.push_back(std::stoi(f));
    return v;
}

// A tree whose model 1 passes aileron, elevator, throttle and rudder (by the
// stick mode) to channels 1-4 and GEAR1 to channel 5.
std::string stick_tree(const std::string &dir, const std::string &tx_ini)
{
    const std::string fs = dir + "/fs";
    TEST_WriteFile(fs + "/tx.ini", tx_ini);
    std::string model;
    const char *src[] = {"AIL", "ELE", "THR", "RUD", "GEAR1"};
    // For c = 0 this appends "[channel1]", "template=simple", "[mixer]", "src=AIL" and "dest=Ch1",
    // each on its own line. The order of src therefore fixes the order of values that first_row
    // returns.
    for (int c = 0; c < 5; c++)
        model += "[channel" + std::to_string(c + 1) + "]\ntemplate=simple\n[mixer]\nsrc=" + src[c] + "\ndest=Ch" +
                 std::to_string(c + 1) + "\n";
    TEST_WriteFile(fs + "/models/model1.ini", model);
    return fs;
}
}  // namespace

TEST(Startup, FirstPassFollowsTheFirst100msTickAndRunsServicesInOrder)
{
    char cwd[PATH_MAX];
    // Saved so that the directory can be put back right after TX_Start. Later tests in the same
    // process then resolve relative paths from where they began.
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    std::string fs = TEST_TempDir();
    HOST_SetFsRoot(fs.c_str());
    HOST_SetBackend(&test_backend);
    // The clock is made virtual and reset, and the counter and observer are set, before TX_Start.
    // The count then covers every mixer run from time 0, and the result does not depend on real
    // time.
    CLOCK_SetMode(ClockMode::Virtual);
    VCLOCK_Reset();
    mixer_runs = 0;
    CLOCK_SetMixerObserver(count_mixer);

    TX_Start();
    ASSERT_EQ(chdir(cwd), 0);

    EXPECT_EQ(CLOCK_getms(), 100u) << "start-up waits for the first 100-ms tick";
    // One run each 5 ms gives 100 / 5 = 20.
    EXPECT_EQ(mixer_runs, 20) << "by then the mixer has run twenty times";
    // Bit 2 is already pending when start-up returns, which makes the first EventLoop call a full
    // pass with the slow services too.
    EXPECT_TRUE(priority_ready & 2);

    MAIN_ServiceObserver = [](const char *name) { services.push_back(name); };
    EventLoop();
    std::vector<std::string> want = {"BUTTON_Handler",        "TOUCH_Handler",  "INPUT_CheckChanges", "PAGE_Event",
                                     "PROTOCOL_CheckDialogs", "TIMER_Update",   "TELEMETRY_Alarm",    "BATTERY_Check",
                                     "AUTODIMMER_Update",     "DATALOG_Update", "GUI_RefreshScreen"};
    EXPECT_EQ(services, want);
    // The pass must consume the pending bits, or the exact value 1 expected after the next wait
    // could not hold.
    EXPECT_EQ(priority_ready, 0);

    services.clear();
    HEADLESS_Wait();
    EXPECT_EQ(priority_ready, 1) << "the next wake-up is the next mixer run";
    EventLoop();
    EXPECT_EQ(services.size(), 3u) << "between 100-ms steps only the fast services run";
    // These hooks are global, so they are cleared to keep later tests in this process from calling
    // into this one.
    MAIN_ServiceObserver = nullptr;
    CLOCK_SetMixerObserver(nullptr);
    HOST_SetBackend(nullptr);
}

#ifdef QOVI_EMU
TEST(Startup, MissingRootOrEnterHeldShowsTheUsbScreenAndWaitsForPowerOff)
{
    std::string dir = TEST_TempDir();
    std::string fs = dir + "/fs";
    // An empty file is enough to make the root exist, so the first run below is a normal start
    // without tx.ini or any model.
    TEST_WriteFile(fs + "/placeholder", "");
    std::string csv = dir + "/ch.csv";

    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --fs " + fs + " --until 500 --channels-csv " + csv, &out), 0) << out;
    // 500 / 5 would be 100 periods. The expected 99 also pins how the end time is treated.
    EXPECT_EQ(csv_rows(TEST_ReadFile(csv)), 99) << "a normal start runs the mixer every 5 ms";

    // Enter goes down at 0 and is never released, so it is held while start-up looks at it. The
    // power-off at 300 ends the run long before the 5000 limit.
    TEST_WriteFile(dir + "/enter.txt", "0 key Return down\n300 power-off\n");
    ASSERT_EQ(TEST_RunEmu(
                  "--headless --fs " + fs + " --script " + dir + "/enter.txt --until 5000 --channels-csv " + csv, &out),
              0)
        << out;
    // The same trace path held 99 rows after the run before, so 0 also shows that each run starts
    // the file afresh.
    EXPECT_EQ(csv_rows(TEST_ReadFile(csv)), 0) << "Enter held: no configuration, no mixer, only the USB wait";

    ASSERT_EQ(TEST_RunEmu("--headless --fs " + dir + "/missing --until 300 --channels-csv " + csv, &out), 0) << out;
    EXPECT_EQ(csv_rows(TEST_ReadFile(csv)), 0);
}

TEST(Startup, SticksStartWhereTheStoredModeWantsThem)
{
    // The throttle stick starts at its low end in every mode, the others
    // centred; a mode outside 1-4 centres all four.
    struct Case {
        const char *mode;
        // Expected values in channel order. The last is -10000 in every case because no script
        // moves the GEAR switch. In mode 7 the third value is 0, since no stick is treated as the
        // throttle.
        std::vector<int> ail_ele_thr_rud_gear;
    } cases[] = {
        {"1", {0, 0, -10000, 0, -10000}}, {"2", {0, 0, -10000, 0, -10000}}, {"3", {0, 0, -10000, 0, -10000}},
        {"4", {0, 0, -10000, 0, -10000}}, {"7", {0, 0, 0, 0, -10000}},
    };
    const std::string dir = TEST_TempDir();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("mode=") + c.mode);
        const std::string fs = stick_tree(dir, std::string("mode=") + c.mode + "\n");
        std::string out;
        ASSERT_EQ(TEST_RunEmu("--headless --fs " + fs + " --until 20 --channels-csv " + dir + "/ch.csv", &out), 0)
            << out;
        EXPECT_EQ(first_row(TEST_ReadFile(dir + "/ch.csv")), c.ail_ele_thr_rud_gear);
    }
}

TEST(Startup, SticksAndSwitchesSetAtTimeZeroHoldFromTheFirstMixerRun)
{
    const std::string dir = TEST_TempDir();
    const std::string fs = stick_tree(dir, "mode=1\n");
    // Mode 1: stick 1 is the aileron, stick 3 the throttle.
    TEST_WriteFile(dir + "/s.txt", "0 stick 3 10\n0 stick 1 2\n0 switch GEAR 1\n");
    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --fs " + fs + " --script " + dir + "/s.txt --until 20 --channels-csv " + dir +
                              "/ch.csv --input-log " + dir + "/in.log",
                          &out),
              0)
        << out;
    EXPECT_EQ(first_row(TEST_ReadFile(dir + "/ch.csv")), (std::vector<int>{-6000, 0, 10000, 0, 10000}));
    // The log uses the script's own syntax and keeps the order of events that share a time.
    EXPECT_EQ(TEST_ReadFile(dir + "/in.log"), "0 stick 3 10\n0 stick 1 2\n0 switch GEAR 1\n");
}

TEST(Startup, EndingEventsAtTimeZeroWaitForTheEndOfStartUp)
{
    const std::string dir = TEST_TempDir();
    const std::string fs = dir + "/fs";
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", fs);
    // The file is compared byte for byte after each run, so even the comment line has to survive.
    const char TX_INI[] = "; the pilot's settings\ncurrent_model=2\nmode=1\nbatt_alarm=7000\n";
    TEST_WriteFile(fs + "/tx.ini", TX_INI);
    // Both models are read once, before the loop. The cases share one tree, so a file changed by
    // one case would also fail the later ones.
    const std::string default_ini = TEST_ReadFile(fs + "/models/default.ini");
    const std::string model2 = TEST_ReadFile(fs + "/models/model2.ini");
    struct Case {
        const char *script;
        bool started;  // the mixer ran: start-up finished before the end
    } cases[] = {
        {"0 close save\n", true},
        {"0 power-off\n", true},
        {"0 close nosave\n", true},
        // On the USB screen nothing was read, so nothing may be saved.
        {"0 key Return down\n0 close save\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        TEST_WriteFile(dir + "/s.txt", c.script);
        std::string out;
        ASSERT_EQ(TEST_RunEmu("--headless --fs " + fs + " --script " + dir + "/s.txt --until 5000 --channels-csv " +
                                  dir + "/ch.csv",
                              &out),
                  0)
            << out;
        // Only whether the mixer ran matters here. A trace with titles alone counts as 0 and so as
        // not started.
        EXPECT_EQ(csv_rows(TEST_ReadFile(dir + "/ch.csv")) > 0, c.started);
        EXPECT_EQ(TEST_ReadFile(fs + "/tx.ini"), TX_INI) << "unchanged settings are not written";
        EXPECT_EQ(TEST_ReadFile(fs + "/models/default.ini"), default_ini);
        EXPECT_EQ(TEST_ReadFile(fs + "/models/model2.ini"), model2);
    }
}

TEST(CommandLine, HelpUnknownOptionsAndBadScripts)
{
    // The exit codes checked below are 0 for help, 2 for a bad command line or script, and 1 when
    // an output file cannot be written.
    std::string out;
    EXPECT_EQ(TEST_RunEmu("--help", &out), 0);
    EXPECT_NE(out.find("--fs DIR"), std::string::npos);
    EXPECT_NE(out.find("Example"), std::string::npos);

    EXPECT_EQ(TEST_RunEmu("--frobnicate", &out), 2);
    EXPECT_EQ(out, "qovi-emu: unknown option '--frobnicate' (try --help)\n");
    EXPECT_EQ(TEST_RunEmu("--fs", &out), 2);
    EXPECT_EQ(TEST_RunEmu("--until 5", &out), 2) << "headless options need --headless";

    std::string dir = TEST_TempDir();
    struct {
        std::string script;
        std::string error;
    } bad[] = {
        {"0 key Q down\n10 key Q sideways\n", ":2: key action must be down, up or tap, not 'sideways'"},
        {"# comment\n\n100 stick 1 5\n50 stick 1 6\n", ":4: time 50 is before the previous event"},
        {"abc key Q tap\n", ":1: bad time 'abc'"},
        {"0 stick 5 3\n", ":1: usage: stick <1-4> <0-10>"},
        {"0 switch FOO 1\n", ":1: unknown switch 'FOO'"},
        {"0 key F1 tap\n", ":1: unknown key 'F1'"},
        {"0 touch 320 0\n", ":1: usage: touch <x 0-319> <y 0-239>"},
        {"0 fly\n", ":1: unknown command 'fly'"},
        {"0 close maybe\n", ":1: usage: close save|nosave"},
    };
    for (auto &b : bad) {
        TEST_WriteFile(dir + "/s.txt", b.script);
        EXPECT_EQ(TEST_RunEmu("--headless --script " + dir + "/s.txt --until 10", &out), 2) << b.script;
        EXPECT_EQ(out, dir + "/s.txt" + b.error + "\n") << "the file and line at fault";
    }
    // A relative path is named as given.
    EXPECT_EQ(TEST_RunEmu("--headless --script s.txt --until 10", &out, dir), 2);
    EXPECT_EQ(out, "s.txt:1: usage: close save|nosave\n");
    EXPECT_EQ(TEST_RunEmu("--headless --script " + dir + "/none.txt", &out), 2);
    EXPECT_EQ(TEST_RunEmu("--headless --until 10 --script " + dir, &out), 2) << "a directory is no script";
    EXPECT_EQ(out, "qovi-emu: cannot read script '" + dir + "': Is a directory\n");
    EXPECT_EQ(TEST_RunEmu("--headless --until 10 --channels-csv " + dir + "/no/such/dir/x.csv", &out), 1);
    EXPECT_NE(out.find("cannot write"), std::string::npos) << out;
}

TEST(CommandLine, FileSystemRootThatIsNoDirectoryIsNamed)
{
    const std::string dir = TEST_TempDir();
    TEST_WriteFile(dir + "/plain", "");
    struct {
        std::string root;
        const char *why;
    } cases[] = {{dir + "/missing", "No such file or directory"}, {dir + "/plain", "Not a directory"}};
    for (const auto &c : cases) {
        std::string out;
        // A bad root is reported but is not an error: the run goes on to its end time and exits
        // with 0.
        EXPECT_EQ(TEST_RunEmu("--headless --fs " + c.root + " --until 300", &out), 0) << out;
        EXPECT_EQ(out, "qovi-emu: file-system root '" + c.root + "': " + c.why +
                           "; the transmitter starts on its USB screen\n");
    }
}
#endif

TEST(CommandLine, UntilTakesOnlyTimesTheClockReaches)
{
    // 4294967295 is 2^32 - 1, the largest 32-bit millisecond count, and one more is refused. The
    // twenty-digit value does not fit in 64 bits either, so overflow while parsing must be caught
    // as well. Signs, trailing units and an empty value are refused too.
    struct Case {
        const char *value;
        int rc;         // -1: accepted
        long until_ms;  // when accepted
    } cases[] = {
        {"0", -1, 0},         {"4294967295", -1, 4294967295L},
        {"4294967296", 2, 0}, {"99999999999999999999", 2, 0},
        {"-1", 2, 0},         {"+5", 2, 0},
        {"12ms", 2, 0},       {"", 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        char prog[] = "qovi-emu", headless[] = "--headless", until[] = "--until";
        std::string value = c.value;
        // argv needs writable strings, hence the local arrays and the copy of the value. The count
        // of 4 passed below leaves out the closing null.
        char *argv[] = {prog, headless, until, value.data(), nullptr};
        EmuOptions o;
        testing::internal::CaptureStdout();
        const int rc = EMU_ParseOptions(4, argv, &o);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, c.rc) << out;
        // On acceptance the parsed time must match. On refusal only the message is checked, which
        // has to name the option.
        if (c.rc < 0)
            EXPECT_EQ(o.until_ms, c.until_ms);
        else
            EXPECT_NE(out.find("--until"), std::string::npos) << out;
    }
}

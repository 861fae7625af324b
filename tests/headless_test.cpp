// The headless runner: scripted runs on the virtual clock give the same
// bytes every time; the main loop's services keep their virtual-time pace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/common.h"
#include "emu/headless.h"
#include "emu/host.h"
#include "support/radio_trace.h"
#include "support/test_support.h"

// Script parsing and key naming are checked in process first, then the pace of the main loop on
// the virtual clock. These tests work on process-wide state (emu, the clock mode, the host
// backend, the service observer), so each sets what it needs before it asserts. The remaining
// tests, built when QOVI_EMU is defined, start the emulator as a separate process in a fresh
// temporary directory, let it run to its --until time and judge it by the files it leaves.
TEST(Script, TapsExpandAndKeysMapLikeTheWindow)
{
    std::vector<ScriptEvent> ev;
    std::string err;
    // Two lines become three events: a tap is split into a press at 0 ms and a release 50 ms
    // later, and the list is ordered by time, not by line. The text after # is dropped.
    ASSERT_TRUE(SCRIPT_Parse("0 key Q tap\n20 stick 2 7 # comment\n", "/base", &ev, &err)) << err;
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].op, ScriptOp::KeyDown);
    EXPECT_EQ(ev[0].ms, 0u);
    EXPECT_EQ(ev[1].op, ScriptOp::Stick) << "the stick at 20 ms comes before the tap's release at 50 ms";
    EXPECT_EQ(ev[2].op, ScriptOp::KeyUp);
    EXPECT_EQ(ev[2].ms, 50u);

    // A relative path is joined to the base directory, an absolute one is kept. The same vector is
    // passed again, so ev[0] also shows that a parse replaces the earlier events.
    ASSERT_TRUE(SCRIPT_Parse("5 screenshot shot.png\n6 screenshot /abs/x.png\n", "/base", &ev, &err));
    EXPECT_EQ(ev[0].path, "/base/shot.png");
    EXPECT_EQ(ev[1].path, "/abs/x.png");

    std::string text;
    int code;
    bool shift;
    ASSERT_TRUE(SCRIPT_KeyEvent("Q", &text, &code, &shift));
    memset(&emu, 0, sizeof(emu));
    EMU_KeyDown(text.c_str(), code, shift);
    EXPECT_EQ(emu.buttons, 1u << 1) << "Q is Shift+q, TRIMLV+";
    ASSERT_TRUE(SCRIPT_KeyEvent("q", &text, &code, &shift));
    EMU_KeyDown(text.c_str(), code, shift);
    EXPECT_EQ(emu.sticks[1], 1);
    ASSERT_TRUE(SCRIPT_KeyEvent("Return", &text, &code, &shift));
    EMU_KeyDown(text.c_str(), code, shift);
    // A mask is tested here instead of the whole word, because the Q press above was not released
    // and its bit may still be set.
    EXPECT_TRUE(emu.buttons & (1u << 16));
    for (const char *name :
         {"Left", "Right", "Up", "Down", "Escape", "backslash", "apostrophe", "comma", "semicolon", ";", ","})
        EXPECT_TRUE(SCRIPT_KeyEvent(name, &text, &code, &shift)) << name;
    for (const char *name : {"", "F1", "Shift", "qq", "1"})
        EXPECT_FALSE(SCRIPT_KeyEvent(name, &text, &code, &shift)) << name;
}

namespace {
// Filled by the observer below, a lambda without captures, so the list has to live outside the
// test body.
std::vector<std::string> seen;
}  // namespace

TEST(Headless, HundredMillisecondServicesRunTenTimesPerVirtualSecond)
{
    // The working directory is put back after TX_Start, so the rest of the process keeps the one
    // it began with.
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    std::string fs = TEST_TempDir();
    // Static, so the table outlives any pointer the host keeps to it. The wait is the one hook
    // filled in.
    static const HostBackend backend = {nullptr, nullptr, nullptr, HEADLESS_Wait, nullptr, nullptr};
    HOST_SetFsRoot(fs.c_str());
    HOST_SetBackend(&backend);
    CLOCK_SetMode(ClockMode::Virtual);
    VCLOCK_Reset();
    TX_Start();
    ASSERT_EQ(chdir(cwd), 0);

    seen.clear();
    MAIN_ServiceObserver = [](const char *name) { seen.push_back(name); };
    uint32_t start = CLOCK_getms();
    int passes = 0;
    // The time is taken as a difference because start-up may already have moved the clock. The
    // wait stands outside the if: a turn with nothing ready must still wait, or the loop could
    // spin at one virtual instant.
    while (CLOCK_getms() - start < 1000) {
        if (priority_ready) {
            EventLoop();
            passes++;
        }
        HEADLESS_Wait();
    }
    MAIN_ServiceObserver = nullptr;
    HOST_SetBackend(nullptr);
    int refreshes = 0, timers = 0, buttons = 0;
    for (auto &s : seen) {
        refreshes += s == "GUI_RefreshScreen";
        timers += s == "TIMER_Update";
        buttons += s == "BUTTON_Handler";
    }
    EXPECT_EQ(refreshes, 10);
    EXPECT_EQ(timers, 10);
    // The button handler is not held to 100 ms: it runs once in each pass, and 200 passes in 1000
    // ms are 5 ms apart.
    EXPECT_EQ(buttons, passes);
    EXPECT_EQ(passes, 200) << "idle, the main loop wakes for every mixer run";
}

#ifdef QOVI_EMU
TEST(Headless, SameScriptSameBytes)
{
    std::string dir = TEST_TempDir();
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs");
    TEST_WriteFile(dir + "/run.txt",
                   "0 stick 3 5\n"
                   "200 key r down\n"
                   "210 key r up\n"
                   "300 key Q tap\n"
                   "400 switch FMODE 2\n"
                   "450 touch 100 100\n"
                   "500 release\n"
                   "600 screenshot shot.png\n");
    // The order within each run is channels, sound, input log, screenshot; the indexes 0 to 3
    // below depend on it.
    std::vector<std::string> outputs[2];
    for (int run = 0; run < 2; run++) {
        std::string tag = std::to_string(run);
        std::string out;
        ASSERT_EQ(TEST_RunEmu("--headless --fs " + dir + "/fs --script run.txt --until 1000 --channels-csv ch" + tag +
                                  ".csv --wav s" + tag + ".wav --input-log in" + tag + ".log",
                              &out, dir),
                  0)
            << out;
        outputs[run] = {TEST_ReadFile(dir + "/ch" + tag + ".csv"), TEST_ReadFile(dir + "/s" + tag + ".wav"),
                        TEST_ReadFile(dir + "/in" + tag + ".log")};
        // Both runs write the same shot.png, so it is read before the next run replaces it.
        outputs[run].push_back(TEST_ReadFile(dir + "/shot.png"));
    }
    for (size_t i = 0; i < outputs[0].size(); i++) {
        // Two empty files would compare equal, so emptiness is checked separately.
        EXPECT_FALSE(outputs[0][i].empty()) << "output " << i;
        EXPECT_EQ(outputs[0][i], outputs[1][i]) << "output " << i << " differs between runs";
    }
    const std::string &wav = outputs[0][1];
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // 44100 frames of 8 bytes, two 4-byte floats, make 352800 bytes after the 44-byte header. The
    // size check above keeps this unsigned subtraction from wrapping.
    EXPECT_EQ(wav.size() - 44, 1000u * 44100 / 1000 * 8) << "one second of stereo float samples";
    EXPECT_EQ(outputs[0][3].substr(1, 3), "PNG");
    EXPECT_NE(outputs[0][2].find("300 button 2 down\n350 button 2 up\n"), std::string::npos) << outputs[0][2];
    EXPECT_NE(outputs[0][2].find("400 switch FMODE 2\n"), std::string::npos);
}

TEST(Headless, RealtimePacesTheVirtualClock)
{
    std::string dir = TEST_TempDir();
    auto t0 = std::chrono::steady_clock::now();
    // Just a lower bound is checked: start-up and a busy machine can lengthen the run, but pacing
    // must not let it end early.
    ASSERT_EQ(TEST_RunEmu("--headless --realtime --fs " + dir + " --until 300"), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));
}
#endif

#ifdef QOVI_EMU
namespace {
// Channel 1 of each mixer run, by virtual time.
std::map<int, int> channel1(const std::string &csv)
{
    std::map<int, int> rows;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        int ms, ch1;
        // A line that does not begin with two integers is skipped, and a second row for the same
        // millisecond would replace the first.
        if (sscanf(line.c_str(), "%d,%d", &ms, &ch1) == 2)
            rows[ms] = ch1;
    }
    return rows;
}
}  // namespace

TEST(Headless, KeysTakeEffectAtTheirMillisecond)
{
    std::string dir = TEST_TempDir();
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs");
    // This model replaces the shipped one so that channel 1 carries the AIL stick and its trim and
    // nothing else.
    TEST_WriteFile(dir + "/fs/models/model1.ini",
                   "name=Timing\n[radio]\nprotocol=None\nnum_channels=4\n\n"
                   "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n\n"
                   "[trim1]\nsrc=AIL\npos=TRIMLV+\nneg=TRIMLV-\n");
    TEST_WriteFile(dir + "/run.txt", "500 key r tap\n800 key Q tap\n");
    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs --script run.txt --until 1000 --channels-csv ch.csv", &out, dir), 0)
        << out;
    auto rows = channel1(TEST_ReadFile(dir + "/ch.csv"));
    // Rows 5 ms apart from 5 to 995 ms number 199. The count matters because rows[495] would also
    // read 0 if that row were absent.
    ASSERT_EQ(rows.size(), 199u);
    EXPECT_EQ(rows[495], 0);
    EXPECT_EQ(rows[500], 2000) << "a key at 500 ms is in effect for the mixer run at 500 ms";
    // The trim button is taken by the main loop after the run at 800 ms; one
    // step of the trim is 0.1 %.
    EXPECT_EQ(rows[800], 2000);
    // One stick step is 2000, and 0.1 % of 10000 adds 10. The row at 995 ms shows that the 50 ms
    // tap gave a single step.
    EXPECT_EQ(rows[805], 2010);
    EXPECT_EQ(rows[995], 2010);
}
#endif

#ifdef QOVI_EMU
TEST(Headless, RadioTraceOfTheShippedDsmxModel)
{
    std::string dir = TEST_TempDir();
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs");
    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs --until 2000 --radio-log radio.txt", &out, dir), 0) << out;
    std::istringstream in(TEST_ReadFile(dir + "/radio.txt"));
    std::string line;
    int lines = 0;
    std::vector<std::string> packets;
    std::vector<uint64_t> packet_us;
    // Module detection asks each fitted chip whether it answers.  The host
    // answers for the CYRF6936, A7105 and CC2500 without the bus; the
    // nRF24L01 has no such stand-in, so its reset (flush both FIFOs, read
    // STATUS twice, power down) opens the trace.  Everything after it is the
    // model's CYRF6936.
    const std::vector<std::string> nrf_reset = {"E1", "E2", "FF", "07 FF", "20 08"};
    std::vector<std::string> other;
    while (std::getline(in, line)) {
        lines++;
        std::istringstream words(line);
        std::string stamp, module, reg;
        ASSERT_TRUE(words >> stamp >> module >> reg) << line;
        ASSERT_NE(trace_stamp_us(stamp), UINT64_MAX) << line;
        // Another module's lines are accepted among the first five; a later one falls through to
        // the CYRF6936 check and fails there.
        if (module != "CYRF6936" && lines <= static_cast<int>(nrf_reset.size())) {
            EXPECT_EQ(module, "NRF24l01") << line;
            other.push_back(line.substr(line.find(module) + module.size() + 1));
            continue;
        }
        EXPECT_EQ(module, "CYRF6936") << line;
        EXPECT_EQ(reg.size(), 2u) << line;
        if (reg == "A0") {  // the transmit buffer: one packet
            packets.push_back(line.substr(line.find(" A0 ") + 4));
            packet_us.push_back(trace_stamp_us(stamp));
        }
    }
    EXPECT_EQ(other, nrf_reset) << "the nRF24L01 is probed once, at start-up";
    EXPECT_GT(lines, 20) << "the chip is set up before the first packet";
    // Two packets per frame of 22 ms, on the emulator's clock as on the air:
    // some 170 in the 1.9 s after the start.
    ASSERT_GE(packets.size(), 150u);
    for (const std::string &p : packets)
        EXPECT_EQ(p.size(), 16u * 3 - 1) << "16 bytes: " << p;
    // Each packet is compared with the one two places before it, since the two gaps inside a frame
    // need not be equal; together they must make exactly 22000 microseconds.
    for (size_t i = 2; i < packet_us.size(); i++)
        ASSERT_EQ(packet_us[i] - packet_us[i - 2], 22000u) << "packet " << i;
}
#endif

#ifdef QOVI_EMU
TEST(Headless, ChannelTraceStreamsIntoAPipeOrALinkWithoutReplacingThem)
{
    // A pipe read as the run goes, and a link to a pipe (as a link to the
    // standard output of a shell pipeline would be): both are written in
    // place and stay what they were.
    const std::string dir = TEST_TempDir();
    ASSERT_EQ(TEST_RunCommand("cd '" + dir + "' && mkdir fs && mkfifo pipe other && ln -s other link"), 0);
    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs --until 20000 --channels-csv plain.csv", &out, dir), 0) << out;
    const std::string want = TEST_ReadFile(dir + "/plain.csv");
    ASSERT_GT(want.size(), 65536u) << "more than a pipe holds: the reader must drain it during the run";
    for (const char *path : {"pipe", "link"}) {
        SCOPED_TRACE(path);
        const std::string fifo = std::string(path) == "link" ? "other" : "pipe";
        // The reader goes into the background first, because opening a pipe for writing waits for
        // a reader. The braces keep the & on cat alone; without them cd would run in the
        // background too and the emulator would start elsewhere. The timeout ends a reader that
        // nobody serves, and rc saves the emulator's status before wait overwrites it.
        const std::string cmd = "cd '" + dir + "' && { timeout 20 cat " + fifo + " > got.csv & reader=$!; }; '" +
                                QOVI_EMU + "' --headless --fs fs --until 20000 --channels-csv " + path +
                                " 2>&1; rc=$?; wait $reader; exit $rc";
        ASSERT_EQ(TEST_RunCommand(cmd, &out), 0) << out;
        const std::string got = TEST_ReadFile(dir + "/got.csv");
        // Compared as a bool so that a failure prints two sizes instead of both whole files.
        EXPECT_TRUE(got == want) << "the reader got " << got.size() << " of " << want.size() << " bytes";
        EXPECT_EQ(TEST_RunCommand("test -p '" + dir + "/" + fifo + "'"), 0) << "the pipe is still a pipe";
    }
    EXPECT_EQ(TEST_RunCommand("test -L '" + dir + "/link'"), 0) << "the link is still a link";
}
#endif

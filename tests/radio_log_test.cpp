// The radio trace (--radio-log): one line per chip-select framed transaction
// with its time, module name and the bytes written; on the virtual clock, in
// real time from the tick, and from the emulator's command line.
#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <climits>
#include <cstring>
#include <sstream>

#include "common/mixer.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "emu/radio.h"
#include "protocol/interface.h"
#include "protocol/spi/cyrf6936.h"
#include "support/radio_bus.h"
#include "support/test_support.h"

namespace {
// "<ms>.<us> <module>" (milliseconds with exactly three decimals) followed
// by `bytes` two-digit upper-case hex bytes (any number when bytes is -1),
// optionally " ..." for a cut transfer.
bool well_formed(const std::string &line, int bytes = -1)
{
    size_t i = 0;
    while (i < line.size() && isdigit(static_cast<unsigned char>(line[i])))
        i++;
    if (i == 0 || i + 4 >= line.size() || line[i++] != '.')
        return false;
    for (int d = 0; d < 3; d++, i++)
        if (!isdigit(static_cast<unsigned char>(line[i])))
            return false;
    if (line[i++] != ' ')
        return false;
    size_t name_end = line.find(' ', i);
    std::string name = line.substr(i, name_end == std::string::npos ? std::string::npos : name_end - i);
    bool known = false;
    for (const char *m : MODULE_NAME)
        known = known || name == m;
    if (!known)
        return false;
    int n = 0;
    for (i = name_end; i != std::string::npos && i < line.size(); i += 3, n++) {
        if (line.compare(i, std::string::npos, " ...") == 0)
            break;
        if (i + 3 > line.size() || line[i] != ' ' || !isxdigit(static_cast<unsigned char>(line[i + 1])) ||
            !isxdigit(static_cast<unsigned char>(line[i + 2])) || islower(static_cast<unsigned char>(line[i + 1])) ||
            islower(static_cast<unsigned char>(line[i + 2])))
            return false;
    }
    return bytes < 0 || n == bytes;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

std::string hex_line(const BusTransaction &t)
{
    char stamp[32];
    snprintf(stamp, sizeof(stamp), "%llu.%03u", static_cast<unsigned long long>(t.us / 1000),
             static_cast<unsigned>(t.us % 1000));
    std::string s = std::string(stamp) + " " + MODULE_NAME[t.module];
    char b[4];
    for (uint8_t x : t.bytes) {
        snprintf(b, sizeof(b), " %02X", x);
        s += b;
    }
    return s;
}

class RadioLog : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        dir = TEST_TempDir();
    }
    void TearDown() override
    {
        PROTOCOL_DeInit();
        RADIO_CloseLog();
    }
    std::string dir;
};
}  // namespace

TEST_F(RadioLog, DsmxFramesAsTraceLines)
{
    std::string path = dir + "/radio.txt";
    ASSERT_TRUE(RADIO_OpenLog(path.c_str()));
    BusRecorder bus;
    Model.protocol = PROTOCOL_DSMX;
    Model.num_channels = 7;
    PROTOCOL_Init(1);
    VCLOCK_AdvanceUs(20000);
    ASSERT_TRUE(RADIO_CloseLog());

    auto lines = lines_of(TEST_ReadFile(path));
    ASSERT_EQ(lines.size(), bus.all().size());
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_EQ(lines[i], hex_line(bus.all()[i])) << i;
    // The chip set-up at the start and the first packet 20 ms later, to the
    // microsecond.
    EXPECT_EQ(lines[0], "0.000 CYRF6936 83 3F");
    int packets = 0;
    for (const auto &l : lines)
        packets += l.rfind("20.000 CYRF6936 A0 ", 0) == 0 && well_formed(l, 17);
    EXPECT_EQ(packets, 1);
    EXPECT_EQ(lines.back(), "20.000 CYRF6936 82 80") << "the packet's 'go'";
}

TEST_F(RadioLog, PathIsResolvedWhenOpened)
{
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(RADIO_OpenLog("trace.txt"));
    std::string other = TEST_TempDir();
    ASSERT_EQ(chdir(other.c_str()), 0);  // as the emulator does into its file system
    CYRF_WriteRegister(0x00, 0x17);
    EXPECT_TRUE(RADIO_CloseLog());
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(TEST_ReadFile(dir + "/trace.txt"), "0.000 CYRF6936 80 17\n");
    EXPECT_FALSE(fexists((other + "/trace.txt").c_str()));
}

TEST_F(RadioLog, LongTransfersAreCutAndMarked)
{
    std::string path = dir + "/long.txt";
    ASSERT_TRUE(RADIO_OpenLog(path.c_str()));
    PROTO_CS_LO(A7105);
    for (int i = 0; i < 400; i++)
        PROTOSPI_xfer(static_cast<uint8_t>(i));
    PROTO_CS_HI(A7105);
    PROTO_CS_LO(NRF24L01);  // a select that is never released still ends up in the file
    PROTOSPI_xfer(0xE1);
    ASSERT_TRUE(RADIO_CloseLog());
    auto lines = lines_of(TEST_ReadFile(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("0.000 A7105 00 01 02", 0), 0u);
    EXPECT_EQ(lines[0].size(), strlen("0.000 A7105") + 320 * 3 + strlen(" ..."));
    EXPECT_EQ(lines[0].substr(lines[0].size() - 6), "3F ...");  // byte 319
    EXPECT_EQ(lines[1], "0.000 NRF24l01 E1");
}

TEST_F(RadioLog, OffLeavesTheBusALoopBack)
{
    EXPECT_EQ(PROTOSPI_xfer(0x5A), 0x5A);
    EXPECT_EQ(PROTOSPI_read3wire(), 0);
    EXPECT_TRUE(RADIO_CloseLog()) << "closing a trace that is not open is harmless";
}

// Real time: the tick writes into the ring, a writer thread empties it.
TEST(RadioLogRealTime, TickTransactionsReachTheFile)
{
    static std::atomic<int> calls;
    calls = 0;
    std::string path = TEST_TempDir() + "/rt.txt";
    ASSERT_TRUE(RADIO_OpenLog(path.c_str()));
    CLOCK_SetMode(ClockMode::RealTime);
    CLOCK_Init();
    CYRF_WriteRegister(0x01, 0x10);  // main thread
    CLOCK_StartTimer(0, []() -> uint16_t {
        if (calls < 50)
            CYRF_WriteRegister(0x00, static_cast<uint8_t>(calls++));
        return 2;
    });
    // The tick's signal cuts sleeps short: wait by the clock, until the 50
    // calls have run.  A loaded host skips the ticks it missed, so a fixed
    // wait (400 ms once) could end with some calls still to come.
    uint32_t start = CLOCK_getms();
    while (calls < 50 && CLOCK_getms() - start < 10000) {
        timespec ts{0, 1000000L};
        nanosleep(&ts, nullptr);
    }
    CLOCK_StopTimer();
    CLOCK_Stop();
    CLOCK_SetMode(ClockMode::Virtual);
    ASSERT_TRUE(RADIO_CloseLog());
    auto lines = lines_of(TEST_ReadFile(path));
    ASSERT_EQ(lines.size(), 51u);
    for (const auto &l : lines)
        EXPECT_TRUE(well_formed(l, 2) && l.find(" CYRF6936 8") != std::string::npos) << l;
    EXPECT_NE(lines[0].find(" 81 10"), std::string::npos);
    for (int i = 0; i < 50; i++) {
        char want[8];
        snprintf(want, sizeof(want), " 80 %02X", i);
        EXPECT_NE(lines[1 + i].find(want), std::string::npos) << lines[1 + i];
    }
}

#ifdef QOVI_EMU
TEST(RadioLogEmulator, HeadlessRunWritesTheTraceBesideItsStartDirectory)
{
    std::string dir = TEST_TempDir();
    TEST_CopyTree(std::string(QOVI_SOURCE_DIR) + "/filesystem", dir + "/filesystem");
    std::string out;
    int rc = TEST_RunEmu("--headless --until 500 --radio-log radio.txt", &out, dir);
    EXPECT_EQ(rc, 0) << out;
    ASSERT_TRUE(fexists((dir + "/radio.txt").c_str())) << out;
    EXPECT_FALSE(fexists((dir + "/filesystem/qovi6/radio.txt").c_str()));
    // The start-up detects the modules; with the stored model ("None" until
    // the model file is read) nothing is sent.  Whatever is there is well formed.
    for (const auto &l : lines_of(TEST_ReadFile(dir + "/radio.txt")))
        EXPECT_TRUE(well_formed(l)) << l;

    rc = TEST_RunEmu("--headless --until 10 --radio-log /nonexistent-dir/radio.txt", &out, dir);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("/nonexistent-dir/radio.txt: cannot write"), std::string::npos) << out;
}
#endif

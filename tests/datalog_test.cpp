// The data logger: header and record bytes, rates, the free-space rule,
// re-opening a partly written log, erasing, new headers on selection and
// model changes, damaged files, names; and the CSV exporter on a log the
// logger wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/datalog.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "common/timer.h"
#include "config/model.h"
#include "config/tx.h"
#include "config_fixture.h"
#include "emu/host.h"
#include "support/test_support.h"

namespace {
using Bytes = std::vector<uint8_t>;
constexpr uint8_t LOG_SWITCH = INP_SWITCH_FIRST + 3;  // GEAR1

class DatalogTest : public InTempDir {
  protected:
    // Prepares everything but the logger. Each test sets up its log file and selection first and
    // then calls DATALOG_Init() itself.
    void SetUp() override
    {
        InTempDir::SetUp();
        clear_model(true);
        Transmitter.mode = 1;
        memset(&Telemetry, 0, sizeof(Telemetry));
        memset(&emu, 0, sizeof(emu));
        // Sticks run from 0 to 10 with 5 as the centre, so after the memset they would all sit at
        // full negative.
        for (int32_t &s : emu.sticks)
            s = 5;
        emu.switches[SW_GEAR] = 1;  // the log switch is on
        Model.datalog.sw = LOG_SWITCH;
        CLOCK_SetMode(ClockMode::Virtual);
        VCLOCK_Reset();
        MIXER_Init();
        // The switch and stick positions set above reach the inputs through this calculation, so
        // it comes after them.
        MIXER_CalcChannels();
        TIMER_ResetState();
    }
    void TearDown() override
    {
        DATALOG_Close();
        InTempDir::TearDown();
    }
    // The logger doesn't create its file, so a test that wants one makes it here at full size.
    // Zero bytes are free space. start must not be longer than size, or the copy runs past the end
    // of the buffer.
    void make_log(size_t size, const Bytes &start = {})
    {
        Bytes b(size, 0);
        std::copy(start.begin(), start.end(), b.begin());
        write(DLOG_FILE, std::string(b.begin(), b.end()));
    }
    static Bytes log_bytes()
    {
        std::string s = TEST_ReadFile(DLOG_FILE);
        return Bytes(s.begin(), s.end());
    }
    // The model is changed directly and the logger isn't told. A test that wants the page's
    // behaviour calls DATALOG_UpdateState() afterwards.
    static void select(std::initializer_list<int> items, uint8_t rate)
    {
        memset(Model.datalog.source, 0, sizeof(Model.datalog.source));
        for (int i : items)
            DATALOG_ApplyMask(i, true);
        Model.datalog.rate = rate;
    }
    // ms of main-loop steps of 100 ms.
    static void run(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 100) {
            VCLOCK_Advance(100);
            MIXER_CalcChannels();
            DATALOG_Update();
        }
    }
    // The expected header, built without the logger's code: 3, 6, the rate and one bit for each
    // item. Items 0 and 4 both fall into byte 3 and give 0x01 | 0x10 = 0x11.
    static Bytes header(uint8_t rate, std::initializer_list<int> items)
    {
        Bytes h = {3, 6, rate};
        h.resize(DLOG_HEADER_SIZE, 0);
        for (int i : items)
            h[3 + i / 8] |= static_cast<uint8_t>(1 << (i % 8));
        return h;
    }
    static Bytes cat(std::initializer_list<Bytes> parts)
    {
        Bytes all;
        for (const Bytes &p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }
    // Cuts at the end of the data if there is less than n, so a log that is too short shows up as
    // a mismatch and not as a read past the end.
    static Bytes head(const Bytes &b, size_t n) { return Bytes(b.begin(), b.begin() + std::min(n, b.size())); }
};

// Timer1 (a permanent timer at 65.4 s) and QOVI "Volt1" = 0x1234.
void set_timer_and_volt()
{
    Model.timers[0].type = TIMER_PERMANENT;
    Model.timers[0].val = 65400;
    TIMER_Init();
    Telemetry.value[TELEM_QOVI_VOLT1] = 0x1234;
}

TEST_F(DatalogTest, HeaderThenRecordsAtTheRate)
{
    make_log(1000);
    set_timer_and_volt();
    select({0, 4}, 1);  // "5 sec"
    DATALOG_Init();
    EXPECT_EQ(DATALOG_Remaining(), 1000);
    run(11000);
    Bytes rec = {0xFF, 65, 0, 0x34, 0x12};
    Bytes want = cat({header(1, {0, 4}), rec, rec, rec});
    Bytes got = log_bytes();
    EXPECT_EQ(head(got, want.size()), want) << "records at 0.1 s, 5.1 s and 10.1 s";
    EXPECT_EQ(got[3], 0x11);
    EXPECT_EQ(got.size(), 1000u);
    // Behind the 18 + 3 * 5 = 33 bytes written, everything must still be zero, since that is how
    // the free space is recognised later.
    EXPECT_EQ(std::count(got.begin() + want.size(), got.end(), 0), 1000 - static_cast<long>(want.size()));
    EXPECT_EQ(DATALOG_Remaining(), 1000 - static_cast<int>(want.size()));
}

// Not even a header is written without the switch. In the second half GEAR is on, but the model
// names no switch, and that counts as off.
TEST_F(DatalogTest, NothingIsWrittenWhileTheSwitchIsOff)
{
    make_log(200);
    select({0}, 0);
    DATALOG_Init();
    emu.switches[SW_GEAR] = 0;
    run(5000);
    Model.datalog.sw = 0;  // no switch counts as off too
    emu.switches[SW_GEAR] = 1;
    run(5000);
    EXPECT_EQ(log_bytes(), Bytes(200, 0));
}

// Channel values are stored as one signed byte in percent. At full stick Ch1 would be -200 and 200
// and is held at -128 (0x80) and 127, while Ch2 without the doubling shows -100 (0x9C) and 100. At
// -20 % (0xEC) Ch1 is -40 (0xD8) and fits.
TEST_F(DatalogTest, GpsCoordinatesAndClampedChannelValues)
{
    make_log(300);
    Telemetry.gps.latitude = 0x01020304;
    Telemetry.gps.longitude = -2;
    // Ch1 follows the aileron stick; its scalar of 200 % doubles it.
    Model.mixers[0].src = INP_AILERON;
    Model.mixers[0].dest = 0;
    Model.mixers[0].scalar = 100;
    Model.limits[0].scalar = 200;
    Model.mixers[1].src = INP_AILERON;
    Model.mixers[1].dest = 1;
    Model.mixers[1].scalar = 100;
    // Input numbers start at 1 and logged items at 0, hence the - 1.
    const int CH1 = DLOG_INPUTS + INP_CH1 - 1, CH2 = CH1 + 1, AIL = DLOG_INPUTS;
    select({AIL, CH1, CH2, DLOG_GPSLOC}, 0);
    DATALOG_Init();
    emu.sticks[0] = 0;  // full negative
    run(100);
    emu.sticks[0] = 10;  // full positive
    run(1000);
    emu.sticks[0] = 4;  // -20 %
    run(1000);
    // Latitude and longitude are four bytes each, lowest first, so the longitude of -2 is 0xFE and
    // three times 0xFF. They come last in the record because items are written in the order of
    // their numbers.
    Bytes gps = {0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF};
    Bytes want = cat({header(0, {AIL, CH1, CH2, DLOG_GPSLOC}),
                      {0xFF, 0x9C, 0x80, 0x9C},
                      gps,
                      {0xFF, 100, 127, 100},
                      gps,
                      {0xFF, 0xEC, 0xD8, 0xEC},
                      gps});
    EXPECT_EQ(head(log_bytes(), want.size()), want);
}

TEST_F(DatalogTest, ReopeningContinuesAfterTheLastRecord)
{
    make_log(500);
    set_timer_and_volt();
    select({0, 4}, 0);
    DATALOG_Init();
    run(2000);  // header and two records
    DATALOG_Close();
    Bytes first = log_bytes();
    // An 18-byte header and two 5-byte records, from 0.1 s and 1.1 s.
    size_t used = DLOG_HEADER_SIZE + 2 * 5;
    ASSERT_EQ(std::count(first.begin() + used, first.end(), 0), 500 - static_cast<long>(used));

    // The logger has to find the end by going through the file from the start. The selection is
    // unchanged, and even so the new run puts a second header before its first record.
    DATALOG_Init();
    EXPECT_EQ(DATALOG_Remaining(), 500 - static_cast<int>(used));
    run(1000);
    Bytes rec = {0xFF, 65, 0, 0x34, 0x12};
    Bytes want = cat({header(0, {0, 4}), rec, rec, header(0, {0, 4}), rec});
    EXPECT_EQ(head(log_bytes(), want.size()), want) << "each run starts with a header of its own";
}

TEST_F(DatalogTest, FindsTheFreeSpaceBehindOtherSelections)
{
    // A log of another selection (GPS time, 5-byte records) and a record
    // before any header (counted as one byte).
    Bytes old = cat({{0xFF}, header(2, {DLOG_GPSTIME}), {0xFF, 1, 2, 3, 4}, {0xFF, 5, 6, 7, 8}});
    make_log(400, old);
    DATALOG_Init();
    EXPECT_EQ(DATALOG_Remaining(), 400 - static_cast<int>(old.size()));
    make_log(400);
    DATALOG_Init();
    EXPECT_EQ(DATALOG_Remaining(), 400) << "a log whose first byte is 0 starts at 0";
}

// The reset clears the whole file without changing its size. It also starts a pause of 4 s and
// makes the next record begin with a header, as the old one has been erased.
TEST_F(DatalogTest, ResetErasesAndTheNextRecordStartsWithAHeaderAtZero)
{
    make_log(300);
    set_timer_and_volt();
    select({0}, 0);
    DATALOG_Init();
    run(3000);
    DATALOG_Reset();
    EXPECT_EQ(log_bytes(), Bytes(300, 0));
    EXPECT_EQ(DATALOG_Remaining(), 300);
    run(3900);
    EXPECT_EQ(log_bytes(), Bytes(300, 0)) << "the next record waits 4 s";
    run(200);
    EXPECT_EQ(head(log_bytes(), DLOG_HEADER_SIZE + 3), cat({header(0, {0}), {0xFF, 65, 0}}));
}

TEST_F(DatalogTest, NewSelectionOrModelWritesANewHeaderFirst)
{
    make_log(500);
    set_timer_and_volt();
    select({0}, 0);
    DATALOG_Init();
    run(1000);  // header, record
    DATALOG_ApplyMask(4, true);
    DATALOG_UpdateState();
    run(4000);  // the data log page's change: 4 s pause, then header and record
    // The whole model is kept because select() overwrites both the mask and the rate, and it is
    // put back after the run.
    struct Model saved = Model;
    // The logger must find the change itself when the next record is due. Without a new header,
    // the record of 3 bytes would be read with the mask of the last header, as one of 5 bytes.
    select({4}, 4);  // another model is loaded: nothing calls UpdateState
    run(1000);
    Model = saved;
    Bytes want = cat({header(0, {0}),
                      {0xFF, 65, 0},
                      header(0, {0, 4}),
                      {0xFF, 65, 0, 0x34, 0x12},
                      header(4, {4}),
                      {0xFF, 0x34, 0x12}});
    EXPECT_EQ(head(log_bytes(), want.size()), want);
}

// After one record 4 bytes are left and the next needs 5. A record is written whole or not at all,
// so the rest stays zero and is still reported as remaining.
TEST_F(DatalogTest, FullLogStopsWithoutGrowingTheFile)
{
    make_log(DLOG_HEADER_SIZE + 5 + 4);  // room for one record of 5 bytes
    set_timer_and_volt();
    select({0, 4}, 0);
    DATALOG_Init();
    run(10000);
    Bytes got = log_bytes();
    EXPECT_EQ(got.size(), static_cast<size_t>(DLOG_HEADER_SIZE + 9));
    EXPECT_EQ(got, cat({header(0, {0, 4}), {0xFF, 65, 0, 0x34, 0x12}, {0, 0, 0, 0}}));
    EXPECT_EQ(DATALOG_Remaining(), 4);
}

// When the contents can't be followed to a clear end, the logger reports no free space and writes
// nothing, so the data already there survives. The same answer covers a missing file and one that
// can't be opened.
TEST_F(DatalogTest, DamagedOrMissingLogsAreLeftAsTheyAre)
{
    select({0}, 0);
    struct Case {
        const char *what;
        Bytes content;
    };
    // The second record has 2 of its 5 bytes, and in the next log the second header has 4 of its
    // 18.
    Bytes cut_record = cat({header(0, {0, 4}), {0xFF, 1, 2, 3, 4}, {0xFF, 9}});
    Bytes cut_header = cat({header(0, {0}), {0xFF, 1, 2}, {3, 6, 0, 1}});
    std::string text = "this is not a data log\n";
    for (const Case &c : {Case{"record cut short", cut_record}, Case{"header cut short", cut_header},
                          Case{"not a log", Bytes(text.begin(), text.end())}}) {
        write(DLOG_FILE, std::string(c.content.begin(), c.content.end()));
        DATALOG_Init();
        EXPECT_EQ(DATALOG_Remaining(), 0) << c.what;
        run(3000);
        EXPECT_EQ(log_bytes(), c.content) << c.what;
    }
    unlink(DLOG_FILE);
    DATALOG_Init();
    EXPECT_EQ(DATALOG_Remaining(), 0) << "no file: no logging";
    run(2000);
    EXPECT_NE(access(DLOG_FILE, F_OK), 0) << "the log is never created";
    DATALOG_Reset();
    // mkdir() fails if the name exists, so this also shows that the DATALOG_Reset() before it made
    // no file.
    ASSERT_EQ(mkdir(DLOG_FILE, 0755), 0);  // cannot be opened for writing
    DATALOG_Init();
    EXPECT_EQ(DATALOG_Remaining(), 0);
    run(2000);
    rmdir(DLOG_FILE);
}

TEST_F(DatalogTest, NamesSizesAndMask)
{
    TELEMETRY_SetType(TELEM_QOVI);
    char buf[DLOG_NAME_LEN];
    struct Case {
        int item;
        const char *name;
        int size;
    };
    for (const Case &c :
         {Case{0, "Timer1", 2}, Case{3, "Timer4", 2}, Case{4, "TelemV1", 2}, Case{12, "TelemRPM2", 2},
          Case{DLOG_INPUTS, "AIL", 1}, Case{DLOG_INPUTS + INP_CH1 - 1, "Ch1", 1}, Case{114, "PPM8", 1},
          Case{DLOG_GPSLOC, "GPS Coords", 8}, Case{DLOG_GPSALT, "GPS Alt.", 4}, Case{DLOG_GPSSPEED, "GPS Speed", 4},
          Case{DLOG_GPSTIME, "GPS Time", 4}, Case{DLOG_NUM_ITEMS, "", 0}})
        EXPECT_STREQ(DATALOG_Source(buf, c.item), c.name) << c.item;
    // The pairs sit on the borders between the groups: two bytes up to item 61, one from 62 to
    // 114, then 8 and three times 4 for GPS. Numbers outside 0 to 118 have size 0.
    for (const Case &c : {Case{0, "", 2}, Case{61, "", 2}, Case{62, "", 1}, Case{114, "", 1}, Case{115, "", 8},
                          Case{118, "", 4}, Case{119, "", 0}, Case{-1, "", 0}})
        EXPECT_EQ(DATALOG_ItemSize(c.item), c.size) << c.item;
    EXPECT_STREQ(DATALOG_RateString(0), "1 sec");
    EXPECT_STREQ(DATALOG_RateString(4), "60 sec");
    // Null stands for all items: 62 * 2 + 53 * 1 + 8 + 3 * 4 = 197. The marker byte before each
    // record isn't included.
    EXPECT_EQ(DATALOG_GetSize(nullptr), 197);
    uint8_t all[DLOG_SOURCE_BYTES];
    memset(all, 0xFF, sizeof(all));
    EXPECT_EQ(DATALOG_GetSize(all), 197) << "the bit above item 118 selects nothing";
    DATALOG_ApplyMask(81, true);
    DATALOG_ApplyMask(118, true);
    DATALOG_ApplyMask(119, true);
    EXPECT_EQ(Model.datalog.source[10], 1 << 1);
    // Item 118 is bit 6 of byte 14. Bit 7 would be item 119, and the exact comparison shows that
    // the call for it changed nothing.
    EXPECT_EQ(Model.datalog.source[14], 1 << 6);
    DATALOG_ApplyMask(81, false);
    EXPECT_EQ(Model.datalog.source[10], 0);
}

#ifdef QOVI_BINARY_DIR
// Error output is merged into out, so the tests can look for messages there too. args is passed to
// the shell as it is and may hold several arguments.
int run_exporter(const std::string &args, std::string *out)
{
    return TEST_RunCommand(std::string("'") + QOVI_BINARY_DIR + "/tools/qovi-datalog' " + args + " 2>&1", out);
}

TEST_F(DatalogTest, ExporterWritesOneTablePerHeader)
{
    make_log(400);
    set_timer_and_volt();
    // The coordinate is stored in units of 1/3600000 degree, so -1800000 comes out as -0.5.
    Telemetry.gps.latitude = -1800000;
    Telemetry.gps.time = TELEMETRY_PackTime(2024, 5, 17, 9, 4, 59);
    select({0, 4, DLOG_INPUTS + INP_THROTTLE - 1}, 0);
    DATALOG_Init();
    run(2000);
    select({DLOG_GPSLOC, DLOG_GPSTIME}, 3);
    DATALOG_UpdateState();
    // After the change of selection the logger waits 4 s, so this is enough for the new header and
    // one record at the rate of 30 s.
    run(4100);
    DATALOG_Close();

    std::string out;
    ASSERT_EQ(run_exporter("datalog.bin", &out), 0) << out;
    // Records of the first table take 1 + 2 + 2 + 1 = 6 bytes, which puts the second header at 18
    // + 2 * 6 = 30. The voltage appears as the plain number 4660, or 0x1234.
    EXPECT_EQ(out,
              "# table 1: header at byte 0, one record every 1 sec\n"
              "sample,Timer1 (s),TelemV1,THR (%)\n"
              "0,65,4660,0\n"
              "1,65,4660,0\n"
              "\n"
              "# table 2: header at byte 30, one record every 30 sec\n"
              "sample,GPS Coords lat (deg),GPS Coords lon (deg),GPS Time\n"
              "0,-0.5000000,0.0000000,2024-05-17 09:04:59\n");
    // The log stores item numbers only, not the kind of telemetry, so the option decides the
    // names: item 4 is now FadesA.
    ASSERT_EQ(run_exporter("--telemetry dsm --pretty -o out.csv datalog.bin", &out), 0) << out;
    EXPECT_NE(TEST_ReadFile("out.csv").find("sample,Timer1 (s),FadesA,THR (%)\n0,65,4660,0\n"), std::string::npos);

    // Cut inside the second table's record: the rows before it are kept.
    std::string cut = TEST_ReadFile("datalog.bin").substr(0, 30 + DLOG_HEADER_SIZE + 5);
    write("cut.bin", cut);
    EXPECT_EQ(run_exporter("cut.bin", &out), 1);
    EXPECT_NE(out.find("1,65,4660,0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("cut.bin:48: record cut short (5 of 13 bytes)"), std::string::npos) << out;

    write("text.bin", "hello");
    EXPECT_EQ(run_exporter("text.bin", &out), 1);
    EXPECT_NE(out.find("text.bin:0: not a data log"), std::string::npos) << out;
    EXPECT_EQ(run_exporter("missing.bin", &out), 1) << "a runtime failure";
    EXPECT_NE(out.find("cannot read 'missing.bin'"), std::string::npos) << out;
    // Status 2 is for a wrong command line, 1 for a log that is unreadable or damaged, and 0 for
    // success, the help text included.
    EXPECT_EQ(run_exporter("--telemetry xyz datalog.bin", &out), 2);
    EXPECT_EQ(run_exporter("--help", &out), 0);
    EXPECT_NE(out.find("Usage: qovi-datalog"), std::string::npos);
}
#endif
}  // namespace

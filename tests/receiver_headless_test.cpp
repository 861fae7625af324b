// The receiver as a pilot meets it: a headless run of a model, bound as a
// pilot binds it (by itself at the start, or the model page's Bind button
// touched), a script that moves the throttle and cuts the link, and the
// receiver CSV that must follow: bound, the servo at low then at full
// throttle, failsafe while the link is off, and back.  The same script gives
// the same CSV.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/tone_analysis.h"

namespace {
constexpr int THROTTLE = 2;  // servo 3

struct Row {
    uint64_t us;
    int servo[16];
    std::string link;
};

std::vector<Row> read_rows(const std::string &text)
{
    std::vector<Row> rows;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string v;
        Row r{};
        std::getline(f, v, ',');
        r.us = std::stoull(v);
        for (int &s : r.servo) {
            std::getline(f, v, ',');
            s = std::stoi(v);
        }
        std::getline(f, r.link);
        rows.push_back(r);
    }
    return rows;
}

// The last row at or before us.
const Row *at(const std::vector<Row> &rows, uint64_t us)
{
    const Row *last = nullptr;
    for (const Row &r : rows)
        if (r.us <= us)
            last = &r;
    return last;
}

struct Case {
    const char *protocol;
    bool bind_press;             // the model page's Bind (else the start binds)
    bool another_model = false;  // the bind lasts until another model is loaded (FrSky D8)
};

std::ostream &operator<<(std::ostream &os, const Case &c)
{
    return os << c.protocol;
}

// The Mixer page from the model's picture, the next page (Model setup), its
// Bind button.
constexpr const char *BIND_PRESS =
    "4000 touch 160 130\n4060 release\n4500 key Right tap\n5100 touch 268 220\n5160 release\n";
// The binding dialog's Ok, the File row's Load..., the second model, Load.
constexpr const char *LOAD_SECOND =
    "14000 touch 160 217\n14060 release\n15000 touch 180 47\n15060 release\n"
    "15500 touch 60 61\n15560 release\n16000 touch 264 16\n16060 release\n";

class ReceiverHeadless : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override
    {
#ifndef QOVI_EMU
        GTEST_SKIP() << "built without the emulator";
#endif
        dir = TEST_TempDir();
        TEST_CopyTree(std::string(QOVI_SOURCE_DIR) + "/filesystem/qovi6", dir + "/fs");
        // The shipped DSMX model with another protocol: its throttle goes to
        // Ch3, as in the AETRG order of these protocols.
        std::string model = TEST_ReadFile(dir + "/fs/models/model1.ini");
        const size_t p = model.find("protocol=DSMX");
        model.replace(p, 13, std::string("protocol=") + GetParam().protocol);
        const size_t o = model.find("[protocol_opts]");
        const size_t end = model.find("\n[", o + 1);
        model.erase(o, end - o);
        TEST_WriteFile(dir + "/fs/models/model1.ini", model);
        if (GetParam().another_model)  // the same model under another name
            TEST_WriteFile(dir + "/fs/models/model2.ini", "name=Second\n" + model.substr(model.find('\n') + 1));
        TEST_WriteFile(dir + "/fs/tx.ini", "current_model=1\n");
    }
    void TearDown() override
    {
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
    std::string run(const std::string &csv)
    {
        TEST_WriteFile(dir + "/fs/tx.ini", "current_model=1\n");  // a model load moves it
        TEST_WriteFile(dir + "/script.txt", std::string("0 stick 3 0\n") + (GetParam().bind_press ? BIND_PRESS : "") +
                                                (GetParam().another_model ? LOAD_SECOND : "") +
                                                "20000 stick 3 10\n"
                                                "24000 link off\n"
                                                "27000 link on\n"
                                                "27000 stick 3 5\n");
        std::string out;
        EXPECT_EQ(TEST_RunEmu("--headless --fs fs --script script.txt --until 30000 --receiver-csv " + csv, &out, dir),
                  0)
            << out;
        return TEST_ReadFile(dir + "/" + csv);
    }
    std::string dir;
};

TEST_P(ReceiverHeadless, CsvFollowsTheThrottleAndTheLink)
{
    const std::string text = run("rx.csv");
    const std::vector<Row> rows = read_rows(text);
    ASSERT_GT(rows.size(), 50u) << GetParam();
    const Row *low = at(rows, 19900000), *high = at(rows, 23900000), *cut = at(rows, 26900000),
              *back = at(rows, 29900000);
    ASSERT_TRUE(low && high && cut && back) << GetParam();
    EXPECT_EQ(low->link, "bound");
    EXPECT_LT(low->servo[THROTTLE], 1150) << GetParam();
    EXPECT_GT(high->servo[THROTTLE], 1850) << GetParam();
    EXPECT_EQ(cut->link, "failsafe") << GetParam();
    EXPECT_EQ(back->link, "bound") << GetParam();
    EXPECT_NEAR(back->servo[THROTTLE], 1500, 60) << GetParam();
    EXPECT_TRUE(run("rx2.csv") == text) << GetParam() << ": the same script, another CSV";
}

// A saved trace decoded by qovi-radio gives the receiver's view: a bind, then
// data whose first servo follows the throttle.
TEST_P(ReceiverHeadless, RadioToolDecodesTheTrace)
{
    if (GetParam().bind_press)
        GTEST_SKIP() << "a trace of the start only";
    TEST_WriteFile(dir + "/script.txt", "0 stick 3 0\n4000 stick 3 10\n");
    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs --script script.txt --until 6000 --radio-log radio.txt", &out, dir), 0)
        << out;
    const std::string tool = std::string(QOVI_BINARY_DIR) + "/tools/qovi-radio";
    ASSERT_EQ(TEST_RunCommand(tool + " decode " + dir + "/radio.txt --protocol " + GetParam().protocol, &out), 0)
        << out;
    std::istringstream in(out);
    std::string line;
    bool bind = false;
    int low = 0, high = 0;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        uint64_t us;
        std::string kind;
        int servo[3] = {};
        f >> us >> kind >> servo[0] >> servo[1] >> servo[2];
        bind |= kind == "bind";
        if (kind == "data" && us < 3900000 && servo[THROTTLE] < 1150)
            low++;
        if (kind == "data" && us > 4200000 && servo[THROTTLE] > 1850)
            high++;
    }
    EXPECT_TRUE(bind) << out.substr(0, 400);
    EXPECT_GT(low, 20);
    EXPECT_GT(high, 20);
}

INSTANTIATE_TEST_SUITE_P(EveryReceiver, ReceiverHeadless,
                         ::testing::Values(Case{"Flysky", false}, Case{"Bayang", false}, Case{"Hubsan4", false},
                                           Case{"SymaX", false}, Case{"CX10", false}, Case{"H8-3D", false},
                                           Case{"QOVI", false}, Case{"DSMX", true}, Case{"DSM2", true},
                                           Case{"Frsky", true, true}, Case{"FrskyX", true}, Case{"AFHDS-2A", true},
                                           Case{"V202", true}, Case{"KN", true}, Case{"iNAV", false}),
                         [](const ::testing::TestParamInfo<Case> &i) {
                             std::string n;
                             for (const char *c = i.param.protocol; *c; c++)
                                 if (isalnum(static_cast<unsigned char>(*c)))
                                     n += *c;
                             return n;
                         });
}  // namespace

namespace {
// A quad on Hubsan (telemetry on): the battery voltage given by the script
// goes to the receiver, which sends it in its battery frames; the
// transmitter's decoder stores it, the alarm above 5.0 V sounds in the WAV
// once it is 6.0 V, and the data log (read by qovi-datalog) holds what
// arrived.  With the link off it goes stale and the alarm falls silent.
TEST(ReceiverTelemetryHeadless, VoltageTravelsToTheAlarmAndTheDataLog)
{
#ifndef QOVI_EMU
    GTEST_SKIP() << "built without the emulator";
#endif
    const std::string dir = TEST_TempDir();
    TEST_CopyTree(std::string(QOVI_SOURCE_DIR) + "/filesystem/qovi6", dir + "/fs");
    TEST_WriteFile(dir + "/fs/models/model1.ini",
                   "name=Quad\n[radio]\nprotocol=Hubsan4\nnum_channels=4\n"
                   "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n"
                   "[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n"
                   "[telemalarm1]\nsource=Volt1\nvalue=50\n"
                   "[datalog]\nswitch=GEAR0\nrate=1 sec\nsource=TelemV1\n");
    TEST_WriteFile(dir + "/fs/tx.ini", "current_model=1\n");
    TEST_WriteFile(dir + "/run.txt", "0 stick 3 0\n0 telemetry Volt1 4.0\n5000 telemetry Volt1 6.0\n12000 link off\n");
    std::string out;
    ASSERT_EQ(
        TEST_RunEmu("--headless --fs fs --script run.txt --until 26000 --wav out.wav --receiver-csv rx.csv", &out, dir),
        0)
        << out;
    const std::vector<float> s = TONE_WavLeft(TEST_ReadFile(dir + "/out.wav"));
    ASSERT_GT(s.size(), 25u * 44100);
    EXPECT_FALSE(TONE_SoundBetween(s, 2.0, 5.0)) << "4.0 V: no alarm";
    EXPECT_TRUE(TONE_SoundBetween(s, 5.0, 8.0)) << "6.0 V from the receiver: the alarm";
    EXPECT_FALSE(TONE_SoundBetween(s, 21.0, 26.0)) << "link off: stale, silent";

    std::string csv;
    ASSERT_EQ(TEST_RunCommand("'" + std::string(QOVI_BINARY_DIR) + "/tools/qovi-datalog' --telemetry qovi '" + dir +
                                  "/fs/datalog.bin'",
                              &csv),
              0)
        << csv;
    std::istringstream in(csv);
    std::string line;
    int column = -1, at4 = 0, at6 = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, ',');)
            f.push_back(x);
        if (column < 0) {
            for (size_t i = 0; i < f.size(); i++)
                if (f[i] == "TelemV1")
                    column = static_cast<int>(i);
            continue;
        }
        if (static_cast<int>(f.size()) <= column || line[0] == '#')
            continue;
        at4 += f[column] == "40";
        at6 += f[column] == "60";
    }
    EXPECT_GT(at4, 1) << csv;
    EXPECT_GT(at6, 3) << csv;
    std::filesystem::remove_all(dir);
}
}  // namespace

// The shipped models in the running emulator: the model named by tx.ini is
// loaded at start, stick and switch moves give the outputs worked out by
// hand from the model file, and the power-off and close paths save a model
// that changed in flight.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {
class ModelE2E : public ::testing::Test {
  protected:
    void SetUp() override
    {
#ifndef QOVI_EMU
        GTEST_SKIP() << "built without the emulator";
#endif
        fs = TEST_TempDir();
        TEST_CopyTree(std::string(QOVI_SOURCE_DIR) + "/filesystem/qovi6", fs);
    }
    void TearDown() override
    {
        if (!fs.empty())
            std::filesystem::remove_all(fs);
    }
    // Runs the script until `until` ms; returns the output channels by time.
    std::map<int, std::vector<int>> run(const std::string &script, int until)
    {
        TEST_WriteFile(fs + "/script.txt", script);
        const std::string csv = fs + "/channels.csv";
        std::string out;
        const int rc = TEST_RunEmu("--headless --fs '" + fs + "' --script '" + fs + "/script.txt' --until " +
                                       std::to_string(until) + " --channels-csv '" + csv + "'",
                                   &out);
        EXPECT_EQ(rc, 0) << out;
        std::map<int, std::vector<int>> rows;
        std::istringstream in(TEST_ReadFile(csv));
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string f;
            std::getline(fields, f, ',');
            const int ms = std::stoi(f);
            while (std::getline(fields, f, ','))
                rows[ms].push_back(std::stoi(f));
        }
        return rows;
    }
    std::string model_file(int n)
    {
        return TEST_ReadFile(fs + "/models/model" + std::to_string(n) + ".ini");
    }

    std::string fs;
};

// Channels 1-7 at a moment.
std::vector<int> first7(const std::map<int, std::vector<int>> &rows, int ms)
{
    auto it = rows.find(ms);
    if (it == rows.end() || it->second.size() < 7)
        return {};
    return std::vector<int>(it->second.begin(), it->second.begin() + 7);
}
}  // namespace

TEST_F(ModelE2E, PlaneOutputsFollowSticksRatesAndFlaps)
{
    // Model 1, the DSMX plane (TAERG: 1 throttle, 2 aileron, 3 elevator,
    // 4 rudder, 5 gear, 6 flaps).  Stick mode 2: stick 2 is the throttle,
    // stick 3 the elevator.  Stick position p reads 2000 p - 10000.
    const char *script =
        "500 stick 1 8\n"  // aileron 6000
        "500 stick 3 0\n"  // elevator -10000
        "500 stick 2 7\n"  // throttle 4000
        "500 stick 4 0\n"  // rudder -10000
        "1000 switch DR 1\n"
        "1500 switch MIX 2\n";
    const auto rows = run(script, 2000);
    // High rates.  Aileron: expo 30 at 6000 is (30 c + 70 x + 50) / 100 with
    // c = x^3 / 10^8 = 2160: 4848.  Elevator: -10000, plus 10 % of the flaps
    // (Virt1 = -10000 with MIX at 0) added, plus subtrim 1.5 %: -10850.
    // Rudder: -10000 reversed.  Gear down (GEAR at 0), flaps up, limited to
    // -100 % by min.
    EXPECT_EQ(first7(rows, 900), (std::vector<int>{4000, 4848, -10850, 10000, -10000, -10000, 0}));
    // Low rates (DR1): aileron expo 15 gives 5424, at 60 %: 3254; elevator
    // 70 %: -7000 - 1000 + 150; rudder 75 %, reversed.
    EXPECT_EQ(first7(rows, 1400), (std::vector<int>{4000, 3254, -7850, 7500, -10000, -10000, 0}));
    // Landing flaps (MIX2): Virt1 = +10000, the elevator gets +1000.
    EXPECT_EQ(first7(rows, 1900), (std::vector<int>{4000, 3254, -5850, 7500, -10000, 10000, 0}));
}

TEST_F(ModelE2E, StartsWithTheModelNamedInTxIni)
{
    TEST_WriteFile(fs + "/tx.ini", "current_model=3\n");
    const auto rows = run("", 500);
    // Model 3, the quad on FrskyX (AETRG): throttle on channel 3, arming
    // (GEAR1) on 5, flight mode -100 % at FMODE0 on 6, the beeper (DR1) on 7.
    EXPECT_EQ(first7(rows, 400), (std::vector<int>{0, 0, -10000, 0, -10000, -10000, -10000}));
}

TEST_F(ModelE2E, TrimChangedInFlightIsSavedAtPowerOffAndOnCloseWithSave)
{
    const std::string original = model_file(1);
    const std::string trim1 = "[trim1]\nsrc=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\n";
    ASSERT_NE(original.find(trim1), std::string::npos);
    std::string trimmed = original;
    trimmed.insert(original.find(trim1) + trim1.size(), "value=1,0,0,0,0,0\n");
    struct Case {
        const char *end;
        bool saved;
    } cases[] = {{"1000 power-off\n", true}, {"1000 close save\n", true}, {"1000 close nosave\n", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.end);
        TEST_WriteFile(fs + "/models/model1.ini", original);
        // Shift+q is TRIMLV+: trim 1 (left vertical, the throttle in mode 2)
        // one step of 0.1 %.
        const auto rows = run(std::string("500 key Q tap\n") + c.end, 3000);
        EXPECT_EQ(first7(rows, 900).at(0), -10000 + 10);
        EXPECT_EQ(model_file(1), c.saved ? trimmed : original);
    }
}

TEST_F(ModelE2E, ModelZeroInTxIniIsModelOneAndTheDefaultsStayAsShipped)
{
    // 256 is stored cut to 8 bits, a word reads as 0: both are model 0 too.
    const std::string defaults = TEST_ReadFile(fs + "/models/default.ini");
    const std::string original = model_file(1);
    const std::string trim1 = "[trim1]\nsrc=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\n";
    std::string trimmed = original;
    trimmed.insert(original.find(trim1) + trim1.size(), "value=1,0,0,0,0,0\n");
    for (const char *value : {"0", "256", "abc"}) {
        SCOPED_TRACE(value);
        TEST_WriteFile(fs + "/tx.ini", std::string("current_model=") + value + "\n");
        TEST_WriteFile(fs + "/models/model1.ini", original);
        const auto rows = run("500 key Q tap\n1000 power-off\n", 3000);
        // Model 1 is live: the plane's throttle on channel 1, trimmed.
        EXPECT_EQ(first7(rows, 900).at(0), -10000 + 10);
        EXPECT_EQ(model_file(1), trimmed);
        EXPECT_EQ(TEST_ReadFile(fs + "/models/default.ini"), defaults);
    }
}

// The flap compensation of model 1 through a look at the elevator's rates:
// the Mixer page from the model's picture, 3-ELE's "Expo&DR" editor, Ok
// without a change.  Ch3 keeps the flaps' 10 % and the file keeps the line.
TEST_F(ModelE2E, OkInTheElevatorRatesKeepsTheFlapCompensation)
{
    TEST_WriteFile(fs + "/tx.ini", "splash_delay=0\n");
    const std::string original = model_file(1);
    const auto rows =
        run("300 switch MIX 2\n"
            "1000 touch 160 130\n1060 release\n"  // the model's picture: the Mixer page
            "1500 touch 164 100\n1560 release\n"  // Ch3's template button
            "2000 screenshot " +
                fs +
                "/editor.png\n"
                "2100 touch 288 16\n2160 release\n"  // Ok
                "2600 power-off\n",
            4000);
    EXPECT_EQ(first7(rows, 900).at(2), 1150) << "10 % of the flaps and the 1.5 % subtrim";
    EXPECT_EQ(first7(rows, 2500).at(2), 1150);
    EXPECT_FALSE(TEST_ReadFile(fs + "/editor.png").empty());
    EXPECT_EQ(model_file(1), original);
}

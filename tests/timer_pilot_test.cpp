// The glider's motor-run countdown (a proportional countdown on the
// throttle) flown in the emulator: the data log the pilot reads afterwards
// shows it standing at idle, running at half speed at half throttle and at
// full speed at full throttle.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/pilot_run.h"
#include "support/test_support.h"

namespace {
// The rows of the log's first table: sample, Timer1, Timer2, ... (seconds).
std::vector<std::vector<long>> log_rows(const std::string &csv)
{
    std::vector<std::vector<long>> rows;
    std::istringstream in(csv);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.compare(0, 6, "sample") == 0)
            continue;
        std::vector<long> row;
        std::istringstream ls(line);
        for (std::string cell; std::getline(ls, cell, ',');)
            row.push_back(std::stol(cell));
        rows.push_back(row);
    }
    return rows;
}

TEST(TimerPilot, TheMotorRunCountdownFollowsTheThrottleFromIdle)
{
#if !defined(QOVI_EMU) || !defined(QOVI_BINARY_DIR)
    GTEST_SKIP() << "built without the emulator";
#else
    // Model 4 logs its timers every second while GEAR is in position 0.
    PilotRun pilot("current_model=4\nsplash_delay=0\n");
    ASSERT_EQ(pilot.run("10000 stick 2 5\n"  // half throttle (mode 2: the left stick)
                        "20000 stick 2 10\n"
                        "30000 power-off\n",
                        "--until 40000"),
              0);
    std::string csv;
    ASSERT_EQ(TEST_RunCommand(
                  "'" QOVI_BINARY_DIR "/tools/qovi-datalog' --telemetry frsky '" + pilot.fs + "/datalog.bin'", &csv),
              0);
    const auto rows = log_rows(csv);
    ASSERT_GE(rows.size(), 30u) << csv;
    const int TIMER2 = 2;
    EXPECT_EQ(rows[0][TIMER2], 120) << "2:00 to go";
    EXPECT_EQ(rows[9][TIMER2], 120) << "ten seconds at idle: the motor has not run";
    const long half = rows[9][TIMER2] - rows[19][TIMER2];
    const long full = rows[19][TIMER2] - rows[29][TIMER2];
    EXPECT_GE(half, 4);
    EXPECT_LE(half, 6) << "ten seconds at half throttle count about five";
    EXPECT_GE(full, 9);
    EXPECT_LE(full, 11) << "ten seconds at full throttle count ten";
#endif
}
}  // namespace

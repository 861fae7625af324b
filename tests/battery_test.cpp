// Battery alarm hysteresis, the critical level and the warning interval; the
// backlight dimmer.  The emulator's supply is a constant 5000 mV, so the
// levels are set relative to it: a level of 5010 is "the voltage is 10 mV
// below the level".
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "common/battery.h"
#include "common/common.h"
#include "common/music.h"
#include "config/tx.h"
#include "config_fixture.h"
#include "emu/host.h"

namespace {
constexpr uint16_t SUPPLY = 5000;
std::vector<uint32_t> alarms;

class BatteryTest : public InTempDir {
  protected:
    void SetUp() override
    {
        // The critical level saves the settings: keep that in a scratch directory.
        InTempDir::SetUp();
        CLOCK_SetMode(ClockMode::Virtual);
        VCLOCK_Reset();
        BATTERY_ResetState();
        alarms.clear();
        MUSIC_SetObserver([](uint16_t m) {
            if (m == MUSIC_BATT_ALARM)
                alarms.push_back(CLOCK_getms());
        });
    }
    void TearDown() override
    {
        MUSIC_SetObserver(nullptr);
        InTempDir::TearDown();
    }
    // Checks every 100 ms for ms; the result of the last check.
    static uint8_t run(uint32_t ms)
    {
        uint8_t r = 0;
        for (uint32_t t = 0; t < ms; t += 100) {
            VCLOCK_Advance(100);
            r = BATTERY_Check();
        }
        return r;
    }
};

TEST_F(BatteryTest, WarningRepeatsAtItsIntervalUntil200mVAboveTheLevel)
{
    Transmitter.batt_warning_interval = 30;
    Transmitter.batt_alarm = SUPPLY + 10;  // 3990 against 4000
    EXPECT_EQ(run(65000) & 2, 2);
    std::vector<uint32_t> want = {100, 30100, 60100};
    EXPECT_EQ(alarms, want) << "at once, then every 30 s";
    Transmitter.batt_alarm = SUPPLY - 150;  // 4150 against 4000: inside the hysteresis
    run(30000);
    EXPECT_EQ(alarms.size(), 4u) << "keeps sounding";
    Transmitter.batt_alarm = SUPPLY - 201;  // 4201 against 4000
    EXPECT_EQ(run(100) & 2, 0);
    run(60000);
    EXPECT_EQ(alarms.size(), 4u);
    Transmitter.batt_alarm = SUPPLY - 200;  // exactly 200 above: the bit stays clear
    run(1000);
    EXPECT_EQ(alarms.size(), 4u);
}

TEST_F(BatteryTest, WarningRepeatsAcrossTheWrapOfTheClock)
{
    VCLOCK_Stall(UINT32_MAX - 40000);  // 40 s before the 32-bit clock wraps
    const uint32_t start = CLOCK_getms();
    Transmitter.batt_warning_interval = 30;
    Transmitter.batt_alarm = SUPPLY + 10;
    run(95000);
    ASSERT_EQ(alarms.size(), 4u) << "every 30 s, on both sides of the wrap";
    for (size_t i = 0; i < alarms.size(); i++)
        EXPECT_EQ(alarms[i] - start, 100 + 30000 * i);
}

TEST_F(BatteryTest, IntervalZeroWarnsOncePerFallBelowTheLevel)
{
    Transmitter.batt_warning_interval = 0;
    Transmitter.batt_alarm = SUPPLY + 10;
    run(60000);
    EXPECT_EQ(alarms.size(), 1u);
    Transmitter.batt_alarm = SUPPLY - 300;  // recovered
    run(1000);
    Transmitter.batt_alarm = SUPPLY + 10;  // falls again
    run(10000);
    EXPECT_EQ(alarms.size(), 2u);
}

TEST_F(BatteryTest, CriticalLevelLatchesOncePerFall)
{
    Transmitter.batt_alarm = 0;
    Transmitter.batt_critical = SUPPLY + 1;
    EXPECT_EQ(run(100), 1) << "settings saved, storage locked";
    EXPECT_EQ(run(5000), 1);
    Transmitter.batt_critical = SUPPLY - 100;  // within 200 mV: still latched
    EXPECT_EQ(run(100), 1);
    Transmitter.batt_critical = SUPPLY - 201;
    EXPECT_EQ(run(100), 0) << "unlocked above the level + 200 mV";
    Transmitter.batt_critical = SUPPLY + 1;
    EXPECT_EQ(run(100), 1) << "a new fall saves again";
    EXPECT_TRUE(alarms.empty());
}

TEST(AutoDimmer, DimsAfterTheTimeWithoutActivityAndRestoresOnActivity)
{
    memset(&Transmitter, 0, sizeof(Transmitter));
    CLOCK_SetMode(ClockMode::Virtual);
    VCLOCK_Reset();
    Transmitter.brightness = 9;
    Transmitter.autodimmer = {20000, 2};
    AUTODIMMER_Init();
    auto run = [](uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 100) {
            VCLOCK_Advance(100);
            AUTODIMMER_Update();
        }
    };
    run(19900);
    EXPECT_FALSE(AUTODIMMER_IsDimmed());
    run(100);
    EXPECT_TRUE(AUTODIMMER_IsDimmed()) << "20 s after start";
    AUTODIMMER_Check();
    EXPECT_FALSE(AUTODIMMER_IsDimmed());
    run(10000);
    AUTODIMMER_Check();  // activity half-way restarts the time
    run(19900);
    EXPECT_FALSE(AUTODIMMER_IsDimmed());
    run(100);
    EXPECT_TRUE(AUTODIMMER_IsDimmed());
    AUTODIMMER_Check();

    Transmitter.autodimmer.timer = 0;  // never
    run(100000);
    EXPECT_FALSE(AUTODIMMER_IsDimmed());
    Transmitter.autodimmer = {1000, 9};  // dimmed level not below the full one
    run(100000);
    EXPECT_FALSE(AUTODIMMER_IsDimmed());
}
}  // namespace

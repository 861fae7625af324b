// The telemetry store: reading rules, value texts of every kind with unit
// settings, GPS texts, names and ranges, update windows and the alarms
// (above/below, repeat, mute, stale values).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/common.h"
#include "common/music.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"

namespace {
// Fixture for the telemetry store. The store, the transmitter settings and the model are globals,
// so each test begins by putting them and the clock back to a known start.
class TelemetryTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Zeroed unit settings matter to the expected texts below: with telem_units at 0 they are
        // metric, such as "25C" and "12.3V".
        memset(&Telemetry, 0, sizeof(Telemetry));
        memset(&Transmitter, 0, sizeof(Transmitter));
        clear_model(true);
        // On the virtual clock, time moves when a test calls VCLOCK_Advance, which is what lets
        // the window and alarm tests expect exact milliseconds.
        CLOCK_SetMode(ClockMode::Virtual);
        VCLOCK_Reset();
        TELEMETRY_ResetState();
    }
    // Stores raw under id and returns the text the store makes of it. The kind is set first,
    // because the same id means a different value, scale and unit under another kind.
    static std::string text(int kind, unsigned id, int32_t raw)
    {
        TELEMETRY_SetType(kind);
        // An id at or beyond TELEM_VALUES has no slot in the array; it is still passed on to the
        // formatter, but nothing is written for it.
        if (id < TELEM_VALUES)
            Telemetry.value[id] = raw;
        char buf[TELEM_STR_LEN];
        // The returned characters are copied into the std::string before buf goes out of scope.
        return TELEMETRY_GetValueStr(buf, id);
    }
};

TEST_F(TelemetryTest, KindFlagsKeepTheOtherBits)
{
    // Bit 0x80 is not part of the kind and has to survive every switch. Going through three kinds
    // in a row also shows that the bits of the previous kind are cleared, not merged with the new
    // ones.
    Telemetry.type = 0x80;
    for (int kind : {TELEM_DSM, TELEM_FRSKY, TELEM_QOVI}) {
        TELEMETRY_SetType(kind);
        EXPECT_EQ(TELEMETRY_Type(), kind);
        EXPECT_TRUE(Telemetry.type & 0x80);
    }
    struct Count {
        int kind, count;
    };
    // Later tests use QOVI id 10 and FrSky id 24, one past the counts given here, as ids that have
    // no value text.
    for (Count c : {Count{TELEM_QOVI, 9}, Count{TELEM_DSM, 58}, Count{TELEM_FRSKY, 23}}) {
        TELEMETRY_SetType(c.kind);
        EXPECT_EQ(TELEMETRY_GetNumTelemSrc(), c.count);
    }
}

TEST_F(TelemetryTest, ReadingRules)
{
    // raw is what lies in the value array, read is what TELEMETRY_GetValue makes of it for that
    // kind and id.
    struct Case {
        int kind, id;
        int32_t raw, read;
    };
    // A DSM temperature is widened from 16 bits with its sign: 0xFFF6 is 65526, and 65526 - 65536
    // = -10, while RPM keeps 65526. In the "no reading" rows the low 15 bits are all ones,
    // whatever stands above them (0x7FFF, 0xFFFF, -1, 0x17FFF), so 0x7FFE is the nearest value
    // that still counts. A QOVI temperature also treats 255 as no reading, and FrSky id 0 reads 0
    // although 55 is stored there.
    for (const Case &c : {Case{TELEM_DSM, TELEM_DSM_TEMP, 0xFFF6, -10},    // s16
                          Case{TELEM_DSM, TELEM_DSM_RPM, 0xFFF6, 0xFFF6},  // raw
                          Case{TELEM_DSM, TELEM_DSM_RPM, 0xFFFF, 0},       // "no reading"
                          Case{TELEM_DSM, TELEM_DSM_RPM, 0x7FFF, 0}, Case{TELEM_DSM, TELEM_DSM_RPM, -1, 0},
                          Case{TELEM_DSM, TELEM_DSM_RPM, 0x17FFF, 0}, Case{TELEM_DSM, TELEM_DSM_RPM, 0x7FFE, 0x7FFE},
                          Case{TELEM_QOVI, TELEM_QOVI_TEMP1, 255, 0}, Case{TELEM_QOVI, TELEM_QOVI_TEMP1, 0x1FFFE, -2},
                          Case{TELEM_QOVI, TELEM_QOVI_VOLT1, 0x7FFF, 0}, Case{TELEM_FRSKY, TELEM_FRSKY_LRSSI, -90, -90},
                          Case{TELEM_FRSKY, 0, 55, 0}}) {
        TELEMETRY_SetType(c.kind);
        Telemetry.value[c.id] = c.raw;
        EXPECT_EQ(TELEMETRY_GetValue(c.id), c.read) << "kind " << c.kind << " id " << c.id;
    }
    // GPS ids are served from the gps struct and not from the value array, and come back unscaled
    // and with their sign.
    Telemetry.gps.heading = 3599;
    Telemetry.gps.satcount = 12;
    Telemetry.gps.latitude = -5;
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_HEADING), 3599);
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_SATCOUNT), 12);
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_LAT), -5);
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_LAST), 0);
    // A negative id has to give 0 and must not be used as an array index.
    EXPECT_EQ(TELEMETRY_GetValue(-3), 0);
}

TEST_F(TelemetryTest, ValueTextsPerKind)
{
    // units goes into Transmitter.telem_units before formatting; 0 means metric.
    struct Case {
        int kind;
        unsigned id;
        int32_t raw;
        uint8_t units;
        const char *text;
    };
    const uint8_t F = TELEMUNIT_FAREN, FT = TELEMUNIT_FEET;
    // Texts keep about three digits, so the decimals depend on the size: in hundredths of a volt,
    // 3 gives 0.03V, 123 gives 1.23V, 1234 gives 12.3V and 12345 gives 123V. Surplus digits are
    // cut: DSM altitude 1234 is 123.4 m or about 404.8 ft, shown as 404'. Fahrenheit is C * 9 / 5
    // + 32, so 25 gives 77, but a reading of 0 stays "0F" and does not become 32. QOVI
    // temperatures carry an offset of 20 (45 gives 25C), which is not applied to the "no reading"
    // value 255. Status 0x112 reads like 0x12, and codes without a text give an empty string.
    for (const Case &c : {
             Case{TELEM_FRSKY, TELEM_FRSKY_VOLT1, 1234, 0, "12.3V"},
             Case{TELEM_FRSKY, TELEM_FRSKY_VOLT1, 123, 0, "1.23V"},
             Case{TELEM_FRSKY, TELEM_FRSKY_VOLT1, 3, 0, "0.03V"},
             Case{TELEM_FRSKY, TELEM_FRSKY_VOLT1, 0, 0, "0V"},
             Case{TELEM_FRSKY, TELEM_FRSKY_ALL_CELL, 12345, 0, "123V"},
             Case{TELEM_FRSKY, TELEM_FRSKY_AMPS, 250, 0, "25.0A"},
             Case{TELEM_FRSKY, TELEM_FRSKY_AMPS, 1234, 0, "123A"},
             Case{TELEM_FRSKY, TELEM_FRSKY_LRSSI, -90, 0, "-90d"},
             Case{TELEM_FRSKY, TELEM_FRSKY_FUEL, 50, 0, "50%"},
             Case{TELEM_FRSKY, TELEM_FRSKY_ALT, -1234, 0, "-12.3m"},
             Case{TELEM_FRSKY, TELEM_FRSKY_ALT, 1000, FT, "32.8'"},
             Case{TELEM_FRSKY, TELEM_FRSKY_TEMP1, 25, F, "77F"},
             Case{TELEM_FRSKY, TELEM_FRSKY_TEMP1, 0, F, "0F"},
             Case{TELEM_FRSKY, TELEM_FRSKY_TEMP1, -40, F, "-40F"},
             Case{TELEM_FRSKY, 24, 77, 0, ""},
             Case{TELEM_DSM, TELEM_DSM_TEMP, 25, F, "77F"},
             Case{TELEM_DSM, TELEM_DSM_TEMP, 25, 0, "25C"},
             Case{TELEM_DSM, TELEM_DSM_BTCAP_T, 250, F, "77.0F"},
             Case{TELEM_DSM, TELEM_DSM_BTCAP_T, 250, 0, "25.0C"},
             Case{TELEM_DSM, TELEM_DSM_AMPS, 100, 0, "19.6A"},
             Case{TELEM_DSM, TELEM_DSM_ALT, 1234, FT, "404'"},
             Case{TELEM_DSM, TELEM_DSM_PBOX_AV1, 1, 0, "On"},
             Case{TELEM_DSM, TELEM_DSM_PBOX_AC2, 0, 0, "Off"},
             Case{TELEM_DSM, TELEM_DSM_JC_STAT, 11, 0, "RUN"},
             Case{TELEM_DSM, TELEM_DSM_JC_STAT, 0x12, 0, "ACCELERATION DELAY"},
             Case{TELEM_DSM, TELEM_DSM_JC_STAT, 0x112, 0, "ACCELERATION DELAY"},
             Case{TELEM_DSM, TELEM_DSM_JC_STAT, 0x30, 0, ""},
             Case{TELEM_DSM, TELEM_DSM_JC_OFF, 0x15, 0, "MANUAL OFF"},
             Case{TELEM_DSM, TELEM_DSM_JC_OFF, 0x1D, 0, "MAX OFF CONDITION"},
             Case{TELEM_DSM, TELEM_DSM_JC_OFF, 0x30, 0, ""},
             Case{TELEM_QOVI, TELEM_QOVI_TEMP1, 45, 0, "25C"},
             Case{TELEM_QOVI, TELEM_QOVI_TEMP1, 255, 0, "0C"},
             Case{TELEM_QOVI, TELEM_QOVI_VOLT1, 0x7FFF, 0, "0V"},
             Case{TELEM_QOVI, TELEM_QOVI_VOLT1, 123, 0, "12.3V"},
             Case{TELEM_QOVI, TELEM_QOVI_RPM1, 4500, 0, "4500"},
             Case{TELEM_QOVI, 10, 5, 0, ""},
         }) {
        // Set anew for each row, so that a Fahrenheit or feet row does not change the unit of the
        // next one.
        Transmitter.telem_units = c.units;
        EXPECT_EQ(text(c.kind, c.id, c.raw), c.text) << "kind " << c.kind << " id " << c.id << " raw " << c.raw;
    }
}

TEST_F(TelemetryTest, GpsTexts)
{
    char buf[TELEM_STR_LEN];
    // Positions are in thousandths of an arc second, 3600000 to the degree, and the sign becomes
    // the letter S or W.
    Telemetry.gps.latitude = -1800000;  // half a degree south
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_LAT), "S   0\xc2\xb0 30' 00.000\"");
    // 45 degrees, 7 minutes and 5123 thousandths of a second; minutes and seconds are padded with
    // zeros, degrees with spaces.
    Telemetry.gps.longitude = 45 * 3600000 + 7 * 60000 + 5123;
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_LONG), "E  45\xc2\xb0 07' 05.123\"");
    // The ByValue call formats the number it is handed, here a single thousandth of a second west,
    // and not the stored longitude.
    EXPECT_STREQ(TELEMETRY_GetValueStrByValue(buf, TELEM_GPS_LONG, -1), "W   0\xc2\xb0 00' 00.001\"");
    // Altitude is in millimetres, and the three decimals keep all of it. The sign has to survive
    // when the whole metres are 0, as -500 shows.
    Telemetry.gps.altitude = 1234567;
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_ALT), " 1234.567m");
    EXPECT_STREQ(TELEMETRY_GetValueStrByValue(buf, TELEM_GPS_ALT, -500), "-0.500m");
    // Velocity is in millimetres per second: 10000 is 10 m/s, and 10 * 3.6 = 36 km/h.
    Telemetry.gps.velocity = 10000;
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_SPEED), "36.000km/h");
    Telemetry.gps.time = TELEMETRY_PackTime(2024, 5, 17, 9, 4, 59);
    EXPECT_STREQ(TELEMETRY_GetValueStrByValue(buf, TELEM_GPS_TIME, 0), " 9:04:59 2024-05-17")
        << "the time text always shows the current time";
    // Heading is in tenths of a degree.
    Telemetry.gps.heading = 905;
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_HEADING), "90.5");
    Telemetry.gps.satcount = 7;
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_SATCOUNT), "7");

    // The feet setting switches altitude and speed together, while the stored values stay metric.
    // The expected 4049.379 is 1234.567 * 3.28 with the rest cut, and 22.370 is 10 m/s * 2.237, so
    // a more exact factor would change these texts.
    Transmitter.telem_units = TELEMUNIT_FEET;
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_ALT), " 4049.379ft");
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_GPS_SPEED), "22.370mph");
}

TEST_F(TelemetryTest, NamesAndRanges)
{
    // min and max are in the raw unit of the value, before any scaling for display.
    struct Case {
        int kind;
        unsigned id;
        const char *name, *short_name;
        int32_t min, max;
    };
    // An id without a long name gives an empty string for QOVI and DSM, but "FrST" plus the id for
    // FrSky, as with 24. GPS ids have a short name under each kind. Where no range is defined, as
    // for Jc.Stat with its status texts, both limits are 0.
    for (const Case &c : {
             Case{TELEM_QOVI, 0, "", "None", 0, 0},
             Case{TELEM_QOVI, TELEM_QOVI_VOLT2, "TelemV2", "Volt2", 2, 999},
             Case{TELEM_QOVI, TELEM_QOVI_TEMP4, "TelemT4", "Temp4", -20, 220},
             Case{TELEM_QOVI, TELEM_QOVI_RPM2, "TelemRPM2", "RPM2", 120, 30600},
             Case{TELEM_QOVI, 10, "", "", 0, 0},
             Case{TELEM_QOVI, TELEM_GPS_LAT, "", "Latitude", 0, 0},
             Case{TELEM_FRSKY, 0, "None", "None", 0, 0},
             Case{TELEM_FRSKY, TELEM_FRSKY_RSSI, "TelemRSSI", "RSSI", 0, 60000},
             Case{TELEM_FRSKY, TELEM_FRSKY_VOLTA, "TelemVAmp", "VoltA", 0, 4800},
             Case{TELEM_FRSKY, TELEM_FRSKY_CELL6, "C6", "C6", 0, 500},
             Case{TELEM_FRSKY, TELEM_FRSKY_LRSSI, "LRSSI", "LRSSI", -200, -10},
             Case{TELEM_FRSKY, TELEM_FRSKY_VSI, "VSI", "VSI", -500000, 500000},
             Case{TELEM_FRSKY, 24, "FrST24", "FrST24", 0, 0},
             Case{TELEM_FRSKY, TELEM_GPS_SATCOUNT, "FrST65", "SatCount", 0, 0},
             Case{TELEM_DSM, 0, "", "None", 0, 0},
             Case{TELEM_DSM, TELEM_DSM_FADESR, "FadesR", "FadesR", 0, 999},
             Case{TELEM_DSM, TELEM_DSM_VOLT1, "Volt1", "RxV", 0, 800},
             Case{TELEM_DSM, TELEM_DSM_VOLT2, "Volt2", "Bat", 0, 6000},
             Case{TELEM_DSM, TELEM_DSM_G_X, "g -> X", "g -> X", -4000, 4000},
             Case{TELEM_DSM, TELEM_DSM_JC_STAT, "Jc.Stat", "Jc.Stat", 0, 0},
             Case{TELEM_DSM, TELEM_DSM_VAR_CR1, "Var.CR1", "Var.CR1", 0, 25},
             Case{TELEM_DSM, TELEM_DSM_VAR_CR6, "Var.CR6", "Var.CR6", 0, 250},
             Case{TELEM_DSM, TELEM_DSM_ESC_A2, "ESC.A2", "ESC.A2", 0, 254},
             Case{TELEM_DSM, TELEM_DSM_ESC_PWR, "ESC.PWR", "ESC.PWR", 0, 1270},
             Case{TELEM_DSM, TELEM_GPS_TIME, "", "Time", 0, 0},
         }) {
        TELEMETRY_SetType(c.kind);
        // Both name calls write to this one buffer, so each result is compared before the next
        // call overwrites it.
        char buf[TELEM_NAME_LEN];
        EXPECT_STREQ(TELEMETRY_Name(buf, c.id), c.name) << "kind " << c.kind << " id " << c.id;
        EXPECT_STREQ(TELEMETRY_ShortName(buf, c.id), c.short_name) << "kind " << c.kind << " id " << c.id;
        EXPECT_EQ(TELEMETRY_GetMinValue(c.id), c.min) << "kind " << c.kind << " id " << c.id;
        EXPECT_EQ(TELEMETRY_GetMaxValue(c.id), c.max) << "kind " << c.kind << " id " << c.id;
    }
}

TEST_F(TelemetryTest, ValuesCountAsUpdatedForFiveToTenSeconds)
{
    TELEMETRY_SetType(TELEM_QOVI);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_ANY_UPDATED));
    TELEMETRY_Alarm();  // opens the first window at 0
    // One ordinary value and one GPS value are marked, to show in the loop that both kinds of id
    // age alike and that TELEM_ANY_UPDATED follows them.
    TELEMETRY_SetUpdated(TELEM_QOVI_RPM1);
    TELEMETRY_SetUpdated(TELEM_GPS_SATCOUNT);
    uint32_t last_seen = 0;
    // 200 steps of 100 ms cover 20 s. The marks are set at 0, outlast the window change at 5 s and
    // go with the one at 10 s, so 9900 is the last step that sees them. A value marked at 4.9 s
    // would go at 10 s too, after 5.1 s; hence five to ten seconds.
    for (int step = 0; step < 200; step++) {
        VCLOCK_Advance(100);
        TELEMETRY_Alarm();
        if (TELEMETRY_IsUpdated(TELEM_QOVI_RPM1))
            last_seen = CLOCK_getms();
        EXPECT_EQ(TELEMETRY_IsUpdated(TELEM_QOVI_RPM1), TELEMETRY_IsUpdated(TELEM_GPS_SATCOUNT));
        EXPECT_EQ(TELEMETRY_IsUpdated(TELEM_QOVI_RPM1), TELEMETRY_IsUpdated(TELEM_ANY_UPDATED));
    }
    EXPECT_EQ(last_seen, 9900u) << "set in the window 0-5 s, gone when the window at 10 s opens";
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_QOVI_VOLT1));
}

// Alarm 0 watches QOVI "Volt1"; the value keeps arriving unless told otherwise.
class TelemetryAlarmTest : public TelemetryTest {
  protected:
    void SetUp() override
    {
        // The base set-up has to come first: it clears the model and would wipe the alarm
        // configured below.
        TelemetryTest::SetUp();
        TELEMETRY_SetType(TELEM_QOVI);
        Model.telem_alarm_src[0] = TELEM_QOVI_VOLT1;
        Model.telem_alarm_value[0] = 500;
        // played is static and would otherwise still hold the sounds of the previous test.
        played.clear();
        MUSIC_SetObserver([](uint16_t m) { played.emplace_back(CLOCK_getms(), m); });
    }
    // Without this the observer would go on recording sounds in tests that do not expect it.
    void TearDown() override { MUSIC_SetObserver(nullptr); }
    // ms of main-loop steps with the value v arriving (or not).
    void run(uint32_t ms, int32_t v, bool arriving = true)
    {
        // The clock moves first, then the value arrives, then the alarms are looked at, so a sound
        // carries the time at the end of its step. Time passes in whole steps: 250 ms would take
        // three of them. When nothing arrives, the last value stays stored and just its update
        // mark grows old.
        for (uint32_t t = 0; t < ms; t += 100) {
            VCLOCK_Advance(100);
            if (arriving) {
                Telemetry.value[TELEM_QOVI_VOLT1] = v;
                TELEMETRY_SetUpdated(TELEM_QOVI_VOLT1);
            }
            TELEMETRY_Alarm();
        }
    }
    // Static, so that the observer, a lambda without captures, can reach it.
    static inline std::vector<std::pair<uint32_t, uint16_t>> played;
};

TEST_F(TelemetryAlarmTest, AboveThresholdBecomesActiveAtItsCheckAndRepeatsEveryTwoSeconds)
{
    run(3000, 500);
    EXPECT_TRUE(played.empty()) << "500 is not above 500";
    run(600, 501);
    EXPECT_TRUE(TELEMETRY_HasAlarm(TELEM_QOVI_VOLT1));
    run(5400, 501);
    // Checks fall on multiples of 600 ms. After the sound at 3600 the check at 5400 is 1.8 s
    // later, too early, so the next sound comes at 6000. In the same way 7800 is passed over and
    // 8400 sounds.
    std::vector<std::pair<uint32_t, uint16_t>> want = {
        {3600, MUSIC_TELEMALARM1}, {6000, MUSIC_TELEMALARM1}, {8400, MUSIC_TELEMALARM1}};
    EXPECT_EQ(played, want) << "alarm 1 is looked at every 600 ms; its sound repeats once 2 s have passed";
    // Exactly one check, at 9600, sees the value back under the threshold, and that is enough to
    // end the alarm.
    run(600, 400);
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_QOVI_VOLT1));
    run(4000, 400);
    EXPECT_EQ(played.size(), 3u);
}

TEST_F(TelemetryAlarmTest, BelowAlarmFiresAtOrUnderTheThreshold)
{
    // With 1 here alarm 0 fires at or under its threshold. Equality therefore counts in this
    // direction, while the other one needs a value strictly above 500.
    Model.telem_alarm_above = 1;
    run(3000, 501);
    EXPECT_TRUE(played.empty());
    run(600, 500);
    EXPECT_TRUE(TELEMETRY_HasAlarm(TELEM_QOVI_VOLT1));
    EXPECT_EQ(played.size(), 1u);
}

TEST_F(TelemetryAlarmTest, AMuteSilencesTheEpisodeAndTheNextCrossingSoundsAgain)
{
    for (const bool below : {false, true}) {
        SCOPED_TRACE(below ? "at or below 500" : "above 500");
        Model.telem_alarm_above = below ? 1 : 0;
        // Each direction gets a healthy value, one past the threshold and one much further past
        // it, so the same steps serve both.
        const int32_t fine = below ? 700 : 300, alarm = below ? 450 : 550, worse = below ? 50 : 1200;
        // The first round ends with the alarm active; this keeps it from leaking into the second.
        TELEMETRY_ResetAlarm(0);
        // 1200 ms always holds two checks of alarm 0, whatever point of the 600 ms rhythm the
        // clock has reached.
        run(1200, fine);
        played.clear();
        run(1200, alarm);
        ASSERT_TRUE(TELEMETRY_HasAlarm(TELEM_QOVI_VOLT1));
        TELEMETRY_MuteAlarm();
        EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_QOVI_VOLT1)) << "a muted alarm is not highlighted";
        // Counted after the mute, so sounds from before it do not matter; from here on the number
        // must stand still.
        const size_t before = played.size();
        // Six seconds would be enough for several repeats of an alarm that is not muted.
        run(6000, alarm);
        run(6000, worse);
        EXPECT_EQ(played.size(), before) << "silent for the rest of the episode, however far it goes";
        // The return to a healthy value is what ends the mute, so the crossing that follows is a
        // new episode.
        run(10000, fine);
        EXPECT_EQ(played.size(), before) << "the condition cleared: nothing sounds at a healthy value";
        run(1200, alarm);
        EXPECT_TRUE(TELEMETRY_HasAlarm(TELEM_QOVI_VOLT1));
        EXPECT_GT(played.size(), before) << "a new crossing sounds again";
    }
    // The alarm is active at this point, and the reset has to clear it at once, without a further
    // check.
    TELEMETRY_ResetAlarm(0);
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_QOVI_VOLT1));
}

TEST_F(TelemetryAlarmTest, StaleValueResetsTheAlarmWithinTenSeconds)
{
    run(1200, 900);
    ASSERT_TRUE(TELEMETRY_HasAlarm(TELEM_QOVI_VOLT1));
    // 900 is still stored and still above 500; the alarm goes because the value no longer counts
    // as updated, which takes ten seconds at most.
    run(10000, 900, false);
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_QOVI_VOLT1));
    size_t n = played.size();
    // Twenty more seconds show that the old 900 does not start the alarm again.
    run(20000, 900, false);
    EXPECT_EQ(played.size(), n) << "stays silent";
}
}  // namespace

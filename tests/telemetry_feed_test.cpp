// The desk receiver: values by name in the unit the main page shows come out
// of the telemetry store as that text, are delivered again until stopped,
// and go stale afterwards (the alarm they raised falls silent).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/telemetry.h"
#include "common/telemetry_feed.h"
#include "config/tx.h"
#include "support/test_support.h"
#include "support/tone_analysis.h"

namespace {
class TelemetryFeed : public ::testing::Test {
  protected:
    void SetUp() override
    {
        memset(&Telemetry, 0, sizeof(Telemetry));
        Transmitter.telem_units = 0;
        TELEMFEED_Reset();
    }
    void TearDown() override
    {
        TELEMFEED_Reset();
        Transmitter.telem_units = 0;
    }
    static std::string shown(unsigned id)
    {
        char buf[TELEM_STR_LEN];
        return TELEMETRY_GetValueStr(buf, id);
    }
};

TEST_F(TelemetryFeed, ValuesComeBackAsTheTextTheyWereGivenIn)
{
    struct Case {
        int kind;
        uint8_t units;
        const char *name, *value, *text;
    };
    const Case cases[] = {
        {TELEM_FRSKY, 0, "Volt1", "12.34", "12.3V"},  // the page shows three digits
        {TELEM_FRSKY, 0, "TelemV1", "1.23V", "1.23V"},
        {TELEM_FRSKY, 0, "volt2", "0", "0V"},
        {TELEM_FRSKY, 0, "LRSSI", "-95", "-95d"},
        {TELEM_FRSKY, 0, "Temp1", "-12", "-12C"},
        {TELEM_FRSKY, TELEMUNIT_FAREN, "Temp1", "77", "77F"},
        {TELEM_FRSKY, 0, "Alt", "123.45", "123m"},
        {TELEM_FRSKY, TELEMUNIT_FEET, "Alt", "328", "328'"},
        {TELEM_QOVI, 0, "Temp1", "25", "25C"},
        {TELEM_QOVI, 0, "RPM2", "3000", "3000"},
        {TELEM_DSM, TELEMUNIT_FAREN, "Temp", "77F", "77F"},
        {TELEM_DSM, TELEMUNIT_FAREN, "BtCap.T", "77.0", "77.0F"},
        {TELEM_DSM, 0, "RxV", "5.5", "5.50V"},
        {TELEM_DSM, 0, "Amps", "-10.0", "-10.0A"},
        {TELEM_DSM, 0, "PboxAV1", "on", "On"},
        {TELEM_DSM, 0, "Jc.Stat", "RUN", "RUN"},
        {TELEM_DSM, 0, "Jc.Stat", "17", "MAIN F START"},  // an index past 15: sent in BCD
        {TELEM_DSM, 0, "Jc.Stat", "0", "OFF"},
        {TELEM_DSM, 0, "Jc.Off", "over rpm", "OVER RPM"},
        {TELEM_DSM, 0, "Latitude", "-0.5", "S   0\xc2\xb0 30' 00.000\""},
        {TELEM_DSM, 0, "Longitude", "7.25 E", "E   7\xc2\xb0 15' 00.000\""},
        {TELEM_DSM, 0, "Altitude", "12.5m", " 12.500m"},
        {TELEM_DSM, TELEMUNIT_FEET, "Altitude", "328", " 328.000ft"},
        {TELEM_DSM, 0, "Speed", "36", "36.000km/h"},
        {TELEM_DSM, 0, "Time", "12:34:56 2024-05-17", "12:34:56 2024-05-17"},
        {TELEM_DSM, 0, "Heading", "12.3", "12.3"},
        {TELEM_DSM, 0, "Heading", "123.4", "123"},  // three digits, as the page shows them
        {TELEM_DSM, 0, "SatCount", "9", "9"},
    };
    for (const Case &c : cases) {
        TELEMETRY_SetType(c.kind);
        Transmitter.telem_units = c.units;
        ASSERT_EQ(TELEMFEED_Set(c.name, c.value), FeedResult::Ok) << c.name << " " << c.value;
        const int id = TELEMFEED_FindId(c.name);
        EXPECT_EQ(shown(id), c.text) << c.name << " " << c.value;
        EXPECT_TRUE(TELEMETRY_IsUpdated(id)) << c.name;
    }
    // The raw values are those a receiver sends.
    TELEMETRY_SetType(TELEM_QOVI);
    Transmitter.telem_units = 0;
    ASSERT_EQ(TELEMFEED_Set("Temp2", "25"), FeedResult::Ok);
    EXPECT_EQ(Telemetry.value[TELEM_QOVI_TEMP2], 45);
    TELEMETRY_SetType(TELEM_DSM);
    ASSERT_EQ(TELEMFEED_Set("Jc.Stat", "MAIN F START"), FeedResult::Ok);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JC_STAT], 0x17);
    ASSERT_EQ(TELEMFEED_Set("Time", "01:02:03"), FeedResult::Ok);
    EXPECT_EQ(Telemetry.gps.time, TELEMETRY_PackTime(2024, 5, 17, 1, 2, 3)) << "a time alone keeps the date";
}

TEST_F(TelemetryFeed, UnknownNamesAndBadValuesStoreNothing)
{
    struct Case {
        int kind;
        const char *name, *value;
        FeedResult want;
    };
    const Case cases[] = {
        {TELEM_FRSKY, "Volt9", "1", FeedResult::UnknownName},
        {TELEM_FRSKY, "RxV", "1", FeedResult::UnknownName},  // a DSM name
        {TELEM_FRSKY, "", "1", FeedResult::UnknownName},
        {TELEM_FRSKY, "Volt1", "", FeedResult::BadValue},
        {TELEM_FRSKY, "Volt1", "abc", FeedResult::BadValue},
        {TELEM_FRSKY, "Volt1", "12.3A", FeedResult::BadValue},  // not the unit shown
        {TELEM_FRSKY, "Volt1", "1.2.3", FeedResult::BadValue},
        {TELEM_FRSKY, "Volt1", "1234567890123", FeedResult::BadValue},
        {TELEM_DSM, "Temp", "40000", FeedResult::BadValue},  // beyond the 16 bits it is read as
        {TELEM_DSM, "PboxAV1", "2", FeedResult::BadValue},
        {TELEM_DSM, "Jc.Stat", "NO SUCH STATE", FeedResult::BadValue},
        {TELEM_DSM, "Jc.Stat", "21", FeedResult::BadValue},  // past the last text
        {TELEM_DSM, "Latitude", "91", FeedResult::BadValue},
        {TELEM_DSM, "Latitude", "10 E", FeedResult::BadValue},
        {TELEM_DSM, "Time", "25:00:00", FeedResult::BadValue},
        {TELEM_DSM, "Time", "12:00:00 tomorrow", FeedResult::BadValue},
    };
    for (const Case &c : cases) {
        memset(&Telemetry, 0, sizeof(Telemetry));
        TELEMETRY_SetType(c.kind);
        EXPECT_EQ(TELEMFEED_Set(c.name, c.value), c.want) << c.name << " '" << c.value << "'";
        EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_ANY_UPDATED)) << c.name;
        EXPECT_FALSE(TELEMFEED_Used()) << c.name;
    }
}

TEST_F(TelemetryFeed, DeliversAgainUntilStoppedAndDropsAnotherKindsValues)
{
    TELEMETRY_SetType(TELEM_FRSKY);
    ASSERT_EQ(TELEMFEED_Set("RSSI", "60"), FeedResult::Ok);
    ASSERT_EQ(TELEMFEED_Set("Volt1", "4.2"), FeedResult::Ok);
    EXPECT_TRUE(TELEMFEED_Used());

    // A protocol reload zero-fills the record; the next delivery restores it.
    memset(Telemetry.value, 0, sizeof(Telemetry.value));
    memset(Telemetry.updated, 0, sizeof(Telemetry.updated));
    TELEMFEED_Deliver();
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 60);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 420);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_FRSKY_RSSI));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT2));

    TELEMFEED_Stop();
    memset(Telemetry.updated, 0, sizeof(Telemetry.updated));
    TELEMFEED_Deliver();
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_ANY_UPDATED)) << "stopped: nothing is sent";
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 420) << "the last values stay";
    EXPECT_TRUE(TELEMFEED_Used()) << "the host's stand-in telemetry stays silent";

    // Ids of one kind mean other values in the next: a model change drops them.
    ASSERT_EQ(TELEMFEED_Set("Volt1", "4.2"), FeedResult::Ok);
    TELEMETRY_SetType(TELEM_DSM);
    memset(&Telemetry.value, 0, sizeof(Telemetry.value));
    TELEMFEED_Deliver();
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 0);
    EXPECT_FALSE(TELEMFEED_Delivering());
}

#ifdef QOVI_EMU
// A QOVI model with an alarm on the receiver voltage: a scripted value above
// the threshold sounds it every two seconds; after the stop the value goes
// stale and the alarm falls silent for good.  The feed from time 0 silences
// the protocol's stand-in telemetry, whose random values could sound it.
// No receiver on the air: the values go straight into the store (a QOVI
// receiver would first have to catch the start's four bind slots).
TEST(TelemetryFeedHeadless, ScriptedValueSoundsTheAlarmUntilItGoesStale)
{
    const std::string dir = TEST_TempDir();
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs");
    TEST_WriteFile(dir + "/fs/models/model1.ini",
                   "name=Desk\n[radio]\nprotocol=QOVI\n[telemalarm1]\nsource=Volt1\nvalue=50\n");
    TEST_WriteFile(dir + "/run.txt", "0 telemetry Volt1 4.0\n3000 telemetry Volt1 6.0V\n10000 telemetry-stop\n");
    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs --script run.txt --until 26000 --wav out.wav --receiver off", &out, dir),
              0)
        << out;
    const std::vector<float> s = TONE_WavLeft(TEST_ReadFile(dir + "/out.wav"));
    ASSERT_GT(s.size(), 25u * 44100);
    EXPECT_FALSE(TONE_SoundBetween(s, 1.5, 3.0)) << "after the start-up melody, nothing until the value arrives";
    EXPECT_TRUE(TONE_SoundBetween(s, 3.0, 4.5)) << "the alarm sounds at its next check";
    EXPECT_TRUE(TONE_SoundBetween(s, 7.0, 9.5)) << "and again every two seconds while the value is sent";
    EXPECT_FALSE(TONE_SoundBetween(s, 21.0, 26.0)) << "stale after the stop: the alarm resets and stays silent";

    // Names belong to the model's kind: one the QOVI telemetry lacks is a script fault.
    TEST_WriteFile(dir + "/bad.txt", "# a DSM name\n500 telemetry RxV 5\n");
    EXPECT_EQ(TEST_RunEmu("--headless --fs fs --script bad.txt --until 2000", &out, dir), 2);
    EXPECT_NE(out.find("bad.txt:2: the QOVI telemetry has no value 'RxV'"), std::string::npos) << out;
    TEST_WriteFile(dir + "/bad.txt", "500 telemetry Volt1 five\n");
    EXPECT_EQ(TEST_RunEmu("--headless --fs fs --script bad.txt --until 2000", &out, dir), 2);
    EXPECT_NE(out.find("bad.txt:1: 'five' is no value of Volt1"), std::string::npos) << out;
    TEST_WriteFile(dir + "/bad.txt", "500 telemetry Volt1\n");
    EXPECT_EQ(TEST_RunEmu("--headless --fs fs --script bad.txt --until 2000", &out, dir), 2);
    EXPECT_NE(out.find("bad.txt:1: usage: telemetry <name> <value>"), std::string::npos) << out;
}
#endif
}  // namespace

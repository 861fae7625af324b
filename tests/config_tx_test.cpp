// "tx.ini" and "hardware.ini": defaults, the settings and hardware keys, the
// writer's exact format and round trip, the save-once rule and the atomic
// write keeping the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/common.h"
#include "config/config.h"
#include "config/hardware.h"
#include "config/tx.h"
#include "config_fixture.h"
#include "support/test_support.h"

namespace {
// Default enable pin of the CYRF6936 module. The pin is held as a one-bit mask, not as the number
// 12.
constexpr mcu_pin PORT_B12 = {0xBBBBBBBB, 1u << 12};

using TxFiles = InTempDir;

// The record CONFIG_LoadTx builds without any file.
struct Transmitter default_tx()
{
    struct Transmitter t;
    // The record is compared with memcmp, so padding bytes have to be zero here just as in the
    // loaded record.
    memset(&t, 0, sizeof(t));
    t.current_model = 1;
    t.mode = 2;
    t.brightness = 5;
    t.contrast = 5;
    t.volume = 10;
    t.batt_alarm = 4000;
    t.batt_critical = 3800;
    t.batt_warning_interval = 30;
    t.splash_delay = 35;
    t.has_pa = 1;
    // Both masks start with every optional input ignored: bits 15 to 19 for the switches and bits
    // 9 to 12 for the trim buttons. Hardware texts clear bits from them.
    t.ignore_src = 0xF8000;
    t.ignore_buttons = 0x1E00;
    t.module_enable[CYRF6936] = PORT_B12;
    t.autodimmer.timer = 20000;
    t.countdowntimersettings = {30000, 10000, 10000};
    return t;
}

// Compared byte for byte with the writer's output, so key order and the two-space indent in the
// calibrate and touch sections count. Section numbers start at 1 while the calibration array
// starts at 0. A change to the writer or to a default has to be repeated here.
const char DEFAULT_TX_INI[] =
    "current_model=1\nlanguage=0\nmusic_shutdown=0\nmode=2\nbrightness=5\ncontrast=5\nvolume=10\n"
    "vibration=0\npower_alarm=0\nbatt_alarm=4000\nbatt_critical=3800\nbatt_warning_interval=30\n"
    "splash_delay=35\n"
    "[calibrate1]\n  max=0\n  min=0\n  zero=0\n[calibrate2]\n  max=0\n  min=0\n  zero=0\n"
    "[calibrate3]\n  max=0\n  min=0\n  zero=0\n[calibrate4]\n  max=0\n  min=0\n  zero=0\n"
    "[touch]\n  xscale=0\n  yscale=0\n  xoffset=0\n  yoffset=0\n"
    "[autodimmer]\ntimer=20000\ndimvalue=0\n"
    "[countdowntimersettings]\nprealerttime=30000\nprealertinterval=10000\ntimeupinterval=10000\n"
    "[telemetry]\ntemp=celcius\nlength=meters\n";

// Every key away from its default; negative touch values, the unsigned
// 32-bit dimmer timer above INT_MAX.
const char CUSTOM_TX_INI[] =
    "current_model=12\nlanguage=2\nmusic_shutdown=1\nmode=4\nbrightness=9\ncontrast=3\nvolume=0\n"
    "vibration=1\npower_alarm=15\nbatt_alarm=7450\nbatt_critical=6600\nbatt_warning_interval=60\n"
    "splash_delay=0\n"
    "[calibrate1]\n  max=4095\n  min=1\n  zero=2048\n[calibrate2]\n  max=4000\n  min=100\n  zero=2000\n"
    "[calibrate3]\n  max=3999\n  min=99\n  zero=1999\n[calibrate4]\n  max=65535\n  min=0\n  zero=32768\n"
    "[touch]\n  xscale=-123\n  yscale=456\n  xoffset=-7\n  yoffset=2147483647\n"
    "[autodimmer]\ntimer=3000000000\ndimvalue=2\n"
    "[countdowntimersettings]\nprealerttime=0\nprealertinterval=65535\ntimeupinterval=500\n"
    "[telemetry]\ntemp=farenheit\nlength=feet\n";

TEST_F(TxFiles, NoFilesGiveExactlyTheDefaultsAndNoSave)
{
    // The pattern makes a field that the loader forgets visible: it would keep 0xA5 bytes and fail
    // the memcmp, whereas the zeros from SetUp could pass for a default.
    memset(&Transmitter, 0xA5, sizeof(Transmitter));  // every byte must be set by the loader
    CONFIG_LoadTx();
    struct Transmitter expect = default_tx();
    EXPECT_EQ(memcmp(&Transmitter, &expect, sizeof(expect)), 0);
    // Loading counts as the saved state, so unchanged defaults do not create a file.
    CONFIG_SaveTxIfNeeded();
    EXPECT_FALSE(exists("tx.ini"));
}

TEST_F(TxFiles, WriterFormatAndRoundTrip)
{
    CONFIG_LoadTx();
    CONFIG_WriteTx();
    EXPECT_EQ(TEST_ReadFile("tx.ini"), DEFAULT_TX_INI);

    write("tx.ini", CUSTOM_TX_INI);
    CONFIG_LoadTx();
    EXPECT_EQ(Transmitter.current_model, 12);
    EXPECT_EQ(Transmitter.touch.xscale, -123);
    EXPECT_EQ(Transmitter.touch.yoffset, INT_MAX);
    EXPECT_EQ(Transmitter.autodimmer.timer, 3000000000u);
    // Section [calibrate4] fills index 3. The value is the largest that 16 unsigned bits hold, so
    // a signed field would fail here.
    EXPECT_EQ(Transmitter.calibration[3].max, 65535);
    EXPECT_EQ(Transmitter.telem_units, TELEMUNIT_FAREN | TELEMUNIT_FEET);
    CONFIG_WriteTx();
    EXPECT_EQ(TEST_ReadFile("tx.ini"), CUSTOM_TX_INI);
    // A second pass through loader and writer must reproduce the same text, which shows that no
    // value drifts from one save to the next.
    CONFIG_LoadTx();
    CONFIG_WriteTx();
    EXPECT_EQ(TEST_ReadFile("tx.ini"), CUSTOM_TX_INI);
    // The writer works through this temporary name, and nothing of it may remain after a
    // successful write.
    EXPECT_FALSE(exists("tx.ini.tmp"));
}

TEST_F(TxFiles, SettingsKeyEdgeCases)
{
    struct Case {
        const char *what;
        const char *ini;
        // Each function changes just the fields that differ from the defaults; an empty one says
        // that the whole file has no effect.
        void (*expect)(struct Transmitter *t);  // turns the defaults into the expected record
    };
    const Case cases[] = {
        {"unit words: case-insensitive, the file's own spelling only", "[telemetry]\ntemp=FARENHEIT\nlength=Feet\n",
         [](struct Transmitter *t) { t->telem_units = 0xC0; }},
        {"correctly spelled Fahrenheit means Celsius", "[Telemetry]\ntemp=fahrenheit\nlength=metres\n",
         [](struct Transmitter *) {}},
        {"values truncated to the field's width", "brightness=300\nbatt_alarm=70000\nmode=-1\n",
         [](struct Transmitter *t) {
             // Values wrap instead of saturating: 300 - 256 = 44 in 8 bits, 70000 - 65536 = 4464
             // in 16 bits, and -1 sets all 32 bits of mode.
             t->brightness = 44;
             t->batt_alarm = 4464;
             t->mode = 0xFFFFFFFF;
         }},
        {"calibrate sections: 5 ignored, 0, -1, none and junk rejected",
         "[calibrate5]\nmax=1\n[calibrate0]\nmax=2\n[calibrate-1]\nmax=3\n[calibrate]\nmax=4\n"
         "[calibrateX]\nmax=5\n[CALIBRATE2]\nZERO=6\nbogus=7\n",
         [](struct Transmitter *t) { t->calibration[1].zero = 6; }},
        {"unknown keys and sections skipped, the rest applied",
         "bogus=1\nvolume=3\n[touch]\nzscale=1\nxscale=9\n[nowhere]\nvolume=1\n[AutoDimmer]\nDimValue=4\n",
         [](struct Transmitter *t) {
             // volume stays 3 although [nowhere] sets it to 1: a key in an unknown section must
             // not fall through to the setting of the same name outside any section.
             t->volume = 3;
             t->touch.xscale = 9;
             t->autodimmer.dimvalue = 4;
         }},
        {"hardware keys in the settings file are not applied", "has_pa=3\ntxid=55\n[modules]\nforce=1\n",
         [](struct Transmitter *) {}},
        // Model 0 is the reset defaults, never the user's: these are model 1.
        {"current model 0", "current_model=0\n", [](struct Transmitter *) {}},
        {"current model 256, cut to 0", "current_model=256\n", [](struct Transmitter *) {}},
        {"current model not a number", "current_model=abc\n", [](struct Transmitter *) {}},
        {"current model 255", "current_model=255\n", [](struct Transmitter *t) { t->current_model = 255; }},
    };
    for (const Case &c : cases) {
        write("tx.ini", c.ini);
        // Every load starts again from the defaults, so nothing carries over from the previous
        // case.
        CONFIG_LoadTx();
        struct Transmitter expect = default_tx();
        c.expect(&expect);
        // Comparing the whole record also catches a key that is stored in the wrong field.
        EXPECT_EQ(memcmp(&Transmitter, &expect, sizeof(expect)), 0) << c.what;
    }
}

TEST_F(TxFiles, ChangedSettingIsSavedOnce)
{
    CONFIG_LoadTx();
    Transmitter.brightness = 8;
    CONFIG_SaveTxIfNeeded();
    ASSERT_TRUE(exists("tx.ini"));
    // Removing the file makes a second write visible: if the next call saved again, tx.ini would
    // be back.
    std::filesystem::remove("tx.ini");
    CONFIG_SaveTxIfNeeded();
    EXPECT_FALSE(exists("tx.ini"));

    CONFIG_LoadTx();  // the file now holds brightness 8
    // No tx.ini exists at this point, because the one just written was removed, so the load gives
    // the default of 5.
    EXPECT_EQ(Transmitter.brightness, 5);
    Transmitter.brightness = 8;
    CONFIG_SaveTxIfNeeded();
    CONFIG_LoadTx();
    EXPECT_EQ(Transmitter.brightness, 8);
    CONFIG_SaveTxIfNeeded();  // loading refreshed the fingerprint
    std::filesystem::remove("tx.ini");
    CONFIG_SaveTxIfNeeded();
    EXPECT_FALSE(exists("tx.ini"));
}

TEST_F(TxFiles, FailedWriteKeepsTheOldFile)
{
    write("tx.ini", CUSTOM_TX_INI);
    CONFIG_LoadTx();
    // Differs from the loaded value 0, so a save is due.
    Transmitter.volume = 7;
    // The temporary file cannot be created where a directory stands.
    std::filesystem::create_directory("tx.ini.tmp");
    // The failure is reported on standard output, which is captured to count the messages.
    testing::internal::CaptureStdout();
    CONFIG_SaveTxIfNeeded();
    CONFIG_SaveTxIfNeeded();  // no second attempt until the settings change again
    std::string out = testing::internal::GetCapturedStdout();
    // The new text goes to the temporary file first, so a failure there leaves tx.ini untouched.
    EXPECT_EQ(TEST_ReadFile("tx.ini"), CUSTOM_TX_INI);
    // One newline for two calls: the first attempt prints a single line, and the second neither
    // tries nor prints.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("tx.ini"), std::string::npos) << out;

    std::filesystem::remove("tx.ini.tmp");
    // A value other than the failed 7 changes the fingerprint again, which allows the next
    // attempt. It succeeds now that the directory is out of the way.
    Transmitter.volume = 6;
    CONFIG_SaveTxIfNeeded();
    CONFIG_LoadTx();
    EXPECT_EQ(Transmitter.volume, 6);
}

TEST_F(TxFiles, HardwareFile)
{
    write("hardware.ini",
          "extra-switches=2x2\nextra-buttons=trim-left-both\nenable-haptic=1\ntxid=1A2B\nunknown-key=1\n"
          "[modules]\nforce=1\nenable-CC2500=A4\nHAS_PA-cc2500=1\nhas_pa-CYRF6936=0\nconfig-NRF24l01=1ff\n"
          "enable_a7105=g15\nenable-NRF24l01=F1a\n");
    CONFIG_LoadTx();
    // "2x2" clears four of the five switch bits of 0xF8000 and leaves bit 17. "trim-left-both"
    // clears 0x600 from 0x1E00, which leaves 0x1800.
    EXPECT_EQ(Transmitter.ignore_src, 0x20000u);
    EXPECT_EQ(Transmitter.ignore_buttons, 0x1800u);
    EXPECT_EQ(Transmitter.extra_hardware, VIBRATING_MOTOR | FORCE_MODULES);
    EXPECT_EQ(Transmitter.txid, 0x1A2Bu);
    // The default bit of CYRF6936 is cleared by the value 0 and the bit of CC2500 is set by 1. Key
    // names match in either case, as HAS_PA and has_pa show.
    EXPECT_EQ(Transmitter.has_pa, 1u << CC2500);
    // The value is read as hexadecimal, and 0x1FF is cut to its low 8 bits.
    EXPECT_EQ(Transmitter.module_config[NRF24L01], 0xFF);
    // Indexed by module number, so the order has to follow the module list. A4 becomes the mask 1
    // << 4 = 16 and g15 becomes 1 << 15. After the letter F the digits are taken as a hexadecimal
    // value instead of a pin number, so F1a gives 0x1A. CYRF6936 has no enable line in this file
    // and keeps its default.
    const mcu_pin expect_pins[] = {PORT_B12, {0xABCDEFAB, 1u << 15}, {0xAAAAAAAA, 16}, {0xFFFFFFFF, 0x1A}, {0, 0}};
    for (int m = 0; m < TX_MODULE_LAST; m++) {
        EXPECT_EQ(Transmitter.module_enable[m].port, expect_pins[m].port) << MODULE_NAME[m];
        EXPECT_EQ(Transmitter.module_enable[m].pin, expect_pins[m].pin) << MODULE_NAME[m];
    }
    // Hardware fields count in the fingerprint but are never written.
    CONFIG_SaveTxIfNeeded();
    EXPECT_FALSE(exists("tx.ini"));
    CONFIG_WriteTx();
    EXPECT_EQ(TEST_ReadFile("tx.ini"), DEFAULT_TX_INI);
}

TEST_F(TxFiles, HardwareRejectionsAndInvalidPins)
{
    struct Case {
        const char *ini;
        int result;  // first rejected line
    };
    const Case cases[] = {
        {"anything=1\n[modules]\nenable-CYRF6936=B3\n", 0},
        {"[modules]\nenable-CYRF6936=H3\n", 2},   // no such port: pin unchanged
        {"[modules]\nenable-CYRF6936=B16\n", 2},  // pin number above 15
        {"[modules]\nenable-CYRF6936=\n", 2},     // no text
        {"[modules]\nenable-CYRF69=B3\n", 2},     // unknown module
        {"[modules]\nenable\n", 2},               // malformed
        {"[modules]\nspeed-CYRF6936=1\nforce=0\n", 2},
        {"[other]\nforce=1\n", 2},
        {"[modules]\nenable-MultiMod=B3\n", 2},  // not one of the four chip modules
    };
    for (const Case &c : cases) {
        write("hardware.ini", c.ini);
        CONFIG_LoadTx();
        // CONFIG_LoadTx has already applied hardware.ini, so the pin is set back by hand. The
        // checks below then show the effect of the direct CONFIG_LoadHardware call alone.
        Transmitter.module_enable[CYRF6936] = PORT_B12;
        EXPECT_EQ(CONFIG_LoadHardware(), c.result) << c.ini;
        bool applied = c.result == 0;
        // The accepted row moves the pin to B3, mask 1 << 3; after a rejected one the old mask 1
        // << 12 must still be there.
        EXPECT_EQ(Transmitter.module_enable[CYRF6936].pin, applied ? 1u << 3 : 1u << 12) << c.ini;
    }
    std::filesystem::remove("hardware.ini");
    EXPECT_EQ(CONFIG_LoadHardware(), -1);
}

TEST_F(TxFiles, ShippedFileSystem)
{
    const std::string root = std::string(QOVI_SOURCE_DIR) + "/filesystem/qovi6";
    EXPECT_FALSE(std::filesystem::exists(root + "/tx.ini"));  // the defaults stand until the first save
    // Copies the shipped hardware.ini into the test's directory, so the loader reads the real
    // content while anything it writes stays out of the source tree.
    write("hardware.ini", TEST_ReadFile(root + "/hardware.ini"));
    CONFIG_LoadTx();
    EXPECT_EQ(CONFIG_LoadHardware(), 0);
    EXPECT_EQ(Transmitter.module_enable[CYRF6936].port, PORT_B12.port);
    EXPECT_EQ(Transmitter.module_enable[CYRF6936].pin, PORT_B12.pin);
    EXPECT_EQ(Transmitter.has_pa, 1u << CYRF6936);
    EXPECT_EQ(Transmitter.ignore_src, 0xF8000u);
    EXPECT_EQ(Transmitter.ignore_buttons, 0x1E00u);
    // The second hardware load gives the same values as the one inside CONFIG_LoadTx. The
    // fingerprint therefore still matches and nothing is written.
    CONFIG_SaveTxIfNeeded();
    EXPECT_FALSE(exists("tx.ini"));
}

// Calls the two parsers directly, without any file. Several texts in one row add up, in order.
TEST(HardwareCfg, SwitchAndButtonTexts)
{
    struct Case {
        std::vector<const char *> texts;
        uint32_t ignore_src;
        uint32_t ignore_buttons;
    };
    // Each trim text clears its own bits: "trim-left-down" removes 0x200 and "trim-right-up"
    // 0x1000, so 0x1E00 becomes 0xC00. "trim-none" sets all four again, even after "trim-all". A
    // text in the wrong case is unknown and changes nothing.
    const Case cases[] = {
        {{""}, 0xF8000, 0x1E00},
        {{"2x2"}, 0x20000, 0x1E00},
        {{"3x1"}, 0xC0000, 0x1E00},
        {{"2X2"}, 0xF8000, 0x1E00},  // exact comparison
        {{"trim-left-up", "trim-right-both"}, 0xF8000, 0x200},
        {{"trim-left-down", "trim-right-up"}, 0xF8000, 0xC00},
        {{"trim-right-down"}, 0xF8000, 0x1600},
        {{"trim-all", "trim-none"}, 0xF8000, 0x1E00},
        {{"trim-all"}, 0xF8000, 0},
        {{"Trim-All"}, 0xF8000, 0x1E00},
    };
    for (const Case &c : cases) {
        // The masks accumulate over calls, and the empty text sets both back to ignoring
        // everything, so each row starts from the same state.
        CHAN_SetSwitchCfg("");
        CHAN_SetButtonCfg("");
        for (const char *t : c.texts) {
            // Switch texts are passed to the button parser as well, which must leave its mask
            // alone: the "2x2" row still expects 0x1E00.
            CHAN_SetButtonCfg(t);
            if (t[0] != 't' && t[0] != 'T')
                CHAN_SetSwitchCfg(t);
        }
        EXPECT_EQ(Transmitter.ignore_src, c.ignore_src) << c.texts[0];
        EXPECT_EQ(Transmitter.ignore_buttons, c.ignore_buttons) << c.texts[0];
    }
    // No fixture surrounds this test, so it clears the shared record itself for the tests that
    // follow.
    memset(&Transmitter, 0, sizeof(Transmitter));
}
}  // namespace

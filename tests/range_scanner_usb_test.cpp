// The range test, scanner and USB pages as a user meets them: the power the
// radio is set to (in the radio trace's register writes), the band scan
// computed from what the chip answers (a stand-in chip on the bus), the
// model's protocol stopped and restarted around it, and the USB page's
// hand-over of the file system.
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/tx.h"
#include "emu/radio.h"
#include "page_fixture.h"
#include "pages/page_storage.h"
#include "protocol/interface.h"
#include "support/radio_trace.h"

namespace {
std::string label_text(GuiLabel &l)
{
    if (!(l.flags & OBJF_LIVE))
        return "";
    return l.text_cb ? l.text_cb(&l, l.data) : static_cast<const char *>(l.data);
}
std::string button_text(GuiButton &b)
{
    return (b.flags & OBJF_LIVE) && b.text_cb ? b.text_cb(&b, b.data) : "";
}

class RangeScannerUsb : public PageTest {
  protected:
    void TearDown() override
    {
        RADIO_SetChipPresent(CYRF6936, true);
        RADIO_SetResponder(nullptr);
        RADIO_CloseLog();
        VCLOCK_SetHook(nullptr);
        PageTest::TearDown();
    }
    // The transmitter menu from the main page, then Right n times.
    static void tx_menu(int rights)
    {
        tap(16, 15);
        ASSERT_EQ(PAGE_GetID(), PAGEID_TXCFG);
        for (int i = 0; i < rights; i++)
            key(BUT_RIGHT);
    }
    static void screenshot(const char *name)
    {
        if (const char *dir = getenv("QOVI_SCREENSHOTS")) {
            run(200);
            HEADLESS_WritePNG((std::string(dir) + "/" + name).c_str());
        }
    }
};

// ---- Range test ----------------------------------------------------------------------

// The levels the DSM protocol wrote to the CYRF6936's TX_CFG register
// (0x03, written as 0x83) in [from, to).  Its start-up also writes the
// register from a fixed table; windows begin after that.
std::vector<int> power_writes(const std::vector<TraceLine> &trace, uint32_t from, uint32_t to)
{
    std::vector<int> out;
    for (const TraceLine &t : trace)
        if (t.us >= from * 1000ull && t.us < to * 1000ull && t.bytes.size() == 2 && t.bytes[0] == 0x83)
            out.push_back(t.bytes[1] & 0x07);
    return out;
}

TEST_F(RangeScannerUsb, TheRangeTestLowersThePowerAndLeavingRestoresIt)
{
    // The shipped DSMX plane, at 30 mW.
    std::string model = TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/models/model1.ini");
    model.replace(model.find("tx_power=150mW"), 14, "tx_power=30mW");
    set_file("models/model1.ini", model);
    start();
    ASSERT_EQ(Model.tx_power, TXPOWER_30mW);
    const std::string trace_path = fs + "/radio.txt";
    ASSERT_TRUE(RADIO_OpenLog(trace_path.c_str()));
    run(60000);
    tx_menu(6);
    ASSERT_EQ(PAGE_GetID(), PAGEID_RANGE);
    RangePageObjs &r = gui_objs.u.range;
    EXPECT_EQ(button_text(r.button), "Start test");
    EXPECT_FALSE(live(r.text));
    const uint32_t t_start = CLOCK_getms();
    tap_centre(&r.button);
    EXPECT_EQ(Model.tx_power, TXPOWER_100uW);
    EXPECT_EQ(button_text(r.button), "Stop test");
    EXPECT_EQ(label_text(r.text), "Power reduced to 100uW from 30mW.");
    screenshot("range_test.png");
    run(60000);
    const uint32_t t_exit = CLOCK_getms();
    tap(16, 15);  // the exit icon during the test
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_EQ(Model.tx_power, TXPOWER_30mW);
    run(60000);
    ASSERT_TRUE(RADIO_CloseLog());
    const auto trace = read_trace(trace_path);
    const std::vector<int> before = power_writes(trace, 30000, t_start),
                           during = power_writes(trace, t_start + 100, t_exit),
                           after = power_writes(trace, t_exit + 100, CLOCK_getms());
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(during.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(before, std::vector<int>(before.size(), TXPOWER_30mW));
    EXPECT_EQ(during, std::vector<int>(during.size(), TXPOWER_100uW));
    EXPECT_EQ(after, std::vector<int>(after.size(), TXPOWER_30mW));
    EXPECT_FALSE(CONFIG_IsModelChanged()) << "nothing of the test is left to save";
}

TEST_F(RangeScannerUsb, StopTestAndSavingSettingsEndTheTest)
{
    start();
    tx_menu(6);
    RangePageObjs &r = gui_objs.u.range;
    tap_centre(&r.button);
    ASSERT_EQ(Model.tx_power, TXPOWER_100uW);
    tap_centre(&r.button);  // "Stop test"
    EXPECT_EQ(Model.tx_power, TXPOWER_150mW);
    EXPECT_EQ(button_text(r.button), "Start test");
    tap_centre(&r.button);
    ASSERT_EQ(Model.tx_power, TXPOWER_100uW);
    PAGE_Test();  // before settings are saved at power-off
    EXPECT_EQ(Model.tx_power, TXPOWER_150mW);
    EXPECT_EQ(PAGE_GetID(), PAGEID_RANGE);
    EXPECT_EQ(button_text(r.button), "Start test");
}

TEST_F(RangeScannerUsb, WithoutAnAmplifierOrAtTheLowestPowerNoTestIsOffered)
{
    struct Case {
        const char *what;
        const char *model;
    };
    const Case cases[] = {
        {"already at 100uW", "name=Low\n[radio]\nprotocol=DSMX\nnum_channels=6\ntx_power=100uW\n"},
        {"no amplifier (CC2500)", "name=FrSky\n[radio]\nprotocol=FrSkyX\nnum_channels=8\ntx_power=150mW\n"},
        {"no radio (PPM)", "name=PPM\n[radio]\nprotocol=PPM\nnum_channels=8\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        files.clear();
        set_file("models/model1.ini", c.model);
        start();
        const uint32_t power = Model.tx_power;
        tx_menu(6);
        ASSERT_EQ(PAGE_GetID(), PAGEID_RANGE);
        RangePageObjs &r = gui_objs.u.range;
        EXPECT_FALSE(live(r.button));
        EXPECT_EQ(label_text(r.text), "No range test possible.");
        tap(82, 52);  // where the button would be
        EXPECT_EQ(Model.tx_power, power);
        TearDown();
        SetUp();
    }
}

// The same in the emulator run from a script, powered off during the test:
// settings are saved only after the power has been put back.
TEST(RangeTestHeadless, PowerOffDuringTheTestSavesTheModelsOwnPower)
{
#ifndef QOVI_EMU
    GTEST_SKIP() << "built without the emulator";
#endif
    TEST_ScratchDir dir(nullptr, false);
    const std::string fs = dir.path + "/fs";
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", fs);
    TEST_WriteFile(fs + "/tx.ini", "splash_delay=0\n");
    const std::string model_before = TEST_ReadFile(fs + "/models/model1.ini");
    std::string script = "1000 touch 16 15\n1060 release\n";  // the transmitter menu
    for (int i = 0; i < 6; i++)
        script += std::to_string(1500 + 300 * i) + " key Right tap\n";
    script +=
        "30000 touch 82 52\n30060 release\n"  // "Start test"
        "30500 screenshot range.png\n"
        "90000 power-off\n";
    TEST_WriteFile(dir.path + "/script.txt", script);
    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs --script script.txt --until 92000 --radio-log radio.txt", &out, dir.path),
              0)
        << out;
    const auto trace = read_trace(dir.path + "/radio.txt");
    const std::vector<int> before = power_writes(trace, 20000, 30000), during = power_writes(trace, 30200, 90000);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(during.empty());
    EXPECT_EQ(before, std::vector<int>(before.size(), TXPOWER_150mW));
    EXPECT_EQ(during, std::vector<int>(during.size(), TXPOWER_100uW));
    EXPECT_EQ(TEST_ReadFile(fs + "/models/model1.ini"), model_before) << "not saved at 100uW";
    EXPECT_FALSE(TEST_ReadFile(dir.path + "/range.png").empty());
}

// ---- Scanner -----------------------------------------------------------------------------

// A stand-in CYRF6936 that counts what the scan asks of it: the writes of
// the receive configuration and the reads of the RSSI register, and those
// reads of the scan made while the chip was tuned to another channel than
// the one the page keeps the sample under; every other read loops back as
// on the bare bus.
struct FakeChip {
    uint8_t reg = 0;
    uint8_t tuned = 0xFF;                  // the channel last written to CHANNEL (0x00)
    std::map<uint8_t, int> rx_cfg_writes;  // value -> count
    int rssi_reads = 0;
    int off_channel = 0;
};
FakeChip chip;

uint8_t fake_cyrf(int module, unsigned index, uint8_t sent, bool)
{
    if (module != CYRF6936)
        return sent;
    if (index == 0) {
        chip.reg = sent;
        return sent;
    }
    if (index == 1 && chip.reg == (0x80 | 0x06))
        chip.rx_cfg_writes[sent]++;
    if (index == 1 && chip.reg == (0x80 | 0x00))
        chip.tuned = sent;
    if (index == 1 && chip.reg == 0x13) {
        chip.rssi_reads++;
        // The scan's own samples (the tick's); the set-up before it, on the
        // main thread, searches channels of its own.
        if (CLOCK_InTickContext())
            chip.off_channel += chip.tuned != pagemem.scanner.channel;
    }
    return sent;
}

TEST_F(RangeScannerUsb, TheScannerShowsTheNoiseFloorAndGivesTheRadioBack)
{
    start();
    chip = FakeChip{};
    RADIO_SetResponder(fake_cyrf);
    tx_menu(5);
    ASSERT_EQ(PAGE_GetID(), PAGEID_SCANNER);
    ScannerPageObjs &s = gui_objs.u.scanner;
    ScannerPageMem &m = pagemem.scanner;
    ASSERT_TRUE(PROTOCOL_GetState() & STATE_RUNNING);
    EXPECT_EQ(button_text(s.enable), "Turn On");
    EXPECT_EQ(button_text(s.mode), "Peak");
    EXPECT_EQ(button_text(s.attenuator), "Att.: 0dB");
    run(200);
    const auto bars_off = screen(0, 70, 320, 162);

    tap_centre(&s.enable);
    EXPECT_EQ(button_text(s.enable), "Turn Off");
    EXPECT_EQ(PROTOCOL_GetState(), 0) << "the model's protocol is stopped";
    run(9000);  // more than one sweep of the 80 channels
    EXPECT_GT(chip.rssi_reads, 20) << "the chip is asked as a receive needs it";
    EXPECT_GT(chip.rx_cfg_writes[0x4A], 3) << "low-noise amplifier on";
    EXPECT_EQ(chip.off_channel, 0) << "a sample read on another channel than the one it is kept under";
    // Peak mode: the visited channels show the largest of their samples,
    // 0-30.  A visit of 100 ms takes some 250 of them (four every 1550 us),
    // so nearly every channel shows the top of the range.
    int shown = 0, top = 0;
    for (uint8_t ch = 0; ch < SCANNER_CHANNELS; ch++) {
        EXPECT_LE(m.strength[ch], 30) << int(ch);
        shown += m.strength[ch] != 0;
        top += m.strength[ch] == 30;
        EXPECT_EQ(s.bar[ch].value_cb(s.bar[ch].data), m.strength[ch]);
    }
    EXPECT_GE(shown, 78) << "every channel but the one just stepped to";
    EXPECT_GT(top, 70);
    run(200);
    EXPECT_NE(screen(0, 70, 320, 162), bars_off) << "bars on the screen";
    screenshot("scanner_peak.png");

    // Average mode and the attenuator act on the next samples: the average
    // of samples is below their peak.
    tap_centre(&s.mode);
    tap_centre(&s.attenuator);
    EXPECT_EQ(button_text(s.mode), "Average");
    EXPECT_EQ(button_text(s.attenuator), "Att.: -20dB");
    chip.rx_cfg_writes.clear();
    run(9000);
    EXPECT_GT(chip.rx_cfg_writes[0x0A], 3);
    EXPECT_EQ(chip.rx_cfg_writes.count(0x4A), 0u);
    int sum = 0, visited = 0;
    for (uint8_t ch = 0; ch < SCANNER_CHANNELS; ch++) {
        EXPECT_LE(m.strength[ch], 30) << int(ch);
        sum += m.strength[ch];
        visited += m.strength[ch] != 0;
    }
    EXPECT_EQ(chip.off_channel, 0) << "a sample read on another channel than the one it is kept under";
    ASSERT_GT(visited, 70);
    EXPECT_LT(sum / visited, 24) << "averages, not peaks";
    screenshot("scanner_average.png");

    // Turning off starts the model's protocol again.
    tap_centre(&s.enable);
    EXPECT_EQ(button_text(s.enable), "Turn On");
    EXPECT_TRUE(PROTOCOL_GetState() & STATE_RUNNING);
    const uint8_t kept = m.strength[m.channel];
    run(1000);
    EXPECT_EQ(m.strength[m.channel], kept) << "the bars stand while not scanning";
}

TEST_F(RangeScannerUsb, OnTheBareBusTheScannerShowsTheNoiseFloor)
{
    start();
    tx_menu(5);
    ScannerPageObjs &s = gui_objs.u.scanner;
    tap_centre(&s.enable);
    run(9000);
    int shown = 0;
    for (uint8_t ch = 0; ch < SCANNER_CHANNELS; ch++)
        shown += pagemem.scanner.strength[ch] != 0;
    EXPECT_GT(shown, 15) << "the bars stand above zero where the scan has been";
    // Leaving the page while scanning restarts the model's protocol, behind
    // its safety check: with the throttle up it waits for safe inputs (the
    // safety dialog, a system dialog of its own, starts it once they are).
    stick(2, 10);
    run(100);
    tap(16, 15);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    EXPECT_FALSE(PROTOCOL_GetState() & STATE_RUNNING);
}

// Turning the scanner off, or leaving its page, with the throttle up: the
// model's protocol waits behind the safety dialog, the radio stays silent,
// and lowering the throttle closes the dialog and starts the protocol.
TEST_F(RangeScannerUsb, WithTheThrottleUpTheProtocolComesBackOnlyOnceItIsLowered)
{
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "page left" : "turned off");
        files.clear();
        start();
        const std::string trace_path = fs + "/radio.txt";
        tx_menu(5);
        ScannerPageObjs &s = gui_objs.u.scanner;
        tap_centre(&s.enable);
        run(2000);
        stick(2, 10);
        run(100);
        ASSERT_TRUE(RADIO_OpenLog(trace_path.c_str()));
        if (leave)
            tap(16, 15);
        else
            tap_centre(&s.enable);
        const uint32_t t_off = CLOCK_getms();  // the scan has stopped
        EXPECT_EQ(PAGE_GetID(), leave ? PAGEID_MAIN : PAGEID_SCANNER);
        run(1000);
        ASSERT_TRUE(PAGE_DialogVisible());
        EXPECT_STREQ(gui_objs.dialog.title, "Safety");
        EXPECT_NE(std::string(gui_objs.dialog.text_cb(&gui_objs.dialog, gui_objs.dialog.data)).find("is 100%"),
                  std::string::npos);
        EXPECT_TRUE(PROTOCOL_WaitingForSafe());
        screenshot(leave ? "scanner_left_unsafe.png" : "scanner_off_unsafe.png");
        run(2000);
        const uint32_t t_low = CLOCK_getms();
        stick(2, 0);
        run(300);
        EXPECT_FALSE(PAGE_DialogVisible()) << "closed without a button";
        EXPECT_TRUE(PROTOCOL_GetState() & STATE_RUNNING);
        if (!leave) {
            EXPECT_EQ(PAGE_GetID(), PAGEID_SCANNER);
            EXPECT_EQ(button_text(s.enable), "Turn On");
        }
        run(700);
        ASSERT_TRUE(RADIO_CloseLog());
        // The DSM start-up: the chip set up, its power register written.
        int waiting = 0, started = 0, power = 0;
        for (const TraceLine &t : read_trace(trace_path)) {
            if (t.us >= t_off * 1000ull && t.us < t_low * 1000ull)
                waiting++;
            if (t.us >= t_low * 1000ull && t.module == "CYRF6936") {
                started++;
                power += t.bytes.size() == 2 && t.bytes[0] == 0x83;
            }
        }
        EXPECT_EQ(waiting, 0) << "the radio is silent while the dialog waits";
        EXPECT_GT(started, 10) << "the model's DSM protocol starts";
        EXPECT_GT(power, 0);
        TearDown();
        SetUp();
    }
}

TEST_F(RangeScannerUsb, WithoutTheRadioChipTheScannerSaysSoAndChangesNothing)
{
    // The FrSky X model on a transmitter whose CYRF6936 does not answer.
    RADIO_SetChipPresent(CYRF6936, false);
    set_file("tx.ini", "current_model=3\nsplash_delay=0\n");
    start(false);
    ASSERT_FALSE(PROTOCOL_HasModule(PROTOCOL_QOVI));
    run(500);
    // The start-up names the missing chip; Ok lets the FrSky X protocol start.
    ASSERT_TRUE(PAGE_DialogVisible()) << "the module error";
    key(BUT_ENTER);
    run(500);
    const uint8_t state = PROTOCOL_GetState();
    ASSERT_TRUE(state & STATE_RUNNING);
    const std::string trace_path = fs + "/radio.txt";
    ASSERT_TRUE(RADIO_OpenLog(trace_path.c_str()));
    tx_menu(5);
    ScannerPageObjs &s = gui_objs.u.scanner;
    const uint32_t t_on = CLOCK_getms();
    tap_centre(&s.enable);
    EXPECT_EQ(label_text(s.missing), "Missing module: CYRF6936");
    EXPECT_EQ(button_text(s.enable), "Turn On");
    EXPECT_EQ(PROTOCOL_GetState(), state);
    screenshot("scanner_missing.png");
    run(3000);
    tap(16, 15);
    EXPECT_EQ(PROTOCOL_GetState(), state);
    ASSERT_TRUE(RADIO_CloseLog());
    int cc2500 = 0, cyrf = 0;
    for (const TraceLine &t : read_trace(trace_path)) {
        if (t.us < t_on * 1000ull)
            continue;
        cc2500 += t.module == "CC2500";
        cyrf += t.module == "CYRF6936";
    }
    EXPECT_GT(cc2500, 50) << "the model's protocol went on";
    EXPECT_EQ(cyrf, 0);
}

// ---- USB -------------------------------------------------------------------------------

// Enter as the pilot presses it while the main loop stands still: the
// virtual clock's hook moves the button at set times.
struct EnterPlan {
    uint32_t press_at, release_at;
    std::string rename_path;  // the computer changes the model file meanwhile
    bool on_seen = false;
};
EnterPlan plan;

bool usb_hook(uint32_t now)
{
    if (now == plan.press_at - 10) {
        plan.on_seen = pagemem.usb.on;
        if (!plan.rename_path.empty()) {
            std::string text = TEST_ReadFile(plan.rename_path);
            text.replace(text.find("name=Cessna 182"), 15, "name=From the PC");
            TEST_WriteFile(plan.rename_path, text);
        }
    }
    if (now == plan.press_at) {
        emu.buttons |= BUTTON_Mask(BUT_ENTER);
        return true;
    }
    if (now == plan.release_at) {
        emu.buttons &= ~BUTTON_Mask(BUT_ENTER);
        return true;
    }
    return false;
}

TEST_F(RangeScannerUsb, TheUsbPageHandsTheFilesOverUntilEnterIsPressedAgain)
{
    start();
    tap(16, 15);
    key(BUT_LEFT);
    ASSERT_EQ(PAGE_GetID(), PAGEID_USB);
    UsbPageObjs &u = gui_objs.u.usb;
    EXPECT_EQ(label_text(u.address), "www.quillfern.example");
    const std::string off_text = label_text(u.text);
    EXPECT_EQ(off_text,
              "Quillfern FW version:\nemu_qovi6-v5.0.0-2019-08-26\n\nUSB Filesystem is currently ... Off\n"
              "Press 'Ent' to turn USB Filesystem On");
    screenshot("usb.png");

    // A change not yet saved, then Enter held: nothing until it is let go.
    Model.tx_power = TXPOWER_3mW;
    emu.buttons |= BUTTON_Mask(BUT_ENTER);
    run(300);
    EXPECT_FALSE(pagemem.usb.on);
    EXPECT_EQ(PAGE_GetID(), PAGEID_USB);

    plan = EnterPlan{};
    plan.press_at = CLOCK_getms() + 2000;
    plan.release_at = plan.press_at + 80;
    plan.rename_path = fs + "/models/model1.ini";
    VCLOCK_SetHook(usb_hook);
    emu.buttons &= ~BUTTON_Mask(BUT_ENTER);
    run(100);  // the release hands over; returns after the second press
    VCLOCK_SetHook(nullptr);
    EXPECT_TRUE(plan.on_seen) << "the page said On while the files were on USB";
    EXPECT_GE(CLOCK_getms(), plan.release_at);
    EXPECT_NE(TEST_ReadFile(plan.rename_path).find("tx_power=3mW"), std::string::npos)
        << "the change was saved before the hand-over";
    EXPECT_STREQ(Model.name, "From the PC") << "the model is read again";
    EXPECT_FALSE(pagemem.usb.on);
    EXPECT_EQ(label_text(u.text), off_text);
    EXPECT_EQ(PAGE_GetID(), PAGEID_USB);
}
}  // namespace

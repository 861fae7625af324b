// The transmitter configuration page as the user meets it: the settings of
// the three scroll positions stepped with taps and held arrows and saved in
// tx.ini, the dimmer target that follows the dimmer time, the volume and
// vibration sounds, the stick mode as it moves the controls, the language
// list with odd language files, and both calibrations.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/mixer.h"
#include "common/music.h"
#include "config/config.h"
#include "config/tx.h"
#include "page_fixture.h"
#include "pages/page_storage.h"

namespace {
TxConfigureObjs &objs()
{
    return gui_objs.u.txconfig;
}

// Button presses scheduled in virtual time: the stick calibration runs its
// own loop inside the page event, so the test acts through the clock.
struct Scheduled {
    uint32_t ms;
    std::function<void()> act;
};
std::vector<Scheduled> schedule;
bool run_schedule(uint32_t now)
{
    bool any = false;
    while (!schedule.empty() && schedule.front().ms <= now) {
        auto act = std::move(schedule.front().act);
        schedule.erase(schedule.begin());
        act();
        any = true;
    }
    return any;
}

std::vector<uint16_t> sounds;

class TxConfig : public PageTest {
  protected:
    void TearDown() override
    {
        VCLOCK_SetHook(nullptr);
        MUSIC_SetObserver(nullptr);
        schedule.clear();
        PageTest::TearDown();
    }
    void start_with(const std::string &tx_ini = "", const std::string &hardware_extra = "")
    {
        files.clear();
        set_file("tx.ini", "splash_delay=0\n" + tx_ini);
        if (!hardware_extra.empty())
            set_file("hardware.ini",
                     hardware_extra + "\n" + TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/hardware.ini"));
        start();
        PAGE_ChangeByID(PAGEID_TXCFG);
        run(200);
        sounds.clear();
        MUSIC_SetObserver([](uint16_t m) { sounds.push_back(m); });
    }
    // Taps the scroll bar below its thumb.
    void scroll_down(int times)
    {
        for (int i = 0; i < times; i++)
            tap(311, 228);
    }
    static void tap_left(const GuiObject &o, uint32_t ms = 60) { tap(o.box.x + 6, o.box.y + 8, ms); }
    static void tap_right(const GuiObject &o, uint32_t ms = 60) { tap(o.box.x + o.box.width - 6, o.box.y + 8, ms); }
    // Held past the long press for one repeat: one big step.
    static void hold_right(const GuiObject &o) { tap_right(o, 560); }
    static void hold_left(const GuiObject &o) { tap_left(o, 560); }
    // tx.ini as power-off writes it.
    std::string saved_tx()
    {
        CONFIG_SaveTxIfNeeded();
        return TEST_ReadFile(fs + "/tx.ini");
    }
};

TEST_F(TxConfig, SettingsStepShowAndReachTxIni)
{
    using Act = void (*)(const GuiObject &);
    struct Case {
        const char *tx_ini;  // the setting before
        int pos, row;
        const char *before;
        Act act;
        const char *after;
        const char *saved;  // a line of the saved tx.ini; null: not written again
    };
    const Act right = [](const GuiObject &o) { tap_right(o); };
    const Act left = [](const GuiObject &o) { tap_left(o); };
    const Act big_right = [](const GuiObject &o) { hold_right(o); };
    const Act big_left = [](const GuiObject &o) { hold_left(o); };
    const Case cases[] = {
        {"power_alarm=5\n", 1, 0, " 5mn", right, " 6mn", "power_alarm=6\n"},
        {"power_alarm=1\n", 1, 0, " 1mn", left, "Off", "power_alarm=0\n"},
        {"power_alarm=58\n", 1, 0, "58mn", big_right, "60mn", "power_alarm=60\n"},
        {"batt_alarm=4000\n", 1, 1, " 4.00V", right, " 4.05V", "batt_alarm=4050\n"},
        {"batt_alarm=11900\n", 1, 1, "11.90V", big_right, "12.00V", "batt_alarm=12000\n"},
        {"batt_alarm=3300\n", 1, 1, " 3.30V", left, " 3.30V", nullptr},
        {"batt_warning_interval=30\n", 1, 2, "00:30", big_right, "01:00", "batt_warning_interval=60\n"},
        {"batt_warning_interval=5\n", 1, 2, "00:05", left, "Off", "batt_warning_interval=0\n"},
        {"", 1, 4, "Off", right, "On", "music_shutdown=1\n"},
        {"brightness=10\n", 1, 5, "10", right, "10", nullptr},
        {"brightness=2\n", 1, 5, "2", left, "1", "brightness=1\n"},
        {"", 1, 6, "00:20", big_right, "00:30", "timer=30000\n"},
        {"", 2, 0, "00:30", left, "00:25", "prealerttime=25000\n"},
        {"[countdowntimersettings]\nprealerttime=12345\n", 2, 0, "00:12", right, "00:15", "prealerttime=15000\n"},
        {"", 2, 1, "10", big_left, "5", "prealertinterval=5000\n"},
        {"", 2, 2, "10", right, "11", "timeupinterval=11000\n"},
        {"", 2, 3, "Celsius", right, "Fahren", "temp=farenheit\n"},
        {"", 2, 4, "Meter", right, "Foot", "length=feet\n"},
        {"", 2, 4, "Meter", left, "Meter", nullptr},
        {"[countdowntimersettings]\nprealerttime=12345\n", 2, 0, "00:12", [](const GuiObject &) {}, "00:12", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tx_ini) + " position " + std::to_string(c.pos) + " row " + std::to_string(c.row));
        start_with(c.tx_ini);
        scroll_down(c.pos);
        GuiTextSelect &sel = objs().value[c.row];
        ASSERT_TRUE(live(sel));
        EXPECT_EQ(shown(sel), c.before);
        c.act(sel);
        EXPECT_EQ(shown(sel), c.after);
        if (c.saved)
            EXPECT_NE(saved_tx().find(c.saved), std::string::npos) << TEST_ReadFile(fs + "/tx.ini");
        else
            EXPECT_EQ(saved_tx(), std::string("splash_delay=0\n") + c.tx_ini) << "unchanged settings are not written";
        TearDown();
        SetUp();
    }
}

TEST_F(TxConfig, ScrollingStopsAtBothEndsAndLongUpDownPage)
{
    start_with();
    scroll_down(3);
    EXPECT_STREQ(static_cast<const char *>(objs().heading[0].data), "Timer settings");
    EXPECT_EQ(objs().scrollbar.cur_pos, 2);
    key(BUT_UP, 560);  // one long press: a page up
    EXPECT_STREQ(static_cast<const char *>(objs().heading[0].data), "Buzzer settings");
    tap(311, 40);
    tap(311, 40);
    EXPECT_STREQ(static_cast<const char *>(objs().heading[0].data), "Generic settings");
    EXPECT_EQ(objs().scrollbar.cur_pos, 0);
    EXPECT_TRUE(live(objs().button[2])) << "the position's widgets are rebuilt";
}

TEST_F(TxConfig, DimmerTargetFollowsTheDimmerTime)
{
    start_with("[autodimmer]\ntimer=10000\ndimvalue=3\n");
    scroll_down(1);
    GuiTextSelect &time = objs().value[6], &target = objs().value[7];
    ASSERT_TRUE(GUI_IsTextSelectEnabled(&target));
    const auto arrows_on = screen(target.box.x, target.box.y, 16, target.box.height);
    tap_left(time);
    tap_left(time);
    run(100);
    EXPECT_EQ(shown(time), "Off");
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&target));
    EXPECT_NE(screen(target.box.x, target.box.y, 16, target.box.height), arrows_on) << "the arrows are gone";
    tap_right(target);
    for (int i = 0; i < 20 && GUI_GetSelected() != &target; i++)
        key(BUT_DOWN);  // keys reach it as well
    ASSERT_EQ(GUI_GetSelected(), &target);
    key(BUT_RIGHT);
    key(BUT_EXIT);
    EXPECT_EQ(Transmitter.autodimmer.dimvalue, 3) << "a disabled target keeps its value";
    EXPECT_EQ(shown(target), "3");

    tap_right(time);
    run(100);
    EXPECT_EQ(shown(time), "00:05");
    EXPECT_TRUE(GUI_IsTextSelectEnabled(&target));
    EXPECT_EQ(screen(target.box.x, target.box.y, 16, target.box.height), arrows_on);
    tap_right(target);
    EXPECT_EQ(Transmitter.autodimmer.dimvalue, 4);
    const std::string tx = saved_tx();
    EXPECT_NE(tx.find("[autodimmer]\ntimer=5000\ndimvalue=4\n"), std::string::npos) << tx;
}

TEST_F(TxConfig, VolumePlaysItsSoundOnEachChange)
{
    start_with("volume=9\n");
    scroll_down(1);
    GuiTextSelect &volume = objs().value[3];
    tap_right(volume);
    tap_right(volume);  // at the top: no change, no sound
    EXPECT_EQ(shown(volume), "10");
    EXPECT_EQ(sounds, std::vector<uint16_t>{MUSIC_VOLUME});
    for (int i = 0; i < 10; i++)
        tap_left(volume);
    EXPECT_EQ(shown(volume), "Off");
    EXPECT_EQ(sounds.size(), 11u);
    EXPECT_NE(saved_tx().find("volume=0\n"), std::string::npos);
}

TEST_F(TxConfig, VibrationRowOnlyWithTheHapticMotor)
{
    start_with();
    scroll_down(2);
    EXPECT_TRUE(live(objs().value[4]));
    EXPECT_FALSE(live(objs().value[5])) << "the position ends with Length";
    EXPECT_FALSE(live(objs().heading[2]));

    TearDown();
    SetUp();
    start_with("", "enable-haptic = 1");
    scroll_down(2);
    GuiTextSelect &vibration = objs().value[5];
    ASSERT_TRUE(live(vibration));
    EXPECT_STREQ(static_cast<const char *>(objs().caption[5].data), "Vibration:");
    EXPECT_EQ(shown(vibration), "Off");
    tap_centre(&vibration);
    EXPECT_EQ(sounds, std::vector<uint16_t>{MUSIC_TIMER_WARNING}) << "the middle tests the motor";
    tap_right(vibration);
    EXPECT_EQ(shown(vibration), "On");
    EXPECT_NE(saved_tx().find("vibration=1\n"), std::string::npos);
}

TEST_F(TxConfig, StickModeMovesTheControlsAtOnce)
{
    // Model 1: throttle on channel 1, elevator on channel 3.  Mode 2 has the
    // throttle on the left vertical stick, mode 1 the elevator.
    start_with();
    GuiTextSelect &mode = objs().value[1];
    struct Case {
        void (*act)(const GuiObject &);
        const char *text;
        int moves, stays;  // channel indexes
    };
    const Case cases[] = {
        {[](const GuiObject &) {}, "Mode 2", 0, 2},
        {[](const GuiObject &o) { tap_left(o); }, "Mode 1", 2, 0},
        {[](const GuiObject &o) { tap_right(o); }, "Mode 2", 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        c.act(mode);
        EXPECT_EQ(shown(mode), c.text);
        stick(2, 5);
        run(100);
        const int32_t moves = Channels[c.moves], stays = Channels[c.stays];
        stick(2, 10);  // the left stick up
        run(100);
        EXPECT_GT(Channels[c.moves] - moves, 4000);
        EXPECT_EQ(Channels[c.stays], stays);
    }
    tap_left(mode);
    EXPECT_NE(saved_tx().find("mode=1\n"), std::string::npos);
}

class TxLanguage : public TxConfig {
  protected:
    void start_with_languages()
    {
        // Sorted: lang_bom.txt, lang_col.txt, lang_de.txt, lang_dir (a
        // directory: it cannot be read), lang_fr.txt.
        set_file("language/lang_bom.txt", "\xEF\xBB\xBFKlingon\n:Language\nHol\n");
        set_file("language/lang_col.txt", ":Language\nSomething\n");
        start();
        ASSERT_EQ(mkdir((fs + "/language/lang_dir").c_str(), 0755), 0);
        PAGE_ChangeByID(PAGEID_TXCFG);
        run(200);
    }
    void open_list() { tap_centre(&objs().button[0]); }
    void pick(int row)
    {
        GuiListbox &list = objs().languages;
        tap(list.box.x + 20, list.box.y + list.text_height * (row - list.cur_pos) + list.text_height / 2);
    }
    std::string row_text(int row) { return objs().languages.string_cb(static_cast<uint8_t>(row), nullptr); }
};

TEST_F(TxLanguage, TheListNamesEachLanguageFile)
{
    start_with_languages();
    open_list();
    GuiListbox &list = objs().languages;
    ASSERT_TRUE(live(list));
    EXPECT_EQ(list.item_count, 6);
    const char *want[] = {"English", "Klingon", "Unknown", "Deutsch", "Unknown", "Français"};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(row_text(i), want[i]) << "row " << i;
    EXPECT_EQ(list.selected, 0) << "the current language is highlighted";
}

TEST_F(TxLanguage, GermanLoadedOnScreenShowsAtOnceAndIsSaved)
{
    start_with_languages();
    const auto english = box_pixels(&objs().caption[0]);
    open_list();
    pick(3);
    tap_centre(&objs().load);
    ASSERT_EQ(PAGE_GetID(), PAGEID_TXCFG);
    EXPECT_TRUE(live(objs().scrollbar)) << "back on the rebuilt page";
    EXPECT_EQ(Transmitter.language, 3);
    EXPECT_STREQ(static_cast<const char *>(objs().caption[0].data), "Sprache");
    EXPECT_STREQ(static_cast<const char *>(objs().heading[0].data), "Allgemein");
    EXPECT_STREQ(static_cast<const char *>(gui_objs.title.data), "Sender einrichten");
    EXPECT_NE(box_pixels(&objs().caption[0]), english);
    EXPECT_NE(saved_tx().find("language=3\n"), std::string::npos);

    // Cancel (and a long Exit) keep the language, whatever was highlighted.
    open_list();
    EXPECT_EQ(objs().languages.selected, 3);
    pick(5);
    tap_centre(&gui_objs.prev_icon);
    EXPECT_EQ(Transmitter.language, 3);
    open_list();
    pick(1);
    long_key(BUT_EXIT);
    EXPECT_EQ(Transmitter.language, 3);
    EXPECT_STREQ(_tr("Language"), "Sprache");
}

// The other pages take the language chosen here as the pilot reaches them:
// the menus, the model's pages and a system dialog.
TEST_F(TxLanguage, GermanReachesThePagesAndDialogsOpenedAfterwards)
{
    start_with_languages();
    open_list();
    pick(3);
    tap_centre(&objs().load);
    ASSERT_EQ(Transmitter.language, 3);
    auto text = [](GuiButton &b) { return std::string(b.text_cb(&b, b.data)); };
    auto title = [] { return std::string(static_cast<const char *>(gui_objs.title.data)); };

    tap(16, 15);  // the main page
    tap(16, 15);  // the transmitter menu
    ASSERT_EQ(PAGE_GetID(), PAGEID_TXCFG);
    for (int i = 0; i < 5; i++)
        key(BUT_RIGHT);
    ASSERT_EQ(PAGE_GetID(), PAGEID_SCANNER);
    EXPECT_EQ(text(gui_objs.u.scanner.enable), "Einschalten");
    key(BUT_RIGHT);
    ASSERT_EQ(PAGE_GetID(), PAGEID_RANGE);
    EXPECT_EQ(title(), "Reichweitentest");
    EXPECT_EQ(text(gui_objs.u.range.button), "Test starten");
    tap(16, 15);

    tap(160, 130);  // the model's picture: its menu
    ASSERT_EQ(PAGE_GetID(), PAGEID_MIXER);
    key(BUT_RIGHT);
    ASSERT_EQ(PAGE_GetID(), PAGEID_MODEL);
    EXPECT_STREQ(static_cast<const char *>(gui_objs.u.model.u.page.label[1].data), "Mischer-GUI");
    tap(16, 15);

    // Another model loaded with the throttle up: the safety dialog.
    stick(2, 10);
    tap(160, 20);  // the model name: the model list
    GuiListbox &models = gui_objs.u.model.u.list.list;
    ASSERT_TRUE(live(models));
    tap(models.box.x + 20, models.box.y + models.text_height * (2 - models.cur_pos) + models.text_height / 2);
    tap_centre(&gui_objs.u.model.u.list.ok);
    run(500);
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(gui_objs.dialog.title, "Sicherheit");
    if (const char *dir = getenv("QOVI_SCREENSHOTS"))
        HEADLESS_WritePNG((std::string(dir) + "/german_safety.png").c_str());
}

// A language file whose formats would read other arguments than the
// program passes: those texts stay English, the others are translated.
TEST_F(TxLanguage, FormatsThatReadOtherArgumentsStayEnglish)
{
    set_file("tx.ini", "splash_delay=0\nlanguage=1\n");
    set_file("language/lang_de.txt",
             "Deutsch\n:Mode %d\nModus %s%s%s\n:Language\nSprache\n"
             ":Do you really want\\nto reset the\\n permanent timer %d?\nDauertimer %s?\n");
    start();
    PAGE_ChangeByID(PAGEID_TXCFG);
    run(200);
    GuiTextSelect &mode = objs().value[1];
    EXPECT_STREQ(mode.value_cb(&mode, 0, mode.data), "Mode 2");
    EXPECT_STREQ(static_cast<const char *>(objs().caption[0].data), "Sprache");
    PAGE_ChangeByID(PAGEID_TIMER);
    run(200);
    tap_centre(&gui_objs.u.timer.list.row[1].reset_perm);  // the shipped permanent timer 2
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(gui_objs.dialog.text_cb(&gui_objs.dialog, gui_objs.dialog.data),
                 "Do you really want\nto reset the\n permanent timer 2?");
    tap_centre(&gui_objs.dialog.but2);
}

TEST_F(TxLanguage, AnUnreadableLanguageLeavesEnglishWithOneLine)
{
    start_with_languages();
    open_list();
    pick(3);
    tap_centre(&objs().load);
    ASSERT_STREQ(_tr("Language"), "Sprache");
    open_list();
    pick(4);
    testing::internal::CaptureStdout();
    tap_centre(&objs().load);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Transmitter.language, 4) << "the choice stays: the settings are not saved with another language";
    EXPECT_STREQ(_tr("Language"), "Language");
    EXPECT_STREQ(static_cast<const char *>(objs().caption[0].data), "Language");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("language/lang_dir"), std::string::npos) << out;
}

// ---- Stick calibration ------------------------------------------------------

class StickCalibration : public TxConfig {
  protected:
    void start_calibrated()
    {
        start_with(
            "[calibrate1]\n  max=4000\n  min=100\n  zero=2000\n"
            "[calibrate3]\n  max=3000\n  min=200\n  zero=1500\n");
        old = {Transmitter.calibration[0], Transmitter.calibration[1], Transmitter.calibration[2],
               Transmitter.calibration[3]};
        VCLOCK_SetHook(run_schedule);
    }
    // Acts at offsets (ms) from now.
    static void at(uint32_t offset, std::function<void()> act)
    {
        schedule.push_back({CLOCK_getms() + offset, std::move(act)});
    }
    static void press_at(uint32_t offset, TxButton b)
    {
        at(offset, [b] { emu.buttons |= BUTTON_Mask(b); });
        at(offset + 60, [b] { emu.buttons &= ~BUTTON_Mask(b); });
    }
    // The sticks 1 and 2 go through their whole travel; 3 and 4 stay put.
    static void sweep_at(uint32_t offset)
    {
        at(offset, [] { stick(1, 0), stick(2, 0); });
        at(offset + 100, [] { stick(1, 10), stick(2, 10); });
        at(offset + 200, [] { stick(1, 5), stick(2, 5); });
    }
    std::string message() { return static_cast<const char *>(objs().message.data); }
    std::vector<::StickCalibration> old;
};

bool same(const ::StickCalibration &a, const ::StickCalibration &b)
{
    return a.max == b.max && a.min == b.min && a.zero == b.zero;
}

TEST_F(StickCalibration, ExitWhileMovingRestoresThePreviousValues)
{
    start_calibrated();
    std::vector<std::string> messages;
    at(380, [&] { messages.push_back(message()); });
    press_at(400, BUT_ENTER);
    sweep_at(600);
    at(900, [&] { messages.push_back(message()); });
    press_at(1000, BUT_EXIT);
    tap_centre(&objs().button[2]);
    run(200);
    EXPECT_TRUE(schedule.empty());
    EXPECT_EQ(messages, (std::vector<std::string>{"Center all \nsticks and knobs\nthen press ENT",
                                                  "Move sticks and knobs\nto max & min positions\nthen press ENT"}));
    for (int i = 0; i < 4; i++)
        EXPECT_TRUE(same(Transmitter.calibration[i], old[i])) << "stick " << i + 1;
    EXPECT_TRUE(live(objs().scrollbar)) << "the page is rebuilt";
    EXPECT_EQ(PAGE_GetModal(), 0);
    const std::string tx = saved_tx();
    EXPECT_NE(tx.find("[calibrate1]\n  max=4000\n  min=100\n  zero=2000\n"), std::string::npos) << tx;
}

TEST_F(StickCalibration, FinishedCalibrationKeepsTheMovedSticksOnly)
{
    // Finishing with Enter or with Exit after "Calibration done." keeps them.
    for (TxButton last : {BUT_ENTER, BUT_EXIT}) {
        SCOPED_TRACE(last == BUT_ENTER ? "Enter" : "Exit");
        start_calibrated();
        std::string done;
        at(300, [] { stick(2, 5); });  // the throttle stick centred too
        press_at(400, BUT_ENTER);
        sweep_at(600);
        press_at(1000, BUT_ENTER);
        at(1200, [&] { done = message(); });
        press_at(1300, last);
        testing::internal::CaptureStdout();
        tap_centre(&objs().button[2]);
        run(200);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(done, "Calibration done.\n \nPress ENT.");
        // Raw readings of the emulator's sticks: -10000 ... 10000, stored as
        // 16-bit values.
        for (int i : {0, 1}) {
            EXPECT_EQ(Transmitter.calibration[i].max, 10000) << i;
            EXPECT_EQ(Transmitter.calibration[i].min, static_cast<uint16_t>(-10000)) << i;
            EXPECT_EQ(Transmitter.calibration[i].zero, 0) << i;
        }
        // Sticks that were not moved store no empty range.
        EXPECT_TRUE(same(Transmitter.calibration[2], old[2]));
        EXPECT_TRUE(same(Transmitter.calibration[3], old[3]));
        EXPECT_NE(out.find("stick 3"), std::string::npos) << out;
        const std::string tx = saved_tx();
        EXPECT_NE(tx.find("[calibrate1]\n  max=10000\n  min=55536\n  zero=0\n"), std::string::npos) << tx;
        EXPECT_NE(tx.find("[calibrate3]\n  max=3000\n  min=200\n  zero=1500\n"), std::string::npos) << tx;
        TearDown();
        SetUp();
    }
}

// ---- Touch calibration ------------------------------------------------------

TEST_F(TxConfig, TouchCalibrationMapsTheTouchedPointsOntoTheTargets)
{
    start_with();
    tap_centre(&objs().button[1]);
    run(300);
    EXPECT_STREQ(static_cast<const char *>(objs().title.data), "Touch Calibrate");
    EXPECT_EQ(objs().target.box.x, 15);
    EXPECT_EQ(std::string(objs().message.text_cb(&objs().message, nullptr)), "Touch target 1");

    // The same place twice gives no scale: the first target again.
    tap(30, 62, 250);
    run(300);
    EXPECT_EQ(objs().target.box.x, 295);
    EXPECT_EQ(std::string(objs().message.text_cb(&objs().message, nullptr)), "Touch target 2");
    tap(30, 62, 250);
    run(300);
    EXPECT_EQ(objs().target.box.x, 15);
    EXPECT_EQ(std::string(objs().message.text_cb(&objs().message, nullptr)), "Touch target 1");

    // Touched 10 pixels off each target, towards the middle, as a panel
    // that needs calibrating would report them.
    tap(30, 62, 250);
    run(300);
    tap(290, 210, 250);
    run(300);
    EXPECT_STREQ(static_cast<const char *>(gui_objs.title.data), "Touch Test");
    // The touch test shows where the calibrated panel is touched.
    EMU_TouchAt(30, 62 + EMU_IMAGE_YPOS);
    run(300);
    EXPECT_EQ(std::string(objs().message.text_cb(&objs().message, nullptr)), "20*52-0-0");
    EMU_TouchRelease();
    EMU_TouchAt(290, 210 + EMU_IMAGE_YPOS);
    run(300);
    EXPECT_EQ(std::string(objs().message.text_cb(&objs().message, nullptr)), "300*220-0-0");
    EMU_TouchRelease();
    run(100);
    long_key(BUT_EXIT);
    EXPECT_TRUE(live(objs().scrollbar));

    // Kept in tx.ini: 280 pixels over 260 touched, 168 over 148, and the
    // offsets that put (30, 62) on (20, 52).
    const std::string tx = saved_tx();
    EXPECT_NE(tx.find("[touch]\n  xscale=70577\n  yscale=74392\n  xoffset=-12\n  yoffset=-18\n"), std::string::npos)
        << tx;
    // The next start applies it; settings without one leave touches as they come.
    struct Case {
        std::string tx_ini;
        int x, y;
    } const cases[] = {{tx, 20, 52}, {"", 30, 62}, {"[touch]\n  xscale=0\n  yscale=0\n", 30, 62}};
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        start_with(c.tx_ini);
        EMU_TouchAt(30, 62 + EMU_IMAGE_YPOS);
        run(100);
        EXPECT_EQ(emu.touch_x, c.x) << c.tx_ini;
        EXPECT_EQ(emu.touch_y, c.y) << c.tx_ini;
        EMU_TouchRelease();
        run(100);
    }
    SPITouch_Calibrate(0x10000, 0x10000, 0, 0);
}

#ifdef QOVI_EMU
// The channel values at ms of a --channels-csv trace.
std::vector<int> channels_at(const std::string &csv, int ms)
{
    const std::string key = "\n" + std::to_string(ms) + ",";
    const size_t at = csv.find(key);
    std::vector<int> out;
    if (at == std::string::npos)
        return out;
    std::istringstream row(csv.substr(at + key.size(), csv.find('\n', at + 1) - at - key.size()));
    for (std::string v; std::getline(row, v, ',');)
        out.push_back(std::stoi(v));
    return out;
}

// A whole session in the emulator: German and stick mode 1 chosen on
// screen, a stick calibration, power-off.
TEST(TxConfigHeadless, GermanModeOneAndCalibrationReachTxIni)
{
    const std::string dir = TEST_TempDir();
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs");
    TEST_WriteFile(dir + "/fs/tx.ini", "splash_delay=0\n");
    TEST_WriteFile(dir + "/run.txt",
                   "500 touch 16 15\n560 release\n"  // the transmitter menu
                   "900 screenshot en.png\n"
                   "1000 touch 170 71\n1060 release\n"  // Language: Change
                   "1400 touch 100 62\n1460 release\n"  // Deutsch
                   "1800 touch 264 16\n1860 release\n"  // Load
                   "2100 screenshot de.png\n"
                   "2200 touch 128 101\n2260 release\n"  // Stick mode: left arrow
                   "2500 stick 2 10\n"                   // the left stick up
                   "2800 touch 170 165\n2860 release\n"  // Sticks: Calibrate
                   "3200 key Return tap\n"
                   "3400 stick 1 0\n3500 stick 1 10\n3550 stick 1 5\n"
                   "3700 key Return tap\n3900 key Return tap\n"
                   "4400 power-off\n");
    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs --script run.txt --until 6000 --channels-csv ch.csv", &out, dir), 0)
        << out;
    const std::string tx = TEST_ReadFile(dir + "/fs/tx.ini");
    EXPECT_NE(tx.find("language=1\n"), std::string::npos) << tx;
    EXPECT_NE(tx.find("mode=1\n"), std::string::npos) << tx;
    EXPECT_NE(tx.find("[calibrate1]\n  max=10000\n  min=55536\n  zero=0\n"), std::string::npos) << tx;
    EXPECT_NE(tx.find("[calibrate2]\n  max=0\n  min=0\n  zero=0\n"), std::string::npos) << "not moved: " << tx;
    EXPECT_NE(TEST_ReadFile(dir + "/de.png"), TEST_ReadFile(dir + "/en.png"));
    // Mode 1: the left vertical stick is the elevator (channel 3), the
    // throttle (channel 1) stays where the right stick holds it.
    const std::string csv = TEST_ReadFile(dir + "/ch.csv");
    const std::vector<int> before = channels_at(csv, 2400), after = channels_at(csv, 2700);
    ASSERT_EQ(before.size(), 16u);
    ASSERT_EQ(after.size(), 16u);
    EXPECT_GT(after[2] - before[2], 15000);
    EXPECT_EQ(after[0], before[0]);
}

// Switched off in the middle of a stick calibration: what was collected is
// dropped, the settings changed before are saved as at any power-off.
TEST(TxConfigHeadless, PowerOffDuringStickCalibrationSavesTheOtherSettings)
{
    const std::string dir = TEST_TempDir();
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs");
    TEST_WriteFile(dir + "/fs/tx.ini", "splash_delay=0\n");
    TEST_WriteFile(dir + "/run.txt",
                   "500 touch 16 15\n560 release\n"
                   "1000 touch 128 101\n1060 release\n"  // Stick mode 1
                   "1400 touch 170 165\n1460 release\n"  // Sticks: Calibrate
                   "1800 key Return tap\n"
                   "2000 stick 1 0\n2100 stick 1 10\n"
                   "2300 power-off\n");
    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs --script run.txt --until 6000", &out, dir), 0) << out;
    const std::string tx = TEST_ReadFile(dir + "/fs/tx.ini");
    EXPECT_NE(tx.find("mode=1\n"), std::string::npos) << tx;
    EXPECT_NE(tx.find("[calibrate1]\n  max=0\n  min=0\n  zero=0\n"), std::string::npos) << tx;
}

// Switched off while the USB page has handed the files to the computer:
// the settings changed before are kept as at any power-off.
TEST(TxConfigHeadless, PowerOffWithTheFilesOnUsbKeepsTheChangedSettings)
{
    const std::string dir = TEST_TempDir();
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs");
    TEST_WriteFile(dir + "/fs/tx.ini", "splash_delay=0\n");
    TEST_WriteFile(dir + "/run.txt",
                   "500 touch 16 15\n560 release\n"
                   "1000 touch 128 101\n1060 release\n"  // Stick mode 1
                   "1400 touch 272 15\n1460 release\n"   // the previous page: USB
                   "1800 screenshot usb_off.png\n"
                   "2000 key Return tap\n"
                   "2400 screenshot usb_on.png\n"
                   "2600 power-off\n");
    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs --script run.txt --until 6000", &out, dir), 0) << out;
    const std::string tx = TEST_ReadFile(dir + "/fs/tx.ini");
    EXPECT_NE(tx.find("mode=1\n"), std::string::npos) << tx;
    EXPECT_NE(TEST_ReadFile(dir + "/usb_on.png"), TEST_ReadFile(dir + "/usb_off.png"));
}
#endif
}  // namespace

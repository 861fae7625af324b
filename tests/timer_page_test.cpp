// The timer pages as the user meets them: a countdown set on screen is saved
// and sounds its alerts in flight, each type shows its own rows (and the
// Standard mode fewer), the source selectors invert and restart, and the
// set-timer sub-page sets, adds and keeps the 100-hour rule.
#include <cstring>
#include <string>
#include <vector>

#include "common/mixer_standard.h"
#include "common/music.h"
#include "common/timer.h"
#include "config/config.h"
#include "config/model.h"
#include "page_fixture.h"
#include "pages/page_storage.h"
#include "support/tone_analysis.h"

namespace {
// The shipped first model with one piece of its text replaced.
std::string model1_with(const std::string &from, const std::string &to)
{
    std::string text = TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/models/model1.ini");
    const size_t at = text.find(from);
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. The test is marked as
    // failed, and the check below avoids calling replace with npos, which would throw.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Helpers for working the timer pages by touch, as a user would: arrows and middle of a selector,
// and checks of what is visible.
class TimerPage : public PageTest {
  protected:
    // The 200 ms let the page be built before its objects are used. A failed ASSERT here leaves
    // open(), not the test that called it.
    void open()
    {
        PAGE_ChangeByID(PAGEID_TIMER);
        run(200);
        ASSERT_EQ(PAGE_GetID(), PAGEID_TIMER);
    }
    // The list has two row objects, reused at each scroll position: timer index 2 sits in row 0
    // once the list has moved down by one position.
    static TimerRowObjs &row(int i) { return gui_objs.u.timer.list.row[i & 1]; }
    static SetTimerObjs &set() { return gui_objs.u.timer.set; }
    static void right(GuiTextSelect &sel, int times = 1, uint32_t ms = 60)
    {
        // The tap lands 8 pixels inside the right edge, on the arrow. ms is how long it is held; a
        // long hold makes the selector run on in larger steps.
        for (int i = 0; i < times; i++)
            tap(sel.box.x + sel.box.width - 8, sel.box.y + sel.box.height / 2, ms);
    }
    static void left(GuiTextSelect &sel, int times = 1)
    {
        for (int i = 0; i < times; i++)
            tap(sel.box.x + 8, sel.box.y + sel.box.height / 2);
    }
    // The middle is neither arrow: on the type selector a press goes to the next type, on a source
    // it toggles the inversion.
    static void middle(GuiTextSelect &sel) { tap_centre(&sel); }
    // Shown and reachable: drawn and selectable.
    static bool shown_control(const GuiObject &obj)
    {
        return live(obj) && !GUI_IsHidden(&obj) && GUI_IsSelectable(&obj);
    }
    // Labels cannot be selected, so being drawn is all that is asked of them.
    static bool shown_label(const GuiObject &obj) { return live(obj) && !GUI_IsHidden(&obj); }
};

TEST_F(TimerPage, EachTypeShowsItsOwnRowsAndTheStandardModeHasNoResetSwitch)
{
    // start, reset_sw and total tell which groups of controls have to be visible; each control is
    // checked together with its label.
    struct Case {
        const char *mode;
        uint32_t type;
        bool start, reset_sw, total;
        const char *src_label;
    };
    // The "prop" types name their source "Control", the others "Switch". A permanent timer swaps
    // the start time and the reset switch for its total, and Standard mode drops the reset switch
    // for a countdown too.
    const Case cases[] = {
        {"Advanced", TIMER_STOPWATCH, false, true, false, "Switch"},
        {"Advanced", TIMER_STOPWATCH_PROP, false, true, false, "Control"},
        {"Advanced", TIMER_COUNTDOWN, true, true, false, "Switch"},
        {"Advanced", TIMER_COUNTDOWN_PROP, true, true, false, "Control"},
        {"Advanced", TIMER_PERMANENT, false, false, true, "Switch"},
        {"Standard", TIMER_COUNTDOWN, true, false, false, "Switch"},
        {"Standard", TIMER_PERMANENT, false, false, true, "Switch"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + TIMER_TYPE_NAMES[c.type]);
        files.clear();
        set_file("models/model1.ini", model1_with("mixermode=Advanced", std::string("mixermode=") + c.mode));
        start();
        open();
        // Timer 1 is a "stop-prop": step its type on screen to the case's.
        TimerRowObjs &r = row(0);
        // The distance between enum values is the number of arrow taps. The type is unsigned, so
        // without the cast a step to a lower type would not give a negative number.
        const int steps = static_cast<int>(c.type) - TIMER_STOPWATCH_PROP;
        if (steps > 0)
            right(r.type, steps);
        else if (steps < 0)
            left(r.type, -steps);
        // The taps have to arrive at the right type before any row check means anything.
        ASSERT_EQ(Model.timers[0].type, c.type);
        EXPECT_EQ(shown(r.type), TIMER_TYPE_NAMES[c.type]);
        EXPECT_EQ(shown_control(r.start), c.start);
        EXPECT_EQ(shown_label(r.start_label), c.start);
        EXPECT_EQ(shown_control(r.resetsrc), c.reset_sw);
        EXPECT_EQ(shown_label(r.resetsrc_label), c.reset_sw);
        EXPECT_EQ(shown_control(r.reset_perm), c.total);
        EXPECT_EQ(shown_label(r.reset_label), c.total);
        EXPECT_EQ(shown_control(r.set_perm), c.total);
        EXPECT_EQ(shown(r.src_label), c.src_label);
        if (c.start) {
            // Without the reset switch above it, the start row moves up by 20 pixels.
            EXPECT_EQ(r.start.box.y, std::string(c.mode) == "Standard" ? 88 : 108);
        }
        // Every case needs a freshly started system, so the fixture is taken down and set up by
        // hand. After the last case this leaves a set-up fixture for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(TimerPage, PressingTheTypeCyclesAndAPermanentTimerBecomesAStopwatch)
{
    start();
    open();
    TimerRowObjs &r = row(1);
    ASSERT_EQ(Model.timers[1].type, TIMER_PERMANENT);
    EXPECT_EQ(shown(r.reset_perm), "01:30:00") << "the shipped total";
    // Permanent is the last type, so a press in the middle wraps round to the first, which the
    // arrows do not do.
    middle(r.type);
    EXPECT_EQ(Model.timers[1].type, TIMER_STOPWATCH);
    EXPECT_FALSE(shown_control(r.reset_perm));
    EXPECT_TRUE(shown_control(r.resetsrc));
    EXPECT_EQ(TIMER_GetValue(1), 0) << "restarted as a stopwatch";
    // More taps than there are types left, to show that the right arrow stops at the end.
    right(r.type, 5);
    EXPECT_EQ(Model.timers[1].type, TIMER_PERMANENT) << "the arrows stop at the last type";
    // 5400000 ms is the 1:30:00 from the model file: the total has survived the time spent as
    // other types.
    EXPECT_EQ(TIMER_GetValue(1), 5400000) << "a permanent timer restarts from its total";
}

TEST_F(TimerPage, ASourcePressInvertsItAndEveryChangeRestartsTheTimer)
{
    // As a plain stopwatch the timer simply runs while its source is on, so the elapsed time can
    // be predicted.
    set_file("models/model1.ini", model1_with("type=stop-prop", "type=stopwatch"));
    start();
    open();
    TimerRowObjs &r = row(0);
    stick(2, 10);  // throttle up (mode 2): "THR" is on
    run(3000);
    // Some of the 3000 ms may pass before the timer starts, hence the lower bound.
    ASSERT_GT(TIMER_GetValue(0), 2500);
    middle(r.src);
    EXPECT_EQ(shown(r.src), "!THR");
    EXPECT_EQ(TIMER_GetValue(0), 0);
    // The value stays at 0 although the stick has not moved, so the inversion reaches the running
    // timer and not just the text.
    run(2000);
    EXPECT_EQ(TIMER_GetValue(0), 0) << "the inverted throttle is off";

    // None cannot be inverted: the press does nothing.
    left(r.src, 3);
    ASSERT_EQ(Model.timers[0].src, SRC_INV) << "the inversion bit stays with None";
    EXPECT_EQ(shown(r.src), "None");
    middle(r.src);
    EXPECT_EQ(Model.timers[0].src, SRC_INV);

    // Moving a switch while the selector has the focus selects it.
    GUI_SetSelected(&r.resetsrc);
    switch_to(SW_GEAR, 1);
    run(200);
    EXPECT_EQ(shown(r.resetsrc), "GEAR1");
}

TEST_F(TimerPage, InStandardModeTheStartSourceIsNoneOrTheThrottleChannel)
{
    // The second model is a Standard mode one, which the ASSERT below confirms.
    set_file("tx.ini", "splash_delay=0\ncurrent_model=2\n");
    start(false);
    ASSERT_EQ(Model.mixer_mode, MIXER_STANDARD);
    open();
    TimerRowObjs &r = row(0);
    ASSERT_EQ(shown(r.src), "THR");
    EXPECT_FALSE(live(r.resetsrc)) << "no reset switch in Standard mode";
    // The mapped channel counts from 0, channel names from 1.
    const std::string throttle = "Ch" + std::to_string(mapped_std_channels.throttle + 1);
    right(r.src);
    EXPECT_EQ(shown(r.src), throttle);
    // The throttle channel is the last choice, so a second tap changes nothing.
    right(r.src);
    EXPECT_EQ(shown(r.src), throttle);
    middle(r.src);
    EXPECT_EQ(shown(r.src), "!" + throttle);
    // One step left of the channel is None: the "THR" that came from the model file is not among
    // the choices here and cannot be reached again with the arrows.
    left(r.src);
    EXPECT_EQ(shown(r.src), "None");
    right(r.src);
    EXPECT_EQ(shown(r.src), "!" + throttle) << "the inversion is kept";
    GUI_SetSelected(&r.src);
    stick(4, 10);
    run(200);
    EXPECT_EQ(shown(r.src), "!" + throttle) << "moving a stick does not select it";

    // The exit icon leads to the model menu of the Standard mode.
    tap(16, 15);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODELMENU);
}

TEST_F(TimerPage, SetTimerSetsAddsAndKeepsTheHundredHourRule)
{
    // actual is the timer's total in ms before the page is opened; the hours, minutes and seconds
    // are dialled in; want is the total after leaving.
    struct Case {
        const char *what;
        int32_t actual;
        int hours, minutes, seconds;
        const char *press;  // "Add", "Set" or nothing
        int32_t want;
        const char *result_text;
    };
    // The total has to stay below 100 hours, or 360000000 ms; a sum that reaches it becomes 0 and
    // is not cut to the limit. 2 h + 97 h = 99 h = 356400000 is kept, 2 h + 98 h is exactly 100 h
    // and gives 0. The largest sum is 99:59:59, or 359999000. "Set" ignores the old total: 1:02:05
    // is 3725 s.
    const Case cases[] = {
        {"99 h added onto 2 h", 7200000, 99, 0, 0, "Add", 0, "00:00"},
        {"97 h added onto 2 h", 7200000, 97, 0, 0, "Add", 356400000, "99:00:00"},
        {"98 h added onto 2 h: 100 hours, more than the timer keeps", 7200000, 98, 0, 0, "Add", 0, "00:00"},
        {"98:59:59 added onto 1 h: the most the page sets", 3600000, 98, 59, 59, "Add", 359999000, "99:59:59"},
        {"set to 1:02:05", 7200000, 1, 2, 5, "Set", 3725000, "01:02:05"},
        {"left without a press", 7200000, 5, 0, 0, "", 7200000, "02:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        files.clear();
        // Timers 2 and 3 permanent; timer 3 (the first of the second position) is set.
        set_file("models/model1.ini", model1_with("[telemalarm1]", "[timer3]\ntype=permanent\nval=" +
                                                                       std::to_string(c.actual) + "\n[telemalarm1]"));
        start();
        open();
        tap(312, 232);  // the scroll bar's down arrow
        // Position 1 puts timer 3 in the first row object, which is what row(2) returns.
        ASSERT_EQ(pagemem.timer.position, 1);
        ASSERT_EQ(shown(row(2).name), "Timer3");
        tap_centre(&row(2).set_perm);
        ASSERT_TRUE(live(set().hour));
        EXPECT_EQ(PAGE_GetID(), PAGEID_TIMER) << "a sub-page of the timer page";
        EXPECT_STREQ(static_cast<const char *>(gui_objs.title.data), "Set permanent timer");
        EXPECT_EQ(shown(set().actual), TIMER_SetString(tempstring, c.actual));

        if (c.hours >= 90) {
            // A held arrow reaches 99 quickly, and single taps then come back: for 97 hours, two
            // taps to the left.
            right(set().hour, 1, 1600);  // held: ten hours at a time, up to 99
            left(set().hour, 99 - c.hours);
        } else {
            right(set().hour, c.hours);
        }
        right(set().minute, c.minutes);
        right(set().second, c.seconds);
        ASSERT_EQ(pagemem.timer.permanent.hours, c.hours);
        // An empty press touches neither button, so the dialled 5 hours must not reach the timer.
        if (std::string(c.press) == "Add")
            tap_centre(&set().add);
        else if (*c.press)
            tap_centre(&set().set);
        EXPECT_EQ(shown(set().result), c.result_text);

        // The buttons change just the result shown on the sub-page; the timer gets it on leaving,
        // so both its value and the model are checked after this tap.
        tap(16, 15);  // the exit icon applies the result
        EXPECT_EQ(TIMER_GetValue(2), c.want);
        EXPECT_EQ(Model.timers[2].val, c.want);
        EXPECT_EQ(pagemem.timer.position, 1) << "back at the position of timer 3";
        ASSERT_TRUE(live(row(2).reset_perm));
        EXPECT_EQ(shown(row(2).reset_perm), c.result_text);
        CONFIG_SaveModelIfNeeded();
        const std::string saved = TEST_ReadFile(fs + "/models/model1.ini");
        const std::string val = c.want ? "val=" + std::to_string(c.want) + "\n" : "";  // 0 is not written
        // The "[" of the next section directly after the value shows that nothing else was written
        // for this timer.
        EXPECT_NE(saved.find("[timer3]\ntype=permanent\n" + val + "["), std::string::npos) << saved;
        TearDown();
        SetUp();
    }
}

TEST_F(TimerPage, TheResetQuestionClearsThePermanentTotalOnlyOnOkAndThePageShowsIt)
{
    start();
    open();
    TimerRowObjs &r = row(1);
    ASSERT_EQ(shown(r.reset_perm), "01:30:00");
    // Pixels are compared as well as text: an object can hold the new string while the screen
    // still shows the old one.
    const std::vector<uint16_t> total_shown = box_pixels(&r.reset_perm);

    tap_centre(&r.reset_perm);
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(gui_objs.dialog.title, "Reset Permanent Timer?");
    EXPECT_STREQ(gui_objs.dialog.text_cb(&gui_objs.dialog, gui_objs.dialog.data),
                 "Do you really want\nto reset the\n permanent timer 2?");
    // Cancel has to leave the model, the running timer and the picture untouched.
    tap_centre(&gui_objs.dialog.but2);  // Cancel
    run(200);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(Model.timers[1].val, 5400000);
    EXPECT_EQ(TIMER_GetValue(1), 5400000);
    EXPECT_EQ(box_pixels(&r.reset_perm), total_shown);

    tap_centre(&r.reset_perm);
    ASSERT_TRUE(PAGE_DialogVisible());
    tap_centre(&gui_objs.dialog.but1);  // Ok
    run(200);
    EXPECT_FALSE(PAGE_DialogVisible());
    // The total lives in the model and in the running timer, and Ok has to clear both.
    EXPECT_EQ(Model.timers[1].val, 0);
    EXPECT_EQ(TIMER_GetValue(1), 0);
    EXPECT_EQ(shown(r.reset_perm), "00:00");
    const std::vector<uint16_t> reset_shown = box_pixels(&r.reset_perm);
    EXPECT_NE(reset_shown, total_shown) << "the page shows the new total";
    // What the page shows when it is built afresh.
    PAGE_ChangeByID(PAGEID_MAIN);
    open();
    EXPECT_EQ(box_pixels(&row(1).reset_perm), reset_shown);
    CONFIG_SaveModelIfNeeded();
    const std::string saved = TEST_ReadFile(fs + "/models/model1.ini");
    // No val line stands between src and the next section, because a total of 0 is not written.
    EXPECT_NE(saved.find("[timer2]\ntype=permanent\nsrc=THR\n["), std::string::npos) << saved;
}

TEST_F(TimerPage, ATimerNameFormatFromALanguageFileIsUsedOnlyWhenItIsSafe)
{
    struct Case {
        const char *translation;
        const char *shown;
    };
    // The translated name is used as a format with one integer. "%s" would take the number for a
    // pointer, "%d.%d" would ask for a second argument, and plain "Uhr" would give every timer the
    // same name; in these cases the built-in "Timer%d" is used.
    const Case cases[] = {{"Uhr%d", "Uhr1"}, {"Uhr%s", "Timer1"}, {"%d.%d", "Timer1"}, {"Uhr", "Timer1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.translation);
        files.clear();
        set_file("tx.ini", "splash_delay=0\nlanguage=1\n");
        // The line with the colon is the original text, the next one its translation. Both files
        // get the same content, so either may be the one that language=1 selects.
        for (const char *name : {"language/lang_de.txt", "language/lang_fr.txt"})
            set_file(name, std::string("Test\n:Timer%d\n") + c.translation + "\n");
        start(false);
        open();
        EXPECT_EQ(shown(row(0).name), c.shown);
        TearDown();
        SetUp();
    }
}

#ifdef QOVI_EMU
// The left channel of the runner's 2-channel float WAV.
// Starts (ms) and periods (samples) of the tones in the samples.
std::vector<std::pair<int, int>> tones(const std::vector<float> &s)
{
    std::vector<std::pair<int, int>> out;
    constexpr size_t MS = 44;  // samples per ms, rounded down
    size_t i = 0;
    while (i < s.size()) {
        // Silence is exactly 0 in the samples, so the first other value is the start of a tone.
        if (s[i] == 0.0f) {
            i++;
            continue;
        }
        size_t end = i;
        size_t quiet = 0;
        // A tone ends after 20 ms of unbroken silence (880 samples); single zeros inside the wave
        // set quiet back and do not split it. The sample at i is not zero, so end always moves
        // past i and the outer loop makes progress.
        while (end < s.size() && quiet < 20 * MS) {
            quiet = s[end] == 0.0f ? quiet + 1 : 0;
            end++;
        }
        const ToneStats st = TONE_Analyse(s, i, end);
        // At 44100 samples per second, sample 617400 is 14000 ms. Adding 0.5 rounds the period to
        // whole samples.
        out.emplace_back(static_cast<int>(i / 44.1), static_cast<int>(st.period + 0.5));
        i = end;
    }
    return out;
}

// Runs the emulator as a separate program on a copy of the shipped files, with scripted touches,
// and then judges it by what it leaves behind: the saved model and the recorded buzzer sound.
TEST(TimerPageFlight, ACountdownSetOnScreenIsSavedAndSoundsItsAlertsInFlight)
{
    TEST_ScratchDir dir(nullptr, false);
    const std::string fs = dir.path + "/fs";
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", fs);
    TEST_WriteFile(fs + "/tx.ini", "splash_delay=0\n");
    // Timer 1 of the first model on the first quick page; a warning note
    // (c2, 42 samples) and an alarm note (a0, 100 samples) of their own.
    std::string model = TEST_ReadFile(fs + "/models/model1.ini");
    // 26 is the length of "quickpage1=Channel monitor", so the whole entry is replaced; another
    // search text needs another number.
    model.replace(model.find("quickpage1=Channel monitor"), 26, "quickpage1=Timers");
    TEST_WriteFile(fs + "/models/model1.ini", model);
    TEST_WriteFile(fs + "/media/sound.ini", "[timer_warning]\nc2 = 100\n[alarm1]\na0 = 200\n");
    // Right: the timer page.  The type's right arrow: "countdown".  The
    // start's right arrow six times: 30 s.  The exit icon, then throttle up.
    std::string script = "1000 key Right tap\n1500 touch 218 56\n1560 release\n";
    // Six taps of 60 ms, 150 ms apart, from 1700 to 2510 ms, so they are over before the exit tap
    // at 3000. Each adds 5 s: 6 * 5 = 30.
    for (int i = 0; i < 6; i++)
        script += std::to_string(1700 + 150 * i) + " touch 218 116\n" + std::to_string(1760 + 150 * i) + " release\n";
    script += "3000 touch 16 15\n3060 release\n4000 stick 2 10\n60000 power-off\n";
    TEST_WriteFile(dir.path + "/flight.txt", script);
    std::string out;
    // The run goes on for a second after the power-off at 60000.
    ASSERT_EQ(TEST_RunEmu("--headless --fs '" + fs + "' --script '" + dir.path + "/flight.txt' --until 61000 --wav '" +
                              dir.path + "/buzzer.wav'",
                          &out),
              0)
        << out;

    // The start time is saved in seconds, and the model must hold it without any explicit save in
    // the script.
    const std::string saved = TEST_ReadFile(fs + "/models/model1.ini");
    EXPECT_NE(saved.find("[timer1]\ntype=countdown\nsrc=THR\ntime=30\n"), std::string::npos) << saved;

    // Throttle up at 4 s: warnings 20 and 10 s before the end, the alarm at
    // 34 s and again every 10 s after it.
    const auto heard = tones(TONE_WavLeft(TEST_ReadFile(dir.path + "/buzzer.wav")));
    // Start at 4 s plus 30 s gives the end at 34 s. The two periods tell warning (42) from alarm
    // (100). The next alarm would be due at 64 s, after the power-off, so exactly five tones are
    // expected.
    const std::vector<std::pair<int, int>> want = {{14000, 42}, {24000, 42}, {34000, 100}, {44000, 100}, {54000, 100}};
    // An ASSERT, because the loop indexes both lists by the length of want.
    ASSERT_EQ(heard.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        // The start may be off by 250 ms, for the delay between stick, timer and sound; the pitch
        // has to match exactly.
        EXPECT_NEAR(heard[i].first, want[i].first, 250) << i;
        EXPECT_EQ(heard[i].second, want[i].second) << i;
    }
}
#endif
}  // namespace

// The main page as the pilot sees it: a countdown box that changes its look
// at zero and is redrawn once a second, a telemetry box in alarm, toggles of
// a three-position switch, box touches and a layout with bad elements.
#include <cstdlib>
#include <string>

#include "common/telemetry.h"
#include "common/timer.h"
#include "config/display.h"
#include "config/model.h"
#include "page_fixture.h"
#include "pages/page_storage.h"
#include "support/pilot_run.h"

namespace {
// The shipped first model with its layout replaced.
std::string model1_with_layout(const std::string &layout, const std::string &extra = "")
{
    std::string text = TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/models/model1.ini");
    text = text.substr(0, text.find("[gui-320x240]"));
    return extra + text + "[gui-320x240]\n" + layout;
}

class MainPage : public PageTest {
  protected:
    static GuiLabel &box(int i) { return gui_objs.u.mainpage.elem[i].box; }
    static GuiImage &image(int i) { return gui_objs.u.mainpage.elem[i].image; }
};

TEST_F(MainPage, ACountdownBoxTurnsAtZeroAndIsRedrawnOnceASecond)
{
    std::string text = model1_with_layout("Big-box=24,40,Timer1\n");
    text.replace(text.find("[timer1]\ntype=stop-prop\nsrc=THR"), 31, "[timer1]\ntype=countdown\ntime=3");
    set_file("models/model1.ini", text);
    start();
    ASSERT_TRUE(live(box(0)));
    EXPECT_EQ(box(0).style.fill_color, BIGBOX_FONT.fill_color);
    tap_centre(&box(0));  // a tap starts the timer
    ASSERT_TRUE(TIMER_IsRunning(0));

    bool turned = false;
    for (int pass = 0; pass < 50; pass++) {
        run(100);
        if (TIMER_GetValue(0) >= 0) {
            EXPECT_EQ(box(0).style.fill_color, BIGBOX_FONT.fill_color) << TIMER_GetValue(0);
        } else {
            turned |= box(0).style.fill_color == BIGBOXNEG_FONT.fill_color;
        }
    }
    EXPECT_TRUE(turned) << "the alternate look below zero";
    EXPECT_EQ(box(0).style.font_color, BIGBOXNEG_FONT.font_color);

    // A long press resets it (to its start value, above zero again) without stopping it.
    tap_centre(&box(0), 700);
    EXPECT_GT(TIMER_GetValue(0), 0);
    run(200);
    EXPECT_EQ(box(0).style.fill_color, BIGBOX_FONT.fill_color);
}

TEST_F(MainPage, BoxesAreRedrawnOnlyWhenTheirTextChanges)
{
    std::string text = model1_with_layout("Big-box=24,40,Timer1\n");
    text.replace(text.find("[timer1]\ntype=stop-prop\nsrc=THR"), 31, "[timer1]\ntype=countdown\ntime=3");
    set_file("models/model1.ini", text);
    start();
    tap_centre(&box(0));
    ASSERT_TRUE(TIMER_IsRunning(0));
    // The page's pass alone, without the refresh: the dirty flag tells
    // whether the pass marked the box.
    int dirty = 0;
    for (int step = 0; step < 20; step++) {
        box(0).flags &= ~OBJF_DIRTY;
        VCLOCK_Advance(100);
        PAGE_MainEvent();
        dirty += (box(0).flags & OBJF_DIRTY) ? 1 : 0;
    }
    EXPECT_GE(dirty, 1);
    EXPECT_LE(dirty, 3) << "two seconds of passes redraw the box about twice, not twenty times";
}

TEST_F(MainPage, ATelemetryBoxInAlarmKeepsItsLookUntilAFreshValue)
{
    // A DSM model; its first alarm watches the box's value (its "above" flag
    // set: the alarm sounds while the value is not above 4.60 V).
    set_file("models/model1.ini", model1_with_layout("Big-box=24,40,Volt1\n"));
    start();
    ASSERT_TRUE(live(box(0)));
    EXPECT_EQ(box(0).style.fill_color, BIGBOXNEG_FONT.fill_color) << "nothing received yet";
    const int id = Model.layout.elem[0].src - 4;
    Model.telem_alarm_src[0] = static_cast<uint8_t>(id);
    ASSERT_EQ(Model.telem_alarm_value[0], 460);
    auto receive = [id](int32_t v) {
        Telemetry.value[id] = v;
        TELEMETRY_SetUpdated(id);
    };
    receive(500);
    run(300);
    EXPECT_EQ(box(0).style.fill_color, BIGBOX_FONT.fill_color) << "fresh and not in alarm";
    for (int i = 0; i < 30; i++) {
        receive(400 + i);
        run(100);
    }
    EXPECT_TRUE(TELEMETRY_HasAlarm(id));
    EXPECT_EQ(box(0).style.fill_color, BIGBOXNEG_FONT.fill_color) << "in alarm";
    EXPECT_EQ(shown(box(0)), "4.29V") << "in alarm, the box still shows the latest value";
    receive(500);
    for (int i = 0; i < 40 && TELEMETRY_HasAlarm(id); i++)
        run(100);
    run(200);
    EXPECT_EQ(box(0).style.fill_color, BIGBOX_FONT.fill_color) << "fresh and out of alarm, whatever the cache held";
    // A release on the box opens the telemetry monitor over the main page.
    tap_centre(&box(0));
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_TRUE(PAGE_GetModal());
    long_key(BUT_EXIT);
    EXPECT_TRUE(live(box(0))) << "back on the main page";
    // The monitor's exit icon, touched, returns as well.
    tap_centre(&box(0));
    ASSERT_TRUE(PAGE_GetModal());
    tap(16, 15);
    EXPECT_FALSE(PAGE_GetModal());
    EXPECT_TRUE(live(box(0))) << "back on the main page";
}

TEST_F(MainPage, ToggleIconsFollowTheSwitchPositions)
{
    // FMODE with icons for positions 0 and 2 only; a stick toggle.
    set_file("models/model1.ini", model1_with_layout("Toggle=248,140,134,0,136,FMODE\nToggle=40,92,1,3,0,THR\n"));
    start();
    struct Case {
        int fmode;
        bool hidden;
        uint16_t x_off;
    };
    for (const Case &c : {Case{0, false, (134 & 0x3F) * 32}, Case{1, true, 0}, Case{2, false, (136 & 0x3F) * 32}}) {
        SCOPED_TRACE(c.fmode);
        switch_to(SW_FMODE, c.fmode);
        run(300);
        EXPECT_EQ(GUI_IsHidden(&image(0)), c.hidden);
        if (!c.hidden) {
            EXPECT_EQ(image(0).x_off, c.x_off);
        }
    }
    stick(2, 0);
    run(300);
    EXPECT_EQ(image(1).x_off, 1 * 32) << "at or below centre: icon of position 0";
    stick(2, 8);
    run(300);
    EXPECT_EQ(image(1).x_off, 3 * 32) << "above centre: icon of position 1";
}

TEST_F(MainPage, ElementsOffTheScreenOrOfUnknownKindAreLeftOut)
{
    // The third slot ends the list; x 400 is off the screen.
    set_file("models/model1.ini", model1_with_layout("Small-box=400,40,Ch1\nSmall-box=24,100,Ch2\n"));
    start();
    EXPECT_FALSE(live(box(0)));
    EXPECT_TRUE(live(box(1)));
    Model.layout.elem[2] = Model.layout.elem[1];
    Model.layout.elem[2].type = 12;  // no such type
    Model.layout.elem[3] = Model.layout.elem[1];
    Model.layout.elem[3].type = ELEM_TOGGLE;
    Model.layout.elem[3].extra[0] = 0x3F;  // beyond its sheet: icon 0 of sheet 0
    PAGE_MainInit(0);
    run(200);
    EXPECT_FALSE(live(box(2)));
    EXPECT_TRUE(live(image(3)));
    EXPECT_EQ(image(3).x_off, 0);
}
TEST_F(MainPage, LongExitResetsTheTimersAndLongEnterSelectsTheOptionsIcon)
{
    std::string text = model1_with_layout("Big-box=24,40,Timer1\nBig-box=183,40,Timer2\n");
    text.replace(text.find("[timer1]\ntype=stop-prop\nsrc=THR"), 31, "[timer1]\ntype=countdown\ntime=9");
    const std::string permanent = "[timer2]\ntype=permanent\nsrc=THR\nval=5400000";
    text.replace(text.find(permanent), permanent.size(), "[timer2]\ntype=stopwatch");
    set_file("models/model1.ini", text);
    start();
    const int32_t start0 = TIMER_GetValue(0), start1 = TIMER_GetValue(1);
    tap_centre(&box(0));
    tap_centre(&box(1));
    ASSERT_TRUE(TIMER_IsRunning(0));
    ASSERT_TRUE(TIMER_IsRunning(1));
    run(3000);
    ASSERT_GT(std::abs(TIMER_GetValue(0) - start0), 2500);
    ASSERT_GT(std::abs(TIMER_GetValue(1) - start1), 2500);
    long_key(BUT_EXIT);
    EXPECT_LT(std::abs(TIMER_GetValue(0) - start0), 1000) << "both back near their start values";
    EXPECT_LT(std::abs(TIMER_GetValue(1) - start1), 1000);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_EQ(GUI_GetSelected(), nullptr);

    long_key(BUT_ENTER);
    EXPECT_EQ(GUI_GetSelected(), &gui_objs.u.mainpage.options_icon);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN) << "the release that follows does not press it";
}

// ---- The main page in the emulator, as the pilot sees it ---------------------------

// Model 4's layout: the Volt2 box (its third alarm sounds at 6.80 V and
// below) and the H-trim of trim 4, the aileron.
constexpr int VOLT2_X = 24, VOLT2_Y = 120, SMALLBOX_W = 113, SMALLBOX_H = 24;
constexpr int HTRIM_X = 175, HTRIM_Y = 222, HTRIM_W = 125;
const std::string MODEL4 = "current_model=4\nsplash_delay=0\n";

std::vector<uint16_t> volt2_box(const golden::Picture &p)
{
    return PilotRun::region(p, VOLT2_X, VOLT2_Y, SMALLBOX_W, SMALLBOX_H);
}

// The box of one run that received value from the start, shot at ms.
std::vector<uint16_t> steady_box(const char *value, int ms)
{
    PilotRun pilot(MODEL4);
    const std::string at = std::to_string(ms);
    EXPECT_EQ(pilot.run(std::string("0 telemetry Volt2 ") + value + "\n" + at + " screenshot s.png\n",
                        "--until " + std::to_string(ms + 100)),
              0);
    return volt2_box(pilot.shot("s.png"));
}

TEST(MainPagePilot, ABoxInAlarmShowsEachNewValue)
{
#ifndef QOVI_EMU
    GTEST_SKIP() << "built without the emulator";
#endif
    PilotRun pilot(MODEL4);
    ASSERT_EQ(pilot.run("0 telemetry Volt2 7.5\n"
                        "3000 telemetry Volt2 6.5\n"
                        "6000 screenshot at65.png\n"
                        "6000 telemetry Volt2 3.2\n"
                        "8000 screenshot at32.png\n",
                        "--until 8100"),
              0);
    const auto at65 = volt2_box(pilot.shot("at65.png")), at32 = volt2_box(pilot.shot("at32.png"));
    const auto alarm32 = steady_box("3.2", 8000), fine75 = steady_box("7.5", 8000);
    EXPECT_NE(at65[SMALLBOX_W + 2], fine75[SMALLBOX_W + 2]) << "6.50 V is in alarm: the alternate look";
    EXPECT_NE(at65, at32) << "the box follows the value down";
    EXPECT_EQ(at32, alarm32) << "3.20 V in the alarm look, as a box that received 3.20 V from the start";
}

TEST(MainPagePilot, AFreshValueAfterADropoutEndsTheStaleLookEvenWhenUnchanged)
{
#ifndef QOVI_EMU
    GTEST_SKIP() << "built without the emulator";
#endif
    PilotRun pilot(MODEL4);
    ASSERT_EQ(pilot.run("0 telemetry Volt2 7.5\n"
                        "2000 telemetry-stop\n"
                        "14000 screenshot stale.png\n"
                        "14000 telemetry Volt2 7.5\n"
                        "16000 screenshot fresh.png\n",
                        "--until 16100"),
              0);
    const auto fine = steady_box("7.5", 16000);
    EXPECT_NE(volt2_box(pilot.shot("stale.png")), fine) << "nothing received for 12 s: the stale look";
    EXPECT_EQ(volt2_box(pilot.shot("fresh.png")), fine) << "the same 7.50 V again, received: the normal look";
}

// The columns of the H-trim's middle row that differ from the untrimmed
// picture, outside the marker's place at zero.
std::vector<int> moved_columns(const golden::Picture &zero, const golden::Picture &trimmed)
{
    const int centre = HTRIM_X + (HTRIM_W - 7) / 2 + 3, row = HTRIM_Y + 5;
    std::vector<int> xs;
    for (int x = HTRIM_X; x < HTRIM_X + HTRIM_W; x++)
        if ((x < centre - 4 || x > centre + 2) && PilotRun::pixel(zero, x, row) != PilotRun::pixel(trimmed, x, row))
            xs.push_back(x - centre);
    return xs;
}

TEST(MainPagePilot, HorizontalTrimMarkersMoveTheWayTheTrimButtonPoints)
{
#ifndef QOVI_EMU
    GTEST_SKIP() << "built without the emulator";
#endif
    // Twenty taps of TRIMRH+ (Shift+R), then forty of TRIMRH- (Shift+F).
    std::string script = "1000 screenshot zero.png\n";
    int ms = 1100;
    for (int i = 0; i < 20; i++, ms += 100)
        script += std::to_string(ms) + " key R tap\n";
    script += std::to_string(ms += 300) + " screenshot right.png\n";
    for (int i = 0; i < 40; i++, ms += 100)
        script += std::to_string(ms) + " key F tap\n";
    script += std::to_string(ms += 300) + " screenshot left.png\n";
    PilotRun pilot(MODEL4);
    ASSERT_EQ(pilot.run(script, "--until " + std::to_string(ms + 100) + " --channels-csv ch.csv"), 0);
    const auto trace = pilot.channels("ch.csv");
    const auto zero = pilot.shot("zero.png");
    const auto right = moved_columns(zero, pilot.shot("right.png"));
    const auto left = moved_columns(zero, pilot.shot("left.png"));
    ASSERT_FALSE(right.empty());
    ASSERT_FALSE(left.empty());
    for (int dx : right)
        EXPECT_GT(dx, 0) << "TRIMRH+ moves the aileron marker right";
    for (int dx : left)
        EXPECT_LT(dx, 0) << "TRIMRH- moves it left";
    // The aileron output goes the same way (Ch1 is the aileron here).
    long ch1_right = 0;
    for (const auto &r : trace)
        if (r[0] <= 1100 + 20 * 100 + 300)
            ch1_right = r[1];
    EXPECT_GT(ch1_right, 0);
    EXPECT_LT(trace.back()[1], 0);
}
}  // namespace

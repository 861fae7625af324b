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
    receive(500);
    for (int i = 0; i < 40 && TELEMETRY_HasAlarm(id); i++)
        run(100);
    EXPECT_EQ(box(0).style.fill_color, BIGBOXNEG_FONT.fill_color) << "the first fresh value equals the cache";
    receive(501);
    run(200);
    EXPECT_EQ(box(0).style.fill_color, BIGBOX_FONT.fill_color);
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
}  // namespace

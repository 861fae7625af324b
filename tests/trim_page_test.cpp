// The trim page as the user meets it: the step changed in the list moves the
// trim by the new step, the editor's Cancel keeps and its Ok applies every
// field at once, the step decides which selectors are open, the button
// selectors pass the buttons this transmitter lacks, and the inputs are
// named through the stick mode.
#include <string>

#include "common/mixer.h"
#include "config/config.h"
#include "config/model.h"
#include "config/tx.h"
#include "page_fixture.h"
#include "pages/page_storage.h"

namespace {
class TrimPage : public PageTest {
  protected:
    void open()
    {
        PAGE_ChangeByID(PAGEID_TRIM);
        run(200);
        ASSERT_EQ(PAGE_GetID(), PAGEID_TRIM);
    }
    static TrimListObjs &list() { return gui_objs.u.trim.list; }
    static TrimEditObjs &edit() { return gui_objs.u.trim.edit; }
    // What a selector shows, as drawn.
    // Taps on a selector's arrows; a hold of 550 ms gives one big step.
    static void right(GuiTextSelect &sel, int times = 1, uint32_t ms = 60)
    {
        for (int i = 0; i < times; i++)
            tap(sel.box.x + sel.box.width - 8, sel.box.y + sel.box.height / 2, ms);
    }
    static void left(GuiTextSelect &sel, int times = 1, uint32_t ms = 60)
    {
        for (int i = 0; i < times; i++)
            tap(sel.box.x + 8, sel.box.y + sel.box.height / 2, ms);
    }
    // Channel 1 of the shipped first model is the throttle with trim 1
    // (left vertical, the throttle in stick mode 2), stick at its low end.
    static int32_t ch1() { return Channels[0]; }
    std::string model_file() { return TEST_ReadFile(fs + "/models/model1.ini"); }
};

TEST_F(TrimPage, AStepChangedInTheListMovesTheTrimByTheNewStep)
{
    start();
    open();
    TrimRowObjs &row = list().row[0];
    ASSERT_EQ(shown(row.src), "THR") << "trim 1 on the left vertical stick, the throttle in mode 2";
    ASSERT_EQ(shown(row.step), "0.1");
    right(row.step, 9);
    EXPECT_EQ(shown(row.step), "1.0");
    EXPECT_EQ(Model.trims[0].step, 10);

    const int32_t before = ch1();
    key(BUT_TRIM_LV_POS);
    EXPECT_EQ(MIXER_GetTrim(0), 1);
    EXPECT_EQ(ch1() - before, 100) << "one press of step 1.0 is 1 %";

    // Step 150 ("60") gives 60 units at once; the list shows it.
    Model.trims[0].step = 150;
    open();
    EXPECT_EQ(shown(list().row[0].step), "60");
    key(BUT_TRIM_LV_POS);
    EXPECT_EQ(MIXER_GetTrim(0), 61);

    CONFIG_SaveModelIfNeeded();
    EXPECT_NE(model_file().find("[trim1]\nsrc=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\nstep=150\n"), std::string::npos)
        << model_file();
}

TEST_F(TrimPage, StepSelectorRunsOverTheSwitchTypesThenTheNumbersAndStopsAtBothEnds)
{
    start();
    open();
    GuiTextSelect &step = list().row[0].step;
    struct Case {
        uint8_t from;
        int taps;  // + right, - left
        uint8_t want;
        const char *text;
    };
    const Case cases[] = {
        {191, -1, 191, "On/Off"}, {191, 1, 192, "Toggle"}, {192, 1, 193, "Momentary"}, {193, 1, 194, "3 Pos"},
        {194, 1, 1, "0.1"},       {1, -1, 194, "3 Pos"},   {9, 1, 10, "1.0"},          {99, 0, 99, "9.9"},
        {99, 1, 100, "10"},       {189, 1, 190, "100"},    {190, 1, 190, "100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Model.trims[0].step = c.from;
        if (c.taps > 0)
            right(step, c.taps);
        else if (c.taps < 0)
            left(step, -c.taps);
        EXPECT_EQ(Model.trims[0].step, c.want);
        EXPECT_EQ(shown(step), c.text);
    }
    // Holding an arrow moves five positions at each repeat.
    Model.trims[0].step = 10;
    right(step, 1, 550);
    EXPECT_EQ(Model.trims[0].step, 15);
}

TEST_F(TrimPage, ToggleAndMomentaryHaveNoLowerButtonInTheList)
{
    start();
    open();
    TrimRowObjs &row = list().row[0];
    EXPECT_EQ(shown(row.neg), "TRIMLV-");
    Model.trims[0].step = 191;
    right(row.step);  // Toggle
    EXPECT_EQ(shown(row.neg), "None");
    EXPECT_EQ(Model.trims[0].neg, BUT_TRIM_LV_NEG) << "the button is kept, only not shown";
    // The throttle's trim as a toggle: TRIMLV+ swings it, TRIMLV- does nothing.
    const int32_t low = ch1();
    key(BUT_TRIM_LV_POS);
    const int32_t toggled = ch1();
    EXPECT_NE(toggled, low);
    for (int i = 0; i < 3; i++) {
        key(BUT_TRIM_LV_NEG);
        EXPECT_EQ(ch1(), toggled) << "press " << i;
    }
    right(row.step);  // Momentary
    EXPECT_EQ(shown(row.neg), "None");
    emu.buttons |= BUTTON_Mask(BUT_TRIM_LV_NEG);
    run(300);
    EXPECT_EQ(MIXER_GetTrim(0), -100) << "Momentary rests at -100, the lower button does not raise it";
    emu.buttons = 0;
    run(100);
    right(row.step);  // 3 Pos
    EXPECT_EQ(shown(row.neg), "TRIMLV-");
}

TEST_F(TrimPage, EditorCancelKeepsTheTrimAndOkAppliesEveryFieldAtOnce)
{
    // With the extra trim buttons fitted; no trim uses TRIM_L+ yet.
    set_file("hardware.ini",
             "extra-buttons = trim-all\n" + TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/hardware.ini"));
    start();
    open();
    const Trim original = Model.trims[0];
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "Ok" : "Cancel");
        tap_centre(&list().row[0].src);
        ASSERT_TRUE(live(edit().src));
        EXPECT_EQ(PAGE_GetModal(), 1);
        EXPECT_EQ(PAGE_GetID(), PAGEID_TRIM);
        right(edit().src);      // THR -> ELE shown: input 3 stored (mode 2)
        right(edit().step, 9);  // 0.1 -> 1.0
        right(edit().neg);      // TRIMLV- -> TRIMLV+
        right(edit().pos, 8);   // TRIMLV+ -> TRIM_L+
        right(edit().sw);       // None -> AIL
        EXPECT_EQ(shown(edit().src), "ELE");
        EXPECT_EQ(shown(edit().pos), "TRIM_L+");
        EXPECT_EQ(shown(edit().sw), "AIL");
        EXPECT_EQ(memcmp(&Model.trims[0], &original, sizeof(Trim)), 0) << "the editor works on a copy";
        if (ok)
            tap(288, 16);  // Ok
        else
            long_key(BUT_EXIT);  // as Cancel
        EXPECT_TRUE(live(list().row[0].src)) << "back on the list";
        EXPECT_EQ(PAGE_GetModal(), 0);
        if (!ok) {
            EXPECT_EQ(memcmp(&Model.trims[0], &original, sizeof(Trim)), 0) << "Cancel drops the copy";
            key(BUT_TRIM_L_POS);
            EXPECT_EQ(MIXER_GetTrim(0), 0);
        }
    }
    const Trim &t = Model.trims[0];
    EXPECT_EQ(t.src, INP_THROTTLE);
    EXPECT_EQ(t.step, 10);
    EXPECT_EQ(t.neg, BUT_TRIM_LV_POS);
    EXPECT_EQ(t.pos, BUT_TRIM_L_POS);
    EXPECT_EQ(t.sw, INP_AILERON);

    // The new buttons act on the trim at once.
    key(BUT_TRIM_L_POS);
    EXPECT_EQ(MIXER_GetTrim(0), 1);
    key(BUT_TRIM_LV_POS);
    EXPECT_EQ(MIXER_GetTrim(0), 0) << "TRIMLV+ is its lower button now";
}

TEST_F(TrimPage, TheStepDecidesWhichSelectorsAreOpen)
{
    start();
    open();
    tap_centre(&list().row[0].src);
    // From 0.1 leftwards through the switch types, then back to the numbers.
    struct Case {
        int taps;  // + right, - left
        uint8_t step;
        bool neg_open, sw_open;
    };
    const Case cases[] = {{0, 1, true, true},      {-1, 194, true, false}, {-1, 193, false, false},
                          {-1, 192, false, false}, {-1, 191, true, false}, {4, 1, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        if (c.taps > 0)
            right(edit().step, c.taps);
        else if (c.taps < 0)
            left(edit().step, -c.taps);
        ASSERT_EQ(pagemem.trim.trim.step, c.step);
        EXPECT_EQ(GUI_IsTextSelectEnabled(&edit().neg), c.neg_open);
        EXPECT_EQ(GUI_IsTextSelectEnabled(&edit().sw), c.sw_open);
        EXPECT_EQ(shown(edit().neg), c.neg_open ? "TRIMLV-" : "None");
        const uint8_t neg = pagemem.trim.trim.neg;
        right(edit().neg);
        EXPECT_EQ(pagemem.trim.trim.neg != neg, c.neg_open) << "a closed selector does not step";
        if (c.neg_open)
            left(edit().neg);
    }
}

TEST_F(TrimPage, ButtonSelectorsPassTheButtonsThisTransmitterLacks)
{
    struct Case {
        const char *hardware;
        const char *after_rh_plus;
    };
    const Case cases[] = {
        {"", "Left"},
        {"extra-buttons = trim-all\n", "TRIM_L-"},
        {"extra-buttons = trim-right-both\n", "TRIM_R-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after_rh_plus);
        files.clear();
        if (*c.hardware)
            set_file("hardware.ini", c.hardware + TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/hardware.ini"));
        start();
        open();
        tap_centre(&list().row[0].src);
        pagemem.trim.trim.pos = BUT_TRIM_RH_POS;
        right(edit().pos);
        EXPECT_EQ(shown(edit().pos), c.after_rh_plus);
        left(edit().pos);
        EXPECT_EQ(shown(edit().pos), "TRIMRH+") << "and back";
        TearDown();
        SetUp();
    }
}

TEST_F(TrimPage, InputsAreNamedAndChosenThroughTheStickMode)
{
    struct Case {
        int mode;
        const char *shown;  // trim 1, stored on input 2 (left vertical)
        int moved_stick;    // moving this stick on the case ...
        uint8_t stored;     // ... stores this input
    };
    const Case cases[] = {{1, "ELE", 3, 3}, {2, "THR", 3, 3}, {2, "THR", 2, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        files.clear();
        set_file("tx.ini", "splash_delay=0\nmode=" + std::to_string(c.mode) + "\n");
        start();
        open();
        EXPECT_EQ(shown(list().row[0].src), c.shown);
        tap_centre(&list().row[0].src);
        GUI_SetSelected(&edit().src);
        stick(c.moved_stick, 10);
        run(200);
        EXPECT_EQ(pagemem.trim.trim.src, c.stored);
        TearDown();
        SetUp();
    }
}
}  // namespace

namespace {
TEST_F(TrimPage, TheLastTrimsAreReachedByScrollingAndEditedByTheirOwnIndex)
{
    start();
    open();
    auto *step = static_cast<GuiTextSelect *>(GUI_ShowScrollableRowCol(&list().scrollable, 9, 1));
    ASSERT_NE(step, nullptr);
    run(200);
    right(*step, 2);
    EXPECT_EQ(Model.trims[9].step, 3);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(Model.trims[i].step, 1) << i;
    auto *input = static_cast<GuiButton *>(GUI_ShowScrollableRowCol(&list().scrollable, 9, 0));
    ASSERT_NE(input, nullptr);
    tap_centre(input);
    ASSERT_TRUE(live(edit().src));
    EXPECT_EQ(shown(edit().step), "0.3");
    right(edit().src);
    tap(288, 16);  // Ok
    EXPECT_EQ(Model.trims[9].src, INP_AILERON);
    EXPECT_EQ(Model.trims[0].src, INP_ELEVATOR);
}

TEST_F(TrimPage, InStandardModeTheSetupPagesLeadBackToTheModelMenu)
{
    struct Case {
        int model;
        PageId exit_to;
    };
    for (const Case &c : {Case{1, PAGEID_MAIN}, Case{2, PAGEID_MODELMENU}}) {
        for (PageId page : {PAGEID_TIMER, PAGEID_TELEMCFG, PAGEID_TRIM}) {
            SCOPED_TRACE(std::to_string(c.model) + " " + PAGE_NAMES[page]);
            files.clear();
            set_file("tx.ini", "splash_delay=0\ncurrent_model=" + std::to_string(c.model) + "\n");
            start(false);
            PAGE_ChangeByID(page);
            run(200);
            EXPECT_EQ(live(gui_objs.next_icon), c.model == 1) << "page icons only in Advanced mode";
            tap(16, 15);
            EXPECT_EQ(PAGE_GetID(), c.exit_to);
            TearDown();
            SetUp();
        }
    }
}
}  // namespace

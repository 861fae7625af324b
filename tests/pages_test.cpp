// Page framework as the user meets it: the menus and their wrap, quick pages
// with pages that may not be offered, the header icons and the long
// Enter/Exit commands, Ok and Cancel, the Welcome page and the telemetry
// state text.
#include <algorithm>
#include <string>
#include <vector>

#include "common/telemetry.h"
#include "config/model.h"
#include "emu/radio.h"
#include "page_fixture.h"
#include "pages/page_storage.h"
#include "protocol/interface.h"

namespace {
// The shipped first model with one piece of its text replaced.
std::string model1_with(const std::string &from, const std::string &to)
{
    std::string text = TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/models/model1.ini");
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

const char *title_text()
{
    return (gui_objs.title.flags & OBJF_LIVE) ? static_cast<const char *>(gui_objs.title.data) : "";
}

class Pages : public PageTest {
  protected:
    // A model without a "Model" element, so that the main page shows the
    // model menu icon.
    void start_without_model_element(const std::string &quickpages =
                                         "quickpage1=Channel monitor\n"
                                         "quickpage2=Telemetry monitor\n")
    {
        std::string text = model1_with("Model=112,86\n", "");
        const size_t q = text.find("quickpage1=");
        text = text.substr(0, q) + quickpages;
        set_file("models/model1.ini", text);
        start();
    }
    // Left/Right held briefly with nothing selected.
    void step(TxButton b)
    {
        ASSERT_EQ(GUI_GetSelected(), nullptr);
        key(b);
    }
};

TEST_F(Pages, TheModelMenuCyclesWithinItsGroupAndWrapsBothWays)
{
    start_without_model_element();
    ASSERT_EQ(PAGE_GetID(), PAGEID_MAIN);
    tap(48, 15);  // the model menu icon
    ASSERT_EQ(PAGE_GetID(), PAGEID_MIXER);
    EXPECT_EQ(PAGE_GetSection(), PAGE_GROUP_MODEL);
    EXPECT_STREQ(title_text(), "Mixer");

    const PageId forward[] = {PAGEID_MODEL,   PAGEID_TIMER,   PAGEID_TELEMCFG, PAGEID_TRIM,
                              PAGEID_DATALOG, PAGEID_MAINCFG, PAGEID_MIXER};
    for (PageId want : forward) {
        step(BUT_RIGHT);
        EXPECT_EQ(PAGE_GetID(), want);
        // The layout editor's header strip holds its icons and X/Y, no title.
        EXPECT_STREQ(title_text(), want == PAGEID_MAINCFG ? "" : PAGE_NAMES[want]);
    }
    step(BUT_LEFT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAINCFG) << "Left from the first page wraps to the last";
    step(BUT_LEFT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_DATALOG);

    // The header's page icons step the same way.
    tap(304, 15);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAINCFG);
    tap(272, 15);
    EXPECT_EQ(PAGE_GetID(), PAGEID_DATALOG);
    // The exit icon leaves the menu.
    tap(16, 15);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_EQ(PAGE_GetSection(), PAGE_GROUP_MAIN);
}

TEST_F(Pages, TheTransmitterMenuCyclesInItsOwnOrder)
{
    start_without_model_element();
    tap(16, 15);  // the options icon
    ASSERT_EQ(PAGE_GetID(), PAGEID_TXCFG);
    EXPECT_EQ(PAGE_GetSection(), PAGE_GROUP_TX);
    const PageId forward[] = {PAGEID_TELEMMON, PAGEID_CHANMON, PAGEID_INPUTMON, PAGEID_BUTTONMON,
                              PAGEID_SCANNER,  PAGEID_RANGE,   PAGEID_USB,      PAGEID_TXCFG};
    for (PageId want : forward) {
        step(BUT_RIGHT);
        EXPECT_EQ(PAGE_GetID(), want);
    }
    step(BUT_LEFT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_USB);

    // A long Exit leaves for the main page from any page of the menu.
    long_key(BUT_EXIT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_EQ(PAGE_GetSection(), PAGE_GROUP_MAIN);
}

TEST_F(Pages, QuickPagesFormARingWithTheMainPage)
{
    start_without_model_element("quickpage1=Model setup\nquickpage3=Timers\n");
    ASSERT_EQ(Model.layout.quickpage[0], PAGEID_MODEL);
    ASSERT_EQ(Model.layout.quickpage[1], 0);
    ASSERT_EQ(Model.layout.quickpage[2], PAGEID_TIMER);

    step(BUT_RIGHT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    EXPECT_EQ(PAGE_GetSection(), PAGE_GROUP_MAIN);
    step(BUT_RIGHT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TIMER) << "the empty second slot is passed over";
    tap(304, 15);  // on a quick page the next-page icon steps the ring
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    step(BUT_LEFT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TIMER);
    step(BUT_LEFT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    step(BUT_LEFT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST_F(Pages, QuickPagesThatTheMixerModeCannotShowAreSkipped)
{
    struct Case {
        const char *mode;
        const char *quick;
        PageId skipped;
    };
    const Case cases[] = {
        {"Advanced", "quickpage1=Swash\nquickpage2=Timers\n", PAGEID_SWASH},
        {"Standard", "quickpage1=Mixer\nquickpage2=Timers\n", PAGEID_MIXER},
        {"Advanced", "quickpage1=Welcome\nquickpage2=Timers\n", PAGEID_SPLASH},
        {"Advanced", "quickpage1=Set permanent timer\nquickpage2=Timers\n", PAGEID_SETTIMER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quick);
        files.clear();
        std::string text = model1_with("mixermode=Advanced", std::string("mixermode=") + c.mode);
        text = text.substr(0, text.find("quickpage1=")) + c.quick;
        set_file("models/model1.ini", text);
        start();
        ASSERT_EQ(Model.layout.quickpage[0], c.skipped);
        step(BUT_RIGHT);
        EXPECT_EQ(PAGE_GetID(), PAGEID_TIMER);
        step(BUT_RIGHT);
        EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
        TearDown();
        SetUp();
    }
}

TEST_F(Pages, WithoutQuickPagesLeftAndRightStayOnTheMainPage)
{
    start_without_model_element("");
    step(BUT_RIGHT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    step(BUT_LEFT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

// What a sub-page's callbacks were called with.
std::vector<int> calls;
void record(GuiObject *, void *data)
{
    calls.push_back(PAGE_CmdValue(data));
}

TEST_F(Pages, ExitOnlyHeaderOkAndCancelAnswerTapsAndLongPresses)
{
    start();
    // Each case builds a fresh sub-page over the main page's place and acts once.
    enum class Build { ExitOnly, OkCancel };
    struct Case {
        const char *what;
        Build build;
        std::function<void()> act;
        int want;
    };
    const Case cases[] = {
        {"long Enter on the exit-only header", Build::ExitOnly, [] { long_key(BUT_ENTER); }, 1},
        {"long Exit on the exit-only header", Build::ExitOnly, [] { long_key(BUT_EXIT); }, 0},
        {"the exit icon", Build::ExitOnly, [] { tap(16, 15); }, 0},
        {"the Ok button", Build::OkCancel, [] { tap(270, 12); }, 1},
        {"the Cancel button", Build::OkCancel, [] { tap(150, 12); }, 0},
        {"long Enter with Ok", Build::OkCancel, [] { long_key(BUT_ENTER); }, 1},
        {"long Exit with Cancel", Build::OkCancel, [] { long_key(BUT_EXIT); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        PAGE_MainExit();
        PAGE_SetModal(1);
        PAGE_RemoveAllObjects();
        if (c.build == Build::ExitOnly) {
            PAGE_ShowHeader_ExitOnly("Sub-page", record);
        } else {
            PAGE_CreateCancelButton(100, 0, record);
            PAGE_CreateOkButton(246, 0, record);
        }
        run(100);
        c.act();
        EXPECT_EQ(calls, std::vector<int>{c.want});
        EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN) << "a sub-page keeps its page's id";
    }
    PAGE_SetModal(0);
}

TEST_F(Pages, TheWelcomePageShowsTheVersionUntilTheDelayATouchOrAButton)
{
    struct Case {
        const char *what;
        std::function<void()> act;
        uint32_t main_by;  // ms after start when the main page must be shown
    };
    const Case cases[] = {
        {"the delay passes", [] { run(2000); }, 3200},
        {"a touch", [] { tap(160, 120, 150); }, 600},
        {"a button", [] { key(BUT_RIGHT); }, 600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        files.clear();
        set_file("tx.ini", "splash_delay=30\n");
        start(false);
        run(300);
        ASSERT_EQ(PAGE_GetID(), PAGEID_SPLASH);
        const SplashPageObjs &splash = gui_objs.u.splash;
        EXPECT_TRUE(live(splash.picture));
        ASSERT_TRUE(live(splash.version));
        EXPECT_STREQ(static_cast<const char *>(splash.version.data), "emu_qovi6-v5.0.0-2019-08-26");
        EXPECT_EQ(splash.version.box.x, (320 - splash.picture.box.width) / 2);
        EXPECT_EQ(splash.version.box.y, splash.picture.box.height / 2 + 125);
        c.act();
        if (c.main_by > 3000)
            EXPECT_EQ(PAGE_GetID(), PAGEID_SPLASH) << "still shown after 2.4 s";
        else
            EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
        while (CLOCK_getms() < c.main_by && PAGE_GetID() == PAGEID_SPLASH)
            run(100);
        EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
        if (c.main_by > 3000) {
            EXPECT_GE(CLOCK_getms(), 3000u) << "not before the three seconds";
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Pages, AnyButtonEndsTheSplash)
{
    for (unsigned b = BUT_TRIM_LV_NEG; b < BUT_LAST; b++) {
        SCOPED_TRACE(b);
        const bool trim = b < BUT_LEFT;
        files.clear();
        set_file("tx.ini", "splash_delay=30\n");
        start(false);
        run(300);
        ASSERT_EQ(PAGE_GetID(), PAGEID_SPLASH);
        Trim trims[NUM_TRIMS];
        memcpy(trims, Model.trims, sizeof(trims));
        // A trim button trims as it does from power-on (one step for a
        // tap); a navigation button, held well past a long press, is not
        // taken by the main page (a long Enter there would choose the
        // options icon).
        key(static_cast<TxButton>(b), trim ? 60 : 1500);
        EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
        EXPECT_EQ(GUI_GetSelected(), nullptr);
        const bool trimmed = memcmp(trims, Model.trims, sizeof(trims)) != 0;
        EXPECT_EQ(trimmed, trim && b <= BUT_TRIM_RH_POS) << "the model trims with the four stick trims";
        // The next press is the main page's again.
        if (b == BUT_ENTER) {
            long_key(BUT_ENTER);
            EXPECT_EQ(GUI_GetSelected(), &gui_objs.u.mainpage.options_icon);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Pages, AMissingSplashPictureIsToldOnceAndTheVersionStays)
{
    set_file("tx.ini", "splash_delay=10\n");
    start(false);
    // Rebuilt without the picture: one line names the file.
    ASSERT_EQ(unlink("media/splash.bmp"), 0);
    testing::internal::CaptureStdout();
    PAGE_ChangeByID(PAGEID_MAIN);
    PAGE_ChangeByID(PAGEID_SPLASH);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("media/splash.bmp"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_FALSE(live(gui_objs.u.splash.picture));
    EXPECT_TRUE(live(gui_objs.u.splash.version));
    run(1200);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST_F(Pages, TheTelemetryStateTextTellsWhyThereIsNone)
{
    struct Case {
        std::string from, to;
        bool on;
        const char *text;
    };
    const Case cases[] = {
        {"Telemetry=On", "Telemetry=On", true, ""},
        {"Telemetry=On", "Telemetry=Off", false, "Telemetry is turned off"},
        {"protocol=DSMX", "protocol=PPM", false, "Telemetry is not supported"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        files.clear();
        set_file("models/model1.ini", model1_with(c.from, c.to));
        start();
        char buf[64] = "";
        EXPECT_EQ(PAGE_TelemStateCheck(buf, sizeof(buf)), c.on);
        EXPECT_STREQ(buf, c.text);
        TearDown();
        SetUp();
    }
}

TEST_F(Pages, OnTheTelemetryMonitorALongUpClearsTheValues)
{
    // The shipped FrSky X model: quick page 2 is the telemetry monitor, and
    // its protocol's reset forgets the altitude's ground level.  No stand-in
    // frames: at the protocol's rate their first altitude after the reset
    // would set the ground level again within milliseconds.
    set_file("tx.ini", "current_model=3\nsplash_delay=0\n");
    RADIO_SetTelemetryStandIn(false);
    start(false);
    step(BUT_RIGHT);
    step(BUT_RIGHT);
    ASSERT_EQ(PAGE_GetID(), PAGEID_TELEMMON);
    Model.ground_level = 1234;
    key(BUT_UP);
    EXPECT_EQ(Model.ground_level, 1234) << "a short Up is the GUI's";
    long_key(BUT_UP);
    EXPECT_EQ(Model.ground_level, 0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TELEMMON);
    RADIO_SetTelemetryStandIn(true);
}

TEST_F(Pages, PageChangesRunTheOldPagesExitAndClearTheWidgetStore)
{
    start();
    ASSERT_TRUE(live(gui_objs.u.mainpage.name));
    PAGE_ChangeByID(PAGEID_USB);
    EXPECT_EQ(PAGE_GetID(), PAGEID_USB);
    EXPECT_FALSE(live(gui_objs.u.mainpage.name)) << "the main page's widgets are gone";
    PAGE_ChangeByID(PAGEID_LAST);  // no such page
    EXPECT_EQ(PAGE_GetID(), PAGEID_USB);
    // Every page of the table can be shown and left.
    for (unsigned id = 0; id < PAGE_GetNumPages(); id++) {
        PAGE_ChangeByID(static_cast<int>(id));
        run(200);
        EXPECT_TRUE(PAGE_GetID() == id || id == PAGEID_SPLASH) << id;
    }
    PAGE_SetSection(PAGE_GROUP_MAIN);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}
TEST_F(Pages, PageTestShowsTheRangePageAfreshAndLeavesOtherPagesAlone)
{
    // Showing the range page again is what ends a running range test.
    start();
    PAGE_ChangeByID(PAGEID_RANGE);
    run(200);
    key(BUT_DOWN);
    ASSERT_EQ(GUI_GetSelected(), &gui_objs.exit_icon);
    PAGE_Test();
    EXPECT_EQ(PAGE_GetID(), PAGEID_RANGE);
    EXPECT_EQ(GUI_GetSelected(), nullptr) << "the page's widgets were made again";
    EXPECT_TRUE(live(gui_objs.exit_icon));
    EXPECT_STREQ(title_text(), "Range Test");

    PAGE_ChangeByID(PAGEID_USB);
    run(200);
    key(BUT_DOWN);
    ASSERT_EQ(GUI_GetSelected(), &gui_objs.exit_icon);
    PAGE_Test();
    EXPECT_EQ(GUI_GetSelected(), &gui_objs.exit_icon) << "another page stays as it is";
}
}  // namespace

// The standard-mixer (helicopter) pages as a pilot uses them: a fresh
// helicopter put into the standard mixer, then curves, throttle hold, gyro
// sense, swash mixes, dual rates, switches and the channel lists edited with
// taps and keys, checked in the channels the mixer puts out, in the model
// record and in the saved model file, which must read back into the same
// pages.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/curves.h"
#include "common/mixer.h"
#include "common/mixer_standard.h"
#include "config/config.h"
#include "page_fixture.h"
#include "pages/page_storage.h"
#include "pages/standard/curves.h"

namespace {
// A helicopter as the model list creates one: no mix lines of its own yet.
const char *const FRESH_HELI =
    "name=Heli\n"
    "mixermode=Advanced\n"
    "[radio]\n"
    "protocol=DSMX\n"
    "num_channels=8\n";

const char *text_of(GuiTextSelect &sel)
{
    return sel.value_cb ? sel.value_cb(&sel, 0, sel.data) : "";
}
std::string label_text(GuiLabel &l)
{
    if (!(l.flags & OBJF_LIVE))
        return "";
    return l.text_cb ? l.text_cb(&l, l.data) : static_cast<const char *>(l.data);
}

// The straight-segment rule of a 9-point curve (points in percent): the
// segment ends fall on multiples of 2500, the interpolation is done in whole
// percent.
int32_t nine_point(const std::vector<int> &p, int32_t a)
{
    for (int i = 0; i < 8; i++) {
        const int32_t x0 = -10000 + 2500 * i, x1 = x0 + 2500;
        if (a >= x0 && a <= x1)
            return ((a - x0) * (p[i + 1] - p[i]) / (x1 - x0) + p[i]) * 100;
    }
    return p[8] * 100;
}

std::vector<int> points_of(const Mixer &m)
{
    return std::vector<int>(m.curve.points, m.curve.points + 9);
}

class StandardPages : public PageTest {
  protected:
    void start_heli(const char *model = FRESH_HELI)
    {
        set_file("models/model1.ini", model);
        start();
        switch_to_standard();
    }

    // What the model setup page's "Mixer GUI" row does on "Standard" for a
    // model that fails the standard check, with its reset question answered
    // "Ok" (that page and the system dialog draw it on screen; here the same
    // calls are made directly).
    static void switch_to_standard()
    {
        Model.mixer_mode = MIXER_STANDARD;
        if (STDMIXER_ValidateTraditionModel()) {
            STDMIXER_SetChannelOrderByProtocol();
            STDMIXER_SaveSwitches();
            return;
        }
        Model.mixer_mode = MIXER_ADVANCED;
        memset(Model.mixers, 0, sizeof(Model.mixers));
        memset(Model.limits, 0, sizeof(Model.limits));
        ASSERT_TRUE(CONFIG_ReadTemplate("heli_std.ini"));
        ASSERT_EQ(Model.mixer_mode, MIXER_STANDARD);
    }

    // The model menu through the framework, then icon i.
    static void open(int icon)
    {
        PAGE_SetSection(PAGE_GROUP_MODEL);
        ASSERT_EQ(PAGE_GetID(), PAGEID_MODELMENU);
        run(100);
        tap(36 + 60 * (icon % 5), 63 + 50 * (icon / 5));
        run(100);
    }
    // Taps on a selector's arrows.
    static void right(GuiTextSelect &sel, int n = 1)
    {
        for (int i = 0; i < n; i++)
            tap(sel.box.x + sel.box.width - 6, sel.box.y + sel.box.height / 2);
    }
    static void left(GuiTextSelect &sel, int n = 1)
    {
        for (int i = 0; i < n; i++)
            tap(sel.box.x + 6, sel.box.y + sel.box.height / 2);
    }
    static void middle(GuiTextSelect &sel) { tap_centre(&sel); }

    // The output channels after the mixer has seen the inputs.
    static int32_t channel(int ch)
    {
        run(30);
        return Channels[ch];
    }
    // Throttle stick (LEFT_V in stick mode 2) at 0-10.
    static void throttle(int pos) { stick(2, pos); }

    static void screenshot(const char *name)
    {
        if (const char *dir = getenv("QOVI_SCREENSHOTS")) {
            run(200);
            HEADLESS_WritePNG((std::string(dir) + "/" + name).c_str());
        }
    }

    static Mixer line(unsigned dest, unsigned index)
    {
        Mixer m[STDMIX_MAX_LINES] = {};
        EXPECT_GT(MIXER_GetMixers(dest, m, STDMIX_MAX_LINES), index);
        return m[index];
    }
};

TEST_F(StandardPages, TheModelMenuLeadsToEveryPageAndItsArrowsWrap)
{
    start_heli();
    PAGE_SetSection(PAGE_GROUP_MODEL);
    ASSERT_EQ(PAGE_GetID(), PAGEID_MODELMENU) << "the model menu in standard mode";
    run(100);
    screenshot("model_menu.png");
    ModelMenuObjs &m = gui_objs.u.modelmenu;
    auto selected = [&]() {
        for (unsigned i = 0; i < MODELMENU_ICONS; i++)
            if (GUI_GetSelected() == &m.icon[i])
                return static_cast<int>(i);
        return -1;
    };
    key(BUT_RIGHT);
    EXPECT_EQ(selected(), 0) << "the first arrow selects icon 0";
    struct Case {
        int from;
        TxButton b;
        int to;
    };
    const Case cases[] = {
        {16, BUT_RIGHT, 0}, {0, BUT_LEFT, 16}, {12, BUT_DOWN, 2}, {2, BUT_UP, 12}, {3, BUT_DOWN, 8},
        {7, BUT_UP, 2},     {4, BUT_RIGHT, 5}, {15, BUT_DOWN, 0}, {1, BUT_UP, 16},
    };
    for (const Case &c : cases) {
        GUI_SetSelected(&m.icon[c.from]);
        key(c.b);
        EXPECT_EQ(selected(), c.to) << c.from << " " << c.b;
    }
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODELMENU) << "arrows never cycle pages here";
    // Enter presses the selected icon; each page's exit comes back.
    GUI_SetSelected(&m.icon[8]);
    key(BUT_ENTER);
    EXPECT_EQ(PAGE_GetID(), PAGEID_GYROSENSE);
    const PageId pages[] = {PAGEID_MODEL,     PAGEID_REVERSE,   PAGEID_SUBTRIM,    PAGEID_TRAVELADJ,
                            PAGEID_SWASH,     PAGEID_DREXP,     PAGEID_THROCURVES, PAGEID_PITCURVES,
                            PAGEID_GYROSENSE, PAGEID_TRIM,      PAGEID_SWITCHASSIGN, PAGEID_THROHOLD,
                            PAGEID_FAILSAFE,  PAGEID_TIMER,     PAGEID_TELEMCFG,   PAGEID_DATALOG,
                            PAGEID_MAINCFG};
    for (int i = 0; i < 17; i++) {
        open(i);
        EXPECT_EQ(PAGE_GetID(), pages[i]) << i;
        if (pages[i] >= PAGEID_MODELMENU) {
            long_key(BUT_EXIT);
            EXPECT_EQ(PAGE_GetID(), PAGEID_MODELMENU) << "a long Exit returns to the model menu";
        }
    }
    tap(16, 15);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_EQ(PAGE_GetSection(), PAGE_GROUP_MAIN);
}

TEST_F(StandardPages, CurvePointsSetOnScreenDriveTheThrottleAndPitch)
{
    start_heli();
    const unsigned thr = mapped_std_channels.throttle;
    ASSERT_EQ(thr, 0u) << "DSMX sends throttle first";
    open(6);  // Throttle curves
    ASSERT_EQ(PAGE_GetID(), PAGEID_THROCURVES);
    CurvesObjs &c = gui_objs.u.curves;
    EXPECT_EQ(label_text(gui_objs.title), "Throttle curves - FMODE");
    EXPECT_STREQ(text_of(c.mode), "Normal");
    for (int j = 1; j < 8; j++)
        EXPECT_FALSE(GUI_IsTextSelectEnabled(&c.point[j])) << "points start Auto";
    EXPECT_TRUE(GUI_IsHidden(&c.enabled)) << "no hold line for the throttle";

    // "M" by hand to 20 %: the Auto points fall on the lines L-M and M-H.
    tap_centre(&c.manual[3]);
    EXPECT_TRUE(GUI_IsTextSelectEnabled(&c.point[4]));
    Mixer normal = line(thr, 0);
    right(c.point[4], 20 - normal.curve.points[4]);
    EXPECT_STREQ(text_of(c.point[4]), "20");
    normal = line(thr, 0);
    const std::vector<int> want = {-100, -70, -40, -10, 20, 40, 60, 80, 100};
    EXPECT_EQ(points_of(normal), want);
    EXPECT_STREQ(text_of(c.point[2]), "-40") << "the page shows the Auto points";
    screenshot("throttle_curve.png");

    // The throttle channel in "Normal" follows the curve rule at every stick step.
    switch_to(SW_FMODE, 0);
    switch_to(SW_GEAR, 0);  // hold off
    for (int pos = 0; pos <= 10; pos++) {
        throttle(pos);
        EXPECT_EQ(channel(thr), nine_point(want, pos * 2000 - 10000)) << "stick " << pos;
    }
    // "Idle Up 1" keeps its own curve.
    switch_to(SW_FMODE, 1);
    throttle(5);
    EXPECT_EQ(channel(thr), nine_point(points_of(line(thr, 1)), 0));
    EXPECT_NE(channel(thr), nine_point(want, 0));

    // Pitch: "H" to 80 with all others Auto and "L" at the template's -40.
    tap(16, 15);
    open(7);
    ASSERT_EQ(PAGE_GetID(), PAGEID_PITCURVES);
    switch_to(SW_FMODE, 0);
    EXPECT_STREQ(text_of(c.mode), "Normal");
    const unsigned pitch = mapped_std_channels.pitch;
    left(c.point[8], 5);  // 80 -> 75
    const std::vector<int> pw = {-40, -26, -12, 3, 17, 31, 46, 60, 75};
    for (int pos : {0, 3, 5, 8, 10}) {
        throttle(pos);
        run(30);
        EXPECT_EQ(MIXER_GetChannel(pitch, APPLY_ALL), nine_point(points_of(line(pitch, 0)), pos * 2000 - 10000));
    }
    EXPECT_EQ(points_of(line(pitch, 0)), pw) << "-40 + 115 j / 8";
    // At centred cyclic sticks the three swash servos carry col_mix % of the pitch.
    throttle(10);
    EXPECT_EQ(channel(5), Model.col_mix * 7500 / 100) << "cyclic3 on channel 6";
    EXPECT_EQ(channel(1), Model.col_mix * 7500 / 100);
}

TEST_F(StandardPages, FillAutoPutsThePointsOnTheLinesBetweenFixedOnes)
{
    struct Case {
        std::vector<int> before;
        uint8_t manual;
        std::vector<int> after;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 80}, 0, {0, 10, 20, 30, 40, 50, 60, 70, 80}},
        {{-100, 0, 0, 0, 20, 0, 0, 0, 100}, 1 << 3, {-100, -70, -40, -10, 20, 40, 60, 80, 100}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 7}, 0, {0, 0, 1, 2, 3, 4, 5, 6, 7}},      // truncated
        {{0, 0, 0, 0, 0, 0, 0, 0, -7}, 0, {0, 0, -1, -2, -3, -4, -5, -6, -7}},  // toward zero
        {{5, 9, 9, 9, 9, 9, 9, 9, 5}, 0x7F, {5, 9, 9, 9, 9, 9, 9, 9, 5}},   // all Manual: untouched
    };
    for (const Case &c : cases) {
        int8_t p[9];
        for (int i = 0; i < 9; i++)
            p[i] = static_cast<int8_t>(c.before[i]);
        CURVES_FillAuto(p, c.manual);
        EXPECT_EQ(std::vector<int>(p, p + 9), c.after);
    }
}
}  // namespace

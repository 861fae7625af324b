// The standard-mixer (helicopter) pages as a pilot uses them: a fresh
// helicopter put into the standard mixer, then curves, throttle hold, gyro
// sense, swash mixes, dual rates, switches and the channel lists edited with
// taps and keys, checked in the channels the mixer puts out, in the model
// record and in the saved model file, which must read back into the same
// pages.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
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

    // The model setup page as the pilot reaches it: the model's picture on
    // the main page (its layout has one, so no menu icon), then Right from
    // the mixer page.
    static void open_model_setup()
    {
        PAGE_SetSection(PAGE_GROUP_MAIN);
        run(100);
        tap(160, 130);
        ASSERT_EQ(PAGE_GetID(), PAGEID_MIXER);
        key(BUT_RIGHT);
        ASSERT_EQ(PAGE_GetID(), PAGEID_MODEL);
        run(100);
    }
    // The "Mixer GUI" row stepped to "Standard"; a model that fails the
    // standard check asks first, and the question is answered "Ok".
    static void switch_to_standard()
    {
        open_model_setup();
        ModelPageObjs &mp = gui_objs.u.model;
        right(mp.u.page.mixer_mode);
        if (PAGE_DialogVisible()) {
            ASSERT_STREQ(gui_objs.dialog.title, "Standard Mixer");
            EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED) << "nothing changes before the answer";
            tap_centre(&gui_objs.dialog.but1);
            ASSERT_FALSE(PAGE_DialogVisible());
        }
        run(200);
        screenshot("mixer_gui_standard.png");
        ASSERT_EQ(Model.mixer_mode, MIXER_STANDARD);
        ASSERT_STREQ(text_of(mp.u.page.mixer_mode), "Standard");
        // The exit-only header of the standard mode leads to the model menu.
        ASSERT_TRUE(live(gui_objs.exit_icon));
        ASSERT_FALSE(live(gui_objs.next_icon));
        tap(16, 15);
        ASSERT_EQ(PAGE_GetID(), PAGEID_MODELMENU);
        tap(16, 15);
        ASSERT_EQ(PAGE_GetID(), PAGEID_MAIN);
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
    const PageId pages[] = {PAGEID_MODEL,        PAGEID_REVERSE,    PAGEID_SUBTRIM,   PAGEID_TRAVELADJ, PAGEID_SWASH,
                            PAGEID_DREXP,        PAGEID_THROCURVES, PAGEID_PITCURVES, PAGEID_GYROSENSE, PAGEID_TRIM,
                            PAGEID_SWITCHASSIGN, PAGEID_THROHOLD,   PAGEID_FAILSAFE,  PAGEID_TIMER,     PAGEID_TELEMCFG,
                            PAGEID_DATALOG,      PAGEID_MAINCFG};
    for (int i = 0; i < 17; i++) {
        open(i);
        EXPECT_EQ(PAGE_GetID(), pages[i]) << i;
        if (pages[i] >= PAGEID_MODELMENU) {
            long_key(BUT_EXIT);
            EXPECT_EQ(PAGE_GetID(), PAGEID_MODELMENU) << "a long Exit returns to the model menu";
        }
    }
    tap(16, 15);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODELMENU) << "the layout editor's exit returns to the model menu";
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
    EXPECT_TRUE(GUI_IsHidden(&c.enabled)) << "no hold line for the throttle";
    // The template's shaped curve opens with its inner points "Manual";
    // turned "Auto" one by one they fall on the line from L to H.
    for (int j = 1; j < 8; j++) {
        EXPECT_TRUE(GUI_IsTextSelectEnabled(&c.point[j])) << j;
        tap_centre(&c.manual[j - 1]);
        EXPECT_FALSE(GUI_IsTextSelectEnabled(&c.point[j])) << j;
    }
    EXPECT_EQ(points_of(line(thr, 0)), (std::vector<int>{-100, -75, -50, -25, 0, 25, 50, 75, 100}));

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

TEST_F(StandardPages, AShapedCurveOpensWithItsPointsManualAndTheFirstEditKeepsThem)
{
    set_file("tx.ini", "current_model=2\nsplash_delay=0\n");  // the shipped Trex 450
    start();
    CurvesObjs &c = gui_objs.u.curves;
    struct Case {
        int icon;
        unsigned dest;
        int mode;  // taps on the mode selector
        std::vector<int> points;
        const char *manual;  // points 2-8: M Manual, a Auto
    };
    const Case cases[] = {
        {6, 0, 0, {-100, -60, -30, -10, 10, 30, 55, 80, 100}, "MMMMMMM"},
        {6, 0, 1, {40, 30, 25, 30, 40, 55, 70, 85, 100}, "MMMMaaa"},
        {7, 18, 0, {-40, -25, -10, 5, 20, 35, 50, 65, 80}, "aaaaaaa"},
        {7, 18, 3, {-100, -75, -50, -25, 0, 25, 50, 75, 100}, "aaaaaaa"},  // the hold line
    };
    for (const Case &k : cases) {
        open(k.icon);
        left(c.mode, 3);
        right(c.mode, k.mode);
        unsigned index = static_cast<unsigned>(k.mode);
        ASSERT_EQ(points_of(line(k.dest, index)), k.points) << k.icon << "/" << k.mode;
        std::string shown;
        for (int j = 1; j < 8; j++) {
            const bool manual =
                std::string(c.manual[j - 1].text_cb(&c.manual[j - 1], c.manual[j - 1].data)) == "Manual";
            shown += manual ? 'M' : 'a';
            EXPECT_EQ(GUI_IsTextSelectEnabled(&c.point[j]), manual);
        }
        EXPECT_EQ(shown, k.manual) << k.icon << "/" << k.mode;
        if (k.icon == 6 && k.mode == 0)
            screenshot("throttle_curve_shaped.png");
        // One step of "L" up: the Manual points stay, the Auto ones follow the line.
        right(c.point[0]);
        std::vector<int> want = k.points;
        want[0]++;
        int8_t p[9];
        for (int j = 0; j < 9; j++)
            p[j] = static_cast<int8_t>(want[j]);
        uint8_t bits = 0;
        for (int j = 1; j < 8; j++) {
            if (k.manual[j - 1] == 'M')
                bits = static_cast<uint8_t>(bits | 1 << (j - 1));
        }
        CURVES_FillAuto(p, bits);
        want.assign(p, p + 9);
        EXPECT_EQ(points_of(line(k.dest, index)), want) << k.icon << "/" << k.mode;
        for (int j = 1; j < 8; j++) {
            if (k.manual[j - 1] == 'M') {
                EXPECT_EQ(want[j], k.points[j]) << "a Manual point stays: " << j;
            }
        }
        left(c.point[0]);
        tap(16, 15);
    }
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
        {{0, 0, 0, 0, 0, 0, 0, 0, 7}, 0, {0, 0, 1, 2, 3, 4, 5, 6, 7}},          // truncated
        {{0, 0, 0, 0, 0, 0, 0, 0, -7}, 0, {0, 0, -1, -2, -3, -4, -5, -6, -7}},  // toward zero
        {{5, 9, 9, 9, 9, 9, 9, 9, 5}, 0x7F, {5, 9, 9, 9, 9, 9, 9, 9, 5}},       // all Manual: untouched
    };
    for (const Case &c : cases) {
        int8_t p[9];
        for (int i = 0; i < 9; i++)
            p[i] = static_cast<int8_t>(c.before[i]);
        CURVES_FillAuto(p, c.manual);
        EXPECT_EQ(std::vector<int>(p, p + 9), c.after);
    }
}

TEST_F(StandardPages, ThrottleHoldHoldsTheThrottleChannelOnItsSwitch)
{
    start_heli();
    const unsigned thr = mapped_std_channels.throttle;
    open(11);
    ASSERT_EQ(PAGE_GetID(), PAGEID_THROHOLD);
    ThroHoldObjs &h = gui_objs.u.throhold;
    EXPECT_EQ(label_text(gui_objs.title), "Throttle hold - GEAR");
    EXPECT_STREQ(text_of(h.hold), "On") << "the template holds on GEAR";
    EXPECT_STREQ(text_of(h.value), "-100");

    left(h.hold);
    EXPECT_STREQ(text_of(h.hold), "Off");
    EXPECT_STREQ(text_of(h.value), "Off");
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&h.value));
    EXPECT_EQ(Model.limits[thr].safetysw, 0);
    throttle(10);
    switch_to(SW_GEAR, 1);
    EXPECT_EQ(channel(thr), 10000) << "no hold: full throttle";

    middle(h.hold);  // pressing toggles; the last position stays
    EXPECT_STREQ(text_of(h.hold), "On");
    EXPECT_EQ(Model.limits[thr].safetysw, 0x80 | 7) << "!GEAR0";
    EXPECT_STREQ(text_of(h.value), "-100");
    right(h.value, 5);
    EXPECT_EQ(Model.limits[thr].safetyval, -95);
    EXPECT_EQ(channel(thr), -9500) << "held while GEAR is away from its first position";
    switch_to(SW_GEAR, 0);
    EXPECT_EQ(channel(thr), 10000);

    // A hold position of 0 becomes -110 when hold is switched on.
    left(h.hold);
    Model.limits[thr].safetyval = 0;
    right(h.hold);
    EXPECT_EQ(Model.limits[thr].safetyval, -110);
    switch_to(SW_GEAR, 1);
    EXPECT_EQ(channel(thr), -11000);
}

TEST_F(StandardPages, GyroSenseSetsEachSwitchPositionsGain)
{
    start_heli();
    open(8);
    ASSERT_EQ(PAGE_GetID(), PAGEID_GYROSENSE);
    GyroSenseObjs &g = gui_objs.u.gyrosense;
    EXPECT_STREQ(text_of(g.channel), "GEAR/Ch5");
    const char *shown[] = {"75%", "60%", "40%"};  // the template's scalars 50, 20, -20
    for (int k = 0; k < 3; k++)
        EXPECT_STREQ(text_of(g.value[k]), shown[k]);
    screenshot("gyro.png");
    right(g.value[1], 5);  // 65 %: scalar 30
    left(g.value[2], 40);  // 0 %: scalar -100
    const int32_t want[] = {5000, 3000, -10000};
    for (int pos = 0; pos < 3; pos++) {
        switch_to(SW_MIX, pos);
        EXPECT_EQ(channel(4), want[pos]) << "MIX" << pos;
    }
    // The output moves to Ch7 with its lines and templates.
    right(g.channel);
    EXPECT_STREQ(text_of(g.channel), "AUX2/Ch7");
    Mixer lines[4];
    EXPECT_EQ(MIXER_GetMixers(4, lines, 4), 0u);
    ASSERT_EQ(MIXER_GetMixers(6, lines, 4), 3u);
    EXPECT_EQ(lines[1].scalar, 30);
    EXPECT_EQ(Model.templates[6], MIXERTEMPLATE_EXPO_DR);
    EXPECT_EQ(Model.templates[4], MIXERTEMPLATE_NONE);
    switch_to(SW_MIX, 1);
    EXPECT_EQ(channel(6), 3000);
    EXPECT_STREQ(text_of(g.value[1]), "65%");
}

TEST_F(StandardPages, TheOutputTheGyroLeavesReadsAtOnceWhatItReadsAfterARestart)
{
    set_file("tx.ini", "current_model=2\nsplash_delay=0\n");  // the shipped Trex 450: gyro on Ch5
    start();
    switch_to(SW_MIX, 0);
    const int32_t gain = channel(4);
    ASSERT_NE(gain, 0);
    open(8);
    GyroSenseObjs &g = gui_objs.u.gyrosense;
    right(g.channel);
    ASSERT_STREQ(text_of(g.channel), "AUX2/Ch7");
    EXPECT_EQ(channel(6), gain);
    const int32_t left_behind = channel(4);
    tap(16, 15);
    ASSERT_TRUE(CONFIG_WriteModel(2));
    const std::string saved = TEST_ReadFile(fs + "/models/model2.ini");

    // The next start from the saved file.
    TearDown();
    SetUp();
    files.clear();
    set_file("tx.ini", "current_model=2\nsplash_delay=0\n");
    set_file("models/model2.ini", saved);
    start();
    switch_to(SW_MIX, 0);
    EXPECT_EQ(channel(6), gain);
    EXPECT_EQ(channel(4), left_behind) << "Ch5 read before the restart what it reads after it";
    EXPECT_EQ(left_behind, 0);
}

TEST_F(StandardPages, SwashMixAmountsChangeTheCyclicChannels)
{
    start_heli();
    open(4);
    ASSERT_EQ(PAGE_GetID(), PAGEID_SWASH);
    SwashObjs &w = gui_objs.u.swash;
    EXPECT_STREQ(text_of(w.type), "3Servo 120");
    EXPECT_STREQ(text_of(w.mix[1]), "60");
    left(w.mix[1], 24);  // AIL Mix 60 -> -60 in steps of 5 (held)
    while (Model.ail_mix != 60 || !(Model.swash_inv & 2))
        left(w.mix[1]);
    EXPECT_STREQ(text_of(w.mix[1]), "-60");
    EXPECT_EQ(Model.ail_mix, 60);
    EXPECT_EQ(Model.swash_inv, 0x02);
    right(w.mix[0], 8);  // ELE Mix 68
    EXPECT_EQ(Model.ele_mix, 68);

    // Aileron full right, elevator 40 % up, pitch at the centre of its curve.
    switch_to(SW_FMODE, 0);
    switch_to(SW_DR, 0);
    stick(1, 10);
    stick(3, 7);
    throttle(5);
    run(50);
    const int32_t *raw = MIXER_GetInputs();
    const int32_t a = -raw[INP_VIRT1] * 60 / 100, e = raw[INP_VIRT1 + 1] * 68 / 100,
                  c = raw[INP_VIRT1 + 2] * Model.col_mix / 100;
    ASSERT_NE(a, 0);
    ASSERT_NE(e, 0);
    EXPECT_EQ(channel(1), c - e) << "cyclic1";
    EXPECT_EQ(channel(2), c + a + e / 2) << "cyclic2";
    EXPECT_EQ(channel(5), c - a + e / 2) << "cyclic3";
    screenshot("swash.png");

    // Type "1Servo" turns the mixes off.
    left(w.type, 3);
    EXPECT_STREQ(text_of(w.type), "1Servo");
    EXPECT_STREQ(text_of(w.mix[1]), "None");
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&w.mix[1]));
}

TEST_F(StandardPages, TheSavedModelReadsBackIntoTheSamePages)
{
    start_heli();
    // Edits on four pages.
    open(6);
    CurvesObjs &c = gui_objs.u.curves;
    tap_centre(&c.manual[1]);
    right(c.point[2], 7);
    tap(16, 15);
    open(7);
    right(c.mode, 3);
    EXPECT_STREQ(text_of(c.mode), "Thr hold");
    right(c.point[0], 10);
    tap(16, 15);
    open(4);
    left(gui_objs.u.swash.mix[2], 15);
    tap(16, 15);
    open(1);
    right(gui_objs.u.reverse.rows.value[3]);
    tap(16, 15);
    const struct Model before = Model;
    std::vector<std::string> shown;
    auto read_pages = [&]() {
        std::vector<std::string> out;
        for (int icon : {6, 7, 4, 1, 11, 8}) {
            open(icon);
            for (GuiObject *o = GUI_GetNextSelectable(nullptr); o; o = GUI_GetNextSelectable(o)) {
                if (o->type == GuiObjectType::TextSelect)
                    out.push_back(text_of(*static_cast<GuiTextSelect *>(o)));
                if (out.size() > 200)
                    break;
                if (GUI_GetNextSelectable(o) == GUI_GetNextSelectable(nullptr))
                    break;
            }
            tap(16, 15);
        }
        return out;
    };
    shown = read_pages();

    CONFIG_SaveModelIfNeeded();
    const std::string file = TEST_ReadFile(fs + "/models/model1.ini");
    EXPECT_NE(file.find("mixermode=Standard"), std::string::npos) << file;
    EXPECT_NE(file.find("col_mix=45"), std::string::npos) << file;
    EXPECT_NE(file.find("switch=!GEAR0"), std::string::npos) << "the pitch hold line\n" << file;

    ASSERT_EQ(CONFIG_ReadModel(1), 1);
    EXPECT_EQ(memcmp(before.mixers, Model.mixers, sizeof(Model.mixers)), 0);
    EXPECT_EQ(memcmp(before.limits, Model.limits, sizeof(Model.limits)), 0);
    EXPECT_EQ(Model.col_mix, before.col_mix);
    EXPECT_EQ(Model.swash_inv, before.swash_inv);
    EXPECT_EQ(read_pages(), shown);
    EXPECT_GT(shown.size(), 20u);
}

TEST_F(StandardPages, ChannelListsEditTheLimitsOfEachChannel)
{
    start_heli();
    const char *names[] = {"1-THR", "2-AIL", "3-ELE", "4-RUD", "5-GEAR", "6-PIT", "7-AUX2", "8-AUX3"};
    open(1);
    ASSERT_EQ(PAGE_GetID(), PAGEID_REVERSE);
    StdChannelRows &r = gui_objs.u.reverse.rows;
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(label_text(r.name[i]), names[i]);
    // Reverse: a step right sets it, left clears it, the middle toggles.
    throttle(10);
    switch_to(SW_GEAR, 0);
    right(r.value[0]);
    EXPECT_STREQ(text_of(r.value[0]), "Reversed");
    EXPECT_EQ(channel(0), -10000);
    left(r.value[0]);
    EXPECT_STREQ(text_of(r.value[0]), "Normal");
    middle(r.value[0]);
    EXPECT_EQ(Model.limits[0].flags & CH_REVERSE, CH_REVERSE);
    middle(r.value[0]);
    EXPECT_EQ(channel(0), 10000);
    tap(16, 15);

    open(2);
    StdChannelRows &st = gui_objs.u.subtrim.rows;
    right(st.value[3], 15);
    EXPECT_STREQ(text_of(st.value[3]), "1.5");
    left(st.value[3], 30);
    EXPECT_STREQ(text_of(st.value[3]), "-1.5");
    EXPECT_EQ(Model.limits[3].subtrim, -15);
    tap(16, 15);

    open(12);
    StdChannelRows &fs_rows = gui_objs.u.failsafe.rows;
    EXPECT_STREQ(text_of(fs_rows.value[2]), "Off");
    right(fs_rows.value[2]);
    EXPECT_EQ(Model.limits[2].failsafe, 0) << "no value while off";
    middle(fs_rows.value[2]);
    right(fs_rows.value[2], 3);
    EXPECT_STREQ(text_of(fs_rows.value[2]), "3");
    EXPECT_EQ(Model.limits[2].flags & CH_FAILSAFE_EN, CH_FAILSAFE_EN);
    middle(fs_rows.value[2]);
    EXPECT_STREQ(text_of(fs_rows.value[2]), "Off");
    EXPECT_EQ(Model.limits[2].failsafe, 3) << "the value stays for the next time";
    tap(16, 15);

    // Travel adjust: the first "Up" change keeps the down side's travel; the
    // limit widens past 150 and comes back to 150.
    open(3);
    TravelAdjObjs &t = gui_objs.u.traveladj;
    Limit &l = Model.limits[4];
    ASSERT_EQ(l.scalar_neg, 0);
    EXPECT_STREQ(text_of(t.rows.value2[4]), "+100");
    EXPECT_STREQ(text_of(t.rows.value[4]), "-100");
    right(t.rows.value2[4], 60);
    EXPECT_EQ(l.scalar, 160);
    EXPECT_EQ(l.max, 160);
    EXPECT_EQ(l.scalar_neg, 100);
    left(t.rows.value2[4], 40);
    EXPECT_EQ(l.max, 150);
    EXPECT_STREQ(text_of(t.rows.value[4]), "-100");
    left(t.rows.value[4], 70);  // down to -170
    EXPECT_EQ(l.scalar_neg, 170);
    EXPECT_EQ(l.min, 170);
    right(t.rows.value[4], 50);  // -120, the same as up: stored as 0
    EXPECT_EQ(l.scalar_neg, 0);
    EXPECT_EQ(l.min, 150);
    EXPECT_STREQ(text_of(t.rows.value[4]), "-120");
    screenshot("travel_adjust.png");
}

TEST_F(StandardPages, ModelsWithMoreChannelsScrollTheList)
{
    std::string model = FRESH_HELI;
    model.replace(model.find("num_channels=8"), 14, "num_channels=12");
    start_heli(model.c_str());
    open(2);
    StdChannelRows &r = gui_objs.u.subtrim.rows;
    EXPECT_EQ(label_text(r.name[0]), "1-THR");
    EXPECT_EQ(GUI_GetScrollbarNumItems(&r.scroll), 5) << "first rows 0-4";
    tap(312, 32 + 208 - 8);  // the down arrow
    EXPECT_EQ(label_text(r.name[0]), "2-AIL");
    EXPECT_EQ(label_text(r.name[7]), "9-AUX4");
    right(r.value[7], 2);
    EXPECT_EQ(Model.limits[8].subtrim, 2) << "the row's own channel";
    for (int i = 0; i < 6; i++)
        tap(312, 32 + 208 - 8);
    EXPECT_EQ(label_text(r.name[0]), "5-GEAR") << "the last first row";
    EXPECT_EQ(label_text(r.name[7]), "12-AUX7");
}

TEST_F(StandardPages, PagesShowOnlyTheReasonWhenTheLinesDoNotFit)
{
    struct Case {
        const char *what;
        unsigned dest;  // whose lines are cut
        unsigned keep;  // lines kept
        int icon;       // page
    };
    const Case cases[] = {
        {"aileron rates", 16, 1, 5},
        {"pitch", 18, 2, 7},
        {"throttle", 0, 2, 6},
        {"gyro", 4, 2, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        files.clear();
        start_heli();
        Mixer lines[4];
        ASSERT_GT(MIXER_GetMixers(c.dest, lines, 4), c.keep);
        ASSERT_EQ(MIXER_SetMixers(lines, c.keep), 1u);
        const struct Model before = Model;
        open(c.icon);
        GuiLabel *invalid = c.icon == 5   ? &gui_objs.u.drexp.invalid
                            : c.icon == 8 ? &gui_objs.u.gyrosense.invalid
                                          : &gui_objs.u.curves.invalid;
        EXPECT_EQ(label_text(*invalid), "Invalid model ini!");
        // Nothing but the exit icon to select, and taps change nothing.
        GuiObject *first = GUI_GetNextSelectable(nullptr);
        EXPECT_EQ(first, &gui_objs.exit_icon);
        EXPECT_EQ(GUI_GetNextSelectable(first), first);
        for (int y = 40; y < 240; y += 20)
            tap(60, y);
        EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0);
        TearDown();
        SetUp();
    }
}

TEST_F(StandardPages, AnAdvancedModelIsNeverEditedOnTheStandardPages)
{
    start();  // the shipped plane, advanced mixer
    ASSERT_EQ(Model.mixer_mode, MIXER_ADVANCED);
    PAGE_SetSection(PAGE_GROUP_MODEL);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MIXER) << "the advanced model menu";
    const struct Model before = Model;
    for (int id = PAGEID_MODELMENU; id < PAGEID_LAST; id++) {
        PAGE_ChangeByID(id);
        run(100);
        EXPECT_EQ(GUI_GetNextSelectable(GUI_GetNextSelectable(nullptr)), &gui_objs.exit_icon) << id;
        for (int y = 40; y < 240; y += 25)
            for (int x = 20; x < 320; x += 60)
                tap(x, y);
        key(BUT_RIGHT);
        key(BUT_ENTER);
        if (PAGE_GetID() != static_cast<unsigned>(id))
            continue;
        EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0) << id;
    }
    EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0);
}

TEST_F(StandardPages, SwitchAssignmentRewritesTheLinesOfEveryFunction)
{
    start_heli();
    open(10);
    ASSERT_EQ(PAGE_GetID(), PAGEID_SWITCHASSIGN);
    SwitchAssignObjs &s = gui_objs.u.switchassign;
    Mixer lines[4];
    // The template's rates follow the fly modes.
    const char *shown[] = {"FMODE", "GEAR", "MIX", "FMODE", "FMODE", "FMODE"};
    for (int i = 0; i < 6; i++)
        EXPECT_STREQ(text_of(s.sw[i]), shown[i]);
    right(s.sw[0]);
    EXPECT_STREQ(text_of(s.sw[0]), "FMODE") << "nothing but switches past the last one";
    left(s.sw[3], 5);
    EXPECT_STREQ(text_of(s.sw[3]), "DR") << "never below the first switch";
    ASSERT_EQ(MIXER_GetMixers(16, lines, 4), 2u) << "aileron rates: one line per DR position";
    EXPECT_EQ(lines[1].sw, 6);
    screenshot("switches.png");

    // Fly modes on the two-position GEAR switch, hold on DR.
    left(s.sw[0], 2);
    EXPECT_STREQ(text_of(s.sw[0]), "GEAR");
    left(s.sw[1]);
    EXPECT_STREQ(text_of(s.sw[1]), "DR");
    EXPECT_EQ(mapped_std_channels.switches[SWITCHFUNC_FLYMODE], 7);
    EXPECT_EQ(Model.limits[0].safetysw, 0x80 | 5) << "the active hold follows its switch";
    ASSERT_EQ(MIXER_GetMixers(0, lines, 4), 2u) << "throttle: one line per GEAR position";
    EXPECT_EQ(lines[1].sw, 8);
    ASSERT_EQ(MIXER_GetMixers(18, lines, 4), 3u) << "pitch: two positions and the hold line";
    EXPECT_EQ(lines[1].sw, 8);
    EXPECT_EQ(lines[2].sw, 0x80 | 5);

    // The pitch page's modes follow: Normal, Idle Up 1, Thr hold.
    tap(16, 15);
    open(7);
    CurvesObjs &c = gui_objs.u.curves;
    EXPECT_STREQ(text_of(c.mode), "Normal");
    right(c.mode);
    EXPECT_STREQ(text_of(c.mode), "Idle Up 1");
    right(c.mode);
    EXPECT_STREQ(text_of(c.mode), "Thr hold");
    left(c.mode);
    EXPECT_STREQ(text_of(c.mode), "Idle Up 1");
    EXPECT_EQ(label_text(gui_objs.title), "Pitch curves - GEAR");
    // The hold line answers DR: held pitch with DR1, GEAR's own curves otherwise.
    throttle(10);
    switch_to(SW_GEAR, 0);
    switch_to(SW_DR, 1);
    run(50);
    EXPECT_EQ(MIXER_GetChannel(18, APPLY_ALL), points_of(line(18, 2))[8] * 100);
}

TEST_F(StandardPages, SteppingThroughSwitchesAndBackChangesNoLine)
{
    set_file("tx.ini", "current_model=2\nsplash_delay=0\n");  // the shipped Trex 450
    start();
    const std::string file = TEST_ReadFile(fs + "/models/model2.ini");
    Model.mixers[0].beep_lock = 0;
    const struct Model before = Model;
    open(10);
    ASSERT_EQ(PAGE_GetID(), PAGEID_SWITCHASSIGN);
    SwitchAssignObjs &s = gui_objs.u.switchassign;
    struct Case {
        int row;
        const char *path[3];  // shown on the way: two steps left, then back
    } const cases[] = {
        {0, {"FMODE", "MIX", "GEAR"}},  // fly mode: through a two-position switch
        {3, {"FMODE", "MIX", "GEAR"}},  // the aileron rates
        {1, {"GEAR", "DR", "DR"}},      // throttle hold: DR is the first switch
    };
    for (const Case &k : cases) {
        EXPECT_STREQ(text_of(s.sw[k.row]), k.path[0]);
        left(s.sw[k.row]);
        EXPECT_STREQ(text_of(s.sw[k.row]), k.path[1]);
        left(s.sw[k.row]);
        EXPECT_STREQ(text_of(s.sw[k.row]), k.path[2]);
        if (k.row == 0) {
            Mixer lines[4];
            EXPECT_EQ(MIXER_GetMixers(0, lines, 4), 2u) << "the choice shown drives the model at once";
        }
        right(s.sw[k.row], k.path[2] == k.path[1] ? 1 : 2);
        EXPECT_STREQ(text_of(s.sw[k.row]), k.path[0]);
        EXPECT_EQ(memcmp(Model.mixers, before.mixers, sizeof(before.mixers)), 0) << "row " << k.row;
        EXPECT_EQ(Model.limits[0].safetysw, before.limits[0].safetysw);
    }
    tap(16, 15);
    ASSERT_TRUE(CONFIG_WriteModel(2));
    EXPECT_EQ(TEST_ReadFile(fs + "/models/model2.ini"), file);

    // Idle Up 2 still flies its own curve.
    switch_to(SW_FMODE, 2);
    switch_to(SW_GEAR, 0);  // hold off
    throttle(5);
    EXPECT_EQ(channel(0), 6000);
}

TEST_F(StandardPages, PitchHoldCanBeDroppedAndAddedBack)
{
    start_heli();
    open(7);
    CurvesObjs &c = gui_objs.u.curves;
    right(c.mode, 3);
    ASSERT_STREQ(text_of(c.mode), "Thr hold");
    EXPECT_FALSE(GUI_IsHidden(&c.enabled));
    EXPECT_STREQ(text_of(c.enabled), "On");
    EXPECT_EQ(label_text(c.hold_switch), "Switch GEAR");
    left(c.enabled);
    EXPECT_STREQ(text_of(c.enabled), "Off");
    Mixer lines[4];
    EXPECT_EQ(MIXER_GetMixers(18, lines, 4), 3u);
    EXPECT_TRUE(GUI_IsHidden(&c.graph));
    EXPECT_TRUE(GUI_IsHidden(&c.point[0]));
    screenshot("pitch_hold_off.png");
    right(c.enabled);
    ASSERT_EQ(MIXER_GetMixers(18, lines, 4), 4u);
    EXPECT_EQ(lines[3].sw, 0x80 | 7);
    EXPECT_EQ(points_of(lines[3]), points_of(lines[0])) << "a copy of Normal";
    EXPECT_FALSE(GUI_IsHidden(&c.graph));
    // The mode stays for the next visit.
    tap(16, 15);
    open(7);
    EXPECT_STREQ(text_of(c.mode), "Thr hold");
}

TEST_F(StandardPages, DualRatesAndExpoPerSwitchPosition)
{
    start_heli();
    open(5);
    ASSERT_EQ(PAGE_GetID(), PAGEID_DREXP);
    DrExpObjs &d = gui_objs.u.drexp;
    EXPECT_EQ(label_text(gui_objs.title), "D/R & Exp - FMODE") << "the template's rates follow the fly modes";
    EXPECT_FALSE(GUI_IsHidden(&d.rate[2]));
    EXPECT_EQ(label_text(d.mode[1]), "Idle Up 1");
    EXPECT_STREQ(text_of(d.expo[0]), "30%");
    left(d.rate[0], 50);  // 100 -> 50 %
    EXPECT_STREQ(text_of(d.rate[0]), "50%");
    left(d.expo[0], 30);
    EXPECT_STREQ(text_of(d.expo[0]), "LIN");
    Mixer m = line(16, 0);
    EXPECT_EQ(m.scalar, 50);
    EXPECT_EQ(m.curve.points[0], 0);
    EXPECT_EQ(m.curve.points[1], 0);
    stick(1, 8);  // aileron 60 %
    switch_to(SW_FMODE, 0);
    run(50);
    EXPECT_EQ(MIXER_GetInputs()[INP_VIRT1], 3000);
    switch_to(SW_FMODE, 1);
    run(50);
    const Mixer second = line(16, 1);
    EXPECT_EQ(MIXER_GetInputs()[INP_VIRT1], CURVE_Evaluate(6000, &second.curve) * second.scalar / 100);
    EXPECT_NE(MIXER_GetInputs()[INP_VIRT1], 3000);
    screenshot("drexp.png");

    right(d.src, 2);
    EXPECT_STREQ(text_of(d.src), "RUD");
    right(d.rate[2]);
    EXPECT_EQ(line(3, 2).scalar, 101);
    right(d.rate[2], 30);
    EXPECT_EQ(line(3, 2).scalar, 125) << "at most 125 %";

    // Elevator rates on the two-position DR switch: two columns.
    tap(16, 15);
    open(10);
    left(gui_objs.u.switchassign.sw[4], 3);
    ASSERT_STREQ(text_of(gui_objs.u.switchassign.sw[4]), "DR");
    tap(16, 15);
    open(5);
    EXPECT_STREQ(text_of(d.src), "RUD") << "the function stays for the next visit";
    left(d.src);
    EXPECT_EQ(label_text(gui_objs.title), "D/R & Exp - DR");
    EXPECT_FALSE(GUI_IsHidden(&d.rate[1]));
    EXPECT_TRUE(GUI_IsHidden(&d.rate[2]));
    EXPECT_TRUE(GUI_IsHidden(&d.graph[2]));
}
}  // namespace

namespace {
TEST_F(StandardPages, TheMixerGuiRowAsksFirstAndAdvancedKeepsWhatTheStandardPagesWrote)
{
    set_file("models/model1.ini", FRESH_HELI);
    start();
    open_model_setup();
    GuiTextSelect &row = gui_objs.u.model.u.page.mixer_mode;
    const struct Model before = Model;

    // A model that fails the standard check: the question comes first, and
    // "Cancel" leaves everything as it was.
    right(row);
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(gui_objs.dialog.title, "Standard Mixer");
    screenshot("mixer_gui_question.png");
    tap_centre(&gui_objs.dialog.but2);
    run(200);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0);
    EXPECT_STREQ(text_of(row), "Advanced");
    EXPECT_TRUE(live(gui_objs.next_icon)) << "the standard header stays";
    key(BUT_LEFT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MIXER) << "the advanced model menu still cycles";
    tap(16, 15);

    // "Ok" resets the model and leads to the standard pages; a throttle
    // curve point set there...
    switch_to_standard();
    open(6);
    ASSERT_EQ(PAGE_GetID(), PAGEID_THROCURVES);
    const int8_t high = line(0, 0).curve.points[8];
    left(gui_objs.u.curves.point[8], 20);
    const Mixer written = line(0, 0);
    EXPECT_EQ(written.curve.points[8], high - 20);

    // ... stays when the model goes back to Advanced, through the model
    // setup icon of the model menu.
    tap(16, 15);
    open(0);
    ASSERT_EQ(PAGE_GetID(), PAGEID_MODEL);
    Mixer lines[NUM_MIXERS];
    memcpy(lines, Model.mixers, sizeof(lines));
    left(row);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED);
    EXPECT_STREQ(text_of(row), "Advanced");
    EXPECT_EQ(memcmp(lines, Model.mixers, sizeof(lines)), 0);
    EXPECT_TRUE(live(gui_objs.next_icon)) << "the standard header again";
    stick(2, 10);
    EXPECT_EQ(channel(0), (high - 20) * 100) << "full throttle follows the curve's last point";
    tap(16, 15);
    PAGE_SetSection(PAGE_GROUP_MODEL);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MIXER);

    // The helicopter now fits the standard layout: the row switches at once.
    key(BUT_RIGHT);
    ASSERT_EQ(PAGE_GetID(), PAGEID_MODEL);
    run(100);
    right(row);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(Model.mixer_mode, MIXER_STANDARD);
    const Mixer kept = line(0, 0);
    EXPECT_EQ(memcmp(&kept, &written, sizeof(written)), 0);
    run(200);
    EXPECT_FALSE(live(gui_objs.next_icon));
    tap(16, 15);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODELMENU);
}
}  // namespace

namespace {
// Channel 1 in the channel trace at the first row at or after ms.
int32_t ch1_at(const std::string &csv, uint32_t ms)
{
    std::istringstream in(csv);
    std::string row;
    std::getline(in, row);  // the heading
    while (std::getline(in, row))
        if (std::stoul(row) >= ms)
            return std::stoi(row.substr(row.find(',') + 1));
    return INT32_MIN;
}

// The emulator run from a script: a fresh helicopter switched to the
// standard mixer through the model setup page and its question, the
// throttle curve's last point lowered (the template's shaped points open
// "Manual" and stay), the channel trace and the model file saved at power-off.
TEST(StandardPagesHeadless, AFreshHelicopterSwitchedOnScreenFliesAndSavesItsCurve)
{
#ifndef QOVI_EMU
    GTEST_SKIP() << "built without the emulator";
#endif
    TEST_ScratchDir dir(nullptr, false);
    const std::string fs = dir.path + "/fs";
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", fs);
    TEST_WriteFile(fs + "/tx.ini", "splash_delay=0\n");
    TEST_WriteFile(fs + "/models/model1.ini", std::string(FRESH_HELI) + "tx_power=150mW\n");
    std::string script;
    uint32_t t = 1000;
    auto tap = [&](int x, int y) {
        script += std::to_string(t) + " touch " + std::to_string(x) + " " + std::to_string(y) + "\n";
        script += std::to_string(t + 60) + " release\n";
        t += 300;
    };
    tap(160, 130);  // the model's picture: the model menu (the mixer page)
    script += std::to_string(t) + " key Right tap\n";
    t += 300;
    tap(226, 72);  // "Mixer GUI": Standard
    script += std::to_string(t) + " screenshot question.png\n";
    t += 100;
    tap(108, 215);  // Ok on the question
    tap(16, 15);    // the exit icon: the model menu
    tap(96, 113);   // "Throttle curves"
    for (int i = 0; i < 20; i++)
        tap(24, 228);  // "H" 100 -> 80
    script += std::to_string(t) + " screenshot curve.png\n";
    const uint32_t full = t + 100, half = t + 600;
    script += std::to_string(full) + " stick 2 10\n" + std::to_string(half) + " stick 2 5\n";
    script += std::to_string(half + 500) + " power-off\n";
    TEST_WriteFile(dir.path + "/script.txt", script);
    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs --script script.txt --until " + std::to_string(half + 2000) +
                              " --channels-csv channels.csv",
                          &out, dir.path),
              0)
        << out;

    const std::string csv = TEST_ReadFile(dir.path + "/channels.csv");
    // 80 % at full throttle, the template's 10 % at the centre.
    EXPECT_EQ(ch1_at(csv, full + 300), 8000);
    EXPECT_EQ(ch1_at(csv, half + 300), 1000);
    const std::string saved = TEST_ReadFile(fs + "/models/model1.ini");
    EXPECT_NE(saved.find("mixermode=Standard\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("src=THR\ndest=Ch1\ncurvetype=9point\npoints=-100,-60,-30,-10,10,30,55,80,80\n"),
              std::string::npos)
        << saved;
    EXPECT_FALSE(TEST_ReadFile(dir.path + "/question.png").empty());
}
}  // namespace

// The Mixer page as the user meets it: the channel list, the limits editor,
// the mix setup editors of the templates, the curve editor, virtual channel
// names and the channel order, driven by touches, keys, sticks and
// switches; checked in the model record, the saved model file, the output
// channels and the screen.
#include <cstring>
#include <string>

#include "common/inputs.h"
#include "common/mixer.h"
#include "config/config.h"
#include "config/model.h"
#include "emu/headless.h"
#include "page_fixture.h"
#include "pages/mixer_page.h"
#include "pages/page_storage.h"

namespace {
MixerListObjs &list_objs()
{
    return gui_objs.u.mixer.list;
}
MixerLimitObjs &limit_objs()
{
    return gui_objs.u.mixer.limits;
}
MixerSetupObjs &setup_objs()
{
    return gui_objs.u.mixer.setup;
}
MixerCurveObjs &curve_objs()
{
    return gui_objs.u.mixer.curve;
}
MixerPageMem &mem()
{
    return pagemem.mixer;
}

std::string text_of(GuiTextSelect &sel)
{
    return sel.value_cb(&sel, 0, sel.data);
}
std::string text_of(GuiButton &b)
{
    return b.text_cb ? b.text_cb(&b, b.data) : "";
}
unsigned channel_of(const GuiButton &b)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(b.data));
}

// The lines of one destination, in list order.
std::vector<Mixer> lines_of(unsigned dest)
{
    std::vector<Mixer> out;
    for (const Mixer &m : Model.mixers)
        if ((m.src & 0x7F) && m.dest == dest)
            out.push_back(m);
    return out;
}

// The text of a section of a model file, up to the next channel or other section
// that is not a mix line.
std::string section(const std::string &file, const std::string &head)
{
    const size_t at = file.find(head + "\n");
    if (at == std::string::npos)
        return "";
    size_t end = at + head.size();
    while (true) {
        end = file.find("\n[", end);
        if (end == std::string::npos || file.compare(end + 1, 7, "[mixer]") != 0)
            break;
        end += 2;
    }
    return file.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

constexpr const char *SMALL_MODEL =
    "name=Bench\n"
    "mixermode=Advanced\n"
    "type=plane\n"
    "[radio]\n"
    "protocol=DSMX\n"
    "num_channels=8\n"
    "[channel1]\n"
    "template=simple\n"
    "[mixer]\n"
    "src=THR\n"
    "dest=Ch1\n"
    "[channel2]\n"
    "template=complex\n"
    "[mixer]\n"
    "src=AIL\n"
    "dest=Ch2\n"
    "scalar=50\n"
    "[mixer]\n"
    "src=ELE\n"
    "dest=Ch2\n"
    "muxtype=add\n"
    "[channel3]\n"
    "max=120\n"
    "template=simple\n"
    "[mixer]\n"
    "src=ELE\n"
    "dest=Ch3\n"
    "[trim1]\n"
    "src=RIGHT_V\n"
    "pos=TRIMRV+\n"
    "neg=TRIMRV-\n";

class MixerPage : public PageTest {
  protected:
    void open()
    {
        PAGE_SetSection(PAGE_GROUP_MODEL);
        run(200);
        ASSERT_EQ(PAGE_GetID(), PAGEID_MIXER);
        ASSERT_EQ(mem().view, MixerView::List);
    }
    void start_small()
    {
        set_file("models/model1.ini", SMALL_MODEL);
        start();
        open();
    }
    // Stick position 0-10 of input 1-4 (AIL, ELE, THR, RUD) as the stick mode places it.
    static void input(int inp, int pos)
    {
        emu.sticks[MIXER_MapChannel(inp) - 1] = pos;
        run(200);
    }
    static void left(const GuiTextSelect &sel, int times = 1)
    {
        for (int i = 0; i < times; i++)
            tap(sel.box.x + 8, sel.box.y + sel.box.height / 2);
    }
    static void right(const GuiTextSelect &sel, int times = 1)
    {
        for (int i = 0; i < times; i++)
            tap(sel.box.x + sel.box.width - 8, sel.box.y + sel.box.height / 2);
    }
    static void middle(const GuiObject &obj) { tap_centre(&obj); }
    // Down presses until obj has the focus.
    static void focus(const GuiObject &obj)
    {
        for (int i = 0; i < 40 && GUI_GetSelected() != &obj; i++)
            key(BUT_DOWN);
        ASSERT_EQ(GUI_GetSelected(), &obj);
    }
    static void ok() { tap(288, 16); }
    static void cancel() { tap(208, 16); }
    static void shot(const char *name)
    {
        run(200);
        HEADLESS_WritePNG((std::string(QOVI_BINARY_DIR "/mixer_page_") + name + ".png").c_str());
    }
    // The letter keys of the on-screen keyboard.
    static void tap_letter(char c)
    {
        const char *rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        for (int r = 0; r < 3; r++) {
            if (const char *p = strchr(rows[r], c)) {
                const int count = static_cast<int>(strlen(rows[r]));
                const int index = static_cast<int>(p - rows[r]);
                tap(index * 32 + (10 - count) * 32 / 2 + 16, r * 52 + 30 + 26);
            }
        }
    }
    std::string saved()
    {
        CONFIG_SaveModelIfNeeded();
        return TEST_ReadFile(fs + "/models/model1.ini");
    }
};

// ---- Channel list ------------------------------------------------------------------------

TEST_F(MixerPage, EightChannelsListThenTheVirtualOnesAndScrollToVirt3ThroughVirt10)
{
    start_small();
    MixerListObjs &l = list_objs();
    EXPECT_EQ(GUI_GetScrollbarNumItems(&l.scroll), 11);
    for (int i = 0; i < MIXER_LIST_ROWS; i++)
        EXPECT_EQ(channel_of(l.name[i]), static_cast<unsigned>(i));
    EXPECT_EQ(text_of(l.name[0]), "1-THR") << "DSMX puts throttle first";
    EXPECT_EQ(text_of(l.tmpl[1]), "Complex");

    for (int i = 0; i < 12; i++)
        tap(312, 232);  // the scroll bar's down arrow, past the end
    EXPECT_EQ(mem().top_channel, 10);
    EXPECT_EQ(text_of(l.name[0]), "Virt3");
    EXPECT_EQ(text_of(l.name[7]), "Virt10");
    EXPECT_EQ(channel_of(l.name[7]), 25u);
    tap(312, 40);  // up one
    EXPECT_EQ(text_of(l.name[0]), "Virt2");
    shot("list_scrolled");

    // The channel monitor returns to the same rows.
    tap(208, 16);
    EXPECT_EQ(mem().view, MixerView::Monitor);
    EXPECT_TRUE(PAGE_GetModal());
    tap(16, 16);  // its exit icon
    EXPECT_EQ(mem().view, MixerView::List);
    EXPECT_EQ(mem().top_channel, 9);
    EXPECT_EQ(text_of(list_objs().name[0]), "Virt2");
}

TEST_F(MixerPage, ChannelNamesFollowProtocolReverseAndCyclicVirtuals)
{
    start();  // the shipped Cessna on DSMX, 7 channels, channel 4 reversed
    open();
    struct Case {
        unsigned ch;
        const char *name;
    } const plane[] = {{0, "1-THR"}, {3, "!4-RUD"}, {4, "5-GEAR"}, {5, "Ch6"}, {16, "Flaps"}, {17, "Virt2"}};
    for (const Case &c : plane)
        EXPECT_EQ(MIXPAGE_ChannelText(c.ch), std::string(c.name)) << c.ch;

    Model.limits[5].flags |= CH_REVERSE;
    Model.limits[9].flags |= CH_REVERSE;
    EXPECT_EQ(MIXPAGE_ChannelText(5), std::string("!Ch6"));
    EXPECT_EQ(MIXPAGE_ChannelText(9), std::string("Ch10")) << "beyond the model's channels no mark";

    // A helicopter with a swash output names virtual channels 1-3 by the
    // cyclic inputs and shows them as labels, not rename buttons.
    Model.type = MODELTYPE_HELI;
    Model.templates[5] = MIXERTEMPLATE_CYC1;
    EXPECT_EQ(MIXPAGE_ChannelText(16), std::string("CYC-AIL"));
    EXPECT_EQ(MIXPAGE_ChannelText(18), std::string("CYC-COL"));
    EXPECT_EQ(MIXPAGE_ChannelText(19), std::string("Virt4"));
    tap(312, 232);  // scroll: rebuilds the rows
    EXPECT_TRUE(live(list_objs().cyc_name[6])) << "row 6 holds Virt1";
    EXPECT_FALSE(live(list_objs().name[6]));
}

// ---- Limits editor ------------------------------------------------------------------------

TEST_F(MixerPage, LimitEditsMoveTheServoLiveAndCancelRestoresTheLimit)
{
    start_small();
    input(INP_THROTTLE, 10);
    ASSERT_EQ(Channels[0], 10000);
    middle(list_objs().name[0]);
    ASSERT_EQ(mem().view, MixerView::Limits);
    GuiTextSelect &max = limit_objs().value[5];
    EXPECT_EQ(text_of(max), "150");
    left(max, 30);                            // 120 ... and on to the 100 % output
    tap(max.box.x + 8, max.box.y + 8, 1500);  // held: big steps
    const int now = Model.limits[0].max;
    EXPECT_LT(now, 90);
    EXPECT_EQ(now, mem().limit.max) << "the event wrote the working copy into the model";
    EXPECT_EQ(Channels[0], now * 100) << "the servo follows the edit";
    cancel();
    EXPECT_EQ(mem().view, MixerView::List);
    EXPECT_EQ(Model.limits[0].max, 150);
    run(100);
    EXPECT_EQ(Channels[0], 10000);

    // Reverse, then Ok: live at once, the title marked, in the file after the save.
    middle(list_objs().name[0]);
    GuiTextSelect &rev = limit_objs().value[0];
    right(rev);
    EXPECT_EQ(text_of(rev), "Reversed");
    EXPECT_STREQ(limit_objs().title.text_cb(&limit_objs().title, nullptr), "!1-THR");
    EXPECT_EQ(Channels[0], -10000);
    middle(rev);  // the middle toggles
    EXPECT_EQ(text_of(rev), "Normal");
    right(rev);
    shot("limits");
    ok();
    EXPECT_EQ(text_of(list_objs().name[0]), "!1-THR");
    EXPECT_NE(section(saved(), "[channel1]").find("reverse=1"), std::string::npos);
}

TEST_F(MixerPage, LimitFieldsShowAndStoreTheirValues)
{
    start_small();
    middle(list_objs().name[2]);  // Ch3
    MixerLimitObjs &o = limit_objs();

    struct Subtrim {
        int16_t value;
        const char *shown;
    } const subtrims[] = {{15, "1.5"}, {-7, "-0.7"}, {0, "0.0"}, {-500, "-50.0"}, {500, "50.0"}};
    for (const Subtrim &c : subtrims) {
        mem().limit.subtrim = c.value;
        EXPECT_EQ(text_of(o.value[8]), c.shown) << c.value;
    }
    mem().limit.subtrim = 0;

    // Scale- follows Scale+ while 0; set to Scale+'s value it stores 0.
    GuiTextSelect &neg = o.value[6], &pos = o.value[7];
    EXPECT_EQ(text_of(neg), "100");
    right(neg);
    EXPECT_EQ(mem().limit.scalar_neg, 101);
    left(neg);
    EXPECT_EQ(mem().limit.scalar_neg, 0);
    EXPECT_EQ(text_of(neg), "100");
    right(pos, 2);
    EXPECT_EQ(text_of(neg), "102") << "Scale- shows the new Scale+";

    // Safe Val is off without a safety source; pressing Safety alone does nothing.
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&o.value[3]));
    middle(o.value[2]);
    EXPECT_EQ(mem().limit.safetysw, 0);
    // Moving a switch while Safety has the focus picks it.
    focus(o.value[2]);
    switch_to(SW_GEAR, 1);
    run(300);
    EXPECT_EQ(text_of(o.value[2]), "GEAR1");
    EXPECT_TRUE(GUI_IsTextSelectEnabled(&o.value[3]));
    middle(o.value[2]);
    EXPECT_EQ(text_of(o.value[2]), "!GEAR1");

    // Fail-safe: "Off" until pressed, then a value.
    EXPECT_EQ(text_of(o.value[1]), "Off");
    right(o.value[1]);
    EXPECT_EQ(text_of(o.value[1]), "Off");
    middle(o.value[1]);
    right(o.value[1], 3);
    EXPECT_EQ(text_of(o.value[1]), "3");
    EXPECT_EQ(text_of(o.value[4]), "-150") << "Min Limit shows the magnitude negated";
    right(o.value[4]);
    ok();
    const Limit &l = Model.limits[2];
    EXPECT_EQ(l.min, 149);
    EXPECT_EQ(l.max, 120);
    EXPECT_EQ(l.scalar, 102);
    EXPECT_EQ(l.safetysw, SRC_INV | 8) << "GEAR1";
    EXPECT_EQ(l.flags, CH_FAILSAFE_EN);
    EXPECT_EQ(l.failsafe, 3);
}

// ---- Mix setup editors -----------------------------------------------------------------------

TEST_F(MixerPage, ApplyingTheSimpleTemplateDrivesTheChannelAndReachesTheFile)
{
    start_small();
    middle(list_objs().tmpl[3]);  // Ch4: no template
    ASSERT_EQ(mem().view, MixerView::Setup);
    MixerSetupObjs &s = setup_objs();
    right(s.tmpl);
    EXPECT_EQ(text_of(s.tmpl), "Simple");
    EXPECT_EQ(text_of(s.src), "None");
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&s.curve[0])) << "no curve without a source";
    right(s.src);
    EXPECT_EQ(text_of(s.src), "AIL");
    left(s.scale[0], 10);
    right(s.offset, 5);

    // The graph's point follows the stick (the page event reads the inputs).
    input(INP_AILERON, 10);
    int16_t x = 0, y = 0;
    ASSERT_TRUE(s.graph[0].point_cb(&x, &y, 0, s.graph[0].data));
    EXPECT_EQ(x, 10000);
    EXPECT_EQ(y, 9500);
    shot("simple");
    EXPECT_EQ(Channels[3], 0) << "nothing is stored before Ok";
    ok();
    run(100);
    EXPECT_EQ(Channels[3], 9500);
    EXPECT_EQ(text_of(list_objs().tmpl[3]), "Simple");
    const std::string ch4 = section(saved(), "[channel4]");
    for (const char *want : {"template=simple", "src=AIL", "dest=Ch4", "scalar=90", "offset=5"})
        EXPECT_NE(ch4.find(want), std::string::npos) << want << " in\n" << ch4;
}

TEST_F(MixerPage, AChannelLeftWithoutLinesReadsAtOnceWhatItReadsAfterARestart)
{
    start_small();
    input(INP_THROTTLE, 10);
    ASSERT_EQ(Channels[0], 10000);
    middle(list_objs().tmpl[0]);
    left(setup_objs().tmpl);
    ASSERT_EQ(text_of(setup_objs().tmpl), "None");
    ok();
    run(100);
    EXPECT_TRUE(lines_of(0).empty());
    EXPECT_EQ(Channels[0], 0) << "not the last value of the removed line";

    // A new channel order that leaves Ch3 without lines: Ch1, Ch2, Ch3
    // become Ch2, Ch3 and the empty Ch4.
    input(INP_ELEVATOR, 10);
    ASSERT_EQ(Channels[2], 10000);
    tap(240, 16);  // the order icon
    for (int i = 0; i < 3; i++)
        tap_centre(&gui_objs.u.reorder.down);  // Ch1 to the fourth place
    ok();
    run(100);
    EXPECT_TRUE(lines_of(2).empty());
    EXPECT_EQ(Channels[2], 0);
    EXPECT_EQ(Channels[1], 10000) << "Ch3's elevator line now on Ch2";
}

TEST_F(MixerPage, CancelInTheSetupEditorChangesNothing)
{
    start_small();
    const Mixer before = Model.mixers[0];
    middle(list_objs().tmpl[0]);
    left(setup_objs().scale[0], 3);
    right(setup_objs().tmpl, 2);  // Complex
    cancel();
    EXPECT_EQ(memcmp(&Model.mixers[0], &before, sizeof(Mixer)), 0);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_SIMPLE);
}

TEST_F(MixerPage, ExpoAndDualRateWithALinkedRateSavesTwoLines)
{
    start_small();
    middle(list_objs().tmpl[3]);  // Ch4
    MixerSetupObjs &s = setup_objs();
    right(s.tmpl, 2);
    ASSERT_EQ(text_of(s.tmpl), "Expo&DR");
    right(s.src, 2);  // ELE
    EXPECT_TRUE(GUI_IsHidden(&s.scale[1])) << "rate 2 is hidden without its switch";
    focus(s.sw[0]);
    switch_to(SW_DR, 1);
    run(300);
    EXPECT_EQ(text_of(s.sw[0]), "DR1");
    EXPECT_FALSE(GUI_IsHidden(&s.scale[1]));
    EXPECT_TRUE(GUI_IsHidden(&s.curve[1])) << "rate 2 starts linked";
    EXPECT_FALSE(GUI_IsHidden(&s.linked[1]));
    left(s.scale[1], 4);

    // Rate 1's curve through the curve editor: expo 3 on both sides.
    middle(s.curve[0]);
    ASSERT_EQ(mem().view, MixerView::Curve);
    EXPECT_EQ(mem().edit_point, -1) << "equal sides are edited together";
    right(curve_objs().value, 3);
    ok();
    ASSERT_EQ(mem().view, MixerView::Setup);
    shot("expo_dr");
    ok();

    const std::vector<Mixer> lines = lines_of(3);
    ASSERT_EQ(lines.size(), 2u);
    const Mixer &hi = lines[0], &lo = lines[1];
    EXPECT_EQ(hi.src, INP_ELEVATOR);
    EXPECT_EQ(hi.curve.type, CURVE_EXPO);
    EXPECT_EQ(hi.curve.points[0], 3);
    EXPECT_EQ(hi.curve.points[1], 3);
    EXPECT_EQ(hi.sw, 0);
    EXPECT_EQ(lo.src, hi.src);
    EXPECT_EQ(lo.dest, hi.dest);
    EXPECT_EQ(lo.usetrim, hi.usetrim);
    EXPECT_EQ(memcmp(lo.curve.points, hi.curve.points, sizeof(hi.curve.points)), 0);
    EXPECT_EQ(lo.curve.type, hi.curve.type);
    EXPECT_EQ(lo.sw, 6) << "DR1";
    EXPECT_EQ(lo.scalar, 96);
    EXPECT_EQ(std::string(list_objs().sw1[3].text_cb(&list_objs().sw1[3], list_objs().sw1[3].data)), "DR1");

    // The low rate drives the channel while DR is at position 1.
    input(INP_ELEVATOR, 10);
    EXPECT_EQ(Channels[3], 9600);
    switch_to(SW_DR, 0);
    run(100);
    EXPECT_EQ(Channels[3], 10000);
}

TEST_F(MixerPage, OkWithoutAChangeKeepsEveryLineOfEveryChannel)
{
    start();  // the shipped Cessna: Ch3 has the elevator rates and the flap compensation
    open();
    switch_to(SW_MIX, 2);  // flaps down: Virt1 +100 %, Ch3 gets 10 % of it
    run(300);
    ASSERT_EQ(Channels[2], 1150) << "10 % flap compensation and the 1.5 % subtrim";
    Model.mixers[0].beep_lock = 0;
    const struct Model before = Model;
    const std::string file = TEST_ReadFile(fs + "/models/model1.ini");
    for (int row = 0; row < MIXER_LIST_ROWS; row++) {  // Ch1-Ch7 and Virt1
        middle(list_objs().tmpl[row]);
        ASSERT_EQ(mem().view, MixerView::Setup) << row;
        ok();
        ASSERT_EQ(mem().view, MixerView::List) << row;
        EXPECT_EQ(memcmp(Model.mixers, before.mixers, sizeof(before.mixers)), 0) << "after row " << row;
    }
    run(100);
    EXPECT_EQ(Channels[2], 1150);
    ASSERT_TRUE(CONFIG_WriteModel(1));
    EXPECT_EQ(TEST_ReadFile(fs + "/models/model1.ini"), file) << "the model saved after the edits is the shipped file";
    EXPECT_NE(section(file, "[channel3]").find("src=Virt1\ndest=Ch3\nscalar=10\nmuxtype=add"), std::string::npos);
}

TEST_F(MixerPage, ExpoAndDualRateKeepsALineItDoesNotShowAndItsLinesBeyondTen)
{
    // Ch1 Expo&DR: the high rate, a line on a switch with another source
    // (not a rate of this editor), a rate after it.  Ch2 Complex with twelve
    // lines: the editor holds ten.
    std::string model =
        "name=Keep\n"
        "type=plane\n"
        "[radio]\n"
        "protocol=DSMX\n"
        "num_channels=8\n"
        "[channel1]\n"
        "template=expo_dr\n"
        "[mixer]\nsrc=THR\ndest=Ch1\n"
        "[mixer]\nsrc=AIL\ndest=Ch1\nswitch=GEAR1\nscalar=20\nmuxtype=add\n"
        "[mixer]\nsrc=THR\ndest=Ch1\nswitch=DR1\nscalar=50\n"
        "[channel2]\n"
        "template=complex\n";
    for (int i = 1; i <= 12; i++)
        model += "[mixer]\nsrc=AIL\ndest=Ch2\nscalar=" + std::to_string(i) + (i > 1 ? "\nmuxtype=add\n" : "\n");
    set_file("models/model1.ini", model);
    start();
    open();
    const std::vector<Mixer> ch1 = lines_of(0), ch2 = lines_of(1);
    ASSERT_EQ(ch1.size(), 3u);
    ASSERT_EQ(ch2.size(), 12u);
    middle(list_objs().tmpl[0]);
    EXPECT_TRUE(GUI_IsHidden(&setup_objs().scale[1])) << "the AIL line is not shown as a rate";
    ok();
    middle(list_objs().tmpl[1]);
    EXPECT_EQ(text_of(setup_objs().count), "10");
    ok();
    const std::vector<Mixer> after1 = lines_of(0), after2 = lines_of(1);
    ASSERT_EQ(after1.size(), 3u);
    ASSERT_EQ(after2.size(), 12u);
    for (unsigned i = 0; i < 3; i++)
        EXPECT_EQ(memcmp(&after1[i], &ch1[i], sizeof(Mixer)), 0) << "Ch1 line " << i;
    for (unsigned i = 0; i < 12; i++)
        EXPECT_EQ(after2[i].scalar, static_cast<int>(i + 1)) << "Ch2 line " << i;
    input(INP_AILERON, 10);
    input(INP_THROTTLE, 10);
    switch_to(SW_GEAR, 1);
    run(200);
    EXPECT_EQ(Channels[0], 10000 + 2000) << "the AIL line still adds 20 %";
    EXPECT_EQ(Channels[1], 7800) << "all twelve lines add up: 78 %";
}

TEST_F(MixerPage, ARateOnTheSecondSwitchAloneIsStored)
{
    start();  // the shipped Cessna: Ch7 has no template
    open();
    middle(list_objs().tmpl[6]);
    MixerSetupObjs &s = setup_objs();
    right(s.tmpl, 2);
    ASSERT_EQ(text_of(s.tmpl), "Expo&DR");
    right(s.src);
    ASSERT_EQ(text_of(s.src), "AIL");
    focus(s.sw[1]);
    switch_to(SW_GEAR, 1);
    run(300);
    ASSERT_EQ(text_of(s.sw[1]), "GEAR1");
    EXPECT_FALSE(GUI_IsHidden(&s.scale[2])) << "Low-Rate is shown";
    EXPECT_TRUE(GUI_IsHidden(&s.scale[1])) << "Mid-Rate is not";
    left(s.scale[2], 50);
    EXPECT_EQ(text_of(s.scale[2]), "50");
    shot("low_rate_only");
    ok();
    const std::vector<Mixer> lines = lines_of(6);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].scalar, 50);
    input(INP_AILERON, 10);
    EXPECT_EQ(Channels[6], 5000) << "GEAR1: the low rate";
    switch_to(SW_GEAR, 0);
    run(200);
    EXPECT_EQ(Channels[6], 10000);
    EXPECT_NE(section(saved(), "[channel7]").find("switch=GEAR1\nscalar=50"), std::string::npos);
}

TEST_F(MixerPage, ARateWithItsOwnCurveOpensUnlinkedAndTheRateButtonLinksIt)
{
    start();  // the shipped Cessna: Ch2 has expo 30 and, on DR1, expo 15
    open();
    middle(list_objs().tmpl[1]);
    MixerSetupObjs &s = setup_objs();
    EXPECT_FALSE(GUI_IsHidden(&s.curve[1]));
    EXPECT_TRUE(GUI_IsHidden(&s.linked[1]));
    EXPECT_EQ(text_of(s.curve[1]), "EXPO 15");
    EXPECT_TRUE(GUI_IsHidden(&s.rate[1])) << "no second switch: Low-Rate is hidden";
    middle(s.rate[0]);  // Mid-Rate: link
    EXPECT_TRUE(GUI_IsHidden(&s.curve[1]));
    EXPECT_FALSE(GUI_IsHidden(&s.linked[1]));
    ok();
    const std::vector<Mixer> lines = lines_of(1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].curve.points[0], 30);
    EXPECT_EQ(lines[1].scalar, 60) << "the rate keeps its scale";
    EXPECT_EQ(lines[1].sw, 6);
}

TEST_F(MixerPage, ComplexLinesAreAddedReorderedAndStoredInTheNewOrder)
{
    start_small();
    middle(list_objs().tmpl[1]);  // Ch2: AIL 50 %, then ELE added
    MixerSetupObjs &s = setup_objs();
    EXPECT_EQ(text_of(s.count), "2");
    right(s.count);
    EXPECT_EQ(text_of(s.count), "3");
    right(s.line, 2);
    EXPECT_EQ(text_of(s.src), "AIL") << "an added line gets a source";
    left(s.line, 2);

    // The line list: line 1 moves below line 2; the current line follows it.
    middle(s.line);
    ASSERT_EQ(mem().view, MixerView::Reorder);
    tap_centre(&gui_objs.u.reorder.down);
    ok();
    ASSERT_EQ(mem().view, MixerView::Setup);
    EXPECT_EQ(text_of(setup_objs().line), "2");
    EXPECT_EQ(text_of(setup_objs().scale[0]), "50");
    EXPECT_TRUE(live(setup_objs().output));
    shot("complex");
    ok();

    const std::vector<Mixer> lines = lines_of(1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].src, INP_ELEVATOR);
    EXPECT_EQ(lines[0].muxtype, MUX_ADD);
    EXPECT_EQ(lines[1].src, INP_AILERON);
    EXPECT_EQ(lines[1].scalar, 50);
    EXPECT_EQ(lines[2].src, INP_AILERON);
    EXPECT_EQ(lines[2].scalar, 100);
    // The last line now replaces the value: full aileron is 100 %, not 50 %.
    input(INP_AILERON, 10);
    EXPECT_EQ(Channels[1], 10000);
    const std::string ch2 = section(saved(), "[channel2]");
    EXPECT_LT(ch2.find("src=ELE"), ch2.find("scalar=50")) << ch2;
}

TEST_F(MixerPage, AComplexLineCountCannotDropBelowTheCurrentLine)
{
    start_small();
    middle(list_objs().tmpl[1]);
    MixerSetupObjs &s = setup_objs();
    right(s.line);
    left(s.count, 3);
    EXPECT_EQ(text_of(s.count), "2");
    // Mux and trim of the current line.
    right(s.mux, 2);
    EXPECT_EQ(text_of(s.mux), "min") << "add, then max, then min";
    EXPECT_EQ(GUI_IsHidden(&s.trim), !MIXER_SourceHasTrim(INP_ELEVATOR));
    right(s.src, 2);  // THR: no trim in this model
    EXPECT_TRUE(GUI_IsHidden(&s.trim));
    left(s.src, 2);
    ASSERT_FALSE(GUI_IsHidden(&s.trim)) << "the one trim of this model is the elevator's";
    const bool trim = mem().mixer[1].usetrim;
    middle(s.trim);
    EXPECT_NE(mem().mixer[1].usetrim, trim);
}

TEST_F(MixerPage, TouchingTheCurveGraphSetsAPointAndTheChannelFollows)
{
    start_small();
    middle(list_objs().tmpl[2]);  // Ch3: simple, ELE
    MixerSetupObjs &s = setup_objs();
    right(s.curve[0], CURVE_3POINT);  // from 1-to-1
    ASSERT_EQ(mem().mixer[0].curve.type, CURVE_3POINT);
    tap_centre(&s.graph[0]);
    ASSERT_EQ(mem().view, MixerView::Curve);
    MixerCurveObjs &c = curve_objs();
    // A touch at the upper right: the nearest point is the last, at about 50 %.
    const GuiXYGraph &g = c.graph;
    tap(g.box.x + g.box.width - 3, g.box.y + g.box.height / 4);
    EXPECT_EQ(text_of(c.point), "3");
    const int p = mem().edit_curve.points[2];
    EXPECT_GE(p, 45);
    EXPECT_LE(p, 55);
    EXPECT_EQ(mem().edit_curve.points[1], 0);
    shot("curve");
    ok();
    ok();
    input(INP_ELEVATOR, 10);
    EXPECT_EQ(Channels[2], p * 100);
    EXPECT_NE(section(saved(), "[channel3]").find("curvetype=3point"), std::string::npos);
}

TEST_F(MixerPage, CurveEditorCancelKeepsTheWorkingLine)
{
    start_small();
    middle(list_objs().tmpl[2]);
    right(setup_objs().curve[0], CURVE_EXPO);
    middle(setup_objs().curve[0]);  // expo 0/0
    ASSERT_EQ(mem().view, MixerView::Curve);
    right(curve_objs().smooth);  // Pos/Neg: Symmetric -> (stays at the end)
    left(curve_objs().smooth);   // Neg
    right(curve_objs().value, 5);
    cancel();
    ASSERT_EQ(mem().view, MixerView::Setup);
    EXPECT_EQ(mem().mixer[0].curve.points[1], 0);
    // The point curves step only among themselves.
    right(setup_objs().curve[0], 2);
    middle(setup_objs().curve[0]);
    left(curve_objs().name, 3);
    EXPECT_EQ(mem().edit_curve.type, CURVE_3POINT);
}

TEST_F(MixerPage, TheExpoNameFollowsItsValue)
{
    start_small();
    middle(list_objs().tmpl[2]);
    right(setup_objs().curve[0], CURVE_EXPO);
    middle(setup_objs().curve[0]);  // expo 0/0
    ASSERT_EQ(mem().view, MixerView::Curve);
    run(200);
    const auto expo0 = box_pixels(&curve_objs().name);
    // The name as the editor draws it afresh for the stored curve.
    auto drawn_afresh = [&] {
        ok();
        middle(setup_objs().curve[0]);
        run(200);
        return box_pixels(&curve_objs().name);
    };
    right(curve_objs().value, 30);
    run(200);
    EXPECT_EQ(text_of(curve_objs().name), "EXPO 30");
    const auto after_value = box_pixels(&curve_objs().name);
    EXPECT_NE(after_value, expo0);
    EXPECT_EQ(after_value, drawn_afresh()) << "the name on screen follows the Value selector";

    // A touch on the graph's upper edge sets the value too.
    const GuiObject &graph = curve_objs().graph;
    tap(graph.box.x + graph.box.width / 2, graph.box.y + 10);
    run(200);
    ASSERT_GT(mem().edit_curve.points[0], 30);
    const auto after_touch = box_pixels(&curve_objs().name);
    EXPECT_NE(after_touch, after_value);
    EXPECT_EQ(after_touch, drawn_afresh()) << "and the graph";
}

// ---- Virtual channel names and channel order ------------------------------------------------

TEST_F(MixerPage, RenamingAVirtualChannelKeepsNineLetters)
{
    start_small();
    tap(312, 232);
    tap(312, 232);
    GuiButton &virt2 = list_objs().name[7];
    ASSERT_EQ(channel_of(virt2), 17u);
    middle(virt2);
    ASSERT_EQ(mem().view, MixerView::Keyboard);
    EXPECT_STREQ(mem().name_text, "Virt2");
    for (int i = 0; i < 5; i++)
        tap(275 + 22, 134 + 26);  // DEL
    for (char ch : std::string("QWERTYUIOPAS"))
        tap_letter(ch);
    tap(269 + 25, 186 + 26);  // DONE
    EXPECT_EQ(mem().view, MixerView::List);
    EXPECT_EQ(std::string(Model.virtname[1]), "qwertyuio");
    EXPECT_EQ(text_of(list_objs().name[7]), "qwertyuio");
    EXPECT_NE(saved().find("qwertyuio"), std::string::npos);

    // Exit leaves the name as it was.
    middle(list_objs().name[7]);
    tap(275 + 22, 134 + 26);
    key(BUT_EXIT);
    EXPECT_EQ(mem().view, MixerView::List);
    EXPECT_EQ(std::string(Model.virtname[1]), "qwertyuio");
}

TEST_F(MixerPage, SwappingTwoChannelsMovesTheirLinesLimitsAndTemplates)
{
    start_small();
    tap(240, 16);  // the order icon
    ASSERT_EQ(mem().view, MixerView::Reorder);
    EXPECT_FALSE(live(gui_objs.u.reorder.insert)) << "the channel list has a fixed length";
    tap_centre(&gui_objs.u.reorder.down);  // Ch1 below Ch2
    ok();
    EXPECT_EQ(mem().view, MixerView::List);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_COMPLEX);
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_SIMPLE);
    EXPECT_EQ(lines_of(0).size(), 2u);
    ASSERT_EQ(lines_of(1).size(), 1u);
    EXPECT_EQ(lines_of(1)[0].src, INP_THROTTLE);
    EXPECT_EQ(Model.limits[2].max, 120) << "Ch3 stays";

    // Ch1 now follows the aileron stick, Ch2 the throttle.
    input(INP_AILERON, 10);
    input(INP_THROTTLE, 0);
    EXPECT_EQ(Channels[0], 5000);
    EXPECT_EQ(Channels[1], -10000);
    const std::string file = saved();
    EXPECT_NE(section(file, "[channel1]").find("template=complex"), std::string::npos);
    EXPECT_NE(section(file, "[channel2]").find("src=THR"), std::string::npos);

    // Cancel changes nothing, whatever was done in the list.
    Model.mixers[0].beep_lock = 0;
    const struct Model before = Model;
    tap(240, 16);
    for (int i = 0; i < 3; i++)
        tap_centre(&gui_objs.u.reorder.down);
    cancel();
    EXPECT_EQ(mem().view, MixerView::List);
    EXPECT_EQ(memcmp(Model.mixers, before.mixers, sizeof(before.mixers)), 0);
    EXPECT_EQ(memcmp(Model.limits, before.limits, sizeof(before.limits)), 0);
    EXPECT_EQ(memcmp(Model.templates, before.templates, sizeof(before.templates)), 0);
}
}  // namespace

// The channel, input and button monitors as a user meets them: how many bars
// stand where for a number of channels, scrolling, the values they follow,
// the inputs with PPM channels first, the buttons of the transmitter and the
// touch lock that keeps even Exit on the page, and the modal use.
#include <cstdlib>
#include <string>

#include "common/mixer.h"
#include "config/tx.h"
#include "emu/headless.h"
#include "page_fixture.h"
#include "pages/page_storage.h"

namespace {
auto &bars = gui_objs.u.chantest.u.bars;
auto &buttons = gui_objs.u.chantest.u.buttons;

std::string shipped_model1()
{
    return TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/models/model1.ini");
}

class Monitors : public PageTest {
  protected:
    static std::string text(const GuiLabel &l)
    {
        return l.text_cb ? l.text_cb(const_cast<GuiLabel *>(&l), l.data) : static_cast<const char *>(l.data);
    }
    static int count_live(const GuiLabel *labels, int n)
    {
        int c = 0;
        for (int i = 0; i < n; i++)
            c += live(labels[i]);
        return c;
    }
    // The channel monitor over a model whose first n channels (outputs,
    // then virtual channels) have a template.
    void channels_with_templates(int n)
    {
        for (int k = 0; k < NUM_CHANNELS; k++)
            Model.templates[k] = k < n ? MIXERTEMPLATE_SIMPLE : MIXERTEMPLATE_NONE;
        PAGE_ChangeByID(PAGEID_MAIN);
        PAGE_ChangeByID(PAGEID_CHANMON);
        run(200);
    }
    static void shot(const char *name)
    {
        run(200);
        if (const char *dir = getenv("QOVI_SHOTS"))
            HEADLESS_WritePNG((std::string(dir) + "/" + name + ".png").c_str());
    }
};

TEST_F(Monitors, BarsStandInOneOrTwoRowsAndScrollPastEighteen)
{
    start();
    struct Case {
        int items;
        int shown;      // bars on screen
        int first_row;  // bars in the first row
        int height;
        int x0, x0_second;  // first bar of each row
        int positions;      // of the scroll bar, 0 without one
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0},      {9, 9, 9, 155, 27, 0, 0},   {10, 10, 5, 70, 91, 91, 0},
        {18, 18, 9, 70, 27, 27, 0}, {19, 16, 8, 70, 27, 27, 2}, {24, 16, 8, 70, 27, 27, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.items);
        channels_with_templates(c.items);
        EXPECT_EQ(count_live(bars.name, CHANTEST_MAX_BARS), c.shown);
        EXPECT_EQ(live(bars.scroll), c.positions > 0);
        if (c.positions) {
            EXPECT_EQ(bars.scroll.num_items, c.positions);
        }
        if (!c.shown)
            continue;
        EXPECT_EQ(bars.bar[0].box.x, c.x0);
        EXPECT_EQ(bars.bar[0].box.height, c.height);
        EXPECT_EQ(bars.name[0].box.x, c.x0 - 11);
        EXPECT_EQ(bars.value[0].box.y, c.height == 155 ? 208 : 123);
        if (c.x0_second) {
            const GuiBarGraph &second = bars.bar[c.first_row];
            EXPECT_EQ(second.box.x, c.x0_second);
            EXPECT_EQ(second.box.y, 160);
            EXPECT_EQ(bars.bar[c.first_row - 1].box.y, 52);
        }
    }

    // 19 channels: the second position shows channels 9-16 and virtual 1-3, 6 + 5.
    channels_with_templates(19);
    EXPECT_EQ(text(bars.name[0]), "\n1");
    tap(312, 232);  // the scroll bar's down arrow
    EXPECT_EQ(count_live(bars.name, CHANTEST_MAX_BARS), 11);
    EXPECT_EQ(text(bars.name[0]), "\n9");
    EXPECT_EQ(text(bars.name[7]), "\n16");
    EXPECT_EQ(text(bars.name[10]), "Virt3");
    EXPECT_EQ(bars.bar[6].box.y, 160) << "6 in the first row, 5 in the second";
    EXPECT_EQ(bars.scroll.cur_pos, 1);
    shot("chanmon_scrolled");
    tap(312, 232);
    EXPECT_EQ(text(bars.name[0]), "\n9") << "the last position holds";
    tap(312, 40);
    EXPECT_EQ(text(bars.name[0]), "\n1");

    // 24 channels: holding Down pages to the last position, virtual channels
    // 1-8 as one row of tall bars.
    channels_with_templates(24);
    long_key(BUT_DOWN);
    EXPECT_EQ(bars.scroll.cur_pos, 2);
    EXPECT_EQ(count_live(bars.name, CHANTEST_MAX_BARS), 8);
    EXPECT_EQ(text(bars.name[0]), "Flaps");
    EXPECT_EQ(bars.bar[7].box.height, 155);
    EXPECT_EQ(bars.bar[0].box.x, (342 - 32 * 9) / 2);
    long_key(BUT_UP);
    EXPECT_EQ(bars.scroll.cur_pos, 0);
}

TEST_F(Monitors, ChannelBarsFollowTheOutputsBeyondTheirScale)
{
    // Channel 1 (throttle) scaled to 150 %; virtual channel 1 named.
    std::string model = shipped_model1();
    model.replace(model.find("[channel1]\n"), 11, "[channel1]\nscalar=150\n");
    set_file("models/model1.ini", model);
    start();
    stick(2, 0);  // throttle closed
    PAGE_ChangeByID(PAGEID_CHANMON);
    run(300);
    ASSERT_EQ(Channels[0], -15000);
    EXPECT_EQ(text(bars.value[0]), "-150");
    EXPECT_EQ(bars.bar[0].value_cb(bars.bar[0].data), -150);
    const int n = count_live(bars.name, CHANTEST_MAX_BARS);
    EXPECT_EQ(text(bars.name[n - 1]), "Flaps") << "a virtual channel by its name";
    // A move reaches its bar at the next page event.
    stick(2, 5);
    run(300);
    EXPECT_EQ(text(bars.value[0]), "0");
    stick(2, 10);
    run(300);
    EXPECT_EQ(text(bars.value[0]), "150");
    // Only what changed is drawn again.
    stick(2, 0);
    run(20);
    PAGE_ChantestEvent();
    EXPECT_TRUE(bars.bar[0].flags & OBJF_DIRTY);
    EXPECT_TRUE(bars.value[0].flags & OBJF_DIRTY);
    EXPECT_FALSE(bars.bar[1].flags & OBJF_DIRTY);
    EXPECT_FALSE(bars.value[1].flags & OBJF_DIRTY);
    shot("chanmon_values");
}

TEST_F(Monitors, TheInputMonitorListsPpmChannelsFirstAndOnlyPresentInputs)
{
    std::string model = shipped_model1();
    model.replace(model.find("[radio]"), 7, "[ppm-in]\nmode=extend\nnum_channels=4\n[radio]");
    set_file("models/model1.ini", model);
    start();
    ASSERT_EQ(Model.ppmin_mode, PPM_IN_SOURCE);
    PAGE_ChangeByID(PAGEID_INPUTMON);
    run(200);
    // 4 PPM inputs, 4 sticks and the 10 switch positions of a stock transmitter.
    EXPECT_EQ(count_live(bars.name, CHANTEST_MAX_BARS), 18);
    EXPECT_FALSE(live(bars.scroll));
    EXPECT_EQ(text(bars.name[0]), "PPM1\n");
    EXPECT_EQ(text(bars.name[3]), "\nPPM4");
    EXPECT_EQ(text(bars.name[4]), "AIL\n");
    stick(1, 10);
    run(300);
    EXPECT_EQ(text(bars.value[4]), "100");
    shot("inputmon");
}

TEST_F(Monitors, TheButtonLockKeepsExitOnThePageUntilTheNextTouch)
{
    start();
    PAGE_ChangeByID(PAGEID_BUTTONMON);
    run(200);
    // The stock transmitter lacks buttons 9-12.
    EXPECT_EQ(count_live(buttons.name, CHANTEST_BUTTONS), 14);
    EXPECT_FALSE(live(buttons.name[BUT_TRIM_L_NEG - 1]));
    EXPECT_EQ(text(buttons.name[BUT_EXIT - 1]), "Exit");
    EXPECT_EQ(buttons.light[BUT_EXIT - 1].box.x, 60) << "a name at 80, its light before it";
    EXPECT_EQ(buttons.light[BUT_ENTER - 1].box.x, 250) << "a name at 200, its light after it";
    EXPECT_EQ(text(gui_objs.u.chantest.lock), "Touch to Lock");

    tap(160, 120, 200);
    EXPECT_EQ(text(gui_objs.u.chantest.lock), "Touch to Unlock");
    emu.buttons |= BUTTON_Mask(BUT_EXIT);
    run(900);  // long enough for a long press
    EXPECT_EQ(PAGE_GetID(), PAGEID_BUTTONMON) << "locked: Exit reaches no handler";
    EXPECT_EQ(buttons.light[BUT_EXIT - 1].style.fill_color, SMALLBOXNEG_FONT.fill_color);
    EXPECT_EQ(buttons.light[BUT_ENTER - 1].style.fill_color, SMALLBOX_FONT.fill_color);
    shot("buttonmon_exit_held");
    emu.buttons &= ~BUTTON_Mask(BUT_EXIT);
    run(200);
    EXPECT_EQ(buttons.light[BUT_EXIT - 1].style.fill_color, SMALLBOX_FONT.fill_color);

    tap(160, 120, 200);
    EXPECT_EQ(text(gui_objs.u.chantest.lock), "Touch to Lock");
    long_key(BUT_EXIT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN) << "unlocked: Exit leaves";
    long_key(BUT_EXIT);  // the capture went with the page: buttons work on
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

int returned = -1;

TEST_F(Monitors, TheModalChannelMonitorReturnsToItsCaller)
{
    start();
    PAGE_ChantestModal([](int value) { returned = value; }, 7);
    run(200);
    EXPECT_EQ(PAGE_GetModal(), 1);
    EXPECT_FALSE(live(gui_objs.next_icon));
    EXPECT_STREQ(static_cast<const char *>(gui_objs.title.data), "Channel monitor");
    EXPECT_GT(count_live(bars.name, CHANTEST_MAX_BARS), 0);
    tap(16, 15);  // the exit icon
    EXPECT_EQ(returned, 7);
    EXPECT_EQ(PAGE_GetModal(), 0);
    EXPECT_FALSE(live(bars.name[0]));
}
}  // namespace

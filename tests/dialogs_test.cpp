// System dialogs as the pilot meets them: the safety warning with its
// overrides and its closing by itself, the binding notice, the warnings
// that one open dialog keeps out, and the two reset questions.
#include <string>
#include <vector>

#include "common/timer.h"
#include "config/model.h"
#include "emu/radio.h"
#include "page_fixture.h"
#include "pages/page_storage.h"
#include "protocol/interface.h"
#include "support/radio_trace.h"

namespace {
std::string model1_with_safety(const std::string &safety)
{
    std::string text = TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/models/model1.ini");
    const std::string from = "[safety]\nAuto=min\nGEAR1=min\n";
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos);
    text.replace(at, from.size(), "[safety]\n" + safety);
    return text;
}

int bus_bytes;
uint8_t count_bytes(int, unsigned, uint8_t sent, bool)
{
    bus_bytes++;
    return sent;
}

class Dialogs : public PageTest {
  protected:
    void TearDown() override
    {
        RADIO_SetResponder(nullptr);
        PageTest::TearDown();
    }
    static std::string dialog_text()
    {
        GuiDialog &d = gui_objs.dialog;
        if (!PAGE_DialogVisible())
            return "";
        return d.text_cb ? d.text_cb(&d, d.data) : static_cast<const char *>(d.data);
    }
    static void press_ok() { tap_centre(&gui_objs.dialog.but1); }
};

TEST_F(Dialogs, SevenViolationsAreShownFiveAtATimeAndOverriddenByOk)
{
    set_file("models/model1.ini",
             model1_with_safety("AIL=max\nELE=max\nTHR=max\nRUD=max\nDR0=min\nGEAR0=min\nMIX0=min\n"));
    start();
    run(300);
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(gui_objs.dialog.title, "Safety");
    EXPECT_EQ(dialog_text(),
              "AIL is 0%, safe value = 100%\n"
              "ELE is 0%, safe value = 100%\n"
              "THR is -100%, safe value = 100%\n"
              "RUD is 0%, safe value = 100%\n"
              "DR0 is 100%, safe value = -100%\n");
    EXPECT_FALSE(PROTOCOL_GetState() & STATE_RUNNING);

    press_ok();
    EXPECT_FALSE(PROTOCOL_GetState() & STATE_RUNNING) << "two violations are left";
    run(200);
    ASSERT_TRUE(PAGE_DialogVisible()) << "the next pass lists the rest";
    EXPECT_EQ(dialog_text(),
              "GEAR0 is 100%, safe value = -100%\n"
              "MIX0 is 100%, safe value = -100%\n");
    press_ok();
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_TRUE(PROTOCOL_GetState() & STATE_RUNNING);

    // Every entry counts again at the next start of the protocol.
    PROTOCOL_DeInit();
    PROTOCOL_Init(0);
    run(200);
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_NE(dialog_text().find("AIL is 0%"), std::string::npos);
}

TEST_F(Dialogs, LoweringTheThrottleClosesTheWarningAndOnlyThenTheRadioSends)
{
    start();
    // Full throttle when the protocol starts again (as after a model change):
    // the shipped model's "Auto=min" entry is violated.
    stick(2, 10);
    run(100);
    PROTOCOL_DeInit();
    PROTOCOL_Init(0);
    run(300);
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_EQ(dialog_text(), "Ch1 is 100%, safe value = -100%\n");
    bus_bytes = 0;
    RADIO_SetResponder(count_bytes);
    run(1000);
    EXPECT_EQ(bus_bytes, 0) << "nothing is sent while the warning is up";
    EXPECT_FALSE(PROTOCOL_GetState() & STATE_RUNNING);

    stick(2, 0);
    run(300);
    EXPECT_FALSE(PAGE_DialogVisible()) << "closed without a button";
    EXPECT_TRUE(PROTOCOL_GetState() & STATE_RUNNING);
    run(500);
    EXPECT_GT(bus_bytes, 0) << "the protocol sends once the inputs are safe";
}

TEST_F(Dialogs, TheBindingNoticeTellsTheTimeLeftAndStaysClosedAfterOk)
{
    start();
    ASSERT_TRUE(PROTOCOL_GetState() & STATE_RUNNING);
    const std::string fixed =
        "Binding is in progress...\nMake sure model is on!\n\nPressing OK will NOT cancel "
        "binding procedure\nbut will allow full control of Tx.";
    // The texts, with 4.5 s left and without a limit, for a model with and without a name.
    PROTOCOL_SetBindState(4500);
    ASSERT_NE(PAGE_ShowBindingDialog(0), nullptr);
    EXPECT_STREQ(gui_objs.dialog.title, "Cessna 182");
    EXPECT_EQ(dialog_text(), fixed + "\n\nBinding will end in 4 seconds...");
    run(100);
    press_ok();
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(PAGE_ShowBindingDialog(1), nullptr) << "refreshes do not bring it back";
    Model.name[0] = '\0';
    PROTOCOL_SetBindState(-1);
    ASSERT_NE(PAGE_ShowBindingDialog(0), nullptr);
    EXPECT_STREQ(gui_objs.dialog.title, "Binding");
    EXPECT_EQ(dialog_text(), fixed);
    PAGE_CloseBindingDialog();
    EXPECT_FALSE(PAGE_DialogVisible());
    PROTOCOL_SetBindState(0);
    run(200);

    // A bind of the protocol: the notice counts down and closes at its end.
    ASSERT_EQ(PROTOCOL_Bind(), 1);
    run(300);
    ASSERT_TRUE(PAGE_DialogVisible());
    const int32_t left = PROTOCOL_Binding();
    ASSERT_GT(left, 0);
    const std::string text = dialog_text();
    EXPECT_TRUE(text == fixed + "\n\nBinding will end in " + std::to_string(left / 1000) + " seconds..." ||
                text == fixed + "\n\nBinding will end in " + std::to_string(left / 1000 + 1) + " seconds...")
        << text;
    PROTOCOL_SetBindState(0);  // as the protocol does when its bind ends
    run(200);
    EXPECT_FALSE(PAGE_DialogVisible()) << "the end of the bind closes it";
}

// The pilot binds a V202 model: the notice counts the 4 s that the bind
// packets take on the air, and closes when they are over.
TEST_F(Dialogs, AV202BindLastsOnTheAirWhatTheNoticeCounts)
{
    set_file("models/model1.ini",
             "name=Quad\n[radio]\nprotocol=V202\nnum_channels=6\n\n"
             "[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n");
    start();
    ASSERT_TRUE(PROTOCOL_GetState() & STATE_RUNNING);
    const std::string trace = fs + "/radio.txt";
    ASSERT_TRUE(RADIO_OpenLog(trace.c_str()));
    const uint64_t bind_from = CLOCK_getus();
    ASSERT_EQ(PROTOCOL_Bind(), 1);
    run(100);
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_NE(dialog_text().find("\n\nBinding will end in 3 seconds..."), std::string::npos) << dialog_text();
    int waited = 100;
    while (PAGE_DialogVisible() && waited < 6000) {
        run(100);
        waited += 100;
    }
    EXPECT_FALSE(PAGE_DialogVisible()) << "the bind ends by itself";
    EXPECT_GE(waited, 4000);
    EXPECT_LE(waited, 4000 + 200) << "the notice closes within a pass or two of the bind's end";
    ASSERT_TRUE(RADIO_CloseLog());
    // On the air: the packets with the bind flag (payload byte 14 = C0) for
    // 4 s, then data.
    std::vector<uint64_t> bind, data;
    for (const TraceLine &t : read_trace(trace))
        if (t.us >= bind_from && t.module == "NRF24l01" && t.bytes.size() == 17 && t.bytes[0] == 0xA0)
            (t.bytes[15] == 0xC0 ? bind : data).push_back(t.us);
    ASSERT_FALSE(bind.empty());
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(bind.size(), 1000u);
    EXPECT_EQ(data.front() - bind.front(), 4000000u) << "the 4 s the notice counted";
    EXPECT_LT(bind.back(), data.front());
}

TEST_F(Dialogs, OneOpenDialogKeepsTheOthersOut)
{
    set_file("models/model1.ini", model1_with_safety("GEAR0=min\n"));
    start();
    run(200);
    ASSERT_TRUE(PAGE_DialogVisible());
    GuiObject *safety = &gui_objs.dialog;
    EXPECT_EQ(PAGE_ShowLowBattDialog(), safety) << "the low-battery warning is dropped";
    EXPECT_STREQ(gui_objs.dialog.title, "Safety");
    EXPECT_EQ(PAGE_ShowResetPermTimerDialog(nullptr, 1), safety);
    press_ok();
    EXPECT_TRUE(PROTOCOL_GetState() & STATE_RUNNING);

    // A warning that is up is not closed by the binding's end.
    ASSERT_NE(PAGE_ShowLowBattDialog(), nullptr);
    EXPECT_STREQ(gui_objs.dialog.title, "Low Battery");
    PAGE_CloseBindingDialog();
    EXPECT_TRUE(PAGE_DialogVisible());
    EXPECT_EQ(dialog_text().substr(0, 32), "Critical battery level detected.");

    // A page change takes the dialog away with every widget: the slot is free.
    PAGE_ChangeByID(PAGEID_USB);
    EXPECT_FALSE(PAGE_DialogVisible());
    ASSERT_NE(PAGE_ShowWarning("Title", std::string(300, 'x').c_str()), nullptr);
    EXPECT_EQ(dialog_text(), std::string(255, 'x')) << "cut at 255 characters";
}

TEST_F(Dialogs, ThePermanentTimerQuestionResetsOnlyOnOk)
{
    start();
    ASSERT_EQ(Model.timers[1].val, 5400000);
    struct Case {
        const char *button;
        int32_t want;
    };
    for (const Case &c : {Case{"Cancel", 5400000}, Case{"Ok", 0}}) {
        SCOPED_TRACE(c.button);
        ASSERT_NE(PAGE_ShowResetPermTimerDialog(nullptr, 1), nullptr);
        EXPECT_STREQ(gui_objs.dialog.title, "Reset Permanent Timer?");
        EXPECT_EQ(dialog_text(), "Do you really want\nto reset the\n permanent timer 2?");
        run(100);
        // Ok is the first button, Cancel the second.
        tap_centre(std::string(c.button) == "Ok" ? &gui_objs.dialog.but1 : &gui_objs.dialog.but2);
        EXPECT_FALSE(PAGE_DialogVisible());
        EXPECT_EQ(Model.timers[1].val, c.want);
    }
    EXPECT_EQ(TIMER_GetValue(1), 0) << "the timers start again from the reset value";
}

TEST_F(Dialogs, TheStandardMixerQuestionResetsTheMixingOnlyOnOk)
{
    start();
    const Mixer first = Model.mixers[0];
    ASSERT_NE(first.src, 0);
    ASSERT_NE(PAGE_ShowInvalidStandardMixerDialog(nullptr), nullptr);
    EXPECT_STREQ(gui_objs.dialog.title, "Standard Mixer");
    run(100);
    tap_centre(&gui_objs.dialog.but2);
    EXPECT_EQ(memcmp(&Model.mixers[0], &first, sizeof(first)), 0) << "Cancel leaves the model alone";

    ASSERT_NE(PAGE_ShowInvalidStandardMixerDialog(nullptr), nullptr);
    run(100);
    tap_centre(&gui_objs.dialog.but1);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_NE(memcmp(&Model.mixers[0], &first, sizeof(first)), 0) << "the helicopter template replaced the lines";
    EXPECT_FALSE(live(gui_objs.exit_icon));
}
}  // namespace

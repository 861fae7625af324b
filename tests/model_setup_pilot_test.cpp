// The model setup page as the pilot works it: the model list after the
// edits that write the model at once (a rename, File -> Reset), whose row
// then is not "(unsaved)"; PPM In switched to Extend, whose input count
// starts within its range and reaches the file and the input monitor.
#include <string>

#include "config/config.h"
#include "page_fixture.h"
#include "pages/page_storage.h"

namespace {
auto &page = gui_objs.u.model.u.page;
auto &list = gui_objs.u.model.u.list;
auto &ppm = gui_objs.u.model.u.ppm;

class ModelList : public PageTest {
  protected:
    void open()
    {
        PAGE_SetSection(PAGE_GROUP_MODEL);
        if (PAGE_GetID() != PAGEID_MODEL)
            key(BUT_RIGHT);  // from the Mixer page
        ASSERT_EQ(PAGE_GetID(), PAGEID_MODEL);
        run(200);
    }
    static void right(const GuiTextSelect &s) { tap(s.box.x + s.box.width - 8, s.box.y + s.box.height / 2); }
    static void left(const GuiTextSelect &s) { tap(s.box.x + 8, s.box.y + s.box.height / 2); }
    static std::string row(int r) { return list.list.string_cb(static_cast<uint8_t>(r - 1), list.list.data); }
    // The first row of the load list, then back to the model page.
    std::string first_row()
    {
        while (shown(page.file) != "Load...")
            left(page.file);
        tap_centre(&page.file);
        EXPECT_TRUE(live(list.list));
        const std::string r = row(1);
        tap_centre(&gui_objs.prev_icon);  // Cancel
        EXPECT_TRUE(live(page.file));
        return r;
    }
};

TEST_F(ModelList, ARenameOrAResetSavesAndTheListSaysSo)
{
    start();
    open();
    // The letters keyboard: Del, then "x" (third row, second key), Done.
    tap_centre(&page.name);
    ASSERT_TRUE(GUI_IsModal());
    for (int i = 0; i < 30; i++)
        tap(275 + 22, 134 + 26);
    tap((2 - 1) * 32 + (10 - 7) * 32 / 2 + 16, 2 * 52 + 30 + 26);
    tap(269 + 25, 186 + 26);
    ASSERT_STREQ(Model.name, "x");
    EXPECT_NE(TEST_ReadFile(fs + "/models/model1.ini").find("name=x\n"), std::string::npos);
    EXPECT_EQ(first_row(), "1: x");

    for (int i = 0; i < 3; i++)
        right(page.file);
    ASSERT_EQ(shown(page.file), "Reset");
    tap_centre(&page.file);
    EXPECT_NE(TEST_ReadFile(fs + "/models/model1.ini").find("name=Model1\n"), std::string::npos);
    EXPECT_EQ(first_row(), "1: Model1");

    right(page.type);  // an edit not saved yet
    EXPECT_EQ(first_row(), "1: Model1 (unsaved)");
}

TEST_F(ModelList, ExtendStartsWithAnInputCountInItsRange)
{
    start();
    open();
    ASSERT_EQ(Model.ppmin_mode, PPM_IN_OFF);
    for (int i = 0; i < 3; i++)
        right(page.ppm_in);
    ASSERT_EQ(shown(page.ppm_in), "Extend");
    tap_centre(&page.ppm_in);
    ASSERT_TRUE(live(ppm.title));
    EXPECT_EQ(shown(ppm.value[0]), "8") << "Num Channels, 1-8";
    // Its arrows stay in the range.
    right(ppm.value[0]);
    EXPECT_EQ(shown(ppm.value[0]), "8");
    left(ppm.value[0]);
    EXPECT_EQ(shown(ppm.value[0]), "7");
    tap_centre(&gui_objs.next_icon);  // Ok

    ASSERT_TRUE(CONFIG_SaveModelIfNeeded());
    const std::string saved = TEST_ReadFile(fs + "/models/model1.ini");
    EXPECT_NE(saved.find("[ppm-in]\nmode=extend\nnum_channels=7\n"), std::string::npos) << saved;

    // The input monitor lists the seven PPM inputs before the sticks.
    PAGE_ChangeByID(PAGEID_INPUTMON);
    run(200);
    GuiLabel *names = gui_objs.u.chantest.u.bars.name;
    EXPECT_NE(shown(names[6]).find("PPM7"), std::string::npos) << shown(names[6]);
    EXPECT_EQ(shown(names[7]).find("PPM"), std::string::npos) << shown(names[7]);
}
}  // namespace

// The model list after the edits that write the model at once (a rename,
// File -> Reset): the file holds the model, so its row is not "(unsaved)";
// the next edit makes it so again.
#include <string>

#include "config/config.h"
#include "page_fixture.h"
#include "pages/page_storage.h"

namespace {
auto &page = gui_objs.u.model.u.page;
auto &list = gui_objs.u.model.u.list;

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
}  // namespace

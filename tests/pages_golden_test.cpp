// Pages as the pilot sees them, compared pixel for pixel with pictures kept
// in tests/golden: the main page with the shipped default layout, its
// layout editor with one element chosen, the editor's add dialog, and the
// safety warning over the main page.
// QOVI_UPDATE_GOLDEN=1 rewrites the pictures (look at them first).
#include <string>

#include "gui/lcd.h"
#include "page_fixture.h"
#include "pages/page_storage.h"
#include "support/golden.h"

namespace {
class PagesGolden : public PageTest {
  protected:
    // The shipped first model without its own layout: the default layout.
    void start_with_default_layout(const std::string &safety = "")
    {
        std::string text = TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/models/model1.ini");
        if (!safety.empty())
            text.replace(text.find("[safety]\n"), 9, "[safety]\n" + safety);
        set_file("models/model1.ini", text.substr(0, text.find("[gui-320x240]")));
        start();
        run(300);
    }
    void expect_screen(const std::string &name)
    {
        golden::Shot shot;
        shot.grab(screen, 0, 0, LCD_SCREEN_WIDTH, LCD_SCREEN_HEIGHT);
        shot.expect(name);
    }
};

TEST_F(PagesGolden, MainPageWithTheDefaultLayout)
{
    start_with_default_layout();
    ASSERT_EQ(PAGE_GetID(), PAGEID_MAIN);
    expect_screen("main_page");
}

TEST_F(PagesGolden, LayoutEditorWithAChosenElementAndItsAddDialog)
{
    start_with_default_layout();
    PAGE_ChangeByID(PAGEID_MAINCFG);
    run(200);
    tap_centre(&gui_objs.u.mainlayout.editor.marker[1]);
    run(200);
    expect_screen("layout_editor");
    tap_centre(&gui_objs.u.mainlayout.editor.add_icon);
    run(200);
    ASSERT_TRUE(GUI_IsModal());
    expect_screen("layout_add_dialog");
}

TEST_F(PagesGolden, SafetyWarningOverTheMainPage)
{
    start_with_default_layout("RUD=max\n");
    ASSERT_TRUE(PAGE_DialogVisible());
    expect_screen("safety_dialog");
}
}  // namespace

// The layout editor as the user works it: an element chosen by a tap and
// moved with a held key up to the screen edge and saved in the model file,
// the add dialog refusing a 28th element, quick pages chosen there and
// stored by their English names, the config dialog changing a source and
// deleting, the toggle icon chooser, and elements that cannot be shown.
#include <string>
#include <vector>

#include "common/telemetry.h"
#include "config/config.h"
#include "config/language.h"
#include "config/model.h"
#include "page_fixture.h"
#include "pages/main_layout.h"
#include "pages/model_page.h"
#include "pages/page_storage.h"

namespace {
std::string model1_with_layout(const std::string &layout)
{
    std::string text = TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/models/model1.ini");
    text = text.substr(0, text.find("[gui-320x240]"));
    return text + "[gui-320x240]\n" + layout;
}

class LayoutEditor : public PageTest {
  protected:
    static MainLayoutEditorObjs &ed() { return gui_objs.u.mainlayout.editor; }
    static ToggleIconObjs &chooser() { return gui_objs.u.mainlayout.toggle; }
    static GuiLabel &marker(int i) { return ed().marker[i]; }
    static LayoutElement &elem(int i) { return Model.layout.elem[i]; }

    void open(const std::string &layout, bool telemetry = true)
    {
        std::string text = model1_with_layout(layout);
        if (!telemetry)
            text.replace(text.find("Telemetry=On"), 12, "Telemetry=Off");
        set_file("models/model1.ini", text);
        start();
        PAGE_ChangeByID(PAGEID_MAINCFG);
        run(200);
    }
    // A tap on a selector's right (or left) arrow.
    static void arrow(const GuiTextSelect &sel, bool right, uint32_t ms = 60)
    {
        tap(right ? sel.box.x + sel.box.width - 4 : sel.box.x + 4, sel.box.y + sel.box.height / 2, ms);
    }
    std::string saved_model()
    {
        EXPECT_TRUE(CONFIG_WriteModel(1));
        return TEST_ReadFile(fs + "/models/model1.ini");
    }
};

TEST_F(LayoutEditor, AHeldKeyMovesTheChosenElementToTheScreenEdgeAndTheFileKeepsIt)
{
    open("Small-box=24,40,Timer1\nBargraph=150,100,Ch1\n");
    ASSERT_TRUE(live(marker(0)));
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&ed().x_sel)) << "nothing chosen yet";
    tap_centre(&marker(0));
    ASSERT_EQ(GUI_GetSelected(), &marker(0));
    EXPECT_TRUE(GUI_IsTextSelectEnabled(&ed().x_sel));
    EXPECT_EQ(marker(0).style.fill_color, static_cast<uint16_t>(~0x4235)) << "the chosen marker is inverted";

    key(BUT_RIGHT);  // one pixel
    EXPECT_EQ(elem(0).x, 25u);
    key(BUT_RIGHT, 1200);  // ten pixels a repeat: 500 ms to the first, then every 100 ms
    EXPECT_GE(elem(0).x, 75u);
    EXPECT_EQ((elem(0).x - 26) % 10, 0u) << "1 for the press, then 10 a repeat";
    key(BUT_RIGHT, 4000);
    EXPECT_EQ(elem(0).x, 320u - 113) << "held at the right edge";
    key(BUT_DOWN);
    key(BUT_UP, 2500);
    EXPECT_EQ(elem(0).y, 32u) << "held below the header";
    key(BUT_LEFT);
    EXPECT_EQ(elem(0).x, 320u - 114);
    EXPECT_EQ(marker(0).box.x, elem(0).x);
    EXPECT_EQ(GUI_GetSelected(), &marker(0)) << "the element stays chosen";
    EXPECT_EQ(elem(1).x, 150u) << "the other element stays";

    // The screen: the marker at its new place, the old place cleared.
    run(200);
    EXPECT_EQ(px(elem(0).x + 20, elem(0).y + 12), static_cast<uint16_t>(~0x4235));
    EXPECT_NE(px(30, 52), 0x4235);

    // The X selector moves it too.
    arrow(ed().x_sel, false);
    EXPECT_EQ(elem(0).x, 320u - 115);

    // Exit ends the move (the focus stays), a second Exit the choice; the
    // arrows then no longer move it.
    key(BUT_EXIT);
    EXPECT_EQ(GUI_GetSelected(), &marker(0));
    EXPECT_EQ(marker(0).style.fill_color, 0x4235) << "no longer moving";
    key(BUT_EXIT);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&ed().x_sel));
    EXPECT_EQ(marker(0).style.fill_color, 0x4235);

    // The save at power-off or at a model change writes it.
    EXPECT_TRUE(CONFIG_IsModelChanged());
    CONFIG_SaveModelIfNeeded();
    EXPECT_NE(TEST_ReadFile(fs + "/models/model1.ini").find("Small-box=205,32,Timer1\n"), std::string::npos);
}

TEST_F(LayoutEditor, EveryElementIsReachedAndMovedByKeysAlone)
{
    open("Small-box=24,40,Timer1\nBargraph=150,100,Ch1\nBig-box=24,120,Ch2\nV-trim=200,60,2\n");
    // Down from nothing walks the focus over the header icons and every marker.
    std::vector<int> reached;
    for (int i = 0; i < 12; i++) {
        key(BUT_DOWN);
        for (int m = 0; m < 4; m++)
            if (GUI_GetSelected() == &marker(m) && (reached.empty() || reached.back() != m))
                reached.push_back(m);
    }
    ASSERT_GE(reached.size(), 4u);
    reached.resize(4);
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 3})) << "each marker in turn, then round again";
    EXPECT_EQ(elem(0).x, 24u) << "walking the focus moves nothing";
    EXPECT_EQ(elem(1).y, 100u);

    // Up walks back; Left and Right step from marker to marker.
    while (GUI_GetSelected() != &marker(2))
        key(BUT_UP);
    key(BUT_RIGHT);
    EXPECT_EQ(GUI_GetSelected(), &marker(3));
    key(BUT_LEFT);
    key(BUT_LEFT);
    EXPECT_EQ(GUI_GetSelected(), &marker(1));
    EXPECT_EQ(marker(1).style.outline_color, 0xFFFF) << "the focus: a white frame";
    EXPECT_TRUE(GUI_IsTextSelectEnabled(&ed().x_sel));

    // Enter starts the move: now the arrows move the bar graph.
    key(BUT_ENTER);
    EXPECT_EQ(marker(1).style.fill_color, static_cast<uint16_t>(~0x4228)) << "moving: inverted";
    key(BUT_DOWN);
    key(BUT_DOWN);
    key(BUT_RIGHT);
    EXPECT_EQ(elem(1).x, 151u);
    EXPECT_EQ(elem(1).y, 102u);
    EXPECT_EQ(GUI_GetSelected(), &marker(1));
    // Exit ends the move; the arrows move the focus again, to the big box,
    // which moves the same way.
    key(BUT_EXIT);
    key(BUT_DOWN);
    ASSERT_EQ(GUI_GetSelected(), &marker(2));
    EXPECT_EQ(elem(1).y, 102u);
    key(BUT_ENTER);
    key(BUT_UP);
    EXPECT_EQ(elem(2).y, 119u);
    // Enter while moving opens the config dialog of the big box's kind.
    key(BUT_ENTER);
    EXPECT_TRUE(GUI_IsModal());
    EXPECT_EQ(ed().dlg.cfg.rows.item_count, 2) << "the two boxes";

    // The screen shows both at their new places; the file keeps them.
    tap_centre(&ed().dialog.but1);
    run(200);
    // A point of the bar away from the text of the model box it now overlaps.
    EXPECT_EQ(px(elem(1).x + 5, elem(1).y + 10), 0x4228);
    const std::string saved = saved_model();
    EXPECT_NE(saved.find("Bargraph=151,102,Ch1\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Big-box=24,119,Ch2\n"), std::string::npos) << saved;
}

TEST_F(LayoutEditor, TheAddDialogPlacesANewElementAndRefusesA28th)
{
    std::string layout;
    for (int i = 0; i < NUM_ELEMS - 1; i++)
        layout +=
            "Toggle=" + std::to_string(4 + (i % 9) * 34) + "," + std::to_string(40 + (i / 9) * 34) + ",0,0,0,SW1\n";
    open(layout);
    ASSERT_EQ(MAINPAGE_NumElems(), NUM_ELEMS - 1);
    tap_centre(&ed().add_icon);
    ASSERT_TRUE(GUI_IsModal());
    // Type: Small-box, Big-box, Toggle, Bargraph: three steps right.
    for (int i = 0; i < 3; i++)
        arrow(ed().dlg.add.type_sel, true);
    tap_centre(&ed().dlg.add.add);
    EXPECT_FALSE(GUI_IsModal());
    ASSERT_EQ(MAINPAGE_NumElems(), NUM_ELEMS);
    const LayoutElement added = elem(NUM_ELEMS - 1);
    EXPECT_EQ(added.type, unsigned{ELEM_BAR});
    EXPECT_EQ(added.x, (320u - 10) / 2);
    EXPECT_EQ(added.y, (208u - 59) / 2 + 32);
    EXPECT_EQ(GUI_GetSelected(), &marker(NUM_ELEMS - 1)) << "the new element is chosen";

    tap_centre(&ed().add_icon);
    ASSERT_TRUE(GUI_IsModal());
    tap_centre(&ed().dlg.add.add);
    EXPECT_EQ(MAINPAGE_NumElems(), NUM_ELEMS);
    EXPECT_EQ(memcmp(&elem(NUM_ELEMS - 1), &added, sizeof(added)), 0) << "the 28th is refused";
    const std::string file = saved_model();
    size_t lines = 0;
    for (size_t at = file.find("Toggle="); at != std::string::npos; at = file.find("Toggle=", at + 1))
        lines++;
    EXPECT_EQ(lines, size_t(NUM_ELEMS - 1));
    EXPECT_NE(file.find("Bargraph=155,106,"), std::string::npos) << file.substr(file.find("[gui"));
}

TEST_F(LayoutEditor, AModelElementTakesTheModelMenuIconsPlaceUntilItIsDeleted)
{
    set_file("models/model1.ini", model1_with_layout("Small-box=24,40,Timer1\n"));
    start();
    ASSERT_TRUE(live(gui_objs.u.mainpage.model_icon));
    PAGE_ChangeByID(PAGEID_MAINCFG);
    run(200);
    tap_centre(&ed().add_icon);
    for (int i = 0; i < 8; i++)  // to "Model", the last kind offered
        arrow(ed().dlg.add.type_sel, true);
    tap_centre(&ed().dlg.add.add);
    ASSERT_EQ(elem(1).type, unsigned{ELEM_MODELICO});
    long_key(BUT_EXIT);
    ASSERT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_FALSE(live(gui_objs.u.mainpage.model_icon));
    EXPECT_TRUE(live(gui_objs.u.mainpage.elem[1].image));

    PAGE_ChangeByID(PAGEID_MAINCFG);
    run(200);
    tap_centre(&marker(1), 800);
    ASSERT_TRUE(GUI_IsModal());
    EXPECT_EQ(GUI_GetSelected(), &ed().dlg.cfg.remove[0]) << "a Model row has only Delete";
    key(BUT_ENTER);
    EXPECT_EQ(MAINPAGE_NumElems(), 1);
    EXPECT_FALSE(GUI_IsModal());
    long_key(BUT_EXIT);
    EXPECT_TRUE(live(gui_objs.u.mainpage.model_icon));
}

TEST_F(LayoutEditor, QuickPagesSkipInvalidPagesAndAreStoredInEnglish)
{
    open("Small-box=24,40,Timer1\n");
    tap_centre(&ed().add_icon);
    ASSERT_TRUE(GUI_IsModal());
    GuiTextSelect &menu1 = ed().dlg.add.menu_sel[0];
    arrow(menu1, true);
    EXPECT_EQ(Model.layout.quickpage[0], PAGEID_MIXER);
    arrow(menu1, false);
    EXPECT_EQ(Model.layout.quickpage[0], 0);
    // Up to USB and no further: neither the Welcome page nor the timer
    // page's sub-page, nor in advanced mode the standard-mixer pages.
    for (int i = 0; i < 20; i++)
        arrow(menu1, true);
    EXPECT_EQ(Model.layout.quickpage[0], PAGEID_USB);
    arrow(menu1, false);
    EXPECT_EQ(Model.layout.quickpage[0], PAGEID_SCANNER);
    arrow(menu1, true);
    EXPECT_EQ(Model.layout.quickpage[0], PAGEID_USB);
    arrow(ed().dlg.add.menu_sel[3], true);
    arrow(ed().dlg.add.menu_sel[3], true);
    EXPECT_EQ(Model.layout.quickpage[3], PAGEID_MODEL);
    tap_centre(&ed().dialog.but1);  // Ok
    EXPECT_FALSE(GUI_IsModal());

    // Saved under German, the file names the pages in English; read back
    // under German, they are the same pages.
    CONFIG_ReadLang(1);
    ASSERT_STRNE(PAGE_GetName(PAGEID_MODEL), "Model setup");
    const std::string file = saved_model();
    EXPECT_NE(file.find("quickpage1=USB\n"), std::string::npos);
    EXPECT_NE(file.find("quickpage4=Model setup\n"), std::string::npos);
    memset(Model.layout.quickpage, 0, sizeof(Model.layout.quickpage));
    CONFIG_ReadModel(1);
    EXPECT_EQ(Model.layout.quickpage[0], PAGEID_USB);
    EXPECT_EQ(Model.layout.quickpage[3], PAGEID_MODEL);
    CONFIG_ReadLang(0);
}

TEST_F(LayoutEditor, TheConfigDialogChangesSourcesAndDeletes)
{
    open("Small-box=24,40,Timer1\nBargraph=150,100,Ch1\nBig-box=24,120,Ch2\nV-trim=200,60,2\n", false);
    // A long touch on the big box opens the dialog of the boxes at its row.
    tap_centre(&marker(2), 800);
    ASSERT_TRUE(GUI_IsModal());
    LayoutCfgDialog &cfg = ed().dlg.cfg;
    EXPECT_EQ(cfg.rows.item_count, 2) << "the two boxes";
    EXPECT_EQ(GUI_GetSelected(), &cfg.source[1]) << "the big box's source";
    arrow(cfg.source[0], true);
    EXPECT_EQ(elem(0).src, 2) << "Timer2";
    // With telemetry off its codes are jumped over, to Ch1 going up and to
    // Timer4 going down.
    char why[64];
    ASSERT_FALSE(PAGE_TelemStateCheck(why, sizeof(why)));
    arrow(cfg.source[0], true);
    arrow(cfg.source[0], true);
    EXPECT_EQ(elem(0).src, 4);
    arrow(cfg.source[0], true);
    EXPECT_EQ(elem(0).src, BOX_CHANNEL_FIRST);
    arrow(cfg.source[0], false);
    EXPECT_EQ(elem(0).src, 4);
    elem(0).src = 2;
    // Ch2 is code 64: one step down is Ch1.
    arrow(cfg.source[1], false);
    EXPECT_EQ(elem(2).src, BOX_CHANNEL_FIRST);
    tap_centre(&ed().dialog.but1);
    EXPECT_FALSE(GUI_IsModal());
    EXPECT_EQ(GUI_GetSelected(), &marker(2)) << "still chosen";

    // Enter opens it again; Delete removes the first box, the rest move down.
    key(BUT_ENTER);
    ASSERT_TRUE(GUI_IsModal());
    tap_centre(&cfg.remove[0]);
    EXPECT_EQ(MAINPAGE_NumElems(), 3);
    EXPECT_EQ(elem(0).type, unsigned{ELEM_BAR});
    EXPECT_EQ(elem(1).type, unsigned{ELEM_BIGBOX});
    EXPECT_EQ(elem(2).type, unsigned{ELEM_VTRIM});
    EXPECT_EQ(elem(3).x, 0u);
    ASSERT_TRUE(GUI_IsModal()) << "shown again for the remaining box";
    EXPECT_EQ(cfg.rows.item_count, 1);
    tap_centre(&cfg.remove[0]);
    EXPECT_FALSE(GUI_IsModal()) << "no box left";
    EXPECT_EQ(MAINPAGE_NumElems(), 2);

    // Trims step through 0-10.
    tap_centre(&marker(1), 800);
    ASSERT_TRUE(GUI_IsModal());
    for (int i = 0; i < 12; i++)
        arrow(cfg.source[0], true);
    EXPECT_EQ(elem(1).src, NUM_TRIMS);
}

TEST_F(LayoutEditor, ABoxSourceSteppingDownFromCh1LandsOnTheKindsLastValue)
{
    // The glider (FrSky D8: 23 telemetry values) with one box on Ch1.
    std::string glider = TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/models/model4.ini");
    glider = glider.substr(0, glider.find("[gui-320x240]")) + "[gui-320x240]\nSmall-box=24,40,Ch1\n";
    set_file("models/model1.ini", glider);
    start();
    PAGE_ChangeByID(PAGEID_MAINCFG);
    run(200);
    ASSERT_EQ(TELEMETRY_GetNumTelemSrc(), 23);
    tap_centre(&marker(0), 800);
    ASSERT_TRUE(GUI_IsModal());
    GuiTextSelect &source = ed().dlg.cfg.source[0];
    arrow(source, false);
    EXPECT_EQ(elem(0).src, BOX_TELEM_FIRST + 22) << "the last FrSky value";
    EXPECT_EQ(shown(source), "DIS");
    arrow(source, false);
    EXPECT_EQ(shown(source), "VSI") << "one more down: the value before it";
    arrow(source, true);
    arrow(source, true);
    EXPECT_EQ(elem(0).src, BOX_CHANNEL_FIRST) << "up again past the unused codes to Ch1";
}

TEST_F(LayoutEditor, TheIconChooserAssignsClearsAndCancels)
{
    open("Toggle=40,60,0,0,0,FMODE\n");
    tap_centre(&marker(0), 800);
    ASSERT_TRUE(GUI_IsModal());
    tap_centre(&ed().dlg.cfg.edit[0]);
    ASSERT_TRUE(PAGE_GetModal()) << "the chooser sub-page";
    ASSERT_TRUE(live(chooser().pos_icon[2])) << "three positions of FMODE";
    ASSERT_TRUE(live(chooser().icon[0]));
    tap_centre(&chooser().icon[0]);
    EXPECT_EQ(elem(0).extra[0], 1) << "the first icon after the empty one";
    tap_centre(&chooser().pos_icon[2]);
    {
        // The frame around the chosen position stays on the screen and
        // still holds that position's icon.
        const GuiBox &frame = chooser().pos_frame.box, &icon = chooser().pos_icon[2].box;
        EXPECT_LE(frame.x + frame.width, 320) << "the screen's width";
        EXPECT_LE(frame.x, icon.x);
        EXPECT_GE(frame.x + frame.width, icon.x + icon.width);
    }
    tap_centre(&chooser().icon[7]);
    EXPECT_EQ(elem(0).extra[2], 8);
    EXPECT_EQ(chooser().icon_frame.box.x, chooser().icon[7].box.x - 1) << "the assigned icon is framed";
    tap_centre(&chooser().pos_icon[2]);  // the edited position again clears it
    EXPECT_EQ(elem(0).extra[2], 0);
    tap_centre(&chooser().icon[2]);
    // The scroll bar pages one row of 7 at a time, down to the last sheets.
    ASSERT_TRUE(live(chooser().scroll));
    const GuiScrollbar &bar = chooser().scroll;
    tap(bar.box.x + 8, bar.box.y + bar.box.height - 4);
    EXPECT_EQ(chooser().icon[0].x_off, 8 * 32) << "row 2 starts with sheet 0's ninth icon";
    for (int i = 0; i < 4; i++)
        tap(bar.box.x + 8, bar.box.y + bar.box.height - 4);
    tap_centre(&chooser().icon[0]);
    EXPECT_EQ(elem(0).extra[2], 2 << 6) << "the last rows: sheet 2's first icon";
    EXPECT_TRUE(GUI_IsHidden(&chooser().icon[TGLICO_ROWS * TGLICO_COLS - 1])) << "past the last icon";
    tap_centre(&gui_objs.next_icon);  // Ok
    EXPECT_FALSE(PAGE_GetModal());
    EXPECT_TRUE(GUI_IsModal()) << "back in the config dialog";
    EXPECT_EQ(elem(0).extra[0], 1);

    tap_centre(&ed().dlg.cfg.edit[0]);
    tap_centre(&chooser().icon[5]);
    EXPECT_EQ(elem(0).extra[0], 6);
    tap_centre(&gui_objs.prev_icon);  // Cancel
    EXPECT_EQ(elem(0).extra[0], 1) << "restored";
    EXPECT_TRUE(GUI_IsModal());
}

TEST_F(LayoutEditor, ElementsThatCannotBeShownGetNoMarker)
{
    set_file("models/model1.ini", model1_with_layout("Small-box=24,40,Timer1\nSmall-box=300,100,Ch1\n"));
    start();
    elem(2) = elem(0);
    elem(2).type = 12;  // no such type
    elem(3) = elem(0);
    elem(3).y = 300;
    PAGE_ChangeByID(PAGEID_MAINCFG);
    run(200);
    EXPECT_TRUE(live(marker(0)));
    EXPECT_FALSE(live(marker(1))) << "beyond the right edge";
    EXPECT_FALSE(live(marker(2)));
    EXPECT_FALSE(live(marker(3)));
    // The shown one is chosen and moved as usual.
    tap_centre(&marker(0));
    key(BUT_RIGHT);
    EXPECT_EQ(elem(0).x, 25u);
}

TEST_F(LayoutEditor, LoadReturnsToTheAddDialog)
{
    open("Small-box=24,40,Timer1\n");
    tap_centre(&ed().add_icon);
    tap_centre(&ed().dlg.add.load);
    EXPECT_TRUE(PAGE_GetModal()) << "the layout file list";
    long_key(BUT_EXIT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAINCFG);
    EXPECT_FALSE(PAGE_GetModal());
    EXPECT_TRUE(GUI_IsModal()) << "the add dialog again";
    EXPECT_TRUE(live(marker(0)));
}

TEST_F(LayoutEditor, ALayoutFileChosenInTheListReplacesTheLayout)
{
    open("Small-box=24,40,Timer1\n");
    tap_centre(&ed().add_icon);
    tap_centre(&ed().dlg.add.load);
    GuiListbox &list = gui_objs.u.model.u.list.list;
    ASSERT_TRUE(live(list));
    int bars = -1;
    for (int r = 0; r < list.item_count; r++)
        if (std::string(list.string_cb(static_cast<uint8_t>(r), list.data)).find(": Bar graphs") != std::string::npos)
            bars = r;
    ASSERT_GE(bars, 0) << "the shipped layout files are listed by their names";
    tap(list.box.x + 40, list.box.y + (bars - list.cur_pos) * list.text_height + list.text_height / 2);
    tap_centre(&gui_objs.u.model.u.list.ok);
    // layout/bars.ini starts with two big timer boxes and the bar graphs.
    EXPECT_EQ(elem(0).type, ELEM_BIGBOX);
    EXPECT_EQ(elem(0).x, 24u);
    EXPECT_EQ(elem(1).type, ELEM_BIGBOX);
    EXPECT_EQ(elem(1).x, 183u);
    EXPECT_EQ(elem(2).type, ELEM_BAR);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAINCFG);
    EXPECT_TRUE(live(marker(2))) << "the editor shows the loaded layout";
    EXPECT_NE(saved_model().find("Bargraph=60,100,Ch1"), std::string::npos);
}
}  // namespace

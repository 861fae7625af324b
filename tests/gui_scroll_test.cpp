// List boxes, scroll bars and scrollable row containers, driven by keys and
// touches: which items and rows are shown, where the focus goes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "gui_fixture.h"

namespace {
// The items a list box drew at the last refresh.
std::vector<int> drawn;
const char *item_text(uint8_t index, void *)
{
    drawn.push_back(index);
    static char text[16];
    snprintf(text, sizeof(text), "Item %d", index);
    return text;
}

void log_item(GuiObject *, uint16_t index, void *)
{
    calls().push_back("select " + std::to_string(index));
}

void log_chosen(GuiObject *, uint16_t index, void *)
{
    calls().push_back("chosen " + std::to_string(index));
}

// The widgets of a page with a scrollable: one button or label per row.
struct RowPage {
    GuiScrollable scrollable;
    GuiButton buttons[SCROLLABLE_MAX_ROWS];
    GuiLabel labels[SCROLLABLE_MAX_ROWS];
    GuiButton after;
};

class GuiScroll : public GuiTest {
  protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        calls().clear();
        memset(&list, 0, sizeof(list));
        memset(&rows, 0, sizeof(rows));
    }
    // A list of count items whose rows of the 12-pixel font hold 8 per page.
    void make_list(uint8_t count, int16_t selected)
    {
        GUI_CreateListBox(&list, 10, 40, 200, 110, count, selected, item_text, log_item, log_chosen, nullptr);
        show();
    }
    void show()
    {
        drawn.clear();
        GUI_Redraw(&list);
        GUI_RefreshScreen();
    }
    static std::vector<int> range(int first, int last)
    {
        std::vector<int> v;
        for (int i = first; i <= last; i++)
            v.push_back(i);
        return v;
    }
    GuiListbox list;
    RowPage rows;
};

TEST_F(GuiScroll, AListBoxShowsTheWindowAroundItsSelection)
{
    make_list(3, 0);
    EXPECT_EQ(list.entries_per_page, 3);
    EXPECT_EQ(drawn, range(0, 2));
    EXPECT_TRUE(GUI_IsHidden(&list.scrollbar)) << "everything fits";
    struct Case {
        int16_t selected;
        int first;
    };
    for (const Case c : {Case{6, 2}, Case{15, 12}, Case{-1, 0}, Case{2, 0}, Case{19, 12}}) {
        GUI_RemoveAllObjects();
        make_list(20, c.selected);
        EXPECT_EQ(drawn, range(c.first, c.first + 7)) << "selected " << c.selected;
        EXPECT_FALSE(GUI_IsHidden(&list.scrollbar));
    }
}

TEST_F(GuiScroll, LeftAndRightMoveTheSelectionAndScrollByARow)
{
    make_list(20, 6);  // items 2-9
    GUI_ListBoxSelect(&list, 9);
    calls().clear();
    key(BUT_RIGHT);
    show();
    EXPECT_EQ(drawn, range(3, 10));
    EXPECT_EQ(calls(), std::vector<std::string>{"select 10"});
    for (int i = 0; i < 8; i++)
        key(BUT_LEFT);
    show();
    EXPECT_EQ(drawn, range(2, 9));
    EXPECT_EQ(list.selected, 2);
    // Enter chooses the selected item only while the list has the focus.
    calls().clear();
    key(BUT_ENTER);
    EXPECT_TRUE(calls().empty());
    GUI_SetSelected(&list);
    key(BUT_ENTER);
    EXPECT_EQ(calls(), std::vector<std::string>{"chosen 2"});
}

TEST_F(GuiScroll, TouchingARowSelectsItAndHoldingItChoosesIt)
{
    make_list(20, 0);
    const int row_h = list.text_height;
    tap(50, 40 + 3 * row_h + 2);
    EXPECT_EQ(calls(), std::vector<std::string>{"select 3"});
    calls().clear();
    tap(50, 40 + 3 * row_h + 2);
    EXPECT_TRUE(calls().empty()) << "a tap on the selected item does nothing";
    tap(50, 40 + 3 * row_h + 2, 620);
    EXPECT_EQ(calls(), (std::vector<std::string>{"chosen 3", "chosen 3"}));
}

// The bar is split at the middle of its thumb: a tap above steps up, below
// steps down, on release; holding pages on every repeat.
TEST_F(GuiScroll, ScrollBarTapsStepAndHoldsPage)
{
    make_list(40, 0);  // 33 positions
    const GuiScrollbar &bar = list.scrollbar;
    const int x = bar.box.x + 8, y = bar.box.y;
    tap(x, y + 100);
    show();
    EXPECT_EQ(drawn, range(1, 8));
    EXPECT_EQ(bar.cur_pos, 1);
    // The thumb is now at 16 + 1 * (110 - 42) / 32: its middle is row 23.
    tap(x, y + 22);
    show();
    EXPECT_EQ(drawn, range(0, 7));
    tap(x, y + 100, 720);  // repeats at 501, 601 and 701 ms
    show();
    EXPECT_EQ(drawn, range(24, 31));
    EXPECT_EQ(list.selected, 24) << "the selection is pulled onto the page";
    // Long Down pages too (the toolkit leaves long presses to the bar).
    key(BUT_DOWN, 520);
    show();
    EXPECT_EQ(drawn, range(32, 39));
}

// Rows of one button each, or of one label (nothing to select).
int button_row(int absrow, int relrow, int y, void *data)
{
    auto *r = static_cast<RowPage *>(data);
    static char names[64][8];
    snprintf(names[absrow], sizeof(names[absrow]), "%d", absrow);
    GUI_CreateButton(
        &r->buttons[relrow], 20, static_cast<uint16_t>(y), BUTTON_96x16,
        [](GuiObject *, void *d) { return static_cast<const char *>(d); }, nullptr, names[absrow]);
    return 1;
}

int label_row(int absrow, int relrow, int y, void *data)
{
    auto *r = static_cast<RowPage *>(data);
    static char names[64][8];
    snprintf(names[absrow], sizeof(names[absrow]), "%d", absrow);
    GUI_CreateLabelBox(&r->labels[relrow], 20, static_cast<uint16_t>(y), 96, 16, &DEFAULT_FONT, nullptr, nullptr,
                       names[absrow]);
    return 0;
}

// The row a focused row button belongs to (its caption), or -1.
int focused_row()
{
    GuiObject *sel = GUI_GetSelected();
    if (!sel || sel->type != GuiObjectType::Button)
        return -1;
    GuiButton *b = static_cast<GuiButton *>(sel);
    return atoi(static_cast<const char *>(b->data));
}

TEST_F(GuiScroll, DownAndUpScrollTheRowsUnderTheFocus)
{
    GUI_CreateScrollable(&rows.scrollable, 0, 40, 320, 100, 20, 12, button_row, nullptr, nullptr, &rows);
    GUI_CreateButton(&rows.after, 200, 200, BUTTON_96, nullptr, nullptr, nullptr);
    EXPECT_EQ(rows.scrollable.visible_rows, 5);
    for (int want = 0; want < 5; want++) {
        key(BUT_DOWN);
        EXPECT_EQ(focused_row(), want);
    }
    EXPECT_EQ(GUI_ScrollableCurrentRow(&rows.scrollable), 0);
    key(BUT_DOWN);
    EXPECT_EQ(focused_row(), 5) << "the row that moved into view";
    EXPECT_EQ(GUI_ScrollableCurrentRow(&rows.scrollable), 1);
    for (int i = 0; i < 6; i++)
        key(BUT_DOWN);
    EXPECT_EQ(focused_row(), 11);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&rows.scrollable), 7);
    key(BUT_DOWN);
    EXPECT_EQ(GUI_GetSelected(), &rows.after) << "past the last row the focus leaves";
    key(BUT_UP);
    EXPECT_EQ(focused_row(), 11);
    for (int i = 0; i < 7; i++)
        key(BUT_UP);
    EXPECT_EQ(focused_row(), 4);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&rows.scrollable), 4);
    for (int i = 0; i < 4; i++)
        key(BUT_UP);
    EXPECT_EQ(focused_row(), 0);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&rows.scrollable), 0);
    // The rows on screen are the window's: rows 0-4.
    GUI_RefreshScreen();
    std::set<int> shown;
    for (GuiObject *o = rows.scrollable.head; o; o = o->next)
        shown.insert(atoi(static_cast<const char *>(static_cast<GuiButton *>(o)->data)));
    EXPECT_EQ(shown, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(GuiScroll, RowsWithoutSelectableWidgetsScrollTheFocusedContainer)
{
    GUI_CreateScrollable(&rows.scrollable, 0, 40, 320, 100, 20, 8, label_row, nullptr, nullptr, &rows);
    EXPECT_EQ(GUI_GetSelected(), &rows.scrollable);
    for (int want = 1; want <= 3; want++) {
        key(BUT_DOWN);
        EXPECT_EQ(GUI_ScrollableCurrentRow(&rows.scrollable), want);
        EXPECT_EQ(GUI_GetSelected(), &rows.scrollable);
    }
    key(BUT_DOWN);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&rows.scrollable), 3) << "no rows left below";
    key(BUT_UP);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&rows.scrollable), 2);
}

// Page down keeps the window full; the focus stays on the rows.
TEST_F(GuiScroll, PagingShowsTheNextWindowOfRows)
{
    GUI_CreateScrollable(&rows.scrollable, 0, 40, 320, 100, 20, 12, button_row, nullptr, nullptr, &rows);
    key(BUT_DOWN);
    const GuiScrollbar &bar = rows.scrollable.scrollbar;
    EXPECT_FALSE(GUI_IsHidden(&bar));
    tap(bar.box.x + 8, bar.box.y + 90, 520);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&rows.scrollable), 5);
    key(BUT_DOWN, 520);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&rows.scrollable), 7);
    EXPECT_EQ(rows.scrollable.visible_rows, 5);
    EXPECT_EQ(bar.cur_pos, 11) << "the last row is shown";
    EXPECT_GE(focused_row(), 7);
    // Asking for a row brings it into view.
    GuiObject *w = GUI_ShowScrollableRowCol(&rows.scrollable, 2, 0);
    EXPECT_EQ(w, nullptr) << "no get-object callback";
    EXPECT_EQ(GUI_ScrollableCurrentRow(&rows.scrollable), 2);
    GUI_RemoveObj(&rows.scrollable);
    EXPECT_TRUE(GUI_IsEmpty()) << "the rows and the bar go with the container";
}
}  // namespace

// The reorder list as a user works it: taps on its rows and buttons, the
// copy target stepped with its arrows, then Ok or Cancel; checked in the
// list the caller gets back.
#include <string>
#include <vector>

#include "page_fixture.h"
#include "pages/page_storage.h"
#include "pages/reorder_list.h"

namespace {
uint8_t entries[16];
bool returned;
bool returned_list;

const char *name_entry(uint8_t e)
{
    static std::string text;
    text = e == REORDER_NEW ? "new" : e == 0 ? "" : "item " + std::to_string(e);
    return text.c_str();
}

void on_return(uint8_t *list)
{
    returned = true;
    returned_list = list != nullptr;
}

class ReorderList : public PageTest {
  protected:
    ReorderListObjs &objs() { return gui_objs.u.reorder; }
    void show(uint8_t count, uint8_t selected, uint8_t max)
    {
        // The list is a sub-page of the mixer page; over the main page the
        // main page's long Enter/Exit would act first.
        if (PAGE_GetID() != PAGEID_MIXER) {
            PAGE_ChangeByID(PAGEID_MIXER);
            run(100);
        }
        memset(entries, 0xEE, sizeof(entries));
        returned = returned_list = false;
        PAGE_ShowReorderList(entries, count, selected, max, name_entry, on_return);
        run(200);
    }
    int row_height() { return objs().list.text_height; }
    void tap_row(int row) { tap(150, 40 + row * row_height() + row_height() / 2); }
    // One action per letter: U up, D down, C copy, I insert, R remove,
    // > / < the copy target, 0-9 a tap on that row.
    void act(const std::string &actions)
    {
        for (char a : actions) {
            switch (a) {
                case 'U': tap_centre(&objs().up); break;
                case 'D': tap_centre(&objs().down); break;
                case 'C': tap_centre(&objs().copy); break;
                case 'I': tap_centre(&objs().insert); break;
                case 'R': tap_centre(&objs().remove); break;
                case '>': tap(objs().target.box.x + objs().target.box.width - 8, objs().target.box.y + 8); break;
                case '<': tap(objs().target.box.x + 8, objs().target.box.y + 8); break;
                default: tap_row(a - '0'); break;
            }
        }
    }
    std::vector<int> list(int n) { return std::vector<int>(entries, entries + n); }
};

TEST_F(ReorderList, ActionsChangeTheListAsTheUserAsked)
{
    start();
    struct Case {
        const char *what;
        uint8_t count, selected, max;
        const char *actions;
        std::vector<int> want;
        int want_selected;
    } const cases[] = {
        {"up on the first position", 4, 0, 6, "U", {1, 2, 3, 4, 0, 0}, 0},
        {"down on the last item", 4, 3, 6, "D", {1, 2, 3, 4, 0, 0}, 3},
        {"down twice carries the item", 4, 0, 6, "DD", {2, 3, 1, 4, 0, 0}, 2},
        {"up from a tapped row", 4, 0, 6, "2U", {1, 3, 2, 4, 0, 0}, 1},
        {"copy 0 onto 2", 4, 0, 6, ">>C", {1, 2, 1, 4, 0, 0}, 0},
        {"copy onto itself", 4, 1, 6, "C", {1, 2, 3, 4, 0, 0}, 1},
        {"the copy target stops at the last item", 3, 0, 6, ">>>>>C", {1, 2, 1, 0, 0, 0}, 0},
        {"insert above the selection", 4, 1, 6, "I", {1, 255, 2, 3, 4, 0}, 2},
        {"insert is refused when full", 4, 0, 5, "II", {255, 1, 2, 3, 4}, 1},
        {"remove the last item", 4, 3, 6, "R", {1, 2, 3, 0, 0, 0}, 2},
        {"remove down to one item", 3, 0, 6, "RRRR", {3, 0, 0, 0, 0, 0}, 0},
        {"an empty row keeps the selection", 4, 1, 6, "5", {1, 2, 3, 4, 0, 0}, 1},
        {"a capacity below the count is the count", 4, 0, 2, "I", {1, 2, 3, 4}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        show(c.count, c.selected, c.max);
        act(c.actions);
        EXPECT_EQ(list(static_cast<int>(c.want.size())), c.want);
        EXPECT_EQ(objs().list.selected, c.want_selected);
        tap(288, 16);  // Ok
        EXPECT_TRUE(returned && returned_list);
    }
}

TEST_F(ReorderList, FixedLengthListsHaveNoInsertOrRemoveAndCancelReturnsNothing)
{
    start();
    show(5, 2, 0);
    EXPECT_FALSE(live(objs().insert));
    EXPECT_FALSE(live(objs().remove));
    EXPECT_EQ(objs().list.item_count, 5);
    EXPECT_EQ(std::string(objs().target.value_cb(&objs().target, 0, nullptr)), "item 3");
    act("DU");
    EXPECT_FALSE(returned);
    tap(208, 16);  // Cancel
    EXPECT_TRUE(returned);
    EXPECT_FALSE(returned_list);
    EXPECT_TRUE(GUI_IsEmpty() || !live(objs().list)) << "the widgets are gone before the callback";

    // A long Exit is Cancel, a long Enter Ok.
    show(3, 0, 0);
    long_key(BUT_EXIT);
    EXPECT_TRUE(returned);
    EXPECT_FALSE(returned_list);
    show(3, 0, 0);
    act("D");
    long_key(BUT_ENTER);
    EXPECT_TRUE(returned_list);
    EXPECT_EQ(list(3), (std::vector<int>{2, 1, 3}));
}
}  // namespace

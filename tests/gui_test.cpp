// The object model driven as a user drives it: selection order with Up and
// Down, Enter and Exit, touches, text selector taps and holds, dialogs, and
// what the refresh repaints.
#include <gtest/gtest.h>

#include <cstring>

#include "gui_fixture.h"

namespace {
const char *name_text(GuiObject *, void *data)
{
    return static_cast<const char *>(data);
}

void log_press(GuiObject *, void *data)
{
    calls().push_back(std::string("press ") + static_cast<const char *>(data));
}

int value;
const char *log_value(GuiObject *, int8_t dir, void *)
{
    if (dir)
        calls().push_back("value " + std::to_string(dir));
    value += dir;
    static char text[16];
    snprintf(text, sizeof(text), "%d", value);
    return text;
}

void log_select(GuiObject *, void *)
{
    calls().push_back("select");
}

void log_notify(GuiObject *obj)
{
    calls().push_back(obj ? "notify" : "notify none");
}

struct Page {
    GuiLabel title;
    GuiButton a, b, d, e;
    GuiTextSelect c;
    GuiDialog dialog;
};

class GuiCore : public GuiTest {
  protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        calls().clear();
        value = 0;
        memset(&p, 0, sizeof(p));
    }
    // A label, four buttons (b hidden, e not selectable) and a selector.
    void build()
    {
        GUI_CreateLabelBox(&p.title, 0, 0, 100, 20, &DEFAULT_FONT, nullptr, nullptr, "Title");
        GUI_CreateButton(&p.a, 10, 30, BUTTON_96, name_text, log_press, const_cast<char *>("a"));
        GUI_CreateButton(&p.b, 10, 60, BUTTON_96, name_text, log_press, const_cast<char *>("b"));
        GUI_SetHidden(&p.b, true);
        GUI_CreateTextSelect(&p.c, 10, 90, TEXTSELECT_128, nullptr, log_value, nullptr);
        GUI_CreateButton(&p.d, 10, 120, BUTTON_96, name_text, log_press, const_cast<char *>("d"));
        GUI_CreateButton(&p.e, 10, 150, BUTTON_96, name_text, log_press, const_cast<char *>("e"));
        GUI_SetSelectable(&p.e, false);
        GUI_RefreshScreen();
    }
    Page p;
};

TEST_F(GuiCore, UpAndDownWalkTheSelectableObjectsAndWrap)
{
    build();
    GUI_SelectionNotify(log_notify);
    struct Step {
        TxButton key;
        GuiObject *selected;
    };
    const Step steps[] = {
        {BUT_DOWN, &p.a}, {BUT_DOWN, &p.c}, {BUT_DOWN, &p.d}, {BUT_DOWN, &p.a},
        {BUT_UP, &p.d},   {BUT_UP, &p.c},   {BUT_UP, &p.a},   {BUT_UP, &p.d},
    };
    for (const Step &s : steps) {
        key(s.key);
        EXPECT_EQ(GUI_GetSelected(), s.selected) << "after " << (s.key == BUT_DOWN ? "Down" : "Up");
    }
    // Exit drops the selection; then Up, like Down, starts at the first.
    key(BUT_EXIT);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    EXPECT_EQ(calls().back(), "notify none");
    key(BUT_UP);
    EXPECT_EQ(GUI_GetSelected(), &p.a);
    EXPECT_EQ(calls().size(), std::size(steps) + 2);
}

TEST_F(GuiCore, EnterPressesTheSelectedButtonUntilItIsLetGo)
{
    build();
    GUI_SetSelected(&p.d);
    GUI_RefreshScreen();
    const auto idle = box_pixels(&p.d);
    press(BUT_ENTER);
    GUI_RefreshScreen();
    EXPECT_NE(box_pixels(&p.d), idle) << "drawn pressed while Enter is held";
    EXPECT_TRUE(calls().empty()) << "the press acts when it ends";
    let_go(BUT_ENTER);
    GUI_RefreshScreen();
    EXPECT_EQ(box_pixels(&p.d), idle);
    EXPECT_EQ(calls(), std::vector<std::string>{"press d"});
}

TEST_F(GuiCore, TouchesReachOnlyVisibleObjectsThatTakeThem)
{
    build();
    struct Case {
        int x, y;
        const char *want;  // null: no callback
    };
    const Case cases[] = {
        {50, 40, "press a"},   // a button
        {50, 70, nullptr},     // the hidden button
        {50, 5, nullptr},      // a label without a press callback
        {300, 200, nullptr},   // nothing there
        {50, 160, "press e"},  // not selectable, but touchable
    };
    for (const Case &c : cases) {
        calls().clear();
        tap(c.x, c.y);
        if (c.want)
            EXPECT_EQ(calls(), std::vector<std::string>{c.want}) << c.x << "," << c.y;
        else
            EXPECT_TRUE(calls().empty()) << c.x << "," << c.y;
    }
}

TEST_F(GuiCore, ASecondPressWhileOneObjectIsTouchedIsIgnored)
{
    build();
    GUI_SetSelected(&p.d);
    touch(50, 40);  // a held
    key(BUT_ENTER);
    EXPECT_TRUE(calls().empty()) << "Enter on d while a is touched";
    release_touch();
    EXPECT_EQ(calls(), std::vector<std::string>{"press a"});
}

// A tap steps once when it ends; a hold steps by the big step on every
// repeat (from 500 ms, every 100 ms) and its release adds nothing.  Touches
// on the arrows and Left/Right on the selected selector behave alike.
TEST_F(GuiCore, SelectorTapsStepOnceAndHoldsRepeatTheBigStep)
{
    build();
    const GuiBox &b = p.c.box;
    struct Way {
        const char *name;
        void (*hold)(const GuiBox &, bool right, uint32_t ms);
    };
    const Way ways[] = {
        {"touch", [](const GuiBox &box, bool right,
                     uint32_t ms) { tap(right ? box.x + box.width - 4 : box.x + 4, box.y + 8, ms); }},
        {"keys", [](const GuiBox &, bool right, uint32_t ms) { key(right ? BUT_RIGHT : BUT_LEFT, ms); }},
    };
    GUI_SetSelected(&p.c);
    for (const Way &w : ways) {
        SCOPED_TRACE(w.name);
        calls().clear();
        w.hold(b, true, 50);
        w.hold(b, false, 50);
        EXPECT_EQ(calls(), (std::vector<std::string>{"value 1", "value -1"}));
        calls().clear();
        w.hold(b, true, 1000);
        EXPECT_EQ(calls(), std::vector<std::string>(5, "value 2"));
    }
    // The value shows between the arrows, redrawn as it changes.
    GUI_RefreshScreen();
    const auto shown = box_pixels(&p.c);
    key(BUT_RIGHT);
    GUI_RefreshScreen();
    EXPECT_NE(box_pixels(&p.c), shown);
}

TEST_F(GuiCore, DisabledArrowsIgnoreTouchesWhileAPressableMiddleReacts)
{
    GUI_CreateTextSelect(&p.c, 10, 90, TEXTSELECT_128, log_select, log_value, nullptr);
    GUI_RefreshScreen();
    const auto enabled = box_pixels(&p.c);
    GUI_TextSelectEnable(&p.c, false);
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&p.c));
    GUI_RefreshScreen();
    EXPECT_NE(box_pixels(&p.c), enabled) << "no arrows drawn";
    const GuiBox &b = p.c.box;
    tap(b.x + 4, b.y + 8);
    tap(b.x + b.width - 4, b.y + 8);
    EXPECT_TRUE(calls().empty());
    tap(b.x + b.width / 2, b.y + 8);
    EXPECT_EQ(calls(), std::vector<std::string>{"select"});
    GUI_TextSelectEnablePress(&p.c, false);
    calls().clear();
    tap(b.x + b.width / 2, b.y + 8);
    EXPECT_TRUE(calls().empty());
}

void log_close(uint8_t result, void *)
{
    calls().push_back("close " + std::to_string(result));
}

// The dialog over the page: the focus starts on "Cancel", touches outside
// it and the page's own redraws wait, Exit cancels, and closing puts back
// the screen and the focus that were there before.
TEST_F(GuiCore, ADialogHoldsTheInputAndLeavesThePageAsItWas)
{
    build();
    GUI_SetSelected(&p.a);
    GUI_RefreshScreen();
    const auto before = screen();
    GUI_CreateDialog(&p.dialog, 10, 42, 300, 188, "Title", nullptr, log_close, DIALOG_OKCANCEL,
                     const_cast<char *>("Some text"));
    EXPECT_EQ(GUI_IsModal(), &p.dialog);
    EXPECT_EQ(GUI_GetSelected(), &p.dialog.but2);
    GUI_RefreshScreen();
    EXPECT_NE(screen(), before);
    const auto with_dialog = screen();
    tap(5, 5);    // the page's label, outside the dialog
    tap(50, 40);  // the page's button a is under the dialog
    GUI_Redraw(&p.title);
    GUI_RefreshScreen();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(screen(), with_dialog) << "objects before the dialog are not redrawn";
    key(BUT_EXIT);
    EXPECT_EQ(calls(), std::vector<std::string>{"close 0"});
    EXPECT_EQ(GUI_IsModal(), nullptr);
    EXPECT_EQ(GUI_GetSelected(), &p.a);
    GUI_RefreshScreen();
    EXPECT_EQ(screen(), before);
    // "Ok" closes with 1.
    calls().clear();
    GUI_CreateDialog(&p.dialog, 10, 42, 300, 188, "Title", nullptr, log_close, DIALOG_OKCANCEL,
                     const_cast<char *>("Some text"));
    GUI_RefreshScreen();
    tap_centre(&p.dialog.but1);
    EXPECT_EQ(calls(), std::vector<std::string>{"close 1"});
}

TEST_F(GuiCore, HiddenObjectsLeaveBackgroundAndComeBackWhenShown)
{
    GUI_RefreshScreen();
    const auto empty = screen();
    GUI_CreateButton(&p.a, 10, 30, BUTTON_96, name_text, log_press, const_cast<char *>("a"));
    GUI_RefreshScreen();
    const auto shown = screen();
    EXPECT_NE(shown, empty);
    GUI_SetHidden(&p.a, true);
    GUI_RefreshScreen();
    EXPECT_EQ(screen(), empty);
    GUI_SetHidden(&p.a, false);
    GUI_RefreshScreen();
    EXPECT_EQ(screen(), shown);
}

// With plain background colours the header strip is always 32 rows; a
// transparent object gets fresh background under each redraw.
TEST_F(GuiCore, TheBackgroundIsThePictureOrTheThemeColours)
{
    GUI_RefreshScreen();
    EXPECT_EQ(px(7, 100), [] {
        LCD_DrawWindowedImageFromFile(0, 0, BACKGROUND_PICTURE, 1, 1, 7, 100);
        return px(0, 0);
    }());
    Display.background.drawn_background = 1;
    Display.background.hd_color = 0x1234;
    Display.background.bg_color = 0x4321;
    GUI_CreateButton(&p.a, 10, 20, BUTTON_96, nullptr, log_press, const_cast<char *>("a"));
    GUI_DrawScreen();
    EXPECT_EQ(px(0, 31), 0x1234);
    EXPECT_EQ(px(0, 32), 0x4321);
    // The button's sheet has rounded corners: the corner shows background.
    EXPECT_EQ(px(10, 20), 0x1234);
    EXPECT_EQ(px(10, 43), 0x4321);
    Display.background.bg_color = 0x0F0F;
    GUI_Redraw(&p.a);
    GUI_RefreshScreen();
    EXPECT_EQ(px(10, 43), 0x0F0F) << "painted under the transparent button";
    EXPECT_EQ(px(0, 43), 0x4321) << "and nowhere else";
}

TEST_F(GuiCore, RemovalUnlinksAndAsksForTheRightRepaint)
{
    build();
    GUI_RemoveHierObjects(&p.dialog);  // never linked
    EXPECT_TRUE(GUI_IsObjectInsideCurrentList(&p.e));
    GUI_SetSelected(&p.d);
    GUI_RemoveObj(&p.d);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    EXPECT_EQ(GUI_GetFullRedraw(), 1);
    GUI_RemoveHierObjects(&p.c);
    EXPECT_FALSE(GUI_IsObjectInsideCurrentList(&p.e));
    EXPECT_TRUE(GUI_IsObjectInsideCurrentList(&p.b));
    GUI_RemoveObj(&p.title);
    GUI_RemoveObj(&p.a);
    GUI_RemoveObj(&p.b);
    EXPECT_TRUE(GUI_IsEmpty());
    EXPECT_EQ(GUI_GetFullRedraw(), 2);
}

// A page re-creates its header in place: what followed leaves the list,
// and a list box among it leaves the button chain before its storage is
// cleared, so the keys still reach the toolkit.
TEST_F(GuiCore, RecreatingALinkedRecordCutsTheListBehindIt)
{
    static struct {
        GuiLabel header;
        GuiListbox list;
    } s;
    memset(&s, 0, sizeof(s));
    GUI_CreateLabelBox(&s.header, 0, 0, 100, 20, &DEFAULT_FONT, nullptr, nullptr, "Header");
    GUI_CreateListBox(
        &s.list, 0, 40, 200, 100, 5, 0, [](uint8_t, void *) { return "item"; }, nullptr, nullptr, nullptr);
    GUI_CreateLabelBox(&s.header, 0, 0, 100, 20, &DEFAULT_FONT, nullptr, nullptr, "Header");
    EXPECT_FALSE(GUI_IsObjectInsideCurrentList(&s.list));
    memset(&s.list, 0, sizeof(s.list));
    GUI_CreateButton(&p.a, 10, 60, BUTTON_96, name_text, log_press, const_cast<char *>("a"));
    key(BUT_DOWN);
    key(BUT_ENTER);
    EXPECT_EQ(calls(), std::vector<std::string>{"press a"});
}

TEST_F(GuiCore, MovedInputsReachOnlyASelectedSourceSelector)
{
    static GuiTextSelect source;
    GUI_CreateTextSource(
        &source, 10, 60, TEXTSELECT_128, nullptr, log_value,
        [](GuiObject *, int src, int, void *) { calls().push_back("input " + std::to_string(src)); }, nullptr);
    GUI_CreateTextSelect(&p.c, 10, 90, TEXTSELECT_128, nullptr, log_value, nullptr);
    GUI_HandleInput(3, 10000);
    GUI_SetSelected(&p.c);
    GUI_HandleInput(3, 10000);
    GUI_SetSelected(&source);
    GUI_HandleInput(7, 10000);
    EXPECT_EQ(calls(), std::vector<std::string>{"input 7"});
    GUI_RemoveAllObjects();
}
}  // namespace

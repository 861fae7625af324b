// Widget drawing rules that the pages rely on: label frames and colours,
// text cut at boxes, self-sized labels, picture replacement and damaged
// pictures, bar graph fills and XY graph touches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui_fixture.h"

namespace {
class GuiWidgets : public GuiTest {
  protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        calls().clear();
    }
};

constexpr uint16_t INK = 0xFFE0, FILL = 0x0010, FRAME = 0xF800;

// The frame comes from differing fill and outline colours; the text of a
// selected label is inverted unless the label is filled.
TEST_F(GuiWidgets, LabelFramesAndSelectedColours)
{
    struct Case {
        uint32_t box;
        uint16_t outline;
        bool selected;
        bool framed;
        uint16_t text;
    };
    const Case cases[] = {
        {LABEL_FILL, FILL, false, false, INK},
        {LABEL_FILL, FRAME, false, true, INK},
        {LABEL_FILL, FILL, true, false, INK},
        {LABEL_NO_BOX, FILL, true, false, static_cast<uint16_t>(~INK)},
        {LABEL_CENTER, FRAME, true, true, static_cast<uint16_t>(~INK)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.box << (c.selected ? " selected" : ""));
        fill_backdrop();
        const LabelStyle style = {0, c.box, INK, FILL, c.outline};
        GUI_DrawLabelHelper(20, 20, 80, 20, "WWW", &style, c.selected);
        EXPECT_EQ(px(20, 20) == FRAME, c.framed);
        EXPECT_EQ(px(99, 39) == FRAME, c.framed);
        EXPECT_GT(count_color(21, 21, 78, 18, c.text), 10);
        EXPECT_EQ(count_color(21, 21, 78, 18, c.text == INK ? static_cast<uint16_t>(~INK) : INK), 0);
    }
}

// Text longer than its box stops at the box: labels, buttons, selectors
// and list rows leave everything outside untouched.
TEST_F(GuiWidgets, TextIsCutAtTheBox)
{
    static const char LONG[] = "A text far too long for the box it is shown in";
    const LabelStyle style = {0, LABEL_FILL, INK, FILL, FILL};
    static GuiLabel label;
    static GuiButton button;
    static GuiTextSelect sel;
    static GuiListbox list;
    GUI_CreateLabelBox(&label, 10, 10, 60, 16, &style, nullptr, nullptr, LONG);
    GUI_CreateButton(
        &button, 10, 40, BUTTON_48x16, [](GuiObject *, void *) { return LONG; }, nullptr, nullptr);
    GUI_CreateTextSelect(
        &sel, 10, 70, TEXTSELECT_64, nullptr, [](GuiObject *, int8_t, void *) { return LONG; }, nullptr);
    GUI_CreateListBox(
        &list, 10, 100, 100, 60, 3, 0, [](uint8_t, void *) { return LONG; }, nullptr, nullptr, nullptr);
    // Only the objects draw: no background under them.
    for (GuiObject *obj : {static_cast<GuiObject *>(&label), static_cast<GuiObject *>(&button),
                           static_cast<GuiObject *>(&sel), static_cast<GuiObject *>(&list)})
        GUI_DrawObject(obj);
    for (const std::string &at : changed_pixels()) {
        int x, y;
        sscanf(at.c_str(), "%d,%d", &x, &y);
        const bool inside = (y >= 10 && y < 26 && x >= 10 && x < 70) || (y >= 40 && y < 56 && x >= 10 && x < 58) ||
                            (y >= 70 && y < 86 && x >= 10 && x < 74) || (y >= 100 && y < 160 && x >= 10 && x < 94);
        ASSERT_TRUE(inside) << "pixel " << at << " changed outside every box";
    }
    EXPECT_GT(count_color(10, 10, 60, 16, INK), 20);
}

// A checking tool hears of each text as it is drawn: the widget, the box
// that cuts it, and its ink, whose drawn part is what reaches the screen.
TEST_F(GuiWidgets, TheTextObserverHearsWhatEachWidgetsTextLostAtItsBox)
{
    struct Heard {
        const GuiObject *obj;
        std::string text;
        GuiTextCut cut;
        LcdTextInk ink;
    };
    static std::vector<Heard> heard;
    heard.clear();
    GUI_SetTextObserver([](const GuiObject *obj, const char *text, const GuiTextCut &cut, const LcdTextInk &ink) {
        heard.push_back({obj, text, cut, ink});
    });
    const LabelStyle style = {0, LABEL_NO_BOX, INK, FILL, FILL};
    static GuiLabel fits, too_wide, below_screen;
    static GuiTextSelect sel;
    GUI_CreateLabelBox(&fits, 10, 10, 100, 16, &style, nullptr, nullptr, "Wide");
    GUI_CreateLabelBox(&too_wide, 10, 40, 30, 16, &style, nullptr, nullptr, "WWWWWWWW");
    GUI_CreateLabelBox(&below_screen, 10, 232, 100, 16, &style, nullptr, nullptr, "Edge");
    // "WWW" is wider than the 30 columns between the arrows (and the blank
    // column kept beside each).
    GUI_CreateTextSelect(
        &sel, 10, 70, TEXTSELECT_64, nullptr, [](GuiObject *, int8_t, void *) { return "WWWWW"; }, nullptr);
    for (GuiObject *obj : {static_cast<GuiObject *>(&fits), static_cast<GuiObject *>(&too_wide),
                           static_cast<GuiObject *>(&below_screen), static_cast<GuiObject *>(&sel)})
        GUI_DrawObject(obj);
    GUI_SetTextObserver(nullptr);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].obj, &fits);
    EXPECT_EQ(heard[0].text, "Wide");
    EXPECT_EQ(heard[0].ink.cut, 0u);
    EXPECT_GT(heard[0].ink.pixels, 20u);
    EXPECT_EQ(static_cast<uint32_t>(count_color(10, 10, 100, 16, INK)), heard[0].ink.pixels);
    // Too wide: the ink reaches past the box, and what was cut is missing on screen.
    EXPECT_EQ(heard[1].obj, &too_wide);
    EXPECT_GT(heard[1].ink.cut, 0u);
    EXPECT_GE(heard[1].ink.x1, 40);
    EXPECT_EQ(heard[1].cut.x, 10);
    EXPECT_EQ(heard[1].cut.width, 30);
    EXPECT_EQ(static_cast<uint32_t>(count_color(10, 40, 30, 16, INK)), heard[1].ink.pixels - heard[1].ink.cut);
    // Past the bottom of the screen: cut there although the box is larger.
    EXPECT_GT(heard[2].ink.cut, 0u);
    EXPECT_GE(heard[2].ink.y1, LCD_SCREEN_HEIGHT);
    EXPECT_EQ(heard[3].obj, &sel);
    EXPECT_EQ(heard[3].cut.x, 10 + 16 + 1);
    EXPECT_EQ(heard[3].cut.width, 64 - 32 - 2);
    EXPECT_GT(heard[3].ink.cut, 0u);
}

// A self-sized label takes its text's size at each draw; a shorter text
// leaves no remains of the longer one.
TEST_F(GuiWidgets, SelfSizedLabelsFollowTheirText)
{
    static char text[32] = "Longer text";
    static GuiLabel label;
    GUI_RefreshScreen();
    const auto empty = screen();
    GUI_CreateLabel(&label, 30, 50, nullptr, &DEFAULT_FONT, text);
    GUI_RefreshScreen();
    uint16_t w, h;
    LCD_SetFont(DEFAULT_FONT.font);
    LCD_GetStringDimensions(text, &w, &h);
    EXPECT_EQ(label.box.width, w);
    EXPECT_EQ(label.box.height, h);
    strcpy(text, "");
    GUI_Redraw(&label);
    GUI_RefreshScreen();
    EXPECT_EQ(screen(), empty);
}

// Writes a w x h RGB565 BMP of one colour.
void write_bmp(const char *path, int w, int h, uint16_t color)
{
    const int row = 2 * w + (w % 2 ? 2 : 0);
    std::string b(70 + row * h, '\0');
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 70);
    put32(14, 56);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 16;
    put32(30, 3);
    put32(54, 0xF800);
    put32(58, 0x07E0);
    put32(62, 0x001F);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            b[70 + y * row + 2 * x] = static_cast<char>(color);
            b[70 + y * row + 2 * x + 1] = static_cast<char>(color >> 8);
        }
    TEST_WriteFile(path, b);
}

TEST_F(GuiWidgets, ReplacingAPictureClearsWhatItNoLongerCovers)
{
    const std::string tmp = TEST_TempDir();
    const std::string big = tmp + "/big.bmp", small = tmp + "/small.bmp";
    write_bmp(big.c_str(), 40, 30, 0x07E0);
    write_bmp(small.c_str(), 20, 10, 0x001F);
    static char path[256];
    strcpy(path, big.c_str());
    static GuiImage image;
    GUI_RefreshScreen();
    const auto empty = screen();
    GUI_CreateImageOffset(&image, 100, 100, 40, 30, 0, 0, path, nullptr, nullptr);
    GUI_RefreshScreen();
    EXPECT_EQ(count_color(100, 100, 40, 30, 0x07E0), 1200);
    // The same buffer, unchanged: nothing to do.
    GUI_ReplaceImage(&image, path, 0, 0);
    EXPECT_FALSE(image.flags & OBJF_DIRTY);
    // Another name in the same buffer is noticed.
    strcpy(path, small.c_str());
    GUI_ReplaceImage(&image, path, 0, 0);
    EXPECT_TRUE(image.flags & OBJF_DIRTY);
    EXPECT_EQ(image.box.width, 20);
    EXPECT_EQ(image.box.height, 10);
    GUI_RefreshScreen();
    EXPECT_EQ(count_color(100, 100, 20, 10, 0x001F), 200);
    // Outside the new picture the screen is background again.
    GUI_SetHidden(&image, true);
    GUI_RefreshScreen();
    EXPECT_EQ(screen(), empty);
}

// A missing picture is told once, however often it is drawn; the button
// is still drawn (black, with its caption) and the program goes on.
TEST_F(GuiWidgets, AMissingPictureIsReportedOnceAndLeavesTheWidget)
{
    static const ImageMapEntry missing = {"media/no-such.bmp", 32, 16, 0, 0};
    static GuiButton button;
    GUI_CreateIcon(&button, 10, 10, &missing, nullptr, nullptr);
    testing::internal::CaptureStdout();
    GUI_RefreshScreen();
    GUI_Redraw(&button);
    GUI_RefreshScreen();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "media/no-such.bmp: picture missing\n");
    EXPECT_EQ(count_color(10, 10, 32, 16, LCD_BLACK), 32 * 16);
}

// A theme font that does not open is told once; the caption is drawn in
// the font that was open before.
TEST_F(GuiWidgets, AMissingFontIsReportedOnceAndTheCaptionStillShows)
{
    Display.font[FONT_ROLE_BUTTON].font = FONT_GetFromString("nosuch");
    Display.font[FONT_ROLE_BUTTON].font_color = INK;
    static GuiButton button;
    GUI_CreateButton(
        &button, 10, 10, BUTTON_96, [](GuiObject *, void *) { return "Caption"; }, nullptr, nullptr);
    testing::internal::CaptureStdout();
    GUI_RefreshScreen();
    GUI_Redraw(&button);
    GUI_RefreshScreen();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "media/nosuch.fon: font missing\n");
    EXPECT_GT(count_color(10, 10, 96, 24, INK), 20);
}

int32_t bar_value;
int32_t get_bar(void *)
{
    return bar_value;
}

// A horizontal bar of -100..100 fills from the left: half its inner width
// in the zero colour at 0, all of it in the positive colour at 100,
// nothing at -100.
TEST_F(GuiWidgets, BarsFillFromTheMinimumInTheColourOfTheirSide)
{
    static GuiBarGraph bar;
    GUI_CreateBarGraph(&bar, 20, 20, 102, 10, -100, 100, BAR_HORIZONTAL, get_bar, nullptr);
    const DisplayBargraph &c = Display.bargraph;
    struct Case {
        int32_t v;
        uint16_t color;
        int filled;
    };
    for (const Case k : {Case{0, c.fg_color_zero, 50}, Case{100, c.fg_color_pos, 100}, Case{-100, c.fg_color_neg, 0},
                         Case{500, c.fg_color_pos, 100}, Case{-30, c.fg_color_neg, 35}}) {
        bar_value = k.v;
        GUI_DrawObject(&bar);
        SCOPED_TRACE(k.v);
        EXPECT_EQ(count_color(21, 25, 100, 1, k.color), k.filled);
        EXPECT_EQ(count_color(21, 25, 100, 1, c.bg_color), 100 - k.filled);
        EXPECT_EQ(px(20, 20), c.outline_color);
    }
}

bool point_at_corner(int16_t *x, int16_t *y, uint8_t index, void *)
{
    *x = 100;
    *y = 100;
    return index == 0;
}

// A touch maps back to values; the touch callback's answer decides whether
// the graph is redrawn.  A point at the corner stays inside the box.
TEST_F(GuiWidgets, XYGraphTouchesAreValuesAndPointsStayInTheBox)
{
    static GuiXYGraph graph;
    GUI_CreateXYGraph(
        &graph, 50, 20, 201, 201, -100, -100, 100, 100, 50, 50, [](int16_t x, void *) { return x; }, point_at_corner,
        [](int16_t x, int16_t y, void *) {
            calls().push_back(std::to_string(x) + "," + std::to_string(y));
            return x > 0;
        },
        nullptr);
    GUI_RefreshScreen();
    tap(50, 220);   // bottom left
    tap(250, 20);   // top right
    tap(150, 120);  // centre
    EXPECT_EQ(calls(), (std::vector<std::string>{"-100,-100", "100,100", "0,0"}));
    EXPECT_TRUE(graph.flags & OBJF_DIRTY) << "the top right touch changed it";
    fill_backdrop();
    GUI_DrawObject(&graph);
    for (const std::string &at : changed_pixels()) {
        int x, y;
        sscanf(at.c_str(), "%d,%d", &x, &y);
        ASSERT_TRUE(x >= 50 && x < 251 && y >= 20 && y < 221) << at;
    }
    EXPECT_EQ(px(249, 21), Display.xygraph.point_color);
}
}  // namespace

// The theme reader: value forms, sections matched by prefix or by exact
// name, the defaults and the fonts registered along the way.
#include <cstring>
#include <string>

#include "config/display.h"
#include "lcd_fixture.h"

// Tests write a theme, let the reader fill the global Display and check its fields. Fonts are
// numbered from 1 in the order they are first asked for, so a font number also shows which names
// were looked up before.
class DisplayTest : public LcdTest {
  protected:
    void read(const std::string &theme)
    {
        write("media/config.ini", theme);
        CONFIG_ReadDisplay();
    }
    void TearDown() override
    {
        // Display is global, so it is zeroed to keep the colours and font numbers of one theme out
        // of the next test.
        memset(&Display, 0, sizeof(Display));
        LcdTest::TearDown();
    }
};

TEST_F(DisplayTest, AMissingThemeLeavesTheDefaults)
{
    // The fill pattern makes a field that the reader forgets to reset show up in the comparison.
    memset(&Display, 0xAB, sizeof(Display));
    CONFIG_ReadDisplay();
    DisplayTheme want;
    // The expected theme is zeroed with memset and not by an initialiser, because memcmp below
    // compares the padding bytes as well.
    memset(&want, 0, sizeof(want));
    want.font[FONT_ROLE_DEFAULT].font = 7;
    want.font[FONT_ROLE_DEFAULT].font_color = 0xFFFF;
    EXPECT_EQ(memcmp(&Display, &want, sizeof(want)), 0);
}

// A colour keeps the top 5 bits of red, 6 of green and 5 of blue. For FF8000 red gives 31 << 11 =
// 0xF800 and green 32 << 5 = 0x0400, together 0xFC00. In 070307 each channel lies below its
// smallest step and the result is black.
TEST_F(DisplayTest, ColoursKeepTheTopBitsOfEachChannel)
{
    struct Case {
        const char *value;
        uint16_t want;
    };
    for (const Case c : {Case{"FF8000", 0xFC00}, Case{"0x00FF00", 0x07E0}, Case{"0000ff", 0x001F},
                         Case{"FFFFFF", 0xFFFF}, Case{"070307", 0x0000}}) {
        read(std::string("[scrollbar]\nfg_color = ") + c.value + "\n");
        EXPECT_EQ(Display.scrollbar.fg_color, c.want) << c.value;
    }
    // A bad value gives the colour of the prefix that parses: 0x12 is blue.
    EXPECT_EQ(CONFIG_ThemeColor("12G456"), 0x0002);
}

// Section names, keys, font names and box types are matched without regard to case, and the role
// may follow a dash or an underscore. The key "colour" is unknown and must not disturb the values
// around it.
TEST_F(DisplayTest, FontSectionsFillTheirRole)
{
    read(
        "[font-title]\n"
        "font = big\n"
        "font_color = FF0000\n"
        "bg_color = 00FF00\n"
        "outline_color = 0000FF\n"
        "box_type = fill\n"
        "colour = 123456\n"
        "[FONT_Narrow]\n"
        "FONT = small\n"
        "box_type = Underline\n"
        "[font-default]\n"
        "font = BIG\n"
        "box_type = bubble\n");
    const LabelStyle &t = Display.font[FONT_ROLE_TITLE];
    EXPECT_EQ(t.font, FONT_GetFromString("big"));
    EXPECT_EQ(t.font, 1);  // registered in the order the theme names them
    EXPECT_EQ(t.font_color, 0xF800);
    EXPECT_EQ(t.fill_color, 0x07E0);
    EXPECT_EQ(t.outline_color, 0x001F);
    EXPECT_EQ(t.box, LABEL_FILL);
    EXPECT_EQ(Display.font[FONT_ROLE_NARROW].font, 2);
    EXPECT_EQ(Display.font[FONT_ROLE_NARROW].box, LABEL_UNDERLINE);
    // "BIG" resolves to the font already registered as "big" and does not take a new number.
    EXPECT_EQ(Display.font[FONT_ROLE_DEFAULT].font, 1);
    EXPECT_EQ(Display.font[FONT_ROLE_DEFAULT].box, LABEL_NO_BOX);  // an unknown box type changes nothing
    EXPECT_EQ(Display.font[FONT_ROLE_DEFAULT].font_color, 0xFFFF);
}

TEST_F(DisplayTest, AnUnknownRoleIsReportedAndChangesNothing)
{
    write("media/config.ini",
          "[general]\n"
          "line_height = 20\n"
          "[font-headline]\n"
          "font = big\n"
          "font_color = FF0000\n"
          "[font]\n"
          "font = big\n");
    testing::internal::CaptureStdout();
    CONFIG_ReadDisplay();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "media/config.ini:4: unknown text role 'headline'\n");
    EXPECT_EQ(Display.metrics.line_height, 20);
    // 0xF800 is the colour the unknown section asked for, so it must not turn up in any role.
    for (const LabelStyle &s : Display.font)
        EXPECT_NE(s.font_color, 0xF800);
    EXPECT_EQ(FONT_GetFromString("other"), 1);  // "big" was never registered
}

// [generalities], [select-frame] and [listboxes] are accepted by their prefix, whereas [xygraph1]
// and [backgrounds] must not count as [xygraph] and [background].
TEST_F(DisplayTest, SectionsMatchByPrefixOrByExactName)
{
    read(
        "[generalities]\n"
        "bat_icon = 1\n"
        "header_time = 1\n"
        "header_height = 300\n"
        "header_widget_height = 24\n"
        "line_space = 3\n"
        "[select-frame]\n"
        "width = 2\n"
        "color = 3EA6F0\n"
        "[keyboard]\n"
        "font = kb\n"
        "bg_key1 = FF0000\n"
        "fg_key3 = 00FF00\n"
        "bg_color = 0000FF\n"
        "[listboxes]\n"
        "font = lb\n"
        "fg_select = FFFFFF\n"
        "[xygraph1]\n"
        "bg_color = FFFFFF\n"
        "[xygraph]\n"
        "grid_color = FF0000\n"
        "point_color = 00FF00\n"
        "[background]\n"
        "drawn_background = -2\n"
        "hd_color = FF0000\n"
        "[backgrounds]\n"
        "bg_color = FFFFFF\n");
    EXPECT_TRUE(Display.flags & SHOW_BAT_ICON);
    // The field holds eight bits, so 300 is stored as 44.
    EXPECT_EQ(Display.metrics.header_height, 300 & 0xFF);
    EXPECT_EQ(Display.metrics.header_widget_height, 24);
    EXPECT_EQ(Display.metrics.line_space, 3);
    EXPECT_EQ(Display.select.width, 2);
    EXPECT_EQ(Display.select.color, CONFIG_ThemeColor("3EA6F0"));
    EXPECT_EQ(Display.keyboard.font, 1);
    EXPECT_EQ(Display.keyboard.bg_key1, 0xF800);
    EXPECT_EQ(Display.keyboard.fg_key3, 0x07E0);
    EXPECT_EQ(Display.keyboard.bg_color, 0x001F);
    EXPECT_EQ(Display.listbox.font, 2);
    EXPECT_EQ(Display.listbox.fg_select, 0xFFFF);
    EXPECT_EQ(Display.xygraph.bg_color, 0);  // [xygraph1] is another section
    EXPECT_EQ(Display.xygraph.grid_color, 0xF800);
    EXPECT_EQ(Display.xygraph.point_color, 0x07E0);
    EXPECT_EQ(Display.background.drawn_background, -2);
    EXPECT_EQ(Display.background.hd_color, 0xF800);
    EXPECT_EQ(Display.background.bg_color, 0);
}

// In both sections fg_color also sets the colour for zero, and keys take effect in the order of
// the file. A more specific key therefore has to come after fg_color to last.
TEST_F(DisplayTest, GraphColoursAndTransparency)
{
    read(
        "[trim]\n"
        "fg_color = 00FF00\n"
        "fg_color_neg = FF0000\n"
        "transparent = 1\n"
        "[bargraph]\n"
        "fg_color_zero = 0000FF\n"
        "fg_color = FFFFFF\n"
        "outline_color = FF0000\n"
        "transparent = 0\n");
    EXPECT_EQ(Display.trim.fg_color_pos, 0x07E0);
    EXPECT_EQ(Display.trim.fg_color_zero, 0x07E0);
    EXPECT_EQ(Display.trim.fg_color_neg, 0xF800);
    EXPECT_EQ(Display.bargraph.fg_color_zero, 0xFFFF);  // fg_color came later
    EXPECT_EQ(Display.bargraph.outline_color, 0xF800);
    // Comparing the whole word shows that transparent = 0 in the bar graph section sets no flag of
    // its own.
    EXPECT_EQ(Display.flags, TRIM_TRANSPARENT);
}

// Guards the theme file itself: it must read without a message, and each text role needs a
// registered font and a text colour that differs from its fill colour.
TEST_F(DisplayTest, TheShippedThemeSetsEveryRole)
{
    std::filesystem::copy_file(std::string(QOVI_SOURCE_DIR) + "/filesystem/qovi6/media/config.ini", "media/config.ini");
    testing::internal::CaptureStdout();
    CONFIG_ReadDisplay();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (int role = 0; role < NUM_LABEL_STYLES; role++) {
        EXPECT_NE(Display.font[role].font, 0) << FONT_ROLE_NAMES[role];
        EXPECT_NE(Display.font[role].font_color, Display.font[role].fill_color) << FONT_ROLE_NAMES[role];
    }
    EXPECT_EQ(Display.background.drawn_background, 0);
    EXPECT_GT(Display.select.width, 0);
}

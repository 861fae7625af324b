// Text: hand-made ".fon" files pin the glyph layout, the index of code
// points, measurement and the handling of damaged fonts; the shipped fonts
// are drawn and compared with FreeType's own rendering of the same text
// (fontconv --dump), which also shows that they are up to date.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lcd_fixture.h"

namespace {
constexpr uint16_t INK = 0xFFE0;

struct FontGlyph {
    uint32_t code;
    std::vector<uint8_t> bytes;  // column by column
};

// A font file: height, ranges and glyph bytes in range order.
std::string font_bytes(uint8_t height, const std::vector<std::pair<uint16_t, uint16_t>> &ranges,
                       const std::vector<std::vector<uint8_t>> &glyphs)
{
    std::string s(1, static_cast<char>(height));
    auto put = [&s](uint32_t v, int n) {
        for (int i = 0; i < n; i++)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    for (const auto &r : ranges) {
        put(r.first, 2);
        put(r.second, 2);
    }
    put(0, 4);
    uint32_t offset = static_cast<uint32_t>(s.size() + 3 * (glyphs.size() + 1));
    for (const auto &g : glyphs) {
        put(offset, 3);
        offset += static_cast<uint32_t>(g.size());
    }
    put(offset, 3);
    for (const auto &g : glyphs)
        s.append(g.begin(), g.end());
    return s;
}

// A 12-pixel test font (2 bytes per column): 'A'-'C', then U+00E9.
//   A: 3 columns, rows 0 and 11 across and the middle column full
//   B: 2 columns, C: 1 column, U+00E9: 42 columns (84 bytes).
std::vector<std::vector<uint8_t>> test_glyphs()
{
    std::vector<uint8_t> wide;
    for (int i = 0; i < 42; i++) {
        wide.push_back(static_cast<uint8_t>(1u << (i % 8)));
        wide.push_back(0x00);
    }
    return {
        {0x01, 0x08, 0xFF, 0x0F, 0x01, 0x08},  // A
        {0x03, 0xF0, 0x80, 0x00},              // B: rows 0, 1 and 12-15 (beyond the height); row 7
        {0x00, 0x04},                          // C: row 10
        wide,
    };
}

void write_test_font(const std::string &path)
{
    TEST_WriteFile(path, font_bytes(12, {{'A', 'C'}, {0xE9, 0xE9}}, test_glyphs()));
}
}  // namespace

class LcdStringTest : public LcdTest {
  protected:
    void SetUp() override
    {
        LcdTest::SetUp();
        write_test_font(dir + "/media/test.fon");
        font = FONT_GetFromString("test");
        ASSERT_EQ(font, 1);
        LCD_SetFont(font);
        ASSERT_EQ(LCD_GetFont(), font);
        LCD_SetFontColor(INK);
    }
    uint8_t font = 0;
};

TEST_F(LcdStringTest, GlyphsAreColumnsOfRowBitsAndDrawOnlyTheirSetPixels)
{
    LCD_PrintStringXY(10, 20, "AB");
    // A at x 10-12, a blank column, B at 14-15; rows of B beyond the height
    // are ignored; the clear bits keep the screen beneath.
    EXPECT_EQ(grid(10, 20, 7, 13, INK),
              "###.#..\n"
              ".#..#..\n"
              ".#.....\n"
              ".#.....\n"
              ".#.....\n"
              ".#.....\n"
              ".#.....\n"
              ".#...#.\n"
              ".#.....\n"
              ".#.....\n"
              ".#.....\n"
              "###....\n"
              ".......\n");
}

TEST_F(LcdStringTest, NewlinesReturnToTheOriginTwoPixelsBelowTheLine)
{
    LCD_SetXY(50, 60);
    LCD_PrintString("C\nCC");
    EXPECT_EQ(px(50, 70), INK);
    EXPECT_EQ(px(50, 84), INK);
    EXPECT_EQ(px(52, 84), INK);
    EXPECT_EQ(changed_pixels().size(), 3u);
    // The position goes on from where the text ended.
    LCD_PrintChar('C');
    EXPECT_EQ(px(54, 84), INK);
    // A glyph drawn at a place of its own leaves the position alone.
    LCD_PrintCharXY(5, 5, 'C');
    LCD_PrintChar('C');
    EXPECT_EQ(px(5, 15), INK);
    EXPECT_EQ(px(56, 84), INK);
}

TEST_F(LcdStringTest, TextIsMeasuredWithABlankColumnAfterEachGlyph)
{
    uint16_t w = 0, h = 0;
    LCD_GetStringDimensions("A\nBC", &w, &h);
    EXPECT_EQ(w, 5);  // max(3 + 1, 2 + 1 + 1 + 1)
    EXPECT_EQ(h, 2 * 12 + 2);
    LCD_GetStringDimensions("A\nBC\n", &w, &h);
    EXPECT_EQ(h, 3 * 12 + 4);
    LCD_GetStringDimensions("", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 12);
    LCD_GetCharDimensions('A', &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 12);
}

TEST_F(LcdStringTest, AGlyphLongerThanTheBufferIsCutButAdvancesFully)
{
    // 84 bytes at 2 per column: 40 columns fit the 80-byte buffer.
    LCD_SetXY(0, 100);
    LCD_PrintString("\xC3\xA9");
    LCD_PrintChar('C');
    EXPECT_EQ(px(39, 100 + 39 % 8), INK);
    EXPECT_EQ(px(40, 100 + 40 % 8), lcd_backdrop(40, 100));
    EXPECT_EQ(px(43, 110), INK);  // C after 42 + 1 columns
    uint16_t w = 0, h = 0;
    LCD_GetCharDimensions(0xE9, &w, &h);
    EXPECT_EQ(w, 42);
}

TEST_F(LcdStringTest, CodePointsOutsideEveryRangeTakeTheFirstGlyph)
{
    uint16_t w = 0, h = 0;
    for (uint32_t c : {0x20u, 0x44u, 0xE8u, 0xFFFFu, 0x1F600u}) {
        LCD_GetCharDimensions(c, &w, &h);
        EXPECT_EQ(w, 3) << c;
    }
    // A lone continuation byte, a byte that starts no sequence, a sequence
    // broken by an ASCII byte and one cut by the end of the text each stand
    // for one such glyph.
    LCD_GetStringDimensions(
        "\x80"
        "A\xFF"
        "C\xE2\x82"
        "C\xE2\x82",
        &w, &h);
    EXPECT_EQ(w, 4 + 4 + 4 + 2 + 4 + 2 + 4);
    LCD_PrintStringXY(0, 0, "\xF0\x9F\x98\x80");  // U+1F600
    EXPECT_EQ(grid(0, 0, 4, 1, INK), "###.\n");
    EXPECT_EQ(grid(0, 5, 4, 1, INK), ".#..\n");
}

TEST_F(LcdStringTest, WithoutAFontNothingIsDrawnOrMeasured)
{
    EXPECT_EQ(LCD_SetFont(0), font);
    EXPECT_EQ(LCD_GetFont(), 0);
    LCD_PrintStringXY(0, 0, "ABC\nA");
    LCD_PrintCharXY(0, 0, 'A');
    EXPECT_TRUE(changed_pixels().empty());
    uint16_t w = 9, h = 9;
    LCD_GetStringDimensions("ABC", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(LcdStringTest, TheRegistryMatchesNamesWithoutCaseAndHoldsTenFonts)
{
    EXPECT_EQ(FONT_GetFromString("TEST"), font);
    EXPECT_EQ(FONT_GetFromString("verylongname"), 2);
    EXPECT_EQ(FONT_GetFromString("verylong"), 2);  // names are cut to 8 characters
    EXPECT_EQ(FONT_GetFromString("../x"), 0);      // no way out of media/
    for (int i = 3; i <= NUM_FONT_SLOTS; i++)
        EXPECT_EQ(FONT_GetFromString(("f" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(FONT_GetFromString("eleventh"), 0);
    EXPECT_EQ(FONT_GetFromString("f10"), 10);
}

TEST_F(LcdStringTest, AFontThatCannotBeReadLeavesThePreviousOneOpen)
{
    std::vector<std::pair<uint16_t, uint16_t>> many;
    for (uint16_t i = 0; i < 21; i++)
        many.push_back({static_cast<uint16_t>(0x100 + i), static_cast<uint16_t>(0x100 + i)});
    TEST_WriteFile(dir + "/media/many.fon", font_bytes(8, many, std::vector<std::vector<uint8_t>>(21, {0xFF})));
    TEST_WriteFile(dir + "/media/cut.fon", std::string("\x0C\x41\x00\x43", 4));
    TEST_WriteFile(dir + "/media/empty.fon", "");
    for (const char *name : {"missing", "many", "cut", "empty"}) {
        const uint8_t n = FONT_GetFromString(name);
        EXPECT_EQ(LCD_SetFont(n), font) << name;
        EXPECT_EQ(LCD_GetFont(), font) << name;
    }
    EXPECT_EQ(LCD_SetFont(42), font);
    EXPECT_EQ(LCD_GetFont(), font);
    LCD_PrintStringXY(0, 0, "C");
    EXPECT_EQ(px(0, 10), INK);
    // Twenty ranges are the most a font may have.
    many.pop_back();
    TEST_WriteFile(dir + "/media/twenty.fon", font_bytes(8, many, std::vector<std::vector<uint8_t>>(20, {0x81})));
    const uint8_t twenty = FONT_GetFromString("twenty");
    EXPECT_EQ(LCD_SetFont(twenty), font);
    EXPECT_EQ(LCD_GetFont(), twenty);
    LCD_PrintStringXY(0, 20, "\xC4\x93");  // U+0113, the last range
    EXPECT_EQ(grid(0, 20, 2, 8, INK), "#.\n..\n..\n..\n..\n..\n..\n#.\n");
}

TEST_F(LcdStringTest, DamagedGlyphOffsetsDrawWhatTheFileHolds)
{
    // Glyph 0 runs past the end of the file; glyph 1's end lies before its start.
    std::string f = font_bytes(8, {{'a', 'b'}}, {{0x01, 0x02, 0x04}, {0x08}});
    const size_t table = 1 + 8;
    f[table + 3] = 0x7F;  // end of glyph 0 / start of glyph 1 far away
    f[table + 6] = 0x01;  // end of glyph 1 before its start
    f[table + 7] = 0x00;
    f[table + 8] = 0x00;
    TEST_WriteFile(dir + "/media/bad.fon", f);
    LCD_SetFont(FONT_GetFromString("bad"));
    LCD_SetXY(0, 0);
    LCD_PrintString("ab");
    EXPECT_EQ(grid(0, 0, 4, 3, INK), "#...\n.#..\n..#.\n");
    uint16_t w = 0, h = 0;
    LCD_GetCharDimensions('b', &w, &h);
    EXPECT_EQ(w, 0);
}

// ---- The shipped fonts against FreeType --------------------------------------------

namespace {
struct FontSpec {
    std::string name, ttf, options;
    int height = 0, ppem = 0;
};

std::vector<FontSpec> shipped_fonts()
{
    std::ifstream in(std::string(QOVI_SOURCE_DIR) + "/tools/media/fonts.txt");
    std::vector<FontSpec> fonts;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ss(line);
        FontSpec f;
        ss >> f.name >> f.ttf >> f.height >> f.ppem;
        std::getline(ss, f.options);
        fonts.push_back(f);
    }
    return fonts;
}
}  // namespace

class ShippedFontTest : public LcdTest {};

TEST_F(ShippedFontTest, TextIsDrawnAsFreeTypeRendersIt)
{
    const std::string fontconv = std::string(QOVI_BINARY_DIR) + "/tools/fontconv/fontconv";
    const std::string media = std::string(QOVI_SOURCE_DIR) + "/filesystem/qovi6/media/";
    // Latin-1 letters of the shipped languages, digits, signs, Greek and
    // Cyrillic, and one code point the fonts lack (drawn as the box).
    const std::string sample =
        "Qy09 \xC3\x84\xC3\xB6\xC3\x9F\xC3\xA9\xC3\xA7 \xE2\x82\xAC% \xCE\xA9\xD0\x96 \xE4\xB8\xAD";
    const std::vector<FontSpec> fonts = shipped_fonts();
    ASSERT_GE(fonts.size(), 6u);
    for (const FontSpec &f : fonts) {
        SCOPED_TRACE(f.name);
        std::filesystem::copy_file(media + f.name + ".fon", "media/" + f.name + ".fon");
        std::string want;
        TEST_RunCommand("'" + fontconv + "' --ttf /usr/share/fonts/truetype/dejavu/" + f.ttf + " --height " +
                            std::to_string(f.height) + " --ppem " + std::to_string(f.ppem) + " " + f.options +
                            " --dump '" + sample + "'",
                        &want);
        ASSERT_FALSE(want.empty());
        const int w = static_cast<int>(want.find('\n'));
        ASSERT_LE(w, LCD_SCREEN_WIDTH);
        fill_backdrop();
        LCD_SetFont(FONT_GetFromString(f.name.c_str()));
        LCD_SetFontColor(0xFFFF);
        LCD_PrintStringXY(0, 0, sample.c_str());
        EXPECT_EQ(grid(0, 0, w, f.height, 0xFFFF), want);
        uint16_t mw = 0, mh = 0;
        LCD_GetStringDimensions(sample.c_str(), &mw, &mh);
        EXPECT_EQ(mw, w);
        EXPECT_EQ(mh, f.height);
    }
}

namespace {
int repaints;
void count_repaint()
{
    repaints++;
}
}  // namespace

TEST_F(LcdStringTest, TextAndOutlinesMarkTheScreenForRepaint)
{
    const HostBackend *old = HOST_Backend();
    HostBackend counting{};
    counting.repaint = count_repaint;
    HOST_SetBackend(&counting);
    LCD_ForceUpdate();
    repaints = 0;
    LCD_PrintStringXY(0, 0, "A");
    LCD_ForceUpdate();
    EXPECT_EQ(repaints, 1);
    LCD_ForceUpdate();
    EXPECT_EQ(repaints, 1);  // nothing new
    LCD_DrawCircle(50, 50, 5, INK);
    LCD_ForceUpdate();
    EXPECT_EQ(repaints, 2);
    HOST_SetBackend(old);
}

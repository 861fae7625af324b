// Lines and shapes: small golden pictures of every primitive (the backdrop
// shows as '.', the drawn colour as '#'), checked by hand against the
// algorithms (Bresenham, midpoint circle, spans), and the streaming windows
// of filled shapes.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "lcd_fixture.h"

namespace {
// Checks the drawing primitives pixel by pixel against the frame buffer. A table pairs draw calls
// with text pictures of the result; one test runs each entry on a fresh backdrop, compares the
// picture's area through grid() and then requires every pixel outside it to be untouched. The
// other tests draw at fixed places to cover clipping, empty sizes, dash phase and line direction.
// All of them rely on the backdrop for spotting stray pixels, so a case that must not see earlier
// drawing refills it first.
constexpr uint16_t INK = 0xFFFF;

// The picture's top left character is screen pixel (0, 0), so draw uses absolute coordinates. All
// rows must be equally long and each must end in a newline, because the compared width comes from
// the first row and the height from the newline count.
struct Golden {
    const char *name;
    std::function<void()> draw;
    const char *picture;
};

// clang-format off
const Golden GOLDENS[] = {
    {"line shallow", [] {
                 // One pixel per column, 9 in all, with y nearest to 1 + 3 * (x - 1) / 8. At x = 5
                 // this is exactly 2.5 and the line stays on row 2.
                 LCD_DrawLine(1, 1, 9, 4, INK);
             },
             "...........\n"
             ".##........\n"
             "...###.....\n"
             "......##...\n"
             "........##.\n"
             "...........\n"},
    {"line steep back", [] {
                 // Here y is the leading axis while x falls. The ties at y = 3 (7.5) and y = 7
                 // (6.5) keep the column nearer the start.
                 LCD_DrawLine(8, 1, 6, 9, INK);
             },
             "...........\n"
             "........#..\n"
             "........#..\n"
             "........#..\n"
             ".......#...\n"
             ".......#...\n"
             ".......#...\n"
             ".......#...\n"
             "......#....\n"
             "......#....\n"
             "...........\n"},
    {"line horiz + point", [] {
                 LCD_DrawLine(9, 5, 1, 5, INK);
                 // Start and end coincide, yet one pixel must appear.
                 LCD_DrawLine(3, 3, 3, 3, INK);
             },
             "...........\n"
             "...........\n"
             "...........\n"
             "...#.......\n"
             "...........\n"
             ".#########.\n"
             "...........\n"},
    {"circle r5", [] {
                 // The diameter is 2 * 5 + 1 = 11 pixels, columns and rows 1 to 11, as the centre
                 // pixel counts too.
                 LCD_DrawCircle(6, 6, 5, INK);
             },
             ".............\n"
             "....#####....\n"
             "...#.....#...\n"
             "..#.......#..\n"
             ".#.........#.\n"
             ".#.........#.\n"
             ".#.........#.\n"
             ".#.........#.\n"
             ".#.........#.\n"
             "..#.......#..\n"
             "...#.....#...\n"
             "....#####....\n"
             ".............\n"},
    {"fillcircle r4", [] {
                 LCD_FillCircle(5, 5, 4, INK);
             },
             "...........\n"
             "....###....\n"
             "..#######..\n"
             "..#######..\n"
             ".#########.\n"
             ".#########.\n"
             ".#########.\n"
             "..#######..\n"
             "..#######..\n"
             "....###....\n"
             "...........\n"},
    {"roundrect", [] {
                 LCD_DrawRoundRect(1, 1, 14, 9, 3, INK);
             },
             "................\n"
             "...##########...\n"
             "..#..........#..\n"
             ".#............#.\n"
             ".#............#.\n"
             ".#............#.\n"
             ".#............#.\n"
             ".#............#.\n"
             "..#..........#..\n"
             "...##########...\n"
             "................\n"},
    {"fillroundrect", [] {
                 // Takes the same arguments as the outline above, so each row must span the same
                 // outermost columns.
                 LCD_FillRoundRect(1, 1, 14, 9, 3, INK);
             },
             "................\n"
             "...##########...\n"
             "..############..\n"
             ".##############.\n"
             ".##############.\n"
             ".##############.\n"
             ".##############.\n"
             ".##############.\n"
             "..############..\n"
             "...##########...\n"
             "................\n"},
    {"filltri", [] {
                 // Edge offsets from a vertex are cut toward zero. On row 5 the right edge is 12 -
                 // 8 * 1 / 5, where 1.6 becomes 1, giving column 11; the left edge is 1 + 3 * 4 /
                 // 8 = 2.
                 LCD_FillTriangle(1, 1, 12, 4, 4, 9, INK);
             },
             "..............\n"
             ".#............\n"
             ".####.........\n"
             ".########.....\n"
             "..###########.\n"
             "..##########..\n"
             "..########....\n"
             "...######.....\n"
             "...####.......\n"
             "....#.........\n"
             "..............\n"},
    {"filltri flat top", [] {
                 // Row 2 is as wide as row 1, since the edge offset 4 * 1 / 5 is cut to 0.
                 LCD_FillTriangle(1, 1, 9, 1, 5, 6, INK);
             },
             "...........\n"
             ".#########.\n"
             ".#########.\n"
             "..#######..\n"
             "...#####...\n"
             "....###....\n"
             ".....#.....\n"
             "...........\n"},
    {"filltri flat bottom", [] {
                 LCD_FillTriangle(5, 1, 1, 6, 9, 6, INK);
             },
             "...........\n"
             ".....#.....\n"
             ".....#.....\n"
             "....###....\n"
             "...#####...\n"
             "..#######..\n"
             ".#########.\n"
             "...........\n"},
    {"filltri line", [] {
                 // All corners share a row, so no edge has a height to divide by; the span runs
                 // from the smallest to the largest x.
                 LCD_FillTriangle(1, 3, 5, 3, 9, 3, INK);
             },
             "...........\n"
             "...........\n"
             "...........\n"
             ".#########.\n"
             "...........\n"},
    {"tri", [] {
                 // The outline rounds where the fill truncates: row 1 reaches column 2 here but
                 // only column 1 in the filled triangle.
                 LCD_DrawTriangle(1, 1, 12, 4, 4, 9, INK);
             },
             "..............\n"
             ".##...........\n"
             ".#.####.......\n"
             "..#....####...\n"
             "..#........##.\n"
             "..#.......##..\n"
             "...#.....#....\n"
             "...#...##.....\n"
             "....###.......\n"
             "....#.........\n"
             "..............\n"},
    {"rect", [] {
                 LCD_DrawRect(1, 1, 6, 4, INK);
             },
             "........\n"
             ".######.\n"
             ".#....#.\n"
             ".#....#.\n"
             ".######.\n"
             "........\n"},
    {"dashed", [] {
                 LCD_DrawDashedHLine(0, 0, 8, 2, INK);
                 // Starting at row 2 with spacing 3, rows 2-4 are gap, 5-7 are drawn and row 8,
                 // the last of the 7, is gap again.
                 LCD_DrawDashedVLine(0, 2, 7, 3, INK);
             },
             "..##..##.\n"
             ".........\n"
             ".........\n"
             ".........\n"
             ".........\n"
             "#........\n"
             "#........\n"
             "#........\n"
             ".........\n"},
};
// clang-format on

int width_of(const char *picture)
{
    return static_cast<int>(std::string(picture).find('\n'));
}

int height_of(const char *picture)
{
    const std::string s(picture);
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}
}  // namespace

class LcdGfxTest : public LcdTest {};

TEST_F(LcdGfxTest, EveryPrimitiveDrawsItsGoldenPicture)
{
    for (const Golden &g : GOLDENS) {
        // The entries share one frame buffer, so ink from the previous one would otherwise show
        // up.
        fill_backdrop();
        g.draw();
        const int w = width_of(g.picture), h = height_of(g.picture);
        EXPECT_EQ(grid(0, 0, w, h, INK), g.picture) << g.name;
        // Nothing outside the picture.
        for (int y = 0; y < LCD_SCREEN_HEIGHT; y++)
            for (int x = 0; x < LCD_SCREEN_WIDTH; x++)
                if (x >= w || y >= h) {
                    // A stray pixel ends the whole test at once, whereas a wrong picture is
                    // reported and the loop goes on.
                    ASSERT_EQ(px(x, y), lcd_backdrop(x, y)) << g.name << " at " << x << "," << y;
                }
    }
}

TEST_F(LcdGfxTest, ShapesCutByTheScreenEdgeKeepTheirVisiblePart)
{
    // The golden rounded rectangle moved to the bottom right corner: the
    // frame buffer drops what lies off the screen, the rest is unchanged.
    const std::string pic = GOLDENS[6].picture;
    // The picture is picked by index; this catches a table whose order has changed.
    ASSERT_EQ(std::string(GOLDENS[6].name), "fillroundrect");
    // The shape moves by (309, 234), leaving 10 of its 14 columns and 5 of its 9 rows visible.
    LCD_FillRoundRect(310, 235, 14, 9, 3, INK);
    std::string want;
    // A row takes 17 characters, 16 pixels and the newline; the first 11 match columns 309 to 319.
    for (int y = 0; y < 6; y++)
        want += pic.substr(static_cast<size_t>(y) * 17, 11) + "\n";
    EXPECT_EQ(grid(309, 234, 11, 6, INK), want);
}

TEST_F(LcdGfxTest, ClearAndFillRectCoverExactlyTheirArea)
{
    LCD_FillRect(3, 4, 5, 2, INK);
    EXPECT_EQ(grid(2, 3, 7, 4, INK), ".......\n.#####.\n.#####.\n.......\n");
    LCD_FillRect(3, 4, 0, 9, 0x1234);
    LCD_FillRect(3, 4, 9, -1, 0x1234);
    LCD_DrawFastHLine(0, 0, 0, 0x1234);
    LCD_DrawFastVLine(0, 0, -3, 0x1234);
    // Only the 5 * 2 pixels of the first rectangle may differ: zero and negative sizes draw
    // nothing.
    EXPECT_EQ(changed_pixels().size(), 10u);
    LCD_Clear(0xF81F);
    for (int y = 0; y < LCD_SCREEN_HEIGHT; y++)
        for (int x = 0; x < LCD_SCREEN_WIDTH; x++)
            ASSERT_EQ(px(x, y), 0xF81F);
}

TEST_F(LcdGfxTest, DashedLinesStartWithAGapOfTheirSpacing)
{
    LCD_DrawDashedHLine(10, 10, 8, 2, INK);
    EXPECT_EQ(grid(10, 10, 8, 1, INK), "..##..##\n");
    // Pixel i is drawn when i / 3 is odd, so the second dash starts at pixel 9 and is cut to one
    // pixel by the length.
    LCD_DrawDashedHLine(10, 12, 10, 3, INK);
    EXPECT_EQ(grid(10, 12, 10, 1, INK), "...###...#\n");
    LCD_DrawDashedVLine(30, 10, 4, 1, INK);
    EXPECT_EQ(grid(30, 10, 1, 4, INK), ".\n#\n.\n#\n");
    // No spacing: a solid line rather than a division by zero.
    LCD_DrawDashedHLine(10, 20, 4, 0, INK);
    EXPECT_EQ(grid(10, 20, 4, 1, INK), "####\n");
}

TEST_F(LcdGfxTest, LinesKeepBothEndPointsInEveryDirection)
{
    struct Case {
        int x0, y0, x1, y1;
    };
    // Shallow and steep lines run both ways, followed by a leftward horizontal and a single point.
    for (const Case c : {Case{5, 5, 30, 12}, Case{30, 12, 5, 5}, Case{5, 40, 9, 2}, Case{9, 2, 5, 40},
                         Case{50, 50, 20, 50}, Case{7, 7, 7, 7}}) {
        fill_backdrop();
        LCD_DrawLine(c.x0, c.y0, c.x1, c.y1, INK);
        EXPECT_EQ(px(c.x0, c.y0), INK);
        EXPECT_EQ(px(c.x1, c.y1), INK);
        const int dx = std::abs(c.x1 - c.x0), dy = std::abs(c.y1 - c.y0);
        // A line has one pixel per step of its longer axis, without holes or doubled corners: (5,
        // 5) to (30, 12) gives max(25, 7) + 1 = 26.
        EXPECT_EQ(changed_pixels().size(), static_cast<size_t>(std::max(dx, dy) + 1));
    }
}

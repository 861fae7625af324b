// Cost of a full-screen redraw with the shipped files: the background
// picture (read in a few whole-row spans) plus 40 lines of text in the
// 12-pixel font (read from its file once, then from memory), against the
// 100-ms screen refresh of the main loop.  The parts are measured alone too.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "gui/lcd.h"

namespace {
constexpr int LINES = 40;
// A typical settings row, 38 characters.
const char LINE[] = "Ch 3  Throttle curve   -100%  +12 \xC3\x84nd.";

int glyphs_per_line()
{
    int n = 0;
    for (const char *s = LINE; *s; s++)
        n += (static_cast<unsigned char>(*s) & 0xC0) != 0x80;
    return n;
}

void enter_root()
{
    if (chdir(QOVI_SOURCE_DIR "/filesystem/qovi6") != 0) {
        fprintf(stderr, "lcd_bench: no file system at %s\n", QOVI_SOURCE_DIR "/filesystem/qovi6");
        exit(1);
    }
    LCD_ResetFonts();
    LCD_SetFont(FONT_GetFromString("regular"));
    uint16_t w, h;
    LCD_GetCharDimensions('A', &w, &h);
    if (h != 12) {
        fprintf(stderr, "lcd_bench: media/regular.fon is not the 12-pixel font\n");
        exit(1);
    }
    LCD_SetFontColor(0xFFFF);
}

void draw_text()
{
    for (int i = 0; i < LINES; i++)
        LCD_PrintStringXY(2, (i * 6) % 228, LINE);
}

// Mean microseconds of one call of f over about a second of calls.
template <typename F>
double time_us(F f)
{
    using clock = std::chrono::steady_clock;
    f();  // warm the page cache
    int runs = 0;
    const auto start = clock::now();
    auto now = start;
    while (now - start < std::chrono::seconds(1)) {
        f();
        runs++;
        now = clock::now();
    }
    return std::chrono::duration<double, std::micro>(now - start).count() / runs;
}
}  // namespace

int main()
{
    enter_root();
    const int glyphs = LINES * glyphs_per_line();
    const double background = time_us([] { LCD_DrawImageFromFile(0, 0, "media/qovi8.bmp"); });
    const double text = time_us(draw_text);
    const double frame = time_us([] {
        LCD_DrawImageFromFile(0, 0, "media/qovi8.bmp");
        draw_text();
    });
    printf(
        "full redraw, background picture + %d lines of 12-pixel text (%d glyphs): %.0f us per frame, "
        "%.1f %% of the 100-ms refresh\n",
        LINES, glyphs, frame, frame / 100000.0 * 100.0);
    printf("  background picture alone: %.0f us\n", background);
    printf("  text alone: %.0f us, %.2f us per glyph\n", text, text / glyphs);
    return 0;
}

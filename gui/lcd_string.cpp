// Text in ".fon" bitmap fonts: the font registry, the open font and the text
// position.  Glyphs are read from the font file at the moment they are drawn
// (two reads each), so the whole text state is the small record below.
//
// A font file holds the height byte, a range table of (first, last) code
// points ended by (0, 0), one 24-bit offset per character and one more that
// ends the last glyph, then the glyphs column by column, (height - 1) / 8 + 1
// bytes per column, bit 0 of the first byte being the top row.
#include <strings.h>

#include <cstring>

#include "common/common.h"
#include "gui/lcd.h"

namespace {
struct FontRange {
    uint16_t first;
    uint16_t last;
};

struct TextState {
    uint8_t font;  // 1-10, 0 = none open
    FILE *fh;
    uint8_t height;                        // 0 when no font is open
    FontRange range[FONT_MAX_RANGES + 1];  // ended by (0, 0), which is kept
    long offsets;                          // file position of the offset table
    int32_t x_start;                       // origin x: a newline returns here
    int32_t x, y;
    uint16_t color;
};
TextState cur_str;

char FontNames[NUM_FONT_SLOTS][FONT_NAME_LEN + 1];

inline unsigned bytes_per_column(uint8_t height)
{
    return height ? (height - 1u) / 8u + 1u : 1u;
}

inline uint16_t read_u16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t read_u24(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
}

// Opens media/<name>.fon and reads its height and range table.  A table of
// more than 20 ranges cannot be held, and the offsets that follow it could
// not be found without it, so such a font is refused.
bool open_font(uint8_t idx)
{
    if (idx == 0 || idx > NUM_FONT_SLOTS || FontNames[idx - 1][0] == '\0')
        return false;
    char path[32];
    tfp_snprintf(path, sizeof(path), "media/%s.fon", FontNames[idx - 1]);
    FILE *fh = fopen(path, "rb");
    if (!fh)
        return false;
    setvbuf(fh, nullptr, _IONBF, 0);
    uint8_t height;
    bool ok = fread(&height, 1, 1, fh) == 1;
    int n = 0;
    while (ok) {
        uint8_t entry[4];
        if (n > FONT_MAX_RANGES || fread(entry, 4, 1, fh) != 1) {
            ok = false;
            break;
        }
        cur_str.range[n].first = read_u16(entry);
        cur_str.range[n].last = read_u16(entry + 2);
        if (cur_str.range[n].first == 0 && cur_str.range[n].last == 0)
            break;
        n++;
    }
    if (!ok) {
        fclose(fh);
        memset(cur_str.range, 0, sizeof(cur_str.range));
        return false;
    }
    cur_str.fh = fh;
    cur_str.height = height;
    cur_str.offsets = 1 + 4L * (n + 1);
    cur_str.font = idx;
    return true;
}

void close_font()
{
    if (cur_str.fh)
        fclose(cur_str.fh);
    cur_str.fh = nullptr;
    cur_str.font = 0;
    cur_str.height = 0;
    memset(cur_str.range, 0, sizeof(cur_str.range));
    cur_str.offsets = 0;
}

// The glyph index of c: the characters of all ranges before the one that
// holds c, plus c's place in it.  Code points outside every range (all above
// 0xFFFF among them) take the first glyph.  A range whose last code point
// lies below its first holds nothing.
uint32_t glyph_index(uint32_t c)
{
    uint32_t before = 0;
    for (const FontRange *r = cur_str.range; r->first || r->last; r++) {
        if (r->last < r->first)
            continue;
        if (c >= r->first && c <= r->last)
            return before + (c - r->first);
        before += r->last - r->first + 1u;
    }
    return 0;
}

// Where the glyph of c lies in the file and how many bytes it has.  False
// when no font is open or the offset table cannot be read; offsets that run
// backwards give an empty glyph.
bool glyph_extent(uint32_t c, uint32_t *offset, uint32_t *length)
{
    if (!cur_str.fh)
        return false;
    uint8_t entry[6];
    if (fseek(cur_str.fh, cur_str.offsets + 3L * glyph_index(c), SEEK_SET) != 0 || fread(entry, 6, 1, cur_str.fh) != 1)
        return false;
    *offset = read_u24(entry);
    const uint32_t end = read_u24(entry + 3);
    *length = end > *offset ? end - *offset : 0;
    return true;
}

// Glyph width in columns from the offset table; 0 without a font.
uint32_t glyph_width(uint32_t c)
{
    uint32_t offset, length;
    if (!glyph_extent(c, &offset, &length))
        return 0;
    return length / bytes_per_column(cur_str.height);
}

// The next code point of a UTF-8 text and the text after it.  A byte that
// cannot start a sequence, and a sequence cut short by the end of the text
// or by a byte that is no continuation byte, stand for one U+FFFD (drawn with
// the font's first glyph); decoding resumes after the bytes that fitted.
const char *next_code_point(const char *str, uint32_t *c)
{
    const uint8_t lead = static_cast<uint8_t>(*str);
    const int len = lead < 0x80             ? 1
                    : (lead & 0xE0) == 0xC0 ? 2
                    : (lead & 0xF0) == 0xE0 ? 3
                    : (lead & 0xF8) == 0xF0 ? 4
                                            : 0;
    int fitting = 1;
    while (len > 0 && fitting < len && (static_cast<uint8_t>(str[fitting]) & 0xC0) == 0x80)
        fitting++;
    const char *next = fitting == len ? utf8_to_u32(str, c) : nullptr;
    if (!next) {
        *c = 0xFFFD;
        return str + fitting;
    }
    return next;
}

// Adds to a 32-bit position without signed overflow (absurd glyph widths).
inline int32_t advance(int32_t pos, uint32_t by)
{
    return static_cast<int32_t>(static_cast<uint32_t>(pos) + by);
}

// Draws the glyph of c at (x, y) and returns its full width (0 without a
// font): two reads, the two offsets of the glyph and then its bitmap.
uint32_t draw_glyph(int32_t x, int32_t y, uint32_t c)
{
    uint32_t offset, length;
    if (!glyph_extent(c, &offset, &length))
        return 0;
    const unsigned per_column = bytes_per_column(cur_str.height);
    const uint32_t width = length / per_column;
    uint32_t columns = width;
    if (columns > FONT_MAX_GLYPH_BYTES / per_column)
        columns = FONT_MAX_GLYPH_BYTES / per_column;
    if (columns == 0 || fseek(cur_str.fh, static_cast<long>(offset), SEEK_SET) != 0)
        return width;
    // A glyph cut short by the end of the file draws the columns it has.
    uint8_t glyph[FONT_MAX_GLYPH_BYTES];
    columns = static_cast<uint32_t>(fread(glyph, 1, columns * per_column, cur_str.fh)) / per_column;
    if (columns == 0)
        return width;
    // Set bits are plotted one by one (no window needed); LCD_DrawStop tells
    // the frame buffer that the screen changed.
    for (uint32_t col = 0; col < columns; col++) {
        const int32_t px = advance(x, col);
        if (px < 0 || px >= LCD_SCREEN_WIDTH)
            continue;
        const uint8_t *bits = &glyph[col * per_column];
        for (unsigned row = 0; row < cur_str.height; row++) {
            const int32_t py = y + static_cast<int32_t>(row);
            if (py >= 0 && py < LCD_SCREEN_HEIGHT && (bits[row / 8] & (1u << (row % 8))))
                LCD_DrawPixelXY(static_cast<unsigned>(px), static_cast<unsigned>(py), cur_str.color);
        }
    }
    LCD_DrawStop();
    return width;
}
}  // namespace

uint8_t FONT_GetFromString(const char *name)
{
    if (strchr(name, '/') || strchr(name, '\\'))
        return 0;
    char cut[FONT_NAME_LEN + 1];
    strlcpy(cut, name, sizeof(cut));
    for (int i = 0; i < NUM_FONT_SLOTS; i++) {
        if (FontNames[i][0] == '\0') {
            strlcpy(FontNames[i], cut, sizeof(FontNames[i]));
            return static_cast<uint8_t>(i + 1);
        }
        if (strcasecmp(FontNames[i], cut) == 0)
            return static_cast<uint8_t>(i + 1);
    }
    return 0;
}

uint8_t LCD_SetFont(unsigned int idx)
{
    const uint8_t previous = cur_str.font;
    if (idx == previous)
        return previous;
    close_font();
    if (idx == 0)
        return previous;
    if (idx > NUM_FONT_SLOTS || !open_font(static_cast<uint8_t>(idx)))
        open_font(previous);
    return previous;
}

uint8_t LCD_GetFont()
{
    return cur_str.font;
}

void LCD_SetFontColor(uint16_t color)
{
    cur_str.color = color;
}

void LCD_SetXY(int32_t x, int32_t y)
{
    cur_str.x_start = x;
    cur_str.x = x;
    cur_str.y = y;
}

// With no font open nothing is drawn.
void LCD_PrintCharXY(int32_t x, int32_t y, uint32_t c)
{
    draw_glyph(x, y, c);
}

void LCD_PrintChar(uint32_t c)
{
    if (!cur_str.fh)
        return;
    if (c == '\n') {
        cur_str.x = cur_str.x_start;
        cur_str.y += cur_str.height + 2;
        return;
    }
    cur_str.x = advance(cur_str.x, draw_glyph(cur_str.x, cur_str.y, c) + 1);
}

void LCD_PrintString(const char *str)
{
    while (*str) {
        uint32_t c;
        str = next_code_point(str, &c);
        LCD_PrintChar(c);
    }
}

void LCD_PrintStringXY(int32_t x, int32_t y, const char *str)
{
    LCD_SetXY(x, y);
    LCD_PrintString(str);
}

void LCD_GetCharDimensions(uint32_t c, uint16_t *width, uint16_t *height)
{
    const uint32_t w = glyph_width(c);
    *width = static_cast<uint16_t>(w > 0xFFFF ? 0xFFFF : w);
    *height = cur_str.height;
}

// Sizes beyond 16 bits are held at 0xFFFF.
void LCD_GetStringDimensions(const char *str, uint16_t *width, uint16_t *height)
{
    if (!cur_str.fh) {
        *width = 0;
        *height = 0;
        return;
    }
    uint64_t line = 0, widest = 0;
    uint32_t total = cur_str.height;
    while (*str) {
        uint32_t c;
        str = next_code_point(str, &c);
        if (c == '\n') {
            total += cur_str.height + 2u;
            line = 0;
            continue;
        }
        line += glyph_width(c) + 1;
        if (line > widest)
            widest = line;
    }
    *width = static_cast<uint16_t>(widest > 0xFFFF ? 0xFFFF : widest);
    *height = static_cast<uint16_t>(total > 0xFFFF ? 0xFFFF : total);
}

void LCD_ResetFonts()
{
    close_font();
    memset(FontNames, 0, sizeof(FontNames));
}

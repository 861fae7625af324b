// Text in ".fon" bitmap fonts: the font registry, the open font and the text
// position.  Each font file is read once, the first time it is selected, into
// a static store; from then on measuring and drawing text are memory reads.
// A font too large for what is left of the store is read glyph by glyph from
// its file instead (two reads per glyph).  The store belongs to the registry
// slot, so it lives as long as the slot: the transmitter never frees one.
//
// A font file holds the height byte, a range table of (first, last) code
// points ended by (0, 0), one 24-bit offset per character and one more that
// ends the last glyph, then the glyphs column by column, (height - 1) / 8 + 1
// bytes per column, bit 0 of the first byte being the top row.
#include <strings.h>

#include <climits>
#include <cstring>

#include "common/common.h"
#include "gui/lcd.h"

namespace {
struct FontRange {
    uint16_t first;
    uint16_t last;
};

// The shipped fonts take about 90 KiB together.
constexpr size_t FONT_STORE_BYTES = 256 * 1024;
uint8_t font_store[FONT_STORE_BYTES];
size_t font_store_used;

// Where a registered font lies in the store (size 0: not read yet, or too
// large and read from its file).
struct StoredFont {
    uint32_t at;
    uint32_t size;
    bool reported;  // its failure to open was told on the console
};
StoredFont stored[NUM_FONT_SLOTS];

struct TextState {
    uint8_t font;                          // 1-10, 0 = none open
    const uint8_t *bytes;                  // the font in the store, or null
    uint32_t size;                         // bytes of the font in the store
    int fd;                                // the font file when it is not in the store, else -1
    uint8_t height;                        // 0 when no font is open
    FontRange range[FONT_MAX_RANGES + 1];  // ended by (0, 0), which is kept
    uint32_t offsets;                      // position of the offset table
    int32_t x_start;                       // origin x: a newline returns here
    int32_t x, y;
    uint16_t color;
};
TextState cur_str = {0, nullptr, 0, -1, 0, {}, 0, 0, 0, 0, 0};

// Text is cut at this rectangle (x0, y0 inclusive, x1, y1 exclusive).
struct Clip {
    int32_t x0, y0, x1, y1;
};
constexpr Clip SCREEN_CLIP = {0, 0, LCD_SCREEN_WIDTH, LCD_SCREEN_HEIGHT};
Clip clip = SCREEN_CLIP;

// The ink of the text drawn since the clip was last set.
constexpr LcdTextInk NO_INK = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 0, 0};
LcdTextInk ink = NO_INK;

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

// Up to len bytes of the open font at offset, as a pointer into the store or
// into buf (read from the file); *got tells how many the font holds there.
const uint8_t *font_bytes(uint32_t offset, uint8_t *buf, size_t len, size_t *got)
{
    *got = 0;
    if (cur_str.bytes) {
        if (offset < cur_str.size)
            *got = len < cur_str.size - offset ? len : cur_str.size - offset;
        return cur_str.bytes + offset;
    }
    *got = FS_ReadAt(cur_str.fd, buf, len, offset);
    return buf;
}

// Reads the height and the range table of the font just made current.  A
// table of more than 20 ranges cannot be held, and the offsets that follow
// it could not be found without it, so such a font is refused.
bool read_font_head()
{
    uint8_t buf[4];
    size_t got;
    const uint8_t *p = font_bytes(0, buf, 1, &got);
    if (got != 1)
        return false;
    const uint8_t height = p[0];
    for (int n = 0; n <= FONT_MAX_RANGES; n++) {
        p = font_bytes(1 + 4u * n, buf, 4, &got);
        if (got != 4)
            return false;
        cur_str.range[n].first = read_u16(p);
        cur_str.range[n].last = read_u16(p + 2);
        if (cur_str.range[n].first == 0 && cur_str.range[n].last == 0) {
            cur_str.height = height;
            cur_str.offsets = 1 + 4u * (n + 1);
            return true;
        }
    }
    return false;
}

// Reads the whole file of an open descriptor into the free part of the
// store; false when it does not fit or cannot be read.
bool store_font(int fd, StoredFont *slot)
{
    const int64_t file_size = FS_RegularFileSize(fd);
    if (file_size <= 0 || static_cast<uint64_t>(file_size) > FONT_STORE_BYTES - font_store_used)
        return false;
    const size_t got = FS_ReadAt(fd, font_store + font_store_used, static_cast<size_t>(file_size), 0);
    if (got == 0)
        return false;
    slot->at = static_cast<uint32_t>(font_store_used);
    slot->size = static_cast<uint32_t>(got);
    return true;
}

void close_font()
{
    FS_CloseRead(cur_str.fd);
    cur_str.fd = -1;
    cur_str.bytes = nullptr;
    cur_str.size = 0;
    cur_str.font = 0;
    cur_str.height = 0;
    memset(cur_str.range, 0, sizeof(cur_str.range));
    cur_str.offsets = 0;
}

// Opens font idx: from the store when it was read before, else from
// media/<name>.fon, keeping it in the store when it fits.  A font that cannot
// be opened is told on the console once.
bool open_font(uint8_t idx)
{
    if (idx == 0 || idx > NUM_FONT_SLOTS || FontNames[idx - 1][0] == '\0')
        return false;
    StoredFont *slot = &stored[idx - 1];
    int fd = -1;
    bool fresh = false;
    if (slot->size == 0) {
        char path[32];
        tfp_snprintf(path, sizeof(path), "media/%s.fon", FontNames[idx - 1]);
        const char *why;
        fd = FS_OpenRead(path, &why);  // a regular file only
        if (fd < 0) {
            if (!slot->reported && why)
                printf("%s: cannot be read: %s\n", path, why);
            else if (!slot->reported)
                printf("%s: font missing\n", path);
            slot->reported = true;
            return false;
        }
        fresh = store_font(fd, slot);
        if (fresh) {
            FS_CloseRead(fd);
            fd = -1;
        }
    }
    if (slot->size) {
        cur_str.bytes = font_store + slot->at;
        cur_str.size = slot->size;
    }
    cur_str.fd = fd;
    if (!read_font_head()) {
        if (!slot->reported)
            printf("media/%s.fon: not a font\n", FontNames[idx - 1]);
        slot->reported = true;
        // A damaged font leaves the store as it was.
        if (fresh)
            slot->size = 0;
        close_font();
        return false;
    }
    if (fresh)
        font_store_used += slot->size;
    cur_str.font = idx;
    return true;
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

// Where the glyph of c lies in the font and how many bytes it has.  False
// when no font is open or the offset table cannot be read; offsets that run
// backwards give an empty glyph.
bool glyph_extent(uint32_t c, uint32_t *offset, uint32_t *length)
{
    if (!cur_str.font)
        return false;
    uint8_t buf[6];
    size_t got;
    const uint8_t *entry = font_bytes(cur_str.offsets + 3u * glyph_index(c), buf, 6, &got);
    if (got != 6)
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

// Draws the glyph of c at (x, y), cut at the clip rectangle, and returns
// its full width (0 without a font).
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
    if (columns == 0)
        return width;
    // A glyph cut short by the end of the file draws the columns it has.
    uint8_t buf[FONT_MAX_GLYPH_BYTES];
    size_t got;
    const uint8_t *glyph = font_bytes(offset, buf, columns * per_column, &got);
    columns = static_cast<uint32_t>(got / per_column);
    if (columns == 0)
        return width;
    // Set bits are plotted one by one (no window needed); LCD_DrawStop tells
    // the frame buffer that the screen changed.
    for (uint32_t col = 0; col < columns; col++) {
        const int32_t px = advance(x, col);
        const bool in_columns = px >= clip.x0 && px < clip.x1;
        const uint8_t *bits = &glyph[col * per_column];
        for (unsigned row = 0; row < cur_str.height; row++) {
            if (!(bits[row / 8] & (1u << (row % 8))))
                continue;
            const int32_t py = y + static_cast<int32_t>(row);
            ink.x0 = px < ink.x0 ? px : ink.x0;
            ink.x1 = px > ink.x1 ? px : ink.x1;
            ink.y0 = py < ink.y0 ? py : ink.y0;
            ink.y1 = py > ink.y1 ? py : ink.y1;
            ink.pixels++;
            if (in_columns && py >= clip.y0 && py < clip.y1)
                LCD_DrawPixelXY(static_cast<unsigned>(px), static_cast<unsigned>(py), cur_str.color);
            else
                ink.cut++;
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

const char *FONT_GetName(unsigned int idx)
{
    return idx >= 1 && idx <= NUM_FONT_SLOTS ? FontNames[idx - 1] : "";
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
    if (!cur_str.font)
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
    if (!cur_str.font) {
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

void LCD_SetTextClip(int32_t x, int32_t y, int32_t w, int32_t h)
{
    clip.x0 = x > 0 ? x : 0;
    clip.y0 = y > 0 ? y : 0;
    clip.x1 = x + w < LCD_SCREEN_WIDTH ? x + w : LCD_SCREEN_WIDTH;
    clip.y1 = y + h < LCD_SCREEN_HEIGHT ? y + h : LCD_SCREEN_HEIGHT;
    ink = NO_INK;
}

void LCD_ResetTextClip()
{
    clip = SCREEN_CLIP;
    ink = NO_INK;
}

const LcdTextInk &LCD_TextInk()
{
    return ink;
}

void LCD_ResetFonts()
{
    close_font();
    memset(FontNames, 0, sizeof(FontNames));
    memset(stored, 0, sizeof(stored));
    font_store_used = 0;
    clip = SCREEN_CLIP;
    ink = NO_INK;
}

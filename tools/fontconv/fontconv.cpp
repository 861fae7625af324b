// fontconv: renders an outline font with FreeType at one pixel size into the
// transmitter's ".fon" bitmap format, or dumps how a text comes out in that
// rendering, as a text grid, so tests can compare the transmitter's drawing
// with it.
//
//   fontconv --ttf FILE --height H --ppem P [--baseline B] [--tight]
//            [--autohint] [--ranges 1f-7e,a0-17f,...] --out FILE.fon
//   fontconv ... --dump TEXT           (UTF-8; '#' set, '.' clear)
//
// Layout of a glyph cell: H rows, the baseline at row B (default: the
// font's rounded ascender).  Columns run from min(0, left bearing) to
// max(advance - 1, ink's right edge), so text set one blank column apart
// keeps the font's own hinted advances; --tight cuts the columns to the ink
// instead (spaces keep their advance).  Code points the font lacks are drawn
// with its missing-glyph box, and the first range should start with one such
// code point (U+001F by default) because the transmitter draws every code
// point outside all ranges with the first glyph.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/lcd.h"
#include "tools/tool_version.h"

namespace {
struct Options {
    std::string ttf, out, dump;
    int height = 0, ppem = 0, baseline = -1;
    bool tight = false;
    bool autohint = false;  // FreeType's own hinter instead of the font's instructions
    std::string ranges =
        "1f-7e,a0-17f,384-3ce,401-45f,2013-2014,2018-201e,2022-2022,2026-2026,2030-2030,20ac-20ac,"
        "2122-2122,2190-2195,2212-2212,221e-221e,2264-2265,25b2-25bc";
};

struct Range {
    uint32_t first, last;
};

// One glyph as it goes into the file: width columns of height rows.
struct Cell {
    int width = 0;
    std::vector<uint8_t> pixels;  // row-major, width x height
    int clipped = 0;              // ink rows that fell outside the cell
    bool vanished = false;        // an outline with points rendered no pixel
};

constexpr char USAGE[] =
    "usage: fontconv --ttf FILE --height H --ppem P [--baseline B] [--tight] [--autohint] [--ranges LIST]\n"
    "                (--out FILE.fon | --dump TEXT)\n"
    "Exit status: 0 done, 1 the font cannot be read or rendered or the output written, 2 bad arguments.\n";

// A bad command line: exit status 2.
[[noreturn]] void usage(const char *why)
{
    fprintf(stderr, "fontconv: %s\n", why);
    fputs(USAGE, stderr);
    exit(2);
}

// The font or the output failed: exit status 1.
[[noreturn]] void fail(const std::string &why)
{
    fprintf(stderr, "fontconv: %s\n", why.c_str());
    exit(1);
}

std::vector<Range> parse_ranges(const std::string &list)
{
    std::vector<Range> ranges;
    size_t pos = 0;
    while (pos < list.size()) {
        size_t comma = list.find(',', pos);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string item = list.substr(pos, comma - pos);
        char *end;
        Range r;
        r.first = static_cast<uint32_t>(strtoul(item.c_str(), &end, 16));
        r.last = *end == '-' ? static_cast<uint32_t>(strtoul(end + 1, &end, 16)) : r.first;
        if (*end || r.last < r.first || r.last > 0xFFFF || (r.first == 0 && r.last == 0))
            usage(("bad range '" + item + "'").c_str());
        ranges.push_back(r);
        pos = comma + 1;
    }
    if (ranges.empty() || ranges.size() > FONT_MAX_RANGES)
        usage(("between 1 and " + std::to_string(FONT_MAX_RANGES) + " ranges are needed").c_str());
    return ranges;
}

class Renderer {
  public:
    explicit Renderer(const Options &o) : opt(o)
    {
        if (FT_Init_FreeType(&lib) || FT_New_Face(lib, o.ttf.c_str(), 0, &face))
            fail("cannot open font " + o.ttf);
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(o.ppem)))
            fail("the font has no such size");
        baseline = o.baseline >= 0 ? o.baseline : static_cast<int>((face->size->metrics.ascender + 32) >> 6);
    }
    ~Renderer()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }

    // Renders c hinted for a one-bit target and lays it into a cell.
    Cell render(uint32_t c) const
    {
        FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
        if (opt.autohint)
            flags |= FT_LOAD_FORCE_AUTOHINT;
        if (FT_Load_Char(face, c, flags))
            fail("FreeType cannot render a glyph");
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap &bm = g->bitmap;
        const int left = g->bitmap_left;
        const int ink_w = static_cast<int>(bm.width);
        const int advance = static_cast<int>((g->advance.x + 32) >> 6);
        int lo, hi;
        if (opt.tight && ink_w > 0) {
            lo = left;
            hi = left + ink_w;
        } else {
            lo = left < 0 ? left : 0;
            hi = advance - 1 > left + ink_w ? advance - 1 : left + ink_w;
            if (ink_w == 0)
                lo = 0;
        }
        Cell cell;
        cell.width = hi > lo ? hi - lo : 0;
        cell.pixels.assign(static_cast<size_t>(cell.width) * opt.height, 0);
        int inked = 0;
        for (unsigned r = 0; r < bm.rows; r++) {
            const int row = baseline - g->bitmap_top + static_cast<int>(r);
            for (unsigned col = 0; col < bm.width; col++) {
                const uint8_t *line = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
                if (!(line[col / 8] & (0x80 >> (col % 8))))
                    continue;
                const int x = left - lo + static_cast<int>(col);
                if (row < 0 || row >= opt.height) {
                    cell.clipped++;
                    continue;
                }
                cell.pixels[static_cast<size_t>(row) * cell.width + x] = 1;
                inked++;
            }
        }
        cell.vanished = inked == 0 && g->outline.n_points > 0;
        return cell;
    }

    int baseline_row() const { return baseline; }

  private:
    const Options &opt;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    int baseline = 0;
};

void put_u24(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
    out.push_back((v >> 16) & 0xFF);
}

// A glyph's columns, each as per_column bytes of eight rows (the top row in
// the lowest bit of the first byte).
void put_columns(std::vector<uint8_t> &glyphs, const Cell &cell, int height, int per_column)
{
    for (int x = 0; x < cell.width; x++)
        for (int b = 0; b < per_column; b++) {
            uint8_t byte = 0;
            for (int k = 0; k < 8; k++) {
                const int row = 8 * b + k;
                if (row < height && cell.pixels[static_cast<size_t>(row) * cell.width + x])
                    byte |= 1 << k;
            }
            glyphs.push_back(byte);
        }
}

int write_font(const Options &opt, const Renderer &ren)
{
    const std::vector<Range> ranges = parse_ranges(opt.ranges);
    const int per_column = (opt.height - 1) / 8 + 1;
    std::vector<uint8_t> head, glyphs;
    head.push_back(static_cast<uint8_t>(opt.height));
    size_t count = 0;
    for (const Range &r : ranges) {
        head.push_back(r.first & 0xFF);
        head.push_back(r.first >> 8);
        head.push_back(r.last & 0xFF);
        head.push_back(r.last >> 8);
        count += r.last - r.first + 1;
    }
    head.insert(head.end(), 4, 0);
    const size_t data_start = head.size() + 3 * (count + 1);
    int clipped = 0, too_wide = 0;
    for (const Range &r : ranges) {
        for (uint32_t c = r.first; c <= r.last; c++) {
            put_u24(head, static_cast<uint32_t>(data_start + glyphs.size()));
            const Cell cell = ren.render(c);
            clipped += cell.clipped;
            if (cell.vanished)
                fprintf(stderr, "fontconv: U+%04X renders no pixel at this size\n", c);
            if (cell.clipped)
                fprintf(stderr, "fontconv: U+%04X loses %d pixels outside the cell\n", c, cell.clipped);
            // The transmitter draws at most FONT_MAX_GLYPH_BYTES bytes of a glyph.
            too_wide += cell.width * per_column > FONT_MAX_GLYPH_BYTES;
            put_columns(glyphs, cell, opt.height, per_column);
        }
    }
    put_u24(head, static_cast<uint32_t>(data_start + glyphs.size()));
    if (data_start + glyphs.size() > 0xFFFFFF)
        fail("the font does not fit 24-bit offsets");
    FILE *f = fopen(opt.out.c_str(), "wb");
    if (!f || fwrite(head.data(), 1, head.size(), f) != head.size() ||
        fwrite(glyphs.data(), 1, glyphs.size(), f) != glyphs.size() || fclose(f) != 0) {
        fprintf(stderr, "fontconv: cannot write %s\n", opt.out.c_str());
        return 1;
    }
    printf(
        "%s: %zu glyphs, %zu bytes, baseline at row %d, %d ink pixels outside the %d-pixel cell, %d glyphs over "
        "%d bytes\n",
        opt.out.c_str(), count, head.size() + glyphs.size(), ren.baseline_row(), clipped, opt.height, too_wide,
        FONT_MAX_GLYPH_BYTES);
    return 0;
}

// Decodes UTF-8 as the transmitter does for well-formed text.
std::vector<uint32_t> decode(const std::string &s)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const uint8_t c = static_cast<uint8_t>(s[i]);
        int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        uint32_t v = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len && i + k < s.size(); k++)
            v = (v << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
        out.push_back(v);
        i += static_cast<size_t>(len);
    }
    return out;
}

// One line of text as it comes out: cells one blank column apart.  Code
// points outside the ranges are rendered as the first range's first one.
int dump_text(const Options &opt, const Renderer &ren)
{
    const std::vector<Range> ranges = parse_ranges(opt.ranges);
    std::vector<std::string> rows(static_cast<size_t>(opt.height));
    for (uint32_t c : decode(opt.dump)) {
        bool covered = false;
        for (const Range &r : ranges)
            covered = covered || (c >= r.first && c <= r.last);
        const Cell cell = ren.render(covered ? c : ranges[0].first);
        for (int y = 0; y < opt.height; y++) {
            for (int x = 0; x < cell.width; x++)
                rows[y] += cell.pixels[static_cast<size_t>(y) * cell.width + x] ? '#' : '.';
            rows[y] += '.';
        }
    }
    for (const std::string &r : rows)
        printf("%s\n", r.c_str());
    return 0;
}
}  // namespace

int main(int argc, char **argv)
{
    if (TOOL_Version(argc, argv, "fontconv"))
        return 0;
    Options opt;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(("missing value of " + a).c_str());
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            fputs(USAGE, stdout);
            return 0;
        }
        if (a == "--ttf")
            opt.ttf = value();
        else if (a == "--out")
            opt.out = value();
        else if (a == "--dump")
            opt.dump = value();
        else if (a == "--height")
            opt.height = atoi(value().c_str());
        else if (a == "--ppem")
            opt.ppem = atoi(value().c_str());
        else if (a == "--baseline")
            opt.baseline = atoi(value().c_str());
        else if (a == "--ranges")
            opt.ranges = value();
        else if (a == "--tight")
            opt.tight = true;
        else if (a == "--autohint")
            opt.autohint = true;
        else
            usage(("unknown argument " + a).c_str());
    }
    if (opt.ttf.empty() || opt.height < 1 || opt.height > 32 || opt.ppem < 1 || (opt.out.empty() == opt.dump.empty()))
        usage("--ttf, --height (1-32), --ppem and one of --out or --dump are needed");
    Renderer ren(opt);
    return opt.out.empty() ? dump_text(opt, ren) : write_font(opt, ren);
}

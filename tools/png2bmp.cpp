// png2bmp: turns a PNG into one of the transmitter's 16-bit BMP layouts, or a
// black-and-white PNG into a run-length picture compiled into the program.
//
//   png2bmp [--argb1555] [--matte RRGGBB] [--dither] IN.png OUT.bmp
//   png2bmp --rle NAME [--source DRAWING] IN.png OUT.cpp
//
// RGB565 (the default) composes the picture over the matte colour (black
// unless given).  ARGB1555 keeps pixels of at least half opacity, composed
// over the matte when one is given (so edges blend into the background the
// picture will stand on), and makes the others holes.  --dither spreads the
// rounding to 5 and 6 bits with a 4 x 4 ordered pattern, which keeps smooth
// gradients free of bands.  Both layouts are written with compression 3,
// explicit masks and a version-4 info header, bottom-up rows padded to four
// bytes.
//
// Run-length output: rows top to bottom, each byte a run of 1-127 pixels,
// bit 7 set for white (luminance of at least one half) and clear for black.
// The file's comment names DRAWING (default: IN.png) as the one to edit.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/tool_version.h"

namespace {
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

constexpr char USAGE[] =
    "usage: png2bmp [--argb1555] [--matte RRGGBB] [--dither] IN.png OUT.bmp\n"
    "       png2bmp --rle NAME [--source DRAWING] IN.png OUT.cpp\n"
    "Exit status: 0 done, 1 a file cannot be read or written, 2 bad arguments.\n";

// A file failed: exit status 1.
[[noreturn]] void fail(const std::string &why)
{
    fprintf(stderr, "png2bmp: %s\n", why.c_str());
    exit(1);
}

// A bad command line: exit status 2.
[[noreturn]] void usage_error(const std::string &why)
{
    fprintf(stderr, "png2bmp: %s\n%s", why.c_str(), USAGE);
    exit(2);
}

Picture read_png(const char *path)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        fail(std::string("cannot read ") + path + ": " + image.message);
    image.format = PNG_FORMAT_RGBA;
    Picture pic;
    pic.width = image.width;
    pic.height = image.height;
    pic.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pic.rgba.data(), 0, nullptr))
        fail(std::string("cannot decode ") + path + ": " + image.message);
    return pic;
}

// The threshold of the 4 x 4 ordered pattern at (x, y), in 1/16 steps.
int bayer(uint32_t x, uint32_t y)
{
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return m[y & 3][x & 3];
}

// An 8-bit level cut to bits bits, optionally dithered.
unsigned quantise(int level, int bits, int threshold16)
{
    const int steps = (1 << bits) - 1;
    // Without dithering threshold16 is 8: plain rounding.
    int q = (level * steps * 16 + threshold16 * 255) / (255 * 16);
    if (q > steps)
        q = steps;
    return static_cast<unsigned>(q);
}

void put16(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void put32(std::vector<uint8_t> &out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

int write_bmp(const Picture &pic, const char *path, bool argb, bool dither, const int matte[3], bool matte_given)
{
    const bool compose = matte_given || !argb;
    const uint32_t row_bytes = (2 * pic.width + 3) & ~3u;
    const uint32_t data_offset = 14 + 108;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, data_offset + row_bytes * pic.height);
    put32(out, 0);
    put32(out, data_offset);
    put32(out, 108);  // version-4 info header
    put32(out, pic.width);
    put32(out, pic.height);  // positive: bottom-up rows
    put16(out, 1);           // planes
    put16(out, 16);          // bits per pixel
    put32(out, 3);           // bit fields
    put32(out, row_bytes * pic.height);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    if (argb) {
        put32(out, 0x7C00);
        put32(out, 0x03E0);
        put32(out, 0x001F);
        put32(out, 0x8000);
    } else {
        put32(out, 0xF800);
        put32(out, 0x07E0);
        put32(out, 0x001F);
        put32(out, 0);
    }
    put32(out, 0x73524742);  // colour space "sRGB"
    out.insert(out.end(), 36 + 12, 0);
    for (uint32_t r = 0; r < pic.height; r++) {
        const uint32_t y = pic.height - 1 - r;
        for (uint32_t x = 0; x < pic.width; x++) {
            const uint8_t *p = &pic.rgba[(static_cast<size_t>(y) * pic.width + x) * 4];
            const int a = p[3];
            const int t = dither ? bayer(x, y) : 8;
            int c[3];
            for (int k = 0; k < 3; k++)
                c[k] = compose ? (p[k] * a + matte[k] * (255 - a) + 127) / 255 : p[k];
            uint32_t v;
            if (argb) {
                v = a >= 128
                        ? 0x8000 | (quantise(c[0], 5, t) << 10) | (quantise(c[1], 5, t) << 5) | quantise(c[2], 5, t)
                        : 0;
            } else {
                v = (quantise(c[0], 5, t) << 11) | (quantise(c[1], 6, t) << 5) | quantise(c[2], 5, t);
            }
            put16(out, v);
        }
        if (pic.width & 1)
            put16(out, 0);
    }
    FILE *f = fopen(path, "wb");
    if (!f || fwrite(out.data(), 1, out.size(), f) != out.size() || fclose(f) != 0)
        fail(std::string("cannot write ") + path);
    return 0;
}

int write_rle(const Picture &pic, const char *name, const char *path, const char *source)
{
    std::vector<uint8_t> runs;
    for (uint32_t y = 0; y < pic.height; y++) {
        uint32_t x = 0;
        while (x < pic.width) {
            auto white = [&](uint32_t at) {
                const uint8_t *p = &pic.rgba[(static_cast<size_t>(y) * pic.width + at) * 4];
                return (p[0] * 30 + p[1] * 59 + p[2] * 11) * p[3] >= 100 * 128 * 255;
            };
            const bool w = white(x);
            uint32_t n = 1;
            while (x + n < pic.width && n < 127 && white(x + n) == w)
                n++;
            runs.push_back(static_cast<uint8_t>((w ? 0x80 : 0) | n));
            x += n;
        }
    }
    FILE *f = fopen(path, "w");
    if (!f)
        fail(std::string("cannot write ") + path);
    fprintf(f,
            "// The %s picture (%u x %u) as runs: each byte is (byte & 0x7F) pixels,\n"
            "// white when bit 7 is set.  Made by tools/media/regenerate.sh from\n"
            "// %s; edit that drawing, not this file.\n"
            "#include \"gui/lcd.h\"\n\n"
            "// clang-format off\n"
            "const uint8_t %s[] = {",
            name, pic.width, pic.height, source, name);
    for (size_t i = 0; i < runs.size(); i++)
        fprintf(f, "%s0x%02x,", i % 12 ? " " : "\n    ", runs[i]);
    fprintf(f, "\n};\nconst int %s_len = sizeof(%s);\n// clang-format on\n", name, name);
    if (fclose(f) != 0)
        fail(std::string("cannot write ") + path);
    return 0;
}
}  // namespace

int main(int argc, char **argv)
{
    if (TOOL_Version(argc, argv, "png2bmp"))
        return 0;
    bool argb = false, dither = false;
    int matte[3] = {0, 0, 0};
    bool matte_given = false;
    const char *rle = nullptr;
    const char *source_name = nullptr;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        const std::string a = argv[i];
        if ((a == "--matte" || a == "--rle" || a == "--source") && i + 1 >= argc)
            usage_error("option " + a + " needs a value");
        if (a == "--help" || a == "-h") {
            fputs(USAGE, stdout);
            return 0;
        } else if (a == "--argb1555") {
            argb = true;
        } else if (a == "--dither") {
            dither = true;
        } else if (a == "--matte") {
            const unsigned long v = strtoul(argv[++i], nullptr, 16);
            matte[0] = static_cast<int>((v >> 16) & 0xFF);
            matte[1] = static_cast<int>((v >> 8) & 0xFF);
            matte[2] = static_cast<int>(v & 0xFF);
            matte_given = true;
        } else if (a == "--rle") {
            rle = argv[++i];
        } else if (a == "--source") {
            source_name = argv[++i];
        } else {
            usage_error("unknown option " + a);
        }
    }
    if (argc - i != 2)
        usage_error("an input and an output file are needed");
    const Picture pic = read_png(argv[i]);
    if (rle)
        return write_rle(pic, rle, argv[i + 1], source_name ? source_name : argv[i]);
    return write_bmp(pic, argv[i + 1], argb, dither, matte, matte_given);
}

// The one PNG writer (libpng).
#include "emu/png_file.h"

#include <png.h>

#include <vector>

namespace {
// row(y, buffer) fills one row of 3 * w bytes.
template <typename RowFn>
bool write_png(FILE *f, int w, int h, RowFn row)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Built before setjmp so that an error jump back to it does not skip the vector's destructor.
    std::vector<png_byte> buffer(3 * static_cast<size_t>(w));
    // With no error handlers given, libpng reports a failure by jumping back here, so an error in
    // any later call ends in this cleanup and false. The null tests come first because png_jmpbuf
    // needs a valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; y++)
        png_write_row(png, row(y, buffer.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

bool PNG_WriteRgb888(FILE *f, int w, int h, const uint8_t *rgb)
{
    // Rows are handed out straight from the caller's picture, leaving the buffer unused; the cast
    // makes the offset size_t arithmetic, so a large picture does not overflow int.
    return write_png(f, w, h, [&](int y, png_byte *) { return rgb + static_cast<size_t>(y) * w * 3; });
}

bool PNG_WriteRgb565(FILE *f, int w, int h, const uint16_t *px)
{
    return write_png(f, w, h, [&](int y, png_byte *row) {
        const uint16_t *in = px + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; x++) {
            // Pure green 0x07E0 gives 0, 0xFC, 0; white 0xFFFF gives 0xF8, 0xFC, 0xF8.
            row[3 * x] = static_cast<png_byte>((in[x] >> 8) & 0xF8);
            row[3 * x + 1] = static_cast<png_byte>((in[x] >> 3) & 0xFC);
            row[3 * x + 2] = static_cast<png_byte>((in[x] << 3) & 0xF8);
        }
        return row;
    });
}

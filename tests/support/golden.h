// Golden pictures: a drawing built from rectangles of the screen, compared
// pixel for pixel with a PNG kept in tests/golden.  QOVI_UPDATE_GOLDEN=1
// rewrites the pictures (look at them before committing); a mismatch leaves
// the drawing in <build>/golden-actual for comparison.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "emu/png_file.h"

namespace golden {
struct Picture {
    int w = 0, h = 0;
    std::vector<uint16_t> px;  // RGB565, row by row
};

inline bool write_png(const std::string &path, const Picture &p)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = PNG_WriteRgb565(f, p.w, p.h, p.px.data());
    return fclose(f) == 0 && written;
}

inline bool read_png(const std::string &path, Picture *p)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return false;
    p->w = static_cast<int>(image.width);
    p->h = static_cast<int>(image.height);
    p->px.resize(p->w * p->h);
    for (size_t i = 0; i < p->px.size(); i++)
        p->px[i] =
            static_cast<uint16_t>(((rgb[3 * i] >> 3) << 11) | ((rgb[3 * i + 1] >> 2) << 5) | (rgb[3 * i + 2] >> 3));
    return true;
}

// Rows of the screen appended below each other, then compared as one picture.
class Shot {
  public:
    template <typename ScreenFn>
    void grab(ScreenFn screen, int x, int y, int w, int h)
    {
        if (pic.w == 0)
            pic.w = w;
        ASSERT_EQ(pic.w, w);
        const std::vector<uint16_t> rows = screen(x, y, w, h);
        pic.px.insert(pic.px.end(), rows.begin(), rows.end());
        pic.h += h;
    }
    void expect(const std::string &name)
    {
        const std::string path = QOVI_SOURCE_DIR "/tests/golden/" + name + ".png";
        if (getenv("QOVI_UPDATE_GOLDEN")) {
            ASSERT_TRUE(write_png(path, pic)) << path;
            return;
        }
        Picture want;
        ASSERT_TRUE(read_png(path, &want)) << path << " (QOVI_UPDATE_GOLDEN=1 writes it)";
        ASSERT_EQ(want.w, pic.w);
        ASSERT_EQ(want.h, pic.h);
        int wrong = 0, first = -1;
        for (size_t i = 0; i < want.px.size(); i++)
            if (want.px[i] != pic.px[i] && wrong++ == 0)
                first = static_cast<int>(i);
        if (wrong) {
            const std::string dir = QOVI_BINARY_DIR "/golden-actual";
            std::filesystem::create_directories(dir);
            write_png(dir + "/" + name + ".png", pic);
            ADD_FAILURE() << wrong << " pixels differ from " << path << ", the first at " << first % pic.w << ","
                          << first / pic.w << "; the drawing is in " << dir;
        }
    }

  private:
    Picture pic;
};
}  // namespace golden

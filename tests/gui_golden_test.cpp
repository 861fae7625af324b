// Drawings that are the behaviour, compared pixel for pixel with pictures
// kept in tests/golden: a text selector in its three touch states, a bar
// graph of each direction, a dialog and the keyboard, in the shipped theme.
// After an intended change of the look, QOVI_UPDATE_GOLDEN=1 rewrites them
// (look at them before committing); a mismatch leaves the drawing in
// <build>/golden-actual for comparison.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "gui_fixture.h"

namespace {
struct Picture {
    int w = 0, h = 0;
    std::vector<uint16_t> px;  // RGB565, row by row
};

bool write_png(const std::string &path, const Picture &p)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, p.w, p.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(3 * p.w);
    for (int y = 0; y < p.h; y++) {
        for (int x = 0; x < p.w; x++) {
            const uint16_t c = p.px[y * p.w + x];
            row[3 * x] = static_cast<png_byte>((c >> 8) & 0xF8);
            row[3 * x + 1] = static_cast<png_byte>((c >> 3) & 0xFC);
            row[3 * x + 2] = static_cast<png_byte>((c << 3) & 0xF8);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0;
}

bool read_png(const std::string &path, Picture *p)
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

class GuiGolden : public GuiTest {
  protected:
    // Appends a rectangle of the screen below the picture built so far.
    void grab(int x, int y, int w, int h)
    {
        if (shot.w == 0)
            shot.w = w;
        ASSERT_EQ(shot.w, w);
        const auto rows = screen(x, y, w, h);
        shot.px.insert(shot.px.end(), rows.begin(), rows.end());
        shot.h += h;
    }
    void expect_golden(const std::string &name)
    {
        const std::string path = QOVI_SOURCE_DIR "/tests/golden/" + name + ".png";
        if (getenv("QOVI_UPDATE_GOLDEN")) {
            ASSERT_TRUE(write_png(path, shot)) << path;
            return;
        }
        Picture want;
        ASSERT_TRUE(read_png(path, &want)) << path << " (QOVI_UPDATE_GOLDEN=1 writes it)";
        ASSERT_EQ(want.w, shot.w);
        ASSERT_EQ(want.h, shot.h);
        int wrong = 0, first = -1;
        for (size_t i = 0; i < want.px.size(); i++)
            if (want.px[i] != shot.px[i] && wrong++ == 0)
                first = static_cast<int>(i);
        if (wrong) {
            const std::string dir = QOVI_BINARY_DIR "/golden-actual";
            std::filesystem::create_directories(dir);
            write_png(dir + "/" + name + ".png", shot);
            ADD_FAILURE() << wrong << " pixels differ from " << path << ", the first at " << first % shot.w << ","
                          << first / shot.w << "; the drawing is in " << dir;
        }
    }
    Picture shot;
};

const char *value_text(GuiObject *, int8_t, void *)
{
    return "42";
}

TEST_F(GuiGolden, TextSelectorIdleLeftHeldRightHeld)
{
    static GuiTextSelect sel;
    GUI_CreateTextSelect(&sel, 40, 60, TEXTSELECT_128, nullptr, value_text, nullptr);
    GUI_RefreshScreen();
    grab(40, 60, 128, 16);
    touch(44, 68);
    GUI_RefreshScreen();
    grab(40, 60, 128, 16);
    release_touch();
    touch(164, 68);
    GUI_RefreshScreen();
    grab(40, 60, 128, 16);
    release_touch();
    expect_golden("textsel_states");
}

int32_t fixed_value(void *data)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
}

TEST_F(GuiGolden, BarGraphOfEachDirection)
{
    static GuiBarGraph bars[5];
    const struct {
        int x, y, w, h;
        BarGraphDirection dir;
        int value;
    } graphs[] = {
        {10, 40, 100, 12, BAR_HORIZONTAL, 40},     {10, 60, 100, 12, TRIM_HORIZONTAL, 30},
        {10, 80, 100, 12, TRIM_INVHORIZONTAL, 30}, {130, 40, 12, 60, BAR_VERTICAL, -50},
        {150, 40, 12, 60, TRIM_VERTICAL, -60},
    };
    for (int i = 0; i < 5; i++)
        GUI_CreateBarGraph(&bars[i], graphs[i].x, graphs[i].y, graphs[i].w, graphs[i].h, -100, 100, graphs[i].dir,
                           fixed_value, reinterpret_cast<void *>(static_cast<intptr_t>(graphs[i].value)));
    GUI_RefreshScreen();
    grab(10, 40, 152, 60);
    expect_golden("bargraphs");
}

TEST_F(GuiGolden, OkCancelDialogOverAPage)
{
    static GuiLabel title;
    static GuiDialog dialog;
    GUI_CreateLabel(&title, 40, 10, nullptr, &TITLE_FONT, "Model setup");
    GUI_CreateDialog(&dialog, 10, 42, 300, 188, "Standard Mixer", nullptr, nullptr, DIALOG_OKCANCEL,
                     const_cast<char *>("Model needs to be reset\nin order to switch to the standard mixer"));
    GUI_RefreshScreen();
    grab(0, 0, LCD_SCREEN_WIDTH, LCD_SCREEN_HEIGHT);
    expect_golden("dialog");
}

TEST_F(GuiGolden, KeyboardLettersWithTheSecondKeyHighlighted)
{
    static char text[16] = "Cessna";
    static GuiKeyboard kb;
    GUI_CreateKeyboard(&kb, KEYBOARD_ALPHA, text, 15, nullptr, nullptr);
    GUI_RefreshScreen();
    key(BUT_RIGHT);
    GUI_RefreshScreen();
    grab(0, 0, LCD_SCREEN_WIDTH, LCD_SCREEN_HEIGHT);
    expect_golden("keyboard");
}
}  // namespace

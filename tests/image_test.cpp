// BMP drawing: pictures written by an independent encoder (ImageMagick) are
// drawn and compared pixel by pixel with their source, whole, as windows of
// a sheet and with transparent holes; hand-made files cover the layouts it
// does not write and the files that must draw nothing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lcd_fixture.h"

namespace {
// A source picture: 8-bit RGBA, with channel levels that stand for exact 5-
// or 6-bit values, and the RGB565 value each pixel must show.
struct Rgba {
    uint8_t r, g, b, a;
    uint16_t want;
};
struct Picture {
    int w, h;
    std::vector<Rgba> px;
    const Rgba &at(int x, int y) const { return px[y * w + x]; }
};

// The smallest 8-bit level that scales back to v of bits bits, so that an
// encoder that rounds and one that truncates both find v.
uint8_t widen(int v, int bits)
{
    const int top = (1 << bits) - 1;
    return static_cast<uint8_t>((v * 255 + top - 1) / top);
}

// A picture with distinct colours in every pixel (within 32 x 32) and, when
// hole(x, y) says so, fully transparent pixels.  Green has 6 bits for RGB565
// pictures and 5 for ARGB1555 ones, which show it as the upper 5 of 6.
template <typename Hole>
Picture make_picture(int w, int h, bool argb, Hole hole)
{
    Picture p{w, h, {}};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int r = (x * 7 + y) & 31, b = (x + y * 3 + 11) & 31;
            const int g = argb ? (y * 5 + x + 3) & 31 : (y * 5 + x * 9 + 3) & 63;
            const uint16_t want = static_cast<uint16_t>((r << 11) | ((argb ? g << 1 : g) << 5) | b);
            p.px.push_back(
                {widen(r, 5), widen(g, argb ? 5 : 6), widen(b, 5), static_cast<uint8_t>(hole(x, y) ? 0 : 255), want});
        }
    return p;
}
Picture make_picture(int w, int h)
{
    return make_picture(w, h, false, [](int, int) { return false; });
}

// Writes the picture as PAM and lets ImageMagick encode it as a BMP of the
// given subtype; the full path is used because another "convert" may come
// first on the PATH.
void encode(const Picture &p, const std::string &bmp, const char *subtype)
{
    std::string pam = "P7\nWIDTH " + std::to_string(p.w) + "\nHEIGHT " + std::to_string(p.h) +
                      "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (const Rgba &c : p.px)
        pam +=
            std::string{static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b), static_cast<char>(c.a)};
    TEST_WriteFile(bmp + ".pam", pam);
    // Without an alpha channel in the source ImageMagick would write 32 bits.
    const std::string alpha = std::string(subtype) == "ARGB1555" ? "" : " -alpha off";
    const std::string cmd =
        "/usr/bin/convert '" + bmp + ".pam'" + alpha + " -define bmp:subtype=" + subtype + " '" + bmp + "'";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
}

// A hand-made 16-bit BMP: rows of pixel values given top row first.
struct RawBmp {
    int w, h;
    std::vector<uint16_t> px;  // top row first
    uint16_t planes = 1, bpp = 16;
    uint32_t compression = 3;
    uint32_t masks[4] = {0xF800, 0x07E0, 0x001F, 0};
    bool top_down = false;
    uint32_t data_offset = 70;  // as declared in the header; the pixels follow it at 70
    size_t cut = SIZE_MAX;      // truncate the file to this many bytes
    uint32_t header_width = 0;  // declared instead of w when not 0
};

void put(std::string &s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string bmp_bytes(const RawBmp &b)
{
    std::string s = "BM";
    const int row = (2 * b.w + 3) & ~3;
    put(s, 70 + row * b.h, 4);
    put(s, 0, 4);
    put(s, b.data_offset, 4);
    put(s, 56, 4);
    put(s, b.header_width ? b.header_width : static_cast<uint32_t>(b.w), 4);
    put(s, static_cast<uint32_t>(b.top_down ? -b.h : b.h), 4);
    put(s, b.planes, 2);
    put(s, b.bpp, 2);
    put(s, b.compression, 4);
    put(s, static_cast<uint32_t>(row * b.h), 4);
    s.append(16, '\0');  // resolution and palette fields
    for (uint32_t m : b.masks)
        put(s, m, 4);
    s.resize(70, '\0');
    for (int r = 0; r < b.h; r++) {
        const int y = b.top_down ? r : b.h - 1 - r;
        for (int x = 0; x < b.w; x++)
            put(s, b.px[y * b.w + x], 2);
        if (b.w & 1)
            put(s, 0, 2);
    }
    if (b.cut < s.size())
        s.resize(b.cut);
    return s;
}

RawBmp raw_picture(int w, int h)
{
    RawBmp b{w, h, {}};
    for (int i = 0; i < w * h; i++)
        b.px.push_back(static_cast<uint16_t>(0x1234 + 0x0101 * i));
    return b;
}
}  // namespace

class ImageTest : public LcdTest {
  protected:
    // Every pixel of the screen: the window (x_off, y_off, w, h) of the
    // picture at (sx, sy), the backdrop elsewhere and in the holes.
    void expect_drawn(const Picture &p, int sx, int sy, int x_off, int y_off, int w, int h)
    {
        int wrong = 0;
        for (int y = 0; y < LCD_SCREEN_HEIGHT; y++)
            for (int x = 0; x < LCD_SCREEN_WIDTH; x++) {
                uint16_t want = lcd_backdrop(x, y);
                if (x >= sx && x < sx + w && y >= sy && y < sy + h) {
                    const Rgba &c = p.at(x - sx + x_off, y - sy + y_off);
                    if (c.a)
                        want = c.want;
                }
                if (px(x, y) != want && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << px(x, y) << ", not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(ImageTest, Rgb565PicturesOfOddAndEvenWidthDrawExactly)
{
    for (int w : {13, 14, 1}) {
        fill_backdrop();
        const Picture p = make_picture(w, 9);
        encode(p, "media/p.bmp", "RGB565");
        LCD_DrawImageFromFile(21, 17, "media/p.bmp");
        SCOPED_TRACE(w);
        expect_drawn(p, 21, 17, 0, 0, w, 9);
        uint16_t iw = 0, ih = 0;
        EXPECT_TRUE(LCD_ImageDimensions("media/p.bmp", &iw, &ih));
        EXPECT_EQ(iw, w);
        EXPECT_EQ(ih, 9);
        EXPECT_FALSE(LCD_ImageIsTransparent("media/p.bmp"));
    }
}

TEST_F(ImageTest, WindowsOfAnOddWidthSheetStartOnTheirPixel)
{
    const Picture p = make_picture(27, 20);
    encode(p, "media/sheet.bmp", "RGB565");
    struct Case {
        int x_off, y_off, w, h;
    };
    for (const Case c : {Case{0, 0, 9, 10}, Case{9, 10, 9, 10}, Case{18, 0, 9, 20}, Case{26, 19, 1, 1},
                         Case{0, 3, -1, 4}, Case{2, 0, 25, -1}}) {
        fill_backdrop();
        LCD_DrawWindowedImageFromFile(40, 30, "media/sheet.bmp", c.w, c.h, c.x_off, c.y_off);
        SCOPED_TRACE(testing::Message() << c.x_off << "," << c.y_off << " " << c.w << "x" << c.h);
        // A negative size takes the picture's full size, offsets and all.
        expect_drawn(p, 40, 30, c.x_off, c.y_off, c.w < 0 ? 27 : c.w, c.h < 0 ? 20 : c.h);
    }
}

TEST_F(ImageTest, WindowsReachingPastThePictureDrawNothing)
{
    const Picture p = make_picture(16, 8);
    encode(p, "media/sheet.bmp", "RGB565");
    LCD_DrawWindowedImageFromFile(0, 0, "media/sheet.bmp", 16, 8, 1, 0);
    LCD_DrawWindowedImageFromFile(0, 0, "media/sheet.bmp", 8, 8, 0, 1);
    LCD_DrawWindowedImageFromFile(0, 0, "media/sheet.bmp", 4, -1, 0, 5);
    // A negative size is the picture's full size, so any offset overreaches.
    LCD_DrawWindowedImageFromFile(0, 0, "media/sheet.bmp", -1, 4, 1, 0);
    EXPECT_TRUE(changed_pixels().empty());
}

TEST_F(ImageTest, TransparentHolesShowTheScreenAndOpaquePixelsLandExactly)
{
    // Holes at the start, middle and end of rows, a whole transparent row,
    // and rows without holes after rows with them.
    const auto hole = [](int x, int y) {
        return (y == 1 && (x == 0 || x == 4 || x == 5)) || (y == 3 && x == 10) || y == 5 || (y == 6 && x % 3 == 1);
    };
    const Picture p = make_picture(11, 9, true, hole);
    encode(p, "media/t.bmp", "ARGB1555");
    EXPECT_TRUE(LCD_ImageIsTransparent("media/t.bmp"));
    LCD_DrawImageFromFile(100, 50, "media/t.bmp");
    expect_drawn(p, 100, 50, 0, 0, 11, 9);
    // A window of the same sheet, starting inside the holes.
    fill_backdrop();
    LCD_DrawWindowedImageFromFile(3, 200, "media/t.bmp", 6, 5, 4, 1);
    expect_drawn(p, 3, 200, 4, 1, 6, 5);
}

TEST_F(ImageTest, Uncompressed16BitPixelsAreDrawnAsStored)
{
    RawBmp b = raw_picture(3, 2);
    b.compression = 0;
    b.masks[0] = b.masks[1] = b.masks[2] = 0;
    write("media/c0.bmp", bmp_bytes(b));
    LCD_DrawImageFromFile(10, 10, "media/c0.bmp");
    EXPECT_EQ(px(10, 10), b.px[0]);
    EXPECT_EQ(px(12, 11), b.px[5]);
}

TEST_F(ImageTest, TopDownRowsAreDrawnTheRightWayUp)
{
    RawBmp b = raw_picture(5, 4);
    b.top_down = true;
    write("media/td.bmp", bmp_bytes(b));
    LCD_DrawWindowedImageFromFile(0, 0, "media/td.bmp", 3, 2, 1, 2);
    EXPECT_EQ(px(0, 0), b.px[2 * 5 + 1]);
    EXPECT_EQ(px(2, 1), b.px[3 * 5 + 3]);
    EXPECT_EQ(changed_pixels().size(), 6u);
    uint16_t w = 0, h = 0;
    EXPECT_TRUE(LCD_ImageDimensions("media/td.bmp", &w, &h));
    EXPECT_EQ(h, 4);
}

TEST_F(ImageTest, FilesThatAreNotAcceptedDrawNothing)
{
    const Picture p = make_picture(4, 4);
    encode(p, "media/rgb24.bmp", "RGB888");  // ImageMagick's 24-bit
    struct Case {
        const char *what;
        RawBmp bmp;
    };
    std::vector<Case> cases;
    auto with = [](auto change) {
        RawBmp b = raw_picture(4, 4);
        change(b);
        return b;
    };
    cases.push_back({"two planes", with([](RawBmp &b) { b.planes = 2; })});
    cases.push_back({"8 bits", with([](RawBmp &b) { b.bpp = 8; })});
    cases.push_back({"run-length", with([](RawBmp &b) { b.compression = 1; })});
    cases.push_back({"555 without alpha", with([](RawBmp &b) {
                         b.masks[0] = 0x7C00;
                         b.masks[1] = 0x03E0;
                     })});
    cases.push_back({"other masks", with([](RawBmp &b) { b.masks[2] = 0x003F; })});
    cases.push_back({"header only", with([](RawBmp &b) { b.cut = 40; })});
    cases.push_back({"pixels far past the end", with([](RawBmp &b) { b.data_offset = 0x7FFFFFF0; })});
    cases.push_back({"absurd width", with([](RawBmp &b) { b.header_width = 0xFFFFFFF0; })});
    for (const Case &c : cases)
        write(std::string("media/") + c.what + ".bmp", bmp_bytes(c.bmp));
    write("media/text.bmp", "BM but no picture");
    write("media/empty.bmp", "");
    LCD_DrawImageFromFile(0, 0, "media/rgb24.bmp");
    for (const Case &c : cases)
        LCD_DrawImageFromFile(0, 0, (std::string("media/") + c.what + ".bmp").c_str());
    LCD_DrawImageFromFile(0, 0, "media/text.bmp");
    LCD_DrawImageFromFile(0, 0, "media/empty.bmp");
    LCD_DrawWindowedImageFromFile(0, 0, "media", 10, 10, 0, 0);  // a directory
    EXPECT_TRUE(changed_pixels().empty());
    uint16_t w = 7, h = 7;
    EXPECT_FALSE(LCD_ImageDimensions("media/empty.bmp", &w, &h));
    EXPECT_EQ(w, 7);
    EXPECT_FALSE(LCD_ImageIsTransparent("media/555 without alpha.bmp"));
}

TEST_F(ImageTest, ATruncatedFileDrawsTheRowsItHas)
{
    // Rows are stored bottom-up: the two lowest of four survive.
    RawBmp b = raw_picture(6, 4);
    b.cut = 70 + 2 * 12 + 5;
    write("media/cut.bmp", bmp_bytes(b));
    LCD_DrawImageFromFile(0, 0, "media/cut.bmp");
    EXPECT_EQ(px(0, 3), b.px[18]);
    EXPECT_EQ(px(5, 2), b.px[17]);
    EXPECT_EQ(changed_pixels().size(), 12u);
}

TEST_F(ImageTest, AMissingFilePaintsBlackOnlyWhenItsSizeIsKnown)
{
    LCD_DrawWindowedImageFromFile(5, 5, "media/none.bmp", 0, 10, 0, 0);
    LCD_DrawWindowedImageFromFile(5, 5, "media/none.bmp", -1, 10, 0, 0);
    LCD_DrawImageFromFile(5, 5, "media/none.bmp");
    EXPECT_TRUE(changed_pixels().empty());
    LCD_DrawWindowedImageFromFile(5, 6, "media/none.bmp", 20, 10, 0, 0);
    EXPECT_EQ(changed_pixels().size(), 200u);
    EXPECT_EQ(px(5, 6), LCD_BLACK);
    EXPECT_EQ(px(24, 15), LCD_BLACK);
    EXPECT_FALSE(LCD_ImageIsTransparent("media/none.bmp"));
}

TEST_F(ImageTest, WindowsWiderThanTheRowBufferDrawTheirFirst480Columns)
{
    RawBmp b = raw_picture(500, 2);
    write("media/wide.bmp", bmp_bytes(b));
    LCD_DrawImageFromFile(0, 100, "media/wide.bmp");
    EXPECT_EQ(px(0, 100), b.px[0]);
    EXPECT_EQ(px(319, 101), b.px[500 + 319]);
    EXPECT_EQ(changed_pixels().size(), 640u);
}

TEST_F(ImageTest, TheUsbLogoFillsItsWindowRowByRow)
{
    // Every row of the picture is 300 pixels of runs.
    int in_row = 0, rows = 0, white = 0;
    for (int i = 0; i < usb_logo_len; i++) {
        const int n = usb_logo[i] & 0x7F;
        ASSERT_GT(n, 0);
        in_row += n;
        white += (usb_logo[i] & 0x80) ? n : 0;
        ASSERT_LE(in_row, USB_LOGO_WIDTH);
        if (in_row == USB_LOGO_WIDTH) {
            in_row = 0;
            rows++;
        }
    }
    EXPECT_EQ(rows, USB_LOGO_HEIGHT);
    LCD_DrawUSBLogo(320, 240);
    int drawn_white = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            const bool inside = x >= 10 && x < 310 && y >= 53 && y < 53 + USB_LOGO_HEIGHT;
            if (!inside) {
                ASSERT_EQ(px(x, y), lcd_backdrop(x, y)) << x << "," << y;
            } else {
                drawn_white += px(x, y) == LCD_WHITE;
            }
        }
    EXPECT_EQ(drawn_white, white);
    EXPECT_GT(white, 2000);
}

TEST_F(ImageTest, RunLengthBytesStreamColourAndBlack)
{
    const uint8_t runs[] = {0x82, 0x01, 0x83};
    LCD_DrawStart(0, 0, 2, 1, 0);
    LCD_DrawRLE(runs, 3, 0xF800);
    LCD_DrawStop();
    EXPECT_EQ(grid(0, 0, 3, 2, 0xF800), "##?\n###\n");
    EXPECT_EQ(px(2, 0), LCD_BLACK);
}

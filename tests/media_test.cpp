// The shipped fonts and pictures: every picture the system names (its image
// tables, and any "media/" or "modelico/" path written in the sources) exists
// in the file system, has the size its users cut windows from and draws; the
// theme's fonts all open and hold the characters of the shipped languages.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "config/display.h"
#include "lcd_fixture.h"

namespace {
const std::string ROOT = std::string(QOVI_SOURCE_DIR) + "/filesystem/qovi6";

struct Named {
    const char *path;
    int w, h;  // 0: any; h of a sheet holds the normal and the pressed picture
};

// Button and spin-box sheets, header and menu icons (normal above pressed),
// the main page's pictures, the background, splash and model icons.
const Named PICTURES[] = {
    {"media/btn96_24.bmp", 96, 48}, {"media/btn48_24.bmp", 48, 48}, {"media/btn96_16.bmp", 96, 32},
    {"media/btn64_16.bmp", 64, 32}, {"media/btn48_16.bmp", 48, 32}, {"media/btn32_16.bmp", 32, 32},
    {"media/spin192.bmp", 192, 16}, {"media/spin96.bmp", 96, 16},   {"media/spin64.bmp", 64, 16},
    {"media/spin32.bmp", 32, 16},   {"media/spinp96.bmp", 96, 16},  {"media/spinp64.bmp", 64, 16},
    {"media/spinp32.bmp", 32, 16},  {"media/arrows16.bmp", 64, 32}, {"media/exit.bmp", 32, 62},
    {"media/options.bmp", 32, 62},  {"media/prevpage.bmp", 32, 62}, {"media/nextpage.bmp", 32, 62},
    {"media/chansico.bmp", 32, 62}, {"media/modelico.bmp", 32, 62}, {"media/orderico.bmp", 32, 62},
    {"media/lay_add.bmp", 32, 62},  {"media/lay_cfg.bmp", 32, 62},  {"media/mnumodel.bmp", 48, 94},
    {"media/mnurvrse.bmp", 48, 94}, {"media/mnusubtr.bmp", 48, 94}, {"media/mnutradj.bmp", 48, 94},
    {"media/mnuswash.bmp", 48, 94}, {"media/mnuexpdr.bmp", 48, 94}, {"media/mnuthrcv.bmp", 48, 94},
    {"media/mnupitcv.bmp", 48, 94}, {"media/mnugyro.bmp", 48, 94},  {"media/mnutrim.bmp", 48, 94},
    {"media/mnuswtch.bmp", 48, 94}, {"media/mnuthrhd.bmp", 48, 94}, {"media/mnufail.bmp", 48, 94},
    {"media/mnutimer.bmp", 48, 94}, {"media/mnutelem.bmp", 48, 94}, {"media/mnulog.bmp", 48, 94},
    {"media/mnucfg.bmp", 48, 94},   {"media/bat.bmp", 48, 22},      {"media/txpower.bmp", 8 * 48, 24},
    {"media/toggle0.bmp", 0, 31},   {"media/toggle1.bmp", 0, 31},   {"media/toggle2.bmp", 0, 31},
    {"media/toggle3.bmp", 0, 31},   {"media/qovi8.bmp", 320, 240},  {"media/splash.bmp", 0, 0},
    {"media/noicon.bmp", 96, 96},   {"modelico/heli.bmp", 96, 96},  {"modelico/plane.bmp", 96, 96},
    {"modelico/multi.bmp", 96, 96},
};

// Every "media/....bmp" and "modelico/....bmp" string written in the sources.
std::set<std::string> paths_in_sources()
{
    std::set<std::string> found;
    for (const char *dir : {"common", "config", "gui", "pages", "protocol"}) {
        const std::filesystem::path d = std::filesystem::path(QOVI_SOURCE_DIR) / dir;
        if (!std::filesystem::exists(d))
            continue;
        for (const auto &e : std::filesystem::recursive_directory_iterator(d)) {
            if (!e.is_regular_file())
                continue;
            std::ifstream in(e.path());
            std::stringstream ss;
            ss << in.rdbuf();
            const std::string text = ss.str();
            for (const char *prefix : {"\"media/", "\"modelico/"}) {
                for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
                    const size_t end = text.find('"', at + 1);
                    const std::string path = text.substr(at + 1, end - at - 1);
                    if (end != std::string::npos && path.size() > 4 && path.ends_with(".bmp") &&
                        path.find_first_of("%\\ ") == std::string::npos)
                        found.insert(path);
                }
            }
        }
    }
    return found;
}
}  // namespace

class MediaTest : public LcdTest {
  protected:
    void SetUp() override
    {
        LcdTest::SetUp();
        // The shipped tree is read where it lies.
        ASSERT_EQ(chdir(ROOT.c_str()), 0);
    }
};

TEST_F(MediaTest, EveryNamedPictureHasItsSizeAndDraws)
{
    std::set<std::string> all;
    for (const Named &n : PICTURES)
        all.insert(n.path);
    for (const std::string &p : paths_in_sources())
        all.insert(p);
    for (const std::string &path : all) {
        SCOPED_TRACE(path);
        uint16_t w = 0, h = 0;
        ASSERT_TRUE(LCD_ImageDimensions(path.c_str(), &w, &h));
        for (const Named &n : PICTURES)
            if (path == n.path) {
                if (n.w) {
                    EXPECT_EQ(w, n.w);
                }
                if (n.h) {
                    EXPECT_EQ(h, n.h);
                }
            }
        fill_backdrop();
        LCD_DrawImageFromFile(0, 0, path.c_str());
        // Accepted and drawn: far more than a few pixels change.
        EXPECT_GT(changed_pixels().size(), static_cast<size_t>(w * h / 8));
    }
}

TEST_F(MediaTest, SheetsHoldWholePicturesAndTheSplashFitsItsPage)
{
    for (int sheet = 0; sheet < 4; sheet++) {
        const std::string path = "media/toggle" + std::to_string(sheet) + ".bmp";
        uint16_t w = 0, h = 0;
        ASSERT_TRUE(LCD_ImageDimensions(path.c_str(), &w, &h));
        EXPECT_EQ(w % 32, 0) << path;
        EXPECT_GE(w / 32, 8) << path;
        EXPECT_TRUE(LCD_ImageIsTransparent(path.c_str()));
    }
    uint16_t w = 0, h = 0;
    ASSERT_TRUE(LCD_ImageDimensions("media/splash.bmp", &w, &h));
    EXPECT_LT(w, 310);
    EXPECT_LT(h, 220);
    // The version text goes at half its height + 125 and must stay on screen.
    EXPECT_LT(h / 2 + 125 + 11, LCD_SCREEN_HEIGHT);
    // Icon 0 of the first toggle sheet means "no icon": it is empty.
    fill_backdrop();
    LCD_DrawWindowedImageFromFile(0, 0, "media/toggle0.bmp", 32, 31, 0, 0);
    EXPECT_TRUE(changed_pixels().empty());
}

TEST_F(MediaTest, TheThemeNamesFontsThatOpenAndHoldTheLanguagesLetters)
{
    CONFIG_ReadDisplay();
    std::set<uint8_t> fonts;
    for (const LabelStyle &s : Display.font)
        fonts.insert(s.font);
    fonts.insert(Display.keyboard.font);
    fonts.insert(Display.listbox.font);
    EXPECT_EQ(fonts.count(0), 0u) << "every role names a font";
    for (uint8_t f : fonts) {
        SCOPED_TRACE(static_cast<int>(f));
        LCD_SetFont(f);
        ASSERT_EQ(LCD_GetFont(), f);
        uint16_t h = 0;
        for (uint32_t c : {0x41u, 0x7Au, 0x30u, 0xE4u, 0xDFu, 0xE9u, 0xE7u, 0x152u, 0x20ACu, 0x416u}) {
            uint16_t w = 0;
            LCD_GetCharDimensions(c, &w, &h);
            EXPECT_GT(w, 0) << c;
            EXPECT_GE(h, 9);
        }
    }
    // The main loop starts with the default role's font.
    EXPECT_NE(DEFAULT_FONT.font, 0);
}

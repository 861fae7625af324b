// lcdpreview: draws pictures and text with the transmitter's own drawing
// code into the LCD frame buffer and saves it as PNG, for working on the
// theme, the fonts and the pictures without starting the emulator.
//
//   lcdpreview [-C ROOT] OUT.png COMMAND...
//     clear RRGGBB                       fill the screen
//     image X Y FILE [W H XOFF YOFF]     a picture, or a window of it
//     text X Y FONT RRGGBB TEXT          text in media/FONT.fon
//     rect X Y W H RRGGBB                a filled rectangle
//     usblogo                            the USB screen's logo
// Paths are relative to ROOT (default: the current directory).
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/display.h"
#include "emu/headless.h"
#include "gui/lcd.h"
#include "tools/tool_version.h"

namespace {
constexpr char USAGE[] =
    "usage: lcdpreview [-C ROOT] OUT.png COMMAND...\n"
    "  clear RRGGBB | image X Y FILE [W H XOFF YOFF] | text X Y FONT RRGGBB TEXT | rect X Y W H RRGGBB |\n"
    "  usblogo\n"
    "Exit status: 0 written, 1 the root cannot be entered or the PNG written, 2 bad arguments.\n";

// A bad command line: exit status 2.
[[noreturn]] void usage(const char *why)
{
    fprintf(stderr, "lcdpreview: %s\n%s", why, USAGE);
    exit(2);
}
}  // namespace

int main(int argc, char **argv)
{
    if (TOOL_Version(argc, argv, "lcdpreview"))
        return 0;
    int i = 1;
    const char *root = nullptr;
    if (i < argc && (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0)) {
        fputs(USAGE, stdout);
        return 0;
    }
    if (i < argc && strcmp(argv[i], "-C") == 0) {
        if (i + 1 >= argc)
            usage("option -C needs a directory");
        root = argv[i + 1];
        i += 2;
    }
    if (i >= argc)
        usage("no output file");
    if (argv[i][0] == '-')
        usage("unknown option (an output file starting with '-' needs a directory: ./-name.png)");
    // The output path is made absolute before changing into the root.
    std::string out = argv[i++];
    char cwd[4096];
    if (out[0] != '/' && getcwd(cwd, sizeof(cwd)))
        out = std::string(cwd) + "/" + out;
    if (root && chdir(root) != 0) {
        fprintf(stderr, "lcdpreview: cannot enter %s\n", root);
        return 1;
    }
    while (i < argc) {
        const std::string cmd = argv[i];
        auto need = [&](int n) {
            if (i + n >= argc)
                usage(("too few arguments for " + cmd).c_str());
        };
        if (cmd == "clear") {
            need(1);
            LCD_Clear(CONFIG_ThemeColor(argv[i + 1]));
            i += 2;
        } else if (cmd == "usblogo") {
            LCD_DrawUSBLogo(LCD_SCREEN_WIDTH, LCD_SCREEN_HEIGHT);
            i += 1;
        } else if (cmd == "rect") {
            need(5);
            LCD_FillRect(static_cast<int16_t>(atoi(argv[i + 1])), static_cast<int16_t>(atoi(argv[i + 2])),
                         static_cast<int16_t>(atoi(argv[i + 3])), static_cast<int16_t>(atoi(argv[i + 4])),
                         CONFIG_ThemeColor(argv[i + 5]));
            i += 6;
        } else if (cmd == "image") {
            need(3);
            const auto x = static_cast<int16_t>(atoi(argv[i + 1])), y = static_cast<int16_t>(atoi(argv[i + 2]));
            if (i + 7 < argc && (isdigit(static_cast<unsigned char>(argv[i + 4][0])) || argv[i + 4][0] == '-')) {
                LCD_DrawWindowedImageFromFile(
                    x, y, argv[i + 3], static_cast<int16_t>(atoi(argv[i + 4])), static_cast<int16_t>(atoi(argv[i + 5])),
                    static_cast<uint16_t>(atoi(argv[i + 6])), static_cast<uint16_t>(atoi(argv[i + 7])));
                i += 8;
            } else {
                LCD_DrawImageFromFile(x, y, argv[i + 3]);
                i += 4;
            }
        } else if (cmd == "text") {
            need(5);
            LCD_SetFont(FONT_GetFromString(argv[i + 3]));
            LCD_SetFontColor(CONFIG_ThemeColor(argv[i + 4]));
            LCD_PrintStringXY(atoi(argv[i + 1]), atoi(argv[i + 2]), argv[i + 5]);
            i += 6;
        } else {
            usage(("unknown command " + cmd).c_str());
        }
    }
    if (!HEADLESS_WritePNG(out.c_str())) {
        fprintf(stderr, "lcdpreview: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

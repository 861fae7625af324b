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

int16_t coord(const char *word)
{
    return static_cast<int16_t>(atoi(word));
}

// The drawing commands. Each gets the words after its name (left of them,
// at least `words`) and returns how many it used.
int draw_clear(char **w, int)
{
    LCD_Clear(CONFIG_ThemeColor(w[0]));
    return 1;
}

int draw_usblogo(char **, int)
{
    LCD_DrawUSBLogo(LCD_SCREEN_WIDTH, LCD_SCREEN_HEIGHT);
    return 0;
}

int draw_rect(char **w, int)
{
    LCD_FillRect(coord(w[0]), coord(w[1]), coord(w[2]), coord(w[3]), CONFIG_ThemeColor(w[4]));
    return 5;
}

// X Y FILE, and a window of it where a number follows.
int draw_image(char **w, int left)
{
    if (left >= 7 && (isdigit(static_cast<unsigned char>(w[3][0])) || w[3][0] == '-')) {
        LCD_DrawWindowedImageFromFile(coord(w[0]), coord(w[1]), w[2], coord(w[3]), coord(w[4]),
                                      static_cast<uint16_t>(atoi(w[5])), static_cast<uint16_t>(atoi(w[6])));
        return 7;
    }
    LCD_DrawImageFromFile(coord(w[0]), coord(w[1]), w[2]);
    return 3;
}

int draw_text(char **w, int)
{
    LCD_SetFont(FONT_GetFromString(w[2]));
    LCD_SetFontColor(CONFIG_ThemeColor(w[3]));
    LCD_PrintStringXY(atoi(w[0]), atoi(w[1]), w[4]);
    return 5;
}

struct Command {
    const char *name;
    int words;
    int (*draw)(char **w, int left);
};
constexpr Command COMMANDS[] = {
    {"clear", 1, draw_clear}, {"usblogo", 0, draw_usblogo}, {"rect", 5, draw_rect},
    {"image", 3, draw_image}, {"text", 5, draw_text},
};

void draw_commands(char **w, int left)
{
    while (left > 0) {
        const std::string cmd = w[0];
        const Command *c = nullptr;
        for (const Command &k : COMMANDS)
            if (cmd == k.name)
                c = &k;
        if (!c)
            usage(("unknown command " + cmd).c_str());
        if (left - 1 < c->words)
            usage(("too few arguments for " + cmd).c_str());
        const int used = 1 + c->draw(w + 1, left - 1);
        w += used;
        left -= used;
    }
}

// The output path is made absolute before changing into the root.
std::string absolute(const char *path)
{
    std::string out = path;
    char cwd[4096];
    if (out[0] != '/' && getcwd(cwd, sizeof(cwd)))
        out = std::string(cwd) + "/" + out;
    return out;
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
    const std::string out = absolute(argv[i++]);
    if (root && chdir(root) != 0) {
        fprintf(stderr, "lcdpreview: cannot enter %s\n", root);
        return 1;
    }
    draw_commands(argv + i, argc - i);
    if (!HEADLESS_WritePNG(out.c_str())) {
        fprintf(stderr, "lcdpreview: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

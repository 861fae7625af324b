// Fuzzes the font reader: any ".fon" file, opened, drawn and measured with
// text that reaches every kind of code point, must neither crash nor read or
// write out of bounds.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/lcd.h"
#include "support/test_support.h"

namespace {
// Fonts are opened relative to the file-system root: each run enters a
// private directory and leaves it again, because libFuzzer may read its
// corpus by relative paths.
const char *work_dir()
{
    static char dir[64];
    if (!dir[0]) {
        snprintf(dir, sizeof(dir), "%s", TEST_TempDir().c_str());
        char media[80];
        snprintf(media, sizeof(media), "%s/media", dir);
        if (mkdir(media, 0700) != 0)
            abort();
    }
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char cwd[4096];
    if (!getcwd(cwd, sizeof(cwd)) || chdir(work_dir()) != 0)
        abort();
    FILE *f = fopen("media/f.fon", "wb");
    if (!f)
        abort();
    fwrite(data, 1, size, f);
    fclose(f);
    LCD_ResetFonts();
    LCD_SetFont(FONT_GetFromString("f"));
    LCD_SetFontColor(0xFFFF);
    // ASCII, Latin-1, a 3-byte and a 4-byte sequence, broken UTF-8 and newlines.
    static const char text[] = "Az09 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n\x80\xFF\xC3";
    LCD_PrintStringXY(-3, 200, text);
    LCD_PrintCharXY(310, 235, 0x41);
    uint16_t w, h;
    LCD_GetStringDimensions(text, &w, &h);
    LCD_GetCharDimensions(0xFFFF, &w, &h);
    LCD_ResetFonts();
    if (chdir(cwd) != 0)
        abort();
    return 0;
}

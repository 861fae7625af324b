// Fuzzes the BMP reader: any file, drawn whole and as windows of any size
// and offset, and its header questions, must neither crash nor read or write
// out of bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/lcd.h"
#include "support/test_support.h"

namespace {
// The picture's path in a private directory, made once.  The working
// directory stays: libFuzzer may read its corpus by relative paths.
const char *picture_path()
{
    static char path[64];
    if (!path[0]) {
        snprintf(path, sizeof(path), "%s/p.bmp", TEST_TempDir().c_str());
    }
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *file = picture_path();
    // The first 8 bytes choose the window; the rest is the file.
    uint8_t params[8] = {};
    const size_t n = size < sizeof(params) ? size : sizeof(params);
    memcpy(params, data, n);
    FILE *f = fopen(file, "wb");
    if (!f)
        return 0;
    fwrite(data + n, 1, size - n, f);
    fclose(f);
    const int16_t x = static_cast<int16_t>(params[0] - 64), y = static_cast<int16_t>(params[1] - 64);
    const int16_t w = static_cast<int16_t>(static_cast<int8_t>(params[2]) * 4);
    const int16_t h = static_cast<int16_t>(static_cast<int8_t>(params[3]) * 2);
    const uint16_t x_off = static_cast<uint16_t>(params[4] | (params[5] << 8));
    const uint16_t y_off = static_cast<uint16_t>(params[6] | (params[7] << 8));
    LCD_DrawImageFromFile(x, y, file);
    LCD_DrawWindowedImageFromFile(x, y, file, w, h, x_off, y_off);
    uint16_t iw = 0, ih = 0;
    LCD_ImageDimensions(file, &iw, &ih);
    LCD_ImageIsTransparent(file);
    return 0;
}

// Services that are called at their real places in the start-up sequence and
// the main loop but are not built yet.  Each is an empty function here until
// its module exists; a module that lands removes its entries from this file.
#include "common/common.h"
#include "config/display.h"
#include "gui/image.h"
#include "gui/lcd.h"
#include "gui/rect.h"
#include "pages/pages.h"

namespace {
GuiRect splash_backdrop;
GuiImage splash_picture;
}  // namespace

// Page framework.  Until it lands, the first screen is the splash picture
// centred on black, as two objects that stay on screen.
void PAGE_Init()
{
    static const LabelStyle black = {0, LABEL_FILL, 0, 0, 0};
    GUI_CreateRect(&splash_backdrop, 0, 0, LCD_SCREEN_WIDTH, LCD_SCREEN_HEIGHT, &black);
    uint16_t w = 0, h = 0;
    if (LCD_ImageDimensions("media/splash.bmp", &w, &h))
        GUI_CreateImage(&splash_picture, static_cast<uint16_t>((LCD_SCREEN_WIDTH - w) / 2),
                        static_cast<uint16_t>((LCD_SCREEN_HEIGHT - h) / 2), w, h, "media/splash.bmp");
}
void PAGE_Event() {}
void PAGE_Test() {}
void PAGE_ShowLowBattDialog() {}
void PAGE_ShowTelemetryAlarm() {}
void PAGE_ShowSafetyDialog() {}
void PAGE_ShowBindingDialog(uint8_t) {}
void PAGE_CloseBindingDialog() {}
void PAGE_ShowModuleDialog(const char **) {}
bool PAGE_DialogVisible()
{
    return false;
}

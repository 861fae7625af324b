// Services that are called at their real places in the start-up sequence and
// the main loop but are not built yet.  Each is an empty function here until
// its module exists; a module that lands removes its entries from this file.
#include "common/common.h"
#include "gui/gui.h"
#include "gui/lcd.h"
#include "pages/pages.h"

// GUI toolkit and pages
void GUI_HandleButtons(uint8_t) {}
// Start-up shows the splash picture as its first screen until the page
// framework draws the real one (which replaces this stand-in).
void GUI_DrawScreen()
{
    uint16_t w = 0, h = 0;
    if (LCD_ImageDimensions("media/splash.bmp", &w, &h))
        LCD_DrawImageFromFile((LCD_SCREEN_WIDTH - w) / 2, (LCD_SCREEN_HEIGHT - h) / 2, "media/splash.bmp");
    LCD_ForceUpdate();
}
void GUI_RefreshScreen() {}
uint8_t GUI_CheckTouch(struct touch *, uint8_t) { return 0; }
void GUI_TouchRelease() {}
void GUI_HandleInput(int, int) {}
void PAGE_Init() {}
void PAGE_Event() {}
void PAGE_Test() {}
void PAGE_ShowLowBattDialog() {}
void PAGE_ShowTelemetryAlarm() {}
void PAGE_ShowSafetyDialog() {}
void PAGE_ShowBindingDialog(uint8_t) {}
void PAGE_CloseBindingDialog() {}
void PAGE_ShowModuleDialog(const char **) {}
bool PAGE_DialogVisible() { return false; }

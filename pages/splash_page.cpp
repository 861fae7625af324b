// The Welcome page (page 16), shown at start-up: the splash picture and the
// version text until the splash delay has passed, a button is pressed or
// the screen is touched; then the main page.
#include "common/common.h"
#include "config/display.h"
#include "config/tx.h"
#include "gui/lcd.h"
#include "pages/page_storage.h"
#include "pages/pages.h"

namespace {
SplashPageObjs *const gui = &gui_objs.u.splash;
SplashPageMem *const sp = &pagemem.splash;

constexpr const char *SPLASH_PICTURE = "media/splash.bmp";
constexpr uint32_t ALL_BUTTONS = (1u << (BUT_LAST - 1)) - 1;  // buttons 1-18

// Ahead of every other handler, so that any button ends the splash (the
// toolkit's own handler would take Up, Down and Exit first).  A trim button
// goes on to trim, as it does from power-on.  A navigation button is
// consumed, and so is the rest of its press up to its release, after the
// splash has gone: the main page would take its long press (a long Enter,
// a long Exit) for its own.  A dialog open over the splash keeps its keys.
buttonAction action;
bool ending;  // the press that ended the splash is still held

int any_button(uint32_t buttons, uint8_t flags, void *data);

void register_handler()
{
    BUTTON_RegisterCallback(&action, ALL_BUTTONS, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY,
                            any_button, nullptr);
}

int any_button(uint32_t buttons, uint8_t flags, void *)
{
    if (ending) {
        if (flags & BUTTON_RELEASE) {
            ending = false;
            BUTTON_UnregisterCallback(&action);
        }
        return 1;
    }
    if (GUI_IsModal())
        return 0;
    if (!(buttons & BUTTON_NAV_MASK)) {
        if (flags & BUTTON_PRESS)
            PAGE_ChangeByID(PAGEID_MAIN);
        return 0;
    }
    if (flags & BUTTON_PRESS) {
        ending = true;
        PAGE_ChangeByID(PAGEID_MAIN);
        register_handler();  // ahead of the main page's, registered meanwhile
    }
    return 1;
}
}  // namespace

void PAGE_SplashInit(int)
{
    sp->started = false;
    sp->start_ms = 0;
    if (Transmitter.splash_delay == 0) {
        PAGE_ChangeByID(PAGEID_MAIN);
        return;
    }
    PAGE_SetModal(0);
    ending = false;
    register_handler();
    uint16_t w = 0, h = 0;
    if (!LCD_ImageDimensions(SPLASH_PICTURE, &w, &h)) {
        printf("%s: picture missing\n", SPLASH_PICTURE);
        w = h = 0;
    }
    if (w > 0 && w < 310 && h < 220)
        GUI_CreateImage(&gui->picture, static_cast<uint16_t>((LCD_SCREEN_WIDTH - w) / 2),
                        static_cast<uint16_t>((LCD_SCREEN_HEIGHT - h) / 2), w, h, SPLASH_PICTURE);
    GUI_CreateLabel(&gui->version, static_cast<uint16_t>((LCD_SCREEN_WIDTH - w) / 2),
                    static_cast<uint16_t>(h / 2 + 125), nullptr, &TINY_FONT, QuillfernVersion);
}

void PAGE_SplashEvent()
{
    const uint32_t now = CLOCK_getms();
    if (!sp->started) {
        sp->started = true;
        sp->start_ms = now;
    }
    if (GUI_IsModal())
        return;
    if (now - sp->start_ms >= Transmitter.splash_delay * 100u || SPITouch_IRQ())
        PAGE_ChangeByID(PAGEID_MAIN);
}

void PAGE_SplashExit()
{
    if (!ending)
        BUTTON_UnregisterCallback(&action);
}

// Where the main page's layout elements stand, and the toggle icons.
#include "pages/main_layout.h"

#include <iterator>

#include "common/common.h"
#include "common/inputs.h"
#include "common/telemetry.h"
#include "common/timer.h"
#include "config/config.h"
#include "gui/lcd.h"

namespace {
constexpr const char *TOGGLE_FILES[TOGGLE_SHEETS] = {"media/toggle0.bmp", "media/toggle1.bmp", "media/toggle2.bmp",
                                                     "media/toggle3.bmp"};
// Below 0 means not measured yet; 0 is a real result, also kept for a sheet whose size cannot be
// read, so that it is not tried again.
int toggle_count[TOGGLE_SHEETS] = {-1, -1, -1, -1};

unsigned kind_of(unsigned type)
{
    if (type == ELEM_BIGBOX)
        return ELEM_SMALLBOX;
    if (type == ELEM_HTRIM)
        return ELEM_VTRIM;
    return type;
}
}  // namespace

bool MAINPAGE_WidgetLoc(const LayoutElement *elem, uint16_t *x, uint16_t *y, uint16_t *w, uint16_t *h)
{
    // When this returns false the four outputs are left unset.
    if ((elem->x == 0 && elem->y == 0) || elem->type >= ELEM_LAST)
        return false;
    *x = static_cast<uint16_t>(elem->x);
    *y = static_cast<uint16_t>(elem->y);
    LAYOUT_ElementSize(elem->type, w, h);
    if (elem->type == ELEM_MODELICO) {
        uint16_t iw, ih;
        // If the icon's size cannot be read, the size from LAYOUT_ElementSize() stays.
        if (LCD_ImageDimensions(CONFIG_GetCurrentIcon(), &iw, &ih)) {
            *w = iw;
            *h = ih;
        }
        // A 96-pixel icon that starts 40 pixels before the right edge is cut to 40. The first test
        // keeps the subtraction above zero; an icon placed beyond the edge keeps its size.
        if (*x<LCD_SCREEN_WIDTH && * w> LCD_SCREEN_WIDTH - *x)
            *w = static_cast<uint16_t>(LCD_SCREEN_WIDTH - *x);
        if (*y<LCD_SCREEN_HEIGHT && * h> LCD_SCREEN_HEIGHT - *y)
            *h = static_cast<uint16_t>(LCD_SCREEN_HEIGHT - *y);
    }
    return true;
}

bool MAINPAGE_SameKind(unsigned a, unsigned b)
{
    return kind_of(a) == kind_of(b);
}

int MAINPAGE_FindNextElem(unsigned type, int start)
{
    // A negative start counts as 0. The search ends at the first empty slot, so elements behind a
    // gap would not be found.
    for (int i = start < 0 ? 0 : start; i < NUM_ELEMS; i++) {
        const LayoutElement &e = Model.layout.elem[i];
        if (e.x == 0 && e.y == 0)
            break;
        if (MAINPAGE_SameKind(e.type, type))
            return i;
    }
    return -1;
}

int MAINPAGE_NumElems()
{
    int n = 0;
    while (n < NUM_ELEMS && (Model.layout.elem[n].x != 0 || Model.layout.elem[n].y != 0))
        n++;
    return n;
}

int TGLICO_Count(int sheet)
{
    if (sheet < 0 || sheet >= TOGGLE_SHEETS)
        return 0;
    if (toggle_count[sheet] < 0) {
        uint16_t w = 0, h = 0;
        toggle_count[sheet] = LCD_ImageDimensions(TOGGLE_FILES[sheet], &w, &h) ? w / TOGGLE_W : 0;
    }
    return toggle_count[sheet];
}

ImageMapEntry TGLICO_GetImage(uint8_t index)
{
    // The top two bits are the sheet and the low six the number: 0x45 is sheet 1, number 5, at x
    // offset 160. The sheet is thus within 0 to 3 for any index.
    int sheet = index >> 6;
    int number = index & 0x3F;
    if (number >= TGLICO_Count(sheet)) {
        sheet = 0;
        number = 0;
    }
    return {TOGGLE_FILES[sheet], TOGGLE_W, TOGGLE_H, static_cast<uint16_t>(number * TOGGLE_W), 0};
}

// Element names and box-source names of the main-page layout.
#include "pages/main_layout.h"

#include <iterator>

#include "common/common.h"
#include "common/inputs.h"
#include "common/telemetry.h"
#include "common/timer.h"
#include "config/config.h"
#include "gui/lcd.h"

namespace {
constexpr const char *ELEM_NAMES[] = {_tr_noop("Small-box"), _tr_noop("Big-box"), _tr_noop("Toggle"),
                                      _tr_noop("Bargraph"),  _tr_noop("V-trim"),  _tr_noop("H-trim"),
                                      _tr_noop("Model"),     _tr_noop("Battery"), _tr_noop("TxPower")};
static_assert(std::size(ELEM_NAMES) == ELEM_LAST);

const char *box_source(char *buf, unsigned code, bool real)
{
    static_assert(TIMER_NAME_LEN <= BOX_NAME_LEN && TELEM_NAME_LEN <= BOX_NAME_LEN && SOURCE_NAME_SIZE <= BOX_NAME_LEN);
    if (code >= BOX_TIMER_FIRST && code < BOX_TELEM_FIRST)
        return TIMER_Name(buf, static_cast<int>(code - BOX_TIMER_FIRST));
    if (code >= BOX_TELEM_FIRST && code < BOX_CHANNEL_FIRST)
        return TELEMETRY_Name(buf, code - BOX_TELEM_FIRST + 1);
    const unsigned src = code == 0 ? 0 : code - BOX_SOURCE_OFFSET;
    return real ? INPUT_SourceNameReal(buf, src) : INPUT_SourceName(buf, src);
}
}  // namespace

const char *GetElemName(unsigned type)
{
    return type < ELEM_LAST ? _tr(ELEM_NAMES[type]) : "";
}

const char *GetBoxSource(char *buf, unsigned code)
{
    return box_source(buf, code, false);
}

const char *GetBoxSourceReal(char *buf, unsigned code)
{
    return box_source(buf, code, true);
}

namespace {
constexpr uint16_t ELEM_SIZE[ELEM_LAST][2] = {{113, 24}, {113, 39}, {32, 31}, {10, 59}, {10, 140},
                                              {125, 10}, {96, 96},  {0, 0},   {0, 0}};
constexpr const char *TOGGLE_FILES[TOGGLE_SHEETS] = {"media/toggle0.bmp", "media/toggle1.bmp", "media/toggle2.bmp",
                                                     "media/toggle3.bmp"};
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

void GetElementSize(unsigned type, uint16_t *w, uint16_t *h)
{
    *w = type < ELEM_LAST ? ELEM_SIZE[type][0] : 0;
    *h = type < ELEM_LAST ? ELEM_SIZE[type][1] : 0;
}

bool GetWidgetLoc(const LayoutElement *elem, uint16_t *x, uint16_t *y, uint16_t *w, uint16_t *h)
{
    if ((elem->x == 0 && elem->y == 0) || elem->type >= ELEM_LAST)
        return false;
    *x = static_cast<uint16_t>(elem->x);
    *y = static_cast<uint16_t>(elem->y);
    GetElementSize(elem->type, w, h);
    if (elem->type == ELEM_MODELICO) {
        uint16_t iw, ih;
        if (LCD_ImageDimensions(CONFIG_GetCurrentIcon(), &iw, &ih)) {
            *w = iw;
            *h = ih;
        }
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
    int sheet = index >> 6;
    int number = index & 0x3F;
    if (number >= TGLICO_Count(sheet)) {
        sheet = 0;
        number = 0;
    }
    return {TOGGLE_FILES[sheet], TOGGLE_W, TOGGLE_H, static_cast<uint16_t>(number * TOGGLE_W), 0};
}

// Text selectors: arrows, middle and the touch state machine of taps and
// holds, and the value stepping shared by the value callbacks of all pages.
#include "gui/textsel.h"

#include "common/buttons.h"
#include "gui/gui_internal.h"

namespace {
constexpr uint8_t STATE_LEFT = 1;
constexpr uint8_t STATE_RIGHT = 2;
constexpr uint8_t STATE_MIDDLE = 4;
constexpr uint8_t STATE_REPEATED = 0x80;
constexpr int ARROW = 16;

// The middle picture of a type, pressable or not.
const ImageMapEntry &middle_image(uint32_t type, bool pressable)
{
    switch (type) {
        case TEXTSELECT_128: return image_map[pressable ? FILE_SPINPRESS96 : FILE_SPIN96];
        case TEXTSELECT_64: return image_map[pressable ? FILE_SPINPRESS32 : FILE_SPIN32];
        case TEXTSELECT_96: return image_map[pressable ? FILE_SPINPRESS64 : FILE_SPIN64];
        default: return image_map[FILE_SPIN192];
    }
}

bool accepts(GuiObject *obj, const touch *point)
{
    return gui_inside(obj->box, point);
}

void release(GuiObject *obj)
{
    GUI_TouchTextSelect(obj, nullptr, -1);
}

uint8_t touch_release(GuiTextSelect *sel)
{
    const uint8_t state = sel->state;
    if (state == 0)
        return 0;
    sel->state = 0;
    if (!(state & STATE_REPEATED)) {
        if (state == STATE_LEFT && sel->value_cb)
            sel->value_cb(sel, -1, sel->data);
        else if (state == STATE_RIGHT && sel->value_cb)
            sel->value_cb(sel, 1, sel->data);
        else if (state == STATE_MIDDLE && sel->select_cb)
            sel->select_cb(sel, sel->data);
    }
    GUI_Redraw(sel);
    return 1;
}
}  // namespace

const GuiKindOps GUI_TextSelectOps = {GUI_DrawTextSelect, accepts, GUI_TouchTextSelect, release, nullptr, false};

GuiObject *GUI_CreateTextSelect(GuiTextSelect *sel, uint16_t x, uint16_t y, TextSelectType type,
                                TextSelectSelectCallback select_cb, TextSelectValueCallback value_cb, void *data)
{
    return GUI_CreateTextSource(sel, x, y, type, select_cb, value_cb, nullptr, data);
}

GuiObject *GUI_CreateTextSource(GuiTextSelect *sel, uint16_t x, uint16_t y, TextSelectType type,
                                TextSelectSelectCallback select_cb, TextSelectValueCallback value_cb,
                                TextSelectInputCallback input_cb, void *data)
{
    const ImageMapEntry &middle = middle_image(type, select_cb != nullptr);
    gui_create(sel, GuiObjectType::TextSelect, x, y, static_cast<uint16_t>(middle.width + 2 * ARROW), middle.height);
    sel->flags |= OBJF_TRANSPARENT | OBJF_SELECTABLE;
    sel->button = middle;
    sel->sel_type = type;
    sel->value_cb = value_cb;
    sel->select_cb = select_cb;
    sel->input_cb = input_cb;
    sel->data = data;
    sel->enable = TEXTSELECT_ENABLED | (select_cb ? TEXTSELECT_PRESSABLE : 0);
    return sel;
}

void GUI_DrawTextSelect(GuiObject *obj)
{
    GuiTextSelect *sel = static_cast<GuiTextSelect *>(obj);
    const GuiBox &b = obj->box;
    GUI_DrawImageHelper(static_cast<uint16_t>(b.x + ARROW), b.y, &sel->button, 0);
    if (sel->enable & TEXTSELECT_ENABLED) {
        const uint8_t held = sel->state & ~STATE_REPEATED;
        GUI_DrawImageHelper(b.x, b.y, &image_map[FILE_ARROW_16_LEFT], held == STATE_LEFT);
        GUI_DrawImageHelper(static_cast<uint16_t>(b.x + b.width - ARROW), b.y, &image_map[FILE_ARROW_16_RIGHT],
                            held == STATE_RIGHT);
    }
    const char *text = sel->value_cb ? sel->value_cb(obj, 0, sel->data) : nullptr;
    if (!text)
        return;
    LCD_SetFont(gui_font(TEXTSEL_FONT.font));
    LCD_SetFontColor(TEXTSEL_FONT.font_color);
    uint16_t w, h;
    LCD_GetStringDimensions(text, &w, &h);
    // The text keeps a blank column from each arrow.
    gui_print_cut(b.x + (b.width - w) / 2, b.y + (b.height - h) / 2 + 1, text, b.x + ARROW + 1, b.y,
                  b.width - 2 * ARROW - 2, b.height);
}

// Touches on the arrows count only while the arrows are shown; the middle
// reacts only when press-enabled.  Held arrows step by the big step on each
// repeat, and then the release adds nothing.
uint8_t GUI_TouchTextSelect(GuiObject *obj, const struct touch *point, int8_t long_press)
{
    GuiTextSelect *sel = static_cast<GuiTextSelect *>(obj);
    if (long_press < 0 || !point)
        return touch_release(sel);
    const GuiBox &b = obj->box;
    const bool enabled = sel->enable & TEXTSELECT_ENABLED;
    const bool in_left = point->x < b.x + ARROW;
    const bool in_right = point->x >= b.x + b.width - ARROW;
    const uint8_t held = sel->state & ~STATE_REPEATED;
    if (in_left || in_right) {
        if (!enabled)
            return 0;
        const uint8_t arrow = in_left ? STATE_LEFT : STATE_RIGHT;
        if (long_press == 0) {
            if (sel->state == 0)
                sel->state = arrow;
        } else if (held == arrow) {
            if (sel->value_cb)
                sel->value_cb(obj, in_left ? -2 : 2, sel->data);
            sel->state |= STATE_REPEATED;
        }
        GUI_Redraw(obj);
        return 1;
    }
    if (long_press == 0 && sel->state == 0 && (sel->enable & TEXTSELECT_PRESSABLE) && sel->select_cb) {
        sel->state = STATE_MIDDLE;
        GUI_Redraw(obj);
    }
    return 1;
}

void GUI_PressTextSelect(GuiObject *obj, uint32_t button, uint8_t long_press)
{
    const GuiBox &b = obj->box;
    struct touch point = {0, static_cast<uint16_t>(b.y + 1), 0, 0};
    if (button == BUT_LEFT)
        point.x = static_cast<uint16_t>(b.x + 1);
    else if (button == BUT_RIGHT)
        point.x = static_cast<uint16_t>(b.x + b.width - 15);
    else if (button == BUT_ENTER)
        point.x = static_cast<uint16_t>(b.x + b.width / 2);
    else
        return;
    GUI_TouchTextSelect(obj, &point, static_cast<int8_t>(long_press ? 1 : 0));
}

void GUI_TextSelectEnable(GuiTextSelect *sel, bool enable)
{
    const uint8_t was = sel->enable;
    sel->enable = enable ? (was | TEXTSELECT_ENABLED) : (was & ~TEXTSELECT_ENABLED);
    if (sel->enable != was)
        GUI_Redraw(sel);
}

bool GUI_IsTextSelectEnabled(const GuiTextSelect *sel)
{
    return sel->enable & TEXTSELECT_ENABLED;
}

void GUI_TextSelectEnablePress(GuiTextSelect *sel, bool enable)
{
    sel->enable = enable ? (sel->enable | TEXTSELECT_PRESSABLE) : (sel->enable & ~TEXTSELECT_PRESSABLE);
    const ImageMapEntry &middle = middle_image(sel->sel_type, enable);
    if (middle.file == sel->button.file && middle.x_off == sel->button.x_off)
        return;
    sel->button = middle;
    GUI_Redraw(sel);
}

bool gui_textsel_input(GuiObject *obj, int source, int value)
{
    GuiTextSelect *sel = static_cast<GuiTextSelect *>(obj);
    if (!sel->input_cb)
        return false;
    sel->input_cb(obj, source, value, sel->data);
    GUI_Redraw(obj);
    return true;
}

int32_t GUI_TextSelectHelper(int32_t value, int32_t min, int32_t max, int dir, int step, int big_step, uint8_t *changed)
{
    int32_t v = value;
    if (dir > 0 && v < max)
        v += dir > 1 ? big_step : step;
    else if (dir < 0 && v > min)
        v -= dir < -1 ? big_step : step;
    if (v > max) {
        v = max;
    } else if (v < min) {
        v = min;
    } else if (step > 1) {
        // Nearest multiple, halves upward; floor division keeps negative
        // values on the same grid as positive ones.
        int32_t q = (v + step / 2) / step;
        if ((v + step / 2) % step < 0)
            q--;
        v = step * q;
    }
    if (changed)
        *changed = v != value;
    return v;
}

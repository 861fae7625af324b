// Scroll bars: the arrows and thumb, the touch state machine (a tap steps on
// release, a hold pages on every repeat) and the long-press paging of Up
// and Down.
#include "gui/scrollbar.h"

#include "gui/gui_internal.h"

namespace {
constexpr uint8_t UP_HELD = 0x01;
constexpr uint8_t UP_RELEASED = 0x02;
constexpr uint8_t DOWN_HELD = 0x04;
constexpr uint8_t DOWN_RELEASED = 0x08;
constexpr uint8_t REPEATED = 0x80;
constexpr int ARROW = 16;
constexpr int THUMB = 10;

// The thumb's offset below the up arrow.
int thumb_offset(const GuiScrollbar *bar)
{
    return bar->num_items > 1 ? bar->cur_pos * (bar->box.height - 42) / (bar->num_items - 1) : 0;
}

void request(GuiScrollbar *bar, int8_t dir)
{
    if (bar->callback) {
        const int pos = bar->callback(bar->parent, bar->cur_pos, dir, bar->data);
        if (pos >= 0 && pos != bar->cur_pos)
            bar->cur_pos = static_cast<uint8_t>(pos);
    }
    GUI_Redraw(bar);
}

int press_cb(uint32_t buttons, uint8_t flags, void *data)
{
    GuiScrollbar *bar = static_cast<GuiScrollbar *>(data);
    if (!(flags & BUTTON_LONGPRESS))
        return 0;
    request(bar, (buttons & BUTTON_Mask(BUT_UP)) ? -2 : 2);
    return 1;
}

bool accepts(GuiObject *obj, const touch *point)
{
    return gui_inside(obj->box, point);
}

void release(GuiObject *obj)
{
    GUI_TouchScrollbar(obj, nullptr, -1);
}

void remove(GuiObject *obj)
{
    BUTTON_UnregisterCallback(&static_cast<GuiScrollbar *>(obj)->action);
}
}  // namespace

const GuiKindOps GUI_ScrollbarOps = {GUI_DrawScrollbar, accepts, GUI_TouchScrollbar, release, remove, false};

GuiObject *GUI_CreateScrollbar(GuiScrollbar *bar, uint16_t x, uint16_t y, uint16_t height, uint8_t num_items,
                               GuiObject *parent, ScrollbarCallback callback, void *data)
{
    gui_create(bar, GuiObjectType::Scrollbar, x, y, ARROW, height);
    bar->state = UP_RELEASED | DOWN_RELEASED;
    bar->num_items = num_items;
    bar->parent = parent;
    bar->callback = callback;
    bar->data = data;
    BUTTON_RegisterCallback(&bar->action, BUTTON_Mask(BUT_UP) | BUTTON_Mask(BUT_DOWN), BUTTON_LONGPRESS, press_cb, bar);
    return bar;
}

void GUI_DrawScrollbar(GuiObject *obj)
{
    GuiScrollbar *bar = static_cast<GuiScrollbar *>(obj);
    if (bar->num_items < 2)
        return;
    const GuiBox &b = obj->box;
    GUI_DrawImageHelper(b.x, b.y, &image_map[FILE_ARROW_16_UP], (bar->state & UP_HELD) ? 1 : 0);
    GUI_DrawImageHelper(b.x, static_cast<uint16_t>(b.y + b.height - ARROW), &image_map[FILE_ARROW_16_DOWN],
                        (bar->state & DOWN_HELD) ? 1 : 0);
    LCD_FillRect(static_cast<int16_t>(b.x), static_cast<int16_t>(b.y + ARROW), ARROW,
                 static_cast<int16_t>(b.height - 2 * ARROW), Display.scrollbar.bg_color);
    LCD_FillRect(static_cast<int16_t>(b.x), static_cast<int16_t>(b.y + ARROW + thumb_offset(bar)), ARROW, THUMB,
                 Display.scrollbar.fg_color);
}

void GUI_SetScrollbar(GuiScrollbar *bar, uint8_t pos)
{
    if (bar->cur_pos == pos)
        return;
    bar->cur_pos = pos;
    GUI_Redraw(bar);
}

uint8_t GUI_GetScrollbarNumItems(const GuiScrollbar *bar)
{
    return bar->num_items;
}

// The column is split at the middle of the thumb: above it steps up, below
// it steps down.
uint8_t GUI_TouchScrollbar(GuiObject *obj, const struct touch *point, int8_t long_press)
{
    GuiScrollbar *bar = static_cast<GuiScrollbar *>(obj);
    if (long_press < 0 || !point) {
        const bool up = bar->state & UP_HELD;
        if (!(bar->state & (UP_HELD | DOWN_HELD)))
            return 0;
        const bool repeated = bar->state & REPEATED;
        bar->state = up ? UP_RELEASED : DOWN_RELEASED;
        if (repeated)
            GUI_Redraw(obj);
        else
            request(bar, up ? -1 : 1);
        return 1;
    }
    const bool above = point->y - obj->box.y < ARROW + THUMB / 2 + thumb_offset(bar);
    if (long_press == 0) {
        bar->state = above ? UP_HELD : DOWN_HELD;
        GUI_Redraw(obj);
    } else {
        bar->state |= REPEATED;
        request(bar, above ? -2 : 2);
    }
    return 1;
}

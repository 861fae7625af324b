// Rectangles: "outline" frames the background, every other style fills the
// box; a frame is added where the style's fill and outline colours differ.
#include "gui/rect.h"

#include "gui/gui_internal.h"

const GuiKindOps GUI_RectOps = {GUI_DrawRect, nullptr, nullptr, nullptr, nullptr, false};

GuiObject *GUI_CreateRect(GuiRect *rect, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                          const LabelStyle *style)
{
    return GUI_CreateRectCB(rect, x, y, width, height, style, nullptr, nullptr);
}

GuiObject *GUI_CreateRectCB(GuiRect *rect, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                            const LabelStyle *style, RectDrawCallback draw_cb, void *data)
{
    gui_create(rect, GuiObjectType::Rect, x, y, width, height);
    rect->style = *style;
    rect->draw_cb = draw_cb;
    rect->data = data;
    return rect;
}

void GUI_DrawRect(GuiObject *obj)
{
    GuiRect *rect = static_cast<GuiRect *>(obj);
    const GuiBox &b = obj->box;
    const LabelStyle &s = rect->style;
    if (s.box == LABEL_OUTLINE)
        GUI_DrawBackground(b.x, b.y, b.width, b.height);
    else
        LCD_FillRect(static_cast<int16_t>(b.x), static_cast<int16_t>(b.y), static_cast<int16_t>(b.width),
                     static_cast<int16_t>(b.height), s.fill_color);
    if (s.box == LABEL_OUTLINE || s.fill_color != s.outline_color)
        LCD_DrawRect(static_cast<int16_t>(b.x), static_cast<int16_t>(b.y), static_cast<int16_t>(b.width),
                     static_cast<int16_t>(b.height), s.outline_color);
    if (rect->draw_cb)
        rect->draw_cb(obj, rect->data);
}

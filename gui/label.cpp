// Labels: the painter shared with pages, and the widget that draws through it.
#include "gui/label.h"

#include "gui/gui_internal.h"

namespace {
// The rounded frame of the "bracket" style is drawn in near-black.
constexpr uint16_t BRACKET_COLOR = 0x0001;

// The callback, when set, is asked anew at each draw, so a label shows live values without being
// told of a change. A null result becomes an empty string, so measuring and printing get a string
// in either case.
const char *label_text(GuiLabel *label)
{
    const char *text = label->text_cb ? label->text_cb(label, label->data) : static_cast<const char *>(label->data);
    return text ? text : "";
}

// The style as a label keeps it: font 0 becomes the default font, and a
// self-sized label draws no box unless it underlines.
LabelStyle label_style(const LabelStyle &style, bool self_sized)
{
    LabelStyle s = style;
    s.font = gui_font(s.font);
    // Only the box kind is dropped; the colours stay, so a self-sized label whose fill and outline
    // colours differ still gets its frame.
    if (self_sized && s.box != LABEL_UNDERLINE)
        s.box = LABEL_NO_BOX;
    return s;
}

// Both sides have been through label_style, so font 0 and the default font's own number compare
// equal. A field left out here would make GUI_SetLabelDesc ignore a change to it.
bool same_style(const LabelStyle &a, const LabelStyle &b)
{
    return a.font == b.font && a.box == b.box && a.font_color == b.font_color && a.fill_color == b.fill_color &&
           a.outline_color == b.outline_color;
}

bool accepts(GuiObject *obj, const touch *point)
{
    return static_cast<GuiLabel *>(obj)->press_cb && gui_inside(obj->box, point);
}

// Reports the end of a press as -1; the null point is fine because GUI_TouchLabel does not read
// it.
void release(GuiObject *obj)
{
    GUI_TouchLabel(obj, nullptr, -1);
}
}  // namespace

const GuiKindOps GUI_LabelOps = {GUI_DrawLabel, accepts, GUI_TouchLabel, release, nullptr, false};

void GUI_DrawLabelHelper(uint16_t x, uint16_t y, uint16_t width, uint16_t height, const char *text,
                         const LabelStyle *style, bool selected)
{
    LCD_SetFont(gui_font(style->font));
    uint16_t text_w, text_h;
    LCD_GetStringDimensions(text, &text_w, &text_h);
    // Each size falls back to the text's on its own: width 100 with height 0 keeps the 100.
    int w = width ? width : text_w;
    int h = height ? height : text_h;
    int box_x = x;
    int box_y = y;
    // Only the box moves up a row; the text is still placed from y. At y = 0 it stays, as it would
    // leave the screen.
    if (gui_font(style->font) == NARROW_FONT.font && y >= 1)
        box_y--;
    switch (style->box) {
        case LABEL_BRACKET:
            if (selected) {
                LCD_FillRoundRect(static_cast<int16_t>(box_x), static_cast<int16_t>(box_y), static_cast<int16_t>(w),
                                  static_cast<int16_t>(h), 3, BRACKET_COLOR);
            } else {
                // The background goes first to clear the dark fill of an earlier selected draw,
                // which the outline alone would leave.
                GUI_DrawBackground(box_x, box_y, w, h);
                LCD_DrawRoundRect(static_cast<int16_t>(box_x), static_cast<int16_t>(box_y), static_cast<int16_t>(w),
                                  static_cast<int16_t>(h), 3, BRACKET_COLOR);
            }
            break;
        case LABEL_FILL:
            LCD_FillRect(static_cast<int16_t>(box_x), static_cast<int16_t>(box_y), static_cast<int16_t>(w),
                         static_cast<int16_t>(h), style->fill_color);
            break;
        default: GUI_DrawBackground(box_x, box_y, w, h); break;
    }
    // The text is cut inside the frame, when there is one.
    int area_x = x, area_w = w;
    int cut_x = box_x, cut_y = box_y, cut_w = w, cut_h = h;
    // The frame depends on the colours, not on the box kind. With x = 10 and w = 100, text is laid
    // out in 96 pixels from 12 and cut to 98 from 11, so it can't overwrite the frame.
    if (style->fill_color != style->outline_color) {
        LCD_DrawRect(static_cast<int16_t>(box_x), static_cast<int16_t>(box_y), static_cast<int16_t>(w),
                     static_cast<int16_t>(h), style->outline_color);
        area_x += 2;
        area_w -= 4;
        cut_x++;
        cut_y++;
        cut_w -= 2;
        cut_h -= 2;
    }
    // For x = 10, w = 100, no frame and text 40 wide: right gives 70, centred 41, left 11. Text
    // too wide starts at the left and loses its end, but right-aligned text loses its beginning.
    int text_x;
    if (style->box == LABEL_RIGHT)
        text_x = area_x + area_w - text_w;
    else if (area_w > text_w && style->box != LABEL_LEFT)
        text_x = area_x + (area_w - text_w + 1) / 2 + 1;
    else
        text_x = area_x + 1;
    const int text_y = y + (h - text_h + 1) / 2;
    // Selection inverts the text colour, except on filled labels, which look the same either way.
    LCD_SetFontColor(selected && style->box != LABEL_FILL ? static_cast<uint16_t>(~style->font_color)
                                                          : style->font_color);
    gui_print_cut(text_x, text_y, text, cut_x, cut_y, cut_w, cut_h);
}

GuiObject *GUI_CreateLabelBox(GuiLabel *label, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                              const LabelStyle *style, LabelTextCallback text_cb, LabelPressCallback press_cb,
                              const void *data)
{
    gui_create(label, GuiObjectType::Label, x, y, width, height);
    // One zero is enough: the other size is then replaced at the first draw too. This must be set
    // before label_style reads it.
    label->self_sized = width == 0 || height == 0;
    label->style = label_style(*style, label->self_sized);
    label->text_cb = text_cb;
    label->press_cb = press_cb;
    label->data = data;
    if (press_cb)
        label->flags |= OBJF_SELECTABLE;
    return label;
}

void GUI_DrawLabel(GuiObject *obj)
{
    GuiLabel *label = static_cast<GuiLabel *>(obj);
    const char *text = label_text(label);
    const bool selected = obj == GUI_GetSelected();
    if (!label->self_sized) {
        GUI_DrawLabelHelper(obj->box.x, obj->box.y, obj->box.width, obj->box.height, text, &label->style, selected);
        return;
    }
    // A self-sized label takes its text's size; where the previous text was
    // larger, its remains are painted over first.
    LCD_SetFont(label->style.font);
    uint16_t w, h;
    LCD_GetStringDimensions(text, &w, &h);
    // The old box must be cleared before its size is overwritten: going from 40 to 30 pixels wide
    // would otherwise leave 10 stale columns. The stored size is also what accepts tests touches
    // against.
    if (obj->box.width > w || obj->box.height > h)
        GUI_DrawBackground(obj->box.x, obj->box.y, obj->box.width, obj->box.height);
    obj->box.width = w;
    obj->box.height = h;
    GUI_DrawLabelHelper(obj->box.x, obj->box.y, 0, 0, text, &label->style, selected);
}

void GUI_SetLabelDesc(GuiLabel *label, const LabelStyle *style)
{
    const LabelStyle s = label_style(*style, label->self_sized);
    if (same_style(s, label->style))
        return;
    label->style = s;
    GUI_Redraw(label);
}

uint8_t GUI_TouchLabel(GuiObject *obj, const struct touch *, int8_t press_type)
{
    GuiLabel *label = static_cast<GuiLabel *>(obj);
    if (label->press_cb)
        label->press_cb(obj, press_type, label->data);
    return 1;
}

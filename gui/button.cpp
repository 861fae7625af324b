// Push buttons and icons: drawn pressed while they are the touched object;
// the release (a touch ending, or Enter let go) calls the press callback.
#include "gui/button.h"

#include "gui/gui_internal.h"

namespace {
// The kind is one-based and the table zero-based: BUTTON_64x16 is 4 and takes image_map[3]. A kind
// out of range falls back to entry 0.
const ImageMapEntry &kind_image(ButtonKind kind)
{
    return image_map[kind >= BUTTON_96 && kind <= BUTTON_32x16 ? kind - 1 : 0];
}

bool accepts(GuiObject *obj, const touch *point)
{
    return gui_inside(obj->box, point);
}

// gui_touch_list has already made this the touched object, so marking it dirty is enough for the
// next refresh to show the pressed picture.
uint8_t touch_button(GuiObject *obj, const touch *, int8_t)
{
    GUI_Redraw(obj);
    return 1;
}

// GUI_TouchRelease clears the touched object before it calls this, so the redraw shows the normal
// picture. The button is marked before the callback runs, because the callback may remove it.
void release(GuiObject *obj)
{
    GuiButton *button = static_cast<GuiButton *>(obj);
    GUI_Redraw(obj);
    if (button->press_cb)
        button->press_cb(obj, button->data);
}

GuiObject *create(GuiButton *button, uint16_t x, uint16_t y, const ImageMapEntry &image, ButtonTextCallback text_cb,
                  ButtonPressCallback press_cb, void *data)
{
    // The picture sets the size of the button, and so the area that takes touches.
    gui_create(button, GuiObjectType::Button, x, y, image.width, image.height);
    // Being transparent, the button gets fresh background under it before each redraw from the
    // refresh pass.
    button->flags |= OBJF_TRANSPARENT | OBJF_SELECTABLE;
    button->image = image;
    button->text_cb = text_cb;
    button->press_cb = press_cb;
    button->data = data;
    return button;
}
}  // namespace

const GuiKindOps GUI_ButtonOps = {GUI_DrawButton, accepts, touch_button, release, nullptr, false};

GuiObject *GUI_CreateButton(GuiButton *button, uint16_t x, uint16_t y, ButtonKind kind, ButtonTextCallback text_cb,
                            ButtonPressCallback press_cb, void *data)
{
    return create(button, x, y, kind_image(kind), text_cb, press_cb, data);
}

// image is dereferenced here and must not be null; the entry is copied into the button.
GuiObject *GUI_CreateIcon(GuiButton *button, uint16_t x, uint16_t y, const ImageMapEntry *image,
                          ButtonPressCallback press_cb, void *data)
{
    return create(button, x, y, *image, nullptr, press_cb, data);
}

void GUI_DrawButton(GuiObject *obj)
{
    GuiButton *button = static_cast<GuiButton *>(obj);
    const GuiBox &b = obj->box;
    // Index 1 selects the pressed picture, which lies one picture height further down the sheet.
    GUI_DrawImageHelper(b.x, b.y, &button->image, obj == gui_touched() ? 1 : 0);
    // The caption is asked for at each draw, so it can change without creating the button again.
    const char *text = button->text_cb ? button->text_cb(obj, button->data) : nullptr;
    if (!text)
        return;
    LCD_SetFont(gui_font(BUTTON_FONT.font));
    LCD_SetFontColor(BUTTON_FONT.font_color);
    uint16_t w, h;
    LCD_GetStringDimensions(text, &w, &h);
    // The caption is centred, then moved down one row. One wider than the button gets a negative
    // offset and is cut to the box on both sides.
    gui_print_cut(b.x + (b.width - w) / 2, b.y + (b.height - h) / 2 + 1, text, b.x, b.y, b.width, b.height);
}

uint16_t GUI_ButtonWidth(ButtonKind kind)
{
    return kind_image(kind).width;
}

uint16_t GUI_ButtonHeight(ButtonKind kind)
{
    return kind_image(kind).height;
}

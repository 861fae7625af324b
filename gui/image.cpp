// The picture widget: draws its window of a BMP file; touches go to the
// page's callback.
#include "gui/image.h"

#include <cstring>

#include "common/common.h"
#include "gui/gui_internal.h"

namespace {
uint32_t path_crc(const char *file)
{
    return Crc(file, static_cast<uint32_t>(strlen(file)));
}

bool accepts(GuiObject *obj, const touch *point)
{
    return static_cast<GuiImage *>(obj)->press_cb && gui_inside(obj->box, point);
}

void release(GuiObject *obj)
{
    GUI_TouchImage(obj, nullptr, -1);
}

void set_transparent(GuiImage *image)
{
    if (LCD_ImageIsTransparent(image->file))
        image->flags |= OBJF_TRANSPARENT;
    else
        image->flags &= ~OBJF_TRANSPARENT;
}

// Stores the new picture; false when it is the one shown already.
bool take(GuiImage *image, const char *file, uint16_t x_off, uint16_t y_off)
{
    const uint32_t crc = path_crc(file);
    if (file == image->file && crc == image->crc && x_off == image->x_off && y_off == image->y_off)
        return false;
    image->file = file;
    image->crc = crc;
    image->x_off = x_off;
    image->y_off = y_off;
    return true;
}
}  // namespace

const GuiKindOps GUI_ImageOps = {GUI_DrawImage, accepts, GUI_TouchImage, release, nullptr, false};

GuiObject *GUI_CreateImageOffset(GuiImage *image, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                                 uint16_t x_off, uint16_t y_off, const char *file, ImagePressCallback press_cb,
                                 const void *data)
{
    gui_create(image, GuiObjectType::Image, x, y, width, height);
    image->file = file;
    image->crc = path_crc(file);
    image->x_off = x_off;
    image->y_off = y_off;
    image->press_cb = press_cb;
    image->data = data;
    set_transparent(image);
    if (press_cb)
        image->flags |= OBJF_SELECTABLE;
    return image;
}

void GUI_DrawImage(GuiObject *obj)
{
    GuiImage *image = static_cast<GuiImage *>(obj);
    LCD_DrawWindowedImageFromFile(static_cast<int16_t>(obj->box.x), static_cast<int16_t>(obj->box.y), image->file,
                                  static_cast<int16_t>(obj->box.width), static_cast<int16_t>(obj->box.height),
                                  image->x_off, image->y_off);
}

void GUI_ChangeImage(GuiImage *image, const char *file, uint16_t x_off, uint16_t y_off)
{
    if (!take(image, file, x_off, y_off))
        return;
    set_transparent(image);
    GUI_Redraw(image);
}

void GUI_ReplaceImage(GuiImage *image, const char *file, uint16_t x_off, uint16_t y_off)
{
    if (!take(image, file, x_off, y_off))
        return;
    GuiBox &b = image->box;
    uint16_t w = b.width, h = b.height;
    if (LCD_ImageDimensions(file, &w, &h)) {
        if (h < b.height)
            GUI_DrawBackground(b.x, b.y + h, b.width, b.height - h);
        if (w < b.width)
            GUI_DrawBackground(b.x + w, b.y, b.width - w, h < b.height ? h : b.height);
        b.width = w;
        b.height = h;
    }
    set_transparent(image);
    GUI_Redraw(image);
}

uint8_t GUI_TouchImage(GuiObject *obj, const struct touch *, int8_t press_type)
{
    GuiImage *image = static_cast<GuiImage *>(obj);
    if (image->press_cb)
        image->press_cb(obj, press_type, image->data);
    return 1;
}

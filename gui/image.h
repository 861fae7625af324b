// Pictures on a page: a window of a BMP file, optionally touchable.
#pragma once

#include "gui/gui.h"

// press_type 0 on the first touch, 1 for each repeat while held, -1 at the end.
using ImagePressCallback = void (*)(GuiObject *obj, int8_t press_type, const void *data);

struct GuiImage : GuiObject {
    const char *file;
    uint16_t x_off, y_off;  // the window's corner in the file
    uint32_t crc;           // of the path's characters: a new name in the same buffer is noticed
    ImagePressCallback press_cb;
    const void *data;
};

// The width x height window at (x_off, y_off) of file, at (x, y).  The image
// is transparent when the file has holes, selectable when it has a press
// callback.  The path is kept, not copied.
GuiObject *GUI_CreateImageOffset(GuiImage *image, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                                 uint16_t x_off, uint16_t y_off, const char *file, ImagePressCallback press_cb,
                                 const void *data);
inline GuiObject *GUI_CreateImage(GuiImage *image, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                                  const char *file)
{
    return GUI_CreateImageOffset(image, x, y, width, height, 0, 0, file, nullptr, nullptr);
}
void GUI_DrawImage(GuiObject *obj);
// Another picture in the same box.
void GUI_ChangeImage(GuiImage *image, const char *file, uint16_t x_off, uint16_t y_off);
// Another picture, the box taking its size (uncovered strips are repainted).
void GUI_ReplaceImage(GuiImage *image, const char *file, uint16_t x_off, uint16_t y_off);
uint8_t GUI_TouchImage(GuiObject *obj, const struct touch *point, int8_t press_type);

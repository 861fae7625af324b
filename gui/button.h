// Push buttons and icons: a picture sheet (normal above pressed) with an
// optional centred caption; the press callback runs when the touch ends.
#pragma once

#include "gui/gui.h"

// Button kinds: the picture image_map[kind - 1].
enum ButtonKind : uint8_t {
    BUTTON_96 = 1,  // 96 x 24
    BUTTON_48,      // 48 x 24
    BUTTON_96x16,
    BUTTON_64x16,
    BUTTON_48x16,
    BUTTON_32x16,
};

// The caption (null: none); the text stays valid until the next call.
using ButtonTextCallback = const char *(*)(GuiObject *obj, void *data);
using ButtonPressCallback = void (*)(GuiObject *obj, void *data);

struct GuiButton : GuiObject {
    ImageMapEntry image;
    ButtonTextCallback text_cb;
    ButtonPressCallback press_cb;
    void *data;
};

// A kind outside 1-6 makes a 96 x 24 button.
GuiObject *GUI_CreateButton(GuiButton *button, uint16_t x, uint16_t y, ButtonKind kind, ButtonTextCallback text_cb,
                            ButtonPressCallback press_cb, void *data);
// A button showing the given picture (normal above pressed) and no caption.
GuiObject *GUI_CreateIcon(GuiButton *button, uint16_t x, uint16_t y, const ImageMapEntry *image,
                          ButtonPressCallback press_cb, void *data);
void GUI_DrawButton(GuiObject *obj);
uint16_t GUI_ButtonWidth(ButtonKind kind);
uint16_t GUI_ButtonHeight(ButtonKind kind);

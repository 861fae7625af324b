// Text selectors: a value between a left and a right arrow (the spin box of
// the settings pages).  A tap on an arrow steps the value once when the touch
// ends; holding it steps by the big step every 100 ms after 500 ms.  The
// middle, when press-enabled, calls the select callback.
#pragma once

#include "gui/gui.h"

// Selector types by the width of the whole box (middle picture + 2 x 16).
enum TextSelectType : uint32_t {
    TEXTSELECT_224 = 0,  // middle 192
    TEXTSELECT_128 = 1,  // middle 96
    TEXTSELECT_64 = 2,   // middle 32
    TEXTSELECT_96 = 3,   // middle 64
};

// dir 0 asks only for the text; -1/+1 a step, -2/+2 a big step.  Returns the
// text to show (valid until the next call).
using TextSelectValueCallback = const char *(*)(GuiObject *obj, int8_t dir, void *data);
using TextSelectSelectCallback = void (*)(GuiObject *obj, void *data);
// A moved stick or switch (source number) while the selector has the focus.
using TextSelectInputCallback = void (*)(GuiObject *obj, int source, int value, void *data);

// GuiTextSelect.enable
constexpr uint8_t TEXTSELECT_ENABLED = 0x01;
constexpr uint8_t TEXTSELECT_PRESSABLE = 0x02;

struct GuiTextSelect : GuiObject {
    ImageMapEntry button;  // the middle picture
    uint8_t state;         // 0 idle, 1 left held, 2 right held, 4 middle held; bit 7: a repeat acted
    uint32_t sel_type;     // TextSelectType
    TextSelectValueCallback value_cb;
    TextSelectSelectCallback select_cb;
    TextSelectInputCallback input_cb;
    void *data;
    uint8_t enable;
};

// The middle is press-enabled (and drawn pressable) when select_cb is given.
GuiObject *GUI_CreateTextSelect(GuiTextSelect *sel, uint16_t x, uint16_t y, TextSelectType type,
                                TextSelectSelectCallback select_cb, TextSelectValueCallback value_cb, void *data);
// A source selector: moving a stick or switch reaches input_cb.
GuiObject *GUI_CreateTextSource(GuiTextSelect *sel, uint16_t x, uint16_t y, TextSelectType type,
                                TextSelectSelectCallback select_cb, TextSelectValueCallback value_cb,
                                TextSelectInputCallback input_cb, void *data);
void GUI_DrawTextSelect(GuiObject *obj);
// Arrows on or off.
void GUI_TextSelectEnable(GuiTextSelect *sel, bool enable);
bool GUI_IsTextSelectEnabled(const GuiTextSelect *sel);
// The middle pressable or not (its picture changes with it).
void GUI_TextSelectEnablePress(GuiTextSelect *sel, bool enable);
// Left, Right and Enter as touches on the left arrow, right arrow and middle.
void GUI_PressTextSelect(GuiObject *obj, uint32_t button, uint8_t long_press);
uint8_t GUI_TouchTextSelect(GuiObject *obj, const struct touch *point, int8_t long_press);

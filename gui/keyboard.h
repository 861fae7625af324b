// The on-screen keyboard: a full-screen modal widget that edits a
// caller-owned text in place, by touch or with the six navigation buttons,
// and reports the end of editing through its done callback.
#pragma once

#include "common/buttons.h"
#include "gui/gui.h"

enum KeyboardLayout : uint32_t {
    KEYBOARD_ALPHA = 0,    // letters; max is the length in bytes
    KEYBOARD_NUM = 1,      // number pad; max is the largest value
    KEYBOARD_SPECIAL = 2,  // digits and signs; max is the length in bytes
};

// Ends the editing (the callback removes the keyboard and rebuilds the
// page).  data, when not null, points to the caller's int result flag: 1 for
// "DONE", 0 for Exit.
using KeyboardDoneCallback = void (*)(GuiObject *obj, void *data);

// GuiKeyboard.kb_flags
constexpr uint8_t KEYBOARD_CAPS = 0x01;
constexpr uint8_t KEYBOARD_NAVIGATING = 0x02;  // the buttons move a highlight over the keys

struct GuiKeyboard : GuiObject {
    uint8_t row, column;  // the button cursor
    uint8_t key;          // the highlighted key's code, 0 for none
    char *text;
    uint32_t max;
    uint8_t kb_flags;
    uint32_t layout;
    buttonAction action;
    KeyboardDoneCallback done_cb;
    void *data;
};

// text must hold max + 1 bytes for the letter layouts, and the digits of max
// plus one for the number pad; it is never written past that.
GuiObject *GUI_CreateKeyboard(GuiKeyboard *keyboard, KeyboardLayout layout, char *text, uint32_t max,
                              KeyboardDoneCallback done_cb, void *data);
void GUI_DrawKeyboard(GuiObject *obj);
uint8_t GUI_TouchKeyboard(GuiObject *obj, const struct touch *point, int8_t long_press);

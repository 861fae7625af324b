// The GUI object model and screen refresh.
#pragma once

#include <cstdint>

#include "common/target.h"

void GUI_HandleButtons(uint8_t enable);
void GUI_DrawScreen();
void GUI_RefreshScreen();
uint8_t GUI_CheckTouch(struct touch *coords, uint8_t long_press);
void GUI_TouchRelease();
void GUI_HandleInput(int source, int value);

// Value stepping of the selectors (gui/textsel.cpp): dir +-1 moves by step,
// +-2 by big_step, then the value is held to min..max and, for step > 1,
// rounded to the nearest multiple of step.  changed (may be null) tells
// whether the result differs from value.
int32_t GUI_TextSelectHelper(int32_t value, int32_t min, int32_t max, int dir, int step, int big_step,
                             uint8_t *changed);

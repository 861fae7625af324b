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

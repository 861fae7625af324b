// Battery alarm and backlight dimmer.
#pragma once

#include <cstdint>

uint8_t BATTERY_Check();
void AUTODIMMER_Init();
void AUTODIMMER_Check();
void AUTODIMMER_Update();

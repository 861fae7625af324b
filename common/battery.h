// Battery alarm and backlight dimmer.
#pragma once

#include <cstdint>

// Every 100 ms and on the power-off path.  Bit 0 of the result: the critical
// level was reached and the settings are already saved; bit 1: below the
// warning level.
uint8_t BATTERY_Check();
void AUTODIMMER_Init();
void AUTODIMMER_Check();   // user activity: a button press or a touch
void AUTODIMMER_Update();  // every 100 ms
bool AUTODIMMER_IsDimmed();
// Back to the state at start (tests).
void BATTERY_ResetState();

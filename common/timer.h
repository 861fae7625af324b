// Model timers: stopwatches, countdowns with pre-alerts and time-up alarms,
// their proportional variants and the permanent timer kept in the model
// file; also the transmitter's inactivity alarm.
#pragma once

#include <cstdint>

void TIMER_Init();  // resets all four timers (after a model load)
void TIMER_Reset(int timer);
void TIMER_StartStop(int timer);
int32_t TIMER_GetValue(int timer);           // ms; countdowns go below 0 after time-up
void TIMER_SetValue(int timer, int32_t ms);  // permanent timers only
void TIMER_Update();                         // main loop, every 100 ms
void TIMER_Power();                          // inactivity alarm check (from TIMER_Update)
bool TIMER_IsRunning(int timer);
// The largest total a permanent timer keeps, 99:59:59.899; one step more wraps it to 0.
constexpr int32_t TIMER_PERMANENT_MAX = 359999899;

// "Timer" (translated) and timer + 1.  buf needs TIMER_NAME_LEN bytes.
constexpr int TIMER_NAME_LEN = 24;
const char *TIMER_Name(char *buf, int timer);
// "[-]hh:mm:ss" from one hour up, else "[-]mm:ss"; milliseconds truncated.
// buf needs TIMER_STR_LEN bytes.
constexpr int TIMER_STR_LEN = 16;
const char *TIMER_SetString(char *buf, int32_t ms);

// Back to the state at start, inactivity alarm disarmed (tests).
void TIMER_ResetState();

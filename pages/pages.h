// The page framework.
#pragma once

#include <cstdint>

void PAGE_Init();
void PAGE_Event();
void PAGE_Test();
void PAGE_ShowLowBattDialog();
// The telemetry monitor with its alarm (from the telemetry alarms).
void PAGE_ShowTelemetryAlarm();

// System dialogs raised by the protocol framework (every 100 ms from the main loop).
void PAGE_ShowSafetyDialog();
void PAGE_ShowBindingDialog(uint8_t update_only);
void PAGE_CloseBindingDialog();
// missing: one module name per module 0..4, null where the module is fine.
void PAGE_ShowModuleDialog(const char **missing);
bool PAGE_DialogVisible();

// The page framework.
#pragma once

void PAGE_Init();
void PAGE_Event();
void PAGE_Test();
void PAGE_ShowLowBattDialog();
// The telemetry monitor with its alarm (from the telemetry alarms).
void PAGE_ShowTelemetryAlarm();

// Telemetry store, formatting and alarms.
#pragma once

void TELEMETRY_Alarm();

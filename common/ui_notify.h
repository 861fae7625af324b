// What the services (battery monitor, telemetry alarms, protocol framework,
// the input watcher) tell the user interface.  The services sit below the
// pages and never call them: the page framework registers its handlers at
// start (PAGE_Init).  Before that, and in programs without pages (the
// tools), a notification does nothing and UI_DialogVisible is false.
#pragma once

#include <cstdint>

struct UiNotify {
    void (*page_test)();                          // the current page checks its state again
    void (*low_battery)();                        // the critical battery level was reached
    void (*telemetry_alarm)();                    // an alarm of a shown telemetry value sounds
    bool (*dialog_visible)();                     // a system dialog is open
    void (*safety_dialog)();                      // the throttle-safety check holds the protocol
    void (*binding_dialog)(uint8_t update_only);  // binding goes on (update_only: shown before)
    void (*close_binding_dialog)();
    void (*module_dialog)(const char **missing);   // modules missing, names ended by null
    void (*input_changed)(int source, int value);  // a stick or switch moved
};

// The handlers (kept by address: the table must outlive the program's use of it).
void UI_SetNotify(const UiNotify *handlers);

void UI_PageTest();
void UI_LowBattery();
void UI_TelemetryAlarm();
bool UI_DialogVisible();
void UI_SafetyDialog();
void UI_BindingDialog(uint8_t update_only);
void UI_CloseBindingDialog();
void UI_ModuleDialog(const char **missing);
void UI_InputChanged(int source, int value);

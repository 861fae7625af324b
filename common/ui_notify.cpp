// The notification table of the services (see ui_notify.h).
#include "common/ui_notify.h"

namespace {
const UiNotify *notify;

template <typename F, typename... Args>
void call(F UiNotify::*member, Args... args)
{
    if (notify && notify->*member)
        (notify->*member)(args...);
}
}  // namespace

void UI_SetNotify(const UiNotify *handlers)
{
    notify = handlers;
}

void UI_PageTest()
{
    call(&UiNotify::page_test);
}

void UI_LowBattery()
{
    call(&UiNotify::low_battery);
}

void UI_TelemetryAlarm()
{
    call(&UiNotify::telemetry_alarm);
}

bool UI_DialogVisible()
{
    return notify && notify->dialog_visible && notify->dialog_visible();
}

void UI_SafetyDialog()
{
    call(&UiNotify::safety_dialog);
}

void UI_BindingDialog(uint8_t update_only)
{
    call(&UiNotify::binding_dialog, update_only);
}

void UI_CloseBindingDialog()
{
    call(&UiNotify::close_binding_dialog);
}

void UI_ModuleDialog(const char **missing)
{
    call(&UiNotify::module_dialog, missing);
}

void UI_InputChanged(int source, int value)
{
    call(&UiNotify::input_changed, source, value);
}

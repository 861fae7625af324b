// Throttle hold (page 25): whether the hold switch forces the throttle
// channel, and to which value, kept in the throttle channel's safety
// fields.
#include "common/common.h"
#include "common/mixer_standard.h"
#include "config/model.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/common_standard.h"

namespace {
ThroHoldObjs *const gui = &gui_objs.u.throhold;
char text[16];

// In the units of safetyval, which value_cb lets run from -200 to 200.
constexpr int16_t DEFAULT_HOLD = -110;

Limit &throttle_limit()
{
    // A throttle mapping outside the output channels falls back to the first record, so the index
    // stays within Model.limits.
    return Model.limits[mapped_std_channels.throttle < NUM_OUT_CHANNELS ? mapped_std_channels.throttle : 0];
}

// The on state has no field of its own: a nonzero safetysw is what counts as on.
bool hold_on()
{
    return throttle_limit().safetysw != 0;
}

// Turning hold off clears just the switch, so the hold value is still there when it is turned on
// again.
void set_hold(bool on)
{
    Limit &l = throttle_limit();
    {
        ClockAtomic atomic;
        if (on) {
            const uint8_t sw = mapped_std_channels.switches[SWITCHFUNC_HOLD];
            // With no hold switch assigned this stores 0, and hold stays off although it was asked
            // for.
            l.safetysw = sw ? static_cast<uint8_t>(sw | SRC_INV) : 0;
            // A value of 0 counts as not set yet and becomes -110; other values are kept.
            if (l.safetyval == 0)
                l.safetyval = DEFAULT_HOLD;
        } else {
            l.safetysw = 0;
        }
    }
    // Asks hold_on() rather than the argument, because turning on fails without an assigned
    // switch.
    GUI_TextSelectEnable(&gui->value, hold_on());
    GUI_Redraw(&gui->value);
}

const char *hold_cb(GuiObject *, int8_t dir, void *)
{
    if (dir > 0 && !hold_on())
        set_hold(true);
    else if (dir < 0 && hold_on())
        set_hold(false);
    return hold_on() ? _tr("On") : _tr("Off");
}

void hold_press_cb(GuiObject *, void *)
{
    set_hold(!hold_on());
}

const char *value_cb(GuiObject *, int8_t dir, void *)
{
    // Leaving before the step means the value can't change while hold is off.
    if (!hold_on())
        return _tr("Off");
    Limit &l = throttle_limit();
    STDMIX_StepField(&l.safetyval, -200, 200, dir);
    tfp_snprintf(text, sizeof(text), "%d", l.safetyval);
    return text;
}
}  // namespace

void PAGE_ThroHoldInit(int)
{
    if (!STDMIX_StartPage(PAGEID_THROHOLD, &gui->reason))
        return;
    PAGE_ShowHeader_SetLabel(STDMIX_TitleString, STDMIX_TitleData(PAGEID_THROHOLD, SWITCHFUNC_HOLD));
    GUI_CreateLabelBox(&gui->hold_label, 30, 80, 0, 0, &DEFAULT_FONT, nullptr, nullptr, _tr("Thr hold"));
    GUI_CreateTextSelect(&gui->hold, 150, 80, TEXTSELECT_128, hold_press_cb, hold_cb, nullptr);
    GUI_CreateLabelBox(&gui->value_label, 30, 120, 0, 0, &DEFAULT_FONT, nullptr, nullptr, _tr("Hold position"));
    GUI_CreateTextSelect(&gui->value, 150, 120, TEXTSELECT_128, nullptr, value_cb, nullptr);
    GUI_TextSelectEnable(&gui->value, hold_on());
}

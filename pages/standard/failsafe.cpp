// Fail-safe (page 28): per output channel, whether the receiver holds a
// fail-safe value and which (-125..125 %), straight into the limit record.
#include "common/common.h"
#include "config/model.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/common_standard.h"

namespace {
FailSafeObjs *const gui = &gui_objs.u.failsafe;
FailSafeMem *const mp = &pagemem.failsafe;
char text[16];

// An Off channel returns before the step, so turning its selector changes nothing and the stored
// value stays as it was.
const char *failsafe_cb(GuiObject *, int8_t dir, void *data)
{
    Limit &l = Model.limits[STDMIX_Channel(data)];
    if (!(l.flags & CH_FAILSAFE_EN))
        return _tr("Off");
    STDMIX_StepField(&l.failsafe, -125, 125, dir);
    tfp_snprintf(text, sizeof(text), "%d", l.failsafe);
    return text;
}

// Flips the enable bit alone: the other flags and l.failsafe are untouched, so switching a channel
// off and on again brings back its earlier value.
void toggle_cb(GuiObject *, void *data)
{
    Limit &l = Model.limits[STDMIX_Channel(data)];
    ClockAtomic atomic;
    l.flags ^= CH_FAILSAFE_EN;
}

// Static storage, so the pointer given to STDMIX_ShowChannelPage outlives the init call.
constexpr StdChannelList LIST = {PAGEID_FAILSAFE,  40, 24, 30, 150, TEXTSELECT_128, failsafe_cb, toggle_cb, 0, nullptr,
                                 {0, 40, 304, 200}};
}  // namespace

void PAGE_FailSafeInit(int)
{
    STDMIX_ShowChannelPage(&LIST, &gui->reason, &gui->rows, &mp->first);
}

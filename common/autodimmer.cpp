// Backlight dimmer: lowers the backlight after a time without user activity
// and restores it at the next button press or touch.  Owns the activity time
// and the dimmed state.
#include "common/battery.h"
#include "common/common.h"
#include "config/tx.h"

namespace {
uint32_t last_time;          // last user activity, or the start
uint32_t auto_dimmer_state;  // 0 full level, 1 dimmed

bool dimming_off()
{
    return Transmitter.autodimmer.timer == 0 || Transmitter.brightness <= Transmitter.autodimmer.dimvalue;
}
}  // namespace

void AUTODIMMER_Init()
{
    last_time = CLOCK_getms();
    auto_dimmer_state = 0;
}

void AUTODIMMER_Check()
{
    last_time = CLOCK_getms();
    if (dimming_off())
        return;
    if (auto_dimmer_state) {
        BACKLIGHT_Brightness(Transmitter.brightness);
        auto_dimmer_state = 0;
    }
}

void AUTODIMMER_Update()
{
    if (dimming_off() || auto_dimmer_state)
        return;
    uint32_t now = CLOCK_getms();
    if (now - last_time >= Transmitter.autodimmer.timer) {
        BACKLIGHT_Brightness(Transmitter.autodimmer.dimvalue);
        auto_dimmer_state = 1;
    }
}

bool AUTODIMMER_IsDimmed()
{
    return auto_dimmer_state != 0;
}

// Trim buttons: the button handler that moves the model's trims, stops them
// at the centre and at +-100, speeds them up while held, makes a trim act as
// a switch and gives audible feedback.  Owns the handler record.
#include <cstdlib>

#include "common/buttons.h"
#include "common/common.h"
#include "common/mixer.h"
#include "common/mixer_internal.h"

namespace {
buttonAction button_action;
uint32_t last_trim_music_time;  // ms of the last tone that was not the centre tone

// Trim.step values: 1-9 tenths of a percent per unit, 10-99 one percent per
// unit moved by step / 10 per press, 100-190 moved by step - 90; above that
// the trim is a switch.
constexpr uint8_t TRIM_STEP_FINE_MAX = 10;
constexpr uint8_t TRIM_STEP_COARSE = 100;
constexpr uint8_t TRIM_SWITCH_FIRST = 191;
constexpr uint8_t TRIM_ONOFF = 191, TRIM_MOMENTARY = 193, TRIM_3POS = 194;  // 192 and above 194: Toggle
constexpr int HELD_MULTIPLIER = 9;
constexpr uint32_t TONE_GAP_MS = 150;
constexpr unsigned CENTRE_TONE = 3951, AWAY_TONE = 1300, TOWARD_TONE = 1000;  // Hz

// Writes the active value of trim t; the tick reads it.
void set_trim(unsigned t, int value)
{
    ClockAtomic atomic;
    Model.trims[t].value[mixer_active_trim(t)] = static_cast<int8_t>(value);
}

void trim_as_switch(unsigned t, bool neg, uint8_t flags)
{
    const Trim &trim = Model.trims[t];
    const int value = MIXER_GetTrim(t);
    const bool press = flags & BUTTON_PRESS, release = flags & BUTTON_RELEASE;
    switch (trim.step) {
        case TRIM_MOMENTARY:
            if (press || release)
                set_trim(t, press ? 100 : -100);
            break;
        case TRIM_3POS:
            if (press || release)
                set_trim(t, release ? 0 : neg ? -100 : 100);
            break;
        case TRIM_ONOFF:
            if (press)
                set_trim(t, neg ? -100 : 100);
            break;
        default:  // Toggle, and any other switch step
            if (press)
                set_trim(t, value == -100 ? 100 : -100);
            break;
    }
}

void trim_tone(int increment, int value)
{
    if (value == 0) {
        mixer_tone(CENTRE_TONE);
        return;
    }
    const uint32_t now = CLOCK_getms();
    if (now - last_trim_music_time <= TONE_GAP_MS)
        return;
    last_trim_music_time = now;
    if (abs(increment) > 8)
        mixer_tone(1000 + 10 * abs(value));  // rises as the trim moves out
    else
        mixer_tone((increment > 0) == (value > 0) ? AWAY_TONE : TOWARD_TONE);
}
}  // namespace

void MIXER_RegisterTrimButtons()
{
    uint32_t buttons = 0;
    for (const Trim &trim : Model.trims)
        buttons |= BUTTON_Mask(trim.pos) | BUTTON_Mask(trim.neg);
    BUTTON_RegisterCallback(&button_action, buttons, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS, MIXER_UpdateTrim,
                            nullptr);
}

namespace {
// One press (or held repeat) of a stepping trim's button.
void step_trim(unsigned i, bool neg, uint8_t flags, int multiplier)
{
    const Trim &trim = Model.trims[i];
    int increment = trim.step <= TRIM_STEP_FINE_MAX ? multiplier
                    : trim.step < TRIM_STEP_COARSE  ? trim.step * multiplier / 10
                                                    : trim.step - 90;
    if (neg)
        increment = -increment;
    const int old = MIXER_GetTrim(i);
    const int next = old + increment;
    int value = next;
    bool stopped = true;
    if ((old > 0 && next <= 0) || (old < 0 && next >= 0))
        value = 0;  // a trim stops at the centre
    else if (next > 100)
        value = 100;
    else if (next < -100)
        value = -100;
    else
        stopped = false;
    // The user presses again to go past the centre or to see a held
    // button move again.
    if (stopped && (flags & BUTTON_LONGPRESS))
        BUTTON_InterruptLongPress();
    set_trim(i, value);
    trim_tone(increment, value);
}
}  // namespace

int MIXER_UpdateTrim(uint32_t buttons, uint8_t flags, void *)
{
    const int multiplier = (flags & BUTTON_LONGPRESS) ? HELD_MULTIPLIER : 1;
    for (unsigned i = 0; i < NUM_TRIMS; i++) {
        const Trim &trim = Model.trims[i];
        const bool neg = buttons & BUTTON_Mask(trim.neg);
        if (!neg && !(buttons & BUTTON_Mask(trim.pos)))
            continue;
        if (trim.step >= TRIM_SWITCH_FIRST) {
            // Toggle and Momentary have one button, the raise button.
            const bool one_button = trim.step != TRIM_ONOFF && trim.step != TRIM_3POS;
            if (!(one_button && !(buttons & BUTTON_Mask(trim.pos))))
                trim_as_switch(i, neg && !one_button, flags);
            continue;
        }
        if (!(flags & BUTTON_RELEASE))
            step_trim(i, neg, flags, multiplier);
    }
    return 1;
}

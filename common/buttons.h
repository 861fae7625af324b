// Button events: press, release, long press with repeat, handed to a chain of
// registered handlers.  The chain only links the handler records; each record
// belongs to the module that registered it (usually a static).
#pragma once

#include <cstdint>

// Buttons 1-18; button n is bit n - 1 of a button set (as ScanButtons reports).
enum TxButton : uint8_t {
    BUT_NONE,
    BUT_TRIM_LV_NEG,
    BUT_TRIM_LV_POS,
    BUT_TRIM_RV_NEG,
    BUT_TRIM_RV_POS,
    BUT_TRIM_LH_NEG,
    BUT_TRIM_LH_POS,
    BUT_TRIM_RH_NEG,
    BUT_TRIM_RH_POS,
    BUT_TRIM_L_NEG,
    BUT_TRIM_L_POS,
    BUT_TRIM_R_NEG,
    BUT_TRIM_R_POS,
    BUT_LEFT,
    BUT_RIGHT,
    BUT_DOWN,
    BUT_UP,
    BUT_ENTER,
    BUT_EXIT,
    BUT_LAST
};
constexpr uint32_t BUTTON_Mask(unsigned button)
{
    return button >= 1 && button <= 32 ? 1u << (button - 1) : 0;
}
constexpr uint32_t BUTTON_NAV_MASK = 0x3F000;  // Left, Right, Down, Up, Enter, Exit

// Event flags, in registrations and in events.
constexpr uint8_t BUTTON_PRESS = 0x01;
constexpr uint8_t BUTTON_RELEASE = 0x02;
constexpr uint8_t BUTTON_LONGPRESS = 0x04;      // first after 500 ms, then every 100 ms
constexpr uint8_t BUTTON_HAD_LONGPRESS = 0x40;  // added to the release that ends a long press
constexpr uint8_t BUTTON_PRIORITY = 0x80;       // registration only: head of the chain

// A callback returns non-zero when it takes the event; the walk stops there.
using ButtonCallback = int (*)(uint32_t buttons, uint8_t flags, void *data);

struct buttonAction {
    uint32_t button;  // the buttons wanted (button set)
    uint8_t flags;    // the event kinds wanted
    ButtonCallback callback;
    void *data;
    buttonAction *next;
};

// Takes the handler out of the chain if it is there, then links it at the
// head (BUTTON_PRIORITY in flags) or at the tail.  Returns 1.
int BUTTON_RegisterCallback(buttonAction *action, uint32_t button, unsigned flags, ButtonCallback callback, void *data);
void BUTTON_UnregisterCallback(buttonAction *action);
// One poll of the buttons; once per main-loop pass.
void BUTTON_Handler();
// Stops the repeats of the current long press until the buttons are released
// or a new press happens.
void BUTTON_InterruptLongPress();
// Back to the start-up state: empty chain, no button held, no time seen.
void BUTTON_Reset();

// Button events: turns the pressed-button set into press, release and long
// press events and walks the handler chain with them.  Owns the chain head,
// the handler that took the last press and the long-press timing.
#include "common/buttons.h"

#include "common/battery.h"
#include "common/common.h"

namespace {
buttonAction *buttonHEAD;
buttonAction *buttonPressed;  // the handler that took the last press
uint8_t interrupt_longpress;

// Poll state.
uint32_t last_buttons;
uint32_t last_buttons_pressed;  // the set that went down at the last press event
uint32_t long_press_at;         // ms
uint8_t longpress_release;      // a long press is in progress
uint32_t last_button_time;      // ms of the last change

constexpr uint32_t LONG_PRESS_DELAY = 500;
constexpr uint32_t LONG_PRESS_REPEAT = 100;

// A callback may change the chain: the next link is read only after the
// current handler declined.
void exec_callbacks(uint32_t buttons, uint8_t flags)
{
    for (buttonAction *a = buttonHEAD; a; a = a->next) {
        if (!(a->button & buttons) || !(a->flags & flags))
            continue;
        if ((flags & BUTTON_RELEASE) && a != buttonPressed)
            continue;
        if (a->callback(buttons, flags, a->data)) {
            if (flags & BUTTON_PRESS)
                buttonPressed = a;
            return;
        }
    }
}
}  // namespace

void BUTTON_UnregisterCallback(buttonAction *action)
{
    for (buttonAction **link = &buttonHEAD; *link; link = &(*link)->next) {
        if (*link == action) {
            // action->next stays: a walk that is inside this handler's
            // callback goes on from there.
            *link = action->next;
            return;
        }
    }
}

int BUTTON_RegisterCallback(buttonAction *action, uint32_t button, unsigned flags, ButtonCallback callback, void *data)
{
    BUTTON_UnregisterCallback(action);
    action->next = nullptr;
    if (flags & BUTTON_PRIORITY) {
        action->next = buttonHEAD;
        buttonHEAD = action;
    } else {
        buttonAction **link = &buttonHEAD;
        while (*link)
            link = &(*link)->next;
        *link = action;
    }
    action->button = button;
    action->flags = static_cast<uint8_t>(flags);
    action->callback = callback;
    action->data = data;
    return 1;
}

void BUTTON_InterruptLongPress()
{
    interrupt_longpress = 1;
}

void BUTTON_Handler()
{
    // The clock never goes back, but it wraps every 49.7 days: times are
    // compared only by their difference from now (the long-press deadline,
    // which is fresh), never as absolute values.
    const uint32_t now = CLOCK_getms();
    uint32_t buttons = ScanButtons();
    const uint32_t pressed = buttons & ~last_buttons;
    const uint32_t released = last_buttons & ~buttons;
    if (buttons != last_buttons)
        last_button_time = now;

    if (pressed && !longpress_release) {
        AUTODIMMER_Check();
        exec_callbacks(pressed, BUTTON_PRESS);
        last_buttons_pressed = pressed;
        long_press_at = now + LONG_PRESS_DELAY;
        interrupt_longpress = 0;
    }
    if (released) {
        interrupt_longpress = 0;
        if (!longpress_release) {
            exec_callbacks(released, BUTTON_RELEASE);
        } else {
            exec_callbacks(released, BUTTON_RELEASE | BUTTON_HAD_LONGPRESS);
            longpress_release = 0;
        }
    }
    if (buttons && buttons == last_buttons && !interrupt_longpress && static_cast<int32_t>(now - long_press_at) > 0) {
        exec_callbacks(last_buttons_pressed, BUTTON_LONGPRESS);
        longpress_release = 1;
        long_press_at += LONG_PRESS_REPEAT;
    }
    last_buttons = buttons;
}

void BUTTON_Reset()
{
    while (buttonHEAD)
        BUTTON_UnregisterCallback(buttonHEAD);
    buttonPressed = nullptr;
    interrupt_longpress = 0;
    last_buttons = 0;
    last_buttons_pressed = 0;
    long_press_at = 0;
    longpress_release = 0;
    last_button_time = 0;
}

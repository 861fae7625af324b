// Key map and touch panel of the emulator: keys press the transmitter's
// buttons, move sticks, knobs and switches and work the power switch; the
// mouse on the LCD is the touch panel.
#include <cstring>

#include "common/common.h"
#include "emu/host.h"

namespace {
// Index i presses button i+1 (bit i of emu.buttons).  Letters are stored in
// upper case, so only Shift (or Caps Lock) turns a letter into a button.
constexpr int keymap[] = {'A',
                          'Q',
                          'D',
                          'E',
                          'S',
                          'W',
                          'F',
                          'R',
                          'G',
                          'T',
                          'H',
                          'Y',
                          EMU_KEY_Left,
                          EMU_KEY_Right,
                          EMU_KEY_Down,
                          EMU_KEY_Up,
                          EMU_KEY_Return,
                          EMU_KEY_Escape,
                          0};

struct Calibration {
    int32_t xscale, yscale, xoffset, yoffset;
};
Calibration calibration = {65536, 65536, 0, 0};

int find_key(int code)
{
    if (code == 0)
        return -1;
    for (int i = 0; keymap[i]; i++)
        if (keymap[i] == code)
            return i;
    return -1;
}

int get_button(const char *text, int keycode, bool shift)
{
    int c = text ? static_cast<unsigned char>(text[0]) : 0;
    if (shift && c > 0x60)
        c -= 0x20;
    int i = find_key(c);
    if (i < 0)
        i = find_key(keycode);
    return i;
}

// Moves knob i one step, 0-10.
void knob(int i, int delta)
{
    EMU_SetKnob(i, emu.knobs[i] + delta);
}

// Moves stick i one step from where it is; a stick that an analog source
// has set steps from the nearest step.
void stick(int i, int delta)
{
    const int32_t from = emu.stick_analog & (1u << i) ? (EMU_StickReading(i) + 11000) / 2000 : emu.sticks[i];
    EMU_SetStickStep(i, from + delta);
}

void next_switch(int sw)
{
    EMU_StepSwitch(sw);
}

void power_key()
{
    if (!emu.powerdown)
        HOST_LogInput("power off");
    emu.powerdown = 1;
}

// The buttons the keys hold, and which key code pressed each: the key-up
// lets go of what its key pressed, whatever Shift says by then.
uint32_t key_held;
int pressed_by[32];

int clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}
}  // namespace

void EMU_KeyDown(const char *text, int keycode, bool shift)
{
    int i = get_button(text, keycode, shift);
    if (i >= 0) {
        if (!(emu.buttons & (1u << i)))
            HOST_LogInput("button %d down", i + 1);
        emu.buttons |= 1u << i;
        key_held |= 1u << i;
        pressed_by[i] = keycode;
        return;
    }
    if (text && (strcmp(text, "\\") == 0 || strcmp(text, "'") == 0)) {
        power_key();
        return;
    }
    switch (keycode) {
        case 'r': stick(0, 1); break;
        case 'f': stick(0, -1); break;
        case 'q': stick(1, 1); break;
        case 'a': stick(1, -1); break;
        case 'e': stick(2, 1); break;
        case 'd': stick(2, -1); break;
        case 'w': stick(3, 1); break;
        case 's': stick(3, -1); break;
        case 'o': knob(0, 1); break;
        case 'l': knob(0, -1); break;
        case 'p': knob(1, 1); break;
        case ';': knob(1, -1); break;
        case 't': knob(2, 1); break;
        case 'g': knob(2, -1); break;
        case 'y': knob(3, 1); break;
        case 'h': knob(3, -1); break;
        case 'u': knob(4, 1); break;
        case 'j': knob(4, -1); break;
        case 'i': knob(5, 1); break;
        case 'k': knob(5, -1); break;
        case 'v': next_switch(SW_DR); break;  // and its second counter
        case 'z': next_switch(SW_GEAR); break;
        case 'b': next_switch(SW_MIX); break;
        case 'n': next_switch(SW_FMODE); break;
        case 'c': next_switch(SW_A); break;
        case 'x': next_switch(SW_B); break;
        case 'm': next_switch(SW_EXTRA1); break;
        case ',': next_switch(SW_EXTRA2); break;
        case '\'':
        case '\\': power_key(); break;
        default: break;
    }
}

void EMU_KeyUp(const char *text, int keycode, bool shift)
{
    uint32_t up = 0;
    const int i = get_button(text, keycode, shift);
    if (i >= 0)
        up |= 1u << i;
    for (int b = 0; b < 32; b++)
        if ((key_held >> b & 1) && keycode && pressed_by[b] == keycode)
            up |= 1u << b;
    for (int b = 0; b < 32; b++) {
        if (!(up >> b & 1))
            continue;
        if (emu.buttons & (1u << b))
            HOST_LogInput("button %d up", b + 1);
        emu.buttons &= ~(1u << b);
    }
    key_held &= ~up;
}

void EMU_ReleaseKeys()
{
    for (int b = 0; b < 32; b++) {
        if ((key_held >> b & 1) && (emu.buttons >> b & 1)) {
            HOST_LogInput("button %d up", b + 1);
            emu.buttons &= ~(1u << b);
        }
    }
    key_held = 0;
}

void EMU_SetButton(int index, bool down)
{
    if (index < 0 || index >= 18)
        return;
    const uint32_t bit = 1u << index;
    if (down == ((emu.buttons & bit) != 0))
        return;
    HOST_LogInput("button %d %s", index + 1, down ? "down" : "up");
    emu.buttons = down ? emu.buttons | bit : emu.buttons & ~bit;
}

void EMU_PowerOff()
{
    power_key();
}

void EMU_TouchAt(int window_x, int window_y)
{
    EMU_TouchLcd(window_x, window_y - EMU_IMAGE_YPOS);
}

void EMU_TouchLcd(int lcd_x, int lcd_y)
{
    int x = clamp(lcd_x, 0, LCD_WIDTH - 1);
    int y = clamp(lcd_y, 0, LCD_HEIGHT - 1);
    emu.touching = 1;
    emu.touch_x = static_cast<uint16_t>(static_cast<int64_t>(calibration.xscale) * x / 65536 + calibration.xoffset);
    emu.touch_y = static_cast<uint16_t>(static_cast<int64_t>(calibration.yscale) * y / 65536 + calibration.yoffset);
    HOST_LogInput("touch %d %d", emu.touch_x, emu.touch_y);
}

void EMU_TouchRelease()
{
    if (emu.touching)
        HOST_LogInput("release");
    emu.touching = 0;
}

uint32_t ScanButtons()
{
    return emu.buttons;
}

void Initialize_ButtonMatrix() {}

void SPITouch_Init() {}

int SPITouch_IRQ()
{
    return emu.touching;
}

struct touch SPITouch_GetCoords()
{
    struct touch t = {emu.touch_x, emu.touch_y, 0, 0};
    return t;
}

void SPITouch_Calibrate(int32_t xscale, int32_t yscale, int32_t xoff, int32_t yoff)
{
    calibration = {xscale, yscale, xoff, yoff};
}

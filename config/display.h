// The display theme ("media/config.ini").
#pragma once

#include <cstdint>

struct LabelStyle {
    uint8_t font;
    uint32_t box;
    uint16_t font_color;
    uint16_t fill_color;
    uint16_t outline_color;
};

constexpr int NUM_LABEL_STYLES = 21;

struct DisplayTheme {
    LabelStyle font[NUM_LABEL_STYLES];
};
extern DisplayTheme Display;

#define DEFAULT_FONT (Display.font[0])

void CONFIG_ReadDisplay();

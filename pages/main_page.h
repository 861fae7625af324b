// Storage of the main page (page 0): the fixed header and one widget per
// layout element, and the values last shown, so that an element is redrawn
// only when its value changes.
#pragma once

#include <cstdint>

#include "config/model.h"
#include "gui/widgets.h"

// The widget of a layout element, by its type.
union MainPageElem {
    GuiLabel box;     // small and big boxes, battery and transmit-power labels
    GuiImage image;   // toggles and the model icon
    GuiBarGraph bar;  // bar graphs and trims
};

struct MainPageObjs {
    GuiButton options_icon;
    GuiButton model_icon;
    GuiLabel name;
    GuiLabel battery;
    GuiImage battery_icon;
    GuiImage txpower;
    MainPageElem elem[NUM_ELEMS];
};

struct MainPageMem {
    int32_t cache[NUM_ELEMS];  // the value shown
    uint16_t battery_mv;       // the voltage shown
    uint8_t swallow;           // events up to the next release belong to a long-press action
    uint8_t box_held;          // a timer box took a long press: its release does not toggle
};

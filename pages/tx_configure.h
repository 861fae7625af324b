// Storage of page 8, "Transmitter config": its widgets (gui_objs.u.txconfig)
// and its working state (pagemem.txconfig), and the language list sub-page.
#pragma once

#include <cstdint>

#include "common/target.h"
#include "config/tx.h"
#include "gui/widgets.h"

// The most rows and headings one scroll position shows.
constexpr int TXCFG_MAX_ROWS = 8;
constexpr int TXCFG_MAX_HEADINGS = 3;
constexpr int TXCFG_MAX_BUTTONS = 3;

struct TxConfigureObjs {
    GuiScrollbar scrollbar;
    // One scroll position's widgets, or those of a calibration or the
    // language list (only one set is on screen at a time).
    GuiLabel heading[TXCFG_MAX_HEADINGS];
    GuiLabel caption[TXCFG_MAX_ROWS];
    GuiTextSelect value[TXCFG_MAX_ROWS];
    GuiButton button[TXCFG_MAX_BUTTONS];
    GuiLabel title;    // touch calibration
    GuiLabel target;   // touch calibration target box
    GuiLabel message;  // calibration message, touch test read-out
    GuiListbox languages;
    GuiButton load;
};

struct TxConfigureMem {
    uint8_t calibrate;    // 0 none, 1 touch calibration running, 2 stick calibration requested
    uint8_t touch_state;  // 0-6
    struct touch point;   // the current touch point
    struct touch first;   // the first target's point
    StickCalibration saved[NUM_STICK_CALIBRATIONS];
    // The extremes the stick calibration collects, as the sticks read them.
    int32_t seen_max[NUM_STICK_CALIBRATIONS];
    int32_t seen_min[NUM_STICK_CALIBRATIONS];
    int32_t seen_zero[NUM_STICK_CALIBRATIONS];
    uint8_t language_row;  // the language list's highlighted row
    char text[48];         // the touch calibration's message and read-out
};

// The language list: a modal sub-page over the current page; return_cb is
// called with 0 when it closes (after Cancel, or after Load has loaded the
// highlighted language).
void LANGPage_Select(void (*return_cb)(int));

// Storage of page 29, "Switch assignment": one row per function switch
// (gui_objs.u.switchassign).
#pragma once

#include "common/mixer_standard.h"
#include "config/model.h"
#include "gui/widgets.h"

struct SwitchAssignObjs {
    GuiLabel reason;  // outside the standard mixer mode
    GuiLabel label[SWITCHFUNC_LAST];
    GuiTextSelect sw[SWITCHFUNC_LAST];
};

// What the page found on entering: the lines, the throttle hold's switch
// and the assignment, which every step starts again from (so that stepping
// through a switch with fewer positions drops no line for good).
struct SwitchAssignMem {
    Mixer mixers[NUM_MIXERS];
    uint8_t hold_safetysw;
    uint8_t switches[SWITCHFUNC_LAST];
    uint8_t first[SWITCHFUNC_LAST];  // each switch as the page showed it first
};

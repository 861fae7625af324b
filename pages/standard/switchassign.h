// Storage of page 29, "Switch assignment": one row per function switch
// (gui_objs.u.switchassign).
#pragma once

#include "common/mixer_standard.h"
#include "gui/widgets.h"

struct SwitchAssignObjs {
    GuiLabel reason;  // outside the standard mixer mode
    GuiLabel label[SWITCHFUNC_LAST];
    GuiTextSelect sw[SWITCHFUNC_LAST];
};

struct SwitchAssignMem {};

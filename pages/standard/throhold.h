// Storage of page 25, "Throttle hold": its two rows (gui_objs.u.throhold).
#pragma once

#include "gui/widgets.h"

struct ThroHoldObjs {
    GuiLabel reason;  // outside the standard mixer mode
    GuiLabel hold_label;
    GuiTextSelect hold;
    GuiLabel value_label;
    GuiTextSelect value;
};

struct ThroHoldMem {};

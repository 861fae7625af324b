// Storage of page 27, "Swash": the swash type and the three mix amounts
// (gui_objs.u.swash).
#pragma once

#include "gui/widgets.h"

struct SwashObjs {
    GuiLabel reason;  // outside the standard mixer mode
    GuiLabel type_label;
    GuiTextSelect type;
    GuiLabel mix_label[3];
    GuiTextSelect mix[3];
};

struct SwashMem {};

// Storage of page 19, "Reverse": the channel rows (gui_objs.u.reverse) and the
// first channel shown (pagemem.reverse).
#pragma once

#include <cstdint>

#include "gui/widgets.h"
#include "pages/standard/common_standard.h"

struct ReverseObjs {
    GuiLabel reason;  // outside the standard mixer mode
    StdChannelRows rows;
};

struct ReverseMem {
    uint8_t first;
};

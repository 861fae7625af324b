// Storage of page 21, "Subtrim": the channel rows (gui_objs.u.subtrim) and the
// first channel shown (pagemem.subtrim).
#pragma once

#include <cstdint>

#include "gui/widgets.h"
#include "pages/standard/common_standard.h"

struct SubtrimObjs {
    GuiLabel reason;  // outside the standard mixer mode
    StdChannelRows rows;
};

struct SubtrimMem {
    uint8_t first;
};

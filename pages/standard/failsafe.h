// Storage of page 28, "Fail-safe": the channel rows (gui_objs.u.failsafe) and the
// first channel shown (pagemem.failsafe).
#pragma once

#include <cstdint>

#include "gui/widgets.h"
#include "pages/standard/common_standard.h"

struct FailSafeObjs {
    GuiLabel reason;  // outside the standard mixer mode
    StdChannelRows rows;
};

struct FailSafeMem {
    uint8_t first;
};

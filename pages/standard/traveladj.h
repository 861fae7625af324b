// Storage of page 22, "Travel adjust": the column titles and the channel
// rows with their "Down" and "Up" selectors (gui_objs.u.traveladj) and the
// first channel shown (pagemem.traveladj).
#pragma once

#include <cstdint>

#include "gui/widgets.h"
#include "pages/standard/common_standard.h"

struct TravelAdjObjs {
    GuiLabel reason;  // outside the standard mixer mode
    GuiLabel down_title;
    GuiLabel up_title;
    StdChannelRows rows;  // value: "Down", value2: "Up"
};

struct TravelAdjMem {
    uint8_t first;
};

// Storage of page 10, "Range Test": the start/stop button and the power text
// (gui_objs.u.range); whether the test runs and the power it lowered
// (pagemem.range).
#pragma once

#include <cstdint>

#include "gui/widgets.h"

struct RangePageObjs {
    GuiButton button;
    GuiLabel text;
};

struct RangePageMem {
    int32_t testing;
    int32_t old_power;  // Model.tx_power before the test
};

// Starts (true) or ends (false) the test: the power drops to the lowest
// level and comes back to the level it had.
void RANGE_test(bool on);

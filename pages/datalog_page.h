// Storage of page 6, "Datalog": its widgets (gui_objs.u.datalog) and its
// working state (pagemem.datalog).
#pragma once

#include <cstdint>

#include "gui/widgets.h"

// Rows of the item list shown at once (140 pixels of 20-pixel rows).
constexpr int DATALOG_VISIBLE_ROWS = 7;

struct DatalogPageObjs {
    GuiLabel enable;
    GuiTextSelect source;
    GuiButton reset;
    GuiLabel rate_label;
    GuiTextSelect rate;
    GuiLabel remaining;
    GuiLabel select;
    GuiButton all;
    GuiButton none;
    GuiScrollable items;
    // Each visible row: a checkbox and a name for the left item, the same for the right one.
    GuiLabel checkbox[DATALOG_VISIBLE_ROWS][2];
    GuiLabel name[DATALOG_VISIBLE_ROWS][2];
};

struct DatalogPageMem {
    int32_t remaining;    // the free space last shown, in bytes
    uint32_t next_check;  // the clock second from which the free space is compared again
    char remaining_text[32];
};

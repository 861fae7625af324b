// Storage of page 20, "D/R & Exp": the function selector and one column
// (rate, expo, graph) per switch position (gui_objs.u.drexp); the
// function's lines and the inputs last drawn (pagemem.drexp).
#pragma once

#include <cstdint>

#include "config/model.h"
#include "gui/widgets.h"
#include "pages/standard/common_standard.h"

constexpr unsigned DREXP_COLUMNS = 3;

struct DrExpObjs {
    GuiLabel reason;  // outside the standard mixer mode
    GuiLabel invalid;
    GuiLabel src_label;
    GuiTextSelect src;
    GuiLabel mode[DREXP_COLUMNS];
    GuiTextSelect rate[DREXP_COLUMNS];
    GuiTextSelect expo[DREXP_COLUMNS];
    GuiXYGraph graph[DREXP_COLUMNS];
};

struct DrExpMem {
    Mixer *lines[STDMIX_MAX_LINES];
    unsigned count;
    unsigned positions;  // of the function's switch
    bool graphs;         // the columns are built
    int32_t cache[NUM_INPUTS + 1];
};

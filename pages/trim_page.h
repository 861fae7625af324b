// Storage of page 5, "Trims", with the trim editor: its widgets
// (gui_objs.u.trim) and its working state (pagemem.trim).
#pragma once

#include <cstdint>

#include "config/model.h"
#include "gui/widgets.h"

// The widgets of one shown row of the list (by its place in the window).
struct TrimRowObjs {
    GuiButton src;
    GuiLabel neg;
    GuiLabel pos;
    GuiTextSelect step;
};

struct TrimListObjs {
    GuiLabel title_input;
    GuiLabel title_neg;
    GuiLabel title_pos;
    GuiLabel title_step;
    GuiScrollable scrollable;
    TrimRowObjs row[NUM_TRIMS];
};

struct TrimEditObjs {
    GuiLabel src_label;
    GuiTextSelect src;
    GuiLabel step_label;
    GuiTextSelect step;
    GuiLabel neg_label;
    GuiTextSelect neg;
    GuiLabel pos_label;
    GuiTextSelect pos;
    GuiLabel sw_label;
    GuiTextSelect sw;
};

struct TrimPageObjs {
    union {
        TrimListObjs list;
        TrimEditObjs edit;
    };
};

struct TrimPageMem {
    uint8_t index;  // the trim being edited, 0-9
    Trim trim;      // its working copy
};

// Storage of the reorder list, a sub-page of the mixer pages: its widgets (gui_objs.u.reorder) and its
// working state (pagemem.reorder).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct ReorderListObjs {
};

struct ReorderListMem {
};

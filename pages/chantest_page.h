// Storage of pages 11-13, the channel, input and button monitors: its widgets (gui_objs.u.chantest) and its
// working state (pagemem.chantest).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct ChantestPageObjs {
};

struct ChantestPageMem {
};

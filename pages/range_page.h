// Storage of page 10, "Range Test": its widgets (gui_objs.u.range) and its
// working state (pagemem.range).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct RangePageObjs {};

struct RangePageMem {};

// Storage of page 25, "Throttle hold": its widgets (gui_objs.u.throhold) and its
// working state (pagemem.throhold).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct ThroHoldObjs {};

struct ThroHoldMem {};

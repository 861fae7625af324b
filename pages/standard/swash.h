// Storage of page 27, "Swash": its widgets (gui_objs.u.swash) and its
// working state (pagemem.swash).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct SwashObjs {};

struct SwashMem {};

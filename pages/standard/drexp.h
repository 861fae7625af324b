// Storage of page 20, "D/R & Exp": its widgets (gui_objs.u.drexp) and its
// working state (pagemem.drexp).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct DrExpObjs {};

struct DrExpMem {};

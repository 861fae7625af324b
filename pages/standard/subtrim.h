// Storage of page 21, "Subtrim": its widgets (gui_objs.u.subtrim) and its
// working state (pagemem.subtrim).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct SubtrimObjs {};

struct SubtrimMem {};

// Storage of page 19, "Reverse": its widgets (gui_objs.u.reverse) and its
// working state (pagemem.reverse).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct ReverseObjs {};

struct ReverseMem {};

// Storage of page 29, "Switch assignment": its widgets (gui_objs.u.switchassign) and its
// working state (pagemem.switchassign).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct SwitchAssignObjs {};

struct SwitchAssignMem {};

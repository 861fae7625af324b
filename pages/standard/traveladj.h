// Storage of page 22, "Travel adjust": its widgets (gui_objs.u.traveladj) and its
// working state (pagemem.traveladj).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct TravelAdjObjs {};

struct TravelAdjMem {};

// Storage of pages 23 and 24, "Throttle curves" and "Pitch curves": its widgets (gui_objs.u.curves) and its
// working state (pagemem.curves).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct CurvesObjs {};

struct CurvesMem {};

// Storage of page 6, "Datalog": its widgets (gui_objs.u.datalog) and its
// working state (pagemem.datalog).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct DatalogPageObjs {};

struct DatalogPageMem {};

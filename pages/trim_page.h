// Storage of page 5, "Trims", with the trim editor: its widgets (gui_objs.u.trim) and its
// working state (pagemem.trim).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct TrimPageObjs {};

struct TrimPageMem {};

// Storage of page 14, "Scanner": its widgets (gui_objs.u.scanner) and its
// working state (pagemem.scanner).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct ScannerPageObjs {};

struct ScannerPageMem {};

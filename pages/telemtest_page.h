// Storage of page 9, "Telemetry monitor": its widgets (gui_objs.u.telemtest) and its
// working state (pagemem.telemtest).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct TelemtestPageObjs {};

struct TelemtestPageMem {};

// The monitor as a modal sub-page of another page; its exit ends modal
// mode, removes all widgets and calls return_cb(value).
void PAGE_TelemtestModal(void (*return_cb)(int page), int value);

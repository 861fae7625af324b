// Storage of pages 11-13, the channel, input and button monitors: its widgets (gui_objs.u.chantest) and its
// working state (pagemem.chantest).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct ChantestPageObjs {};

struct ChantestPageMem {};

// The channel monitor as a modal sub-page (from the mixer pages): modal on,
// all widgets removed, the exit-only header; its exit ends modal mode,
// removes all widgets and calls return_cb(value).
void PAGE_ChantestModal(void (*return_cb)(int page), int value);

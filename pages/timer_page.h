// Storage of page 3, "Timers", and page 17, "Set permanent timer": its widgets (gui_objs.u.timer) and its
// working state (pagemem.timer).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct TimerPageObjs {};

struct TimerPageMem {};

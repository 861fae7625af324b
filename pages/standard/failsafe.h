// Storage of page 28, "Fail-safe": its widgets (gui_objs.u.failsafe) and its
// working state (pagemem.failsafe).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct FailSafeObjs {};

struct FailSafeMem {};

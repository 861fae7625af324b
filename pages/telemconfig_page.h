// Storage of page 4, "Telemetry config": its widgets (gui_objs.u.telemconfig) and its
// working state (pagemem.telemconfig).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct TelemconfigPageObjs {};

struct TelemconfigPageMem {};

// Storage of page 8, "Transmitter config": its widgets (gui_objs.u.txconfig) and its
// working state (pagemem.txconfig).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct TxConfigureObjs {};

struct TxConfigureMem {};

// Storage of page 26, "Gyro sense": its widgets (gui_objs.u.gyrosense) and its
// working state (pagemem.gyrosense).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct GyroSenseObjs {};

struct GyroSenseMem {};

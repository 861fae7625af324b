// Storage of page 15, "USB": its widgets (gui_objs.u.usb) and its
// working state (pagemem.usb).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct UsbPageObjs {};

struct UsbPageMem {};

// Storage of page 15, "USB": the address and state texts (gui_objs.u.usb)
// and the registration of its Enter handler (pagemem.usb).
#pragma once

#include "common/buttons.h"
#include "gui/widgets.h"

struct UsbPageObjs {
    GuiLabel address;
    GuiLabel text;
};

struct UsbPageMem {
    buttonAction action;
    bool on;  // the file system is on the USB port
};

// Storage of page 4, "Telemetry config": its widgets (gui_objs.u.telemconfig)
// and its working state (pagemem.telemconfig).
#pragma once

#include "config/model.h"
#include "gui/widgets.h"

struct TelemconfigAlarmObjs {
    GuiLabel name;
    GuiTextSelect value_id;
    GuiTextSelect compare;
    GuiTextSelect threshold;
};

struct TelemconfigPageObjs {
    GuiLabel message;  // why there is no telemetry
    TelemconfigAlarmObjs alarm[TELEM_NUM_ALARMS];
};

struct TelemconfigPageMem {
    char message[80];
};

// Storage of page 26, "Gyro sense": the output selector and one value row
// per position of the gyro switch (gui_objs.u.gyrosense); the gyro lines
// (pagemem.gyrosense).
#pragma once

#include "config/model.h"
#include "gui/widgets.h"

constexpr unsigned GYRO_VALUES = 3;

struct GyroSenseObjs {
    GuiLabel reason;  // outside the standard mixer mode
    GuiLabel invalid;
    GuiLabel channel_label;
    GuiTextSelect channel;
    GuiLabel range;
    GuiLabel value_label[GYRO_VALUES];
    GuiTextSelect value[GYRO_VALUES];
};

struct GyroSenseMem {
    Mixer *lines[GYRO_VALUES];
    unsigned count;
};

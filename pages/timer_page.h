// Storage of page 3, "Timers", and page 17, "Set permanent timer": its
// widgets (gui_objs.u.timer) and its working state (pagemem.timer).
#pragma once

#include <cstdint>

#include "gui/widgets.h"

// The widgets of one timer on the page (two are shown at a time).
struct TimerRowObjs {
    GuiLabel name;
    GuiTextSelect type;
    GuiLabel src_label;
    GuiTextSelect src;
    GuiLabel reset_label;
    GuiButton reset_perm;  // the permanent total; a press asks to reset it
    GuiLabel resetsrc_label;
    GuiTextSelect resetsrc;  // Advanced mode only
    GuiLabel start_label;
    GuiTextSelect start;
    GuiButton set_perm;  // "Set to": the set-timer sub-page
};

struct TimerListObjs {
    GuiScrollbar scrollbar;
    TimerRowObjs row[2];
};

struct SetTimerObjs {
    GuiLabel actual_title;
    GuiLabel actual;
    GuiLabel entered_title;
    GuiLabel entered;
    GuiLabel hour_label;
    GuiTextSelect hour;
    GuiLabel minute_label;
    GuiTextSelect minute;
    GuiLabel second_label;
    GuiTextSelect second;
    GuiButton add;
    GuiButton set;
    GuiLabel result_title;
    GuiLabel result;
};

struct TimerPageObjs {
    union {
        TimerListObjs list;
        SetTimerObjs set;
    };
};

struct SetTimerMem {
    uint8_t index;  // the timer, 0-3
    uint8_t seconds;
    uint8_t minutes;
    uint8_t hours;
    int32_t actual;  // ms: the timer's value when the sub-page opened
    int32_t result;  // ms: what leaving applies
};

struct TimerPageMem {
    uint8_t position;       // 0: timers 1 and 2, 1: timers 3 and 4
    GuiObject *first_body;  // the first widget of the shown body
    SetTimerMem permanent;
};

// The timer page at a scroll position (the first argument is not used).
void TIMERPAGE_Show(GuiObject *obj, int position);

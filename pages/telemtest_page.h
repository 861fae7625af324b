// Storage of page 9, "Telemetry monitor": its widgets (gui_objs.u.telemtest)
// and its working state (pagemem.telemtest).
#pragma once

#include "common/telemetry.h"
#include "gui/widgets.h"

// Entries of the largest layout (the FrSky kind's).
constexpr int TELEMTEST_MAX_ENTRIES = 27;

struct TelemtestPageObjs {
    GuiLabel message;  // why there is no telemetry
    GuiLabel name[TELEMTEST_MAX_ENTRIES];
    GuiLabel value[TELEMTEST_MAX_ENTRIES];
};

struct TelemtestPageMem {
    void (*return_cb)(int page);  // the sub-page's return
    int return_value;
    uint8_t kind;               // the telemetry kind the page was built for
    struct Telemetry previous;  // the values as of the previous pass
    char message[80];
};

// The monitor as a modal sub-page of another page; its exit ends modal
// mode, removes all widgets and calls return_cb(value).
void PAGE_TelemtestModal(void (*return_cb)(int page), int value);

// Storage of the Welcome page (page 16): the splash picture, the version
// text and when the page's first event came.
#pragma once

#include <cstdint>

#include "gui/widgets.h"

struct SplashPageObjs {
    GuiImage picture;
    GuiLabel version;
};

struct SplashPageMem {
    uint32_t start_ms;
    bool started;
};

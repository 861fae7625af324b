// Storage of page 1, "Mixer", with its sub-pages (mix line editors, limits, curves): its widgets (gui_objs.u.mixer) and
// its working state (pagemem.mixer).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct MixerPageObjs {};

struct MixerPageMem {};

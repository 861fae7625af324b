// Storage of pages 11-13, the channel, input and button monitors: their
// widgets (gui_objs.u.chantest).  Their state is kept apart from pagemem
// (pages/chantest_page.cpp), so a page that opens the channel monitor as a
// sub-page finds its own state intact on return.
#pragma once

#include "gui/widgets.h"

// Bars on one screen (two rows of eight when scrolling, of nine otherwise).
constexpr int CHANTEST_MAX_BARS = 18;
constexpr int CHANTEST_BUTTONS = 18;

struct ChantestPageObjs {
    GuiLabel lock;
    union {
        struct {
            GuiLabel name[CHANTEST_MAX_BARS];
            GuiBarGraph bar[CHANTEST_MAX_BARS];
            GuiLabel value[CHANTEST_MAX_BARS];
            GuiScrollbar scroll;
        } bars;
        struct {
            GuiLabel name[CHANTEST_BUTTONS];
            GuiLabel light[CHANTEST_BUTTONS];
        } buttons;
    } u;
};

struct ChantestPageMem {};

// The channel monitor as a modal sub-page (from the mixer pages): modal on,
// all widgets removed, the exit-only header; its exit ends modal mode,
// removes all widgets and calls return_cb(value).
void PAGE_ChantestModal(void (*return_cb)(int page), int value);

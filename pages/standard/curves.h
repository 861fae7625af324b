// Storage of pages 23 and 24, "Throttle curves" and "Pitch curves": the mode
// and hold selectors, nine point rows with their Manual/Auto buttons and
// the graph (gui_objs.u.curves); the lines of the function and the inputs
// last drawn (pagemem.curves).
#pragma once

#include <cstdint>

#include "config/model.h"
#include "gui/widgets.h"
#include "pages/standard/common_standard.h"

constexpr unsigned CURVES_POINTS = 9;

struct CurvesObjs {
    GuiLabel reason;  // outside the standard mixer mode
    GuiLabel invalid;
    GuiLabel mode_label;
    GuiTextSelect mode;
    GuiLabel enabled_label;
    GuiTextSelect enabled;
    GuiLabel hold_switch;
    GuiLabel point_label[CURVES_POINTS];
    GuiTextSelect point[CURVES_POINTS];
    GuiButton manual[CURVES_POINTS - 2];  // points 1-7
    GuiXYGraph graph;
};

struct CurvesMem {
    Mixer *lines[STDMIX_MAX_LINES];
    Mixer *cur;  // the curve shown; null for "Thr hold" without a hold line
    unsigned count;
    unsigned positions;  // of the fly-mode switch
    bool graph_live;
    int32_t cache[NUM_INPUTS + 1];
};

// The "Auto" points of a 9-point curve from the fixed ones: point 0, point
// 8 and the points whose bit k - 1 is set in manual (points 1-7).  Between
// two fixed points the others lie on the straight line, truncated.
void CURVES_FillAuto(int8_t *points, uint8_t manual);

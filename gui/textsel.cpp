// Text selector widget.  For now only the value stepping shared by the value
// callbacks of all pages; the widget itself is built with the other widgets.
#include "gui/gui.h"

int32_t GUI_TextSelectHelper(int32_t value, int32_t min, int32_t max, int dir, int step, int big_step, uint8_t *changed)
{
    int32_t v = value;
    if (dir > 0 && v < max)
        v += dir > 1 ? big_step : step;
    else if (dir < 0 && v > min)
        v -= dir < -1 ? big_step : step;
    if (v > max) {
        v = max;
    } else if (v < min) {
        v = min;
    } else if (step > 1) {
        // Nearest multiple, halves upward; floor division keeps negative
        // values on the same grid as positive ones.
        int32_t q = (v + step / 2) / step;
        if ((v + step / 2) % step < 0)
            q--;
        v = step * q;
    }
    if (changed)
        *changed = v != value;
    return v;
}

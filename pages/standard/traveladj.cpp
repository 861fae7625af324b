// Travel adjust (page 22): each output channel's travel up and down (its
// positive and negative scale) with the limits widened to fit, straight into
// the channel's limit record.
#include "common/common.h"
#include "config/model.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/common_standard.h"

namespace {
TravelAdjObjs *const gui = &gui_objs.u.traveladj;
TravelAdjMem *const mp = &pagemem.traveladj;
char text[16];

constexpr uint8_t DEFAULT_LIMIT = 150;

// The limit follows the travel only above 150: a travel of 120 gives 150, one of 175 gives 175.
uint8_t limit_for(int travel)
{
    return static_cast<uint8_t>(travel > DEFAULT_LIMIT ? travel : DEFAULT_LIMIT);
}

const char *up_cb(GuiObject *, int8_t dir, void *data)
{
    Limit &l = Model.limits[STDMIX_Channel(data)];
    if (dir) {
        uint8_t changed = 0;
        const int v = GUI_TextSelectHelper(l.scalar, 1, 175, dir, 1, 5, &changed);
        if (changed) {
            ClockAtomic atomic;
            // A scalar_neg of 0 means "same as scalar", so it must be filled in before scalar
            // changes. With scalar 100 and scalar_neg 0, a step up to 101 stores 100 below and 101
            // above.
            if (l.scalar_neg == 0)
                l.scalar_neg = l.scalar;  // the down side keeps its travel
            l.scalar = static_cast<uint8_t>(v);
            l.max = limit_for(v);
        }
    }
    tfp_snprintf(text, sizeof(text), "+%d", l.scalar);
    return text;
}

const char *down_cb(GuiObject *, int8_t dir, void *data)
{
    Limit &l = Model.limits[STDMIX_Channel(data)];
    // Works on the negative number shown, so a step up moves towards -1 and shortens the travel.
    const int shown = -(l.scalar_neg ? l.scalar_neg : l.scalar);
    if (dir) {
        uint8_t changed = 0;
        const int v = GUI_TextSelectHelper(shown, -175, -1, dir, 1, 5, &changed);
        if (changed) {
            ClockAtomic atomic;
            // Equal travels go back to the 0 form: with scalar 100, stepping from -101 to -100
            // stores 0.
            l.scalar_neg = static_cast<uint8_t>(-v == l.scalar ? 0 : -v);
            // The lower limit is kept as a positive magnitude, like scalar_neg.
            l.min = limit_for(-v);
        }
    }
    tfp_snprintf(text, sizeof(text), "%d", -(l.scalar_neg ? l.scalar_neg : l.scalar));
    return text;
}

// The selector columns at 90 and 196 must line up with the titles created in PAGE_TravelAdjInit.
constexpr StdChannelList LIST = {PAGEID_TRAVELADJ, 56, 22, 10, 90, TEXTSELECT_96, down_cb, nullptr, 196, up_cb,
                                 {0, 56, 304, 184}};
}  // namespace

void PAGE_TravelAdjInit(int)
{
    // The page start and the list are separate calls here, which leaves room for the column titles
    // between them.
    if (!STDMIX_StartPage(PAGEID_TRAVELADJ, &gui->reason))
        return;
    GUI_CreateLabelBox(&gui->down_title, 90, 36, 96, 16, &NARROW_FONT, nullptr, nullptr, _tr("Down"));
    GUI_CreateLabelBox(&gui->up_title, 196, 36, 96, 16, &NARROW_FONT, nullptr, nullptr, _tr("Up"));
    STDMIX_ShowChannelList(&LIST, &gui->rows, &mp->first);
}

// Reverse (page 19): each output channel's direction, straight into the
// channel's limit record.
#include "common/common.h"
#include "config/model.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/common_standard.h"

namespace {
ReverseObjs *const gui = &gui_objs.u.reverse;
ReverseMem *const mp = &pagemem.reverse;

// Stepping and pressing both change the direction here. CH_REVERSE is the one bit touched, so the
// channel's other flags keep their state, and the read and write back of flags stay inside one
// ClockAtomic scope.
void set_reversed(unsigned ch, bool on)
{
    ClockAtomic atomic;
    Limit &l = Model.limits[ch];
    l.flags = static_cast<uint8_t>(on ? l.flags | CH_REVERSE : l.flags & ~CH_REVERSE);
}

// The sign of dir picks the direction outright, so a second step the same way changes nothing; dir
// 0 just fetches the text.
const char *reverse_cb(GuiObject *, int8_t dir, void *data)
{
    const unsigned ch = STDMIX_Channel(data);
    if (dir > 0)
        set_reversed(ch, true);
    else if (dir < 0)
        set_reversed(ch, false);
    return (Model.limits[ch].flags & CH_REVERSE) ? _tr("Reversed") : _tr("Normal");
}

void toggle_cb(GuiObject *, void *data)
{
    const unsigned ch = STDMIX_Channel(data);
    set_reversed(ch, !(Model.limits[ch].flags & CH_REVERSE));
}

// The 0 and nullptr leave out the second selector column.
constexpr StdChannelList LIST = {PAGEID_REVERSE,   40, 24, 30, 150, TEXTSELECT_128, reverse_cb, toggle_cb, 0, nullptr,
                                 {0, 40, 304, 200}};
}  // namespace

void PAGE_ReverseInit(int)
{
    STDMIX_ShowChannelPage(&LIST, &gui->reason, &gui->rows, &mp->first);
}

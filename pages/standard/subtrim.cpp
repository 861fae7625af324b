// Subtrim (page 21): each output channel's centre offset, -50.0 to 50.0 %
// in tenths, straight into the channel's limit record.
#include <cstdlib>

#include "common/common.h"
#include "config/model.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/common_standard.h"

namespace {
SubtrimObjs *const gui = &gui_objs.u.subtrim;
SubtrimMem *const mp = &pagemem.subtrim;
// One buffer for all rows: the next call of subtrim_cb overwrites the text returned before.
char text[16];

const char *subtrim_cb(GuiObject *, int8_t dir, void *data)
{
    Limit &l = Model.limits[STDMIX_Channel(data)];
    STDMIX_StepField(&l.subtrim, -500, 500, dir);
    const int v = std::abs(l.subtrim);
    // The sign is printed on its own because the whole part loses it: -5 gives v = 5 and "-0.5",
    // while -5 / 10 would be plain 0.
    tfp_snprintf(text, sizeof(text), "%s%d.%d", l.subtrim < 0 ? "-" : "", v / 10, v % 10);
    return text;
}

// The nullptr after subtrim_cb means that a press has no action here.
constexpr StdChannelList LIST = {PAGEID_SUBTRIM,   40, 24, 30, 150, TEXTSELECT_128, subtrim_cb, nullptr, 0, nullptr,
                                 {0, 40, 304, 200}};
}  // namespace

void PAGE_SubtrimInit(int)
{
    STDMIX_ShowChannelPage(&LIST, &gui->reason, &gui->rows, &mp->first);
}

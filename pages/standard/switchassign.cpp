// Switch assignment (page 29): which switch selects the fly modes, throttle
// hold, gyro sense and each dual rate; every change rewrites the lines of all
// functions for their switches, from the lines the page found on entering.
#include <cstring>

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer_standard.h"
#include "config/model.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/common_standard.h"

namespace {
SwitchAssignObjs *const gui = &gui_objs.u.switchassign;
SwitchAssignMem *const mp = &pagemem.switchassign;
char text[SOURCE_NAME_SIZE];

// The switches being edited, each as the source of its first position.
uint8_t switch_idx[SWITCHFUNC_LAST];

constexpr const char *LABELS[SWITCHFUNC_LAST] = {_tr_noop("Fly mode"),     _tr_noop("Thr hold"),
                                                 _tr_noop("Gyro sense"),   _tr_noop("D/R&Exp -AIL"),
                                                 _tr_noop("D/R&Exp -ELE"), _tr_noop("D/R&Exp -RUD")};

Limit &hold_limit()
{
    const unsigned thr = mapped_std_channels.throttle;
    return Model.limits[thr < NUM_OUT_CHANNELS ? thr : 0];
}

// Puts back the lines, the hold switch and the assignment the page found.
void restore_entry()
{
    ClockAtomic atomic;
    memcpy(Model.mixers, mp->mixers, sizeof(Model.mixers));
    hold_limit().safetysw = mp->hold_safetysw;
    memcpy(mapped_std_channels.switches, mp->switches, sizeof(mp->switches));
}

// Every change starts from what the page found: back at the switches shown
// at entry nothing has changed; otherwise each function's lines are
// rewritten once, from the lines found, for the switches now chosen.
void store_switches()
{
    restore_entry();
    if (memcmp(switch_idx, mp->first, sizeof(switch_idx)) == 0)
        return;
    StdChannels &s = mapped_std_channels;
    for (unsigned i = 0; i < SWITCHFUNC_LAST; i++)
        s.switches[i] = switch_idx[i];
    Limit &hold = hold_limit();
    if (hold.safetysw) {
        const uint8_t sw = s.switches[SWITCHFUNC_HOLD];
        ClockAtomic atomic;
        hold.safetysw = sw ? static_cast<uint8_t>(sw | SRC_INV) : 0;
    }
    STDMIXER_SaveSwitches();
}

const char *switch_cb(GuiObject *, int8_t dir, void *data)
{
    const unsigned i = static_cast<unsigned>(reinterpret_cast<uintptr_t>(data));
    if (dir) {
        // Only switches: below the first and past the last the choice stays.
        const unsigned n = INPUT_SelectAbbrevSource(switch_idx[i], dir > 0 ? 1 : -1);
        if (n != switch_idx[i] && n >= INP_SWITCH_FIRST && n <= INP_SWITCH_LAST && INPUT_SwitchPos(n) == 0) {
            switch_idx[i] = static_cast<uint8_t>(n);
            store_switches();
        }
    }
    return INPUT_SourceNameAbbrevSwitch(text, switch_idx[i]);
}
}  // namespace

void PAGE_SwitchAssignInit(int)
{
    if (!STDMIX_StartPage(PAGEID_SWITCHASSIGN, &gui->reason))
        return;
    STDMIXER_InitSwitches();
    memcpy(mp->mixers, Model.mixers, sizeof(mp->mixers));
    mp->hold_safetysw = hold_limit().safetysw;
    memcpy(mp->switches, mapped_std_channels.switches, sizeof(mp->switches));
    for (unsigned i = 0; i < SWITCHFUNC_LAST; i++) {
        switch_idx[i] = static_cast<uint8_t>(INPUT_GetFirstSwitch(mapped_std_channels.switches[i] & ~SRC_INV));
        mp->first[i] = switch_idx[i];
        const uint16_t y = static_cast<uint16_t>(40 + 30 * i);
        GUI_CreateLabelBox(&gui->label[i], 10, y, 0, 0, &DEFAULT_FONT, nullptr, nullptr, _tr(LABELS[i]));
        GUI_CreateTextSelect(&gui->sw[i], 150, y, TEXTSELECT_128, nullptr, switch_cb,
                             reinterpret_cast<void *>(static_cast<uintptr_t>(i)));
    }
}

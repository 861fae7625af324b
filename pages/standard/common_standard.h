// What the standard-mixer (helicopter) pages share: reading a function's mix
// lines, channel and fly-mode names, the titles built from a page and a
// function switch, the response of one line, the exit-only header back to
// the model menu, and the scrolled list of output channels of the Reverse,
// Subtrim, Travel adjust and Fail-safe pages.
#pragma once

#include <cstdint>

#include "common/common.h"
#include "config/model.h"
#include "gui/widgets.h"

// A function has at most one line per position of a three-position switch
// plus a hold line.
constexpr unsigned STDMIX_MAX_LINES = 4;
constexpr unsigned STDMIX_ROWS = 8;  // channel rows shown at once

// Pointers to the first n used lines (source not 0) of destination dest, in
// list order; the rest of lines[0..n-1] become null.  Returns the number found.
unsigned STDMIX_GetMixers(Mixer **lines, unsigned dest, unsigned n);

// Label text callbacks.  channelname: data is the 0-based output channel.
// TitleString: data is STDMIX_TitleData(page, switch index).
const char *STDMIX_channelname_cb(GuiObject *obj, const void *data);
const char *STDMIX_TitleString(GuiObject *obj, const void *data);
inline const void *STDMIX_TitleData(unsigned page, unsigned sw)
{
    return reinterpret_cast<const void *>(static_cast<uintptr_t>(page | sw << 16));
}
// "Normal", "Idle Up 1", "Idle Up 2", else "Thr hold" (translated).
const char *STDMIX_ModeName(int mode);
// The line's response to x: its curve (x negated for an inverted source),
// scalar and offset, held to min..max.
int32_t STDMIX_EvalMixerCb(int32_t x, const Mixer *line, int32_t max, int32_t min);
// The value of a line's source for the graphs: the cached inputs for sticks
// and switches (cache holds NUM_INPUTS + 1 values), held to +-10000.
int32_t STDMIX_SourceValue(const Mixer *line, const int32_t *cache);

// The exit-only header of a standard page: its exit icon and a long Exit go
// back to the model menu.  title null: the page's own name.
void STDMIX_ShowHeader(unsigned page, const char *title);
// Outside the standard mixer mode the pages show only their header and
// this reason, and change nothing; answers true when the page may be built.
bool STDMIX_CheckMode(GuiLabel *reason);
// The one text of a page whose lines do not fit their switch.
void STDMIX_ShowInvalid(GuiLabel *label);
// The start of every standard page: its header (the page's own name), then
// the mode check; true when the page may be built.
bool STDMIX_StartPage(unsigned page, GuiLabel *reason);

// A field the tick reads, stepped by dir within min..max (1 a step, 5 for a
// long press) and written under the tick's exclusion.
template <typename T>
void STDMIX_StepField(T *field, int min, int max, int8_t dir)
{
    if (!dir)
        return;
    const T v = static_cast<T>(GUI_TextSelectHelper(*field, min, max, dir, 1, 5, nullptr));
    ClockAtomic atomic;
    *field = v;
}

// First-row stepping of the channel lists: pos +-1, or +-8 when |dir| > 1,
// held to 0..last; show(first) rebuilds the rows when it changed.
int STDMIX_ScrollCB(uint8_t pos, int8_t dir, uint8_t last, void (*show)(uint8_t first));

// ---- Channel lists -------------------------------------------------------------
struct StdChannelRows {
    GuiScrollbar scroll;
    GuiLabel name[STDMIX_ROWS];
    GuiTextSelect value[STDMIX_ROWS];
    GuiTextSelect value2[STDMIX_ROWS];  // the second column (Travel adjust)
};

// One kind of channel list.  Selector data is the 0-based channel.
struct StdChannelList {
    unsigned page;
    uint16_t row_y, row_dy;  // first row's y and the row spacing
    uint16_t label_x;
    uint16_t sel_x;
    TextSelectType sel_type;
    TextSelectValueCallback value_cb;
    TextSelectSelectCallback select_cb;  // null: the middle is not pressable
    uint16_t sel2_x;                     // 0: no second selector
    TextSelectValueCallback value2_cb;
    GuiBox repaint;  // the row area, repainted before a rebuild
};

// Builds the scroll bar and the rows from the first channel 0; *first keeps
// the first row shown (in the page's pagemem).
void STDMIX_ShowChannelList(const StdChannelList *list, StdChannelRows *rows, uint8_t *first);
// A page that is nothing but such a list: its start, then the list.
void STDMIX_ShowChannelPage(const StdChannelList *list, GuiLabel *reason, StdChannelRows *rows, uint8_t *first);

// Channel-safe access to data words of selectors.
inline unsigned STDMIX_Channel(const void *data)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data));
}
inline void *STDMIX_ChannelData(unsigned ch)
{
    return reinterpret_cast<void *>(static_cast<uintptr_t>(ch));
}

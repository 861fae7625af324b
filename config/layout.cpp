// Element names, sizes and box-source names of the main-page layout.
#include "config/layout.h"

#include <iterator>

#include "common/common.h"
#include "common/inputs.h"
#include "common/telemetry.h"
#include "common/timer.h"

namespace {
// Turns element types and box codes into names and sizes. Both tables are indexed by element type,
// so their rows must stay in the same order; names are kept untranslated and pass through _tr at
// each lookup.
constexpr const char *ELEM_NAMES[] = {_tr_noop("Small-box"), _tr_noop("Big-box"), _tr_noop("Toggle"),
                                      _tr_noop("Bargraph"),  _tr_noop("V-trim"),  _tr_noop("H-trim"),
                                      _tr_noop("Model"),     _tr_noop("Battery"), _tr_noop("TxPower")};
static_assert(std::size(ELEM_NAMES) == ELEM_LAST);
// The fixed bound means a forgotten row compiles as 0 x 0, unlike a missing name.
constexpr uint16_t ELEM_SIZE[ELEM_LAST][2] = {{113, 24}, {113, 39}, {32, 31}, {10, 59}, {10, 140},
                                              {125, 10}, {96, 96},  {0, 0},   {0, 0}};

const char *box_source(char *buf, unsigned code, bool real)
{
    static_assert(TIMER_NAME_LEN <= BOX_NAME_LEN && TELEM_NAME_LEN <= BOX_NAME_LEN && SOURCE_NAME_SIZE <= BOX_NAME_LEN);
    // Timer indexes start at 0: code 1 gives timer 0.
    if (code >= BOX_TIMER_FIRST && code < BOX_TELEM_FIRST)
        return TIMER_Name(buf, static_cast<int>(code - BOX_TIMER_FIRST));
    // Telemetry ids start at 1: code 5 gives id 1, code 62 id 58.
    if (code >= BOX_TELEM_FIRST && code < BOX_CHANNEL_FIRST)
        return TELEMETRY_Name(buf, code - BOX_TELEM_FIRST + 1);
    // Code 0 bypasses the subtraction, which would wrap in unsigned arithmetic; code 63 gives 63 -
    // 43 = 20, INP_CH1.
    const unsigned src = code == 0 ? 0 : code - BOX_SOURCE_OFFSET;
    return real ? INPUT_SourceNameReal(buf, src) : INPUT_SourceName(buf, src);
}
}  // namespace

const char *LAYOUT_ElemName(unsigned type)
{
    // While CONFIG_EnableLanguage(0) is in force, _tr returns the untranslated key.
    return type < ELEM_LAST ? _tr(ELEM_NAMES[type]) : "";
}

const char *LAYOUT_BoxSource(char *buf, unsigned code)
{
    return box_source(buf, code, false);
}

const char *LAYOUT_BoxSourceReal(char *buf, unsigned code)
{
    return box_source(buf, code, true);
}

void LAYOUT_ElementSize(unsigned type, uint16_t *w, uint16_t *h)
{
    *w = type < ELEM_LAST ? ELEM_SIZE[type][0] : 0;
    *h = type < ELEM_LAST ? ELEM_SIZE[type][1] : 0;
}

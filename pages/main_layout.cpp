// Element names and box-source names of the main-page layout.
#include "pages/main_layout.h"

#include <iterator>

#include "common/common.h"
#include "common/inputs.h"
#include "common/telemetry.h"
#include "common/timer.h"

namespace {
// Turns element types and box codes into text for the main page. Element names come from a fixed
// table and are translated at each call; box names are fetched from the timer, telemetry or input
// code, chosen by code range.
constexpr const char *ELEM_NAMES[] = {_tr_noop("Small-box"), _tr_noop("Big-box"), _tr_noop("Toggle"),
                                      _tr_noop("Bargraph"),  _tr_noop("V-trim"),  _tr_noop("H-trim"),
                                      _tr_noop("Model"),     _tr_noop("Battery"), _tr_noop("TxPower")};
// Checks only the count: the order must also follow the type values, which index the table.
static_assert(std::size(ELEM_NAMES) == ELEM_LAST);

const char *box_source(char *buf, unsigned code, bool real)
{
    // The name functions get no buffer size, so their longest names must fit here.
    static_assert(TIMER_NAME_LEN <= BOX_NAME_LEN && TELEM_NAME_LEN <= BOX_NAME_LEN && SOURCE_NAME_SIZE <= BOX_NAME_LEN);
    // Timers count from 0 but telemetry ids from 1: code 1 gives timer 0, code 5 gives id 1.
    if (code >= BOX_TIMER_FIRST && code < BOX_TELEM_FIRST)
        return TIMER_Name(buf, static_cast<int>(code - BOX_TIMER_FIRST));
    if (code >= BOX_TELEM_FIRST && code < BOX_CHANNEL_FIRST)
        return TELEMETRY_Name(buf, code - BOX_TELEM_FIRST + 1);
    // Code 0 skips the subtraction, which would wrap around in unsigned arithmetic; code 63 gives
    // source 20.
    const unsigned src = code == 0 ? 0 : code - BOX_SOURCE_OFFSET;
    return real ? INPUT_SourceNameReal(buf, src) : INPUT_SourceName(buf, src);
}
}  // namespace

const char *GetElemName(unsigned type)
{
    return type < ELEM_LAST ? _tr(ELEM_NAMES[type]) : "";
}

const char *GetBoxSource(char *buf, unsigned code)
{
    return box_source(buf, code, false);
}

const char *GetBoxSourceReal(char *buf, unsigned code)
{
    return box_source(buf, code, true);
}

// The layout handler: the main-page elements and quick pages of a layout
// file or of a model file's layout section.
#include <strings.h>

#include <cstdint>

#include "common/common.h"
#include "common/inputs.h"
#include "common/telemetry.h"
#include "common/timer.h"
#include "config/ini.h"
#include "config/layout.h"
#include "config/model.h"
#include "config/model_file.h"
#include "config/page_names.h"

namespace model_file {
namespace {
constexpr int TOGGLE_NUMBERS = 5;  // x, y and three icons
constexpr int LAYOUT_NUMBERS = 5;

// ---- The layout handler ----------------------------------------------------------

uint8_t box_code(const char *name)
{
    char buf[BOX_NAME_LEN];
    for (int t = 0; t < NUM_TIMERS; t++)
        if (mapstrcasecmp(name, TIMER_Name(buf, t)) == 0)
            return static_cast<uint8_t>(BOX_TIMER_FIRST + t);
    for (unsigned id = 1; id <= static_cast<unsigned>(BOX_CHANNEL_FIRST - BOX_TELEM_FIRST); id++) {
        const char *telem = TELEMETRY_Name(buf, id);
        if (telem[0] && mapstrcasecmp(name, telem) == 0)
            return static_cast<uint8_t>(BOX_TELEM_FIRST + id - 1);
    }
    // Boxes show output and virtual channels only.
    const uint8_t src = get_source(name);
    return src >= INP_CH1 && src < INP_PPM1 ? static_cast<uint8_t>(src + BOX_SOURCE_OFFSET) : 0;
}
}  // namespace

namespace {
// "quickpageN = <page name>": the page by its English name, or by its
// translated one in a file written under another language.
void quickpage_key(ModelLayout &layout, const char *key, const char *value)
{
    const int k = key[QUICKPAGE_LEN] - '1';
    if (k < 0 || k >= NUM_QUICKPAGES)
        return;
    for (unsigned id = 0; id < PAGE_GetNumPages(); id++) {
        if (mapstrcasecmp(value, PAGE_GetNameReal(id)) == 0 || mapstrcasecmp(value, PAGE_GetName(id)) == 0) {
            layout.quickpage[k] = static_cast<uint8_t>(id);
            return;
        }
    }
}

// The first unused element slot, or null when all are taken.
LayoutElement *free_slot(ModelLayout &layout)
{
    for (LayoutElement &e : layout.elem)
        if (e.x == 0 && e.y == 0)
            return &e;
    return nullptr;
}

// What follows x and y for an element of the type: count numbers and the
// name after them.  False when they do not make such an element.
bool fill_element(LayoutElement &e, const int32_t *num, int count, const char *name)
{
    switch (e.type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX:
            if (count != 2)
                return false;
            e.src = box_code(name);
            return true;
        case ELEM_TOGGLE: {
            if (count != TOGGLE_NUMBERS)
                return false;
            for (int i = 0; i < 3; i++)
                e.extra[i] = static_cast<uint8_t>(num[2 + i]);
            const int sw = find_abbrev_switch(name);
            e.src = sw > 0 ? static_cast<uint8_t>(sw) : 0;
            return true;
        }
        case ELEM_BAR: {
            if (count != 2)
                return false;
            // Bar graphs count output and virtual channels from 1.
            const uint8_t src = get_source(name);
            e.src = src >= NUM_INPUTS && src < INP_PPM1 ? static_cast<uint8_t>(src - NUM_INPUTS) : 0;
            return true;
        }
        case ELEM_VTRIM:
        case ELEM_HTRIM:
            if (count > 2 && num[2] >= 0 && num[2] <= NUM_TRIMS)
                e.src = static_cast<uint8_t>(num[2]);
            for (int i = 3; i < count; i++)
                e.extra[i - 2] = static_cast<uint8_t>(num[i]);
            return true;
        default:
            for (int i = 2; i < count; i++)
                e.extra[i - 2] = static_cast<uint8_t>(num[i]);
            return true;
    }
}
}  // namespace

int layout_handler(void *, const char *section, const char *key, const char *value)
{
    CLOCK_ResetWatchdog();
    ModelLayout &layout = Model.layout;
    if (strncasecmp(key, QUICKPAGE, QUICKPAGE_LEN) == 0) {
        quickpage_key(layout, key, value);
        return 1;
    }
    if (!exact(section, LAYOUT_SECTION))
        return 1;  // layouts of other displays
    LayoutElement *slot = free_slot(layout);
    if (!slot)
        return 1;
    unsigned type = 0;
    while (type < ELEM_LAST && mapstrcasecmp(key, LAYOUT_ElemName(type)) != 0)
        type++;
    if (type == ELEM_LAST)
        return 1;
    int32_t num[LAYOUT_NUMBERS] = {};
    const char *name;
    const int count = parse_int_list(value, num, LAYOUT_NUMBERS, &name);
    if (count < 2)
        return 1;
    for (int i = 0; i < count; i++)
        if (num[i] < 0 || num[i] > (i < 2 ? 0x1FF : UINT8_MAX))
            ini_note("layout number outside its field: it is cut");
    LayoutElement e{};
    e.x = static_cast<uint32_t>(num[0]) & 0x1FF;
    e.y = static_cast<uint32_t>(num[1]) & 0x1FF;
    e.type = type;
    if (fill_element(e, num, count, name))
        *slot = e;
    return 1;
}
}  // namespace model_file

// D/R & Exp (page 20): rate and expo of the aileron, elevator or rudder
// lines, one column per position of the function's switch, each with the
// response drawn and the stick's place on it.
#include <cstring>

#include "common/common.h"
#include "common/curves.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "common/mixer_standard.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/common_standard.h"

namespace {
DrExpObjs *const gui = &gui_objs.u.drexp;
DrExpMem *const mp = &pagemem.drexp;
char text[16];

// Kept between visits: the function shown (0 aileron, 1 elevator, 2
// rudder) and the column last edited.
uint8_t drexp_type;
uint8_t cur_column;

constexpr uint16_t COLUMN_X[DREXP_COLUMNS] = {4, 112, 216};
constexpr const char *FUNCTION_NAMES[] = {_tr_noop("AIL"), _tr_noop("ELE"), _tr_noop("RUD")};

unsigned function_dest()
{
    const StdChannels &s = mapped_std_channels;
    return drexp_type == 0 ? s.aile : drexp_type == 1 ? s.elev : s.rudder;
}

unsigned function_switch()
{
    return SWITCHFUNC_DREXP_AIL + drexp_type;
}

// Reads the lines; true when there is one per switch position.
bool read_lines()
{
    mp->count = STDMIX_GetMixers(mp->lines, function_dest(), STDMIX_MAX_LINES);
    mp->positions = static_cast<unsigned>(INPUT_NumSwitchPos(mapped_std_channels.switches[function_switch()]));
    return mp->count == mp->positions && mp->count <= DREXP_COLUMNS;
}

unsigned column_of(const void *data)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data));
}
void *column_data(unsigned c)
{
    return reinterpret_cast<void *>(static_cast<uintptr_t>(c));
}

void make_current(unsigned c)
{
    cur_column = static_cast<uint8_t>(c);
    GUI_Redraw(&gui->graph[c]);
}

// Steps *field of column c's line by dir within min..max (under the tick's
// exclusion; a second field, the expo's other side, takes the same value)
// and makes the column the current one.
void step_column(unsigned c, int8_t dir, int min, int max, int8_t *field, int8_t *same = nullptr)
{
    uint8_t changed = 0;
    const int v = GUI_TextSelectHelper(*field, min, max, dir, 1, 5, &changed);
    if (changed) {
        ClockAtomic atomic;
        *field = static_cast<int8_t>(v);
        if (same)
            *same = static_cast<int8_t>(v);
    }
    make_current(c);
}

const char *rate_cb(GuiObject *, int8_t dir, void *data)
{
    const unsigned c = column_of(data);
    Mixer *line = mp->lines[c];
    if (!line)
        return "";
    if (dir)
        step_column(c, dir, 0, 125, &line->scalar);
    tfp_snprintf(text, sizeof(text), "%d%%", line->scalar);
    return text;
}

// One expo for both sides.
const char *expo_cb(GuiObject *, int8_t dir, void *data)
{
    const unsigned c = column_of(data);
    Mixer *line = mp->lines[c];
    if (!line)
        return "";
    if (dir)
        step_column(c, dir, -100, 100, &line->curve.points[0], &line->curve.points[1]);
    if (line->curve.points[0] == 0)
        return _tr("LIN");
    tfp_snprintf(text, sizeof(text), "%d%%", line->curve.points[0]);
    return text;
}

int16_t graph_cb(int16_t x, void *data)
{
    const Mixer *line = mp->lines[column_of(data)];
    if (!line)
        return 0;
    return static_cast<int16_t>(CURVE_Evaluate(x, &line->curve) * line->scalar / 100);
}

bool point_cb(int16_t *x, int16_t *y, uint8_t index, void *data)
{
    const Mixer *line = mp->lines[column_of(data)];
    if (index > 0 || !line)
        return false;
    const int32_t v = STDMIX_SourceValue(line, mp->cache);
    *x = static_cast<int16_t>(v);
    *y = static_cast<int16_t>(STDMIX_EvalMixerCb(v, line, 12500, -12500));
    return true;
}

const char *mode_cb(GuiObject *, const void *data)
{
    return STDMIX_ModeName(static_cast<int>(column_of(data)));
}

// Which column's selector has the focus.
void selection_cb(GuiObject *obj)
{
    for (unsigned c = 0; c < DREXP_COLUMNS; c++)
        if (obj == &gui->rate[c] || obj == &gui->expo[c])
            if (c != cur_column)
                make_current(c);
}

void set_title()
{
    PAGE_ShowHeader_SetLabel(STDMIX_TitleString, STDMIX_TitleData(PAGEID_DREXP, function_switch()));
}

// The columns the switch has; nothing but the reason for a function whose
// lines do not fit.
void refresh(bool valid)
{
    for (unsigned c = 0; c < DREXP_COLUMNS; c++) {
        const bool hide = !valid || c >= mp->positions;
        GUI_SetHidden(&gui->mode[c], hide);
        GUI_SetHidden(&gui->rate[c], hide);
        GUI_SetHidden(&gui->expo[c], hide);
        GUI_SetHidden(&gui->graph[c], hide);
    }
    GUI_SetHidden(&gui->invalid, valid);
    mp->graphs = valid;
    GUI_SetFullRedraw(2);
}

const char *src_cb(GuiObject *, int8_t dir, void *)
{
    if (dir) {
        uint8_t changed = 0;
        drexp_type = static_cast<uint8_t>(GUI_TextSelectHelper(drexp_type, 0, 2, dir, 1, 1, &changed));
        if (changed) {
            refresh(read_lines());
            set_title();
        }
    }
    return _tr(FUNCTION_NAMES[drexp_type]);
}
}  // namespace

void PAGE_DrExpInit(int)
{
    memset(mp, 0, sizeof(*mp));
    if (!STDMIX_StartPage(PAGEID_DREXP, &gui->reason))
        return;
    set_title();
    const bool valid = read_lines();
    if (!valid) {
        STDMIX_ShowInvalid(&gui->invalid);
        return;
    }
    GUI_CreateLabelBox(&gui->src_label, 112, 36, 0, 0, &DEFAULT_FONT, nullptr, nullptr, _tr("Src"));
    GUI_CreateTextSelect(&gui->src, 144, 36, TEXTSELECT_64, nullptr, src_cb, nullptr);
    for (unsigned c = 0; c < DREXP_COLUMNS; c++) {
        const uint16_t x = COLUMN_X[c];
        GUI_CreateLabelBox(&gui->mode[c], x, 56, 96, 16, &DEFAULT_FONT, mode_cb, nullptr, column_data(c));
        GUI_CreateTextSelect(&gui->rate[c], x, 76, TEXTSELECT_96, nullptr, rate_cb, column_data(c));
        GUI_CreateTextSelect(&gui->expo[c], x, 96, TEXTSELECT_96, nullptr, expo_cb, column_data(c));
        GUI_CreateXYGraph(&gui->graph[c], x, 116, 96, 120, -10000, -12500, 10000, 12500, 0, 0, graph_cb, point_cb,
                          nullptr, column_data(c));
    }
    STDMIX_ShowInvalid(&gui->invalid);
    GUI_SelectionNotify(selection_cb);
    refresh(true);
}

void PAGE_DrExpCurvesEvent()
{
    if (!mp->graphs || !MIXER_GetCachedInputs(mp->cache, 100))
        return;
    for (GuiXYGraph &g : gui->graph)
        GUI_Redraw(&g);
}

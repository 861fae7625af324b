// Throttle curves (page 23) and Pitch curves (page 24): the 9-point curve
// of each fly mode ("Normal", "Idle Up 1", "Idle Up 2") and, for the pitch,
// of throttle hold, with points set by hand ("Manual") or laid on the line
// between their neighbours ("Auto").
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
CurvesObjs *const gui = &gui_objs.u.curves;
CurvesMem *const mp = &pagemem.curves;
char text[40];

constexpr int MODE_HOLD = 3;

// Kept between visits and shared by both pages: the mode shown, the page
// kind (1 throttle, 0 pitch), whether the pitch lines have a hold line, and
// the Manual bits of each curve (pitch modes 0-3, then throttle modes 0-2),
// which are not stored in the model: entering the page sets them from the
// stored points.
int pit_mode;
int curve_mode;
int pit_hold_state;
uint8_t selectable_bitmaps[7];

constexpr const char *POINT_NAMES[CURVES_POINTS] = {_tr_noop("L"), "2", "3", "4",          _tr_noop("M"),
                                                    "6",           "7", "8", _tr_noop("H")};

uint8_t &manual_bits()
{
    return selectable_bitmaps[curve_mode ? 4 + pit_mode : pit_mode];
}

bool point_enabled(unsigned j)
{
    return j == 0 || j == CURVES_POINTS - 1 || (manual_bits() >> (j - 1) & 1);
}

unsigned index_of(const void *data)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data));
}
void *index_data(unsigned j)
{
    return reinterpret_cast<void *>(static_cast<uintptr_t>(j));
}

unsigned hold_first()
{
    return INPUT_GetFirstSwitch(mapped_std_channels.switches[SWITCHFUNC_HOLD]);
}

unsigned function_dest()
{
    return curve_mode ? mapped_std_channels.throttle : mapped_std_channels.pitch;
}

// Reads the lines (and for the pitch whether its last is a hold line); true
// when there is one per fly-mode position plus the hold line.
bool read_lines()
{
    mp->count = STDMIX_GetMixers(mp->lines, function_dest(), STDMIX_MAX_LINES);
    mp->positions = static_cast<unsigned>(INPUT_NumSwitchPos(mapped_std_channels.switches[SWITCHFUNC_FLYMODE]));
    pit_hold_state = 0;
    if (!curve_mode && mp->count >= 2)
        pit_hold_state = (mp->lines[mp->count - 1]->sw & ~SRC_INV) == hold_first();
    return mp->positions > 0 && mp->count == mp->positions + pit_hold_state;
}

// The Manual bits that give back the stored curve: a point the Auto rule
// would move is "Manual" (the first such point is taken, and the rule is
// applied again, until every point is where the curve has it).
uint8_t bits_of(const int8_t *points)
{
    uint8_t bits = 0;
    for (unsigned round = 0; round < CURVES_POINTS; round++) {
        int8_t filled[CURVES_POINTS];
        memcpy(filled, points, sizeof(filled));
        CURVES_FillAuto(filled, bits);
        unsigned j = 1;
        while (j < CURVES_POINTS - 1 && filled[j] == points[j])
            j++;
        if (j == CURVES_POINTS - 1)
            break;
        bits = static_cast<uint8_t>(bits | 1u << (j - 1));
    }
    return bits;
}

// Each curve of this page starts with the bits of its stored points.
void derive_bits()
{
    for (unsigned i = 0; i < mp->count; i++) {
        const bool hold = i == mp->positions;
        if (i > mp->positions || (hold && (curve_mode || !pit_hold_state)))
            break;
        const unsigned mode = hold ? static_cast<unsigned>(MODE_HOLD) : i;
        selectable_bitmaps[curve_mode ? 4 + mode : mode] = bits_of(mp->lines[i]->curve.points);
    }
}

void pick_line()
{
    const unsigned at = pit_mode == MODE_HOLD ? mp->positions : static_cast<unsigned>(pit_mode);
    mp->cur = at < mp->count ? mp->lines[at] : nullptr;
}

void redraw_curve()
{
    for (GuiTextSelect &p : gui->point)
        GUI_Redraw(&p);
    for (GuiButton &b : gui->manual)
        GUI_Redraw(&b);
    GUI_Redraw(&gui->graph);
}

// In "Thr hold" without a hold line there is no curve to show.
void apply_visibility()
{
    const bool hold_mode = pit_mode == MODE_HOLD;
    GUI_SetHidden(&gui->enabled_label, !hold_mode);
    GUI_SetHidden(&gui->enabled, !hold_mode);
    GUI_SetHidden(&gui->hold_switch, !hold_mode);
    const bool hide = hold_mode && !pit_hold_state;
    for (unsigned j = 0; j < CURVES_POINTS; j++) {
        GUI_SetHidden(&gui->point_label[j], hide);
        GUI_SetHidden(&gui->point[j], hide);
        GUI_TextSelectEnable(&gui->point[j], point_enabled(j));
        if (j > 0 && j < CURVES_POINTS - 1)
            GUI_SetHidden(&gui->manual[j - 1], hide);
    }
    GUI_SetHidden(&gui->graph, hide);
    mp->graph_live = !hide && mp->cur;
}

void recompute()
{
    if (!mp->cur)
        return;
    ClockAtomic atomic;
    CURVES_FillAuto(mp->cur->curve.points, manual_bits());
}

// Adds (a copy of "Normal") or drops the pitch's hold line.
void set_hold_state(int on)
{
    Mixer buffer[STDMIX_MAX_LINES];
    unsigned n = 0;
    for (unsigned i = 0; i < mp->count; i++)
        buffer[n++] = *mp->lines[i];
    const unsigned at = mp->positions;
    if (at >= STDMIX_MAX_LINES || n == 0)
        return;
    if (on) {
        if (!pit_hold_state)
            buffer[at] = buffer[0];
        buffer[at].sw = static_cast<uint8_t>(hold_first() | SRC_INV);
        n = at + 1;
    } else {
        n = at;
    }
    MIXER_SetMixers(buffer, n);  // a full list keeps the old lines
    read_lines();
    derive_bits();
    pick_line();
    apply_visibility();
    redraw_curve();
}

const char *mode_cb(GuiObject *, int8_t dir, void *)
{
    if (dir) {
        const int last = curve_mode ? static_cast<int>(mp->positions) - 1 : MODE_HOLD;
        int m = GUI_TextSelectHelper(pit_mode, 0, last, dir, 1, 1, nullptr);
        if (!curve_mode && m != MODE_HOLD && m >= static_cast<int>(mp->positions))
            m = dir > 0 ? MODE_HOLD : static_cast<int>(mp->positions) - 1;
        if (m != pit_mode) {
            pit_mode = m;
            pick_line();
            apply_visibility();
            GUI_Redraw(&gui->enabled);
            redraw_curve();
        }
    }
    return STDMIX_ModeName(pit_mode);
}

const char *enabled_cb(GuiObject *, int8_t dir, void *)
{
    if (pit_mode != MODE_HOLD)
        return "";
    if (dir) {
        const int on = dir > 0;
        if (on != pit_hold_state)
            set_hold_state(on);
    }
    return pit_hold_state ? _tr("On") : _tr("Off");
}

const char *hold_switch_cb(GuiObject *, const void *)
{
    char name[SOURCE_NAME_SIZE];
    tfp_snprintf(text, sizeof(text), "%s %s", _tr("Switch"),
                 INPUT_SourceNameAbbrevSwitch(name, mapped_std_channels.switches[SWITCHFUNC_HOLD]));
    return text;
}

const char *point_cb(GuiObject *, int8_t dir, void *data)
{
    const unsigned j = index_of(data);
    if (!mp->cur)
        return "";
    int8_t &p = mp->cur->curve.points[j];
    if (dir && point_enabled(j)) {
        uint8_t changed = 0;
        const int v = GUI_TextSelectHelper(p, -100, 100, dir, 1, 5, &changed);
        if (changed) {
            {
                ClockAtomic atomic;
                p = static_cast<int8_t>(v);
            }
            recompute();
            redraw_curve();
        }
    }
    tfp_snprintf(text, sizeof(text), "%d", p);
    return text;
}

const char *manual_text_cb(GuiObject *, void *data)
{
    return (manual_bits() >> (index_of(data) - 1) & 1) ? _tr("Manual") : _tr("Auto");
}

void manual_press_cb(GuiObject *, void *data)
{
    const unsigned j = index_of(data);
    const uint8_t bit = static_cast<uint8_t>(1 << (j - 1));
    if (manual_bits() & bit) {
        manual_bits() &= static_cast<uint8_t>(~bit);
        GUI_TextSelectEnable(&gui->point[j], false);
        recompute();
    } else {
        manual_bits() |= bit;
        GUI_TextSelectEnable(&gui->point[j], true);
    }
    redraw_curve();
}

const char *point_name_cb(GuiObject *, const void *data)
{
    const unsigned j = index_of(data);
    return j == 0 || j == 4 || j == 8 ? _tr(POINT_NAMES[j]) : POINT_NAMES[j];
}

int16_t graph_cb(int16_t x, void *)
{
    return mp->cur ? static_cast<int16_t>(CURVE_Evaluate(x, &mp->cur->curve)) : 0;
}

bool graph_point_cb(int16_t *x, int16_t *y, uint8_t index, void *)
{
    if (index > 0 || !mp->cur)
        return false;
    const int32_t v = STDMIX_SourceValue(mp->cur, mp->cache);
    *x = static_cast<int16_t>(v);
    *y = static_cast<int16_t>(STDMIX_EvalMixerCb(v, mp->cur, 10000, -10000));
    return true;
}

void show_page(PageId page, int kind)
{
    curve_mode = kind;
    memset(mp, 0, sizeof(*mp));
    if (!STDMIX_StartPage(page, &gui->reason))
        return;
    PAGE_ShowHeader_SetLabel(STDMIX_TitleString, STDMIX_TitleData(page, SWITCHFUNC_FLYMODE));
    if (!read_lines()) {
        STDMIX_ShowInvalid(&gui->invalid);
        return;
    }
    derive_bits();
    // A mode this page or this switch does not offer (the hold mode left
    // from the pitch page, a third position of a two-position switch) shows
    // the first curve on the throttle page and the last fly mode on the pitch page.
    if (curve_mode && pit_mode >= static_cast<int>(mp->positions))
        pit_mode = 0;
    else if (pit_mode != MODE_HOLD && pit_mode >= static_cast<int>(mp->positions))
        pit_mode = static_cast<int>(mp->positions) - 1;
    pick_line();

    GUI_CreateLabelBox(&gui->mode_label, 112, 36, 0, 0, &DEFAULT_FONT, nullptr, nullptr, _tr("Mode"));
    GUI_CreateTextSelect(&gui->mode, 160, 35, TEXTSELECT_128, nullptr, mode_cb, nullptr);
    GUI_CreateLabelBox(&gui->enabled_label, 112, 56, 0, 0, &DEFAULT_FONT, nullptr, nullptr, _tr("Enabled"));
    GUI_CreateTextSelect(&gui->enabled, 160, 55, TEXTSELECT_64, nullptr, enabled_cb, nullptr);
    GUI_CreateLabelBox(&gui->hold_switch, 232, 56, 0, 0, &DEFAULT_FONT, hold_switch_cb, nullptr, nullptr);
    for (unsigned j = 0; j < CURVES_POINTS; j++) {
        const uint16_t y = static_cast<uint16_t>(60 + 20 * j);
        GUI_CreateLabelBox(&gui->point_label[j], 4, static_cast<uint16_t>(y + 1), 16, 16, &DEFAULT_FONT, point_name_cb,
                           nullptr, index_data(j));
        GUI_CreateTextSelect(&gui->point[j], 20, y, TEXTSELECT_64, nullptr, point_cb, index_data(j));
        if (j > 0 && j < CURVES_POINTS - 1)
            GUI_CreateButton(&gui->manual[j - 1], 92, y, BUTTON_64x16, manual_text_cb, manual_press_cb, index_data(j));
    }
    GUI_CreateXYGraph(&gui->graph, 160, 80, 150, 150, -10000, -10000, 10000, 10000, 0, 0, graph_cb, graph_point_cb,
                      nullptr, nullptr);
    apply_visibility();
}
}  // namespace

void CURVES_FillAuto(int8_t *points, uint8_t manual)
{
    unsigned c = 0;
    for (unsigned k = 1; k < CURVES_POINTS; k++) {
        if (!(k == CURVES_POINTS - 1 || (manual >> (k - 1) & 1)))
            continue;
        for (unsigned j = c + 1; j < k; j++)
            points[j] = static_cast<int8_t>(points[c] + (points[k] - points[c]) * static_cast<int>(j - c) /
                                                            static_cast<int>(k - c));
        c = k;
    }
}

void PAGE_ThroCurvesInit(int)
{
    show_page(PAGEID_THROCURVES, 1);
}

void PAGE_PitCurvesInit(int)
{
    show_page(PAGEID_PITCURVES, 0);
}

void PAGE_CurvesEvent()
{
    if (mp->graph_live && MIXER_GetCachedInputs(mp->cache, 100))
        GUI_Redraw(&gui->graph);
}

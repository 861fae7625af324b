// Page 1, "Mixer": the channel list with its templates, the channel names,
// renaming virtual channels, reordering the channels, and the limits
// editor.  The mix setup editors are in pages/mixer_setup.cpp, the curve
// editor in pages/mixer_curves.cpp.
#include "pages/mixer_page.h"

#include <cstring>

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "config/display.h"
#include "pages/chantest_page.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/reorder_list.h"
#include "protocol/interface.h"

namespace {
MixerListObjs *const gui = &gui_objs.u.mixer.list;
MixerLimitObjs *const lim = &gui_objs.u.mixer.limits;
MixerPageMem *const mp = &pagemem.mixer;

void *as_data(unsigned v)
{
    return reinterpret_cast<void *>(static_cast<uintptr_t>(v));
}
unsigned from_data(const void *data)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data));
}

bool is_cyclic(unsigned tmpl)
{
    return tmpl >= MIXERTEMPLATE_CYC1 && tmpl <= MIXERTEMPLATE_CYC3;
}

// A helicopter whose outputs use the swash mixer names virtual channels 1-3
// after the cyclic inputs.
bool cyclic_virtual(unsigned ch)
{
    if (Model.type != MODELTYPE_HELI || ch < NUM_OUT_CHANNELS || ch > NUM_OUT_CHANNELS + 2)
        return false;
    for (int i = 0; i < NUM_OUT_CHANNELS; i++)
        if (is_cyclic(Model.templates[i]))
            return true;
    return false;
}

// The channel's name, with the reverse flag taken from reversed (-1: the model's).
const char *channel_text(char *str, unsigned ch, int reversed)
{
    if (ch >= NUM_CHANNELS) {
        str[0] = '\0';
        return str;
    }
    if (reversed < 0)
        reversed = ch < NUM_OUT_CHANNELS && (Model.limits[ch].flags & CH_REVERSE);
    if (cyclic_virtual(ch)) {
        static constexpr const char *AXES[] = {_tr_noop("AIL"), _tr_noop("ELE"), _tr_noop("COL")};
        tfp_snprintf(str, SOURCE_NAME_SIZE, "%s-%s", _tr("CYC"), _tr(AXES[ch - NUM_OUT_CHANNELS]));
        return str;
    }
    const uint8_t *map = PROTOCOL_ChannelMap();
    if (ch < 5 && map) {
        char input[SOURCE_NAME_SIZE];
        INPUT_SourceNameAbbrevSwitch(input, map[ch]);
        tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%d-%s", reversed ? "!" : "", static_cast<int>(ch + 1), input);
        return str;
    }
    char name[SOURCE_NAME_SIZE];
    INPUT_SourceName(name, ch + INP_CH1);
    const bool bang = reversed && ch < Model.num_channels;
    tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%s", bang ? "!" : "", name);
    return str;
}

// ---- Channel list ------------------------------------------------------------------

unsigned outputs()
{
    return Model.num_channels < NUM_OUT_CHANNELS ? Model.num_channels : NUM_OUT_CHANNELS;
}

unsigned row_channel(unsigned row)
{
    const unsigned c = mp->top_channel + row;
    return c < outputs() ? c : c - outputs() + NUM_OUT_CHANNELS;
}

unsigned max_top()
{
    return outputs() + 2u;
}

const char *name_button_cb(GuiObject *, void *data)
{
    return MIXPAGE_ChannelText(from_data(data));
}
const char *name_label_cb(GuiObject *, const void *data)
{
    return MIXPAGE_ChannelText(from_data(data));
}

const char *template_cb(GuiObject *, void *data)
{
    return MIXER_TemplateName(MIXER_GetTemplate(from_data(data)));
}

char label_buf[SOURCE_NAME_SIZE];

const char *source_label_cb(GuiObject *, const void *data)
{
    Mixer line;
    if (MIXER_GetMixers(from_data(data), &line, 1) == 0)
        return "";
    return INPUT_SourceName(label_buf, line.src);
}

// data: channel | (line index << 8), line 1 or 2.
const char *switch_label_cb(GuiObject *, const void *data)
{
    const unsigned v = from_data(data);
    Mixer lines[3];
    const unsigned n = MIXER_GetMixers(v & 0xFF, lines, 3);
    const unsigned k = v >> 8;
    if (k >= n)
        return "";
    return INPUT_SourceName(label_buf, lines[k].sw);
}

void open_limits(GuiObject *, void *data)
{
    MIXPAGE_EditLimits(from_data(data));
}

void open_setup(GuiObject *, void *data)
{
    MIXPAGE_ChangeTemplate(from_data(data));
}

void rename_done(GuiObject *, void *)
{
    const unsigned v = mp->channel - NUM_OUT_CHANNELS;
    PAGE_RemoveAllObjects();
    if (mp->kb_result == 1) {
        mp->name_text[VIRT_NAME_LEN - 1] = '\0';  // at most 9 letters
        memset(Model.virtname[v], 0, sizeof(Model.virtname[v]));
        strlcpy(Model.virtname[v], mp->name_text, VIRT_NAME_LEN);
    }
    MIXPAGE_ShowList();
}

void rename_virtual(GuiObject *, void *data)
{
    const unsigned ch = from_data(data);
    const unsigned v = ch - NUM_OUT_CHANNELS;
    mp->channel = static_cast<uint8_t>(ch);
    memset(mp->name_text, 0, sizeof(mp->name_text));
    if (Model.virtname[v][0]) {
        memcpy(mp->name_text, Model.virtname[v], VIRT_NAME_LEN - 1);
    } else {
        tfp_snprintf(mp->name_text, sizeof(mp->name_text), "Virt%d", static_cast<int>(v + 1));
    }
    mp->kb_result = 0;
    mp->view = MixerView::Keyboard;
    PAGE_RemoveAllObjects();
    GUI_CreateKeyboard(&gui->keyboard, KEYBOARD_ALPHA, mp->name_text, VIRT_NAME_LEN - 1, rename_done, &mp->kb_result);
}

void build_rows()
{
    for (unsigned i = 0; i < MIXER_LIST_ROWS; i++) {
        if (mp->top_channel + i >= outputs() + NUM_VIRT_CHANNELS)
            break;
        const unsigned ch = row_channel(i);
        const uint16_t y = static_cast<uint16_t>(24 * i + 44);
        if (ch < NUM_OUT_CHANNELS)
            GUI_CreateButton(&gui->name[i], 4, y, BUTTON_64x16, name_button_cb, open_limits, as_data(ch));
        else if (cyclic_virtual(ch))
            GUI_CreateLabelBox(&gui->cyc_name[i], 4, y, 64, 18, &DEFAULT_FONT, name_label_cb, nullptr, as_data(ch));
        else
            GUI_CreateButton(&gui->name[i], 4, y, BUTTON_64x16, name_button_cb, rename_virtual, as_data(ch));
        GUI_CreateButton(&gui->tmpl[i], 132, y, BUTTON_64x16, template_cb, open_setup, as_data(ch));
        Mixer lines[3];
        const unsigned n = MIXER_GetMixers(ch, lines, 3);
        if (n == 0)
            continue;
        if (lines[0].curve.type != CURVE_FIXED)
            GUI_CreateLabelBox(&gui->src[i], 68, y, 60, 18, &NARROW_FONT, source_label_cb, nullptr, as_data(ch));
        if (MIXER_GetTemplate(ch) != MIXERTEMPLATE_EXPO_DR)
            continue;
        for (unsigned k = 1; k < n; k++) {
            if (lines[k].src != lines[0].src || lines[k].dest != lines[0].dest || !lines[k].sw)
                continue;
            GuiLabel *label = k == 1 ? &gui->sw1[i] : &gui->sw2[i];
            GUI_CreateLabelBox(label, k == 1 ? 200 : 252, y, 52, 18, &SMALL_FONT, switch_label_cb, nullptr,
                               as_data(ch | (k << 8)));
        }
    }
}

GuiObject *first_row_object()
{
    return gui->scroll.next;
}

int scroll_cb(GuiObject *, uint8_t pos, int8_t dir, void *)
{
    int top = pos + (dir == 1 ? 1 : dir == -1 ? -1 : dir > 0 ? MIXER_LIST_ROWS : -MIXER_LIST_ROWS);
    top = top < 0 ? 0 : top > static_cast<int>(max_top()) ? static_cast<int>(max_top()) : top;
    if (top == mp->top_channel)
        return top;
    mp->top_channel = static_cast<uint8_t>(top);
    const uint8_t full = GUI_GetFullRedraw();
    if (GuiObject *first = first_row_object())
        GUI_RemoveHierObjects(first);
    build_rows();
    GUI_SetFullRedraw(full);
    GUI_DrawBackground(0, 32, 304, 208);
    return top;
}

void chanmon_return(int top)
{
    mp->top_channel = static_cast<uint8_t>(top);
    MIXPAGE_ShowList();
}

void open_monitor(GuiObject *, void *)
{
    mp->view = MixerView::Monitor;
    PAGE_ChantestModal(chanmon_return, mp->top_channel);
}

const char *reorder_text_cb(uint8_t entry)
{
    return entry >= 1 && entry <= NUM_CHANNELS ? MIXPAGE_ChannelText(entry - 1u) : "";
}

// Position p takes the channel its entry holds: its lines (with p as their
// destination), its limit (a default one for a virtual channel) and its template.
void reorder_return(uint8_t *list)
{
    if (list) {
        static Mixer lines[NUM_MIXERS];
        memset(lines, 0, sizeof(lines));
        Limit limits[NUM_OUT_CHANNELS];
        uint8_t templates[NUM_CHANNELS];
        unsigned n = 0, wanted = 0;
        for (unsigned p = 0; p < NUM_CHANNELS; p++) {
            const unsigned c = list[p] - 1u;  // beyond the channels: an empty position
            for (const Mixer &m : Model.mixers) {
                if ((m.src & 0x7F) == INP_NONE || m.dest != c)
                    continue;
                wanted++;
                if (n < NUM_MIXERS) {
                    lines[n] = m;
                    lines[n].dest = static_cast<uint8_t>(p);
                    n++;
                }
            }
            if (p < NUM_OUT_CHANNELS) {
                if (c < NUM_OUT_CHANNELS) {
                    limits[p] = Model.limits[c];
                } else {
                    memset(&limits[p], 0, sizeof(limits[p]));
                    MIXER_SetDefaultLimit(&limits[p]);
                }
            }
            templates[p] = c < NUM_CHANNELS ? Model.templates[c] : +MIXERTEMPLATE_NONE;
        }
        if (wanted > n)
            printf("Mixer: the new channel order needs %u mix lines; the last %u are dropped\n", wanted, wanted - n);
        {
            ClockAtomic atomic;
            memcpy(Model.mixers, lines, sizeof(Model.mixers));
            memcpy(Model.limits, limits, sizeof(Model.limits));
            memcpy(Model.templates, templates, sizeof(Model.templates));
            MIXER_SetMixers(nullptr, 0);
        }
    }
    MIXPAGE_ShowList();
}

void open_reorder(GuiObject *, void *)
{
    mp->view = MixerView::Reorder;
    PAGE_ShowReorderList(mp->order, NUM_CHANNELS, 0, 0, reorder_text_cb, reorder_return);
}

// ---- Limits editor -------------------------------------------------------------------

char value_buf[SOURCE_NAME_SIZE];

enum LimitRow : unsigned {
    ROW_REVERSE,
    ROW_FAILSAFE,
    ROW_SAFETY,
    ROW_SAFEVAL,
    ROW_MIN,
    ROW_MAX,
    ROW_SCALE_NEG,
    ROW_SCALE_POS,
    ROW_SUBTRIM,
    ROW_SPEED
};
constexpr const char *LIMIT_LABELS[MIXER_LIMIT_ROWS] = {
    _tr_noop("Reverse"),   _tr_noop("Fail-safe"), _tr_noop("Safety"),  _tr_noop("Safe Val"), _tr_noop("Min Limit"),
    _tr_noop("Max Limit"), _tr_noop("Scale%s"),   _tr_noop("Scale%s"), _tr_noop("Subtrim"),  _tr_noop("Speed")};

char scale_label[2][SOURCE_NAME_SIZE];

const char *limit_label_cb(GuiObject *, const void *data)
{
    const unsigned row = from_data(data);
    if (row == ROW_SCALE_NEG || row == ROW_SCALE_POS) {
        char *buf = scale_label[row - ROW_SCALE_NEG];
        tfp_snprintf(buf, SOURCE_NAME_SIZE, _tr_format("Scale%s"), row == ROW_SCALE_NEG ? "-" : "+");
        return buf;
    }
    return _tr(LIMIT_LABELS[row]);
}

const char *limit_title_cb(GuiObject *, const void *)
{
    return channel_text(label_buf, mp->channel, mp->limit.flags & CH_REVERSE);
}

// Steps *v, telling a change to the page event.
template <typename T>
void step(T *v, int min, int max, int dir)
{
    uint8_t changed = 0;
    const int32_t n = GUI_TextSelectHelper(*v, min, max, dir, 1, 5, &changed);
    if (changed) {
        *v = static_cast<T>(n);
        mp->limit_changed = 1;
    }
}

const char *number(int v)
{
    tfp_snprintf(value_buf, sizeof(value_buf), "%d", v);
    return value_buf;
}

void update_safety_row()
{
    GuiTextSelect *sel = &lim->value[ROW_SAFEVAL];
    GUI_TextSelectEnable(sel, (mp->limit.safetysw & 0x7F) != 0);
    GUI_Redraw(sel);
}

const char *limit_value_cb(GuiObject *, int8_t dir, void *data)
{
    Limit &l = mp->limit;
    switch (from_data(data)) {
        case ROW_REVERSE:
            if (dir > 0 && !(l.flags & CH_REVERSE)) {
                l.flags |= CH_REVERSE;
                mp->limit_changed = 1;
            } else if (dir < 0 && (l.flags & CH_REVERSE)) {
                l.flags &= ~CH_REVERSE;
                mp->limit_changed = 1;
            }
            if (dir)
                GUI_Redraw(&lim->title);
            return _tr((l.flags & CH_REVERSE) ? "Reversed" : "Normal");
        case ROW_FAILSAFE:
            if (!(l.flags & CH_FAILSAFE_EN))
                return _tr("Off");
            step(&l.failsafe, -125, 125, dir);
            return number(l.failsafe);
        case ROW_SAFETY: {
            if (dir) {
                uint8_t changed = 0;
                const unsigned src = INPUT_SelectSource(l.safetysw, dir, &changed);
                if (changed) {
                    l.safetysw = static_cast<uint8_t>(src);
                    if (!(l.safetysw & 0x7F))
                        l.safetyval = 0;
                    mp->limit_changed = 1;
                    update_safety_row();
                }
            }
            return INPUT_SourceName(value_buf, l.safetysw);
        }
        case ROW_SAFEVAL:
            if (!(l.safetysw & 0x7F))
                return "0";
            step(&l.safetyval, -150, 150, dir);
            return number(l.safetyval);
        case ROW_MIN: {
            int v = -static_cast<int>(l.min);
            uint8_t changed = 0;
            v = GUI_TextSelectHelper(v, -250, 0, dir, 1, 5, &changed);
            if (changed) {
                l.min = static_cast<uint8_t>(-v);
                mp->limit_changed = 1;
            }
            return number(-static_cast<int>(l.min));
        }
        case ROW_MAX: step(&l.max, 0, 250, dir); return number(l.max);
        case ROW_SCALE_NEG: {
            const int shown = l.scalar_neg ? l.scalar_neg : l.scalar;
            uint8_t changed = 0;
            const int v = GUI_TextSelectHelper(shown, 1, 250, dir, 1, 5, &changed);
            if (changed) {
                l.scalar_neg = static_cast<uint8_t>(v == l.scalar ? 0 : v);
                mp->limit_changed = 1;
            }
            return number(l.scalar_neg ? l.scalar_neg : l.scalar);
        }
        case ROW_SCALE_POS:
            step(&l.scalar, 1, 250, dir);
            if (dir)
                GUI_Redraw(&lim->value[ROW_SCALE_NEG]);
            return number(l.scalar);
        case ROW_SUBTRIM: {
            step(&l.subtrim, -500, 500, dir);
            const int v = l.subtrim;
            const int a = v < 0 ? -v : v;
            tfp_snprintf(value_buf, sizeof(value_buf), "%s%d.%d", v < 0 ? "-" : "", a / 10, a % 10);
            return value_buf;
        }
        case ROW_SPEED: step(&l.speed, 0, 250, dir); return number(l.speed);
        default: return "";
    }
}

void limit_press_cb(GuiObject *obj, void *data)
{
    Limit &l = mp->limit;
    switch (from_data(data)) {
        case ROW_REVERSE:
            l.flags ^= CH_REVERSE;
            GUI_Redraw(&lim->title);
            break;
        case ROW_FAILSAFE: l.flags ^= CH_FAILSAFE_EN; break;
        case ROW_SAFETY:
            if (!(l.safetysw & 0x7F))
                return;
            l.safetysw ^= SRC_INV;
            break;
        default: return;
    }
    mp->limit_changed = 1;
    GUI_Redraw(obj);
}

void limit_input_cb(GuiObject *, int source, int, void *)
{
    uint8_t changed = 0;
    const unsigned src = INPUT_SelectInput(mp->limit.safetysw, static_cast<unsigned>(source), &changed);
    if (changed) {
        mp->limit.safetysw = static_cast<uint8_t>(src);
        mp->limit_changed = 1;
        update_safety_row();
    }
}

void limits_close(GuiObject *, void *data)
{
    MIXER_SetLimit(mp->channel, PAGE_CmdValue(data) ? &mp->limit : &mp->saved_limit);
    mp->limit_changed = 0;
    MIXPAGE_ShowList();
}
}  // namespace

// ---- Names ---------------------------------------------------------------------------

const char *MIXPAGE_ChannelText(unsigned ch)
{
    static char str[SOURCE_NAME_SIZE];
    return channel_text(str, ch, -1);
}

const char *MIXPAGE_ChannelNameCB(GuiObject *, const void *data)
{
    static char str[SOURCE_NAME_SIZE];
    return INPUT_SourceName(str, from_data(data) + INP_CH1);
}

const char *MIXPAGE_ChanNameProtoCB(GuiObject *, const void *data)
{
    return MIXPAGE_ChannelText(from_data(data));
}

// ---- Page ------------------------------------------------------------------------------

void MIXPAGE_ShowList()
{
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    mp->view = MixerView::List;
    if (mp->top_channel > max_top())
        mp->top_channel = static_cast<uint8_t>(max_top());
    PAGE_ShowHeader(PAGE_GetName(PAGEID_MIXER));
    GUI_CreateIcon(&gui->chan_icon, 192, 0, PAGE_Icon(PAGE_ICON_CHANNELS), open_monitor, nullptr);
    GUI_CreateIcon(&gui->order_icon, 224, 0, PAGE_Icon(PAGE_ICON_ORDER), open_reorder, nullptr);
    GUI_CreateScrollbar(&gui->scroll, 304, 32, 208, static_cast<uint8_t>(max_top() + 1), nullptr, scroll_cb, nullptr);
    GUI_SetScrollbar(&gui->scroll, mp->top_channel);
    build_rows();
}

void PAGE_MixerInit(int page)
{
    mp->top_channel = static_cast<uint8_t>(page < 0 ? 0 : page);
    mp->limit_changed = 0;
    MIXPAGE_ShowList();
}

void PAGE_MixerEvent()
{
    switch (mp->view) {
        case MixerView::Monitor: PAGE_ChantestEvent(); return;
        case MixerView::Limits:
            if (mp->limit_changed) {
                MIXER_SetLimit(mp->channel, &mp->limit);
                mp->limit_changed = 0;
            }
            return;
        case MixerView::Setup:
            if (MIXER_GetCachedInputs(mp->raw, 100))
                MIXPAGE_RedrawGraphs();
            return;
        default: return;
    }
}

void PAGE_MixerExit() {}

void MIXPAGE_EditLimits(unsigned ch)
{
    if (ch >= NUM_OUT_CHANNELS)
        return;
    mp->channel = static_cast<uint8_t>(ch);
    MIXER_GetLimit(ch, &mp->limit);
    mp->saved_limit = mp->limit;
    mp->limit_changed = 0;
    mp->view = MixerView::Limits;
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
    GUI_CreateLabel(&lim->title, 8, 10, limit_title_cb, &TITLE_FONT, nullptr);
    PAGE_CreateCancelButton(160, 4, limits_close);
    PAGE_CreateOkButton(264, 4, limits_close);
    for (unsigned row = 0; row < MIXER_LIMIT_ROWS; row++) {
        const uint16_t y = static_cast<uint16_t>(40 + 20 * row);
        GUI_CreateLabel(&lim->label[row], 8, y, limit_label_cb, &DEFAULT_FONT, as_data(row));
        const bool pressable = row == ROW_REVERSE || row == ROW_FAILSAFE || row == ROW_SAFETY;
        if (row == ROW_SAFETY)
            GUI_CreateTextSource(&lim->value[row], 128, y, TEXTSELECT_96, limit_press_cb, limit_value_cb,
                                 limit_input_cb, as_data(row));
        else
            GUI_CreateTextSelect(&lim->value[row], 128, y, TEXTSELECT_96, pressable ? limit_press_cb : nullptr,
                                 limit_value_cb, as_data(row));
    }
    update_safety_row();
}

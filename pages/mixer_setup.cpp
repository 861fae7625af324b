// The mix setup editor of page 1: ten working lines of one channel, laid
// out by the channel's template (Simple, Expo&DR, Complex), with graphs of
// each line's response that follow the sticks.  Ok stores the template and
// the lines through the mixer; Cancel drops them.
#include <cstring>

#include "common/common.h"
#include "common/curves.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "config/display.h"
#include "pages/mixer_page.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/reorder_list.h"

namespace {
// These widgets share a union with the channel list, the limits page and the curve editor, so
// their contents mean something only while this editor is built.
MixerSetupObjs *const gui = &gui_objs.u.mixer.setup;
MixerPageMem *const mp = &pagemem.mixer;

// Widget callbacks carry a void pointer; a small number travels in the pointer value itself, so
// there is nothing to allocate or free.
void *as_data(unsigned v)
{
    return reinterpret_cast<void *>(static_cast<uintptr_t>(v));
}
unsigned from_data(const void *data)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data));
}

// Shared by the text callbacks below: a returned text holds only until the next of them writes
// here.
char text_buf[CURVE_NAME_SIZE];

// The mask drops the inversion bit, so a line without a source counts as unused even when that bit
// is set.
bool used(const Mixer &m)
{
    return (m.src & 0x7F) != INP_NONE;
}

// Compares the whole point array whatever the type, so two curves that differ in one stored point
// count as different. MIXPAGE_ChangeTemplate uses this to find out which rates are linked.
bool same_curve(const Curve &a, const Curve &b)
{
    return a.type == b.type && a.smooth == b.smooth && memcmp(a.points, b.points, sizeof(a.points)) == 0;
}

Mixer &current()
{
    return mp->mixer[mp->cur_template == MIXERTEMPLATE_COMPLEX ? mp->cur_mixer : 0];
}

// ---- Line normalisation ---------------------------------------------------------------

void sync_mixers()
{
    // Forces the working lines into the shape the template allows and derives num_mixers from
    // them. It runs before a layout is built, after each edit and before Ok stores the lines, so
    // the code after it can rely on that shape.
    Mixer *m = mp->mixer;
    switch (mp->cur_template) {
        case MIXERTEMPLATE_SIMPLE:
            mp->num_mixers = 1;
            m[0].sw = 0;
            m[0].muxtype = MUX_REPLACE;
            break;
        case MIXERTEMPLATE_EXPO_DR: {
            m[0].sw = 0;
            m[0].offset = 0;
            m[0].muxtype = MUX_REPLACE;
            unsigned n = 1;
            for (unsigned k = 1; k < 3; k++) {
                if (!m[k].sw) {
                    // Only the source is cleared. The rate's scale and curve stay in the working
                    // line and reappear once a switch is chosen again.
                    m[k].src = INP_NONE;
                    continue;
                }
                // A rate takes source, destination and trim from the high rate. The equal source
                // is also what shown_lines looks for to recognise a rate when the channel is
                // opened again.
                m[k].src = m[0].src;
                m[k].dest = m[0].dest;
                m[k].offset = 0;
                m[k].muxtype = MUX_REPLACE;
                m[k].usetrim = m[0].usetrim;
                if (mp->link_curves & (1u << (k - 1)))
                    m[k].curve = m[0].curve;
                n++;
            }
            // A count, not an index range: with only Switch2 set it is 2 while the used lines are
            // 0 and 2. That is why lines_to_store walks the columns for this template.
            mp->num_mixers = static_cast<uint8_t>(n);
            break;
        }
        case MIXERTEMPLATE_COMPLEX: mp->num_mixers = mp->num_complex_mixers; break;
        default: mp->num_mixers = 0; break;
    }
}

// ---- Graphs -------------------------------------------------------------------------------

int32_t clamp(int32_t v, int32_t limit)
{
    return v > limit ? limit : v < -limit ? -limit : v;
}

// Output of one line for input x, where 10000 stands for 100 %. With a curve result of 10000,
// scale 50 and offset 10 it gives 5000 + 1000 = 6000.
int32_t response(const Mixer &m, int32_t x)
{
    // Inversion acts on the input, before the curve, so an asymmetric curve is mirrored from left
    // to right and not turned upside down.
    const int32_t in = (m.src & SRC_INV) ? -x : x;
    const int32_t y = CURVE_Evaluate(in, &m.curve) * m.scalar / 100 + m.offset * 100;
    // Limits to 125 %, which is the vertical range of the graphs and also fits the int16_t that
    // the graph callbacks return.
    return clamp(y, 12500);
}

int16_t graph_value_cb(int16_t x, void *data)
{
    return static_cast<int16_t>(response(mp->mixer[from_data(data)], x));
}

// Supplies the marker that follows the stick. Each graph has one point, so a higher index ends the
// list, and a line without a source shows none.
bool graph_point_cb(int16_t *x, int16_t *y, uint8_t index, void *data)
{
    const Mixer &m = mp->mixer[from_data(data)];
    if (index > 0 || !used(m))
        return false;
    // The index leaves out the inversion bit because response() applies it. The clamp keeps the
    // marker inside the graph's horizontal range of 100 %.
    const int32_t v = clamp(mp->raw[m.src & 0x7F], 10000);
    *x = static_cast<int16_t>(v);
    *y = static_cast<int16_t>(response(m, v));
    return true;
}

void rebuild_editor();

// Both ways into the curve editor, the press on a curve selector and the touch on a graph, end
// here.
void edit_curve(unsigned line)
{
    // The selector's press is disabled for these types, but a touch on the graph is not, so they
    // have to be turned away here as well.
    const Curve &c = mp->mixer[line].curve;
    if (c.type == CURVE_NONE || c.type == CURVE_FIXED)
        return;
    mp->src_inverted = (mp->mixer[line].src & SRC_INV) != 0;
    // The curve editor gets a pointer into the working line itself. rebuild_editor is the way back
    // because it keeps the working lines; loading the channel again would drop the edits.
    MIXPAGE_EditCurves(&mp->mixer[line].curve, rebuild_editor);
}

bool graph_touch_cb(int16_t, int16_t, void *data)
{
    edit_curve(from_data(data));
    return false;
}

// Value of the Complex output bar: the mixer's calculation repeated on a copy of the inputs, with
// the working lines taking the place of the stored ones.
int32_t output_cb(void *)
{
    int32_t values[NUM_SOURCES + 1];
    memcpy(values, mp->raw, sizeof(values));
    for (const Mixer &m : Model.mixers) {
        // The first line without a source ends the stored list.
        if (!used(m))
            break;
        // The channel's stored lines are passed over, since its working lines are applied after
        // this loop.
        if (m.dest == mp->channel)
            continue;
        // The mixer call takes a line it may write to, so it gets a copy and the model stays as it
        // is.
        Mixer line = m;
        MIXER_ApplyMixer(&line, values, nullptr);
    }
    for (unsigned i = 0; i < mp->num_mixers; i++) {
        Mixer line = mp->mixer[i];
        // Sets the destination on the copy, so the result lands in the slot that the limits step
        // reads.
        line.dest = mp->channel;
        MIXER_ApplyMixer(&line, values, nullptr);
    }
    // Only output channels have limits; the virtual channels 16-25 pass a null pointer.
    const Limit *limit = mp->channel < NUM_OUT_CHANNELS ? &mp->limit : nullptr;
    return clamp(MIXER_ApplyLimits(mp->channel, limit, values, nullptr, APPLY_ALL), 10000);
}

GuiObject *create_graph(unsigned i, uint16_t x, uint16_t y, uint16_t w, uint16_t h, unsigned line)
{
    // The ranges match the clamps: 100 % across as in graph_point_cb, 125 % up and down as in
    // response(). The line number travels as data to all three callbacks.
    return GUI_CreateXYGraph(&gui->graph[i], x, y, w, h, -10000, -12500, 10000, 12500, 0, 2500, graph_value_cb,
                             graph_point_cb, graph_touch_cb, as_data(line));
}

// ---- Selectors ------------------------------------------------------------------------------

void redraw_line_widgets();

// data: the working line.  The source selector is shown "None" and its arrows
// are off while the curve is "Fixed" (Expo&DR: every used rate's curve).
bool source_fixed()
{
    if (mp->cur_template != MIXERTEMPLATE_EXPO_DR)
        return current().curve.type == CURVE_FIXED;
    // A rate without a switch is not in use, so its curve has no say. One used rate with another
    // curve type is enough to keep the source selectable.
    for (unsigned k = 0; k < 3; k++)
        if ((k == 0 || mp->mixer[k].sw) && mp->mixer[k].curve.type != CURVE_FIXED)
            return false;
    return true;
}

void update_states();

void after_change()
{
    // The order matters: the states and the graphs read fields that the sync derives, such as the
    // source of a rate whose switch has just been set.
    sync_mixers();
    update_states();
    redraw_line_widgets();
}

// Steps (dir) or takes the moved input (source) into a source field of a
// line, marking the change.
void step_source(uint8_t &field, int8_t dir)
{
    uint8_t changed = 0;
    const unsigned src = INPUT_SelectSource(field, dir, &changed);
    // The follow-up work runs only on a real change, so a step that leaves the source as it was
    // costs no redraw.
    if (changed) {
        field = static_cast<uint8_t>(src);
        after_change();
    }
}
void take_input(uint8_t &field, int source)
{
    uint8_t changed = 0;
    const unsigned src = INPUT_SelectInput(field, static_cast<unsigned>(source), &changed);
    if (changed) {
        field = static_cast<uint8_t>(src);
        after_change();
    }
}

const char *source_cb(GuiObject *, int8_t dir, void *)
{
    Mixer &m = current();
    // Tested before the step, so the arrows cannot alter a source that is displayed as "None".
    if (source_fixed())
        return _tr("None");
    if (dir)
        step_source(m.src, dir);
    return INPUT_SourceName(text_buf, m.src);
}

void source_press_cb(GuiObject *obj, void *)
{
    Mixer &m = current();
    // Without this test a press could set the inversion bit on an empty source.
    if (source_fixed() || !used(m))
        return;
    // Flips the inversion bit and keeps the source number. In Expo&DR the sync in after_change
    // carries the new source to the other rates.
    m.src ^= SRC_INV;
    after_change();
    GUI_Redraw(obj);
}

void source_input_cb(GuiObject *, int source, int, void *)
{
    Mixer &m = current();
    if (!source_fixed())
        take_input(m.src, source);
}

// data: the line a widget edits (Complex: the current line, data 0).
Mixer &data_line(void *data)
{
    // The Complex widgets are built with null data, which this ignores, so one set of widgets
    // serves whichever line is current.
    return mp->cur_template == MIXERTEMPLATE_COMPLEX ? current() : mp->mixer[from_data(data)];
}

const char *switch_cb(GuiObject *, int8_t dir, void *data)
{
    Mixer &m = data_line(data);
    if (dir)
        step_source(m.sw, dir);
    return INPUT_SourceName(text_buf, m.sw);
}

void switch_input_cb(GuiObject *, int source, int, void *data)
{
    take_input(data_line(data).sw, source);
}

const char *curve_cb(GuiObject *obj, int8_t dir, void *data)
{
    Mixer &m = data_line(data);
    // The type can be stepped only on a line with a source. With dir 0 the call just returns the
    // name.
    if (dir && used(m)) {
        uint8_t changed = 0;
        const unsigned t = GUI_TextSelectHelper(m.curve.type, 0, CURVE_LAST - 1, dir, 1, 1, &changed);
        if (changed) {
            m.curve.type = t;
            // Types from CURVE_MIN_MAX on open the curve editor when pressed, so the press has to
            // follow the type; update_states applies the same rule.
            GUI_TextSelectEnablePress(static_cast<GuiTextSelect *>(obj), t >= CURVE_MIN_MAX);
            after_change();
        }
    }
    return CURVE_GetName(text_buf, &m.curve);
}

void curve_press_cb(GuiObject *, void *data)
{
    // edit_curve needs a line number, so this repeats the choice that data_line makes for a
    // reference.
    const unsigned line = mp->cur_template == MIXERTEMPLATE_COMPLEX ? mp->cur_mixer : from_data(data);
    edit_curve(line);
}

// A line's scale or offset, -125..125 %.
const char *step_percent(int8_t *field, int8_t dir)
{
    // The limits of 125 lie within int8_t, so the cast loses nothing.
    uint8_t changed = 0;
    *field = static_cast<int8_t>(GUI_TextSelectHelper(*field, -125, 125, dir, 1, 5, &changed));
    if (changed)
        after_change();
    tfp_snprintf(text_buf, sizeof(text_buf), "%d", *field);
    return text_buf;
}

const char *scale_cb(GuiObject *, int8_t dir, void *data)
{
    return step_percent(&data_line(data).scalar, dir);
}

const char *offset_cb(GuiObject *, int8_t dir, void *data)
{
    return step_percent(&data_line(data).offset, dir);
}

// Indexed by muxtype, so the order must follow the MUX_ values. The array has MUX_LAST entries,
// and a new mux type without a text here would leave a null pointer at the end.
constexpr const char *MUX_LABELS[MUX_LAST] = {_tr_noop("replace"), _tr_noop("mult"),  _tr_noop("add"), _tr_noop("max"),
                                              _tr_noop("min"),     _tr_noop("delay"), _tr_noop("beep")};

const char *mux_cb(GuiObject *, int8_t dir, void *)
{
    Mixer &m = current();
    uint8_t changed = 0;
    m.muxtype = static_cast<uint8_t>(GUI_TextSelectHelper(m.muxtype, 0, MUX_LAST - 1, dir, 1, 1, &changed)) & 0x0F;
    if (changed)
        after_change();
    // A stored type beyond the list is displayed as "replace" instead of reading past the table.
    return _tr(MUX_LABELS[m.muxtype < MUX_LAST ? m.muxtype : 0]);
}

const char *count_cb(GuiObject *, int8_t dir, void *)
{
    uint8_t changed = 0;
    const unsigned n =
        GUI_TextSelectHelper(mp->num_complex_mixers, mp->cur_mixer + 1, MIXER_EDIT_LINES, dir, 1, 1, &changed);
    if (changed) {
        // Lines cut off earlier keep their contents, so going from 5 to 4 and back to 5 brings the
        // fifth one back. Only those without a source are given one.
        for (unsigned i = mp->num_complex_mixers; i < n; i++)
            if (!used(mp->mixer[i]))
                mp->mixer[i].src = INP_AILERON;  // stored lines need a source
        mp->num_complex_mixers = static_cast<uint8_t>(n);
        after_change();
        GUI_Redraw(&gui->line);
    }
    tfp_snprintf(text_buf, sizeof(text_buf), "%d", mp->num_complex_mixers);
    return text_buf;
}

const char *line_cb(GuiObject *, int8_t dir, void *)
{
    uint8_t changed = 0;
    // The selector counts from 1 and cur_mixer from 0, hence the +1 here and the -1 when storing.
    const unsigned n = GUI_TextSelectHelper(mp->cur_mixer + 1, 1, mp->num_complex_mixers, dir, 1, 1, &changed);
    if (changed) {
        mp->cur_mixer = static_cast<uint8_t>(n - 1);
        // No line changed, so no sync is needed. The redraw after it also points the graph at the
        // new line.
        update_states();
        redraw_line_widgets();
        // The smallest count allowed depends on the current line, so that selector has to be
        // refreshed too.
        GUI_Redraw(&gui->count);
    }
    tfp_snprintf(text_buf, sizeof(text_buf), "%d", mp->cur_mixer + 1);
    return text_buf;
}

// ---- The reorder list of the Complex lines -------------------------------------------------

const char *line_entry_cb(uint8_t entry)
{
    // Entries are line numbers counted from 1; 0 marks an empty place and REORDER_NEW a line to be
    // added.
    if (entry == REORDER_NEW)
        return _tr("New");
    if (entry == 0)
        return "";
    tfp_snprintf(text_buf, sizeof(text_buf), "%s %d", _tr("Mixer"), entry);
    return text_buf;
}

void reorder_return(uint8_t *list)
{
    // A null list leaves the lines as they were, and only the editor is rebuilt.
    if (list) {
        // The new order is gathered in a separate array, because writing in place would overwrite
        // lines that later entries still refer to.
        Mixer lines[MIXER_EDIT_LINES];
        memset(lines, 0, sizeof(lines));
        unsigned count = 0;
        int cur = -1;
        for (; count < MIXER_EDIT_LINES && list[count]; count++) {
            const uint8_t e = list[count];
            if (e == REORDER_NEW) {
                lines[count].src = INP_AILERON;
                lines[count].dest = mp->channel;
            } else {
                lines[count] = mp->mixer[e - 1];
                // Lets the display follow the line it was showing to its new place. If that entry
                // occurs twice, the later place wins.
                if (e - 1 == mp->cur_mixer)
                    cur = static_cast<int>(count);
            }
        }
        // Complex has at least one line to show, so an emptied list still counts as one.
        if (count == 0)
            count = 1;
        // The line on display was removed: stay at the same position, or go to the last line if
        // the list is now shorter. With cur_mixer at 4 and three lines left this gives 2.
        if (cur < 0)
            cur = mp->cur_mixer < count ? mp->cur_mixer : static_cast<int>(count - 1);
        for (unsigned i = count; i < MIXER_EDIT_LINES; i++) {
            // Lines past the new count return to their initial values without a source, so raising
            // the count later does not bring back removed ones.
            MIXER_InitMixer(&lines[i], mp->channel);
            lines[i].src = INP_NONE;
        }
        memcpy(mp->mixer, lines, sizeof(lines));
        mp->num_complex_mixers = static_cast<uint8_t>(count);
        mp->cur_mixer = static_cast<uint8_t>(cur);
    }
    rebuild_editor();
}

void line_press_cb(GuiObject *, void *)
{
    // The order buffer passed below lives in the page memory and not on the stack, as the list is
    // still in use after this callback has returned.
    mp->view = MixerView::Reorder;
    PAGE_ShowReorderList(mp->order, mp->num_complex_mixers, mp->cur_mixer, MIXER_EDIT_LINES, line_entry_cb,
                         reorder_return);
}

// ---- Buttons ---------------------------------------------------------------------------------

const char *rate_text_cb(GuiObject *, void *data)
{
    return _tr(from_data(data) == 1 ? "Mid-Rate" : "Low-Rate");
}

void rate_press_cb(GuiObject *, void *data)
{
    // Data 1 flips bit 0 and data 2 flips bit 1. Linking overwrites the rate's own curve in the
    // following sync; unlinking leaves that copy as the starting point for editing.
    mp->link_curves ^= static_cast<uint8_t>(1u << (from_data(data) - 1));
    after_change();
}

const char *trim_text_cb(GuiObject *, void *)
{
    return _tr(current().usetrim ? "Trim" : "No Trim");
}

void trim_press_cb(GuiObject *obj, void *)
{
    Mixer &m = current();
    m.usetrim = !m.usetrim;
    after_change();
    GUI_Redraw(obj);
}

// ---- Layouts -----------------------------------------------------------------------------------

bool live(const GuiObject &obj)
{
    // A layout creates only some of the widgets in the struct. This flag tells which exist, and
    // helpers that serve several layouts must test it before they touch one.
    return obj.flags & OBJF_LIVE;
}

void redraw(GuiObject &obj)
{
    if (live(obj))
        GUI_Redraw(&obj);
}

void redraw_line_widgets()
{
    // One list covers all templates, and redraw() passes over what the current layout did not
    // create. linked[0] is missing because the high rate has nothing to link to.
    for (GuiObject *obj : {static_cast<GuiObject *>(&gui->src), static_cast<GuiObject *>(&gui->sw[0]),
                           static_cast<GuiObject *>(&gui->sw[1]), static_cast<GuiObject *>(&gui->curve[0]),
                           static_cast<GuiObject *>(&gui->curve[1]), static_cast<GuiObject *>(&gui->curve[2]),
                           static_cast<GuiObject *>(&gui->scale[0]), static_cast<GuiObject *>(&gui->scale[1]),
                           static_cast<GuiObject *>(&gui->scale[2]), static_cast<GuiObject *>(&gui->offset),
                           static_cast<GuiObject *>(&gui->mux), static_cast<GuiObject *>(&gui->trim),
                           static_cast<GuiObject *>(&gui->line), static_cast<GuiObject *>(&gui->linked[1]),
                           static_cast<GuiObject *>(&gui->linked[2])})
        redraw(*obj);
    MIXPAGE_RedrawGraphs();
}

void set_hidden(GuiObject &obj, bool hidden)
{
    if (live(obj))
        GUI_SetHidden(&obj, hidden);
}

// Enabled and visible states that follow the working lines.
void update_states()
{
    // Arrows and press go off together while the source has no effect, matching source_cb, which
    // then shows "None".
    if (live(gui->src)) {
        GUI_TextSelectEnable(&gui->src, !source_fixed());
        GUI_TextSelectEnablePress(&gui->src, !source_fixed());
    }
    if (mp->cur_template == MIXERTEMPLATE_EXPO_DR) {
        for (unsigned k = 0; k < 3; k++) {
            // The high rate is in use at all times, the other two only while their switch is set.
            const bool on = k == 0 || mp->mixer[k].sw;
            const bool linked = k > 0 && (mp->link_curves & (1u << (k - 1)));
            if (k > 0)
                set_hidden(gui->rate[k - 1], !on);
            set_hidden(gui->curve[k], !on || linked);
            if (k > 0)
                set_hidden(gui->linked[k], !on || !linked);
            set_hidden(gui->scale[k], !on);
            set_hidden(gui->graph[k], !on);
            if (live(gui->curve[k])) {
                GUI_TextSelectEnable(&gui->curve[k], used(mp->mixer[k]) || k > 0);
                GUI_TextSelectEnablePress(&gui->curve[k], mp->mixer[k].curve.type >= CURVE_MIN_MAX);
            }
        }
        // What follows is for the templates that show a single line.
        return;
    }
    if (live(gui->curve[0])) {
        GUI_TextSelectEnable(&gui->curve[0], used(current()));
        GUI_TextSelectEnablePress(&gui->curve[0], current().curve.type >= CURVE_MIN_MAX);
    }
    // The trim button appears only for a source that has a trim. Hiding it leaves usetrim at its
    // value.
    if (live(gui->trim))
        set_hidden(gui->trim, !MIXER_SourceHasTrim(current().src & 0x7F));
}

void label(unsigned i, uint16_t x, uint16_t y, const char *text, const LabelStyle *style = &DEFAULT_FONT)
{
    GUI_CreateLabel(&gui->label[i], x, y, nullptr, style, text);
}

void layout_simple()
{
    label(0, 4, 64, _tr("Src"));
    GUI_CreateTextSource(&gui->src, 56, 60, TEXTSELECT_96, source_press_cb, source_cb, source_input_cb, nullptr);
    label(1, 4, 104, _tr("Curve"));
    GUI_CreateTextSelect(&gui->curve[0], 56, 100, TEXTSELECT_96, curve_press_cb, curve_cb, as_data(0));
    label(2, 4, 144, _tr("Scale"));
    GUI_CreateTextSelect(&gui->scale[0], 56, 140, TEXTSELECT_96, nullptr, scale_cb, as_data(0));
    label(3, 4, 184, _tr("Offset"));
    GUI_CreateTextSelect(&gui->offset, 56, 180, TEXTSELECT_96, nullptr, offset_cb, as_data(0));
    create_graph(0, 176, 55, 120, 150, 0);
}

void layout_expo()
{
    // One column per rate: column k edits working line k. The switch widgets start at column 1,
    // hence the k + 1 in their position and data.
    constexpr uint16_t COL[3] = {4, 112, 216};
    label(0, COL[0], 32, _tr("Src"), &NARROW_FONT);
    label(1, COL[1], 32, _tr("Switch1"), &NARROW_FONT);
    label(2, COL[2], 32, _tr("Switch2"), &NARROW_FONT);
    GUI_CreateTextSource(&gui->src, COL[0], 48, TEXTSELECT_96, source_press_cb, source_cb, source_input_cb, nullptr);
    for (unsigned k = 0; k < 2; k++)
        GUI_CreateTextSource(&gui->sw[k], COL[k + 1], 48, TEXTSELECT_96, nullptr, switch_cb, switch_input_cb,
                             as_data(k + 1));
    GUI_CreateLabelBox(&gui->high_rate, COL[0], 72, 96, 16, &DEFAULT_FONT, nullptr, nullptr, _tr("High-Rate"));
    for (unsigned k = 0; k < 2; k++)
        GUI_CreateButton(&gui->rate[k], COL[k + 1], 72, BUTTON_96x16, rate_text_cb, rate_press_cb, as_data(k + 1));
    for (unsigned k = 0; k < 3; k++) {
        // Selector and label are both created here, on top of each other; update_states then
        // decides which one is seen.
        GUI_CreateTextSelect(&gui->curve[k], COL[k], 96, TEXTSELECT_96, curve_press_cb, curve_cb, as_data(k));
        if (k > 0)
            GUI_CreateLabelBox(&gui->linked[k], COL[k], 96, 96, 18, &DEFAULT_FONT, nullptr, nullptr, _tr("Linked"));
    }
    label(3, COL[0], 124, _tr("Scale"));
    GUI_CreateTextSelect(&gui->scale[0], 36, 120, TEXTSELECT_64, nullptr, scale_cb, as_data(0));
    for (unsigned k = 1; k < 3; k++)
        GUI_CreateTextSelect(&gui->scale[k], COL[k], 120, TEXTSELECT_96, nullptr, scale_cb, as_data(k));
    create_graph(0, 14, 140, 77, 96, 0);
    create_graph(1, 122, 140, 77, 96, 1);
    create_graph(2, 226, 140, 77, 96, 2);
}

void layout_complex()
{
    label(0, 4, 44, _tr("Mixers"));
    GUI_CreateTextSelect(&gui->count, 56, 40, TEXTSELECT_96, nullptr, count_cb, nullptr);
    label(1, 164, 44, _tr("Page"));
    GUI_CreateTextSelect(&gui->line, 216, 40, TEXTSELECT_96, line_press_cb, line_cb, nullptr);
    label(2, 4, 68, _tr("Switch"));
    GUI_CreateTextSource(&gui->sw[0], 56, 64, TEXTSELECT_96, nullptr, switch_cb, switch_input_cb, nullptr);
    label(3, 164, 68, _tr("Mux"));
    GUI_CreateTextSelect(&gui->mux, 216, 64, TEXTSELECT_96, nullptr, mux_cb, nullptr);
    label(4, 4, 102, _tr("Src"));
    GUI_CreateTextSource(&gui->src, 56, 98, TEXTSELECT_96, source_press_cb, source_cb, source_input_cb, nullptr);
    label(5, 4, 126, _tr("Curve"));
    GUI_CreateTextSelect(&gui->curve[0], 56, 122, TEXTSELECT_96, curve_press_cb, curve_cb, nullptr);
    label(6, 4, 160, _tr("Scale"));
    GUI_CreateTextSelect(&gui->scale[0], 56, 156, TEXTSELECT_96, nullptr, scale_cb, nullptr);
    label(7, 4, 184, _tr("Offset"));
    GUI_CreateTextSelect(&gui->offset, 56, 180, TEXTSELECT_96, nullptr, offset_cb, nullptr);
    // The bar's range equals the clamp at the end of output_cb.
    GUI_CreateBarGraph(&gui->output, 164, 86, 10, 150, -10000, 10000, BAR_VERTICAL, output_cb, nullptr);
    GUI_CreateXYGraph(&gui->graph[0], 192, 86, 120, 150, -10000, -12500, 10000, 12500, 0, 2500, graph_value_cb,
                      graph_point_cb, graph_touch_cb, as_data(0));
    GUI_CreateButton(&gui->trim, 56, 214, BUTTON_96x16, trim_text_cb, trim_press_cb, nullptr);
}

// The Complex graph shows the current line.
void point_graph_at_current()
{
    // In the other templates each graph belongs to a fixed line. Changing the data here moves the
    // curve, the marker and the touch action together, as all three read it.
    if (mp->cur_template == MIXERTEMPLATE_COMPLEX && live(gui->graph[0]))
        gui->graph[0].data = as_data(mp->cur_mixer);
}

void build_layout()
{
    // The sync comes first because the template may have just changed. The two calls at the end
    // come last because they skip widgets that do not exist yet.
    sync_mixers();
    switch (mp->cur_template) {
        case MIXERTEMPLATE_SIMPLE: layout_simple(); break;
        case MIXERTEMPLATE_EXPO_DR: layout_expo(); break;
        case MIXERTEMPLATE_COMPLEX: layout_complex(); break;
        default: break;
    }
    point_graph_at_current();
    update_states();
}

unsigned max_template()
{
    // The cyclic templates can be chosen only on a helicopter; for other models the list ends at
    // Complex.
    return Model.type == MODELTYPE_HELI ? MIXERTEMPLATE_CYC3 : MIXERTEMPLATE_COMPLEX;
}

const char *template_cb(GuiObject *, int8_t dir, void *)
{
    uint8_t changed = 0;
    const unsigned t = GUI_TextSelectHelper(mp->cur_template, 0, max_template(), dir, 1, 1, &changed);
    if (changed) {
        mp->cur_template = static_cast<uint8_t>(t);
        if (mp->cur_mixer >= mp->num_complex_mixers)
            mp->cur_mixer = 0;
        // Removes what was created after the template selector, so the selector survives its own
        // callback along with the title and the buttons. This depends on rebuild_editor creating
        // it last, just before the layout.
        if (GuiObject *first = gui->tmpl.next)
            GUI_RemoveHierObjects(first);
        build_layout();
    }
    return MIXER_TemplateName(mp->cur_template);
}

// The lines Ok stores: the working lines the template uses (Expo&DR: the
// high rate and each rate whose switch is set, in column order), then the
// channel's lines the editor did not show, unchanged and in their order.
unsigned lines_to_store(Mixer *out)
{
    // The caller's array must have room for NUM_MIXERS lines.
    unsigned n = 0;
    if (mp->cur_template == MIXERTEMPLATE_EXPO_DR) {
        out[n++] = mp->mixer[0];
        for (unsigned k = 1; k < 3; k++)
            if (mp->mixer[k].sw)
                out[n++] = mp->mixer[k];
    } else {
        for (; n < mp->num_mixers; n++)
            out[n] = mp->mixer[n];
    }
    if (mp->cur_template != MIXERTEMPLATE_SIMPLE && mp->cur_template != MIXERTEMPLATE_EXPO_DR &&
        mp->cur_template != MIXERTEMPLATE_COMPLEX)
        return n;  // a channel without lines keeps none
    // Read from the model again, since the working copy does not hold the lines that were not
    // shown.
    Mixer all[NUM_MIXERS];
    const unsigned total = MIXER_GetMixers(mp->channel, all, NUM_MIXERS);
    for (unsigned i = mp->kept_from; i < total && n < static_cast<unsigned>(NUM_MIXERS); i++)
        out[n++] = all[i];
    return n;
}

void setup_close(GuiObject *, void *data)
{
    // Edits touch only the working copies, so Cancel needs no undo and goes straight to the list.
    if (PAGE_CmdValue(data)) {
        sync_mixers();
        Mixer lines[NUM_MIXERS];
        const unsigned n = lines_to_store(lines);
        // Remembered so that the template can be put back if the mixer refuses the lines.
        const unsigned old = MIXER_GetTemplate(mp->channel);
        MIXER_SetLimit(mp->channel, &mp->limit);
        MIXER_SetTemplate(mp->channel, mp->cur_template);
        // With n at 0 nothing in the local array has been filled in, so the initialised working
        // lines are passed instead.
        if (!MIXER_SetMixers(n ? lines : mp->mixer, n)) {
            MIXER_SetTemplate(mp->channel, old);
            printf("Mixer: no room for %u more mix lines; channel %u unchanged\n", n, mp->channel + 1u);
        }
    }
    MIXPAGE_ShowList();
}

const char *chan_label_cb(GuiObject *, const void *)
{
    return MIXPAGE_ChannelText(mp->channel);
}

// How many of the channel's first lines (read of them) the editor of its
// stored template shows: Simple the first; Expo&DR the first and the rates
// after it (a line with a switch and the first line's source); Complex all
// it holds.  The others are kept as they are when Ok stores the channel.
unsigned shown_lines(unsigned read)
{
    switch (mp->cur_template) {
        case MIXERTEMPLATE_SIMPLE: return read < 1 ? read : 1;
        case MIXERTEMPLATE_EXPO_DR: {
            unsigned n = read < 1 ? read : 1;
            // A line without a switch or with another source ends the run. Of four stored lines
            // whose second and third qualify, three are shown and the fourth is kept. The
            // comparison includes the inversion bit.
            while (n > 0 && n < 3 && n < read && mp->mixer[n].sw && mp->mixer[n].src == mp->mixer[0].src)
                n++;
            return n;
        }
        case MIXERTEMPLATE_COMPLEX: return read;
        default: return 0;
    }
}

// Builds the page from the working copy alone, without reading the channel from the model. That is
// why it also serves as the return from the curve editor and the reorder list.
void rebuild_editor()
{
    mp->view = MixerView::Setup;
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
    GUI_CreateLabel(&gui->chan, 4, 10, chan_label_cb, &DEFAULT_FONT, nullptr);
    PAGE_CreateCancelButton(160, 4, setup_close);
    PAGE_CreateOkButton(264, 4, setup_close);
    // Must stay the last widget before build_layout, because template_cb removes everything after
    // it.
    GUI_CreateTextSelect(&gui->tmpl, 56, 8, TEXTSELECT_96, nullptr, template_cb, nullptr);
    build_layout();
}
}  // namespace

void MIXPAGE_RedrawGraphs()
{
    // Done before the redraw, so the graph does not draw the line shown before.
    point_graph_at_current();
    for (GuiXYGraph &g : gui->graph)
        redraw(g);
    redraw(gui->output);
}

void MIXPAGE_ChangeTemplate(unsigned ch)
{
    if (ch >= NUM_CHANNELS)
        return;
    mp->channel = static_cast<uint8_t>(ch);
    mp->cur_template = static_cast<uint8_t>(MIXER_GetTemplate(ch));
    // A stored template that this model type does not offer, such as a cyclic one on a model that
    // is no helicopter, is shown as none.
    if (mp->cur_template > max_template())
        mp->cur_template = MIXERTEMPLATE_NONE;
    MIXER_GetLimit(ch, &mp->limit);
    memset(mp->mixer, 0, sizeof(mp->mixer));
    // All ten lines get initial values first; the read below then fills only as many as the
    // channel has.
    for (Mixer &m : mp->mixer) {
        MIXER_InitMixer(&m, ch);
        m.src = INP_NONE;
    }
    const unsigned read = MIXER_GetMixers(ch, mp->mixer, MIXER_EDIT_LINES);
    const unsigned n = shown_lines(read);
    // Lines the template does not show are cleared, or they would turn up as extra rates or
    // Complex lines. kept_from remembers where they begin, for lines_to_store.
    for (unsigned i = n; i < read; i++) {
        MIXER_InitMixer(&mp->mixer[i], ch);
        mp->mixer[i].src = INP_NONE;
    }
    mp->kept_from = static_cast<uint8_t>(n);
    mp->num_mixers = static_cast<uint8_t>(n);
    // Complex needs a line to show even when the channel has none stored.
    mp->num_complex_mixers = static_cast<uint8_t>(n ? n : 1);
    mp->cur_mixer = 0;
    // Both rates start linked, so a rate added later begins with the high rate's curve. Stored
    // rates with a different curve are unlinked here, before rebuild_editor, as its sync would
    // otherwise overwrite them. If only the third line differs, the value becomes 1.
    mp->link_curves = 3;
    if (mp->cur_template == MIXERTEMPLATE_EXPO_DR && n > 1) {
        if (!same_curve(mp->mixer[1].curve, mp->mixer[0].curve))
            mp->link_curves &= ~1u;
        if (n > 2 && !same_curve(mp->mixer[2].curve, mp->mixer[0].curve))
            mp->link_curves &= ~2u;
    }
    // The graphs and the bar read this snapshot, so it has to be filled before they are created.
    memcpy(mp->raw, MIXER_GetInputs(), sizeof(mp->raw));
    rebuild_editor();
}

// The curve editor of page 1: a working copy of one mix line's curve, its
// type, smoothing, points or sides and values, and a graph that takes
// touches.  Ok writes the copy back into the line; both Ok and Cancel
// return through the caller's callback.
#include <cstring>

#include "common/common.h"
#include "common/curves.h"
#include "config/display.h"
#include "pages/mixer_page.h"
#include "pages/page_storage.h"
#include "pages/pages.h"

namespace {
MixerCurveObjs *const gui = &gui_objs.u.mixer.curve;
MixerPageMem *const mp = &pagemem.mixer;

// Shared by the name, point and value callbacks below, so a returned text holds only until the
// next of them runs.
char text_buf[CURVE_NAME_SIZE];

Curve &curve()
{
    return mp->edit_curve;
}

// Relies on the enum order: the point curves must stay the last types, from CURVE_3POINT on.
bool is_point_curve(unsigned type)
{
    return type >= CURVE_3POINT;
}

bool is_two_sided(unsigned type)
{
    return type == CURVE_EXPO || type == CURVE_DEADBAND;
}

// The point the value selector and touches change (both sides: index 0).
int8_t *edited_point()
{
    // An edit_point of -1 means both sides at once; set_edited then copies the value to index 1 as
    // well.
    return &curve().points[mp->edit_point < 0 ? 0 : mp->edit_point];
}

// Limits v to the range of the curve type before storing it. A deadband uses the int8_t as an
// unsigned byte: 200 is stored as -56 and must be read back through uint8_t to give 200 again.
// Other types hold -100 to 100.
void set_edited(int v)
{
    if (curve().type == CURVE_DEADBAND)
        v = v < 0 ? 0 : v > 255 ? 255 : v;
    else
        v = v < -100 ? -100 : v > 100 ? 100 : v;
    *edited_point() = static_cast<int8_t>(v);
    if (mp->edit_point < 0)
        curve().points[1] = static_cast<int8_t>(v);
}

void build_controls();

// Redraws the controls that depend on the curve. Smooth and point are not created for every type,
// hence the OBJF_LIVE test.
void redraw_all()
{
    // The name too: an expo's name carries its value ("EXPO 30").
    for (GuiObject *obj : {static_cast<GuiObject *>(&gui->name), static_cast<GuiObject *>(&gui->smooth),
                           static_cast<GuiObject *>(&gui->point), static_cast<GuiObject *>(&gui->value),
                           static_cast<GuiObject *>(&gui->graph)})
        if (obj->flags & OBJF_LIVE)
            GUI_Redraw(obj);
}

// Steps the curve type within its own family: a point curve stays between CURVE_3POINT and
// CURVE_13POINT, another type between CURVE_MIN_MAX and CURVE_DEADBAND. The edited point and the
// controls are then fitted to the new type.
const char *name_cb(GuiObject *, int8_t dir, void *)
{
    Curve &c = curve();
    const unsigned old = c.type;
    const bool points = is_point_curve(old);
    uint8_t changed = 0;
    const unsigned t = GUI_TextSelectHelper(old, points ? CURVE_3POINT : CURVE_MIN_MAX,
                                            points ? CURVE_13POINT : CURVE_DEADBAND, dir, 1, 1, &changed);
    if (changed) {
        c.type = t;
        // Keeps the edited index inside the new curve. Going down to three points while point 13
        // (index 12) is edited selects index 2.
        const int n = static_cast<int>(CURVE_NumPoints(&c));
        if (mp->edit_point >= n)
            mp->edit_point = static_cast<int8_t>(n - 1);
        // Only two-sided types know -1; for the others it would give point_cb a position of 0.
        if (!is_two_sided(t) && mp->edit_point < 0)
            mp->edit_point = 0;
        // The side selector comes and goes only with this property, so other changes need just a
        // redraw. The controls to drop are those created after the name, which is why the name
        // must be created right before build_controls runs.
        if (is_two_sided(old) != is_two_sided(t)) {
            if (GuiObject *first = gui->name.next)
                GUI_RemoveHierObjects(first);
            build_controls();
        }
        redraw_all();
    }
    return CURVE_GetName(text_buf, &c);
}

// One selector with two uses: the side to edit for expo and deadband, the smoothing switch for
// point curves.
const char *smooth_cb(GuiObject *, int8_t dir, void *)
{
    Curve &c = curve();
    if (is_two_sided(c.type)) {
        // Pos, Neg, Symmetric
        int idx = mp->edit_point < 0 ? 2 : mp->edit_point;
        // The list position 2 stands for edit_point -1; 0 and 1 are the index of the side itself.
        uint8_t changed = 0;
        idx = GUI_TextSelectHelper(idx, 0, 2, dir, 1, 1, &changed);
        if (changed) {
            mp->edit_point = static_cast<int8_t>(idx == 2 ? -1 : idx);
            // Going symmetric overwrites the second side with the first, so that both start from
            // the same value.
            if (mp->edit_point < 0)
                c.points[1] = c.points[0];
            redraw_all();
        }
        static constexpr const char *SIDES[] = {_tr_noop("Pos"), _tr_noop("Neg"), _tr_noop("Symmetric")};
        return _tr(SIDES[idx]);
    }
    // The direction sets the state rather than toggling it: up gives Yes, down gives No, and a
    // further step the same way changes nothing.
    if (dir) {
        const unsigned s = dir > 0 ? 1 : 0;
        if (s != c.smooth) {
            c.smooth = s;
            GUI_Redraw(&gui->graph);
        }
    }
    return _tr(c.smooth ? "Yes" : "No");
}

// Shows the points from 1 while edit_point counts from 0: index 0 is shown as 1. The upper bound
// is at least 1, so the range is never empty.
const char *point_cb(GuiObject *, int8_t dir, void *)
{
    const int n = static_cast<int>(CURVE_NumPoints(&curve()));
    uint8_t changed = 0;
    const int p = GUI_TextSelectHelper(mp->edit_point + 1, 1, n > 0 ? n : 1, dir, 1, 1, &changed);
    if (changed) {
        mp->edit_point = static_cast<int8_t>(p - 1);
        redraw_all();
    }
    tfp_snprintf(text_buf, sizeof(text_buf), "%d", mp->edit_point + 1);
    return text_buf;
}

const char *value_cb(GuiObject *, int8_t dir, void *)
{
    // A deadband is kept in tenths, so a stored 255 is shown as "25.5". The cast to uint8_t undoes
    // the signed storage.
    if (curve().type == CURVE_DEADBAND) {
        const int v = static_cast<uint8_t>(*edited_point());
        uint8_t changed = 0;
        const int n = GUI_TextSelectHelper(v, 0, 255, dir, 1, 5, &changed);
        if (changed) {
            set_edited(n);
            GUI_Redraw(&gui->graph);
        }
        const int shown = static_cast<uint8_t>(*edited_point());
        tfp_snprintf(text_buf, sizeof(text_buf), "%d.%d", shown / 10, shown % 10);
        return text_buf;
    }
    // PAGEMIXER_SetNumberCB writes straight into the point and reports no change, so the old value
    // is compared. The second store through set_edited is what carries a symmetric edit over to
    // the other side.
    const int8_t before = *edited_point();
    const char *text = PAGEMIXER_SetNumberCB(nullptr, dir, edited_point());
    if (*edited_point() != before) {
        set_edited(*edited_point());
        GUI_Redraw(&gui->graph);
        GUI_Redraw(&gui->name);
    }
    return text;
}

// Evaluates the working copy, so the graph follows edits before Ok. An inverted source mirrors the
// graph from left to right, and the result is limited before it is narrowed to 16 bits.
int16_t graph_value_cb(int16_t x, void *)
{
    const int32_t in = mp->src_inverted ? -x : x;
    const int32_t y = CURVE_Evaluate(in, &curve());
    return static_cast<int16_t>(y > 10000 ? 10000 : y < -10000 ? -10000 : y);
}

// x of point i of an n-point curve.
int32_t point_x(unsigned i, unsigned n)
{
    // Spreads the points evenly over -10000 to 10000. With n = 5, point 1 is at -10000 + 20000 / 4
    // = -5000 and point 4 at 10000. A single point sits at 0, which also avoids dividing by zero.
    const int32_t x = n > 1 ? -10000 + static_cast<int32_t>(i) * 20000 / static_cast<int32_t>(n - 1) : 0;
    return mp->src_inverted ? -x : x;
}

// Gives the position of one point, scaling its value by 100 to graph units: 50 becomes 5000.
// Returns false past the last point and for types without points.
bool graph_point_cb(int16_t *x, int16_t *y, uint8_t index, void *)
{
    const Curve &c = curve();
    if (!is_point_curve(c.type))
        return false;
    const unsigned n = CURVE_NumPoints(&c);
    if (index >= n)
        return false;
    *x = static_cast<int16_t>(point_x(index, n));
    *y = static_cast<int16_t>(c.points[index] * 100);
    return true;
}

// Turns a touch into an edit. A point curve selects the point nearest in x, then sets it from y. A
// two-sided curve sets the side or sides already selected, whichever half is touched. The
// remaining types take their value from x.
bool graph_touch_cb(int16_t x, int16_t y, void *)
{
    Curve &c = curve();
    if (is_point_curve(c.type)) {
        const unsigned n = CURVE_NumPoints(&c);
        unsigned best = 0;
        int32_t best_d = INT32_MAX;
        // With three points and a touch at x = 4000 the distances are 14000, 4000 and 6000, so
        // index 1 wins. On a tie the lower index stays.
        for (unsigned i = 0; i < n; i++) {
            const int32_t d = point_x(i, n) - x;
            const int32_t ad = d < 0 ? -d : d;
            if (ad < best_d) {
                best_d = ad;
                best = i;
            }
        }
        mp->edit_point = static_cast<int8_t>(best);
        set_edited(y / 100);
    } else if (is_two_sided(c.type)) {
        set_edited(y / 100);
    } else {
        // Undoes the mirroring of graph_value_cb, so that the value belongs to the place touched.
        set_edited((mp->src_inverted ? -x : x) / 100);
    }
    redraw_all();
    return true;
}

void label(unsigned i, uint16_t y, const char *text)
{
    GUI_CreateLabel(&gui->label[i], 8, y, nullptr, &DEFAULT_FONT, text);
}

// Creates the controls the current type needs, with the value selector below them: at y = 120 for
// point curves, 80 for two-sided ones and 40 for the rest. Nothing may be created after these that
// should survive a type change, since name_cb removes all that follows the name.
void build_controls()
{
    const unsigned type = curve().type;
    uint16_t y = 40;
    if (is_point_curve(type)) {
        label(0, 40, _tr("Smooth"));
        GUI_CreateTextSelect(&gui->smooth, 8, 56, TEXTSELECT_96, nullptr, smooth_cb, nullptr);
        label(1, 80, _tr("Point"));
        GUI_CreateTextSelect(&gui->point, 8, 96, TEXTSELECT_96, nullptr, point_cb, nullptr);
        y = 120;
    } else if (is_two_sided(type)) {
        label(0, 40, _tr("Pos/Neg"));
        GUI_CreateTextSelect(&gui->smooth, 8, 56, TEXTSELECT_96, nullptr, smooth_cb, nullptr);
        y = 80;
    }
    label(2, y, _tr("Value"));
    GUI_CreateTextSelect(&gui->value, 8, static_cast<uint16_t>(y + 16), TEXTSELECT_96, nullptr, value_cb, nullptr);
    GUI_CreateXYGraph(&gui->graph, 112, 36, 200, 200, -10000, -10000, 10000, 10000, 2500, 2500, graph_value_cb,
                      graph_point_cb, graph_touch_cb, nullptr);
}

void curve_close(GuiObject *, void *data)
{
    // The command value tells Ok from Cancel. On Cancel the target is left untouched, because
    // edits went only to the copy.
    if (PAGE_CmdValue(data)) {
        if (is_two_sided(curve().type) && mp->edit_point < 0)
            curve().points[1] = curve().points[0];
        if (mp->curve_target)
            *mp->curve_target = curve();
    }
    // The editor's objects go before the callback, which may build its own page.
    PAGE_RemoveAllObjects();
    if (mp->curve_return)
        mp->curve_return();
}
}  // namespace

const char *PAGEMIXER_SetNumberCB(GuiObject *, int8_t dir, void *data)
{
    int8_t *value = static_cast<int8_t *>(data);
    *value = static_cast<int8_t>(GUI_TextSelectHelper(*value, -100, 100, dir, 1, 5, nullptr));
    // One buffer for every caller: the text must be used before the next call.
    static char buf[8];
    tfp_snprintf(buf, sizeof(buf), "%d", *value);
    return buf;
}

void MIXPAGE_EditCurves(Curve *target, void (*return_cb)())
{
    // These types have nothing to edit here. The call then has no effect, and return_cb is not
    // called.
    if (!target || target->type == CURVE_NONE || target->type == CURVE_FIXED)
        return;
    mp->edit_curve = *target;
    // The pointer is kept until the editor closes, so the target must outlive it.
    mp->curve_target = target;
    mp->curve_return = return_cb;
    const Curve &c = mp->edit_curve;
    // Equal sides open as Symmetric: 30 and 30 give -1, while 30 and 40 start at side 0.
    mp->edit_point = is_two_sided(c.type) && c.points[0] == c.points[1] ? -1 : 0;
    mp->view = MixerView::Curve;
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
    PAGE_CreateCancelButton(160, 4, curve_close);
    PAGE_CreateOkButton(264, 4, curve_close);
    GUI_CreateTextSelect(&gui->name, 8, 8, TEXTSELECT_96, nullptr, name_cb, nullptr);
    build_controls();
}

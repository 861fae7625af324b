// The limits editor of the mixer page: reverse, failsafe, safety switch and
// value, travel, scale, subtrim and speed of one output channel, applied
// live and restored by Cancel.
#include <cstring>

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "config/display.h"
#include "pages/mixer_page.h"
#include "pages/page_storage.h"
#include "pages/pages.h"

namespace {
MixerLimitObjs *const lim = &gui_objs.u.mixer.limits;
MixerPageMem *const mp = &pagemem.mixer;

// Carries a row number in the callback's data pointer. It is only converted back by from_data,
// never dereferenced.
void *as_data(unsigned v)
{
    return reinterpret_cast<void *>(static_cast<uintptr_t>(v));
}
unsigned from_data(const void *data)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data));
}

// Shared by the value callbacks, so each text must be used before the next one is formatted.
char value_buf[SOURCE_NAME_SIZE];

// The order is that of the rows on screen and of LIMIT_LABELS, LIMIT_VALUE and the widget arrays;
// a new row has to be added at the same place in each. The two scale rows must stay adjacent,
// because limit_label_cb takes their difference as an index.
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

// One buffer for each scale row, so that formatting "+" does not overwrite the text of "-".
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
    static char title[SOURCE_NAME_SIZE];
    // The reverse flag comes from the edited copy instead of the model, so the title shows a
    // reversal before the page event has applied it.
    return MIXPAGE_ChannelLabel(title, mp->channel, mp->limit.flags & CH_REVERSE);
}

// Steps *v, telling a change to the page event.
template <typename T>
void step(T *v, int min, int max, int dir)
{
    // The range passed in must fit T, since the new value is cast back to it. The field and the
    // flag are touched only on a real change; PAGE_MixerEvent sees the flag and hands the whole
    // limit to MIXER_SetLimit.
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

// The safe value has a meaning only with a safety switch, so its row is enabled by the switch. The
// mask leaves out the inversion bit: an inverted "none" still counts as none.
void update_safety_row()
{
    GuiTextSelect *sel = &lim->value[ROW_SAFEVAL];
    GUI_TextSelectEnable(sel, (mp->limit.safetysw & 0x7F) != 0);
    GUI_Redraw(sel);
}

// One value callback a row: each steps its field by dir and formats it.
const char *reverse_value(GuiObject *, int8_t dir, void *)
{
    // Up sets the flag and down clears it. A step towards the state already held does not count as
    // a change.
    Limit &l = mp->limit;
    if (dir > 0 && !(l.flags & CH_REVERSE)) {
        l.flags |= CH_REVERSE;
        mp->limit_changed = 1;
    } else if (dir < 0 && (l.flags & CH_REVERSE)) {
        l.flags &= ~CH_REVERSE;
        mp->limit_changed = 1;
    }
    // The title carries the reverse mark of the channel.
    if (dir)
        GUI_Redraw(&lim->title);
    return _tr((l.flags & CH_REVERSE) ? "Reversed" : "Normal");
}

const char *failsafe_value(GuiObject *, int8_t dir, void *)
{
    Limit &l = mp->limit;
    // While the failsafe is off, steps are ignored and the stored value stays, to be shown again
    // when a press of the row turns it on.
    if (!(l.flags & CH_FAILSAFE_EN))
        return _tr("Off");
    step(&l.failsafe, -125, 125, dir);
    return number(l.failsafe);
}

const char *safety_value(GuiObject *, int8_t dir, void *)
{
    Limit &l = mp->limit;
    if (dir) {
        uint8_t changed = 0;
        const unsigned src = INPUT_SelectSource(l.safetysw, dir, &changed);
        if (changed) {
            l.safetysw = static_cast<uint8_t>(src);
            // Without a switch the safe value returns to 0, so a switch chosen later by stepping
            // does not start from an old value.
            if (!(l.safetysw & 0x7F))
                l.safetyval = 0;
            mp->limit_changed = 1;
            update_safety_row();
        }
    }
    return INPUT_SourceName(value_buf, l.safetysw);
}

const char *safeval_value(GuiObject *, int8_t dir, void *)
{
    Limit &l = mp->limit;
    // Without a switch this shows a fixed 0 and ignores dir, even if the row is stepped.
    if (!(l.safetysw & 0x7F))
        return "0";
    step(&l.safetyval, -150, 150, dir);
    return number(l.safetyval);
}

// The minimum is kept as a magnitude and shown negative.
const char *min_value(GuiObject *, int8_t dir, void *)
{
    Limit &l = mp->limit;
    // step() cannot be used because of the change of sign: a stored 120 is stepped as -120, and a
    // new -119 is stored as 119. The largest magnitude, 250, still fits the uint8_t.
    int v = -static_cast<int>(l.min);
    uint8_t changed = 0;
    v = GUI_TextSelectHelper(v, -250, 0, dir, 1, 5, &changed);
    if (changed) {
        l.min = static_cast<uint8_t>(-v);
        mp->limit_changed = 1;
    }
    return number(-static_cast<int>(l.min));
}

const char *max_value(GuiObject *, int8_t dir, void *)
{
    step(&mp->limit.max, 0, 250, dir);
    return number(mp->limit.max);
}

// The negative scale follows the positive one while it is 0.
const char *scale_neg_value(GuiObject *, int8_t dir, void *)
{
    Limit &l = mp->limit;
    // A stored 0 means "same as the positive scale", so that scale is what gets shown and stepped.
    // The range starts at 1 to keep 0 free for this.
    const int shown = l.scalar_neg ? l.scalar_neg : l.scalar;
    uint8_t changed = 0;
    const int v = GUI_TextSelectHelper(shown, 1, 250, dir, 1, 5, &changed);
    if (changed) {
        // Reaching the positive scale links the two again. With a positive scale of 100, choosing
        // 90 stores 90; going back to 100 stores 0, and later changes of the positive scale are
        // followed.
        l.scalar_neg = static_cast<uint8_t>(v == l.scalar ? 0 : v);
        mp->limit_changed = 1;
    }
    return number(l.scalar_neg ? l.scalar_neg : l.scalar);
}

const char *scale_pos_value(GuiObject *, int8_t dir, void *)
{
    step(&mp->limit.scalar, 1, 250, dir);
    // The negative row may be showing this very value, so it is redrawn too.
    if (dir)
        GUI_Redraw(&lim->value[ROW_SCALE_NEG]);
    return number(mp->limit.scalar);
}

// Tenths of a percent.
const char *subtrim_value(GuiObject *, int8_t dir, void *)
{
    step(&mp->limit.subtrim, -500, 500, dir);
    const int v = mp->limit.subtrim;
    // The sign is printed on its own because integer division would lose it: -5 has a whole part
    // of 0 and must read "-0.5". Likewise -123 gives "-12.3".
    const int a = v < 0 ? -v : v;
    tfp_snprintf(value_buf, sizeof(value_buf), "%s%d.%d", v < 0 ? "-" : "", a / 10, a % 10);
    return value_buf;
}

const char *speed_value(GuiObject *, int8_t dir, void *)
{
    step(&mp->limit.speed, 0, 250, dir);
    return number(mp->limit.speed);
}

// In LimitRow order.
constexpr TextSelectValueCallback LIMIT_VALUE[MIXER_LIMIT_ROWS] = {
    reverse_value, failsafe_value,  safety_value,    safeval_value, min_value,
    max_value,     scale_neg_value, scale_pos_value, subtrim_value, speed_value};

// A press toggles what stepping does not reach directly: the failsafe's on and off state and the
// inversion of the safety switch. For reverse it is a second way to flip the flag.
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
            // There is nothing to invert without a switch, so the press leaves no change behind.
            if (!(l.safetysw & 0x7F))
                return;
            l.safetysw ^= SRC_INV;
            break;
        default: return;
    }
    mp->limit_changed = 1;
    GUI_Redraw(obj);
}

// Takes the safety switch from an input reported by the widget instead of from stepping. The safe
// value is kept here, and its row is enabled or disabled to match.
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
    // Edits have already been applied live, so Cancel has to write the saved limit back; merely
    // leaving would keep them. Ok writes the copy once more, which covers a change the page event
    // has not picked up yet.
    MIXER_SetLimit(mp->channel, PAGE_CmdValue(data) ? &mp->limit : &mp->saved_limit);
    mp->limit_changed = 0;
    MIXPAGE_ShowList();
}
}  // namespace

void MIXPAGE_EditLimits(unsigned ch)
{
    if (ch >= NUM_OUT_CHANNELS)
        return;
    mp->channel = static_cast<uint8_t>(ch);
    // The limit is read before any widget is created, because the callbacks take their text from
    // this copy. The second copy stays unchanged for Cancel.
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
        // Rows are 20 apart: row 0 is at y = 40 and ROW_SPEED, row 9, at 220.
        const uint16_t y = static_cast<uint16_t>(40 + 20 * row);
        GUI_CreateLabel(&lim->label[row], 8, y, limit_label_cb, &DEFAULT_FONT, as_data(row));
        const bool pressable = row == ROW_REVERSE || row == ROW_FAILSAFE || row == ROW_SAFETY;
        // Only the safety row can also be set from an input, so it needs the source widget with
        // limit_input_cb.
        if (row == ROW_SAFETY)
            GUI_CreateTextSource(&lim->value[row], 128, y, TEXTSELECT_96, limit_press_cb, LIMIT_VALUE[row],
                                 limit_input_cb, as_data(row));
        else
            GUI_CreateTextSelect(&lim->value[row], 128, y, TEXTSELECT_96, pressable ? limit_press_cb : nullptr,
                                 LIMIT_VALUE[row], as_data(row));
    }
    // Must follow the loop, since it changes the safe value's widget, which has to exist first.
    update_safety_row();
}

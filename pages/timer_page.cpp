// Page 3, "Timers": type, start and reset sources, countdown start and the
// permanent total of the model's four timers, two at a time; and page 17,
// "Set permanent timer", which sets or adds to a permanent timer's total.
// Every edit acts on Model in place and restarts the edited timer.
#include "pages/timer_page.h"

#include <cstdint>
#include <cstring>

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer_standard.h"
#include "common/timer.h"
#include "config/display.h"
#include "config/model.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/model_menu.h"

namespace {
TimerPageObjs *const gui = &gui_objs.u.timer;
TimerPageMem *const tp = &pagemem.timer;

// The type names as the page shows them (translated when shown).
constexpr const char *TYPE_NAMES[] = {_tr_noop("stopwatch"), _tr_noop("stop-prop"), _tr_noop("countdown"),
                                      _tr_noop("cntdn-prop"), _tr_noop("permanent")};
// Model's timer type indexes the names, so a new type needs a name at the same position.
static_assert(std::size(TYPE_NAMES) == TIMER_LAST);

// 99 minutes; as seconds this fits the 16-bit cast in start_value.
constexpr int32_t MAX_START_SECONDS = 5940;

// Text returned by the callbacks; valid until the next call.
char text[TIMER_STR_LEN + TIMER_NAME_LEN];

// The number packed by PAGE_CmdData. Its meaning depends on the widget: a timer index, that index
// with bit 8 added, a time field or the choice between Add and Set.
int index_of(const void *data)
{
    return PAGE_CmdValue(data);
}

bool standard_mode()
{
    return Model.mixer_mode == MIXER_STANDARD;
}

bool proportional(uint32_t type)
{
    return type == TIMER_STOPWATCH_PROP || type == TIMER_COUNTDOWN_PROP;
}

bool countdown(uint32_t type)
{
    return type == TIMER_COUNTDOWN || type == TIMER_COUNTDOWN_PROP;
}

// Two timers share the screen: 0 and 2 use the first row set, 1 and 3 the second. The result is
// meaningful only for a timer of the pair now shown.
TimerRowObjs &row_of(int timer)
{
    return gui->list.row[timer & 1];
}

void show(GuiObject *obj, bool visible)
{
    // In the standard mixer mode the reset source widgets are not created, yet update_visibility
    // passes them here, so widgets that aren't live must be skipped.
    if (!(obj->flags & OBJF_LIVE))
        return;
    GUI_SetHidden(obj, !visible);
}

void show_control(GuiObject *obj, bool visible)
{
    if (!(obj->flags & OBJF_LIVE))
        return;
    GUI_SetHidden(obj, !visible);
    // A hidden control must also leave the selection, or the keys could still reach it.
    GUI_SetSelectable(obj, visible);
}

// Which rows of timer i are shown follows its type.
void update_visibility(int i)
{
    // Several widgets of a timer lie at the same place, and the type decides which is visible. A
    // permanent timer has the reset and "Set to" buttons, a countdown its start time, and types
    // other than permanent a reset source outside the standard mixer mode.
    TimerRowObjs &r = row_of(i);
    const uint32_t type = Model.timers[i].type;
    const bool is_countdown = countdown(type);
    const bool permanent = type == TIMER_PERMANENT;
    show(&r.start_label, is_countdown);
    show_control(&r.start, is_countdown);
    show(&r.resetsrc_label, !permanent && !standard_mode());
    show_control(&r.resetsrc, !permanent && !standard_mode());
    show(&r.reset_label, permanent);
    show_control(&r.reset_perm, permanent);
    show_control(&r.set_perm, permanent);
    // The label reads "Control" for proportional types and "Switch" for the others, so a change of
    // type can change its text.
    GUI_Redraw(&r.src_label);
}

// ---- Timer page callbacks ------------------------------------------------------

const char *name_text(GuiObject *, const void *data)
{
    tfp_snprintf(text, sizeof(text), _tr_format("Timer%d"), index_of(data) + 1);
    return text;
}

// Model is written and the timer reset only when the step really changed the type; a call for the
// text alone must not restart a timer.
const char *type_value(GuiObject *, int8_t dir, void *data)
{
    const int i = index_of(data);
    Timer &t = Model.timers[i];
    uint8_t changed = 0;
    const int32_t type = GUI_TextSelectHelper(static_cast<int32_t>(t.type), 0, TIMER_LAST - 1, dir, 1, 1, &changed);
    if (changed) {
        t.type = static_cast<uint32_t>(type);
        TIMER_Reset(i);
        update_visibility(i);
    }
    // A stored type beyond the table is shown under the first name.
    return _tr(TYPE_NAMES[t.type < TIMER_LAST ? t.type : 0]);
}

void type_press(GuiObject *obj, void *data)
{
    const int i = index_of(data);
    Timer &t = Model.timers[i];
    // Unlike a step, which stays within the range, a press goes round: after the last type comes
    // 0.
    t.type = t.type + 1 < TIMER_LAST ? t.type + 1 : 0;
    TIMER_Reset(i);
    update_visibility(i);
    // A press returns no text, so the selector is redrawn to show the new type.
    GUI_Redraw(obj);
}

const char *src_label_text(GuiObject *, const void *data)
{
    return proportional(Model.timers[index_of(data)].type) ? _tr("Control") : _tr("Switch");
}

// The source selectors: data is the timer index, the reset source's with
// bit 8 set.
uint8_t &source_of(const void *data)
{
    // The low byte is the timer and bit 8 picks the field: 0x102 means resetsrc of timer 2, plain
    // 2 its src. The reference lets the callers change Model directly.
    Timer &t = Model.timers[index_of(data) & 0xFF];
    return (index_of(data) & 0x100) ? t.resetsrc : t.src;
}

// For a helicopter in the standard mixer mode, the choice is narrowed to the throttle channel or
// none.
bool throttle_only()
{
    return standard_mode() && Model.type == MODELTYPE_HELI;
}

const char *source_value(GuiObject *obj, int8_t dir, void *data)
{
    uint8_t &src = source_of(data);
    uint8_t changed = 0;
    if (dir != 0) {
        unsigned next;
        if (throttle_only()) {
            const unsigned throttle = mapped_std_channels.throttle + INP_CH1;
            // A step up picks the throttle, a step down no source; the inversion bit is carried
            // over. Repeating a step gives the same number, so the timer isn't reset again.
            next = (src & SRC_INV) | (dir > 0 ? throttle : 0);
            changed = next != src;
        } else {
            next = INPUT_SelectSource(src, dir, &changed);
        }
        if (changed) {
            src = static_cast<uint8_t>(next);
            TIMER_Reset(index_of(data) & 0xFF);
        }
    }
    // A press inverts the source, which has no meaning without one, so pressing is enabled only
    // while a source is set. Done on each call, because the source may also have changed through
    // source_input.
    GUI_TextSelectEnablePress(static_cast<GuiTextSelect *>(obj), (src & ~SRC_INV) != 0);
    return INPUT_SourceName(text, src);
}

void source_input(GuiObject *, int source, int, void *data)
{
    // An operated input must not get round the limited choice that source_value offers.
    if (throttle_only())
        return;
    uint8_t &src = source_of(data);
    uint8_t changed = 0;
    const unsigned next = INPUT_SelectInput(src, static_cast<unsigned>(source), &changed);
    if (changed) {
        src = static_cast<uint8_t>(next);
        TIMER_Reset(index_of(data) & 0xFF);
    }
}

void source_press(GuiObject *obj, void *data)
{
    uint8_t &src = source_of(data);
    // With no source set, an inversion bit on its own would be stored, so the press is ignored.
    if ((src & ~SRC_INV) == 0)
        return;
    src ^= SRC_INV;
    // The mask drops bit 8, as the reset source's data would otherwise not be a timer index.
    TIMER_Reset(index_of(data) & 0xFF);
    GUI_Redraw(obj);
}

const char *start_value(GuiObject *, int8_t dir, void *data)
{
    const int i = index_of(data);
    Timer &t = Model.timers[i];
    uint8_t changed = 0;
    const int32_t v = GUI_TextSelectHelper(t.timer, 0, MAX_START_SECONDS, dir, 5, 30, &changed);
    if (changed) {
        t.timer = static_cast<uint16_t>(v);
        TIMER_Reset(i);
    }
    // The start time is kept in seconds and TIMER_SetString is given milliseconds; the cast to 32
    // bits comes before the multiplication, whose largest result is 5940000.
    return TIMER_SetString(text, static_cast<int32_t>(t.timer) * 1000);
}

const char *total_text(GuiObject *, void *data)
{
    // Shows the total stored in Model, whereas the sub-page takes its value from TIMER_GetValue.
    return TIMER_SetString(text, Model.timers[index_of(data)].val);
}

void reset_press(GuiObject *obj, void *data)
{
    // The press doesn't clear the total itself; it opens a dialog for this timer.
    PAGE_ShowResetPermTimerDialog(obj, index_of(data));
}

const char *set_to_text(GuiObject *, void *)
{
    return _tr("Set to");
}

void set_to_press(GuiObject *, void *data)
{
    PAGE_RemoveAllObjects();
    PAGE_SetTimerInit(index_of(data));
}

// ---- Building ---------------------------------------------------------------------

void build_timer(int i)
{
    TimerRowObjs &r = row_of(i);
    void *const data = PAGE_CmdData(i);
    // The two timers are 100 pixels apart, and the rows within each 20.
    const uint16_t b = (i & 1) ? 148 : 48;
    // Without the reset source row, the start time moves up one line.
    const uint16_t start_y = static_cast<uint16_t>(standard_mode() ? b + 40 : b + 60);
    constexpr uint16_t LX = 30, CX = 130, LW = 100, LH = 18;

    GUI_CreateLabelBox(&r.name, LX, b, LW, LH, &DEFAULT_FONT, name_text, nullptr, data);
    GUI_CreateTextSelect(&r.type, CX, b, TEXTSELECT_96, type_press, type_value, data);

    GUI_CreateLabelBox(&r.src_label, LX, b + 20, LW, LH, &DEFAULT_FONT, src_label_text, nullptr, data);
    GUI_CreateTextSource(&r.src, CX, b + 20, TEXTSELECT_96, source_press, source_value, source_input, data);

    GUI_CreateLabelBox(&r.reset_label, LX, b + 40, LW, LH, &DEFAULT_FONT, nullptr, nullptr, _tr("Reset"));
    // Shares its place with the reset source, or with the start time in the standard mixer mode. A
    // permanent timer has neither, so the two are not visible together.
    GUI_CreateButton(&r.reset_perm, CX, b + 40, BUTTON_96x16, total_text, reset_press, data);
    if (!standard_mode()) {
        // Bit 8 makes the shared source callbacks act on resetsrc; without it this selector would
        // edit src.
        void *const reset_data = PAGE_CmdData(i | 0x100);
        GUI_CreateLabelBox(&r.resetsrc_label, LX, b + 40, LW, LH, &DEFAULT_FONT, nullptr, nullptr, _tr("Reset sw"));
        GUI_CreateTextSource(&r.resetsrc, CX, b + 40, TEXTSELECT_96, source_press, source_value, source_input,
                             reset_data);
    }

    GUI_CreateLabelBox(&r.start_label, LX, start_y, LW, LH, &DEFAULT_FONT, nullptr, nullptr, _tr("Start"));
    GUI_CreateTextSelect(&r.start, CX, start_y, TEXTSELECT_96, nullptr, start_value, data);
    GUI_CreateButton(&r.set_perm, CX, b + 60, BUTTON_96x16, set_to_text, set_to_press, data);
    // Has to follow the creation of the widgets, because it passes over those that aren't live.
    update_visibility(i);
}

void build_body()
{
    // Position 0 shows timers 0 and 1, position 1 timers 2 and 3.
    const int first = tp->position * 2;
    build_timer(first);
    // The first widget build_timer creates, and so the start of the part that scroll_cb removes.
    // The header and scrollbar are created before it and stay.
    tp->first_body = &gui->list.row[0].name;
    build_timer(first + 1);
}

int scroll_cb(GuiObject *, uint8_t pos, int8_t dir, void *)
{
    const uint8_t next = dir > 0 ? 1 : 0;
    // There are two positions, so a step beyond either end finds itself already there and rebuilds
    // nothing.
    if (next == pos)
        return pos;
    // The old body must go before build_body uses the same row objects again, and the position
    // must be stored before it, as it selects the timers.
    GUI_RemoveHierObjects(tp->first_body);
    tp->position = next;
    GUI_SetFullRedraw(0);
    // Clears the area below the header and left of the scrollbar, which starts at x 304.
    GUI_DrawBackground(0, 32, 304, 208);
    build_body();
    return next;
}

void header_exit(GuiObject *, void *)
{
    MODELMENU_Show();
}

// ---- Set-timer sub-page -------------------------------------------------------------

SetTimerMem *const perm = &tp->permanent;

int32_t entered_ms()
{
    // 1 hour, 2 minutes and 3 seconds give 3723000. The largest entry, 99:59:59, is 359999000 and
    // fits 32 bits.
    return perm->hours * 3600000 + perm->minutes * 60000 + perm->seconds * 1000;
}

const char *actual_text(GuiObject *, const void *)
{
    // The value read when the sub-page opened; it doesn't run on while the page is shown.
    return TIMER_SetString(text, perm->actual);
}

const char *entered_text(GuiObject *, const void *)
{
    return TIMER_SetString(text, entered_ms());
}

const char *result_text(GuiObject *, const void *)
{
    // Equals the actual value until Add or Set is pressed; changing the entry alone leaves it as
    // it is.
    return TIMER_SetString(text, perm->result);
}

// data: 0 hours, 1 minutes, 2 seconds.
const char *hms_value(GuiObject *, int8_t dir, void *data)
{
    const int which = index_of(data);
    // One callback edits all three fields, with hours up to 99 and the other two up to 59.
    uint8_t *const field = which == 0 ? &perm->hours : which == 1 ? &perm->minutes : &perm->seconds;
    uint8_t changed = 0;
    *field = static_cast<uint8_t>(GUI_TextSelectHelper(*field, 0, which == 0 ? 99 : 59, dir, 1, 10, &changed));
    if (changed)
        GUI_Redraw(&gui->set.entered);
    tfp_snprintf(text, sizeof(text), "%2d", *field);
    return text;
}

const char *add_text(GuiObject *, void *)
{
    return _tr("Add");
}

const char *set_text(GuiObject *, void *)
{
    return _tr("Set");
}

// data: 1 adds the entered value to the actual one, 0 sets it.
void set_press(GuiObject *, void *data)
{
    // Starts from the entry and the actual value, not from the previous result, so pressing Add
    // twice doesn't add twice: an actual hour and an entered half hour give 1:30 each time.
    int32_t result = entered_ms();
    if (index_of(data))
        result += perm->actual;
    perm->result = result > TIMER_PERMANENT_MAX ? 0 : result;  // 100 hours and more: what the timer would make of it
    GUI_Redraw(&gui->set.result);
}

void set_timer_exit(GuiObject *, void *)
{
    const int i = perm->index;
    // The result goes to both the timer and the total in Model, so the two agree. If neither
    // button was pressed, this is the value read on entry.
    TIMER_SetValue(i, perm->result);
    Model.timers[i].val = perm->result;
    // Returns to the pair that holds this timer: timer 3 gives position 1.
    TIMERPAGE_Show(nullptr, i / 2);
}
}  // namespace

void PAGE_TimerInit(int position)
{
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    // Anything but 1 opens the first pair.
    tp->position = position == 1 ? 1 : 0;
    if (standard_mode())
        PAGE_ShowHeader_ExitOnly(PAGE_GetName(PAGEID_TIMER), header_exit);
    else
        PAGE_ShowHeader(PAGE_GetName(PAGEID_TIMER));
    // Created before the body, so that scrolling can remove the body and keep the bar.
    GUI_CreateScrollbar(&gui->list.scrollbar, 304, 32, 208, 2, nullptr, scroll_cb, nullptr);
    GUI_SetScrollbar(&gui->list.scrollbar, tp->position);
    build_body();
}

void PAGE_TimerEvent() {}

void TIMERPAGE_Show(GuiObject *, int position)
{
    PAGE_TimerInit(position);
}

void PAGE_SetTimerInit(int index)
{
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    *perm = SetTimerMem{};
    // An index out of range selects timer 0, so the later accesses to Model.timers stay inside the
    // array.
    perm->index = static_cast<uint8_t>(index >= 0 && index < NUM_TIMERS ? index : 0);
    // The result starts as the actual value, so leaving at once doesn't store the zero of the
    // cleared record.
    perm->actual = perm->result = TIMER_GetValue(perm->index);
    PAGE_ShowHeader_ExitOnly(PAGE_GetName(PAGEID_SETTIMER), set_timer_exit);

    SetTimerObjs &g = gui->set;
    GUI_CreateLabel(&g.actual_title, 30, 40, nullptr, &DEFAULT_FONT, _tr("actual value"));
    GUI_CreateLabelBox(&g.actual, 30, 56, 128, 30, &BIGBOX_FONT, actual_text, nullptr, nullptr);
    GUI_CreateLabel(&g.entered_title, 30, 100, nullptr, &DEFAULT_FONT, _tr("value to add or set"));
    GUI_CreateLabelBox(&g.entered, 30, 116, 128, 30, &BIGBOX_FONT, entered_text, nullptr, nullptr);

    GUI_CreateLabel(&g.hour_label, 170, 117, nullptr, &DEFAULT_FONT, _tr("Hour"));
    // The data number tells hms_value which field to edit: 0 hours, 1 minutes, 2 seconds.
    GUI_CreateTextSelect(&g.hour, 240, 116, TEXTSELECT_64, nullptr, hms_value, PAGE_CmdData(0));
    GUI_CreateLabel(&g.minute_label, 170, 137, nullptr, &DEFAULT_FONT, _tr("Minute"));
    GUI_CreateTextSelect(&g.minute, 240, 136, TEXTSELECT_64, nullptr, hms_value, PAGE_CmdData(1));
    GUI_CreateLabel(&g.second_label, 170, 157, nullptr, &DEFAULT_FONT, _tr("Second"));
    GUI_CreateTextSelect(&g.second, 240, 156, TEXTSELECT_64, nullptr, hms_value, PAGE_CmdData(2));

    // Both buttons share set_press; 1 adds the entry to the actual value, 0 replaces it.
    GUI_CreateButton(&g.add, 30, 156, BUTTON_64x16, add_text, set_press, PAGE_CmdData(1));
    GUI_CreateButton(&g.set, 94, 156, BUTTON_64x16, set_text, set_press, PAGE_CmdData(0));
    GUI_CreateLabel(&g.result_title, 30, 186, nullptr, &DEFAULT_FONT, _tr("resulting value"));
    GUI_CreateLabelBox(&g.result, 30, 202, 128, 30, &BIGBOX_FONT, result_text, nullptr, nullptr);
}

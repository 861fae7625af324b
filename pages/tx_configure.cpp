// The transmitter configuration page (page 8): the transmitter-wide settings
// in three scroll positions, edited in place in Transmitter (tx.ini is
// written at power-off when the record changed).  The stick and touch
// calibrations are in pages/tx_calibration.cpp, the language list in
// pages/language_list.cpp.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/buttons.h"
#include "common/common.h"
#include "common/music.h"
#include "common/timer.h"
#include "config/config.h"
#include "config/display.h"
#include "config/tx.h"
#include "gui/lcd.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/tx_configure_parts.h"
#include "protocol/interface.h"

using namespace tx_configure;

namespace {
constexpr int NUM_POSITIONS = 3;
constexpr int LABEL_X = 16;
constexpr int CONTROL_X = 122;

// Index of the visible position, 0 to NUM_POSITIONS - 1. PAGE_TxConfigureInit sets it to 0, so the
// page opens at the top, also after a calibration.
uint8_t scroll_pos;
GuiObject *first_obj;  // the current position's first widget

// ---- The settings ------------------------------------------------------------

enum class Setting : uint8_t {
    // The order here is the index order of SETTINGS, and rows_in_order checks it at compile time.
    Mode,
    PowerAlarm,
    BattAlarm,
    AlarmInterval,
    Volume,
    PowerDownAlert,
    Backlight,
    DimmerTime,
    DimmerTarget,
    PrealertTime,
    PrealertInterval,
    TimeupInterval,
    Temperature,
    Length,
    // rows_in_order takes this as the last entry when it checks the row count, so a setting added
    // after it needs that check changed too.
    Vibration,
};

// Carries the setting's number in the widget's data pointer itself. setting_cb turns it back into
// a table index, and it is never dereferenced.
void *setting_data(Setting s)
{
    return reinterpret_cast<void *>(static_cast<intptr_t>(s));
}

// Shared by the value formatters, so a returned text is valid only until the next value is
// formatted.
char text_buf[TIMER_STR_LEN + 16];

// fmt must take exactly one int. Zero does not reach it, since it reads "Off".
const char *off_or(int value, const char *fmt)
{
    if (value == 0)
        return _tr("Off");
    tfp_snprintf(text_buf, sizeof(text_buf), fmt, value);
    return text_buf;
}

const char *off_or_time(uint32_t ms)
{
    if (ms == 0)
        return _tr("Off");
    return TIMER_SetString(text_buf, static_cast<int32_t>(ms));
}

// Steps a field kept in milliseconds as seconds; the field changes only when
// the seconds do.
template <typename T>
void step_seconds(T *ms, int32_t max, int dir, int step, int big_step)
{
    if (dir == 0)
        return;
    uint8_t changed = 0;
    // The division drops a fraction of a second, so 7500 ms is stepped as 7 s, and a changed value
    // is written back as whole seconds. If the helper reports no change, the 7500 stays. max, step
    // and big_step are in seconds, unlike the field.
    const int32_t s = GUI_TextSelectHelper(static_cast<int32_t>(*ms / 1000), 0, max, dir, step, big_step, &changed);
    if (changed)
        *ms = static_cast<T>(s * 1000);
}

// Showing a value never changes it: an off-grid value from tx.ini stays as
// it is until the user steps it.
template <typename T>
bool step_value(T *field, int32_t min, int32_t max, int dir, int step, int big_step)
{
    // With dir 0 the call is only for display, and the result is false. A true result thus means a
    // real step, which the volume and backlight rows rely on for their side effects.
    if (dir == 0)
        return false;
    uint8_t changed = 0;
    const int32_t v = GUI_TextSelectHelper(static_cast<int32_t>(*field), min, max, dir, step, big_step, &changed);
    if (changed)
        *field = static_cast<T>(v);
    return changed;
}

void step_bit(uint8_t *field, uint8_t bit, int dir)
{
    // Presents one bit as a value of 0 or 1 and merges the result back without touching the
    // others. Temperature and length units share the byte telem_units, so storing v directly would
    // reset the other unit.
    uint8_t v = (*field & bit) ? 1 : 0;
    if (step_value(&v, 0, 1, dir, 1, 1))
        *field = static_cast<uint8_t>(v ? (*field | bit) : (*field & ~bit));
}

GuiTextSelect *dimmer_target;  // the "Dimmer target" selector while position 1 is shown

void update_dimmer_target()
{
    // The pointer is null while another position is shown. A dimmer time of 0 means off, and the
    // target is then disabled.
    if (dimmer_target)
        GUI_TextSelectEnable(dimmer_target, Transmitter.autodimmer.timer != 0);
}

// One row per setting: its caption (untranslated), how a step changes it
// (enabled: its selector takes input) and how its value reads.  Indexed by
// Setting.
struct SettingRow {
    Setting id;
    const char *label;
    // setting_cb calls this for plain display as well, with dir 0, so a step function must leave
    // its setting unchanged in that case.
    void (*step)(int dir, bool enabled);
    // Reads the setting afresh on each call, and may return a pointer into text_buf.
    const char *(*format)();
};

// The lambdas capture nothing and so convert to plain function pointers, which lets the table be
// constexpr and be checked by the static_assert below.
constexpr SettingRow SETTINGS[] = {
    {Setting::Mode, _tr_noop("Stick mode"), [](int dir, bool) { step_value(&Transmitter.mode, 1, 4, dir, 1, 1); },
     []() -> const char * {
         tfp_snprintf(text_buf, sizeof(text_buf), _tr_format("Mode %d"), static_cast<int>(Transmitter.mode));
         return text_buf;
     }},
    {Setting::PowerAlarm, _tr_noop("Power On alarm"),
     [](int dir, bool) { step_value(&Transmitter.power_alarm, 0, 60, dir, 1, 5); },
     []() { return off_or(Transmitter.power_alarm, "%2dmn"); }},
    {Setting::BattAlarm, _tr_noop("Battery alarm"),
     [](int dir, bool) { step_value(&Transmitter.batt_alarm, 3300, 12000, dir, 50, 500); },
     []() -> const char * {
         const int v = Transmitter.batt_alarm;
         // The voltage is kept in millivolts and shown with two decimals: 3850 gives 3 and 850 /
         // 10 = 85, so it reads " 3.85V". The steps of 50 mV stay visible in that form.
         tfp_snprintf(text_buf, sizeof(text_buf), "%2d.%02dV", v / 1000, (v % 1000) / 10);
         return text_buf;
     }},
    {Setting::AlarmInterval, _tr_noop("Alarm interval"),
     [](int dir, bool) { step_value(&Transmitter.batt_warning_interval, 0, 60, dir, 5, 30); },
     []() { return off_or_time(Transmitter.batt_warning_interval * 1000u); }},
    {Setting::Volume, _tr_noop("Buzz volume"),
     [](int dir, bool enabled) {
         // The sound gives a sample of the new volume, and only after a real step. Without that
         // condition, drawing the page would already play it.
         if (enabled && step_value(&Transmitter.volume, 0, 10, dir, 1, 1))
             MUSIC_Play(MUSIC_VOLUME);
     },
     []() { return off_or(Transmitter.volume, "%d"); }},
    {Setting::PowerDownAlert, _tr_noop("Power-down alert"),
     [](int dir, bool) { step_value(&Transmitter.music_shutdown, 0, 1, dir, 1, 1); },
     []() { return Transmitter.music_shutdown ? _tr("On") : _tr("Off"); }},
    {Setting::Backlight, _tr_noop("Backlight"),
     [](int dir, bool) {
         // The backlight follows at once, but only when the stored brightness changed.
         if (step_value(&Transmitter.brightness, 1, 10, dir, 1, 1))
             BACKLIGHT_Brightness(Transmitter.brightness);
     },
     []() -> const char * {
         tfp_snprintf(text_buf, sizeof(text_buf), "%d", Transmitter.brightness);
         return text_buf;
     }},
    {Setting::DimmerTime, _tr_noop("Dimmer time"),
     [](int dir, bool) {
         step_seconds(&Transmitter.autodimmer.timer, 120, dir, 5, 10);
         // The dimmer time decides whether the target can be edited, so the other selector is
         // brought up to date right after the step.
         update_dimmer_target();
     },
     []() { return off_or_time(Transmitter.autodimmer.timer); }},
    {Setting::DimmerTarget, _tr_noop("Dimmer target"),
     [](int dir, bool enabled) {
         if (enabled)
             step_value(&Transmitter.autodimmer.dimvalue, 0, 10, dir, 1, 1);
     },
     []() { return off_or(Transmitter.autodimmer.dimvalue, "%d"); }},
    {Setting::PrealertTime, _tr_noop("Prealert time"),
     [](int dir, bool) { step_seconds(&Transmitter.countdowntimersettings.prealerttime, 60, dir, 5, 10); },
     []() { return off_or_time(Transmitter.countdowntimersettings.prealerttime); }},
    {Setting::PrealertInterval, _tr_noop("Prealert interval"),
     [](int dir, bool) { step_seconds(&Transmitter.countdowntimersettings.prealertinterval, 60, dir, 1, 5); },
     []() { return off_or(Transmitter.countdowntimersettings.prealertinterval / 1000, "%d"); }},
    {Setting::TimeupInterval, _tr_noop("Timeup interval"),
     [](int dir, bool) { step_seconds(&Transmitter.countdowntimersettings.timeupinterval, 60, dir, 1, 5); },
     []() { return off_or(Transmitter.countdowntimersettings.timeupinterval / 1000, "%d"); }},
    {Setting::Temperature, _tr_noop("Temperature"),
     [](int dir, bool) { step_bit(&Transmitter.telem_units, TELEMUNIT_FAREN, dir); },
     []() { return (Transmitter.telem_units & TELEMUNIT_FAREN) ? _tr("Fahren") : _tr("Celsius"); }},
    {Setting::Length, _tr_noop("Length"),
     [](int dir, bool) { step_bit(&Transmitter.telem_units, TELEMUNIT_FEET, dir); },
     []() { return (Transmitter.telem_units & TELEMUNIT_FEET) ? _tr("Foot") : _tr("Meter"); }},
    {Setting::Vibration, "Vibration:", [](int dir, bool) { step_value(&Transmitter.vibration, 0, 1, dir, 1, 1); },
     []() -> const char * { return Transmitter.vibration ? "On" : "Off"; }},
};

// Evaluated by the compiler: each row must stand at the index of its id, and the row count must
// reach the last Setting. A missing or swapped row stops the build, where it would otherwise
// attach a caption to another setting's value.
constexpr bool rows_in_order()
{
    for (size_t i = 0; i < std::size(SETTINGS); i++)
        if (static_cast<size_t>(SETTINGS[i].id) != i)
            return false;
    return std::size(SETTINGS) == static_cast<size_t>(Setting::Vibration) + 1;
}
static_assert(rows_in_order(), "one row per Setting, in its order");

const char *setting_cb(GuiObject *obj, int8_t dir, void *data)
{
    // Read before the step, so that the row can ignore steps while its selector is disabled.
    const bool enabled = GUI_IsTextSelectEnabled(static_cast<GuiTextSelect *>(obj));
    const size_t s = static_cast<size_t>(reinterpret_cast<intptr_t>(data));
    if (s >= std::size(SETTINGS))
        return "";
    // The step comes before the formatting, so the returned text already shows the new value.
    SETTINGS[s].step(dir, enabled);
    return SETTINGS[s].format();
}

void vibration_test_cb(GuiObject *, void *)
{
    MUSIC_Play(MUSIC_TIMER_WARNING);
}

// ---- Building the positions ------------------------------------------------------

struct Builder {
    // Next free slots in the widget arrays. caption and value share row, so a setting's caption
    // and selector have the same index. Each build starts with a new Builder and reuses the slots
    // from 0, so the previous position's widgets must be removed first.
    int heading = 0, row = 0, button = 0;

    GuiObject *remember(GuiObject *obj)
    {
        // Only the first widget of a position is kept; scroll_cb starts the removal from it.
        // Headings and captions go through here, and every position begins with a heading.
        if (!first_obj)
            first_obj = obj;
        return obj;
    }
    void add_heading(int y, const char *text)
    {
        remember(GUI_CreateLabel(&gui->heading[heading++], LABEL_X, static_cast<uint16_t>(y), nullptr, &SECTION_FONT,
                                 _tr(text)));
    }
    // Uses the current row without advancing it; add_setting and add_button do that after their
    // caption.
    void add_caption(int y, const char *text, bool translate = true)
    {
        remember(GUI_CreateLabel(&gui->caption[row], LABEL_X, static_cast<uint16_t>(y), nullptr, &DEFAULT_FONT,
                                 translate ? _tr(text) : text));
    }
    GuiTextSelect *add_setting(int y, Setting s, bool translate = true, TextSelectSelectCallback press = nullptr)
    {
        add_caption(y, SETTINGS[static_cast<size_t>(s)].label, translate);
        // The increment comes after the caption was made with the same row.
        GuiTextSelect *sel = &gui->value[row++];
        GUI_CreateTextSelect(sel, CONTROL_X, static_cast<uint16_t>(y), TEXTSELECT_96, press, setting_cb,
                             setting_data(s));
        return sel;
    }
    void add_button(int label_y, const char *text, int button_y, ButtonTextCallback caption, ButtonPressCallback cb)
    {
        add_caption(label_y, text);
        // A button takes up a row for its caption although the value slot of that row stays
        // unused, so captions never share a slot.
        row++;
        GUI_CreateButton(&gui->button[button++], CONTROL_X, static_cast<uint16_t>(button_y), BUTTON_96, caption, cb,
                         nullptr);
    }
};

const char *change_text(GuiObject *, void *)
{
    return _tr("Change");
}

const char *calibrate_text(GuiObject *, void *)
{
    return _tr("Calibrate");
}

void language_cb(GuiObject *, void *)
{
    PAGE_SetModal(1);
    // The page's own init function is passed along as the function to go back to; it clears the
    // modal state set here.
    LANGPage_Select(PAGE_TxConfigureInit);
}

void touch_cb(GuiObject *, void *)
{
    // Makes PAGE_TxConfigureEvent call touch_calibration_step from now on. The calibration screen
    // itself is built at once.
    cp->calibrate = CALIB_TOUCH;
    start_touch_calibration();
}

void sticks_cb(GuiObject *, void *)
{
    // Only requests the calibration. run_stick_calibration blocks and handles buttons in its own
    // loop, so it is started from the next page event and not from within this button's callback.
    cp->calibrate = CALIB_STICK;
    stick_state = STICK_CENTRE;
}

void build_position(int pos)
{
    // Both pointers refer to widgets of the previous position and are cleared before the new ones
    // are made. remember() fills first_obj only while it is null, and dimmer_target stays null
    // outside position 1.
    first_obj = nullptr;
    dimmer_target = nullptr;
    Builder b;
    switch (pos) {
        case 0:
            b.add_heading(40, _tr_noop("Generic settings"));
            b.add_button(63, _tr_noop("Language"), 59, change_text, language_cb);
            b.add_setting(93, Setting::Mode);
            b.add_button(123, _tr_noop("Touch screen"), 119, calibrate_text, touch_cb);
            b.add_button(157, _tr_noop("Sticks"), 153, calibrate_text, sticks_cb);
            break;
        case 1:
            b.add_heading(40, _tr_noop("Buzzer settings"));
            b.add_setting(59, Setting::PowerAlarm);
            b.add_setting(78, Setting::BattAlarm);
            b.add_setting(97, Setting::AlarmInterval);
            b.add_setting(116, Setting::Volume);
            b.add_setting(135, Setting::PowerDownAlert);
            b.add_heading(162, _tr_noop("LCD settings"));
            b.add_setting(181, Setting::Backlight);
            b.add_setting(200, Setting::DimmerTime);
            dimmer_target = b.add_setting(219, Setting::DimmerTarget);
            // The selector has to reflect the present dimmer time from the start, not only after
            // the time is stepped.
            update_dimmer_target();
            break;
        default:
            b.add_heading(40, _tr_noop("Timer settings"));
            b.add_setting(59, Setting::PrealertTime);
            b.add_setting(78, Setting::PrealertInterval);
            b.add_setting(97, Setting::TimeupInterval);
            b.add_heading(124, _tr_noop("Telemetry settings"));
            b.add_setting(143, Setting::Temperature);
            b.add_setting(162, Setting::Length);
            // The vibration setting appears only when the motor is configured as extra hardware.
            // Its caption is passed untranslated, and pressing the selector plays the timer
            // warning as a trial.
            if (Transmitter.extra_hardware & VIBRATING_MOTOR) {
                b.add_heading(189, _tr_noop("Vibration settings"));
                b.add_setting(208, Setting::Vibration, false, vibration_test_cb);
            }
            break;
    }
}

int scroll_cb(GuiObject *, uint8_t, int8_t dir, void *)
{
    // Only the direction counts, so a fast scroll also moves one position. The result is held
    // within 0 to 2, and at either end nothing is rebuilt.
    int pos = scroll_pos + (dir > 0 ? 1 : -1);
    pos = pos < 0 ? 0 : pos >= NUM_POSITIONS ? NUM_POSITIONS - 1 : pos;
    if (pos != scroll_pos) {
        scroll_pos = static_cast<uint8_t>(pos);
        if (first_obj)
            GUI_RemoveHierObjects(first_obj);
        // Clears the area below the header and left of the scrollbar, which starts at x = 304. It
        // has to come before build_position, as the new widgets lie in the same area.
        GUI_DrawBackground(0, 32, 304, 208);
        build_position(scroll_pos);
    }
    return scroll_pos;
}

}  // namespace

void PAGE_TxConfigureInit(int)
{
    // Both calibrations and the language list return through here, so the running calibration is
    // ended and the modal state cleared before the page is rebuilt.
    cp->calibrate = CALIB_NONE;
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_TXCFG));
    // The scrollbar is created before build_position and is not remembered in first_obj, so it
    // does not belong to the widgets exchanged by scrolling.
    GUI_CreateScrollbar(&gui->scrollbar, 304, 32, 208, NUM_POSITIONS, nullptr, scroll_cb, nullptr);
    scroll_pos = 0;
    build_position(scroll_pos);
}

void PAGE_TxConfigureEvent()
{
    // The touch calibration advances by one short step per event, while the stick calibration runs
    // from start to end within a single call.
    if (cp->calibrate == CALIB_TOUCH)
        touch_calibration_step();
    else if (cp->calibrate == CALIB_STICK)
        run_stick_calibration();
}

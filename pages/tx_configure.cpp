// The transmitter configuration page (page 8): the transmitter-wide settings
// in three scroll positions, edited in place in Transmitter (tx.ini is
// written at power-off when the record changed), the stick and touch
// calibrations and the language list.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "common/buttons.h"
#include "common/common.h"
#include "common/music.h"
#include "common/timer.h"
#include "config/config.h"
#include "config/display.h"
#include "config/ini.h"
#include "config/tx.h"
#include "gui/lcd.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "protocol/interface.h"

namespace {
TxConfigureObjs *const gui = &gui_objs.u.txconfig;
TxConfigureMem *const cp = &pagemem.txconfig;

constexpr int CALIB_Y = 40;
constexpr int NUM_POSITIONS = 3;
constexpr int LABEL_X = 16;
constexpr int CONTROL_X = 122;

// Calibration requests.
constexpr uint8_t CALIB_NONE = 0;
constexpr uint8_t CALIB_TOUCH = 1;
constexpr uint8_t CALIB_STICK = 2;

// Stick calibration states.
enum StickState : uint8_t { STICK_CENTRE, STICK_EXTREMES, STICK_DONE, STICK_FINISHED, STICK_CANCELLED };

uint8_t scroll_pos;
GuiObject *first_obj;  // the current position's first widget
uint8_t stick_state;
buttonAction calib_action;

// ---- The settings ------------------------------------------------------------

enum class Setting : uint8_t {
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
    Vibration,
};

void *setting_data(Setting s)
{
    return reinterpret_cast<void *>(static_cast<intptr_t>(s));
}

char text_buf[TIMER_STR_LEN + 16];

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
    const int32_t s = GUI_TextSelectHelper(static_cast<int32_t>(*ms / 1000), 0, max, dir, step, big_step, &changed);
    if (changed)
        *ms = static_cast<T>(s * 1000);
}

// Showing a value never changes it: an off-grid value from tx.ini stays as
// it is until the user steps it.
template <typename T>
bool step_value(T *field, int32_t min, int32_t max, int dir, int step, int big_step)
{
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
    uint8_t v = (*field & bit) ? 1 : 0;
    if (step_value(&v, 0, 1, dir, 1, 1))
        *field = static_cast<uint8_t>(v ? (*field | bit) : (*field & ~bit));
}

GuiTextSelect *dimmer_target;  // the "Dimmer target" selector while position 1 is shown

void update_dimmer_target()
{
    if (dimmer_target)
        GUI_TextSelectEnable(dimmer_target, Transmitter.autodimmer.timer != 0);
}

const char *setting_cb(GuiObject *obj, int8_t dir, void *data)
{
    struct Transmitter &t = Transmitter;
    const bool enabled = GUI_IsTextSelectEnabled(static_cast<GuiTextSelect *>(obj));
    switch (static_cast<Setting>(reinterpret_cast<intptr_t>(data))) {
        case Setting::Mode:
            step_value(&t.mode, 1, 4, dir, 1, 1);
            tfp_snprintf(text_buf, sizeof(text_buf), _tr_format("Mode %d"), static_cast<int>(t.mode));
            return text_buf;
        case Setting::PowerAlarm: step_value(&t.power_alarm, 0, 60, dir, 1, 5); return off_or(t.power_alarm, "%2dmn");
        case Setting::BattAlarm:
            step_value(&t.batt_alarm, 3300, 12000, dir, 50, 500);
            tfp_snprintf(text_buf, sizeof(text_buf), "%2d.%02dV", t.batt_alarm / 1000, (t.batt_alarm % 1000) / 10);
            return text_buf;
        case Setting::AlarmInterval:
            step_value(&t.batt_warning_interval, 0, 60, dir, 5, 30);
            return off_or_time(t.batt_warning_interval * 1000u);
        case Setting::Volume:
            if (enabled && step_value(&t.volume, 0, 10, dir, 1, 1))
                MUSIC_Play(MUSIC_VOLUME);
            return off_or(t.volume, "%d");
        case Setting::PowerDownAlert:
            step_value(&t.music_shutdown, 0, 1, dir, 1, 1);
            return t.music_shutdown ? _tr("On") : _tr("Off");
        case Setting::Backlight:
            if (step_value(&t.brightness, 1, 10, dir, 1, 1))
                BACKLIGHT_Brightness(t.brightness);
            tfp_snprintf(text_buf, sizeof(text_buf), "%d", t.brightness);
            return text_buf;
        case Setting::DimmerTime:
            step_seconds(&t.autodimmer.timer, 120, dir, 5, 10);
            update_dimmer_target();
            return off_or_time(t.autodimmer.timer);
        case Setting::DimmerTarget:
            if (enabled)
                step_value(&t.autodimmer.dimvalue, 0, 10, dir, 1, 1);
            return off_or(t.autodimmer.dimvalue, "%d");
        case Setting::PrealertTime:
            step_seconds(&t.countdowntimersettings.prealerttime, 60, dir, 5, 10);
            return off_or_time(t.countdowntimersettings.prealerttime);
        case Setting::PrealertInterval:
            step_seconds(&t.countdowntimersettings.prealertinterval, 60, dir, 1, 5);
            return off_or(t.countdowntimersettings.prealertinterval / 1000, "%d");
        case Setting::TimeupInterval:
            step_seconds(&t.countdowntimersettings.timeupinterval, 60, dir, 1, 5);
            return off_or(t.countdowntimersettings.timeupinterval / 1000, "%d");
        case Setting::Temperature:
            step_bit(&t.telem_units, TELEMUNIT_FAREN, dir);
            return (t.telem_units & TELEMUNIT_FAREN) ? _tr("Fahren") : _tr("Celsius");
        case Setting::Length:
            step_bit(&t.telem_units, TELEMUNIT_FEET, dir);
            return (t.telem_units & TELEMUNIT_FEET) ? _tr("Foot") : _tr("Meter");
        case Setting::Vibration: step_value(&t.vibration, 0, 1, dir, 1, 1); return t.vibration ? "On" : "Off";
    }
    return "";
}

void vibration_test_cb(GuiObject *, void *)
{
    MUSIC_Play(MUSIC_TIMER_WARNING);
}

// ---- Building the positions ------------------------------------------------------

struct Builder {
    int heading = 0, row = 0, button = 0;

    GuiObject *remember(GuiObject *obj)
    {
        if (!first_obj)
            first_obj = obj;
        return obj;
    }
    void add_heading(int y, const char *text)
    {
        remember(GUI_CreateLabel(&gui->heading[heading++], LABEL_X, static_cast<uint16_t>(y), nullptr, &SECTION_FONT,
                                 _tr(text)));
    }
    void add_caption(int y, const char *text, bool translate = true)
    {
        remember(GUI_CreateLabel(&gui->caption[row], LABEL_X, static_cast<uint16_t>(y), nullptr, &DEFAULT_FONT,
                                 translate ? _tr(text) : text));
    }
    GuiTextSelect *add_setting(int y, const char *text, Setting s, bool translate = true,
                               TextSelectSelectCallback press = nullptr)
    {
        add_caption(y, text, translate);
        GuiTextSelect *sel = &gui->value[row++];
        GUI_CreateTextSelect(sel, CONTROL_X, static_cast<uint16_t>(y), TEXTSELECT_96, press, setting_cb,
                             setting_data(s));
        return sel;
    }
    void add_button(int label_y, const char *text, int button_y, ButtonTextCallback caption, ButtonPressCallback cb)
    {
        add_caption(label_y, text);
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
    LANGPage_Select(PAGE_TxConfigureInit);
}

void start_touch_calibration();

void touch_cb(GuiObject *, void *)
{
    cp->calibrate = CALIB_TOUCH;
    start_touch_calibration();
}

void sticks_cb(GuiObject *, void *)
{
    cp->calibrate = CALIB_STICK;
    stick_state = STICK_CENTRE;
}

void build_position(int pos)
{
    first_obj = nullptr;
    dimmer_target = nullptr;
    Builder b;
    switch (pos) {
        case 0:
            b.add_heading(40, _tr_noop("Generic settings"));
            b.add_button(63, _tr_noop("Language"), 59, change_text, language_cb);
            b.add_setting(93, _tr_noop("Stick mode"), Setting::Mode);
            b.add_button(123, _tr_noop("Touch screen"), 119, calibrate_text, touch_cb);
            b.add_button(157, _tr_noop("Sticks"), 153, calibrate_text, sticks_cb);
            break;
        case 1:
            b.add_heading(40, _tr_noop("Buzzer settings"));
            b.add_setting(59, _tr_noop("Power On alarm"), Setting::PowerAlarm);
            b.add_setting(78, _tr_noop("Battery alarm"), Setting::BattAlarm);
            b.add_setting(97, _tr_noop("Alarm interval"), Setting::AlarmInterval);
            b.add_setting(116, _tr_noop("Buzz volume"), Setting::Volume);
            b.add_setting(135, _tr_noop("Power-down alert"), Setting::PowerDownAlert);
            b.add_heading(162, _tr_noop("LCD settings"));
            b.add_setting(181, _tr_noop("Backlight"), Setting::Backlight);
            b.add_setting(200, _tr_noop("Dimmer time"), Setting::DimmerTime);
            dimmer_target = b.add_setting(219, _tr_noop("Dimmer target"), Setting::DimmerTarget);
            update_dimmer_target();
            break;
        default:
            b.add_heading(40, _tr_noop("Timer settings"));
            b.add_setting(59, _tr_noop("Prealert time"), Setting::PrealertTime);
            b.add_setting(78, _tr_noop("Prealert interval"), Setting::PrealertInterval);
            b.add_setting(97, _tr_noop("Timeup interval"), Setting::TimeupInterval);
            b.add_heading(124, _tr_noop("Telemetry settings"));
            b.add_setting(143, _tr_noop("Temperature"), Setting::Temperature);
            b.add_setting(162, _tr_noop("Length"), Setting::Length);
            if (Transmitter.extra_hardware & VIBRATING_MOTOR) {
                b.add_heading(189, _tr_noop("Vibration settings"));
                b.add_setting(208, "Vibration:", Setting::Vibration, false, vibration_test_cb);
            }
            break;
    }
}

int scroll_cb(GuiObject *, uint8_t, int8_t dir, void *)
{
    int pos = scroll_pos + (dir > 0 ? 1 : -1);
    pos = pos < 0 ? 0 : pos >= NUM_POSITIONS ? NUM_POSITIONS - 1 : pos;
    if (pos != scroll_pos) {
        scroll_pos = static_cast<uint8_t>(pos);
        if (first_obj)
            GUI_RemoveHierObjects(first_obj);
        GUI_DrawBackground(0, 32, 304, 208);
        build_position(scroll_pos);
    }
    return scroll_pos;
}

// ---- Stick calibration ----------------------------------------------------------

const char *const MSG_CENTRE = _tr_noop("Center all \nsticks and knobs\nthen press ENT");
const char *const MSG_EXTREMES = _tr_noop("Move sticks and knobs\nto max & min positions\nthen press ENT");
const char *const MSG_DONE = _tr_noop("Calibration done.\n \nPress ENT.");

void show_stick_message(const char *text)
{
    gui->message.data = _tr(text);
    GUI_Redraw(&gui->message);
}

// Takes every button event while the calibration runs, ahead of the GUI's
// own handler (which would keep the short Exit presses).
int stick_buttons(uint32_t buttons, uint8_t flags, void *)
{
    if (!(flags & BUTTON_PRESS))
        return 1;
    if (buttons & BUTTON_Mask(BUT_EXIT)) {
        stick_state = stick_state == STICK_DONE ? STICK_FINISHED : STICK_CANCELLED;
        return 1;
    }
    if (!(buttons & BUTTON_Mask(BUT_ENTER)))
        return 0;
    switch (stick_state) {
        case STICK_CENTRE:
            for (int i = 0; i < NUM_STICK_CALIBRATIONS; i++) {
                const int32_t v = CHAN_ReadRawInput(i + 1);
                cp->seen_max[i] = cp->seen_min[i] = cp->seen_zero[i] = v;
            }
            show_stick_message(MSG_EXTREMES);
            stick_state = STICK_EXTREMES;
            break;
        case STICK_EXTREMES:
            GUI_DrawBackground(0, 0, LCD_SCREEN_WIDTH, LCD_SCREEN_HEIGHT);
            show_stick_message(MSG_DONE);
            stick_state = STICK_DONE;
            break;
        default: stick_state = STICK_FINISHED; break;
    }
    return 1;
}

// A stick that was not moved to both sides of its centre has no usable range:
// it keeps its previous calibration.
void store_stick_calibration()
{
    for (int i = 0; i < NUM_STICK_CALIBRATIONS; i++) {
        const int32_t max = cp->seen_max[i], min = cp->seen_min[i], zero = cp->seen_zero[i];
        if (!(min < zero && zero < max)) {
            printf("stick %d: not moved to both ends; its calibration stays\n", i + 1);
            continue;
        }
        // The readings are stored as the transmitter's 16-bit raw values.
        Transmitter.calibration[i].max = static_cast<uint16_t>(max);
        Transmitter.calibration[i].min = static_cast<uint16_t>(min);
        Transmitter.calibration[i].zero = static_cast<uint16_t>(zero);
    }
}

void end_stick_calibration()
{
    BUTTON_UnregisterCallback(&calib_action);
}

void run_stick_calibration()
{
    PROTOCOL_DeInit();
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
    BUTTON_RegisterCallback(&calib_action, 0x3FFFF, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY,
                            stick_buttons, nullptr);
    GUI_CreateLabel(&gui->message, 1, CALIB_Y, nullptr, &NARROW_FONT, _tr(MSG_CENTRE));
    memcpy(cp->saved, Transmitter.calibration, sizeof(cp->saved));
    for (int i = 0; i < NUM_STICK_CALIBRATIONS; i++) {
        cp->seen_max[i] = cp->seen_min[i] = cp->seen_zero[i] = CHAN_ReadRawInput(i + 1);
    }
    while (stick_state != STICK_FINISHED && stick_state != STICK_CANCELLED) {
        CLOCK_ResetWatchdog();
        if (PWR_CheckPowerSwitch()) {
            // Switched off: what was collected is no calibration, but the
            // other changed settings are kept as at any power-off.
            end_stick_calibration();
            CONFIG_SaveModelIfNeeded();
            CONFIG_SaveTxIfNeeded();
            PWR_Shutdown();
        }
        if (priority_ready & 1) {
            BUTTON_Handler();
            priority_ready = priority_ready & ~1;
        }
        if (priority_ready & 2) {
            GUI_RefreshScreen();
            priority_ready = 0;
        }
        for (int i = 0; i < NUM_STICK_CALIBRATIONS; i++) {
            const int32_t v = CHAN_ReadRawInput(i + 1);
            if (v > cp->seen_max[i])
                cp->seen_max[i] = v;
            else if (v < cp->seen_min[i])
                cp->seen_min[i] = v;
        }
        CLOCK_Spin();
    }
    if (stick_state == STICK_CANCELLED)
        memcpy(Transmitter.calibration, cp->saved, sizeof(cp->saved));
    else
        store_stick_calibration();
    end_stick_calibration();
    PROTOCOL_Init(0);
    PAGE_TxConfigureInit(0);
}

// ---- Touch calibration ------------------------------------------------------------

constexpr int TARGET1_X = 20, TARGET1_Y = 52;
constexpr int TARGET2_X = 300, TARGET2_Y = 220;

const char *touch_message_cb(GuiObject *, const void *)
{
    tfp_snprintf(cp->text, sizeof(cp->text), _tr_format("Touch target %d"), cp->touch_state <= 2 ? 1 : 2);
    return cp->text;
}

const char *touch_test_cb(GuiObject *, const void *)
{
    tfp_snprintf(cp->text, sizeof(cp->text), "%d*%d-%d-%d", cp->point.x, cp->point.y, cp->point.z1, cp->point.z2);
    return cp->text;
}

void create_target(int x, int y)
{
    GUI_CreateLabelBox(&gui->target, static_cast<uint16_t>(x), static_cast<uint16_t>(y), 11, 11, &SMALLBOX_FONT,
                       nullptr, nullptr, "");
}

void start_touch_calibration()
{
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    cp->touch_state = 0;
    GUI_CreateLabel(&gui->title, 40, 10, nullptr, &TITLE_FONT, _tr("Touch Calibrate"));
    create_target(TARGET1_X - 5, TARGET1_Y - 5);
    GUI_CreateLabelBox(&gui->message, 110, 110, 100, 20, &NARROW_FONT, touch_message_cb, nullptr, nullptr);
    memset(&cp->point, 0, sizeof(cp->point));
    SPITouch_Calibrate(0x10000, 0x10000, 0, 0);
}

void draw_cross(int x, int y)
{
    LCD_DrawFastHLine(static_cast<int16_t>(x - 5), static_cast<int16_t>(y), 11, SMALLBOX_FONT.font_color);
    LCD_DrawFastVLine(static_cast<int16_t>(x), static_cast<int16_t>(y - 5), 11, SMALLBOX_FONT.font_color);
}

bool drawn(const GuiObject &obj)
{
    return !(obj.flags & OBJF_DIRTY) && GUI_GetFullRedraw() == 0;
}

void touch_test_exit(GuiObject *, void *)
{
    PAGE_TxConfigureInit(0);
}

// The two points give the scale and offset of each axis; points that do not
// differ on an axis give none, and the calibration starts again.
void finish_touch_calibration()
{
    const struct touch &p1 = cp->first, &p2 = cp->point;
    const int dx = p2.x - p1.x, dy = p2.y - p1.y;
    if (dx == 0 || dy == 0) {
        printf("touch calibration: the two targets were touched at one place; again\n");
        GUI_RemoveObj(&gui->target);
        create_target(TARGET1_X - 5, TARGET1_Y - 5);
        cp->touch_state = 0;
        GUI_Redraw(&gui->message);
        return;
    }
    const int32_t xscale = (TARGET2_X - TARGET1_X) * 65536 / dx;
    const int32_t yscale = (TARGET2_Y - TARGET1_Y) * 65536 / dy;
    const int32_t xoffset = TARGET1_X - static_cast<int32_t>(static_cast<int64_t>(p1.x) * xscale / 65536);
    const int32_t yoffset = TARGET1_Y - static_cast<int32_t>(static_cast<int64_t>(p1.y) * yscale / 65536);
    SPITouch_Calibrate(xscale, yscale, xoffset, yoffset);
    Transmitter.touch = {xscale, yscale, xoffset, yoffset};  // kept in tx.ini, applied at start

    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    PAGE_ShowHeader_ExitOnly(_tr("Touch Test"), touch_test_exit);
    memset(&cp->point, 0, sizeof(cp->point));
    GUI_CreateLabelBox(&gui->message, 85, 107, 150, 25, &SMALLBOX_FONT, touch_test_cb, nullptr, nullptr);
    cp->touch_state = 6;
}

void touch_calibration_step()
{
    const bool touched = SPITouch_IRQ();
    switch (cp->touch_state) {
        case 0:
        case 3:
            if (drawn(gui->target)) {
                if (cp->touch_state == 0)
                    draw_cross(TARGET1_X, TARGET1_Y);
                else
                    draw_cross(TARGET2_X, TARGET2_Y);
                cp->touch_state++;
            }
            break;
        case 1:
        case 4:
            if (touched) {
                cp->point = SPITouch_GetCoords();
                cp->touch_state++;
            }
            break;
        case 2:
            if (touched) {
                cp->point = SPITouch_GetCoords();
                break;
            }
            cp->first = cp->point;
            GUI_RemoveObj(&gui->target);
            create_target(TARGET2_X - 5, TARGET2_Y - 5);
            cp->touch_state = 3;
            GUI_Redraw(&gui->message);
            break;
        case 5:
            if (touched)
                cp->point = SPITouch_GetCoords();
            else
                finish_touch_calibration();
            break;
        default:
            if (touched) {
                const struct touch t = SPITouch_GetCoords();
                if (memcmp(&t, &cp->point, sizeof(t)) != 0) {
                    cp->point = t;
                    GUI_Redraw(&gui->message);
                }
            }
            break;
    }
}

// ---- Language list ------------------------------------------------------------------

void (*language_return)(int);
char language_name[TEMPSTRINGLENGTH];

bool is_language_file(const char *name)
{
    return strncasecmp(name, "lang", 4) == 0;
}

int count_languages()
{
    int count = 1;
    char name[13];
    if (FS_OpenDir("language")) {
        while (FS_ReadDir(name))
            if (is_language_file(name))
                count++;
        FS_CloseDir();
    }
    return count > 255 ? 255 : count;
}

const char *language_string_cb(uint8_t row, void *)
{
    if (row == 0)
        return "English";
    char name[13], path[32];
    FILE *fh = nullptr;
    if (CONFIG_FindNthFile("language", is_language_file, row, name)) {
        tfp_snprintf(path, sizeof(path), "language/%s", name);
        fh = CONFIG_OpenForRead(path, nullptr, true);
    }
    const char *result = _tr("Unknown");
    if (fh) {
        if (fgets(language_name, sizeof(language_name), fh)) {
            // The line break (LF or CR LF) goes; a byte-order mark before the name too.
            language_name[strcspn(language_name, "\r\n")] = '\0';
            const char *text = language_name;
            if (memcmp(text, "\xEF\xBB\xBF", 3) == 0)
                text += 3;
            if (text[0] != '\0' && text[0] != ':')
                result = text;
        }
        fclose(fh);
    }
    return result;
}

void language_select_cb(GuiObject *, uint16_t index, void *)
{
    cp->language_row = static_cast<uint8_t>(index);
}

void language_close(GuiObject *, void *data)
{
    if (PAGE_CmdValue(data) == 1)
        CONFIG_ReadLang(cp->language_row);
    PAGE_RemoveAllObjects();
    if (language_return)
        language_return(0);
}

const char *load_text(GuiObject *, void *)
{
    return _tr("Load");
}
}  // namespace

void LANGPage_Select(void (*return_cb)(int))
{
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    language_return = return_cb;
    PAGE_CreateCancelButton(112, 4, language_close);
    GUI_CreateButton(&gui->load, 216, 4, BUTTON_96, load_text, language_close, PAGE_CmdData(1));
    const int count = count_languages();
    cp->language_row = Transmitter.language < count ? Transmitter.language : 0;
    GUI_CreateListBox(&gui->languages, 60, 40, 200, 192, static_cast<uint8_t>(count), cp->language_row,
                      language_string_cb, language_select_cb, nullptr, nullptr);
}

void PAGE_TxConfigureInit(int)
{
    cp->calibrate = CALIB_NONE;
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_TXCFG));
    GUI_CreateScrollbar(&gui->scrollbar, 304, 32, 208, NUM_POSITIONS, nullptr, scroll_cb, nullptr);
    scroll_pos = 0;
    build_position(scroll_pos);
}

void PAGE_TxConfigureEvent()
{
    if (cp->calibrate == CALIB_TOUCH)
        touch_calibration_step();
    else if (cp->calibrate == CALIB_STICK)
        run_stick_calibration();
}

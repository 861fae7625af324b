// The main page (page 0): the fixed header with the menu icons, the model
// name, battery and transmit power, and the elements of the model's layout
// (value boxes, switch icons, bar graphs, trims, the model icon), each
// redrawn only when what it shows has changed.
#include <cstring>

#include "common/common.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "common/timer.h"
#include "config/config.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "gui/lcd.h"
#include "pages/main_layout.h"
#include "pages/model_page.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/telemtest_page.h"

namespace {
MainPageObjs *const gui = &gui_objs.u.mainpage;
// Both pointers lead into storage shared with other pages. A sub-page may overwrite it, so
// PAGE_MainInit clears mp and creates the widgets again on the way back.
MainPageMem *const mp = &pagemem.mainpage;

// Kept outside pagemem: a sub-page's own state shares that union.
enum class SubPage : uint8_t { None, ModelLoad, TelemetryMonitor };
// None while the main page itself is showing. PAGE_MainEvent tests this before it touches mp or
// gui.
SubPage subpage;
buttonAction action;

constexpr const char *BATTERY_PICTURE = "media/bat.bmp";
constexpr const char *TXPOWER_PICTURE = "media/txpower.bmp";

enum class BoxKind { None, Timer, Telemetry, Channel };

// Splits a box's source code into its kind. Each test relies on the ones before it, so the code
// ranges must stay in the order timers, telemetry, channels. 0 and codes past the last channel are
// empty boxes.
BoxKind box_kind(unsigned code)
{
    if (code == 0 || code > BOX_CHANNEL_LAST)
        return BoxKind::None;
    if (code < BOX_TELEM_FIRST)
        return BoxKind::Timer;
    if (code < BOX_CHANNEL_FIRST)
        return BoxKind::Telemetry;
    return BoxKind::Channel;
}

const LabelStyle &box_style(unsigned type, bool alternate)
{
    if (type == ELEM_BIGBOX)
        return alternate ? BIGBOXNEG_FONT : BIGBOX_FONT;
    return alternate ? SMALLBOXNEG_FONT : SMALLBOX_FONT;
}

// The number used to notice a change, and for channels also the number shown. Channels are cut to
// whole percent, so 5678 becomes 56 and smaller movements cause no redraw. Telemetry ids count
// from 1, hence the + 1; timers and channels count from 0.
int32_t box_value(unsigned code)
{
    switch (box_kind(code)) {
        case BoxKind::Timer: return TIMER_GetValue(static_cast<int>(code - BOX_TIMER_FIRST));
        case BoxKind::Telemetry: return TELEMETRY_GetValue(static_cast<int>(code - BOX_TELEM_FIRST + 1));
        case BoxKind::Channel: return MIXER_GetChannel(code - BOX_CHANNEL_FIRST, APPLY_SAFETY | APPLY_SCALAR) / 100;
        default: return 0;
    }
}

// True for a value in alarm and also when no telemetry is arriving, so stale values get the
// alternate look too.
bool telemetry_alternate(unsigned code)
{
    const int id = static_cast<int>(code - BOX_TELEM_FIRST + 1);
    return TELEMETRY_HasAlarm(id) || !TELEMETRY_IsUpdated(TELEM_ANY_UPDATED);
}

// The element index travels inside the callback's data pointer. It is only a number and must not
// be dereferenced.
int index_of(const void *data)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(data));
}
const void *data_of(int index)
{
    return reinterpret_cast<const void *>(static_cast<intptr_t>(index));
}

// ---- Texts -----------------------------------------------------------------------

char text[TELEM_STR_LEN];

// Looks the source up in the layout at each call, so the widget needs only its index. The result
// usually lies in the shared text buffer and lasts only until the next text callback writes there.
const char *box_text(GuiObject *, const void *data)
{
    const unsigned code = Model.layout.elem[index_of(data)].src;
    switch (box_kind(code)) {
        case BoxKind::Timer: return TIMER_SetString(text, TIMER_GetValue(static_cast<int>(code - BOX_TIMER_FIRST)));
        case BoxKind::Telemetry: return TELEMETRY_GetValueStr(text, code - BOX_TELEM_FIRST + 1);
        case BoxKind::Channel: tfp_snprintf(text, sizeof(text), "%3d%%", box_value(code)); return text;
        default: return "";
    }
}

const char *voltage_text(GuiObject *, const void *)
{
    const unsigned mv = mp->battery_mv;
    // Readings up to 1 V are shown as dashes. Above that the last digit is cut, not rounded: 3879
    // mV gives 3 and 879 / 10 = 87, shown as 3.87V.
    if (mv <= 1000)
        return "-.--V";
    tfp_snprintf(text, sizeof(text), "%2d.%02dV", mv / 1000, (mv % 1000) / 10);
    return text;
}

const char *txpower_text(GuiObject *, const void *)
{
    return Model.tx_power < TXPOWER_LAST ? TXPOWER_NAMES[Model.tx_power] : "";
}

// Value for bars and trims alike, on the graphs' scale of -10000 to 10000; a trim of 25 becomes
// 2500. Sources count from 1, and a source of 0 would wrap round in the subtraction. show_elements
// makes no graph for such a source, and update_elements skips elements without a widget.
int32_t bar_value(void *data)
{
    const LayoutElement &e = Model.layout.elem[index_of(data)];
    if (e.type == ELEM_BAR)
        return MIXER_GetChannel(e.src - 1u, APPLY_SAFETY);
    return MIXER_GetTrim(e.src - 1u) * 100;
}

// ---- Sub-pages and menus -----------------------------------------------------------

void leave_for_subpage(SubPage kind)
{
    // Must run before the sub-page is shown: it stops main_buttons from taking the sub-page's keys
    // and makes PAGE_MainEvent leave the shared memory alone. PAGE_MainInit, handed to the
    // sub-page as its return call, undoes all three steps.
    BUTTON_UnregisterCallback(&action);
    subpage = kind;
    PAGE_SetModal(1);
}

void open_menu(GuiObject *, void *data)
{
    PAGE_SetSection(PAGE_CmdValue(data));
}

void name_press(GuiObject *, int8_t press_type, const void *)
{
    // Acts only when the press ends (-1), not on the first touch (0) or while held (1).
    if (press_type != -1)
        return;
    leave_for_subpage(SubPage::ModelLoad);
    MODELPage_ShowLoadSave(0, PAGE_MainInit);
}

void model_icon_press(GuiObject *, int8_t press_type, const void *)
{
    if (press_type == -1)
        PAGE_SetSection(PAGE_GROUP_MODEL);
}

void box_press(GuiObject *, int8_t press_type, const void *data)
{
    const unsigned code = Model.layout.elem[index_of(data)].src;
    switch (box_kind(code)) {
        case BoxKind::Timer: {
            const int t = static_cast<int>(code - BOX_TIMER_FIRST);
            // A short press starts or stops the timer when it ends; a hold resets it. box_held
            // limits the reset to once per hold and keeps the end of that hold from also starting
            // or stopping the timer.
            if (press_type == 0) {
                mp->box_held = 0;
            } else if (press_type == 1) {
                if (!mp->box_held)
                    TIMER_Reset(t);
                mp->box_held = 1;
            } else {
                if (!mp->box_held)
                    TIMER_StartStop(t);
                mp->box_held = 0;
            }
            break;
        }
        case BoxKind::Telemetry:
            if (press_type == -1) {
                leave_for_subpage(SubPage::TelemetryMonitor);
                PAGE_TelemtestModal(PAGE_MainInit, 0);
            }
            break;
        default: break;
    }
}

// ---- Buttons -----------------------------------------------------------------------

int main_buttons(uint32_t buttons, uint8_t flags, void *data)
{
    // After a long press has done its work, the rest of that key's events are eaten up to and
    // including the release. Otherwise the release after a long Enter would pass to the toolkit,
    // because the options icon then has the focus.
    if (mp->swallow) {
        if (flags & BUTTON_RELEASE)
            mp->swallow = 0;
        return 1;
    }
    // With a focus on the page the keys belong to the toolkit, so trims and quick pages work only
    // while nothing is selected.
    if (GUI_GetSelected())
        return 0;
    if (flags & BUTTON_LONGPRESS) {
        if (buttons & BUTTON_Mask(BUT_ENTER)) {
            GUI_SetSelected(&gui->options_icon);
            mp->swallow = 1;
            return 1;
        }
        if (buttons & BUTTON_Mask(BUT_EXIT)) {
            for (int t = 0; t < NUM_TIMERS; t++)
                TIMER_Reset(t);
            mp->swallow = 1;
            return 1;
        }
    }
    // Only the first press may open a quick page, not its repeats. Whatever is not taken here,
    // releases and repeats included, goes on to the trims.
    if ((flags & BUTTON_PRESS) && !(flags & BUTTON_LONGPRESS) && PAGE_QuickPage(buttons, flags))
        return 1;
    MIXER_UpdateTrim(buttons, flags, data);
    return 1;
}

// ---- Elements ----------------------------------------------------------------------

bool on_screen(uint16_t x, uint16_t y, uint16_t w, uint16_t h)
{
    // The sums are computed as int, so they cannot wrap at 16 bits. The separate tests of x and y
    // matter for elements of zero size, which would otherwise pass when placed exactly on the
    // right or bottom edge.
    return x < LCD_SCREEN_WIDTH && y < LCD_SCREEN_HEIGHT && x + w <= LCD_SCREEN_WIDTH && y + h <= LCD_SCREEN_HEIGHT;
}

void show_elements()
{
    for (int i = 0; i < NUM_ELEMS; i++) {
        const LayoutElement &e = Model.layout.elem[i];
        // An element at (0, 0) marks the end of the layout, and the other loops over the layout
        // stop there too. Elements skipped below keep their slot, so gui->elem, mp->cache and the
        // layout share one index.
        if (e.x == 0 && e.y == 0)
            break;
        uint16_t x, y, w, h;
        if (!MAINPAGE_WidgetLoc(&e, &x, &y, &w, &h) || !on_screen(x, y, w, h))
            continue;
        MainPageElem &obj = gui->elem[i];
        switch (e.type) {
            case ELEM_SMALLBOX:
            case ELEM_BIGBOX: {
                const BoxKind kind = box_kind(e.src);
                if (kind == BoxKind::None)
                    break;
                const int32_t v = box_value(e.src);
                // Remembers the value the box is created with, so the first update redraws it only
                // if it has changed since.
                mp->cache[i] = v;
                const bool alternate =
                    (kind == BoxKind::Timer && v < 0) || (kind == BoxKind::Telemetry && telemetry_alternate(e.src));
                GUI_CreateLabelBox(&obj.box, x, y, w, h, &box_style(e.type, alternate), box_text, box_press,
                                   data_of(i));
                break;
            }
            case ELEM_TOGGLE: {
                const ImageMapEntry img = TGLICO_GetImage(e.extra[0]);
                mp->cache[i] = e.extra[0];
                // Starts with the first icon whatever the switch position; update_toggle picks the
                // right one, or hides the image, at the next page event.
                GUI_CreateImageOffset(&obj.image, x, y, w, h, img.x_off, img.y_off, img.file, nullptr, nullptr);
                break;
            }
            case ELEM_BAR:
                // A bar without a valid source gets no widget, and update_elements then passes
                // over it.
                if (e.src == 0 || e.src > NUM_OUT_CHANNELS + NUM_VIRT_CHANNELS)
                    break;
                mp->cache[i] = bar_value(reinterpret_cast<void *>(static_cast<intptr_t>(i)));
                GUI_CreateBarGraph(&obj.bar, x, y, w, h, -10000, 10000, BAR_VERTICAL, bar_value,
                                   reinterpret_cast<void *>(static_cast<intptr_t>(i)));
                break;
            case ELEM_VTRIM:
            case ELEM_HTRIM:
                if (e.src == 0 || e.src > NUM_TRIMS)
                    break;
                mp->cache[i] = bar_value(reinterpret_cast<void *>(static_cast<intptr_t>(i)));
                GUI_CreateBarGraph(&obj.bar, x, y, w, h, -10000, 10000,
                                   e.type == ELEM_VTRIM ? TRIM_VERTICAL : TRIM_HORIZONTAL, bar_value,
                                   reinterpret_cast<void *>(static_cast<intptr_t>(i)));
                break;
            case ELEM_MODELICO:
                GUI_CreateImageOffset(&obj.image, x, y, w, h, 0, 0, CONFIG_GetCurrentIcon(), model_icon_press, nullptr);
                break;
            case ELEM_BATTERY:
                GUI_CreateLabelBox(&obj.box, x, y, 0, 0, &MICRO_FONT, voltage_text, nullptr, nullptr);
                break;
            case ELEM_TXPOWER:
                GUI_CreateLabelBox(&obj.box, x, y, 0, 0, &MICRO_FONT, txpower_text, nullptr, nullptr);
                break;
            default: break;
        }
    }
}

bool has_model_element()
{
    for (int i = 0; i < NUM_ELEMS; i++) {
        const LayoutElement &e = Model.layout.elem[i];
        if (e.x == 0 && e.y == 0)
            break;
        if (e.type == ELEM_MODELICO)
            return true;
    }
    return false;
}

const LabelStyle &battery_style()
{
    // The alarm look begins strictly below the limit; a voltage equal to it still looks normal.
    return mp->battery_mv < Transmitter.batt_alarm ? BATTALARM_FONT : BATTERY_FONT;
}

// The icon of a toggle for the switch positions now (0: none).
uint8_t toggle_icon(const LayoutElement &e)
{
    // Only the low seven bits hold the source number; the top bit is ignored here.
    const unsigned s = e.src & 0x7F;
    if (s == 0)
        return 0;
    const int32_t *raw = MIXER_GetInputs();
    // Sources that are not switches have two states: above zero shows the second icon, anything
    // else the first. The check against NUM_SOURCES keeps the index inside the inputs.
    if (s <= INP_RUDDER || s > INP_SWITCH_LAST) {
        if (s > NUM_SOURCES)
            return 0;
        const int state = raw[s] > 0 ? 1 : 0;
        return e.extra[state];
    }
    // A switch's positions are consecutive inputs starting at s, and the first active one that has
    // an icon wins. With icons {0, 5, 7}, an active s + 1 gives 5, while an active s alone gives 0
    // and the toggle is hidden.
    for (unsigned k = 0; k < 3; k++)
        if (e.extra[k] && s + k <= NUM_SOURCES && raw[s + k] > 0)
            return e.extra[k];
    return 0;
}

void update_toggle(int i, const LayoutElement &e)
{
    GuiImage &img = gui->elem[i].image;
    const uint8_t icon = toggle_icon(e);
    if (icon == 0) {
        GUI_SetHidden(&img, true);
        return;
    }
    // The picture is changed before the image is unhidden, so a toggle coming back does not show
    // its previous icon.
    const ImageMapEntry entry = TGLICO_GetImage(icon);
    GUI_ChangeImage(&img, entry.file, entry.x_off, entry.y_off);
    GUI_SetHidden(&img, false);
}

void update_elements()
{
    for (int i = 0; i < NUM_ELEMS; i++) {
        const LayoutElement &e = Model.layout.elem[i];
        if (e.x == 0 && e.y == 0)
            break;
        MainPageElem &obj = gui->elem[i];
        // Elements that show_elements skipped have no live widget. The flag is read through box
        // for images and bars too, so it must lie at the same place in each of them.
        if (!(obj.box.flags & OBJF_LIVE))
            continue;
        int32_t &cache = mp->cache[i];
        switch (e.type) {
            case ELEM_SMALLBOX:
            case ELEM_BIGBOX: {
                const int32_t v = box_value(e.src);
                switch (box_kind(e.src)) {
                    case BoxKind::Timer:
                        // The sign is tested apart from the seconds because division cuts toward
                        // zero: 400 and -100 both give 0, yet the style must change. Otherwise the
                        // box is redrawn once per whole second, 65000 to 64999 for example.
                        if ((v < 0) != (cache < 0)) {
                            GUI_SetLabelDesc(&obj.box, &box_style(e.type, v < 0));
                            cache = v;
                            GUI_Redraw(&obj.box);
                        } else if (v / 1000 != cache / 1000) {
                            cache = v;
                            GUI_Redraw(&obj.box);
                        }
                        break;
                    case BoxKind::Telemetry:
                        // The look says whether the value is in alarm or
                        // stale; the text always shows the latest value.
                        GUI_SetLabelDesc(&obj.box, &box_style(e.type, telemetry_alternate(e.src)));
                        if (v != cache) {
                            cache = v;
                            GUI_Redraw(&obj.box);
                        }
                        break;
                    default:
                        if (v != cache) {
                            cache = v;
                            GUI_Redraw(&obj.box);
                        }
                        break;
                }
                break;
            }
            case ELEM_TOGGLE: update_toggle(i, e); break;
            case ELEM_BAR:
            case ELEM_VTRIM:
            case ELEM_HTRIM: {
                const int32_t v = bar_value(reinterpret_cast<void *>(static_cast<intptr_t>(i)));
                if (v != cache) {
                    cache = v;
                    GUI_Redraw(&obj.bar);
                }
                break;
            }
            // Battery elements are refreshed by check_voltage. The model icon and the power text
            // are not updated here.
            default: break;
        }
    }
}

// The display follows every fall of 10 mV and rises of at least 20 mV.
void check_voltage()
{
    const uint16_t mv = PWR_ReadVoltage();
    // With 3870 mV shown (387), a reading of 3889 (388) is ignored, while 3890 (389) or 3869 (386)
    // is taken. An ignored reading leaves battery_mv alone, so a slow rise still adds up until it
    // shows.
    const int now = mv / 10, shown = mp->battery_mv / 10;
    if (now == shown || now == shown + 1)
        return;
    mp->battery_mv = mv;
    // PAGE_MainInit creates either the voltage label or the battery picture, hence the two checks.
    // The style is set again because the new voltage may have crossed the alarm limit.
    if (gui->battery.flags & OBJF_LIVE) {
        GUI_SetLabelDesc(&gui->battery, &battery_style());
        GUI_Redraw(&gui->battery);
    }
    if (gui->battery_icon.flags & OBJF_LIVE)
        GUI_Redraw(&gui->battery_icon);
    // Battery elements show the same voltage as the header.
    for (int i = 0; i < NUM_ELEMS; i++) {
        const LayoutElement &e = Model.layout.elem[i];
        if (e.x == 0 && e.y == 0)
            break;
        if (e.type == ELEM_BATTERY && (gui->elem[i].box.flags & OBJF_LIVE))
            GUI_Redraw(&gui->elem[i].box);
    }
}
}  // namespace

// Also the way back from both sub-pages, so it must build everything from nothing. Clearing mp has
// to come before show_elements, which fills the cache, and it also drops any held or swallowed key
// state.
void PAGE_MainInit(int)
{
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    memset(mp, 0, sizeof(*mp));
    subpage = SubPage::None;
    BUTTON_RegisterCallback(&action, BUTTON_NAV_MASK,
                            BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY, main_buttons, nullptr);

    GUI_CreateIcon(&gui->options_icon, 0, 0, PAGE_Icon(PAGE_ICON_OPTIONS), open_menu, PAGE_CmdData(PAGE_GROUP_TX));
    if (!has_model_element())
        GUI_CreateIcon(&gui->model_icon, 32, 0, PAGE_Icon(PAGE_ICON_MODEL), open_menu, PAGE_CmdData(PAGE_GROUP_MODEL));
    GUI_CreateLabelBox(&gui->name, 96, 8, 128, 24, &MODELNAME_FONT, nullptr, name_press, Model.name);

    // Must be read before the widgets are made, since battery_style and voltage_text work from it.
    mp->battery_mv = PWR_ReadVoltage();
    show_elements();
    if (Display.flags & SHOW_BAT_ICON)
        GUI_CreateImage(&gui->battery_icon, 270, 1, 48, 22, BATTERY_PICTURE);
    else
        GUI_CreateLabelBox(&gui->battery, 275, 10, 45, 20, &battery_style(), voltage_text, nullptr, nullptr);
    // The picture holds the power levels side by side, 48 pixels each; level 3 starts at x offset
    // 144.
    GUI_CreateImageOffset(&gui->txpower, 225, 4, 48, 24, static_cast<uint16_t>(Model.tx_power * 48), 0, TXPOWER_PICTURE,
                          nullptr, nullptr);
}

void PAGE_MainEvent()
{
    // While a sub-page is open, its state may lie where mp points, so updating elements or voltage
    // here would overwrite it. The telemetry monitor gets its page events passed on from here.
    if (subpage != SubPage::None) {
        if (subpage == SubPage::TelemetryMonitor)
            PAGE_TelemtestEvent();
        return;
    }
    update_elements();
    check_voltage();
}

void PAGE_MainExit()
{
    BUTTON_UnregisterCallback(&action);
    // Cleared so that a sub-page left open does not count as open after the page is gone.
    subpage = SubPage::None;
}

// Page 4, "Telemetry config": the model's six telemetry alarms, each a
// value of the current telemetry kind, a comparison and a threshold in the
// value's own units and range.
#include "pages/telemconfig_page.h"

#include "common/common.h"
#include "common/music.h"
#include "common/telemetry.h"
#include "config/display.h"
#include "config/model.h"
#include "gui/widgets.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/model_menu.h"

namespace {
TelemconfigPageObjs *const gui = &gui_objs.u.telemconfig;
TelemconfigPageMem *const tc = &pagemem.telemconfig;

// Shared by the callbacks of all rows, so a returned text holds until the next one is built.
char text[TELEM_STR_LEN];

// The index runs from 0 and selects the entries of Model's alarm arrays; name_text adds 1 for
// display.
int alarm_of(const void *data)
{
    return PAGE_CmdValue(data);
}

const char *name_text(GuiObject *, const void *data)
{
    tfp_snprintf(text, sizeof(text), "%s%d", _tr("Alarm"), alarm_of(data) + 1);
    return text;
}

// Id 0 stands for no value and is accepted without a range; other ids need a nonzero maximum to
// have a threshold.
bool offered(int id)
{
    return id == 0 || TELEMETRY_GetMaxValue(static_cast<unsigned>(id)) != 0;
}

// Steps over the kind's ids, passing those without a threshold range; at
// the top a passed id turns the step downward.
int step_id(int id, int dir)
{
    const int last = TELEMETRY_GetNumTelemSrc();
    // The step is cut to one id at a time so that each id on the way is tested by offered().
    dir = dir > 0 ? 1 : -1;
    int v = id;
    for (;;) {
        uint8_t changed = 0;
        v = GUI_TextSelectHelper(v, 0, last, dir, 1, 1, &changed);
        // No change means the end of the range was reached; if that id isn't offered, the old one
        // stays.
        if (!changed || offered(v))
            return offered(v) ? v : id;
        // Without the turn, unusable ids at the top would block the step. With last 10 and ids 9
        // and 10 not offered, a step up from 8 passes 9 and 10, turns, passes 9 and ends at 8
        // again. Downward the search ends at the latest at 0, which is offered.
        if (v == last)
            dir = -1;
    }
}

const char *id_value(GuiObject *, int8_t dir, void *data)
{
    const int i = alarm_of(data);
    if (dir != 0) {
        const int id = step_id(Model.telem_alarm_src[i], dir);
        if (id != Model.telem_alarm_src[i]) {
            Model.telem_alarm_src[i] = static_cast<uint8_t>(id);
            // The threshold's text is formatted for the chosen id, so it has to be redrawn with
            // it.
            GUI_Redraw(&gui->alarm[i].threshold);
        }
    }
    return TELEMETRY_ShortName(text, Model.telem_alarm_src[i]);
}

const char *compare_value(GuiObject *, int8_t dir, void *data)
{
    const int i = alarm_of(data);
    // One bit per alarm: the third alarm, i = 2, uses 0x04.
    const uint8_t bit = static_cast<uint8_t>(1u << i);
    const int was = (Model.telem_alarm_above & bit) ? 1 : 0;
    uint8_t changed = 0;
    // The step is negated because a set bit shows "<=" and a clear one ">": a step up goes from
    // "<=" to ">".
    const int now = GUI_TextSelectHelper(was, 0, 1, -dir, 1, 1, &changed);
    if (changed) {
        if (now)
            Model.telem_alarm_above |= bit;
        else
            Model.telem_alarm_above &= static_cast<uint8_t>(~bit);
        // Reset on a real change alone, since this callback also runs just to supply the text.
        TELEMETRY_ResetAlarm(i);
    }
    return now ? "<=" : ">";
}

void compare_press(GuiObject *, void *data)
{
    // Relies on the alarm sounds being numbered consecutively from MUSIC_TELEMALARM1.
    MUSIC_Play(static_cast<uint16_t>(MUSIC_TELEMALARM1 + alarm_of(data)));
}

const char *threshold_value(GuiObject *, int8_t dir, void *data)
{
    const int i = alarm_of(data);
    const unsigned id = Model.telem_alarm_src[i];
    // Without a value there is no range to step in, so the stored threshold is left alone.
    if (id == 0)
        return "----";
    int32_t &v = Model.telem_alarm_value[i];
    if (dir != 0) {
        const int32_t min = TELEMETRY_GetMinValue(id);
        const int32_t max = TELEMETRY_GetMaxValue(id);
        int step = 1, big_step = 10;
        // Above 1000 the step grows from 1 to 10. At exactly 1000 the direction decides: up leads
        // to 1010, down to 999, so the same values are met both ways.
        if (v > 1000 || (v == 1000 && dir > 0)) {
            step = 10;
            big_step = 100;
        }
        // These cases override the step chosen above. With a maximum of 20000, a threshold of 500
        // moves by 1 and one of 5000 by 10; from 10000 it moves up by 100 but down by 10. A
        // minimum of 50 or more takes precedence over both maximum tests.
        if (min >= 50) {
            step = 50;
            big_step = 500;
        } else if (max >= 1000 && max < 10000) {
            step = 10;
            big_step = 100;
        } else if (max >= 10000 && (v > 10000 || (v == 10000 && dir > 0))) {
            step = 100;
            big_step = 1000;
        }
        v = GUI_TextSelectHelper(v, min, max, dir, step, big_step, nullptr);
    }
    return TELEMETRY_GetValueStrByValue(text, id, v);
}

void header_exit(GuiObject *, void *)
{
    MODELMENU_Show();
}
}  // namespace

void PAGE_TelemconfigInit(int)
{
    PAGE_SetModal(0);
    // In the standard mixer mode the exit leads back to the model menu through header_exit.
    if (Model.mixer_mode == MIXER_STANDARD)
        PAGE_ShowHeader_ExitOnly(PAGE_GetName(PAGEID_TELEMCFG), header_exit);
    else
        PAGE_ShowHeader(PAGE_GetName(PAGEID_TELEMCFG));
    // The message is written into the page's storage because the label is handed a pointer to it,
    // not a text of its own.
    if (!PAGE_TelemStateCheck(tc->message, sizeof(tc->message))) {
        GUI_CreateLabelBox(&gui->message, 20, 80, 280, 100, &NARROW_FONT, nullptr, nullptr, tc->message);
        return;
    }
    for (int i = 0; i < TELEM_NUM_ALARMS; i++) {
        TelemconfigAlarmObjs &a = gui->alarm[i];
        void *const data = PAGE_CmdData(i);
        const uint16_t y = static_cast<uint16_t>(70 + 25 * i);
        GUI_CreateLabelBox(&a.name, 10, y, 55, 18, &DEFAULT_FONT, name_text, nullptr, data);
        GUI_CreateTextSelect(&a.value_id, 65, y, TEXTSELECT_96, nullptr, id_value, data);
        GUI_CreateTextSelect(&a.compare, 166, y, TEXTSELECT_64, compare_press, compare_value, data);
        GUI_CreateTextSelect(&a.threshold, 235, y, TEXTSELECT_64, nullptr, threshold_value, data);
    }
}

void PAGE_TelemconfigEvent() {}

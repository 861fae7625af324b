// Gyro sense (page 26): the gyro's gain per position of the gyro switch,
// 0-100 % (line scalar 2 x value - 100), on the gear output or the second
// auxiliary output.
#include <cstring>

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "common/mixer_standard.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/common_standard.h"

namespace {
GyroSenseObjs *const gui = &gui_objs.u.gyrosense;
GyroSenseMem *const mp = &pagemem.gyrosense;
// One buffer serves all the text callbacks here, so a returned string holds only until the next of
// them runs.
char text[32];

constexpr uint8_t TEMPLATE_GYRO = MIXERTEMPLATE_EXPO_DR;

// The lines of the second output, or of the gear output when it has none.
void read_lines()
{
    // The gear output is asked only when aux2 has no line, so with lines on both outputs the page
    // edits those of aux2.
    mp->count = STDMIX_GetMixers(mp->lines, mapped_std_channels.aux2, GYRO_VALUES);
    if (mp->count == 0)
        mp->count = STDMIX_GetMixers(mp->lines, mapped_std_channels.gear, GYRO_VALUES);
}

unsigned output()
{
    // The first line's dest stands for the whole set; without lines the gear output is reported.
    return mp->count ? mp->lines[0]->dest : mapped_std_channels.gear;
}

// Moves every gyro line to the other output.
void move_lines(unsigned to)
{
    // Taken before anything is changed, since output() reads the lines that are about to be
    // removed. The caller makes sure that to differs from it; if they were equal, the template
    // reset below would hit the target output itself.
    const unsigned from = output();
    Mixer buffer[GYRO_VALUES];
    for (unsigned i = 0; i < mp->count; i++) {
        // The lines are copied by value because mp->lines points into the mixer store, which the
        // template calls below rearrange. For the same reason read_lines() fetches fresh pointers
        // once the copies are stored.
        buffer[i] = *mp->lines[i];
        buffer[i].dest = static_cast<uint8_t>(to);
    }
    // The old output's lines go with its template (the store compacts them away).
    MIXER_SetTemplate(to, TEMPLATE_GYRO);
    MIXER_SetTemplate(from, MIXERTEMPLATE_NONE);
    MIXER_SetMixers(buffer, mp->count);
    read_lines();
    for (GuiTextSelect &v : gui->value)
        GUI_Redraw(&v);
}

const char *channel_cb(GuiObject *, int8_t dir, void *)
{
    const unsigned gear = mapped_std_channels.gear, aux2 = mapped_std_channels.aux2;
    if (dir) {
        // The direction picks the output rather than stepping through a list: up is always aux2,
        // down always gear. A repeated step the same way finds the output already in use and moves
        // nothing.
        const unsigned to = dir > 0 ? aux2 : gear;
        if (to != output() && mp->count)
            move_lines(to);
    }
    // Asked again after a possible move, so the text names the new output. Channels count from 0
    // inside and from 1 on screen: index 4 reads Ch5.
    if (output() == gear)
        tfp_snprintf(text, sizeof(text), "%s/%s%d", _tr("GEAR"), _tr("Ch"), gear + 1);
    else
        tfp_snprintf(text, sizeof(text), "%s/%s%d", _tr("AUX2"), _tr("Ch"), aux2 + 1);
    return text;
}

const char *value_cb(GuiObject *, int8_t dir, void *data)
{
    const unsigned k = static_cast<unsigned>(reinterpret_cast<uintptr_t>(data));
    Mixer *line = k < mp->count ? mp->lines[k] : nullptr;
    if (!line)
        return "";
    // Maps the scalar -100..100 to 0..100 %: -100 shows 0, 0 shows 50 and 50 shows 75. The integer
    // division drops the half of an odd scalar, so 51 also shows 75; it keeps its stored value
    // until a step rewrites it, one step up giving 76 and a scalar of 52.
    const int shown = (line->scalar + 100) / 2;
    if (dir) {
        uint8_t changed = 0;
        const int v = GUI_TextSelectHelper(shown, 0, 100, dir, 1, 2, &changed);
        if (changed) {
            ClockAtomic atomic;
            line->scalar = static_cast<int8_t>(v * 2 - 100);
        }
    }
    // Worked out from the scalar again because shown still holds the value from before the step.
    tfp_snprintf(text, sizeof(text), "%d%%", (line->scalar + 100) / 2);
    return text;
}

const char *value_label_cb(GuiObject *, const void *data)
{
    tfp_snprintf(text, sizeof(text), "%s %d", _tr("Value"), static_cast<int>(reinterpret_cast<uintptr_t>(data)) + 1);
    return text;
}
}  // namespace

void PAGE_GyroSenseInit(int)
{
    memset(mp, 0, sizeof(*mp));
    if (!STDMIX_StartPage(PAGEID_GYROSENSE, &gui->reason))
        return;
    PAGE_ShowHeader_SetLabel(STDMIX_TitleString, STDMIX_TitleData(PAGEID_GYROSENSE, SWITCHFUNC_GYROSENSE));
    read_lines();
    const unsigned positions =
        static_cast<unsigned>(INPUT_NumSwitchPos(mapped_std_channels.switches[SWITCHFUNC_GYROSENSE]));
    // The empty case has its own test because a count of 0 would match a switch with 0 positions.
    // Past this check there is one line per position, so row k edits the gain of position k.
    if (mp->count == 0 || mp->count != positions) {
        STDMIX_ShowInvalid(&gui->invalid);
        return;
    }
    GUI_CreateLabelBox(&gui->channel_label, 10, 40, 0, 0, &DEFAULT_FONT, nullptr, nullptr, _tr("Channel"));
    GUI_CreateTextSelect(&gui->channel, 120, 40, TEXTSELECT_128, nullptr, channel_cb, nullptr);
    GUI_CreateLabelBox(&gui->range, 120, 70, 128, 16, &NARROW_FONT, nullptr, nullptr, "0% - 100%");
    for (unsigned k = 0; k < mp->count; k++) {
        const uint16_t y = static_cast<uint16_t>(70 + 20 * (k + 1));
        void *data = reinterpret_cast<void *>(static_cast<uintptr_t>(k));
        GUI_CreateLabelBox(&gui->value_label[k], 10, y, 0, 0, &DEFAULT_FONT, value_label_cb, nullptr, data);
        GUI_CreateTextSelect(&gui->value[k], 120, y, TEXTSELECT_128, nullptr, value_cb, data);
    }
}

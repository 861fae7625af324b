// The sub-pages of the model page: the helicopter swash setup, the PPM input
// (trainer) setup and the options of the model's protocol.  Each replaces
// the model page's widgets and builds it again through its Ok button.
#include <cstring>

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "config/display.h"
#include "config/model.h"
#include "pages/model_page.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "protocol/interface.h"

namespace {
// sub serves both the swash page and the protocol page, ppm the two trainer modes and the PPM
// input.
auto *const sub = &gui_objs.u.model.u.sub;
auto *const ppm = &gui_objs.u.model.u.ppm;

constexpr uint16_t LABEL_X = 8;
constexpr uint16_t CONTROL_X = 136;

// One buffer for all selectors, so a returned text holds only until the next callback writes here.
char text[SOURCE_NAME_SIZE + 8];  // the value callbacks' text

// A step of a value; with dir 0 (only the text is asked for) the value as it
// is, so that showing a page never changes the model.
int32_t step_value(int32_t v, int32_t lo, int32_t hi, int dir, int step, int big, uint8_t *changed = nullptr)
{
    // Change is judged by comparing the values, so a step stopped at a limit reports none.
    const int32_t n = dir ? GUI_TextSelectHelper(v, lo, hi, dir, step, big, nullptr) : v;
    if (changed)
        *changed = n != v;
    return n;
}
// The option list of the protocol while its sub-page is shown.
const char *const *proto_options;

void ok_cb(GuiObject *, void *)
{
    // The callbacks write each step into the model at once, so there is nothing left to store and
    // no Cancel; Ok only goes back to the model page.
    PAGE_RemoveAllObjects();
    PAGE_ModelInit(0);
}

void title_row(GuiLabel *title, const char *caption)
{
    GUI_CreateLabel(title, 8, 10, nullptr, &TITLE_FONT, caption);
    PAGE_CreateOkButton(264, 4, ok_cb);
}

const char *number(int value)
{
    tfp_snprintf(text, sizeof(text), "%d", value);
    return text;
}

// ---- Swash --------------------------------------------------------------------------

constexpr const char *INV_CAPTIONS[] = {_tr_noop("ELE Inv"), _tr_noop("AIL Inv"), _tr_noop("COL Inv")};
// The caption and position tables run in the order elevator, aileron, collective, which must agree
// with mix_field and with the bits given to the inversion rows.
constexpr const char *MIX_CAPTIONS[] = {_tr_noop("ELE Mix"), _tr_noop("AIL Mix"), _tr_noop("COL Mix")};
constexpr uint16_t INV_Y[] = {68, 90, 112};
constexpr uint16_t MIX_Y[] = {140, 162, 184};

// Maps a row to its model field; an index other than 0 or 1 gives the collective.
uint8_t *mix_field(int i)
{
    return i == 0 ? &Model.ele_mix : i == 1 ? &Model.ail_mix : &Model.col_mix;
}

const char *swash_type_value_cb(GuiObject *, int8_t dir, void *)
{
    const auto type = static_cast<uint32_t>(
        step_value(static_cast<int32_t>(Model.swash_type), 0, SWASH_TYPE_LAST - 1, dir, 1, 1, nullptr));
    if (type != Model.swash_type) {
        // The guard lasts to the end of this block, so it covers the write to the model and not
        // the text lookup after it.
        ClockAtomic hold;
        Model.swash_type = type;
    }
    return MIXER_SwashType(Model.swash_type);
}

// data: the bit of swash_inv.
const char *swash_inv_value_cb(GuiObject *, int8_t dir, void *data)
{
    const auto bit = static_cast<uint8_t>(reinterpret_cast<uintptr_t>(data));
    // Two states treated as a number from 0 to 1, so the arrows work as on the other rows.
    const int on = step_value((Model.swash_inv & bit) ? 1 : 0, 0, 1, dir, 1, 1, nullptr);
    {
        ClockAtomic hold;
        // Changes one bit and keeps the other two: from 5, turning off bit 4 leaves 1. Reading and
        // writing the byte are both inside the guard.
        Model.swash_inv = static_cast<uint8_t>(on ? Model.swash_inv | bit : Model.swash_inv & ~bit);
    }
    return on ? _tr("Inverted") : _tr("Normal");
}

void swash_inv_press_cb(GuiObject *obj, void *data)
{
    const auto bit = static_cast<uint8_t>(reinterpret_cast<uintptr_t>(data));
    {
        ClockAtomic hold;
        // A press flips the setting without the arrows, so the selector has to be redrawn to show
        // it.
        Model.swash_inv ^= bit;
    }
    GUI_Redraw(obj);
}

// data: 0 elevator, 1 aileron, 2 collective.
const char *swash_mix_value_cb(GuiObject *, int8_t dir, void *data)
{
    // The pointer leads straight into the model, so the write through it below needs the guard as
    // well.
    uint8_t *field = mix_field(static_cast<int>(reinterpret_cast<uintptr_t>(data)));
    const int v = step_value(*field, 0, 100, dir, 1, 5, nullptr);
    if (v != *field) {
        ClockAtomic hold;
        *field = static_cast<uint8_t>(v);
    }
    return number(*field);
}

// ---- PPM input ------------------------------------------------------------------------

const char *ppm_channels_value_cb(GuiObject *, int8_t dir, void *)
{
    const int n = step_value(Model.ppmin_num_channels, 1, MAX_PPM_IN_CHANNELS, dir, 1, 1, nullptr);
    if (n != Model.ppmin_num_channels) {
        ClockAtomic hold;
        // The mask keeps the count within six bits.
        Model.ppmin_num_channels = static_cast<uint8_t>(n) & 0x3F;
    }
    return number(Model.ppmin_num_channels);
}

const char *trainer_sw_value_cb(GuiObject *, int8_t dir, void *)
{
    // With dir 0 the stored switch is taken as it is, so drawing the page leaves the model
    // untouched.
    const auto src = dir ? static_cast<uint8_t>(INPUT_SelectSource(Model.ppmin_sw, dir, nullptr)) : Model.ppmin_sw;
    if (src != Model.ppmin_sw) {
        ClockAtomic hold;
        Model.ppmin_sw = src;
    }
    return INPUT_SourceName(text, Model.ppmin_sw);
}

void trainer_sw_press_cb(GuiObject *obj, void *)
{
    {
        ClockAtomic hold;
        // Flips the inversion bit and keeps the switch number.
        Model.ppmin_sw ^= SRC_INV;
    }
    GUI_Redraw(obj);
}

void trainer_sw_input_cb(GuiObject *obj, int source, int, void *)
{
    uint8_t changed;
    // Takes the input the user has just moved as the new switch; the model is written only if that
    // is a different one.
    const auto src = static_cast<uint8_t>(INPUT_SelectInput(Model.ppmin_sw, static_cast<unsigned>(source), &changed));
    if (changed) {
        ClockAtomic hold;
        Model.ppmin_sw = src;
    }
    GUI_Redraw(obj);
}

// data: 0 centre, 1 delta.
const char *pulse_value_cb(GuiObject *, int8_t dir, void *data)
{
    const bool delta = reinterpret_cast<uintptr_t>(data) != 0;
    // One callback serves both rows: the centre runs from 1000 to 1800, the delta from 100 to 700,
    // both in steps of 10 or 50.
    uint16_t *field = delta ? &Model.ppmin_deltapw : &Model.ppmin_centerpw;
    const int v = step_value(*field, delta ? 100 : 1000, delta ? 700 : 1800, dir, 10, 50, nullptr);
    if (v != *field) {
        ClockAtomic hold;
        *field = static_cast<uint16_t>(v);
    }
    return number(*field);
}

// data: the map entry 0-7.
const char *map_value_cb(GuiObject *, int8_t dir, void *data)
{
    // What an entry means depends on the mode: a source number in the stick trainer, otherwise a
    // model channel counted from 0 with -1 for none.
    int8_t *entry = &Model.ppmin_map[reinterpret_cast<uintptr_t>(data)];
    int v = *entry;
    if (Model.ppmin_mode == PPM_IN_TRAIN2) {
        // A source number; -1 (unmapped) steps as "none".
        v = static_cast<int>(INPUT_SelectAbbrevSource(static_cast<unsigned>(v < 0 ? 0 : v), dir));
        // The test of dir matters: an unmapped -1 has become 0 in v, and without it merely showing
        // the page would write that back.
        if (v != *entry && dir) {
            ClockAtomic hold;
            *entry = static_cast<int8_t>(v);
        }
        return INPUT_SourceNameAbbrevSwitch(text, static_cast<unsigned>(*entry < 0 ? 0 : *entry));
    }
    // An entry beyond the model's channels counts as unmapped.
    if (v >= Model.num_channels)
        v = -1;
    // With eight channels the values run from -1 to 7, shown as "None" and Ch1 to Ch8.
    v = step_value(v, -1, Model.num_channels - 1, dir, 1, 1, nullptr);
    // An entry beyond the channels is shown as "None" but stays in the model until the user steps
    // it.
    if (dir && v != *entry) {
        ClockAtomic hold;
        *entry = static_cast<int8_t>(v);
    }
    if (v < 0)
        return _tr("None");
    tfp_snprintf(text, sizeof(text), _tr_format("Ch%d"), v + 1);
    return text;
}

// ---- Protocol options ---------------------------------------------------------------

// data: the option's index.
const char *option_value_cb(GuiObject *, int8_t dir, void *data)
{
    const int i = static_cast<int>(reinterpret_cast<uintptr_t>(data));
    // An index without an option gives an empty text before anything in the model is touched.
    const char *const *option = PROTOCOL_Option(proto_options, i);
    if (!option)
        return "";
    int16_t *value = &Model.proto_opts[i];
    ProtoOptionRange range;
    int v;
    // Numeric options bring their own range and step sizes; the others are an index into their
    // list of value texts.
    const bool numeric = PROTOCOL_OptionNumeric(option, &range);
    if (numeric)
        v = step_value(*value, range.min, range.max, dir, range.small_step, range.large_step, nullptr);
    else
        v = step_value(*value, 0, PROTOCOL_OptionValueCount(option) - 1, dir, 1, 1, nullptr);
    if (v != *value) {
        *value = static_cast<int16_t>(v);
        // Called after the model holds the new value, and only on a change, so redrawing the page
        // does not trigger it.
        PROTOCOL_SetOptions();
    }
    if (numeric)
        return number(*value);
    // A value out of the list (from an old file) is shown as the nearest one.
    const int count = PROTOCOL_OptionValueCount(option);
    // Only the display is limited, the stored value stays. With three texts a stored 5 is shown as
    // index 2, which is option[3], since option[0] is the name.
    const int shown = *value < 0 ? 0 : *value >= count ? count - 1 : *value;
    return count > 0 ? _tr(option[1 + shown]) : "";
}
}  // namespace

void MODELPAGE_Config()
{
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
    title_row(&sub->title, _tr("Helicopter"));
    GUI_CreateLabel(&sub->label[0], LABEL_X, 40, nullptr, &DEFAULT_FONT, _tr("SwashType"));
    // Row 0 is the swash type, rows 1-3 the inversions and rows 4-6 the mix amounts, which gives
    // the offsets in the loops below.
    GUI_CreateTextSelect(&sub->value[0], CONTROL_X, 39, TEXTSELECT_96, nullptr, swash_type_value_cb, nullptr);
    for (int i = 0; i < 3; i++) {
        GUI_CreateLabel(&sub->label[1 + i], LABEL_X, INV_Y[i], nullptr, &DEFAULT_FONT, _tr(INV_CAPTIONS[i]));
        // The data is the bit itself, 1, 2 or 4, and not the row number, as both callbacks apply
        // it directly to swash_inv.
        GUI_CreateTextSelect(&sub->value[1 + i], CONTROL_X, static_cast<uint16_t>(INV_Y[i] - 1), TEXTSELECT_96,
                             swash_inv_press_cb, swash_inv_value_cb, reinterpret_cast<void *>(uintptr_t{1} << i));
    }
    for (int i = 0; i < 3; i++) {
        GUI_CreateLabel(&sub->label[4 + i], LABEL_X, MIX_Y[i], nullptr, &DEFAULT_FONT, _tr(MIX_CAPTIONS[i]));
        GUI_CreateTextSelect(&sub->value[4 + i], CONTROL_X, static_cast<uint16_t>(MIX_Y[i] - 1), TEXTSELECT_96, nullptr,
                             swash_mix_value_cb, reinterpret_cast<void *>(static_cast<uintptr_t>(i)));
    }
}

void MODELTRAIN_Config()
{
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
    const unsigned mode = Model.ppmin_mode;
    title_row(&ppm->title, mode == PPM_IN_TRAIN1   ? _tr("Trainer Cfg (Channel)")
                           : mode == PPM_IN_TRAIN2 ? _tr("Trainer Cfg (Stick)")
                                                   : _tr("PPMIn Cfg (Extend)"));
    // As a source of extra inputs the PPM signal has a channel count to set; the trainer modes
    // have a switch in its place and the channel map further down.
    if (mode == PPM_IN_SOURCE) {
        GUI_CreateLabel(&ppm->label[0], LABEL_X, 40, nullptr, &DEFAULT_FONT, _tr("Num Channels"));
        GUI_CreateTextSelect(&ppm->value[0], CONTROL_X, 40, TEXTSELECT_96, nullptr, ppm_channels_value_cb, nullptr);
    } else {
        GUI_CreateLabel(&ppm->label[0], LABEL_X, 40, nullptr, &DEFAULT_FONT, _tr("Trainer Sw"));
        GUI_CreateTextSource(&ppm->value[0], CONTROL_X, 40, TEXTSELECT_96, trainer_sw_press_cb, trainer_sw_value_cb,
                             trainer_sw_input_cb, nullptr);
    }
    GUI_CreateLabel(&ppm->label[1], LABEL_X, 60, nullptr, &DEFAULT_FONT, _tr("Center PW"));
    // Null data selects the centre in pulse_value_cb, the 1 given to the next selector the delta.
    GUI_CreateTextSelect(&ppm->value[1], CONTROL_X, 60, TEXTSELECT_96, nullptr, pulse_value_cb, nullptr);
    GUI_CreateLabel(&ppm->label[2], LABEL_X, 80, nullptr, &DEFAULT_FONT, _tr("Delta PW"));
    GUI_CreateTextSelect(&ppm->value[2], CONTROL_X, 80, TEXTSELECT_96, nullptr, pulse_value_cb,
                         reinterpret_cast<void *>(uintptr_t{1}));
    // The map belongs to the trainer modes only.
    if (mode == PPM_IN_SOURCE)
        return;
    // The labels' texts live in the selectors' neighbours: one small buffer each.
    static char captions[MAX_PPM_IN_CHANNELS][12];
    for (int i = 0; i < 4; i++) {
        const auto y = static_cast<uint16_t>(120 + 20 * i);
        for (int half = 0; half < 2; half++) {
            // The left column holds entries 0-3 and the right one 4-7: row 1 on the right is entry
            // 5, labelled PPM6. The captions array must therefore have at least eight entries.
            const int k = i + 4 * half;
            tfp_snprintf(captions[k], sizeof(captions[k]), _tr_format("PPM%d"), k + 1);
            GUI_CreateLabel(&ppm->map_label[k], half ? 164 : LABEL_X, y, nullptr, &DEFAULT_FONT, captions[k]);
            GUI_CreateTextSelect(&ppm->map[k], half ? 216 : 60, y, TEXTSELECT_96, nullptr, map_value_cb,
                                 reinterpret_cast<void *>(static_cast<uintptr_t>(k)));
        }
    }
}

void MODELPROTO_Config()
{
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
    // Set before any selector is created, because option_value_cb looks its option up in this
    // list.
    proto_options = PROTOCOL_GetOptions();
    title_row(&sub->title, PROTOCOL_Name(Model.protocol));
    for (int i = 0; i < MODEL_SUB_ROWS; i++) {
        const char *const *option = PROTOCOL_Option(proto_options, i);
        // The first option that is missing or has an empty name ends the list; MODEL_SUB_ROWS
        // limits how many can be shown.
        if (!option || !option[0] || !option[0][0])
            break;
        const auto y = static_cast<uint16_t>(40 + 24 * i);
        GUI_CreateLabel(&sub->label[i], LABEL_X, y, nullptr, &DEFAULT_FONT, _tr(option[0]));
        // The row number is also the index into the option list and into the model's proto_opts,
        // so rows may not be skipped or reordered.
        GUI_CreateTextSelect(&sub->value[i], CONTROL_X, y, TEXTSELECT_96, nullptr, option_value_cb,
                             reinterpret_cast<void *>(static_cast<uintptr_t>(i)));
    }
}

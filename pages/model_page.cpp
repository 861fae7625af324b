// Page 2, "Model setup": the model-wide settings of Model (file operations,
// mixer editing mode, name and icon, model type, PPM input, protocol with its
// channel count, power and fixed id) and the bind button.  Edits act on Model
// in place; only renaming and "Reset" write the model file from here.
#include <cstring>

#include "common/common.h"
#include "common/mixer_standard.h"
#include "common/remap_channels.h"
#include "config/config.h"
#include "config/display.h"
#include "config/model.h"
#include "gui/lcd.h"
#include "pages/model_page.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/model_menu.h"
#include "protocol/interface.h"

namespace {
auto *const gui = &gui_objs.u.model.u.page;
GuiKeyboard *const keyboard = &gui_objs.u.model.u.keyboard;
ModelPageMem *const mp = &pagemem.model;

constexpr const char *HELI_LABEL = _tr_noop("Helicopter");
constexpr const char *PLANE_LABEL = _tr_noop("Airplane");
constexpr const char *MULTI_LABEL = _tr_noop("Multirotor");
constexpr const char *TYPE_LABELS[] = {HELI_LABEL, PLANE_LABEL, MULTI_LABEL};
static_assert(std::size(TYPE_LABELS) == MODELTYPE_LAST);
constexpr const char *FILE_OPS[] = {_tr_noop("Load..."), _tr_noop("Copy To..."), _tr_noop("Template.."),
                                    _tr_noop("Reset")};
constexpr uint8_t FILE_RESET = 3;
constexpr const char *PPMIN_LABELS[] = {_tr_noop("None"), _tr_noop("Channel"), _tr_noop("Stick"), _tr_noop("Extend")};
static_assert(std::size(PPMIN_LABELS) == PPM_IN_SOURCE + 1);

constexpr uint16_t LABEL_X = 8;
constexpr uint16_t CONTROL_X = 136;
constexpr uint16_t SECOND_X = 236;
constexpr uint32_t FIXED_ID_MAX = 999999;

// The keyboard's result flag: 1 for "DONE", 0 for Exit.
int callback_result;
char text[48];  // the value callbacks' text

// A step of a value; with dir 0 (only the text is asked for) the value as it
// is, so that showing a page never changes the model.
int32_t step_value(int32_t v, int32_t lo, int32_t hi, int dir, int step, int big, uint8_t *changed = nullptr)
{
    const int32_t n = dir ? GUI_TextSelectHelper(v, lo, hi, dir, step, big, nullptr) : v;
    if (changed)
        *changed = n != v;
    return n;
}

// ---- Texts -------------------------------------------------------------------------

// Copies src into dst and shortens it, while it is wider than width - 2 on a
// button, by one character before a closing "..".
const char *fit_button_text(char *dst, size_t size, const char *src, uint16_t width)
{
    strlcpy(dst, src, size);
    LCD_SetFont(BUTTON_FONT.font ? BUTTON_FONT.font : DEFAULT_FONT.font);
    for (;;) {
        uint16_t w, h;
        LCD_GetStringDimensions(dst, &w, &h);
        if (w <= width - 2)
            break;
        size_t n = strlen(dst);
        if (n && dst[n - 1] == '.')
            n--;
        if (n < 3)
            break;
        dst[n - 3] = '.';
        dst[n - 2] = '.';
        dst[n - 1] = '\0';
    }
    return dst;
}

void set_fixed_id_text()
{
    if (Model.fixed_id)
        tfp_snprintf(mp->fixed_id, sizeof(mp->fixed_id), "%u", static_cast<unsigned>(Model.fixed_id));
    else
        strlcpy(mp->fixed_id, _tr("None"), sizeof(mp->fixed_id));
}

// ---- Header --------------------------------------------------------------------------

// The exit icon of the Standard-mode header leads to the model menu.  A long
// Enter left over from that header after the mode went back to Advanced
// finds the page removed: it is built again.
void std_header_cb(GuiObject *, void *)
{
    if (Model.mixer_mode == MIXER_STANDARD)
        MODELMENU_Show();
    else if (GUI_IsEmpty())
        PAGE_ModelInit(0);
}

void show_header()
{
    if (Model.mixer_mode == MIXER_STANDARD)
        PAGE_ShowHeader_ExitOnly(PAGE_GetName(PAGEID_MODEL), std_header_cb);
    else
        PAGE_ShowHeader(PAGE_GetName(PAGEID_MODEL));
    mp->header_mode = static_cast<uint8_t>(Model.mixer_mode);
}

void update_header()
{
    if (Model.mixer_mode == mp->header_mode)
        return;
    PAGE_RemoveHeader();
    show_header();
}

// ---- Rows --------------------------------------------------------------------------

void file_press_cb(GuiObject *, void *)
{
    if (mp->file_op == FILE_RESET) {
        CONFIG_ResetModel();
        CONFIG_SaveModelIfNeeded();
        set_fixed_id_text();
        update_header();
        GUI_SetFullRedraw(2);
        return;
    }
    MODELPage_ShowLoadSave(mp->file_op, PAGE_ModelInit);
}

const char *file_value_cb(GuiObject *, int8_t dir, void *)
{
    mp->file_op = static_cast<uint8_t>(step_value(mp->file_op, 0, FILE_RESET, dir, 1, 1, nullptr));
    return _tr(FILE_OPS[mp->file_op]);
}

const char *mixer_mode_value_cb(GuiObject *obj, int8_t dir, void *)
{
    const int max = Model.type == MODELTYPE_HELI ? MIXER_STANDARD : MIXER_ADVANCED;
    uint8_t changed;
    const unsigned mode =
        static_cast<unsigned>(step_value(static_cast<int32_t>(Model.mixer_mode), 0, max, dir, 1, 1, &changed));
    if (changed) {
        Model.mixer_mode = mode;
        if (mode == MIXER_STANDARD) {
            if (STDMIXER_ValidateTraditionModel()) {
                STDMIXER_SetChannelOrderByProtocol();
                STDMIXER_SaveSwitches();
            } else {
                Model.mixer_mode = MIXER_ADVANCED;
                PAGE_ShowInvalidStandardMixerDialog(obj);
            }
        }
        update_header();
    }
    return STDMIXER_ModeName(Model.mixer_mode);
}

const char *name_text_cb(GuiObject *obj, void *)
{
    char name[MODEL_NAME_LEN + 1];
    memcpy(name, Model.name, MODEL_NAME_LEN);
    name[MODEL_NAME_LEN] = '\0';
    return fit_button_text(text, sizeof(text), name, obj->box.width);
}

void name_done_cb(GuiObject *, void *)
{
    GUI_RemoveObj(keyboard);
    if (callback_result == 1) {
        strlcpy(Model.name, mp->name, sizeof(Model.name));
        CONFIG_SaveModelIfNeeded();
    }
    PAGE_ModelInit(0);
}

void name_press_cb(GuiObject *, void *)
{
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
    memcpy(mp->name, Model.name, MODEL_NAME_LEN);
    mp->name[MODEL_NAME_LEN - 1] = '\0';
    callback_result = 1;
    GUI_CreateKeyboard(keyboard, KEYBOARD_ALPHA, mp->name, MODEL_NAME_LEN - 1, name_done_cb, &callback_result);
}

const char *icon_text_cb(GuiObject *obj, void *)
{
    return fit_button_text(text, sizeof(text), _tr("Icon"), obj->box.width);
}

void icon_press_cb(GuiObject *, void *)
{
    MODELPage_ShowLoadSave(3, PAGE_ModelInit);
}

void type_press_cb(GuiObject *, void *)
{
    if (Model.type == MODELTYPE_HELI)
        MODELPAGE_Config();
}

const char *type_value_cb(GuiObject *obj, int8_t dir, void *)
{
    uint8_t changed;
    Model.type =
        static_cast<uint32_t>(step_value(static_cast<int32_t>(Model.type), 0, MODELTYPE_LAST - 1, dir, 1, 1, &changed));
    if (changed) {
        GUI_TextSelectEnablePress(static_cast<GuiTextSelect *>(obj), Model.type == MODELTYPE_HELI);
        if (Model.type != MODELTYPE_HELI && Model.mixer_mode != MIXER_ADVANCED) {
            Model.mixer_mode = MIXER_ADVANCED;
            GUI_Redraw(&gui->mixer_mode);
            update_header();
        }
    }
    return _tr(TYPE_LABELS[Model.type < MODELTYPE_LAST ? Model.type : MODELTYPE_HELI]);
}

void ppm_in_press_cb(GuiObject *, void *)
{
    if (Model.ppmin_mode != PPM_IN_OFF)
        MODELTRAIN_Config();
}

const char *ppm_in_value_cb(GuiObject *obj, int8_t dir, void *)
{
    uint8_t changed;
    const unsigned old = Model.ppmin_mode;
    const unsigned mode =
        static_cast<unsigned>(step_value(static_cast<int32_t>(old), 0, PPM_IN_SOURCE, dir, 1, 1, &changed));
    if (changed) {
        {
            ClockAtomic hold;
            Model.ppmin_mode = mode & 3;
            if (mode == PPM_IN_TRAIN1) {
                for (int i = 0; i < MAX_PPM_IN_CHANNELS; i++)
                    Model.ppmin_map[i] = static_cast<int8_t>(i < Model.num_channels ? i : -1);
            } else if (mode == PPM_IN_TRAIN2) {
                for (int i = 0; i < MAX_PPM_IN_CHANNELS; i++)
                    Model.ppmin_map[i] = static_cast<int8_t>(i < NUM_STICKS ? i + 1 : -1);
            } else if (mode == PPM_IN_SOURCE &&
                       (Model.ppmin_num_channels < 1 || Model.ppmin_num_channels > MAX_PPM_IN_CHANNELS)) {
                // Extend reads 1-8 inputs: a count outside starts at all
                // that a frame carries.
                Model.ppmin_num_channels = MAX_PPM_IN_CHANNELS;
            }
        }
        if (old == PPM_IN_OFF)
            PPMin_Start();
        else if (mode == PPM_IN_OFF)
            PPMin_Stop();
        GUI_TextSelectEnablePress(static_cast<GuiTextSelect *>(obj), mode != PPM_IN_OFF);
    }
    return _tr(PPMIN_LABELS[Model.ppmin_mode]);
}

void proto_press_cb(GuiObject *, void *)
{
    if (PROTOCOL_GetOptions())
        MODELPROTO_Config();
}

// The whole change of protocol.  The new protocol is loaded but not started:
// that takes Bind/Re-Init or a model load.
void change_protocol(unsigned protocol)
{
    const uint8_t *old_map = ProtocolChannelMap[Model.protocol < PROTOCOL_COUNT ? Model.protocol : 0];
    PROTOCOL_DeInit();
    {
        ClockAtomic hold;
        Model.protocol = protocol;
        PROTOCOL_Load();
        Model.num_channels = static_cast<uint8_t>(PROTOCOL_DefaultNumChannels());
        Model.tx_power = PROTOCOL_HasPowerAmp(protocol) ? mp->last_power : static_cast<uint32_t>(TXPOWER_150mW);
        for (int16_t &opt : Model.proto_opts)
            opt = 0;
    }
    GUI_Redraw(&gui->tx_power);
    GUI_Redraw(&gui->num_channels);
    if (Model.mixer_mode == MIXER_STANDARD)
        STDMIXER_SetChannelOrderByProtocol();
    else
        RemapChannelsForProtocol(old_map);
    GUI_Redraw(&gui->bind);
}

const char *proto_value_cb(GuiObject *obj, int8_t dir, void *)
{
    uint8_t changed;
    const unsigned protocol = static_cast<unsigned>(
        step_value(static_cast<int32_t>(Model.protocol), 0, PROTOCOL_COUNT - 1, dir, 1, 1, &changed));
    if (changed)
        change_protocol(protocol);
    GUI_TextSelectEnablePress(static_cast<GuiTextSelect *>(obj), PROTOCOL_GetOptions() != nullptr);
    if (Model.protocol == PROTOCOL_NONE)
        return _tr("None");
    if (PROTOCOL_HasModule(Model.protocol))
        return PROTOCOL_Name(Model.protocol);
    tfp_snprintf(text, sizeof(text), "*%s", PROTOCOL_Name(Model.protocol));
    return text;
}

const char *num_channels_value_cb(GuiObject *, int8_t dir, void *)
{
    const int max = PROTOCOL_NumChannels();
    const int n = step_value(Model.num_channels, 1, max > 0 ? max : 1, dir, 1, 1, nullptr);
    if (n != Model.num_channels) {
        ClockAtomic hold;
        Model.num_channels = static_cast<uint8_t>(n);
    }
    tfp_snprintf(text, sizeof(text), "%d", Model.num_channels);
    return text;
}

const char *tx_power_value_cb(GuiObject *, int8_t dir, void *)
{
    if (!PROTOCOL_HasPowerAmp(Model.protocol))
        return _tr("Default");
    if (dir) {
        Model.tx_power = static_cast<uint32_t>(
            step_value(static_cast<int32_t>(Model.tx_power), 0, TXPOWER_LAST - 1, dir, 1, 1, nullptr));
        mp->last_power = static_cast<uint8_t>(Model.tx_power);
    }
    return TXPOWER_NAMES[Model.tx_power < TXPOWER_LAST ? Model.tx_power : TXPOWER_150mW];
}

void fixed_id_done_cb(GuiObject *, void *)
{
    if (callback_result == 1)
        Model.fixed_id = static_cast<uint32_t>(mp->fixed_id[0] ? exact_atoi(mp->fixed_id) : 0);
    GUI_RemoveObj(keyboard);
    PAGE_ModelInit(0);
}

void fixed_id_press_cb(GuiObject *, void *)
{
    PAGE_SetModal(1);
    if (Model.fixed_id == 0) {
        const uint32_t id = PROTOCOL_CurrentID();
        if (id)
            tfp_snprintf(mp->fixed_id, sizeof(mp->fixed_id), "%u", static_cast<unsigned>(id));
        else
            mp->fixed_id[0] = '\0';
    }
    PAGE_RemoveAllObjects();
    callback_result = 1;
    GUI_CreateKeyboard(keyboard, KEYBOARD_NUM, mp->fixed_id, FIXED_ID_MAX, fixed_id_done_cb, &callback_result);
}

const char *fixed_id_text_cb(GuiObject *, void *)
{
    return mp->fixed_id;
}

const char *bind_text_cb(GuiObject *obj, void *)
{
    return fit_button_text(text, sizeof(text), PROTOCOL_AutoBindEnabled() ? _tr("Re-Init") : _tr("Bind"),
                           obj->box.width);
}

void bind_press_cb(GuiObject *, void *)
{
    if (PROTOCOL_AutoBindEnabled())
        PROTOCOL_Init(0);
    else
        PROTOCOL_Bind();
}

void row_label(int row, uint16_t y, const char *caption)
{
    GUI_CreateLabel(&gui->label[row], LABEL_X, y, nullptr, &DEFAULT_FONT, _tr(caption));
}
}  // namespace

void PAGE_ModelInit(int)
{
    mp->header_mode = static_cast<uint8_t>(Model.mixer_mode);
    mp->last_power = static_cast<uint8_t>(Model.tx_power);
    mp->file_op = 0;
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    show_header();

    row_label(0, 44, _tr_noop("File"));
    GUI_CreateTextSelect(&gui->file, CONTROL_X, 44, TEXTSELECT_96, file_press_cb, file_value_cb, nullptr);
    row_label(1, 64, _tr_noop("Mixer GUI"));
    GUI_CreateTextSelect(&gui->mixer_mode, CONTROL_X, 64, TEXTSELECT_96, nullptr, mixer_mode_value_cb, nullptr);
    row_label(2, 84, _tr_noop("Model name"));
    GUI_CreateButton(&gui->name, CONTROL_X, 84, BUTTON_96x16, name_text_cb, name_press_cb, nullptr);
    GUI_CreateButton(&gui->icon, SECOND_X, 84, BUTTON_64x16, icon_text_cb, icon_press_cb, nullptr);
    row_label(3, 104, _tr_noop("Model type"));
    GUI_CreateTextSelect(&gui->type, CONTROL_X, 104, TEXTSELECT_96, type_press_cb, type_value_cb, nullptr);
    GUI_TextSelectEnablePress(&gui->type, Model.type == MODELTYPE_HELI);
    row_label(4, 128, _tr_noop("PPM In"));
    GUI_CreateTextSelect(&gui->ppm_in, CONTROL_X, 128, TEXTSELECT_96, ppm_in_press_cb, ppm_in_value_cb, nullptr);
    GUI_TextSelectEnablePress(&gui->ppm_in, Model.ppmin_mode != PPM_IN_OFF);
    row_label(5, 148, _tr_noop("Protocol"));
    GUI_CreateTextSelect(&gui->protocol, CONTROL_X, 148, TEXTSELECT_96, proto_press_cb, proto_value_cb, nullptr);
    GUI_TextSelectEnablePress(&gui->protocol, PROTOCOL_GetOptions() != nullptr);
    row_label(6, 168, _tr_noop("# Channels"));
    GUI_CreateTextSelect(&gui->num_channels, CONTROL_X, 168, TEXTSELECT_96, nullptr, num_channels_value_cb, nullptr);
    row_label(7, 192, _tr_noop("Tx power"));
    GUI_CreateTextSelect(&gui->tx_power, CONTROL_X, 192, TEXTSELECT_96, nullptr, tx_power_value_cb, nullptr);
    row_label(8, 212, _tr_noop("Fixed ID"));
    set_fixed_id_text();
    GUI_CreateButton(&gui->fixed_id, CONTROL_X, 212, BUTTON_96x16, fixed_id_text_cb, fixed_id_press_cb, nullptr);
    GUI_CreateButton(&gui->bind, SECOND_X, 212, BUTTON_64x16, bind_text_cb, bind_press_cb, nullptr);
    GUI_Redraw(&gui->bind);
}

// The standard-mixer question's "Ok" resets the model to the helicopter
// template (which takes the Standard mode) and removes the header: the rows
// get the header of the mode the model is in once the question has gone.
void PAGE_ModelEvent()
{
    if (!PAGE_GetModal() && !GUI_IsModal())
        update_header();
}

// Storage of page 2, "Model setup", with its sub-pages (swash, PPM input,
// protocol options), the keyboards of the name and the fixed id, and the
// file list: its widgets (gui_objs.u.model) and its working state
// (pagemem.model).
#pragma once

#include <cstdint>

#include "config/model.h"
#include "gui/widgets.h"

// Rows of the page; each has a caption label.
constexpr int MODEL_ROWS = 9;
// The options sub-page shows at most this many options; the PPM-in map has
// eight entries.
constexpr int MODEL_SUB_ROWS = 8;

struct ModelPageObjs {
    union {
        struct {
            GuiLabel label[MODEL_ROWS];
            GuiTextSelect file, mixer_mode, type, ppm_in, protocol, num_channels, tx_power;
            GuiButton name, icon, fixed_id, bind;
        } page;
        GuiKeyboard keyboard;
        // Swash and protocol options: one caption and one selector per row.
        struct {
            GuiLabel title;
            GuiLabel label[MODEL_SUB_ROWS];
            GuiTextSelect value[MODEL_SUB_ROWS];
        } sub;
        struct {
            GuiLabel title;
            GuiLabel label[3];
            GuiTextSelect value[3];
            GuiLabel map_label[MAX_PPM_IN_CHANNELS];
            GuiTextSelect map[MAX_PPM_IN_CHANNELS];
        } ppm;
        struct {
            GuiListbox list;
            GuiButton ok;
            GuiImage preview;
        } list;
    } u;
};

struct ModelPageMem {
    uint8_t file_op;            // "File": 0 load, 1 copy to, 2 template, 3 reset
    uint8_t header_mode;        // MixerMode the header was built for
    uint8_t last_power;         // TxPower last chosen on a protocol with a power amplifier
    char name[MODEL_NAME_LEN];  // the keyboard's copy of the name
    char fixed_id[24];          // up to 6 digits, or the translated "None"
};

// The file list sub-page: type 0 load model, 1 copy model to, 2 load
// template, 3 choose icon, 4 load layout.  When it closes, modal mode ends,
// all widgets are removed and return_cb is called with -1.  Its state is
// kept apart from pagemem, so the caller's page state survives it.
void MODELPage_ShowLoadSave(int type, void (*return_cb)(int page));
// Sub-pages of the model page; each returns through its Ok button.
void MODELPAGE_Config();   // swash (helicopters)
void MODELTRAIN_Config();  // PPM input
void MODELPROTO_Config();  // the protocol's options

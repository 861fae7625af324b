// Page 1, "Mixer" (advanced mixer mode), with its sub-pages: the channel
// list, the limits editor, the mix setup editor of each template and the
// curve editor.  Widgets live in gui_objs.u.mixer, the working copies in
// pagemem.mixer.  Channel numbers on these pages: 0-15 output channels,
// 16-25 virtual channels.
#pragma once

#include <cstdint>

#include "config/model.h"
#include "gui/widgets.h"

constexpr int MIXER_LIST_ROWS = 8;
constexpr int MIXER_EDIT_LINES = 10;  // working lines of the mix setup editor
constexpr int MIXER_LIMIT_ROWS = 10;

struct MixerListObjs {
    GuiButton chan_icon;
    GuiButton order_icon;
    GuiScrollbar scroll;
    GuiButton name[MIXER_LIST_ROWS];
    GuiLabel cyc_name[MIXER_LIST_ROWS];
    GuiButton tmpl[MIXER_LIST_ROWS];
    GuiLabel src[MIXER_LIST_ROWS];
    GuiLabel sw1[MIXER_LIST_ROWS];
    GuiLabel sw2[MIXER_LIST_ROWS];
    GuiKeyboard keyboard;
};

struct MixerLimitObjs {
    GuiLabel title;
    GuiLabel label[MIXER_LIMIT_ROWS];
    GuiTextSelect value[MIXER_LIMIT_ROWS];
};

// Every layout of the mix setup editor uses a subset of these.
struct MixerSetupObjs {
    GuiLabel chan;
    GuiTextSelect tmpl;
    GuiLabel label[10];
    GuiTextSelect src;
    GuiTextSelect sw[2];  // Expo&DR rate switches; sw[0] is the Complex switch
    GuiTextSelect curve[3];
    GuiTextSelect scale[3];
    GuiTextSelect offset;
    GuiTextSelect count;  // Complex: the number of lines
    GuiTextSelect line;   // Complex: the current line
    GuiTextSelect mux;
    GuiLabel high_rate;
    GuiButton rate[2];  // Expo&DR "Mid-Rate", "Low-Rate"
    GuiLabel linked[3];
    GuiXYGraph graph[3];
    GuiBarGraph output;
    GuiButton trim;
};

struct MixerCurveObjs {
    GuiTextSelect name;
    GuiLabel label[3];
    GuiTextSelect smooth;  // or Pos/Neg
    GuiTextSelect point;
    GuiTextSelect value;
    GuiXYGraph graph;
};

struct MixerPageObjs {
    union {
        MixerListObjs list;
        MixerLimitObjs limits;
        MixerSetupObjs setup;
        MixerCurveObjs curve;
    };
};

// Which part of page 1 is shown.
enum class MixerView : uint8_t { List, Limits, Setup, Curve, Keyboard, Reorder, Monitor };

struct MixerPageMem {
    uint8_t top_channel;  // first row of the channel list
    MixerView view;
    uint8_t channel;  // being edited, 0-25
    uint8_t cur_template;
    Limit limit;        // working copy
    Limit saved_limit;  // restored by Cancel
    uint8_t limit_changed;
    Mixer mixer[MIXER_EDIT_LINES];
    uint8_t num_mixers;
    uint8_t num_complex_mixers;
    uint8_t cur_mixer;             // Complex: the line shown, 0-based
    uint8_t link_curves;           // Expo&DR: bit 0 rate 2 uses rate 1's curve, bit 1 rate 3 does
    uint8_t kept_from;             // the channel's lines from this one on are not shown and stay as they are
    int32_t raw[NUM_SOURCES + 1];  // the inputs the graphs show
    // Curve editor
    Curve edit_curve;
    Curve *curve_target;  // the working line's curve it edits
    int8_t edit_point;    // -1: both sides of an expo or dead-band curve
    uint8_t src_inverted;
    void (*curve_return)();
    // The reorder list and the keyboard
    uint8_t order[NUM_CHANNELS];
    char name_text[VIRT_NAME_LEN];
    int kb_result;
};

// ---- Entry points besides those of the page table --------------------------------
void PAGE_MixerExit();
// The limits editor of output channel ch; the mix setup editor of channel ch.
void MIXPAGE_EditLimits(unsigned ch);
void MIXPAGE_ChangeTemplate(unsigned ch);
// The curve editor over curve (a working line's); return_cb rebuilds the caller.
void MIXPAGE_EditCurves(Curve *curve, void (*return_cb)());
// Marks the mix setup editor's graphs (and output bar) for redraw.
void MIXPAGE_RedrawGraphs();
// Label callbacks: data is the channel number 0-25.  ChannelNameCB is the
// source name of the channel; ChanNameProtoCB the name these pages show
// ("!" for a reversed channel, the protocol's stick at channels 1-5, the
// cyclic names of a helicopter's virtual channels 1-3).
const char *MIXPAGE_ChannelNameCB(GuiObject *obj, const void *data);
const char *MIXPAGE_ChanNameProtoCB(GuiObject *obj, const void *data);
// A -100..100 value selector (data points to an int8_t).
const char *PAGEMIXER_SetNumberCB(GuiObject *obj, int8_t dir, void *data);

// ---- Shared by the files of the mixer page ---------------------------------------
// The channel list at its remembered first row.
void MIXPAGE_ShowList();
// Name of channel 0-25 as the pages show it, into a buffer valid until the next call.
// The channel's name with the reverse mark of reversed (-1: the model's).
const char *MIXPAGE_ChannelLabel(char *str, unsigned ch, int reversed);
const char *MIXPAGE_ChannelText(unsigned ch);

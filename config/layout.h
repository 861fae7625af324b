// Names of the main page's layout elements and of what their value boxes
// show: the one table the model file, the main page and its layout editor
// use (layout files and the model's layout section store these names).
#pragma once

#include <cstdint>

#include "config/model.h"

// Box codes (LayoutElement.src of the two box types): 0 none, 1-4 timers,
// 5-62 telemetry ids 1-58, 63-88 output channels and virtual channels
// (source number + 43).
constexpr int BOX_TIMER_FIRST = 1;
constexpr int BOX_TELEM_FIRST = 5;
constexpr int BOX_CHANNEL_FIRST = 63;
constexpr int BOX_CHANNEL_LAST = BOX_CHANNEL_FIRST + NUM_CHANNELS - 1;  // 88
constexpr int BOX_SOURCE_OFFSET = BOX_CHANNEL_FIRST - INP_CH1;          // 43

// A name buffer for LAYOUT_BoxSource and LAYOUT_BoxSourceReal.
constexpr int BOX_NAME_LEN = 32;

// Translated name of an element type 0-8 ("Small-box" ... "TxPower"); the
// untranslated names are the keys of the layout files.  "" above 8.
const char *LAYOUT_ElemName(unsigned type);
// What box code shows: a timer name, a telemetry name or a source name (the
// name of source 0 for code 0).  buf needs BOX_NAME_LEN bytes; returns buf.
const char *LAYOUT_BoxSource(char *buf, unsigned code);
// The same with virtual channels named "Virt" + number whatever their user
// name: the form stored in files.
const char *LAYOUT_BoxSourceReal(char *buf, unsigned code);

// Size of an element type (0 x 0 for the self-sized battery and power
// labels and for unknown types).
void LAYOUT_ElementSize(unsigned type, uint16_t *w, uint16_t *h);

// Input sources: the one numbering of sticks, switch positions, channels,
// virtual channels and trainer inputs (source byte, bit 7 = inverted), their
// names, switch positions, stepping in selectors, stick-mode mapping and the
// movement watcher that tells the GUI which input the user moved.
#pragma once

#include <cstdint>

#include "config/model.h"

// Labels of the four sticks by their place on the case (inputs 1-4); the
// model reader accepts them as input names.
extern const char *const tx_stick_names[NUM_STICKS];

// Names.  Each writes at most SOURCE_NAME_SIZE bytes (with the terminating
// zero) into str and returns it; translated names may be long.
constexpr int SOURCE_NAME_SIZE = 32;
// SourceName: full name, user names of virtual channels.
char *INPUT_SourceName(char *str, unsigned src);
// SourceNameReal: virtual channels always "Virt" + number (for files).
char *INPUT_SourceNameReal(char *str, unsigned src);
// Switch names without the position digit.
char *INPUT_SourceNameAbbrevSwitch(char *str, unsigned src);
char *INPUT_SourceNameAbbrevSwitchReal(char *str, unsigned src);
// Translated button name (0-18); empty for other numbers.
const char *INPUT_ButtonName(unsigned button);

// True when source number src (no inversion bit) is missing on this transmitter.
bool INPUT_IsAbsent(unsigned src);
// Position (0-2) of a switch source, -1 for anything else.
int INPUT_SwitchPos(unsigned src);
// Number of present positions of the switch that src belongs to; 0 for a non-switch.
int INPUT_NumSwitchPos(unsigned src);
// The switch's first position; a non-switch source is returned unchanged.
unsigned INPUT_GetFirstSwitch(unsigned src);

// Selectors.  changed (may be null) tells whether the number changed.
unsigned INPUT_SelectInput(unsigned oldsrc, unsigned newsrc, uint8_t *changed);
unsigned INPUT_SelectSource(unsigned src, int dir, uint8_t *changed);
unsigned INPUT_SelectAbbrevSource(unsigned src, int dir);
unsigned INPUT_GetAbbrevSource(unsigned origval, unsigned newval, int dir);

// Old names the model reader still accepts: alias index -> text, source in
// *src; null past the end.
const char *INPUT_MapSourceName(unsigned idx, unsigned *src);

// Stick mode: input number on the case -> the control it stands for.
int MIXER_MapChannel(int channel);

// Movement watcher, once per main-loop pass: reports the first moved input to
// the GUI (GUI_HandleInput).
void INPUT_CheckChanges();
// The scan of INPUT_CheckChanges without the report: the moved input's
// source number (0 = none), its reading in *value.
int INPUT_FindChange(int32_t *value);

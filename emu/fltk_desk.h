// The controls of the case drawn around the LCD (emu/fltk_desk.cpp): two
// gimbals with their lock marks, six knobs, the switch levers, the trim and
// navigation buttons, the power switch and the read-out bars.  They show the
// host state (emu) whoever moved it: a key, a controller or the mouse.
#pragma once

#include <cstdint>

#include "emu/desk.h"

// Builds the controls into the window being built (between its begin and
// end), placed as the layout says.
void DESKWIN_Build(const DeskLayout &l);
// Moves them for a new zoom.
void DESKWIN_Place(const DeskLayout &l);
// Whether a control shows something other than the host state now.
bool DESKWIN_Stale();
// Redraws the controls whose state changed since they were drawn.
void DESKWIN_Sync();
// The value read-out bar i shows (0-18 inputs 1-19, 19-34 channels 1-16).
void DESKWIN_SetReadout(int i, int32_t value);
// How many times a control or bar was drawn (for --stats).
uint64_t DESKWIN_Draws();

// Provided by the window (emu/fltk.cpp): a control took a mouse event and
// changed what the transmitter reads, so the main loop runs a pass and the
// window refreshes what it shows (at most at the screen's rate).
void WINDOW_InputSeen();

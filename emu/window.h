// The window backend of the host layer (emu/fltk.cpp).
#pragma once

#include "emu/host.h"

const HostBackend *EMU_WindowBackend();

// The telemetry panel (emu/fltk_panel.cpp): F5 opens and closes it.
void PANEL_Toggle();
bool PANEL_Shown();

// The receiver panel (emu/fltk_receiver.cpp): F6 opens and closes it.
void RXPANEL_Toggle();
bool RXPANEL_Shown();

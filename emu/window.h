// The window backend of the host layer (emu/fltk.cpp).
#pragma once

#include "emu/host.h"

const HostBackend *EMU_WindowBackend();

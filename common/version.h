// The version of this build of the firmware and its tools (a literal, so
// that it can initialise the firmware's own version text).
#pragma once

#define QOVI_VERSION "emu_qovi6-v5.0.0-2019-08-26"

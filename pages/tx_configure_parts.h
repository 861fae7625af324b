// Private to the files of page 8 (pages/tx_configure.cpp,
// pages/tx_calibration.cpp, pages/language_list.cpp): the page's widgets and
// memory, the calibration requests and the calls between them.  Nothing else
// includes this header.
#pragma once

#include <cstdint>

#include "pages/page_storage.h"

namespace tx_configure {
TxConfigureObjs *const gui = &gui_objs.u.txconfig;
TxConfigureMem *const cp = &pagemem.txconfig;

// Calibration requests.
constexpr uint8_t CALIB_NONE = 0;
constexpr uint8_t CALIB_TOUCH = 1;
constexpr uint8_t CALIB_STICK = 2;

// Stick calibration states.
enum StickState : uint8_t { STICK_CENTRE, STICK_EXTREMES, STICK_DONE, STICK_FINISHED, STICK_CANCELLED };
extern uint8_t stick_state;

// The calibrations (pages/tx_calibration.cpp).
void start_touch_calibration();
void touch_calibration_step();
void run_stick_calibration();
}  // namespace tx_configure

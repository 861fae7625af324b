// Button events: press, release, long press with repeat, handed to a chain of
// registered handlers.
#pragma once

#include <cstdint>

void BUTTON_Handler();

// Shared between the mixer's own files (mixer.cpp, mixer_trims.cpp); not
// for other modules.
#pragma once

#include <cstdint>

// Starts a 100-ms buzzer tone at the transmitter's volume (tick context too).
void mixer_tone(unsigned frequency);
// Index 0-5 of the value of trim t that its switch selects now.
unsigned mixer_active_trim(unsigned t);

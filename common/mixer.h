// The mixer: inputs to output channels every 5 ms.
#pragma once

#include <cstdint>

#include "config/model.h"

// Final output values, +-10000 = +-100 %; written in tick context.
extern volatile int32_t Channels[NUM_OUT_CHANNELS];

void MIXER_Init();
void MIXER_CalcChannels();

// Storage of page 14, "Scanner": the three switches and the 80 channel bars
// (gui_objs.u.scanner); the strength kept per channel and the scan's place
// (pagemem.scanner).
#pragma once

#include <cstdint>

#include "gui/widgets.h"

constexpr unsigned SCANNER_CHANNELS = 80;

struct ScannerPageObjs {
    GuiButton enable;
    GuiButton mode;
    GuiButton attenuator;
    GuiBarGraph bar[SCANNER_CHANNELS];
    GuiLabel missing;  // the radio chip is not fitted
};

// Written by the scan (protocol timer) and the page event (main loop), one
// byte at a time.
struct ScannerPageMem {
    volatile uint8_t strength[SCANNER_CHANNELS];  // 0-31
    volatile uint8_t channel;                     // being scanned, 0-79
    volatile uint8_t sample;                      // counter 0-4
    volatile uint8_t tuned;                       // the chip is on `channel`
    uint8_t scanning;
    uint8_t mode;        // 0 peak, 1 average
    uint8_t attenuator;  // 0 off, 1 on (-20 dB)
};

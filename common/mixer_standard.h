// The standard (helicopter) mixer mode: which channel carries which flight
// function, which switch selects each function's variants, the check before a
// model may enter the mode, and the rewriting of a function's mix lines so
// that each position of its switch has one line.  Owns mapped_std_channels.
#pragma once

#include <cstdint>

// Indexes of StdChannels::switches.
enum StdSwitch : uint8_t {
    SWITCHFUNC_FLYMODE,  // selects the throttle and pitch lines
    SWITCHFUNC_HOLD,     // throttle hold
    SWITCHFUNC_GYROSENSE,
    SWITCHFUNC_DREXP_AIL,
    SWITCHFUNC_DREXP_ELE,
    SWITCHFUNC_DREXP_RUD,
    SWITCHFUNC_LAST
};

// Destinations use the mix-line numbering: 0-15 output channels, 16-25
// virtual channels.  Not part of the model: rebuilt by STDMIXER_Preset.
struct StdChannels {
    uint8_t aile;
    uint8_t elev;
    uint8_t throttle;  // output channel 0-2, by the protocol's stick order
    uint8_t rudder;
    uint8_t pitch;
    uint8_t gear;                       // first gyro-sense output
    uint8_t aux2;                       // second gyro-sense output
    uint8_t switches[SWITCHFUNC_LAST];  // source bytes
};
extern StdChannels mapped_std_channels;

// Translated "Advanced" (0) or "Standard" (anything else).
const char *STDMIXER_ModeName(unsigned mode);
// After a model or template load: fills mapped_std_channels and brings the
// lines into the standard layout.  Nothing in Advanced mode.
void STDMIXER_Preset();
// Re-seats throttle, aileron and elevator for the protocol's stick order.
void STDMIXER_SetChannelOrderByProtocol();
// 1 when the model's lines fit the standard layout.  The check uses the
// preset assignment for the model's protocol (and stores it in
// mapped_std_channels), so it does not depend on what was loaded before.
int STDMIXER_ValidateTraditionModel();
// Reads the six switches back from the lines.
void STDMIXER_InitSwitches();
// Rewrites the lines of every function for its switch.
void STDMIXER_SaveSwitches();

// The hardware description file "hardware.ini": which optional switches,
// buttons, haptic motor and radio modules this unit has.
#pragma once

// Sets Transmitter.ignore_src from the "extra-switches" text: "2x2", "3x1",
// anything else (the empty text too) = no extra switches.
void CHAN_SetSwitchCfg(const char *str);
// Changes Transmitter.ignore_buttons by one "extra-buttons" text; anything
// not recognised (the empty text too) makes all four extra trim buttons
// absent again.
void CHAN_SetButtonCfg(const char *str);
// Reads "hardware.ini" over Transmitter; returns the reader's result.
int CONFIG_LoadHardware();

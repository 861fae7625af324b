// The mixer: every 5 ms the stick, switch and trainer inputs become the 16
// output channels through the model's mix lines, swash mixer, trims and
// limits.  Owns the raw value array, Channels and the trainer inputs.
//
// Exclusion.  MIXER_CalcChannels runs in tick context and may cut into the
// main thread at any instruction.  Every main-thread change of what a run
// reads -- mix lines, limits, templates, trims, swash settings -- happens
// inside a ClockAtomic section (common/common.h), so a run sees either the
// old or the new record, never half of one.  The list, limit, template and
// trim operations below take the section themselves; code that writes those
// parts of Model directly (the model loader, editors) must wrap the writes
// in a ClockAtomic of its own.
#pragma once

#include <cstdint>

#include "config/model.h"

// Final output values, +-10000 = +-100 %; written in tick context.
extern volatile int32_t Channels[NUM_OUT_CHANNELS];
// Trainer capture: 8 values on the channel scale, and non-zero while valid
// trainer frames arrive.  The emulator has no capture, so ppmSync stays 0.
extern volatile int32_t ppmChannels[MAX_PPM_IN_CHANNELS];
extern volatile uint8_t ppmSync;

// Stages of MIXER_GetChannel and MIXER_ApplyLimits.
constexpr unsigned APPLY_REVERSE = 0x01;
constexpr unsigned APPLY_LIMITS = 0x02;
constexpr unsigned APPLY_SAFETY = 0x04;
constexpr unsigned APPLY_SUBTRIM = 0x08;
constexpr unsigned APPLY_SCALAR = 0x10;
constexpr unsigned APPLY_SPEED = 0x80;
constexpr unsigned APPLY_ALL = 0xFF;

// ---- The run (tick context: no heap, no stdio) --------------------------------
void MIXER_Init();  // zeroes Channels and the raw values
void MIXER_CalcChannels();
void MIXER_UpdateRawInputs();
// Runs all mix lines over raw (NUM_SOURCES + 1 values).
void MIXER_EvalMixers(int32_t *raw);
// One mix line; orig is the destination's value from the previous run (may be null).
void MIXER_ApplyMixer(Mixer *mixer, int32_t *raw, const int32_t *orig);
// Swash output 1-3 from virtual channels 1-3.
int32_t MIXER_CreateCyclicOutput(const int32_t *raw, unsigned cycnum);
// Output channel 0-15 (or virtual channel 16-25) through the trainer and the
// limit stages in flags.
int32_t MIXER_GetChannel(unsigned channel, unsigned flags);
// Channel 0-25 with its limit record (may be null for a virtual channel);
// previous holds the last outputs (may be null: no speed limit).
int32_t MIXER_ApplyLimits(unsigned channel, const Limit *limit, const int32_t *raw, const volatile int32_t *previous,
                          unsigned flags);

// ---- Values --------------------------------------------------------------------
// The raw values by source number 0-53: inputs, channel mix results before
// limits, virtual channels, trainer inputs.
const int32_t *MIXER_GetInputs();
// Value of source number src (no inversion bit); channels through MIXER_GetChannel(flags).
int32_t MIXER_GetSourceVal(unsigned src, unsigned flags);
// 1 unless the source (byte, bit 7 = inverted) is near its low end (<= -90 %).
int MIXER_SourceAsBoolean(unsigned src);
// Copies inputs 1-19 that moved by more than threshold into values[20];
// returns 1 if any did.
int MIXER_GetCachedInputs(int32_t *values, unsigned threshold);
// Active value (-100..100) of trim 0-9, chosen by its switch.
int8_t MIXER_GetTrim(unsigned trim);
// Offset of trim 0-9 on the channel scale.
int32_t MIXER_GetTrimValue(unsigned trim);
// 1 if a trim applies to source number src.
int MIXER_SourceHasTrim(unsigned src);

// ---- Mix lines, limits, templates (main thread) ------------------------------------
// Copies up to max non-empty lines of destination dest in list order; returns the count.
unsigned MIXER_GetMixers(unsigned dest, Mixer *out, unsigned max);
// Replaces the lines of the first given line's destination; 0 (nothing
// changed) when they would not fit.
unsigned MIXER_SetMixers(const Mixer *lines, unsigned count);
// Whether a mix line stays with the model: its channel exists and has a
// template that keeps mix lines (not none, not cyclic).  MIXER_SetMixers
// drops the others.
bool MIXER_LineKept(const Mixer *line);
void MIXER_InitMixer(Mixer *mixer, unsigned channel);
void MIXER_GetLimit(unsigned channel, Limit *out);
void MIXER_SetLimit(unsigned channel, const Limit *limit);
// The limits of a new channel (and of every channel of a cleared model).
void MIXER_SetDefaultLimit(Limit *limit);
unsigned MIXER_GetTemplate(unsigned channel);
void MIXER_SetTemplate(unsigned channel, unsigned tmpl);
Mixer *MIXER_GetAllMixers();
Trim *MIXER_GetAllTrims();
const char *MIXER_TemplateName(unsigned tmpl);
const char *MIXER_SwashType(unsigned type);

// ---- Trim buttons (common/mixer_trims.cpp) -----------------------------------------
// Registers the trim handler for all buttons named by the model's trims;
// again after every change of the trim definitions.
void MIXER_RegisterTrimButtons();
// Button callback: moves the trims of the buttons in the event.  Always 1.
int MIXER_UpdateTrim(uint32_t buttons, uint8_t flags, void *data);

// Told of every tone the mixer starts (beep mux, trims) just before the
// buzzer is started (tests).  Called in tick context for the beep mux.
extern void (*MIXER_ToneObserver)(unsigned frequency, unsigned volume, unsigned msec);

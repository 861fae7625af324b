// Shared declarations of the transmitter core: the support routines, the clock
// and tick services, and the flag set that the tick hands to the main loop.
// The hardware-facing operations are in common/target.h.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/target.h"

// ---- Clock and tick (host layer) -------------------------------------------
// Bit 0: fresh channel values (every 5 ms); bit 1: the 100-ms services are due.
extern volatile uint8_t priority_ready;
// The firmware's version text (the Welcome page, --version of the programs).
extern const char QuillfernVersion[];

void CLOCK_Init();
uint32_t CLOCK_getms();
// Microseconds since the clock started, on the same scale as CLOCK_getms
// (which is this value in milliseconds, cut to 32 bits).  Inside a protocol
// callback both give that callback's deadline.
uint64_t CLOCK_getus();
void CLOCK_SetMsecCallback(int slot, int period_ms);
void CLOCK_ClearMsecCallback(int slot);
// The protocol timer: cb runs delay_us microseconds from now, and each
// result it returns schedules its next run that many microseconds after the
// deadline it ran for (0: at the next tick).
void CLOCK_StartTimer(int delay_us, uint16_t (*cb)());
void CLOCK_StopTimer();
void CLOCK_StartWatchdog();
void CLOCK_ResetWatchdog();
void ALARMhandler();

// True while the tick handler runs (on the tick thread in real time, inside
// a virtual-clock step otherwise).  Code reachable from both sides uses it to
// hand work that may block (stdio, heap, opening audio) to the main loop.
bool CLOCK_InTickContext();

// One turn of a busy-wait on the main thread.  On the real-time host it only
// relaxes the CPU; on the virtual clock one millisecond of time passes.  Every
// loop that waits for the clock or for the tick calls it.
void CLOCK_Spin();

// The main thread is about to block (waiting for events, sleeping): until
// CLOCK_IdleEnd it touches no shared record, so ticks may run without
// stopping it.  Callbacks that run inside such a wait (window events) end the
// idle state for their duration with MainBusy.  No-ops on the virtual clock
// and inside atomic sections; calls do not nest.
void CLOCK_IdleBegin();
void CLOCK_IdleEnd();
bool CLOCK_IsIdle();
struct MainBusy {
    bool was_idle = CLOCK_IsIdle();
    MainBusy() { CLOCK_IdleEnd(); }
    ~MainBusy()
    {
        if (was_idle)
            CLOCK_IdleBegin();
    }
    MainBusy(const MainBusy &) = delete;
    MainBusy &operator=(const MainBusy &) = delete;
};

// Main-thread updates of data that the tick reads (mix lines, limits, trims,
// templates) happen between these two calls: no tick runs in between.  Calls
// nest; the cost is one signal-mask change at the outermost level.  Inside
// the tick they do nothing (it runs alone), so code reached from both sides
// simply takes a section.
void CLOCK_BeginAtomic();
void CLOCK_EndAtomic();
struct ClockAtomic {
    ClockAtomic() { CLOCK_BeginAtomic(); }
    ~ClockAtomic() { CLOCK_EndAtomic(); }
    ClockAtomic(const ClockAtomic &) = delete;
    ClockAtomic &operator=(const ClockAtomic &) = delete;
};

// ---- Main loop -------------------------------------------------------------
[[noreturn]] void TX_Main();  // the transmitter's start-up sequence and main loop
void TX_Start();              // the start-up sequence alone, up to the first screen draw
void Init();
void EventLoop();
void medium_priority_cb();
void TOUCH_Handler();
// Told the name of each main-loop service just before it runs (tests).
extern void (*MAIN_ServiceObserver)(const char *service);

// ---- Support routines ------------------------------------------------------
uint32_t Crc(const void *buffer, uint32_t size);
const char *utf8_to_u32(const char *str, uint32_t *ch);
void update_lfsr(uint32_t *state, uint8_t b);
uint32_t rand32_r(uint32_t *seed, uint8_t update);
uint32_t rand32();
extern uint32_t rand_seed;

#ifndef HAVE_STRLCPY
size_t strlcpy(char *dst, const char *src, size_t size);
#endif

constexpr int TEMPSTRINGLENGTH = 400;
extern char tempstring[TEMPSTRINGLENGTH];
size_t tempstring_cpy(const char *src);
int exact_atoi(const char *str);
int fexists(const char *file);
// text for a console line: control bytes (ESC, CR, BEL, ...) as "\xNN", so that
// a damaged file cannot drive the terminal.  Cut to fit size; returns out.
const char *escape_text(char *out, size_t size, const char *text);

void wait_press();
void wait_release();
void wait_press_release(uint32_t press);
void Delay(uint32_t count);
[[noreturn]] void USB_Connect();

using tfp_putc = void (*)(void *, char);
void tfp_format(void *putp, tfp_putc putf, int limit, const char *fmt, va_list va);
int tfp_sprintf(char *s, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int tfp_snprintf(char *s, int size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
int tfp_fprintf(FILE *f, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int tfp_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Translation of user-visible texts (config/language.cpp).
const char *_tr(const char *str);
// The translation of a printf format, when it has the same conversions in the
// same order (flags and widths aside); otherwise the format itself, so that a
// language file never changes what the formatter reads.
const char *_tr_format(const char *format);
#define _tr_noop(x) x

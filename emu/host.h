// The emulator host: the state that stands in for the transmitter's hardware
// (frame buffer, buttons, sticks, switches, power key, touch) and the small
// interface through which a window or the headless runner drives it.  The
// transmitter core sees none of this; it calls the operations of
// common/target.h.
#pragma once

#include <cstdint>
#include <string>

constexpr int LCD_WIDTH = 320;
constexpr int LCD_HEIGHT = 240;
constexpr int EMU_NUM_READOUTS = 31;  // 19 inputs, 12 channels
constexpr int EMU_NUM_STICKS = 4;
constexpr int EMU_NUM_KNOBS = 6;
constexpr int EMU_NUM_SWITCHES = 9;

// Switch counters, in the order of the keys v z b n c x m comma (v steps two).
enum EmuSwitch { SW_DR, SW_DR_SECOND, SW_GEAR, SW_MIX, SW_FMODE, SW_A, SW_B, SW_EXTRA1, SW_EXTRA2 };

struct EmuState {
    // The drawing window and the streaming cursor, signed so that a window
    // that starts left of or above the screen still wraps at its own edge.
    int16_t xstart, xend, ystart, yend;
    int16_t x, y;
    int8_t dir;
    uint32_t buttons;
    int32_t sticks[EMU_NUM_STICKS];
    int32_t knobs[EMU_NUM_KNOBS];
    int32_t switches[EMU_NUM_SWITCHES];
    uint8_t powerdown;
    uint8_t touching;
    uint16_t touch_x, touch_y;
    void *readouts[EMU_NUM_READOUTS];
    uint32_t start_time;
    uint8_t image[LCD_HEIGHT * LCD_WIDTH * 3];
    uint8_t init;
};
extern EmuState gui;

// What differs between the window and the headless runner.  Every entry may
// be null; the host layer then does nothing at that point.
struct HostBackend {
    void (*init)();           // build the window (LCD_Init)
    void (*check)();          // handle pending events (Fl::check)
    void (*flush)();          // flush pending drawing (Fl::flush)
    void (*wait)();           // PWR_Sleep: wait up to 0.1 s for events
    void (*repaint)();        // the LCD image changed (LCD_ForceUpdate)
    void (*exit)(int status); // the process is about to end
};
void HOST_SetBackend(const HostBackend *backend);
const HostBackend *HOST_Backend();

// Ends the process: stops the tick, lets the backend finish its outputs.
[[noreturn]] void HOST_Exit(int status);

// Input log (--input-log): one line per input change the host takes.
bool HOST_OpenInputLog(const char *path);
void HOST_LogInput(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// File-system root given on the command line ("filesystem/qovi6").
void HOST_SetFsRoot(const char *path);
const char *HOST_FsRoot();
// A path of the command line made absolute against the current directory:
// the one the emulator starts in, until start-up changes into the file
// system.  An empty path gives the directory itself; the result is empty
// when the directory cannot be read (errno tells why).
std::string HOST_AbsolutePath(const char *path);

// Key map: the same code serves window key events and scripted keys.
// text is the event text (may be empty), keycode the key symbol (X11/FLTK
// values), shift whether Shift is held.
void EMU_KeyDown(const char *text, int keycode, bool shift);
void EMU_KeyUp(const char *text, int keycode, bool shift);
// Mouse on the LCD: window coordinates; release ends the touch.
void EMU_TouchAt(int window_x, int window_y);
void EMU_TouchRelease();
// Image position of the LCD inside the window.
constexpr int EMU_IMAGE_YPOS = (295 - 240) / 2;

void set_stick_positions();
// Key codes beyond ASCII, equal to the X11 key symbols FLTK reports.
constexpr int EMU_KEY_Escape = 0xff1b;
constexpr int EMU_KEY_Return = 0xff0d;
constexpr int EMU_KEY_Left = 0xff51;
constexpr int EMU_KEY_Up = 0xff52;
constexpr int EMU_KEY_Right = 0xff53;
constexpr int EMU_KEY_Down = 0xff54;

// Frame buffer access for screenshots and tests.
uint16_t EMU_PixelRGB565(int x, int y);

// ---- Clock modes -------------------------------------------------------------
// Real time: a host thread ticks every millisecond.  Virtual: time stands
// still until the main thread advances it; each millisecond runs one tick.
enum class ClockMode { RealTime, Virtual };
void CLOCK_SetMode(ClockMode mode);
ClockMode CLOCK_GetMode();
// Virtual clock: one millisecond passes and its tick runs.  The hook runs
// first (script events) and tells whether an input event happened; Step
// returns that answer.  Advance steps ms times.
bool VCLOCK_Step();
void VCLOCK_Advance(uint32_t ms);
void VCLOCK_SetHook(bool (*hook)(uint32_t now));
// Time passes without ticks, as when the host stalls the timer thread.
void VCLOCK_Stall(uint32_t ms);
// Back to time 0 with nothing armed (tests).
void VCLOCK_Reset();
// Tests and benchmarks: the protocol timer's callback (null while the timer
// is stopped) and the time of its next call, so that a protocol's delays can
// be read and its callbacks timed one by one.
struct ProtocolTimer {
    uint16_t (*callback)();
    uint32_t deadline;
};
ProtocolTimer CLOCK_ProtocolTimer();
// Virtual clock: wall-clock pacing (--realtime).
void VCLOCK_SetPaced(bool paced);
// Called in the tick right after each mixer run (virtual clock only: the
// observer may use stdio).
void CLOCK_SetMixerObserver(void (*observer)(uint32_t now));
// Stops the tick thread (real time) before the process ends.
void CLOCK_Stop();
// Statistics of the real-time tick, for the tick benchmark.
struct TickStats {
    uint64_t ticks;
    uint64_t catchup_runs;  // slot runs that started a full period or more late
};
TickStats CLOCK_GetStats();
// Lateness of each tick start against its deadline, in microseconds, handed
// to an observer (the benchmark) from the tick thread.
void CLOCK_SetLatenessObserver(void (*observer)(int64_t lateness_us));

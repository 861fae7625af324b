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
constexpr int EMU_NUM_READOUTS = 35;  // 19 inputs, 16 channels
constexpr int EMU_NUM_STICKS = 4;
constexpr int EMU_NUM_KNOBS = 6;
constexpr int EMU_NUM_SWITCHES = 9;

// Switch counters, in the order of the keys v z b n c x m comma (v steps two).
enum EmuSwitch { SW_DR, SW_DR_SECOND, SW_GEAR, SW_MIX, SW_FMODE, SW_A, SW_B, SW_EXTRA1, SW_EXTRA2 };
// Their names in the input log, scripts and the joystick map.
constexpr const char *EMU_SWITCH_NAMES[EMU_NUM_SWITCHES] = {"DR",  "DR2", "GEAR",   "MIX",   "FMODE",
                                                            "SWA", "SWB", "EXTRA1", "EXTRA2"};

struct EmuState {
    // The drawing window and the streaming cursor, signed so that a window
    // that starts left of or above the screen still wraps at its own edge.
    int16_t xstart, xend, ystart, yend;
    int16_t x, y;
    int8_t dir;
    uint32_t buttons;
    int32_t sticks[EMU_NUM_STICKS];  // key steps 0-10
    // An analog source (a game controller) sets the reading itself; bit i
    // of stick_analog says that stick i reads stick_reading[i] until a key
    // or a script moves it a step again.
    int32_t stick_reading[EMU_NUM_STICKS];
    uint8_t stick_analog;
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
extern EmuState emu;

// What differs between the window and the headless runner.  Every entry may
// be null; the host layer then does nothing at that point.
struct HostBackend {
    void (*init)();           // build the window (LCD_Init)
    void (*check)();          // handle pending events (Fl::check)
    void (*flush)();          // flush pending drawing (Fl::flush)
    void (*wait)();           // PWR_Sleep: wait up to 0.1 s for events
    void (*repaint)();        // the LCD image changed (LCD_ForceUpdate)
    int (*exit)(int status);  // the process is about to end: finishes the
                              // outputs, returns the status (1 if one failed)
};
void HOST_SetBackend(const HostBackend *backend);
const HostBackend *HOST_Backend();

// Ends the process: stops the tick, prints its counts if asked to (--stats),
// lets the backend finish its outputs, closes the traces.  The status
// becomes 1 when an output or a save of the run failed (each has printed
// why); standard output is flushed.
[[noreturn]] void HOST_Exit(int status);
void HOST_SetStatsAtExit(bool on);
bool HOST_StatsAtExit();

// Window runs: the LCD zoom asked for on the command line (0: none), and
// the channel trace (--channels-csv) the window writes as its read-outs
// change (empty: none).  Headless runs ignore both.
void HOST_SetZoom(int zoom);
int HOST_Zoom();
void HOST_SetWindowChannelsCsv(const std::string &path);
const std::string &HOST_WindowChannelsCsv();

// Input log (--input-log): one line per input change the host takes,
// written in place as the run goes (readable while the window runs).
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
// Mouse on the LCD: window coordinates of the unzoomed window (the LCD at
// EMU_IMAGE_YPOS), or an LCD pixel; release ends the touch.
void EMU_TouchAt(int window_x, int window_y);
void EMU_TouchLcd(int x, int y);
void EMU_TouchRelease();
// A transmitter button held or let go by the mouse (index 0-17: button
// index+1), logged as a key's is.
void EMU_SetButton(int index, bool down);
// Lets go every button a key holds (the window lost the keyboard focus:
// the key-up goes elsewhere).  Buttons held by the mouse or a controller stay.
void EMU_ReleaseKeys();
// The power switch turned off (as the backslash key does).
void EMU_PowerOff();
// Image position of the LCD inside the window.
constexpr int EMU_IMAGE_YPOS = (295 - 240) / 2;

// Positions set from outside the key map (joystick, kept state, scripts).
// Readings are clamped to -10000..+10000, steps to 0-10 and switch positions
// to 0-5; each change is logged as the keys' changes are.
void EMU_SetStickReading(int stick, int32_t reading);
void EMU_SetStickStep(int stick, int32_t step);
int32_t EMU_StickReading(int stick);  // what input stick+1 reads
void EMU_SetKnob(int knob, int32_t step);
void EMU_SetSwitch(int sw, int32_t position);  // DR moves its second counter too
void EMU_StepSwitch(int sw);                   // as the switch's key does
// The positions a switch has on this transmitter as set up (2 or 3; 0 when
// no input reads it).
int EMU_SwitchPositions(int sw);

// Kept positions (emu/keep_state.cpp): the file to keep them in (absolute;
// empty: none), restored by set_stick_positions after the start positions
// and saved by HOST_Exit (false when the file could not be written).
void HOST_SetKeepState(const std::string &path);
void HOST_RestoreKeptState();
bool HOST_SaveKeptState();

// The start positions of sticks and knobs by the stored stick mode; run by
// the first watchdog reset after the window exists, once the settings are
// read.  The observer runs right after (the headless runner's time-0 stick
// and switch events hold from then on).
void set_stick_positions();
void HOST_SetStartPositionsObserver(void (*observer)());
// Key codes beyond ASCII, equal to the X11 key symbols FLTK reports.
constexpr int EMU_KEY_Escape = 0xff1b;
constexpr int EMU_KEY_Return = 0xff0d;
constexpr int EMU_KEY_Left = 0xff51;
constexpr int EMU_KEY_Up = 0xff52;
constexpr int EMU_KEY_Right = 0xff53;
constexpr int EMU_KEY_Down = 0xff54;

// The text of a read-out: value / 100 with two decimals and a percent sign,
// the number right-aligned in six characters (+10000 is "100.00%"), as
// "%6.2f%%" would show value * 100.0 / 10000.0, in integer arithmetic.
constexpr int EMU_READOUT_TEXT = 16;
void EMU_FormatReadout(char (&text)[EMU_READOUT_TEXT], int32_t value);

// The directory the emulator started in (set with the host; start-up then
// changes into the file system).
void HOST_SetStartDir(const std::string &dir);
const std::string &HOST_StartDir();
// Saves the LCD as "qovi-<date>-<time>-<ms>.png" in the start directory
// with the headless runner's PNG writer and says where (or why not) on
// standard output.  The path is returned, empty on failure.
std::string EMU_SaveScreenshot();
// The same for a picture of the whole window ("qovi-window-...png").
std::string EMU_SaveWindowShot(const uint8_t *rgb, int width, int height);

// Frame buffer access for screenshots and tests.
uint16_t EMU_PixelRGB565(int x, int y);

// ---- Clock modes -------------------------------------------------------------
// Real time: a host thread ticks every millisecond.  Virtual: time stands
// still until the main thread advances it; each millisecond runs one tick,
// and the protocol callbacks run at their own microsecond deadlines.
enum class ClockMode { RealTime, Virtual };
void CLOCK_SetMode(ClockMode mode);
ClockMode CLOCK_GetMode();
// Virtual clock: time moves to the next millisecond, running the protocol
// callbacks due before it, and that millisecond's tick runs.  The hook runs
// before the tick (script events) and tells whether an input event
// happened; Step returns that answer.  Advance steps ms times.
bool VCLOCK_Step();
void VCLOCK_Advance(uint32_t ms);
// Virtual clock: us microseconds pass; the ticks and protocol callbacks due
// meanwhile run, the last callbacks those due by the new time itself.
void VCLOCK_AdvanceUs(uint64_t us);
void VCLOCK_SetHook(bool (*hook)(uint32_t now));
// Time passes without ticks, as when the host stalls the timer thread.
void VCLOCK_Stall(uint32_t ms);
// Back to time 0 with nothing armed (tests).
void VCLOCK_Reset();
// Virtual clock: wall-clock pacing (--realtime).
void VCLOCK_SetPaced(bool paced);
// Called in the tick right after each mixer run.  On the virtual clock the
// observer may use stdio; in real time it runs on the tick thread and may
// only read memory and call CLOCK_WakeMain.
void CLOCK_SetMixerObserver(void (*observer)(uint32_t now));
// The armed protocol timer's callback, or null (benchmarks call it directly).
using ProtocolTimerCallback = uint16_t (*)();
ProtocolTimerCallback CLOCK_TimerCallback();
// Tests and benchmarks that step a protocol by hand: runs cb now as a tick
// would (its waits take no time, the clock stands), so that the armed timer
// does not run the protocol again from inside it.
uint16_t VCLOCK_RunAsTick(ProtocolTimerCallback cb);
// The CLOCK_getus() time of the armed protocol timer's next call (tests:
// the delays a protocol asked for).
uint64_t CLOCK_TimerDeadline();
// Stops the tick thread (real time) before the process ends.
void CLOCK_Stop();
// Priority of the tick thread in the real-time class (SCHED_FIFO), below the
// kernel's interrupt threads (50).
constexpr int CLOCK_TICK_PRIORITY = 40;
// Statistics of the tick, for --stats and the tick benchmark.
struct TickStats {
    uint64_t ticks;
    uint64_t catchup_runs;  // slot runs that started a full period or more late
    uint64_t lost;          // ticks given up after a stall of more than a second
    uint64_t late;          // ticks that started more than 1 ms after their deadline
    bool realtime;          // the tick thread runs in the real-time class
};
TickStats CLOCK_GetStats();
// Lateness of each tick start against its deadline, in microseconds, handed
// to an observer (the benchmark) from the tick thread.
void CLOCK_SetLatenessObserver(void (*observer)(int64_t lateness_us));
// Waking the waiting main thread (real time; no-ops on the virtual clock).
// CLOCK_WakeFd becomes readable when the tick has set one of the
// priority_ready bits named by CLOCK_WakeOn (0: none), or after
// CLOCK_WakeMain, which tick context may call; CLOCK_DrainWake empties it.
// The descriptor is -1 on the virtual clock.
int CLOCK_WakeFd();
void CLOCK_WakeOn(uint8_t bits);
void CLOCK_WakeMain();
void CLOCK_DrainWake();

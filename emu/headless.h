// The headless runner: the transmitter on the virtual clock without a
// window, driven by a script of timed input events, with channel traces,
// screenshots and the buzzer's samples as outputs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct EmuOptions;

// Reads and checks the script (--script); a bad one ends the process with
// status 2 before any output is opened.
void HEADLESS_ReadScript(const EmuOptions &opts);
// Selects the virtual clock and the headless backend and opens the outputs
// (after HEADLESS_ReadScript).  Prints the reason and returns false on failure.
bool HEADLESS_Start(const EmuOptions &opts);

// ---- Script ----------------------------------------------------------------------
enum class ScriptOp {
    KeyDown,
    KeyUp,
    Stick,
    Switch,
    Touch,
    Release,
    Screenshot,
    PowerOff,
    CloseSave,
    CloseNoSave,
    TelemetryValue,
    TelemetryStop,
    Link,  // a: 0 off, 1 on, 2 loss, 3 range; b: percent
};

struct ScriptEvent {
    uint32_t ms;
    ScriptOp op;
    std::string key;   // key name, or switch name
    int a = 0, b = 0;  // stick / switch / touch arguments
    std::string path;  // screenshot file (absolute); telemetry value text
    int line = 0;      // in the script, for what can only be checked when it runs
};

// Parses a whole script; on error returns false with "<name>:<line>: <reason>"
// (name: the script file as given).  tap expands to a down and an up 50 ms
// later.  Relative paths are made absolute against base_dir.
bool SCRIPT_Parse(const std::string &text, const std::string &base_dir, std::vector<ScriptEvent> *events,
                  std::string *error, const std::string &name = "script");

// path made absolute against base (an empty or absolute path as it is).
std::string SCRIPT_AbsolutePath(const std::string &base, const std::string &path);

// What --help and the man page say of each script command.
struct ScriptCommandHelp {
    const char *usage;  // "stick <1-4> <0-10>"
    const char *help;   // lines after the first are indented under it
};
std::span<const ScriptCommandHelp> SCRIPT_Commands();

// Key names of the script mapped to the event text, key code and Shift state
// that the window would deliver.  Returns false for an unknown name.
bool SCRIPT_KeyEvent(const std::string &name, std::string *text, int *keycode, bool *shift);

// PWR_Sleep of the headless runner: virtual time passes until an input
// event, fresh work for the main loop, or 100 ms.
void HEADLESS_Wait();

// Writes the frame buffer as a 320 x 240 RGB PNG (atomically).
bool HEADLESS_WritePNG(const char *path);
// Any tightly packed RGB image as PNG (atomically): the window's picture.
bool HEADLESS_WriteRGBPNG(const char *path, const uint8_t *rgb, int width, int height);

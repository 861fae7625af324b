// Command line of the emulator and the host set-up it asks for.
#pragma once

#include <cstdio>

#include "emu/host.h"

struct EmuOptions {
    const char *fs_root = "filesystem/qovi6";
    bool headless = false;
    bool realtime = false;
    const char *script = nullptr;
    long until_ms = -1;
    const char *channels_csv = nullptr;
    const char *wav = nullptr;
    const char *radio_log = nullptr;
    const char *input_log = nullptr;
    bool stats = false;
    const char *joystick = nullptr;      // "list" or "off"
    const char *joystick_map = nullptr;  // window runs: the map file
    const char *keep_state = nullptr;    // positions kept across runs
    const char *receiver = nullptr;      // "off": no receiver on the air
    const char *receiver_csv = nullptr;  // headless: the receiver's servo trace
    int zoom = 0;                        // window: the LCD's scale, 0 as kept
};

// Returns -1 when the program should go on, otherwise its exit status
// (after --help, or 2 after a bad command line).
int EMU_ParseOptions(int argc, char **argv, EmuOptions *opts);
// Opens the outputs and selects the backend: the window one given, or the
// headless runner.  Prints a message and returns false when that fails.
bool EMU_StartHost(const EmuOptions &opts, const HostBackend *window);
// --help, the man page (roff) and bash completion, all from the option and
// script-command tables.
void EMU_PrintHelp(FILE *f);
void EMU_WriteManPage(FILE *f);
void EMU_WriteCompletion(FILE *f);

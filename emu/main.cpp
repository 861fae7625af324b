// Program entry of the emulator: command line, host backend, then the
// transmitter's own start-up sequence.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/common.h"
#include "emu/host.h"
#include "emu/joystick.h"
#include "emu/options.h"
#include "emu/window.h"

// The emulator never tears down its window or threads: the process simply
// ends.  What is still allocated then is not a leak.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char **argv)
{
    EmuOptions opts;
    int rc = EMU_ParseOptions(argc, argv, &opts);
    if (rc >= 0)
        return rc;
    if (opts.joystick && strcmp(opts.joystick, "list") == 0)
        JOY_List();
    // The window takes joysticks; headless runs stay deterministic.  A map
    // that cannot be read is refused before any output is opened.
    if (!opts.headless && !(opts.joystick && strcmp(opts.joystick, "off") == 0) && !JOY_Start(opts.joystick_map))
        return 2;
    if (!EMU_StartHost(opts, EMU_WindowBackend()))
        return 1;
    TX_Main();
    return 0;
}

// Command-line parsing and host set-up shared by the window and headless runs.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/common.h"
#include "emu/air/receiver_csv.h"
#include "emu/headless.h"
#include "emu/host.h"
#include "emu/options.h"
#include "emu/radio.h"

namespace {
const char HELP[] =
    "Usage: qovi-emu [options]\n"
    "Emulator of the QOVI-06 radio-control transmitter.\n"
    "\n"
    "Options:\n"
    "  --fs DIR             file-system root of the transmitter (default filesystem/qovi6)\n"
    "  --input-log FILE     write every input change the host takes (buttons, sticks,\n"
    "                       switches, touch, power key), one line each\n"
    "  --radio-log FILE     write every radio bus transaction, one line each\n"
    "  --receiver off       no receiver at the other end of the air: the radio bus\n"
    "                       loops back and the protocols feed their stand-in\n"
    "                       telemetry (by default a receiver model of the model's\n"
    "                       protocol binds, flies and answers telemetry)\n"
    "  --stats              print the tick's counts at exit (ticks, late, lost,\n"
    "                       catch-up runs of the slots)\n"
    "  --joystick list      print the joysticks and game controllers seen, with their\n"
    "                       axes, buttons and hats as they move (for a map), and end\n"
    "                       with Ctrl+C\n"
    "  --joystick off       take no joystick (the window takes them by default)\n"
    "  --joystick-map FILE  what moves what (default: qovi-emu/joystick.ini in the\n"
    "                       user's configuration directory, else the built-in map)\n"
    "  --keep-state FILE    save the stick, knob and switch positions at exit and\n"
    "                       start from them next time\n"
    "  --headless           run without a window on a virtual clock, as fast as possible\n"
    "  --realtime           headless: pace the virtual clock to the wall clock\n"
    "  --script FILE        headless: timed input events (see below)\n"
    "  --until MS           headless: end at this virtual time, as 'close nosave' would\n"
    "  --channels-csv FILE  headless: the 16 output channels after every mixer run\n"
    "  --receiver-csv FILE  headless: the receiver's 16 servo pulse widths (us) and\n"
    "                       link state at every servo update\n"
    "  --wav FILE           headless: the buzzer's samples as the sound card gets them\n"
    "                       (WAV, 44100 Hz, stereo, 32-bit float)\n"
    "  --help               show this text\n"
    "\n"
    "Script lines are '<ms> <command> [arguments]', times non-decreasing, '#' starts\n"
    "a comment.  Commands:\n"
    "  key <name> down|up|tap      a key of the window's key map ('Q' is Shift+q;\n"
    "                              Left Right Up Down Return Escape backslash\n"
    "                              apostrophe comma semicolon and plain letters)\n"
    "  stick <1-4> <0-10>          set a stick position\n"
    "  switch <DR|GEAR|MIX|FMODE|SWA|SWB> <counter>\n"
    "  touch <x> <y> | release     the touch panel, in LCD pixels\n"
    "  screenshot <file.png>       the 320x240 LCD as PNG\n"
    "  power-off                   the power switch (saves what changed)\n"
    "  close save|nosave           close the window\n"
    "  telemetry <name> <value>    a receiver reports this value from now on, again\n"
    "                              and again: name as in the model's telemetry kind\n"
    "                              (Volt1, Temp1, RPM1, RSSI, ... Latitude), value in\n"
    "                              the unit the main page shows (12.3, 25, 77 when\n"
    "                              Fahrenheit is set; On/Off; degrees; hh:mm:ss)\n"
    "  telemetry-stop              the receiver goes quiet: values go stale in 5-10 s\n"
    "  link off|on                 the link between transmitter and receiver\n"
    "  link loss <0-100>           percent of packets lost on the way, both ways\n"
    "  link range <0-100>          the range test's power: below 60 % packets are\n"
    "                              lost as at the edge of the range\n"
    "\n"
    "Example:\n"
    "  0    key Return down        # hold Enter during start-up\n"
    "  500  key Return up\n"
    "  1000 stick 3 10             # full throttle\n"
    "  1200 key Q tap              # TRIMLV+\n"
    "  1500 screenshot main.png\n"
    "  2000 power-off\n"
    "\n"
    "Exit status: 0; 1 when a save or an output failed (each is named); 2 for a\n"
    "bad command line or script.\n";

bool need_value(int i, int argc, char **argv)
{
    if (i + 1 < argc)
        return true;
    printf("qovi-emu: option '%s' needs a value (try --help)\n", argv[i]);
    return false;
}
}  // namespace

int EMU_ParseOptions(int argc, char **argv, EmuOptions *o)
{
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        auto value = [&](const char *&dst) {
            if (!need_value(i, argc, argv))
                return false;
            dst = argv[++i];
            return true;
        };
        if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
            fputs(HELP, stdout);
            return 0;
        } else if (!strcmp(a, "--fs")) {
            if (!value(o->fs_root))
                return 2;
        } else if (!strcmp(a, "--stats")) {
            o->stats = true;
        } else if (!strcmp(a, "--headless")) {
            o->headless = true;
        } else if (!strcmp(a, "--realtime")) {
            o->realtime = true;
        } else if (!strcmp(a, "--script")) {
            if (!value(o->script))
                return 2;
        } else if (!strcmp(a, "--until")) {
            const char *v;
            if (!value(v))
                return 2;
            char *end;
            errno = 0;
            const unsigned long long ms = strtoull(v, &end, 10);
            if (*end || end == v || v[0] == '-' || v[0] == '+' || isspace(static_cast<unsigned char>(v[0]))) {
                printf("qovi-emu: --until needs a time in milliseconds, not '%s'\n", v);
                return 2;
            }
            // The millisecond clock is 32 bits wide: a later time never comes.
            if (errno == ERANGE || ms > UINT32_MAX) {
                printf("qovi-emu: --until %s is beyond the clock's last millisecond, %u\n", v, UINT32_MAX);
                return 2;
            }
            o->until_ms = static_cast<long>(ms);
        } else if (!strcmp(a, "--channels-csv")) {
            if (!value(o->channels_csv))
                return 2;
        } else if (!strcmp(a, "--wav")) {
            if (!value(o->wav))
                return 2;
        } else if (!strcmp(a, "--receiver")) {
            if (!value(o->receiver))
                return 2;
            if (strcmp(o->receiver, "off") != 0) {
                printf("qovi-emu: --receiver takes 'off', not '%s'\n", o->receiver);
                return 2;
            }
        } else if (!strcmp(a, "--receiver-csv")) {
            if (!value(o->receiver_csv))
                return 2;
        } else if (!strcmp(a, "--radio-log")) {
            if (!value(o->radio_log))
                return 2;
        } else if (!strcmp(a, "--joystick")) {
            if (!value(o->joystick))
                return 2;
            if (strcmp(o->joystick, "list") != 0 && strcmp(o->joystick, "off") != 0) {
                printf("qovi-emu: --joystick takes 'list' or 'off', not '%s'\n", o->joystick);
                return 2;
            }
        } else if (!strcmp(a, "--joystick-map")) {
            if (!value(o->joystick_map))
                return 2;
        } else if (!strcmp(a, "--keep-state")) {
            if (!value(o->keep_state))
                return 2;
        } else if (!strcmp(a, "--input-log")) {
            if (!value(o->input_log))
                return 2;
        } else {
            printf("qovi-emu: unknown option '%s' (try --help)\n", a);
            return 2;
        }
    }
    bool headless_only = o->realtime || o->script || o->until_ms >= 0 || o->channels_csv || o->wav;
    if (headless_only && !o->headless) {
        printf("qovi-emu: --realtime, --script, --until, --channels-csv and --wav need --headless\n");
        return 2;
    }
    if (o->receiver_csv && (!o->headless || o->receiver)) {
        printf("qovi-emu: --receiver-csv needs --headless and a receiver on the air\n");
        return 2;
    }
    if (o->headless && o->joystick_map) {
        printf("qovi-emu: --joystick-map needs the window: headless runs take no joystick\n");
        return 2;
    }
    return -1;
}

bool EMU_StartHost(const EmuOptions &o, const HostBackend *window)
{
    HOST_SetFsRoot(o.fs_root);
    HOST_SetStartDir(HOST_AbsolutePath(""));
    if (o.keep_state)
        HOST_SetKeepState(HOST_AbsolutePath(o.keep_state));
    HOST_SetStatsAtExit(o.stats);
    if (o.input_log && !HOST_OpenInputLog(o.input_log))
        return false;
    if (o.radio_log && !RADIO_OpenLog(o.radio_log))
        return false;
    RADIO_SetAir(!o.receiver);
    if (o.receiver_csv && !RXCSV_Open(HOST_AbsolutePath(o.receiver_csv).c_str()))
        return false;
    if (o.headless) {
        if (!HEADLESS_Start(o))
            return false;
    } else {
        CLOCK_SetMode(ClockMode::RealTime);
        HOST_SetBackend(window);
    }
    // The transmitter shows its USB screen without a file system; say why.
    struct stat st;
    const int err = stat(o.fs_root, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (err) {
        printf("qovi-emu: file-system root '%s': %s; the transmitter starts on its USB screen\n", o.fs_root,
               strerror(err));
        fflush(stdout);
    }
    return true;
}

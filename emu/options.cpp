// Command-line parsing and host set-up shared by the window and headless runs.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/common.h"
#include "common/version.h"
#include "emu/air/receiver_csv.h"
#include "emu/headless.h"
#include "emu/host.h"
#include "emu/options.h"
#include "emu/radio.h"

namespace {
// ---- The options ---------------------------------------------------------------
// One row per option: its name, the word shown for its value (null: a flag),
// its help text (lines after the first are indented under it), whether only
// headless runs take it, and what it sets.  --help, the man page and the
// shell completion are all made from this table.
struct OptionSpec {
    // Compared whole, dashes included, so "--zoom=2" is not found as an option.
    const char *name;
    // More than a label: non-null makes EMU_ParseOptions consume the next argument, and
    // EMU_WriteCompletion chooses what to offer from the words DIR and FILE or from a '|' in it.
    const char *value;
    // Line breaks are kept by --help, while the man page turns them into spaces. A break at the
    // end would leave an extra indented line in --help.
    const char *help;
    bool headless_only;
    // Takes the value (null for a flag); false after printing why.
    bool (*apply)(EmuOptions *o, const char *value);
};

// Accepts plain decimal digits from 0 to 4294967295. The checks on the text come first, so "12x"
// is reported as no time at all and 4294967296 as beyond the clock.
bool set_until(EmuOptions *o, const char *v)
{
    char *end;
    // strtoull sets errno only on failure, so an old ERANGE would otherwise refuse a good time.
    errno = 0;
    const unsigned long long ms = strtoull(v, &end, 10);
    // strtoull itself skips leading blanks and takes a sign, turning "-1" into its largest value;
    // the tests of the first character refuse these. end == v catches text without a digit.
    if (*end || end == v || v[0] == '-' || v[0] == '+' || isspace(static_cast<unsigned char>(v[0]))) {
        printf("qovi-emu: --until needs a time in milliseconds, not '%s'\n", v);
        return false;
    }
    // The millisecond clock is 32 bits wide: a later time never comes.
    if (errno == ERANGE || ms > UINT32_MAX) {
        printf("qovi-emu: --until %s is beyond the clock's last millisecond, %u\n", v, UINT32_MAX);
        return false;
    }
    o->until_ms = static_cast<long>(ms);
    return true;
}

bool set_receiver(EmuOptions *o, const char *v)
{
    if (strcmp(v, "off") != 0) {
        printf("qovi-emu: --receiver takes 'off', not '%s'\n", v);
        return false;
    }
    // Later code only asks whether this is null: EMU_StartHost turns the air on when it is, and
    // check_needs reads non-null as "off".
    o->receiver = v;
    return true;
}

bool set_joystick(EmuOptions *o, const char *v)
{
    if (strcmp(v, "list") != 0 && strcmp(v, "off") != 0) {
        printf("qovi-emu: --joystick takes 'list' or 'off', not '%s'\n", v);
        return false;
    }
    // main compares the word again: "list" goes to JOY_List, and "off" skips JOY_Start.
    o->joystick = v;
    return true;
}

// A path option: the member it sets.
template <const char *EmuOptions::*Member>
bool set_path(EmuOptions *o, const char *v)
{
    // Keeps the pointer, not a copy. It points into argv, which lasts as long as the program.
    o->*Member = v;
    return true;
}
bool set_zoom(EmuOptions *o, const char *v)
{
    // The length test comes first, so "10" is refused and not read as 1.
    if (strlen(v) != 1 || v[0] < '1' || v[0] > '4') {
        printf("qovi-emu: --zoom takes 1, 2, 3 or 4, not '%s'\n", v);
        return false;
    }
    o->zoom = v[0] - '0';
    return true;
}

// One function per member, all with the signature apply needs. A flag can only be turned on, so
// giving it twice does no harm.
template <bool EmuOptions::*Member>
bool set_flag(EmuOptions *o, const char *)
{
    o->*Member = true;
    return true;
}

// The order of the rows is the order in --help, the man page and the completion. --help and
// --version have no row: EMU_ParseOptions handles them itself, and each of the three writers adds
// them by hand, so a change to them must be made in all those places.
constexpr OptionSpec OPTIONS[] = {
    {"--fs", "DIR", "file-system root of the transmitter (default filesystem/qovi6)", false,
     set_path<&EmuOptions::fs_root>},
    {"--input-log", "FILE",
     "write every input change the host takes (buttons, sticks,\nswitches, touch, power key), one line each", false,
     set_path<&EmuOptions::input_log>},
    {"--radio-log", "FILE",
     "write every radio bus transaction, one line each:\n'<ms>.<us> <chip> <bytes in hex>', the time in\n"
     "milliseconds to the microsecond",
     false, set_path<&EmuOptions::radio_log>},
    {"--receiver", "off",
     "no receiver at the other end of the air: the radio bus\nloops back and the protocols feed their stand-in\n"
     "telemetry (by default a receiver model of the model's\nprotocol binds, flies and answers telemetry)",
     false, set_receiver},
    {"--stats", nullptr, "print the tick's counts at exit (ticks, late, lost,\ncatch-up runs of the slots)", false,
     set_flag<&EmuOptions::stats>},
    {"--joystick", "list|off",
     "list: print the joysticks and game controllers seen, with\ntheir axes, buttons and hats as they move (for a "
     "map), and\n"
     "end with Ctrl+C; off: take no joystick (the window takes\nthem by default)",
     false, set_joystick},
    {"--joystick-map", "FILE",
     "what moves what (default: qovi-emu/joystick.ini in the\nuser's configuration directory, else the built-in map)",
     false, set_path<&EmuOptions::joystick_map>},
    {"--keep-state", "FILE", "save the stick, knob and switch positions at exit and\nstart from them next time", false,
     set_path<&EmuOptions::keep_state>},
    {"--zoom", "N",
     "window: the LCD at N times its size, 1-4 (default: as kept\nfrom the last run, else the largest that fits)",
     false, set_zoom},
    {"--headless", nullptr, "run without a window on a virtual clock, as fast as possible", false,
     set_flag<&EmuOptions::headless>},
    {"--realtime", nullptr, "headless: pace the virtual clock to the wall clock", true,
     set_flag<&EmuOptions::realtime>},
    {"--script", "FILE", "headless: timed input events (see below)", true, set_path<&EmuOptions::script>},
    {"--until", "MS", "headless: end at this virtual time, as 'close nosave' would", true, set_until},
    {"--channels-csv", "FILE",
     "the 16 output channels: headless after every mixer run,\nwith the window each time its read-outs change", false,
     set_path<&EmuOptions::channels_csv>},
    {"--receiver-csv", "FILE",
     "headless: the receiver's 16 servo pulse widths (us) and\nlink state at every servo update", true,
     set_path<&EmuOptions::receiver_csv>},
    {"--wav", "FILE",
     "headless: the buzzer's samples as the sound card gets them\n(WAV, 44100 Hz, stereo, 32-bit float)", true,
     set_path<&EmuOptions::wav>},
};

const char SUMMARY[] = "Emulator of the QOVI-06 radio-control transmitter.";
const char RUN_END[] =
    "A run ends at --until, at the script's power-off or close, or else not at all\n"
    "(a line at start says so; Ctrl+C stops it).  Events at 0 hold from the start:\n"
    "'0 key Return down' starts on the USB screen.\n";
const char EXAMPLE_TITLE[] = "Example (the splash ends after 3.5 s; stick mode 2):";
const char EXAMPLE[] =
    "  4000 stick 2 10             # full throttle: the left stick up\n"
    "  4200 key Q tap              # TRIMLV+\n"
    "  4500 screenshot main.png\n"
    "  5000 close nosave           # end, leaving the model file as it was\n";
const char EXIT_STATUS[] =
    "0; 1 when a save, an output or the data log failed (each is named); 2 for a\n"
    "bad command line or script, refused before any output is opened.";

// Help text starts after 23 characters: the head is padded to 22 and the caller writes one space.
constexpr int HELP_COLUMN = 23;

// "  --name VALUE" padded to the help column.
void print_option_head(FILE *f, const char *name, const char *value)
{
    char head[64];
    snprintf(head, sizeof(head), "  %s%s%s", name, value ? " " : "", value ? value : "");
    fprintf(f, "%-*s", HELP_COLUMN - 1, head);
    // A head of 22 characters or more gets a line of its own, with the next line padded to the
    // column. "  --joystick list|off" has 21 and still fits.
    if (static_cast<int>(strlen(head)) >= HELP_COLUMN - 1)
        fprintf(f, "\n%*s", HELP_COLUMN - 1, "");
}

// Help text whose lines after the first start in the help column.
void print_indented(FILE *f, const char *text, int column)
{
    for (const char *p = text; *p; p++) {
        fputc(*p, f);
        // With column 0, as for the exit status, this adds nothing.
        if (*p == '\n')
            fprintf(f, "%*s", column, "");
    }
    fputc('\n', f);
}

void print_help(FILE *f)
{
    fprintf(f, "Usage: qovi-emu [options]\n%s\n\nOptions:\n", SUMMARY);
    for (const OptionSpec &o : OPTIONS) {
        print_option_head(f, o.name, o.value);
        fputc(' ', f);
        print_indented(f, o.help, HELP_COLUMN);
    }
    print_option_head(f, "--version", nullptr);
    fputs(" print the version and end\n", f);
    print_option_head(f, "--help", nullptr);
    fputs(" show this text\n\n", f);
    fputs(
        "Script lines are '<ms> <command> [arguments]', times non-decreasing, '#' starts\n"
        "a comment.  Commands:\n",
        f);
    // Same layout as the options but wider: the usage is padded to 30, one space follows, and
    // further help lines start at column 31. A usage that fills the 30 moves its help to the next
    // line.
    for (const ScriptCommandHelp &c : SCRIPT_Commands()) {
        char head[64];
        snprintf(head, sizeof(head), "  %s", c.usage);
        fprintf(f, "%-30s", head);
        if (strlen(head) >= 30)
            fprintf(f, "\n%30s", "");
        fputc(' ', f);
        print_indented(f, c.help, 31);
    }
    fprintf(f, "\n%s\n%s\n%s\nExit status: ", RUN_END, EXAMPLE_TITLE, EXAMPLE);
    print_indented(f, EXIT_STATUS, 0);
}

// roff text: backslashes and leading dots or quotes escaped.
// keep_lines: the text's line breaks stay (an example in no-fill mode).
void man_text(FILE *f, const char *text, bool keep_lines = false)
{
    // A dot or quote at the start of a line would be taken as a roff request; the \& put before it
    // has no width and prevents that.
    bool line_start = true;
    for (const char *p = text; *p; p++) {
        if (line_start && (*p == '.' || *p == '\''))
            fputs("\\&", f);
        if (*p == '\\')
            fputs("\\e", f);
        else if (*p == '-')
            fputs("\\-", f);
        else
            fputc(*p == '\n' && !keep_lines ? ' ' : *p, f);
        // Without keep_lines a break becomes a space, so only the first character can start a
        // line. "a\n.b" comes out as "a .b", but with keep_lines the second line is written as
        // "\&.b".
        line_start = keep_lines && *p == '\n';
    }
    fputc('\n', f);
}

const OptionSpec *find_option(const char *name)
{
    for (const OptionSpec &o : OPTIONS)
        if (!strcmp(o.name, name))
            return &o;
    return nullptr;
}
}  // namespace

void EMU_PrintHelp(FILE *f)
{
    print_help(f);
}

void EMU_WriteManPage(FILE *f)
{
    // The text in this and the other literal strings goes out without man_text, so its hyphens are
    // escaped by hand.
    fprintf(f, ".TH QOVI-EMU 1 \"\" \"qovi-emu %s\" \"User Commands\"\n.SH NAME\nqovi\\-emu \\- %s\n", QOVI_VERSION,
            SUMMARY);
    fputs(".SH SYNOPSIS\n.B qovi\\-emu\n[\\fIoptions\\fR]\n.SH OPTIONS\n", f);
    for (const OptionSpec &o : OPTIONS) {
        fputs(o.value ? ".TP\n.BI \"" : ".TP\n.B ", f);
        if (o.value) {
            // .BI sets its arguments in bold and italic by turns. The opening quote is already
            // written, and the closing one is added here after a space, so that the space stays
            // inside the bold argument: --zoom gives .BI "\-\-zoom " N.
            std::string head = std::string(o.name) + " \" ";
            head += o.value;
            man_text(f, head.c_str());
        } else {
            man_text(f, o.name);
        }
        man_text(f, o.help);
    }
    fputs(
        ".TP\n.B \\-\\-version\nprint the version and end\n.TP\n.B \\-\\-help\nshow the options and script commands\n",
        f);
    fputs(".SH SCRIPT\nScript lines are '<ms> <command> [arguments]', times non\\-decreasing; '#' starts a comment.\n",
          f);
    for (const ScriptCommandHelp &c : SCRIPT_Commands()) {
        fputs(".TP\n.B ", f);
        man_text(f, c.usage);
        man_text(f, c.help);
    }
    fputs(".PP\n", f);
    man_text(f, RUN_END);
    fputs(".SH EXAMPLE\n", f);
    man_text(f, EXAMPLE_TITLE);
    fputs(".nf\n", f);
    // Between .nf and .fi roff does not refill lines, so each script line of the example stays on
    // its own.
    man_text(f, EXAMPLE, true);
    fputs(".fi\n.SH EXIT STATUS\n", f);
    man_text(f, EXIT_STATUS);
}

// Writes a bash function with two stages: a case on the previous word completes the value of an
// option that takes one and returns; every other position falls through to the list of option
// names.
void EMU_WriteCompletion(FILE *f)
{
    fputs(
        "# bash completion of qovi-emu (made from its option table)\n_qovi_emu()\n{\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n    case $prev in\n",
        f);
    for (const OptionSpec &o : OPTIONS) {
        // A flag gets no case, so the word after it is completed as another option.
        if (!o.value)
            continue;
        if (strchr(o.value, '|')) {
            // compgen -W wants words split by blanks: "list|off" becomes "list off".
            std::string words = o.value;
            for (char &c : words)
                if (c == '|')
                    c = ' ';
            fprintf(f, "        %s) COMPREPLY=($(compgen -W '%s' -- \"$cur\")); return ;;\n", o.name, words.c_str());
        } else if (!strcmp(o.value, "DIR")) {
            fprintf(f, "        %s) COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n", o.name);
        } else if (!strcmp(o.value, "FILE")) {
            fprintf(f, "        %s) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n", o.name);
        } else {
            // Nothing to offer for values such as N or MS. The return still matters: without it
            // the option names would be suggested as the value.
            fprintf(f, "        %s) return ;;\n", o.name);
        }
    }
    fputs("    esac\n    COMPREPLY=($(compgen -W '", f);
    for (const OptionSpec &o : OPTIONS)
        fprintf(f, "%s ", o.name);
    fputs("--version --help' -- \"$cur\"))\n}\ncomplete -o filenames -F _qovi_emu qovi-emu\n", f);
}

namespace {
// "--a, --b and --c need --headless", from the table.
void print_headless_only()
{
    // Each name is added only when the next one is found, so the last is left over for the "and":
    // "--realtime, --script, --until, --receiver-csv and --wav". The table needs at least two such
    // rows: with one, nothing stands before "and"; with none, last is null.
    std::string names;
    const OptionSpec *last = nullptr;
    for (const OptionSpec &row : OPTIONS) {
        if (!row.headless_only)
            continue;
        if (last)
            names += std::string(names.empty() ? "" : ", ") + last->name;
        last = &row;
    }
    printf("qovi-emu: %s and %s need --headless\n", names.c_str(), last->name);
}

// Options that need another, or exclude one: -1 where they fit together,
// else 2 with a message.
int check_needs(const EmuOptions &o, bool headless_only)
{
    // headless_only tells that some option given has that mark. The message names all such
    // options, not just the one used.
    if (headless_only && !o.headless) {
        print_headless_only();
        return 2;
    }
    if (o.receiver_csv && o.receiver) {
        printf("qovi-emu: --receiver-csv needs a receiver on the air, not --receiver off\n");
        return 2;
    }
    // main starts the joysticks only for window runs, so the map would go unread.
    if (o.headless && o.joystick_map) {
        printf("qovi-emu: --joystick-map needs the window: headless runs take no joystick\n");
        return 2;
    }
    return -1;
}
}  // namespace

// Returns -1 when the program should go on, 0 after --help or --version, and 2 after printing what
// is wrong; main exits with any result that is not negative. Members whose options are not given
// keep what the caller had in them.
int EMU_ParseOptions(int argc, char **argv, EmuOptions *o)
{
    bool headless_only = false;
    // Arguments take effect from left to right and the first that ends the parsing wins: "--help
    // --bad" shows the help, "--bad --help" reports the unknown option.
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
            print_help(stdout);
            return 0;
        }
        if (!strcmp(a, "--version")) {
            printf("qovi-emu %s\n", QOVI_VERSION);
            return 0;
        }
        const OptionSpec *row = find_option(a);
        if (!row) {
            printf("qovi-emu: unknown option '%s' (try --help)\n", a);
            return 2;
        }
        const char *value = nullptr;
        if (row->value) {
            if (i + 1 >= argc) {
                printf("qovi-emu: option '%s' needs a value (try --help)\n", a);
                return 2;
            }
            // The next argument is taken whatever it looks like, so "--script --headless" names a
            // file called "--headless". The increment keeps the loop from reading it as an option.
            value = argv[++i];
            if (!value[0]) {  // no file (nor any other value) has an empty name
                printf("qovi-emu: option '%s' needs a value, not an empty text\n", a);
                return 2;
            }
        }
        if (!row->apply(o, value))
            return 2;
        headless_only |= row->headless_only;
    }
    // Checked only after the last argument, so that --script may stand before --headless.
    return check_needs(*o, headless_only);
}

// Applies the parsed options to the host in a fixed order and returns false when an output cannot
// be opened or the headless start fails; main then exits with 1 without reaching TX_Main. It
// relies on the combinations check_needs has already refused.
bool EMU_StartHost(const EmuOptions &o, const HostBackend *window)
{
    HOST_SetFsRoot(o.fs_root);
    HOST_SetStartDir(HOST_AbsolutePath(""));
    if (o.keep_state)
        HOST_SetKeepState(HOST_AbsolutePath(o.keep_state));
    HOST_SetStatsAtExit(o.stats);
    // The script is checked before any output is opened: a refused one
    // leaves the files the command line names as they were.
    if (o.headless)
        HEADLESS_ReadScript(o);
    if (o.input_log && !HOST_OpenInputLog(o.input_log))
        return false;
    if (o.radio_log && !RADIO_OpenLog(o.radio_log))
        return false;
    // Null means that --receiver off was not given, so the receiver model is on.
    RADIO_SetAir(!o.receiver);
    // Needs no test for headless here: the option's row is marked headless_only, so a window run
    // with it has already been refused.
    if (o.receiver_csv && !RXCSV_Open(HOST_AbsolutePath(o.receiver_csv).c_str()))
        return false;
    if (o.headless) {
        if (!HEADLESS_Start(o))
            return false;
    } else {
        CLOCK_SetMode(ClockMode::RealTime);
        HOST_SetZoom(o.zoom);
        // Only the window branch passes this path on by itself; HEADLESS_Start gets all the
        // options.
        if (o.channels_csv)
            HOST_SetWindowChannelsCsv(HOST_AbsolutePath(o.channels_csv));
        HOST_SetBackend(window);
    }
    // The transmitter shows its USB screen without a file system; say why.
    struct stat st;
    // The reason is errno when stat fails, ENOTDIR when the path is something other than a
    // directory, and 0 when it is a directory.
    int err = stat(o.fs_root, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    // For a directory, X_OK asks for the right to enter it, which stat on the path does not show.
    if (!err && access(o.fs_root, X_OK) != 0)
        err = errno;  // there, but it cannot be entered
    // Only a message: the function still returns true and the transmitter starts.
    if (err) {
        printf("qovi-emu: file-system root '%s': %s; the transmitter starts on its USB screen\n", o.fs_root,
               strerror(err));
        // TX_Main runs next, and with stdout going to a pipe or file the line could otherwise stay
        // in the buffer for the whole run.
        fflush(stdout);
    }
    return true;
}

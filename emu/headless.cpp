// The headless runner: the same start-up sequence and main loop as the
// window, on the virtual clock.  Script events are applied at their exact
// millisecond, before that millisecond's tick; outputs are written
// atomically when the run ends (in place onto pipes and devices).
//
// Events at time 0 hold before anything reads them: keys and touches from
// the very start (Enter held shows the USB screen), sticks and switches from
// the start positions on (which need the stored stick mode), and the rest
// (screenshots, power-off, close) once start-up has finished, so that only
// settings that were read can be saved.
#include "emu/headless.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "common/atomic_file.h"
#include "common/common.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "common/telemetry_feed.h"
#include "config/config.h"
#include "emu/air/air.h"
#include "emu/air/receiver_csv.h"
#include "emu/host.h"
#include "emu/options.h"
#include "emu/png_file.h"
#include "emu/sound.h"

namespace {
std::vector<ScriptEvent> events;
size_t next_event;
std::vector<ScriptEvent> start_events;     // time-0 keys and touches
std::vector<ScriptEvent> position_events;  // time-0 sticks and switches
bool started;                              // start-up has finished (first sleep)
long until_ms = -1;
std::string script_name = "script";  // as given, for messages naming its lines

AtomicFile csv_file;
AtomicFile wav_file;
bool csv_on;
bool wav_on;
uint64_t wav_frames;

// A row buffer for the channel trace: formatting with stdio would dominate
// the run time of long traces.
char csv_buf[1 << 16];
size_t csv_len;

struct KeyName {
    const char *name;
    const char *text;
    int keycode;
};
constexpr KeyName SPECIAL_KEYS[] = {
    {"Left", "", EMU_KEY_Left}, {"Right", "", EMU_KEY_Right},     {"Up", "", EMU_KEY_Up},
    {"Down", "", EMU_KEY_Down}, {"Return", "\r", EMU_KEY_Return}, {"Escape", "\x1b", EMU_KEY_Escape},
    {"backslash", "\\", '\\'},  {"apostrophe", "'", '\''},        {"comma", ",", ','},
    {"semicolon", ";", ';'},
};

struct SwitchName {
    const char *name;
    int counter;
};
constexpr SwitchName SWITCHES[] = {{"DR", SW_DR},       {"GEAR", SW_GEAR}, {"MIX", SW_MIX},
                                   {"FMODE", SW_FMODE}, {"SWA", SW_A},     {"SWB", SW_B}};

// By TelemetryKind, for messages.
constexpr const char *KIND_NAMES[] = {"FrSky", "QOVI", "DSM"};

std::string absolute(const std::string &base, const std::string &path)
{
    if (path.empty() || path[0] == '/')
        return path;
    return base + "/" + path;
}

bool parse_int(const std::string &s, long lo, long hi, long *out)
{
    if (s.empty())
        return false;
    char *end;
    errno = 0;
    long v = strtol(s.c_str(), &end, 10);
    if (*end || errno || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

[[noreturn]] void fail_write(const char *path)
{
    printf("qovi-emu: cannot write '%s': %s\n", path, strerror(errno));
    HOST_Exit(1);
}

// A failed write (a full disk, a pipe whose reader left) ends the run.
void write_out(AtomicFile *f, bool *on, const void *data, size_t size, size_t count)
{
    if (fwrite(data, size, count, f->fh) == count)
        return;
    *on = false;  // the exit must not write it again
    ATOMIC_Abort(f);
    fail_write(f->path);
}

void csv_flush()
{
    if (csv_len && csv_on)
        write_out(&csv_file, &csv_on, csv_buf, 1, csv_len);
    csv_len = 0;
}

char *put_int(char *p, int32_t v)
{
    char tmp[12];
    int n = 0;
    uint32_t m = static_cast<uint32_t>(v);
    if (v < 0) {
        *p++ = '-';
        m = 0u - m;
    }
    do {
        tmp[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m);
    while (n)
        *p++ = tmp[--n];
    return p;
}

void on_mixer_run(uint32_t now)
{
    if (csv_len > sizeof(csv_buf) - 256)
        csv_flush();
    char *p = csv_buf + csv_len;
    p = put_int(p, static_cast<int32_t>(now));
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) {
        *p++ = ',';
        p = put_int(p, Channels[i]);
    }
    *p++ = '\n';
    csv_len = p - csv_buf;
}

// The length a header gives when the end is not known (a stream).
constexpr uint64_t WAV_STREAM_FRAMES = UINT32_MAX / 8;

void wav_header(FILE *f, uint64_t frames)
{
    auto u32 = [&](uint32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        fwrite(b, 1, 2, f);
    };
    uint64_t data = frames * 8;
    if (data > UINT32_MAX - 36)
        data = UINT32_MAX - 36;
    fwrite("RIFF", 1, 4, f);
    u32(static_cast<uint32_t>(36 + data));
    fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(3);  // IEEE float
    u16(2);
    u32(SOUND_SAMPLE_RATE);
    u32(SOUND_SAMPLE_RATE * 8);
    u16(8);
    u16(32);
    fwrite("data", 1, 4, f);
    u32(static_cast<uint32_t>(data));
}

void wav_pull(uint32_t now)
{
    uint64_t want = static_cast<uint64_t>(now) * SOUND_SAMPLE_RATE / 1000;
    float buf[2 * 64];
    while (wav_frames < want) {
        unsigned n = static_cast<unsigned>(want - wav_frames < 64 ? want - wav_frames : 64);
        SOUND_Pull(buf, n);
        write_out(&wav_file, &wav_on, buf, sizeof(float), 2 * n);
        wav_frames += n;
    }
}

bool apply(const ScriptEvent &e)
{
    std::string text;
    int code = 0;
    bool shift = false;
    switch (e.op) {
        case ScriptOp::KeyDown:
            SCRIPT_KeyEvent(e.key, &text, &code, &shift);
            EMU_KeyDown(text.c_str(), code, shift);
            return true;
        case ScriptOp::KeyUp:
            SCRIPT_KeyEvent(e.key, &text, &code, &shift);
            EMU_KeyUp(text.c_str(), code, shift);
            return true;
        case ScriptOp::Stick:
            emu.sticks[e.a - 1] = e.b;
            emu.stick_analog &= static_cast<uint8_t>(~(1u << (e.a - 1)));
            HOST_LogInput("stick %d %d", e.a, e.b);
            return true;
        case ScriptOp::Switch:
            emu.switches[e.a] = e.b;
            if (e.a == SW_DR)
                emu.switches[SW_DR_SECOND] = e.b;
            HOST_LogInput("switch %s %d", e.key.c_str(), e.b);
            return true;
        case ScriptOp::Touch: EMU_TouchAt(e.a, e.b + EMU_IMAGE_YPOS); return true;
        case ScriptOp::Release: EMU_TouchRelease(); return true;
        case ScriptOp::Screenshot:
            if (!HEADLESS_WritePNG(e.path.c_str()))
                fail_write(e.path.c_str());
            return false;
        case ScriptOp::PowerOff:
            if (!emu.powerdown)
                HOST_LogInput("power off");
            emu.powerdown = 1;
            return true;
        case ScriptOp::CloseSave: {
            const bool model_ok = CONFIG_SaveModelIfNeeded();
            const bool tx_ok = CONFIG_SaveTxIfNeeded();
            HOST_Exit(model_ok && tx_ok ? 0 : 1);
        }
        case ScriptOp::CloseNoSave: HOST_Exit(0);
        case ScriptOp::TelemetryValue: {
            // Names belong to the loaded model's telemetry kind: checked now.
            const FeedResult r = TELEMFEED_Set(e.key.c_str(), e.path.c_str());
            if (r == FeedResult::UnknownName)
                printf("%s:%d: the %s telemetry has no value '%s'\n", script_name.c_str(), e.line,
                       KIND_NAMES[TELEMETRY_Type()], e.key.c_str());
            else if (r == FeedResult::BadValue)
                printf("%s:%d: '%s' is no value of %s\n", script_name.c_str(), e.line, e.path.c_str(), e.key.c_str());
            if (r != FeedResult::Ok)
                HOST_Exit(2);
            return true;
        }
        case ScriptOp::TelemetryStop: TELEMFEED_Stop(); return true;
        case ScriptOp::Link:
            if (e.a <= 1)
                AIR_SetLink(e.a == 1);
            else if (e.a == 2)
                AIR_SetLoss(e.b);
            else
                AIR_SetRange(e.b);
            return true;
    }
    return false;
}

// Runs before the tick of every virtual millisecond.
bool clock_hook(uint32_t now)
{
    if (wav_on)
        wav_pull(now);
    AIR_Poll();
    bool any = false;
    while (next_event < events.size() && events[next_event].ms <= now) {
        if (events[next_event].ms == 0 && !started)
            break;  // and what follows it, in order
        any |= apply(events[next_event++]);
    }
    if (until_ms >= 0 && now >= static_cast<uint32_t>(until_ms))
        HOST_Exit(0);
    return any;
}

void headless_init()
{
    for (const ScriptEvent &e : start_events)
        apply(e);
}

void at_start_positions()
{
    for (const ScriptEvent &e : position_events)
        apply(e);
}

int headless_exit(int status)
{
    if (!RXCSV_Close())
        status = 1;
    if (csv_on) {
        csv_flush();
        csv_on = false;
        if (!ATOMIC_Commit(&csv_file))
            status = 1;
    }
    if (wav_on) {
        wav_on = false;
        // A stream keeps the header it began with.
        if (fseek(wav_file.fh, 0, SEEK_SET) == 0)
            wav_header(wav_file.fh, wav_frames);
        if (!ATOMIC_Commit(&wav_file))
            status = 1;
    }
    return status;
}

const HostBackend headless_backend = {headless_init, nullptr, nullptr, HEADLESS_Wait, nullptr, headless_exit};
}  // namespace

void HEADLESS_Wait()
{
    started = true;  // the main loop or the USB wait sleeps: start-up is over
    for (int i = 0; i < 100; i++) {
        bool event = VCLOCK_Step();
        if (event || priority_ready)
            return;
    }
}

bool SCRIPT_KeyEvent(const std::string &name, std::string *text, int *keycode, bool *shift)
{
    for (const KeyName &k : SPECIAL_KEYS) {
        if (name == k.name) {
            *text = k.text;
            *keycode = k.keycode;
            *shift = false;
            return true;
        }
    }
    if (name.size() != 1)
        return false;
    char c = name[0];
    if (c >= 'a' && c <= 'z') {
        *text = name;
        *keycode = c;
        *shift = false;
        return true;
    }
    if (c >= 'A' && c <= 'Z') {
        *text = name;
        *keycode = c - 'A' + 'a';
        *shift = true;
        return true;
    }
    if (strchr(",;'\\", c)) {
        *text = name;
        *keycode = c;
        *shift = false;
        return true;
    }
    return false;
}

namespace {
// ---- The script commands -------------------------------------------------------
// One row per command: its name, its usage (shown by --help and in errors),
// its help text, how many arguments it takes (max -1: any number from min
// on) and how it fills the event.  --help and the man page are made from
// this table.
struct ScriptLine {
    const std::vector<std::string> &w;  // w[0] the time, w[1] the command
    const std::string &base_dir;
    ScriptEvent &e;
    std::vector<ScriptEvent> &list;  // for commands that add an event of their own
    std::string why;                 // set when the line is refused ("" : usage)
};

bool parse_key(ScriptLine &l)
{
    std::string t;
    int code;
    bool shift;
    if (!SCRIPT_KeyEvent(l.w[2], &t, &code, &shift)) {
        l.why = "unknown key '" + l.w[2] + "'";
        return false;
    }
    l.e.key = l.w[2];
    const std::string &action = l.w[3];
    if (action == "down") {
        l.e.op = ScriptOp::KeyDown;
    } else if (action == "up") {
        l.e.op = ScriptOp::KeyUp;
    } else if (action == "tap") {
        if (l.e.ms > UINT32_MAX - 50) {
            l.why = "a tap at " + l.w[0] + " is released 50 ms later, after the clock's last millisecond";
            return false;
        }
        l.e.op = ScriptOp::KeyDown;
        l.list.push_back(l.e);
        l.e.op = ScriptOp::KeyUp;
        l.e.ms += 50;
    } else {
        l.why = "key action must be down, up or tap, not '" + action + "'";
        return false;
    }
    return true;
}

// Two numbers, the first in a_min..a_max and the second in b_min..b_max, as
// the event's a and b.
bool parse_two(ScriptLine &l, ScriptOp op, long a_min, long a_max, long b_min, long b_max)
{
    long a, b;
    if (!parse_int(l.w[2], a_min, a_max, &a) || !parse_int(l.w[3], b_min, b_max, &b))
        return false;
    l.e.op = op;
    l.e.a = static_cast<int>(a);
    l.e.b = static_cast<int>(b);
    return true;
}

// Stick 1-4 at step 0-10.
bool parse_stick(ScriptLine &l)
{
    return parse_two(l, ScriptOp::Stick, 1, 4, 0, 10);
}

bool parse_switch(ScriptLine &l)
{
    const SwitchName *sw = nullptr;
    for (const SwitchName &s : SWITCHES)
        if (l.w[2] == s.name)
            sw = &s;
    long c;
    if (!sw)
        l.why = "unknown switch '" + l.w[2] + "'";
    else if (!parse_int(l.w[3], 0, 5, &c))
        l.why = "switch counter must be 0-5";
    if (!l.why.empty())
        return false;
    l.e.op = ScriptOp::Switch;
    l.e.key = l.w[2];
    l.e.a = sw->counter;
    l.e.b = static_cast<int>(c);
    return true;
}

bool parse_touch(ScriptLine &l)
{
    return parse_two(l, ScriptOp::Touch, 0, LCD_WIDTH - 1, 0, LCD_HEIGHT - 1);
}

bool parse_screenshot(ScriptLine &l)
{
    l.e.op = ScriptOp::Screenshot;
    l.e.path = absolute(l.base_dir, l.w[2]);
    return true;
}

bool parse_close(ScriptLine &l)
{
    if (l.w[2] != "save" && l.w[2] != "nosave")
        return false;
    l.e.op = l.w[2] == "save" ? ScriptOp::CloseSave : ScriptOp::CloseNoSave;
    return true;
}

bool parse_telemetry(ScriptLine &l)
{
    l.e.op = ScriptOp::TelemetryValue;
    l.e.key = l.w[2];
    l.e.path = l.w[3];
    for (size_t i = 4; i < l.w.size(); i++)
        l.e.path += " " + l.w[i];  // a GPS time with its date
    return true;
}

bool parse_link(ScriptLine &l)
{
    long pct = 0;
    const size_t n = l.w.size() - 2;
    const bool onoff = n == 1 && (l.w[2] == "on" || l.w[2] == "off");
    const bool level = n == 2 && (l.w[2] == "loss" || l.w[2] == "range") && parse_int(l.w[3], 0, 100, &pct);
    if (!onoff && !level)
        return false;
    l.e.op = ScriptOp::Link;
    l.e.a = onoff ? (l.w[2] == "on" ? 1 : 0) : (l.w[2] == "loss" ? 2 : 3);
    l.e.b = static_cast<int>(pct);
    return true;
}

template <ScriptOp Op>
bool parse_plain(ScriptLine &l)
{
    l.e.op = Op;
    return true;
}

struct ScriptCommand {
    const char *name;
    ScriptCommandHelp help;
    int min_args, max_args;
    bool (*parse)(ScriptLine &l);
};

constexpr ScriptCommand COMMANDS[] = {
    {"key",
     {"key <name> down|up|tap",
      "a key of the window's key map ('Q' is Shift+q;\nLeft Right Up Down Return Escape "
      "backslash\napostrophe comma semicolon and plain letters)"},
     2,
     2,
     parse_key},
    {"stick", {"stick <1-4> <0-10>", "set a stick position"}, 2, 2, parse_stick},
    {"switch",
     {"switch <DR|GEAR|MIX|FMODE|SWA|SWB> <counter>", "step a switch's counter to 0-5 (read modulo its positions)"},
     2,
     2,
     parse_switch},
    {"touch", {"touch <x 0-319> <y 0-239>", "the touch panel is pressed there, in LCD pixels"}, 2, 2, parse_touch},
    {"release", {"release", "the touch panel is let go"}, 0, 0, parse_plain<ScriptOp::Release>},
    {"screenshot", {"screenshot <file.png>", "the 320x240 LCD as PNG"}, 1, 1, parse_screenshot},
    {"power-off", {"power-off", "the power switch (saves what changed)"}, 0, 0, parse_plain<ScriptOp::PowerOff>},
    {"close", {"close save|nosave", "close the window"}, 1, 1, parse_close},
    {"telemetry",
     {"telemetry <name> <value>",
      "a receiver reports this value from now on, again\nand again: name as in the model's telemetry kind\n(Volt1, "
      "Temp1, RPM1, RSSI, ... Latitude), value in\nthe unit the main page shows (12.3, 25, 77 when\nFahrenheit is set; "
      "On/Off; degrees; hh:mm:ss)"},
     2,
     -1,
     parse_telemetry},
    {"telemetry-stop",
     {"telemetry-stop", "the receiver goes quiet: values go stale in 5-10 s"},
     0,
     0,
     parse_plain<ScriptOp::TelemetryStop>},
    {"link",
     {"link off|on|loss <0-100>|range <0-100>",
      "the link between transmitter and receiver: off and\non, percent of packets lost on the way (both\nways), "
      "or the range test's power (below 60 %\npackets are lost as at the edge of the range)"},
     1,
     2,
     parse_link},
};

constexpr std::array<ScriptCommandHelp, std::size(COMMANDS)> command_help()
{
    std::array<ScriptCommandHelp, std::size(COMMANDS)> out{};
    for (size_t i = 0; i < std::size(COMMANDS); i++)
        out[i] = COMMANDS[i].help;
    return out;
}
constexpr auto COMMAND_HELP = command_help();

const ScriptCommand *find_command(const std::string &name)
{
    for (const ScriptCommand &c : COMMANDS)
        if (name == c.name)
            return &c;
    return nullptr;
}
}  // namespace

std::span<const ScriptCommandHelp> SCRIPT_Commands()
{
    return COMMAND_HELP;
}

bool SCRIPT_Parse(const std::string &text, const std::string &base_dir, std::vector<ScriptEvent> *out,
                  std::string *error, const std::string &name)
{
    std::istringstream in(text);
    std::string line;
    int lineno = 0;
    long last = 0;
    std::vector<ScriptEvent> list;
    auto fail = [&](const std::string &why) {
        *error = name + ":" + std::to_string(lineno) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        lineno++;
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream ls(line);
        std::vector<std::string> w;
        for (std::string t; ls >> t;)
            w.push_back(t);
        if (w.empty())
            continue;
        long ms;
        if (!parse_int(w[0], 0, UINT32_MAX, &ms))
            return fail("bad time '" + w[0] + "'");
        if (ms < last)
            return fail("time " + w[0] + " is before the previous event");
        last = ms;
        if (w.size() < 2)
            return fail("missing command");
        const ScriptCommand *cmd = find_command(w[1]);
        if (!cmd)
            return fail("unknown command '" + w[1] + "'");
        ScriptEvent e;
        e.ms = static_cast<uint32_t>(ms);
        e.line = lineno;
        const int nargs = static_cast<int>(w.size()) - 2;
        const std::string usage = cmd->max_args == 0 ? std::string(cmd->name) + " takes no arguments"
                                                     : std::string("usage: ") + cmd->help.usage;
        if (nargs < cmd->min_args || (cmd->max_args >= 0 && nargs > cmd->max_args))
            return fail(usage);
        ScriptLine l{w, base_dir, e, list, ""};
        if (!cmd->parse(l))
            return fail(l.why.empty() ? usage : l.why);
        list.push_back(e);
    }
    // A tap's release may land after later events: keep the list in time order.
    std::stable_sort(list.begin(), list.end(), [](const ScriptEvent &a, const ScriptEvent &b) { return a.ms < b.ms; });
    *out = std::move(list);
    return true;
}

bool HEADLESS_WritePNG(const char *path)
{
    return HEADLESS_WriteRGBPNG(path, emu.image, LCD_WIDTH, LCD_HEIGHT);
}

bool HEADLESS_WriteRGBPNG(const char *path, const uint8_t *rgb, int width, int height)
{
    AtomicFile af;
    FILE *f = ATOMIC_OpenOutput(&af, path, "wb");
    if (!f)
        return false;
    if (!PNG_WriteRgb888(f, width, height, rgb)) {
        ATOMIC_Abort(&af);
        return false;
    }
    return ATOMIC_Commit(&af);
}

namespace {
// The whole script, or a message and exit status 2.
std::string read_script(const char *path)
{
    FILE *f = fopen(path, "r");
    struct stat st;
    if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(f);
        f = nullptr;
        errno = EISDIR;
    }
    if (!f) {
        printf("qovi-emu: cannot read script '%s': %s\n", path, strerror(errno));
        fflush(stdout);
        exit(2);
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        text.append(buf, n);
    const bool failed = ferror(f);
    const int err = errno;
    fclose(f);
    if (failed) {
        printf("qovi-emu: cannot read script '%s': %s\n", path, strerror(err));
        fflush(stdout);
        exit(2);
    }
    return text;
}
}  // namespace

namespace {
std::string start_base()
{
    std::string base = HOST_AbsolutePath("");
    if (base.empty())
        base = ".";  // the directory cannot be read: paths stay relative
    return base;
}
}  // namespace

void HEADLESS_ReadScript(const EmuOptions &o)
{
    if (!o.script)
        return;
    script_name = o.script;
    std::string error;
    if (!SCRIPT_Parse(read_script(o.script), start_base(), &events, &error, script_name)) {
        printf("%s\n", error.c_str());
        fflush(stdout);
        exit(2);
    }
}

bool HEADLESS_Start(const EmuOptions &o)
{
    const std::string base = start_base();
    // Time-0 events by what they need before they can hold (see the top).
    std::vector<ScriptEvent> rest;
    for (ScriptEvent &e : events) {
        const bool input = e.op == ScriptOp::KeyDown || e.op == ScriptOp::KeyUp || e.op == ScriptOp::Touch ||
                           e.op == ScriptOp::Release;
        const bool position = e.op == ScriptOp::Stick || e.op == ScriptOp::Switch;
        if (e.ms == 0 && input)
            start_events.push_back(std::move(e));
        else if (e.ms == 0 && position)
            position_events.push_back(std::move(e));
        else
            rest.push_back(std::move(e));
    }
    events = std::move(rest);
    HOST_SetStartPositionsObserver(at_start_positions);
    until_ms = o.until_ms;
    // A run ends at --until, at the script's power-off or close, or never:
    // say so when nothing ends it, as it would wait silently.
    const bool ends =
        until_ms >= 0 || std::any_of(events.begin(), events.end(), [](const ScriptEvent &e) {
            return e.op == ScriptOp::PowerOff || e.op == ScriptOp::CloseSave || e.op == ScriptOp::CloseNoSave;
        });
    if (!ends) {
        printf(
            "qovi-emu: this headless run has no end (no --until, and no power-off or close in the script): "
            "Ctrl+C stops it\n");
        fflush(stdout);
    }
    // A reader that leaves a pipe makes the write fail, not the process end.
    signal(SIGPIPE, SIG_IGN);
    if (o.channels_csv) {
        std::string p = absolute(base, o.channels_csv);
        if (!ATOMIC_OpenOutput(&csv_file, p.c_str(), "w"))
            return false;
        csv_on = true;
        fputs("ms", csv_file.fh);
        for (int i = 1; i <= NUM_OUT_CHANNELS; i++)
            fprintf(csv_file.fh, ",ch%d", i);
        fputc('\n', csv_file.fh);
        CLOCK_SetMixerObserver(on_mixer_run);
    }
    if (o.wav) {
        std::string p = absolute(base, o.wav);
        if (!ATOMIC_OpenOutput(&wav_file, p.c_str(), "wb")) {
            if (csv_on)
                ATOMIC_Abort(&csv_file);
            csv_on = false;
            return false;
        }
        wav_on = true;
        wav_header(wav_file.fh, wav_file.in_place ? WAV_STREAM_FRAMES : 0);
    }
    SOUND_SetCapture(true);
    CLOCK_SetMode(ClockMode::Virtual);
    VCLOCK_SetHook(clock_hook);
    if (o.realtime)
        VCLOCK_SetPaced(true);
    HOST_SetBackend(&headless_backend);
    return true;
}

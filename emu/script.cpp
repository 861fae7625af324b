// The script of the headless runner: key and switch names, the command
// table that --help and the man page are made from, and the parser.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "emu/headless.h"
#include "emu/host.h"

namespace {
// Keys whose name is a word. The text is what the key types and stays empty for the arrows, which
// type nothing. Names are matched with their exact case, so "left" is not found.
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

std::string absolute(const std::string &base, const std::string &path)
{
    // An empty path comes back empty instead of turning into the base directory with a slash. With
    // base "/tmp/run", "a.png" becomes "/tmp/run/a.png" and "/x/a.png" stays as it is.
    if (path.empty() || path[0] == '/')
        return path;
    return base + "/" + path;
}

// Accepts s only when the whole of it is a decimal number in lo..hi; *out is written on success
// alone, so callers must not read it after false.
bool parse_int(const std::string &s, long lo, long hi, long *out)
{
    // strtol turns an empty string into 0 with nothing left over, which would pass the checks
    // below as a valid zero.
    if (s.empty())
        return false;
    char *end;
    // strtol reports overflow only through errno and never clears it, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    long v = strtol(s.c_str(), &end, 10);
    if (*end || errno || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}
}  // namespace

std::string SCRIPT_AbsolutePath(const std::string &base, const std::string &path)
{
    return absolute(base, path);
}

// Tries the word names first, then single characters. The three outputs are set only when the key
// is known.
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
    // Words that are not in the table end here, and so does an empty name.
    if (name.size() != 1)
        return false;
    char c = name[0];
    if (c >= 'a' && c <= 'z') {
        *text = name;
        *keycode = c;
        *shift = false;
        return true;
    }
    // A capital is reported as the unshifted key plus Shift: 'Q' gives text "Q", keycode 81 - 65 +
    // 97 = 113 ('q') and shift true.
    if (c >= 'A' && c <= 'Z') {
        *text = name;
        *keycode = c - 'A' + 'a';
        *shift = true;
        return true;
    }
    // These marks may also be written as themselves; the result is the same as for their names in
    // SPECIAL_KEYS. Digits and other marks are refused.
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
    // SCRIPT_Parse appends this event once the handler returns true, so a handler fills it in and
    // does not push it itself.
    ScriptEvent &e;
    std::vector<ScriptEvent> &list;  // for commands that add an event of their own
    std::string why;                 // set when the line is refused ("" : usage)
};

bool parse_key(ScriptLine &l)
{
    std::string t;
    int code;
    bool shift;
    // Only a check that the name is known: text, keycode and shift are dropped, and the event
    // carries the name.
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
        // ms has 32 bits, so adding 50 could wrap round to a time near 0. The last tap accepted is
        // at 4294967245, released at 4294967295.
        if (l.e.ms > UINT32_MAX - 50) {
            l.why = "a tap at " + l.w[0] + " is released 50 ms later, after the clock's last millisecond";
            return false;
        }
        l.e.op = ScriptOp::KeyDown;
        // The press goes into the list as a copy, then the same event is turned into the release
        // that SCRIPT_Parse appends. A tap at 100 gives KeyDown at 100 and KeyUp at 150.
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
    // The reason is left empty here, which makes SCRIPT_Parse answer with the command's usage
    // line.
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
    // Every failure above sets a reason, so past this point sw is not null and c has been written.
    // This relies on SCRIPT_Parse handing in an empty reason.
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
    // The usage text in COMMANDS spells these limits out as 319 and 239; it has to be changed
    // along with the LCD constants.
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

// The value travels in the event's path field. Neither the name nor the value is checked here.
bool parse_telemetry(ScriptLine &l)
{
    l.e.op = ScriptOp::TelemetryValue;
    l.e.key = l.w[2];
    l.e.path = l.w[3];
    // The line was split at white space, so the words are joined again with one blank each,
    // however many stood in the script.
    for (size_t i = 4; i < l.w.size(); i++)
        l.e.path += " " + l.w[i];  // a GPS time with its date
    return true;
}

bool parse_link(ScriptLine &l)
{
    long pct = 0;
    // At least 1, because the table's min_args has been checked before; that also makes reading
    // w[2] valid.
    const size_t n = l.w.size() - 2;
    const bool onoff = n == 1 && (l.w[2] == "on" || l.w[2] == "off");
    const bool level = n == 2 && (l.w[2] == "loss" || l.w[2] == "range") && parse_int(l.w[3], 0, 100, &pct);
    if (!onoff && !level)
        return false;
    l.e.op = ScriptOp::Link;
    // The event's a is 0 for off, 1 for on, 2 for loss and 3 for range, and b is the percentage:
    // "link loss 30" gives 2 and 30, "link off" gives 0 and 0. "link on 5" matches neither form
    // and gets the usage line.
    l.e.a = onoff ? (l.w[2] == "on" ? 1 : 0) : (l.w[2] == "loss" ? 2 : 3);
    l.e.b = static_cast<int>(pct);
    return true;
}

// The operation is a template argument so that each command without arguments has a plain function
// of its own to put in the table.
template <ScriptOp Op>
bool parse_plain(ScriptLine &l)
{
    l.e.op = Op;
    return true;
}

// The parse function runs only after the argument count has been checked against min_args and
// max_args. Handlers index w[2] and w[3] on the strength of that, so lowering min_args needs a
// size check in the handler.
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

// Gathers the help parts side by side at compile time, since a span needs them contiguous and in
// COMMANDS they lie between the other fields.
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

// The span points at a constant with static storage, so it stays valid for the whole run.
std::span<const ScriptCommandHelp> SCRIPT_Commands()
{
    return COMMAND_HELP;
}

// All or nothing: the first bad line ends the parse with false and "name:line: reason" in *error,
// and *out is replaced only after the last line has passed.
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
        // The cut is made before the words are split and there is no quoting, so an argument
        // cannot contain '#'.
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream ls(line);
        std::vector<std::string> w;
        for (std::string t; ls >> t;)
            w.push_back(t);
        // Blank and comment lines are skipped but have been counted, which keeps the reported line
        // numbers right.
        if (w.empty())
            continue;
        long ms;
        if (!parse_int(w[0], 0, UINT32_MAX, &ms))
            return fail("bad time '" + w[0] + "'");
        // Compared with the time written on the previous command line, not with the list's last
        // event: after a tap at 100, whose release is at 150, a line at 120 is still accepted.
        // Equal times are allowed.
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
        // A negative max_args lifts the upper limit, as for telemetry.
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

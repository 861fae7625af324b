// Kept positions (--keep-state FILE): the sticks, knobs and switches as they
// were at the last exit, restored right after the start positions are set,
// so that the throttle check of the protocol start sees them.
//
// The file, written atomically at exit:
//   stick1 = -10000     the reading of each stick, -10000..+10000
//   knob1 = 5           each knob's step, 0-10
//   DR = 1              each switch's position, 0-5
// Every key once; a file that is anything else is ignored with one line.
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/atomic_file.h"
#include "common/common.h"
#include "config/ini.h"
#include "emu/host.h"

namespace {
std::string state_path;
bool positions_set;  // the start positions exist: there is something to keep

constexpr int KEYS = EMU_NUM_STICKS + EMU_NUM_KNOBS + EMU_NUM_SWITCHES - 1;  // DR2 follows DR

struct Key {
    char name[24];
    int32_t lo, hi;
};

// Key k: sticks, knobs, then the switches without DR's second counter.
Key key(int k)
{
    Key key{};
    if (k < EMU_NUM_STICKS) {
        snprintf(key.name, sizeof(key.name), "stick%d", k + 1);
        key.lo = -10000, key.hi = 10000;
    } else if (k < EMU_NUM_STICKS + EMU_NUM_KNOBS) {
        snprintf(key.name, sizeof(key.name), "knob%d", k - EMU_NUM_STICKS + 1);
        key.lo = 0, key.hi = 10;
    } else {
        int sw = k - EMU_NUM_STICKS - EMU_NUM_KNOBS;
        sw += sw >= SW_DR_SECOND;
        snprintf(key.name, sizeof(key.name), "%s", EMU_SWITCH_NAMES[sw]);
        key.lo = 0, key.hi = 5;
    }
    return key;
}

int switch_of(int k)
{
    int sw = k - EMU_NUM_STICKS - EMU_NUM_KNOBS;
    return sw + (sw >= SW_DR_SECOND);
}

bool parse_value(const char *s, int32_t lo, int32_t hi, int32_t *out)
{
    while (*s == ' ' || *s == '\t')
        s++;
    if (!*s)
        return false;
    char *end;
    errno = 0;
    long v = strtol(s, &end, 10);
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
        end++;
    if (*end || errno || v < lo || v > hi)
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// What the file gave, and why the first rejected line was refused.
struct Reading {
    int32_t values[KEYS];
    bool seen[KEYS] = {};
    const char *why = nullptr;
};

// One "name = value" line of the shared INI reader; sections are not used.
int take_line(void *user, const char *, const char *name, const char *value)
{
    Reading &r = *static_cast<Reading *>(user);
    int k = 0;
    while (k < KEYS && strcasecmp(name, key(k).name) != 0)
        k++;
    if (k == KEYS)
        r.why = "unknown name";
    else if (r.seen[k])
        r.why = "a name given twice";
    else if (!parse_value(value, key(k).lo, key(k).hi, &r.values[k]))
        r.why = "value out of range";
    else
        r.seen[k] = true;
    return r.why ? -1 : 1;  // the first bad line ends the reading
}

void restore()
{
    const char *reason;
    FILE *f = FS_OpenStream(state_path.c_str(), &reason);  // a regular file only: a pipe would hold the start
    if (!f) {
        if (reason) {
            printf("qovi-emu: cannot read kept positions '%s': %s\n", state_path.c_str(), reason);
            fflush(stdout);
        }
        return;  // the first run: nothing kept yet
    }
    Reading r;
    IniFault fault;
    ini_parse_file(f, take_line, &r, &fault);
    int lineno = fault.line;
    const char *why = fault.kind == IniFaultKind::None       ? nullptr
                      : fault.kind == IniFaultKind::Rejected ? r.why
                                                             : "no 'name = value'";
    int32_t *values = r.values;
    const bool *seen = r.seen;
    const bool read_error = ferror(f);
    fclose(f);
    if (!why && read_error)
        why = "read error", lineno = 0;
    for (int k = 0; k < KEYS && !why; k++)
        if (!seen[k])
            why = "positions missing", lineno = 0;
    if (why) {
        if (lineno)
            printf("qovi-emu: %s:%d: %s: the kept positions are not used\n", state_path.c_str(), lineno, why);
        else
            printf("qovi-emu: %s: %s: the kept positions are not used\n", state_path.c_str(), why);
        fflush(stdout);
        return;
    }
    for (int k = 0; k < KEYS; k++) {
        const int32_t v = values[k];
        if (k < EMU_NUM_STICKS) {
            if (v % 2000 == 0)
                EMU_SetStickStep(k, (v + 10000) / 2000);
            else
                EMU_SetStickReading(k, v);
        } else if (k < EMU_NUM_STICKS + EMU_NUM_KNOBS) {
            EMU_SetKnob(k - EMU_NUM_STICKS, v);
        } else {
            EMU_SetSwitch(switch_of(k), v);
        }
    }
}
}  // namespace

void HOST_SetKeepState(const std::string &path)
{
    state_path = path;
}

void HOST_RestoreKeptState()
{
    positions_set = true;
    if (!state_path.empty())
        restore();
}

bool HOST_SaveKeptState()
{
    if (state_path.empty() || !positions_set)
        return true;
    AtomicFile af;
    FILE *f = ATOMIC_Open(&af, state_path.c_str(), "w");
    if (!f)
        return false;
    fprintf(f, "# qovi-emu: stick readings, knob steps and switch positions at the last exit\n");
    for (int k = 0; k < KEYS; k++) {
        int32_t v;
        if (k < EMU_NUM_STICKS)
            v = EMU_StickReading(k);
        else if (k < EMU_NUM_STICKS + EMU_NUM_KNOBS)
            v = emu.knobs[k - EMU_NUM_STICKS];
        else
            v = emu.switches[switch_of(k)];
        fprintf(f, "%s = %d\n", key(k).name, static_cast<int>(v));
    }
    return ATOMIC_Commit(&af);
}

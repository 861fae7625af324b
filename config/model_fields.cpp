// The model file's names, integer lists and generic keys: names matched
// loosely or exactly, sources and switches by name, numbers cut to their
// field, and the load and store of the field tables' entries.
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "common/common.h"
#include "common/inputs.h"
#include "config/ini.h"
#include "config/model.h"
#include "config/model_file.h"
#include "config/tx.h"

namespace model_file {
// ---- Name matching -------------------------------------------------------------

// Loose comparison: letters in either case, and a space for an underscore.
// 0 when the strings match.
int mapstrcasecmp(const char *s1, const char *s2)
{
    for (;; s1++, s2++) {
        const unsigned c1 = static_cast<unsigned char>(*s1);
        const unsigned c2 = static_cast<unsigned char>(*s2);
        const bool same = c1 == c2 || (c1 == c2 + 32 && c1 > 0x60) || (c2 == c1 + 32 && c2 > 0x60) ||
                          (c1 == ' ' && c2 == '_') || (c1 == '_' && c2 == ' ');
        if (!same)
            return 1;
        if (c1 == 0)
            return 0;
    }
}

bool exact(const char *a, const char *b)
{
    return strcasecmp(a, b) == 0;
}

// Index of value among the names (exact match), or -1.
int find_exact(const char *value, std::span<const char *const> names)
{
    for (size_t i = 0; i < names.size(); i++)
        if (exact(value, names[i]))
            return static_cast<int>(i);
    return -1;
}

// Source names 0-53 as the files write them, formatted once per file read.
char source_names[NUM_SOURCES + 1][SOURCE_NAME_SIZE];

void load_source_names()
{
    for (unsigned i = 0; i <= static_cast<unsigned>(NUM_SOURCES); i++)
        INPUT_SourceNameReal(source_names[i], i);
}

// The source byte a name stands for: "!" inverts; then the source names, the
// stick labels and the old aliases, matched loosely.  False (and 0, inverted
// if asked) when nothing matches.
bool find_source(const char *value, uint8_t *src)
{
    uint8_t inv = 0;
    if (*value == '!') {
        inv = SRC_INV;
        value++;
    }
    *src = inv;
    for (unsigned i = 0; i <= static_cast<unsigned>(NUM_SOURCES); i++) {
        if (mapstrcasecmp(value, source_names[i]) == 0) {
            *src = static_cast<uint8_t>(i | inv);
            return true;
        }
    }
    for (unsigned i = 0; i < static_cast<unsigned>(NUM_STICKS); i++) {
        if (mapstrcasecmp(value, tx_stick_names[i]) == 0) {
            *src = static_cast<uint8_t>((i + 1) | inv);
            return true;
        }
    }
    unsigned alias_src;
    const char *alias;
    for (unsigned i = 0; (alias = INPUT_MapSourceName(i, &alias_src)); i++) {
        if (mapstrcasecmp(value, alias) == 0) {
            *src = static_cast<uint8_t>(alias_src | inv);
            return true;
        }
    }
    return false;
}

uint8_t get_source(const char *value)
{
    uint8_t src;
    find_source(value, &src);
    return src;
}

// Source number 0-53 whose abbreviated switch name matches, or -1.
int find_abbrev_switch(const char *value)
{
    char name[SOURCE_NAME_SIZE];
    for (unsigned i = 0; i <= static_cast<unsigned>(NUM_SOURCES); i++)
        if (mapstrcasecmp(value, INPUT_SourceNameAbbrevSwitchReal(name, i)) == 0)
            return static_cast<int>(i);
    return -1;
}

int to_int(const char *value)
{
    return static_cast<int>(strtol(value, nullptr, 10));
}

// The reader stores numbers cut to their field; checking tools hear of a
// number that does not fit (ini_note).
void note_range(const char *value, long v, long lo, long hi)
{
    if (v >= lo && v <= hi)
        return;
    char what[96];
    tfp_snprintf(what, sizeof(what), "number '%s' does not fit its field (%ld to %lu): it is cut", value, lo,
                 static_cast<unsigned long>(hi));
    ini_note(what);
}

// to_int, noting a number outside lo..hi.
int to_int_in(const char *value, long lo, long hi)
{
    const long v = strtol(value, nullptr, 10);
    note_range(value, v, lo, hi);
    return static_cast<int>(v);
}

// ---- Integer lists -------------------------------------------------------------

// Decimal integers separated by ",": reading stops at the end, after max
// values or at the first other character (white space too), where the number
// being read is dropped.  A "-" anywhere makes the number negative; an empty
// item is 0.  Returns the count; *rest is where reading stopped.
int parse_int_list(const char *s, int32_t *out, int max, const char **rest = nullptr)
{
    int count = 0;
    uint32_t magnitude = 0;
    bool negative = false;
    const char *p = s;
    while (count < max) {
        const char c = *p;
        if (c == ',' || c == '\0') {
            out[count++] = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
            magnitude = 0;
            negative = false;
            if (c == '\0')
                break;
        } else if (c >= '0' && c <= '9') {
            magnitude = magnitude * 10 + static_cast<uint32_t>(c - '0');
        } else if (c == '-') {
            negative = true;
        } else {
            break;
        }
        p++;
    }
    if (rest)
        *rest = p;
    return count;
}

namespace {
int clamp(int32_t v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : static_cast<int>(v);
}
}  // namespace

// An s8 list clamped to -127..127.
int parse_s8_list(const char *value, int8_t *out, int max)
{
    int32_t v[MAX_POINTS];
    const int n = parse_int_list(value, v, max < MAX_POINTS ? max : MAX_POINTS);
    for (int i = 0; i < n; i++) {
        if (v[i] < -127 || v[i] > 127)
            ini_note("list value outside -127 to 127: it is clamped");
        out[i] = static_cast<int8_t>(clamp(v[i], -127, 127));
    }
    return n;
}

// ---- Generic keys ----------------------------------------------------------------

namespace {
template <typename T>
T read_as(const uint8_t *p)
{
    T v;
    memcpy(&v, p, sizeof(v));
    return v;
}

template <typename T>
void write_as(uint8_t *p, T v)
{
    memcpy(p, &v, sizeof(v));
}
}  // namespace

int32_t load_field(const void *record, const Field &f)
{
    const uint8_t *p = static_cast<const uint8_t *>(record) + f.offset;
    switch (f.kind) {
        case Kind::S8: return read_as<int8_t>(p);
        case Kind::U16: return read_as<uint16_t>(p);
        case Kind::S16: return read_as<int16_t>(p);
        case Kind::S32: return read_as<int32_t>(p);
        default: return *p;
    }
}

namespace {
void store_field(void *record, const Field &f, const char *value)
{
    uint8_t *p = static_cast<uint8_t *>(record) + f.offset;
    // Integers are stored truncated to the field's width.
    const long v = strtol(value, nullptr, 10);
    const uint32_t n = static_cast<uint32_t>(v);
    switch (f.kind) {
        case Kind::U8: note_range(value, v, 0, UINT8_MAX); break;
        case Kind::S8: note_range(value, v, INT8_MIN, INT8_MAX); break;
        case Kind::U16: note_range(value, v, 0, UINT16_MAX); break;
        case Kind::S16: note_range(value, v, INT16_MIN, INT16_MAX); break;
        case Kind::S32: note_range(value, v, INT32_MIN, UINT32_MAX); break;  // either reading of 32 bits
        default: break;
    }
    switch (f.kind) {
        case Kind::Source: *p = get_source(value); break;
        case Kind::Button: {
            *p = 0;
            for (unsigned b = 0; b <= static_cast<unsigned>(NUM_TX_BUTTONS); b++) {
                if (exact(value, INPUT_ButtonName(b))) {
                    *p = static_cast<uint8_t>(b);
                    break;
                }
            }
            break;
        }
        case Kind::U16:
        case Kind::S16: write_as<uint16_t>(p, static_cast<uint16_t>(n)); break;
        case Kind::S32: write_as<uint32_t>(p, n); break;
        default: *p = static_cast<uint8_t>(n); break;
    }
}
}  // namespace

// 1 when key is one of the fields (the value stored), 0 otherwise.
int store_generic(void *record, std::span<const Field> fields, const char *key, const char *value)
{
    for (const Field &f : fields) {
        if (exact(key, f.key)) {
            store_field(record, f, value);
            return 1;
        }
    }
    return 0;
}
}  // namespace model_file

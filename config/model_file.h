// Private to the model file's readers and writer (config/model.cpp,
// config/model_fields.cpp, config/model_read.cpp, config/layout_file.cpp,
// config/model_write.cpp): the names they share, the field tables that both
// read and write a record's plain keys, and the reader state of one load.
// Nothing else includes this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/inputs.h"
#include "config/model.h"

namespace model_file {
constexpr char ICON_DIR[] = "modelico/";
constexpr size_t ICON_DIR_LEN = sizeof(ICON_DIR) - 1;
constexpr char LAYOUT_SECTION[] = "gui-320x240";
constexpr char QUICKPAGE[] = "quickpage";
constexpr size_t QUICKPAGE_LEN = sizeof(QUICKPAGE) - 1;
constexpr int PATH_LEN = 48;  // model, template and layout paths

// Reader state of the file being read (defined in config/model.cpp).
extern int automap;                       // set by the top-level key "automap" of the file being read
extern int cur_mixer;                     // index of the mix line being assembled, -1 = none
extern uint16_t mixer_lines[NUM_MIXERS];  // the file's line of each mix line's "src" (notes)
extern bool template_top;                 // the top level of CONFIG_ReadTemplate's file is being read
extern const uint8_t *template_order;     // non-null: the model is in EATRG, moved from this order

constexpr const char *INV_KEYS[] = {"ele_inv", "ail_inv", "col_inv"};  // swash_inv bits 0, 1, 2

// ---- Name matching (config/model_fields.cpp) --------------------------------------

// Loose comparison: letters in either case, and a space for an underscore.
// 0 when the strings match.
int mapstrcasecmp(const char *s1, const char *s2);
bool exact(const char *a, const char *b);
// Index of value among the names (exact match), or -1.
int find_exact(const char *value, std::span<const char *const> names);
// Source names 0-53 as the files write them, formatted once per file read
// (load_source_names).
extern char source_names[NUM_SOURCES + 1][SOURCE_NAME_SIZE];
void load_source_names();
// The source byte a name stands for: "!" inverts; then the source names, the
// stick labels and the old aliases, matched loosely.  False (and 0, inverted
// if asked) when nothing matches.
bool find_source(const char *value, uint8_t *src);
uint8_t get_source(const char *value);
// Source number 0-53 whose abbreviated switch name matches, or -1.
int find_abbrev_switch(const char *value);
int to_int(const char *value);
// The reader stores numbers cut to their field; checking tools hear of a
// number that does not fit (ini_note).
void note_range(const char *value, long v, long lo, long hi);
// to_int, noting a number outside lo..hi.
int to_int_in(const char *value, long lo, long hi);

// ---- Integer lists (config/model_fields.cpp) --------------------------------------

// Decimal integers separated by ",": reading stops at the end, after max
// values or at the first other character (white space too), where the number
// being read is dropped.  A "-" anywhere makes the number negative; an empty
// item is 0.  Returns the count; *rest is where reading stopped (rest may be
// left out: it defaults to nullptr in config/model_fields.cpp).
int parse_int_list(const char *s, int32_t *out, int max, const char **rest);
// An s8 list clamped to -127..127.
int parse_s8_list(const char *value, int8_t *out, int max);

// ---- Generic keys: the field tables (load and store in config/model_fields.cpp) ---

enum class Kind : uint8_t { U8, S8, U16, S16, S32, Source, Button };
constexpr int32_t NEVER = INT32_MIN;  // read, but written by explicit code

struct Field {
    const char *key;
    uint16_t offset;
    Kind kind;
    int32_t def;
};
#define FIELD(type, member, key, kind, def)          \
    {                                                \
        key, offsetof(type, member), Kind::kind, def \
    }

constexpr Field TOP_FIELDS[] = {FIELD(struct Model, permanent_timer, "permanent_timer", S32, 0)};
constexpr Field RADIO_FIELDS[] = {
    FIELD(struct Model, num_channels, "num_channels", U8, 0),
    FIELD(struct Model, fixed_id, "fixed_id", S32, 0),
    FIELD(struct Model, ground_level, "ground_level", S32, 0),
};
constexpr Field MIXER_FIELDS[] = {
    FIELD(Mixer, sw, "switch", Source, 0),
    FIELD(Mixer, scalar, "scalar", S8, 100),
    FIELD(Mixer, offset, "offset", S8, 0),
};
constexpr Field CHANNEL_FIELDS[] = {
    FIELD(Limit, safetysw, "safetysw", Source, 0),
    FIELD(Limit, safetyval, "safetyval", S16, 0),
    FIELD(Limit, max, "max", U8, 150),
    FIELD(Limit, speed, "speed", U8, 0),
    FIELD(Limit, scalar, "scalar", U8, 100),
    FIELD(Limit, scalar_neg, "scalar-", U8, 0),
    FIELD(Limit, subtrim, "subtrim", S16, 0),
};
constexpr Field TRIM_FIELDS[] = {
    FIELD(Trim, src, "src", Source, NEVER),
    FIELD(Trim, pos, "pos", Button, 0),
    FIELD(Trim, neg, "neg", Button, 0),
    FIELD(Trim, step, "step", U8, 1),
};
constexpr Field SWASH_FIELDS[] = {
    FIELD(struct Model, ail_mix, "ail_mix", U8, 60),
    FIELD(struct Model, ele_mix, "ele_mix", U8, 60),
    FIELD(struct Model, col_mix, "col_mix", U8, 60),
};
constexpr Field TIMER_FIELDS[] = {
    FIELD(Timer, timer, "time", U16, NEVER),
    FIELD(Timer, val, "val", S32, NEVER),
    FIELD(Timer, src, "src", Source, 0),
    FIELD(Timer, resetsrc, "resetsrc", Source, 0),
};
constexpr Field PPMIN_FIELDS[] = {
    FIELD(struct Model, ppmin_centerpw, "centerpw", U16, NEVER),
    FIELD(struct Model, ppmin_deltapw, "deltapw", U16, NEVER),
    FIELD(struct Model, ppmin_sw, "switch", Source, NEVER),
};
#undef FIELD

int32_t load_field(const void *record, const Field &f);
// 1 when key is one of the fields (the value stored), 0 otherwise.
int store_generic(void *record, std::span<const Field> fields, const char *key, const char *value);

// ---- The handlers (config/model_read.cpp, config/layout_file.cpp) ------------------

// Ends the top level of a template being read (CONFIG_ReadTemplate).
void end_template_top();
int model_handler(void *user, const char *section, const char *key, const char *value);
int layout_handler(void *user, const char *section, const char *key, const char *value);

// The path of model n's file (config/model.cpp).
void model_path(char *path, unsigned n);
}  // namespace model_file

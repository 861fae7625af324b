// The model file: reading "models/model%d.ini" into Model and writing it
// back, templates that replace only the mixing part, main-page layouts from
// layout files or other models, model icons, and the change fingerprint.
// Everything is stored by its untranslated English name, never by number.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "common/atomic_file.h"
#include "common/common.h"
#include "common/curves.h"
#include "common/datalog.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "common/mixer_standard.h"
#include "common/remap_channels.h"
#include "common/telemetry.h"
#include "common/timer.h"
#include "config/config.h"
#include "config/ini.h"
#include "config/language.h"
#include "config/layout.h"
#include "config/model.h"
#include "config/page_names.h"
#include "config/tx.h"
#include "protocol/interface.h"

namespace {
constexpr char MODEL_DIR[] = "models";
constexpr char TEMPLATE_DIR[] = "template";
constexpr char ICON_DIR[] = "modelico/";
constexpr size_t ICON_DIR_LEN = sizeof(ICON_DIR) - 1;
constexpr char DEFAULT_LAYOUT[] = "layout/default.ini";
constexpr char NO_ICON[] = "media/noicon.bmp";
constexpr char LAYOUT_SECTION[] = "gui-320x240";
constexpr char QUICKPAGE[] = "quickpage";
constexpr size_t QUICKPAGE_LEN = sizeof(QUICKPAGE) - 1;
constexpr int NAME_CHARS = MODEL_NAME_LEN - 1;  // Model.name as the keyboard gives it
constexpr int VIRTNAME_CHARS = 9;               // for Model.virtname
constexpr int PATH_LEN = 48;                    // model, template and layout paths
constexpr int TOGGLE_NUMBERS = 5;               // x, y and three icons
constexpr int LAYOUT_NUMBERS = 5;

inline constexpr const char *MODEL_ICONS[] = {"modelico/heli.bmp", "modelico/plane.bmp", "modelico/multi.bmp"};
static_assert(std::size(MODEL_ICONS) == MODELTYPE_LAST);

uint32_t model_crc;                // Crc of Model right after loading
bool model_read;                   // a model file has been read: Model is worth saving
int load_error;                    // reader result of the last model load
int automap;                       // set by the top-level key "automap" of the file being read
int cur_mixer = -1;                // index of the mix line being assembled, -1 = none
uint16_t mixer_lines[NUM_MIXERS];  // the file's line of each mix line's "src" (notes)
bool template_top;                 // the top level of CONFIG_ReadTemplate's file is being read
const uint8_t *template_order;     // non-null: the model is in EATRG, moved from this order

constexpr const char *INV_KEYS[] = {"ele_inv", "ail_inv", "col_inv"};  // swash_inv bits 0, 1, 2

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

bool is_ini_file(const char *name)
{
    const size_t len = strlen(name);
    return len >= 4 && strcasecmp(name + len - 4, ".ini") == 0;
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

int clamp(int32_t v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : static_cast<int>(v);
}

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

// ---- The model handler -------------------------------------------------------------

void reset_line(Mixer *m)
{
    memset(m, 0, sizeof(*m));
    m->scalar = 100;
    m->usetrim = 1;
}

// An automapped template is written in the EATRG order.  What the model
// keeps (limits, safety entries, data-log items, timers, layout) is in the
// protocol's order: it goes to EATRG while the template is read, so that it
// comes back in place afterwards.  "automap" is a top-level key: the last one
// counts once the top level is over, before any channel data.
void end_template_top()
{
    if (!template_top)
        return;
    template_top = false;
    template_order = automap ? PROTOCOL_ChannelMap() : nullptr;
    if (!template_order)
        return;
    RemapChannels(template_order, EATRG);
    // The template's lines are still to come, but moving the channels also
    // compacted the emptied line slots to zeros: give them back the line
    // defaults the reset set, or every line read without a scalar of its own
    // would scale by 0.
    ClockAtomic hold;
    for (Mixer &m : Model.mixers)
        reset_line(&m);
}

int top_key(const char *key, const char *value)
{
    if (exact(key, "name")) {
        strlcpy(Model.name, value, NAME_CHARS + 1);
        return 1;
    }
    if (exact(key, "template"))
        return 1;  // the display name of a template file
    if (exact(key, "icon")) {
        // Only a plain file name inside the icon directory is taken.
        if (strchr(value, '/') || strchr(value, '\\') || strstr(value, ".."))
            return 0;
        if (value[0])
            CONFIG_ParseIconName(Model.icon, value);
        else
            Model.icon[0] = '\0';
        return 1;
    }
    if (exact(key, "type")) {
        const int t = find_exact(value, MODELTYPE_NAMES);
        if (t < 0)
            return 0;
        Model.type = static_cast<uint32_t>(t);
        return 1;
    }
    if (exact(key, "automap")) {
        automap = to_int(value);
        return 1;
    }
    if (exact(key, "mixermode")) {
        const int m = find_exact(value, MIXERMODE_NAMES);
        if (m >= 0)
            Model.mixer_mode = static_cast<uint32_t>(m);
        return 1;
    }
    return store_generic(&Model, TOP_FIELDS, key, value);
}

int radio_key(const char *key, const char *value)
{
    if (exact(key, "protocol")) {
        const int p = find_exact(value, ProtocolNames);
        if (p >= 0) {
            Model.protocol = static_cast<uint32_t>(p);
            PROTOCOL_Load();  // its option list is needed by "protocol_opts"
        }
        return 1;
    }
    if (exact(key, "tx_power")) {
        const int p = find_exact(value, TXPOWER_NAMES);
        if (p >= 0)
            Model.tx_power = static_cast<uint32_t>(p);
        return 1;
    }
    return store_generic(&Model, RADIO_FIELDS, key, value);
}

int option_key(const char *key, const char *value)
{
    const char *const *opts = PROTOCOL_GetOptions();
    if (!opts)
        return 1;
    for (int i = 0; i < NUM_PROTO_OPTS; i++) {
        const char *const *opt = PROTOCOL_Option(opts, i);
        if (!opt)
            break;
        if (mapstrcasecmp(key, opt[0]) != 0)
            continue;
        ProtoOptionRange range;
        if (PROTOCOL_OptionNumeric(opt, &range)) {
            Model.proto_opts[i] = static_cast<int16_t>(to_int_in(value, INT16_MIN, INT16_MAX));
        } else {
            const int n = PROTOCOL_OptionValueCount(opt);
            for (int v = 0; v < n; v++) {
                if (mapstrcasecmp(value, opt[1 + v]) == 0) {
                    Model.proto_opts[i] = static_cast<int16_t>(v);
                    break;
                }
            }
        }
        return 1;
    }
    return 0;
}

int mixer_key(const char *key, const char *value)
{
    if (exact(key, "src")) {
        cur_mixer = -1;
        for (int i = 0; i < NUM_MIXERS; i++) {
            if ((Model.mixers[i].src & ~SRC_INV) == INP_NONE) {
                const uint8_t src = get_source(value);
                if ((src & ~SRC_INV) != INP_NONE) {
                    Model.mixers[i].src = src;
                    mixer_lines[i] = static_cast<uint16_t>(ini_current_line());
                    cur_mixer = i;
                } else {
                    ini_note("mix line whose source names no input: dropped");
                }
                break;
            }
        }
        if (cur_mixer < 0 && (Model.mixers[NUM_MIXERS - 1].src & ~SRC_INV) != INP_NONE)
            ini_note("mix line beyond the 104th: dropped");
        return 1;
    }
    if (cur_mixer < 0)
        return 1;  // no line to apply it to
    Mixer &m = Model.mixers[cur_mixer];
    if (exact(key, "dest")) {
        // A line must lead to an output or virtual channel; any other line
        // is dropped here, so that it never reaches the mixer.
        const int dest = get_source(value) - INP_CH1;
        if (dest < 0 || dest >= NUM_CHANNELS) {
            reset_line(&m);
            cur_mixer = -1;
            return 0;
        }
        m.dest = static_cast<uint8_t>(dest);
        return 1;
    }
    if (exact(key, "usetrim")) {
        m.usetrim = to_int(value) != 0;
        return 1;
    }
    if (exact(key, "muxtype")) {
        const int t = find_exact(value, MUXTYPE_NAMES);
        if (t >= 0)
            m.muxtype = static_cast<uint8_t>(t);
        return 1;
    }
    if (exact(key, "curvetype")) {
        const int t = find_exact(value, CURVE_TYPE_NAMES);
        if (t >= 0)
            m.curve.type = static_cast<uint32_t>(t);
        return 1;
    }
    if (exact(key, "points")) {
        parse_s8_list(value, m.curve.points, MAX_POINTS);
        return 1;
    }
    if (exact(key, "smooth")) {
        m.curve.smooth = to_int(value) != 0;
        return 1;
    }
    return store_generic(&m, MIXER_FIELDS, key, value);
}

bool set_template(uint8_t *slot, const char *value)
{
    const int t = find_exact(value, TEMPLATE_NAMES);
    if (t >= 0)
        *slot = static_cast<uint8_t>(t);
    return true;
}

int channel_key(int ch, const char *key, const char *value)
{
    Limit &l = Model.limits[ch];
    if (exact(key, "reverse")) {
        l.flags = to_int(value) ? (l.flags | CH_REVERSE) : (l.flags & ~CH_REVERSE);
        return 1;
    }
    if (exact(key, "failsafe")) {
        if (exact(value, "off")) {
            l.flags &= ~CH_FAILSAFE_EN;
        } else {
            l.failsafe = static_cast<int8_t>(to_int_in(value, INT8_MIN, INT8_MAX));
            l.flags |= CH_FAILSAFE_EN;
        }
        return 1;
    }
    if (exact(key, "min")) {
        l.min = static_cast<uint8_t>(-to_int_in(value, -UINT8_MAX, 0));  // the file holds the negative lower limit
        return 1;
    }
    if (exact(key, "template"))
        return set_template(&Model.templates[ch], value);
    return store_generic(&l, CHANNEL_FIELDS, key, value);
}

int virtchan_key(int v, const char *key, const char *value)
{
    if (exact(key, "template"))
        return set_template(&Model.templates[NUM_OUT_CHANNELS + v], value);
    if (exact(key, "name")) {
        strlcpy(Model.virtname[v], value, VIRTNAME_CHARS + 1);
        return 1;
    }
    return 0;
}

int trim_key(int t, const char *key, const char *value)
{
    Trim &trim = Model.trims[t];
    if (exact(key, "switch")) {
        const int sw = find_abbrev_switch(value);
        if (sw >= 0)
            trim.sw = static_cast<uint8_t>(sw);
        return 1;
    }
    if (exact(key, "value")) {
        parse_s8_list(value, trim.value, NUM_TRIM_ELEMS);
        return 1;
    }
    return store_generic(&trim, TRIM_FIELDS, key, value);
}

int swash_key(const char *key, const char *value)
{
    if (exact(key, "type")) {
        const int t = find_exact(value, SWASH_NAMES);
        if (t >= 0)
            Model.swash_type = static_cast<uint32_t>(t);
        return 1;
    }
    const int bit = find_exact(key, INV_KEYS);
    if (bit >= 0) {
        if (to_int(value))
            Model.swash_inv |= static_cast<uint8_t>(1 << bit);
        return 1;
    }
    return store_generic(&Model, SWASH_FIELDS, key, value);
}

int timer_key(int t, const char *key, const char *value)
{
    if (exact(key, "type")) {
        const int type = find_exact(value, TIMER_TYPE_NAMES);
        if (type >= 0)
            Model.timers[t].type = static_cast<uint32_t>(type);
        return 1;
    }
    return store_generic(&Model.timers[t], TIMER_FIELDS, key, value);
}

int telemalarm_key(int a, const char *key, const char *value)
{
    if (exact(key, "source")) {
        char name[TELEM_NAME_LEN];
        const int count = TELEMETRY_GetNumTelemSrc();
        for (int id = 1; id <= count; id++) {
            if (exact(value, TELEMETRY_ShortName(name, static_cast<unsigned>(id)))) {
                Model.telem_alarm_src[a] = static_cast<uint8_t>(id);
                return 1;
            }
        }
        return 0;
    }
    if (exact(key, "above")) {
        const uint8_t bit = static_cast<uint8_t>(1 << a);
        Model.telem_alarm_above = to_int(value) ? (Model.telem_alarm_above | bit) : (Model.telem_alarm_above & ~bit);
        return 1;
    }
    if (exact(key, "value")) {
        Model.telem_alarm_value[a] = to_int_in(value, INT32_MIN, INT32_MAX);
        return 1;
    }
    return 0;
}

int datalog_key(const char *key, const char *value)
{
    if (exact(key, "switch")) {
        Model.datalog.sw = get_source(value);
    } else if (exact(key, "rate")) {
        for (int r = 0; r < DLOG_NUM_RATES; r++) {
            if (mapstrcasecmp(value, DATALOG_RateString(r)) == 0) {
                Model.datalog.rate = static_cast<uint8_t>(r);
                break;
            }
        }
    } else if (exact(key, "source") && value[0]) {
        char name[DLOG_NAME_LEN];
        for (int i = 0; i < DLOG_NUM_ITEMS; i++) {
            if (mapstrcasecmp(value, DATALOG_Source(name, i)) == 0) {
                DATALOG_ApplyMask(i, true);
                break;
            }
        }
    }
    return 1;  // unknown names and keys change nothing
}

int safety_key(const char *key, const char *value)
{
    uint8_t src = 0;
    if (!exact(key, "auto") && (!find_source(key, &src) || src == INP_NONE || (src & SRC_INV)))
        return 0;
    const int safe = find_exact(value, SAFETY_NAMES);
    if (safe < 0)
        return 0;
    Model.safety[src] = static_cast<uint8_t>(safe);
    return 1;
}

int ppmin_key(const char *key, const char *value)
{
    if (exact(key, "num_channels")) {
        Model.ppmin_num_channels = static_cast<uint8_t>(to_int_in(value, 0, 0x3F)) & 0x3F;
        return 1;
    }
    if (exact(key, "mode")) {
        for (int m = 0; m <= PPM_IN_SOURCE; m++) {
            if (mapstrcasecmp(value, PPMIN_MODE_NAMES[m]) == 0) {
                Model.ppmin_mode = static_cast<uint8_t>(m);
                break;
            }
        }
        return 1;
    }
    if (strncasecmp(key, "map", 3) == 0) {
        const int k = atoi(key + 3);
        if (k < 1 || k > MAX_PPM_IN_CHANNELS)
            return 1;
        int8_t entry = static_cast<int8_t>(get_source(value));
        // In channel mode the map holds output indexes; "mode" comes first.
        if (Model.ppmin_mode == PPM_IN_TRAIN1)
            entry = entry >= INP_CH1 ? static_cast<int8_t>(entry - INP_CH1) : -1;
        Model.ppmin_map[k - 1] = entry;
        return 1;
    }
    return store_generic(&Model, PPMIN_FIELDS, key, value);
}

int layout_handler(void *user, const char *section, const char *key, const char *value);

// ---- Sections --------------------------------------------------------------

enum class Match : uint8_t { Exact, Prefix, Numbered };
struct SectionRule {
    const char *word;
    Match match;
    uint8_t count;  // Numbered: sections word1 ... word<count>
    int (*plain)(const char *key, const char *value);
    int (*numbered)(int index, const char *key, const char *value);
};
constexpr SectionRule SECTIONS[] = {
    {"", Match::Exact, 0, top_key, nullptr},
    {"radio", Match::Exact, 0, radio_key, nullptr},
    {"protocol_opts", Match::Exact, 0, option_key, nullptr},
    {"mixer", Match::Prefix, 0, mixer_key, nullptr},
    {"channel", Match::Numbered, NUM_OUT_CHANNELS, nullptr, channel_key},
    {"virtchan", Match::Numbered, NUM_VIRT_CHANNELS, nullptr, virtchan_key},
    {"trim", Match::Numbered, NUM_TRIMS, nullptr, trim_key},
    {"swash", Match::Exact, 0, swash_key, nullptr},
    {"timer", Match::Numbered, NUM_TIMERS, nullptr, timer_key},
    {"telemalarm", Match::Numbered, TELEM_NUM_ALARMS, nullptr, telemalarm_key},
    {"datalog", Match::Exact, 0, datalog_key, nullptr},
    {"safety", Match::Prefix, 0, safety_key, nullptr},
    {"ppm-in", Match::Exact, 0, ppmin_key, nullptr},
};

int model_handler(void *user, const char *section, const char *key, const char *value)
{
    CLOCK_ResetWatchdog();  // a model with many lines takes long to read
    ClockAtomic atomic;     // the tick never sees a half-applied key
    if (section[0])
        end_template_top();
    if (strncasecmp(section, "gui-", 4) == 0)
        return layout_handler(user, section, key, value);
    for (const SectionRule &r : SECTIONS) {
        const size_t len = strlen(r.word);
        if (r.match == Match::Exact ? !exact(section, r.word) : strncasecmp(section, r.word, len) != 0)
            continue;
        if (r.match != Match::Numbered)
            return r.plain(key, value);
        const int n = atoi(section + len);
        if (n <= 0)
            return 0;
        if (n > r.count)
            return 1;
        return r.numbered(n - 1, key, value);
    }
    return 0;
}

// ---- The layout handler ----------------------------------------------------------

uint8_t box_code(const char *name)
{
    char buf[BOX_NAME_LEN];
    for (int t = 0; t < NUM_TIMERS; t++)
        if (mapstrcasecmp(name, TIMER_Name(buf, t)) == 0)
            return static_cast<uint8_t>(BOX_TIMER_FIRST + t);
    for (unsigned id = 1; id <= static_cast<unsigned>(BOX_CHANNEL_FIRST - BOX_TELEM_FIRST); id++) {
        const char *telem = TELEMETRY_Name(buf, id);
        if (telem[0] && mapstrcasecmp(name, telem) == 0)
            return static_cast<uint8_t>(BOX_TELEM_FIRST + id - 1);
    }
    // Boxes show output and virtual channels only.
    const uint8_t src = get_source(name);
    return src >= INP_CH1 && src < INP_PPM1 ? static_cast<uint8_t>(src + BOX_SOURCE_OFFSET) : 0;
}

int layout_handler(void *, const char *section, const char *key, const char *value)
{
    CLOCK_ResetWatchdog();
    ModelLayout &layout = Model.layout;
    if (strncasecmp(key, QUICKPAGE, QUICKPAGE_LEN) == 0) {
        const int k = key[QUICKPAGE_LEN] - '1';
        if (k < 0 || k >= NUM_QUICKPAGES)
            return 1;
        for (unsigned id = 0; id < PAGE_GetNumPages(); id++) {
            // Files name pages in English; a file written under another
            // language still matches by its translated name.
            if (mapstrcasecmp(value, PAGE_GetNameReal(id)) == 0 || mapstrcasecmp(value, PAGE_GetName(id)) == 0) {
                layout.quickpage[k] = static_cast<uint8_t>(id);
                break;
            }
        }
        return 1;
    }
    if (!exact(section, LAYOUT_SECTION))
        return 1;  // layouts of other displays
    LayoutElement *slot = nullptr;
    for (LayoutElement &e : layout.elem) {
        if (e.x == 0 && e.y == 0) {
            slot = &e;
            break;
        }
    }
    if (!slot)
        return 1;
    unsigned type = 0;
    while (type < ELEM_LAST && mapstrcasecmp(key, LAYOUT_ElemName(type)) != 0)
        type++;
    if (type == ELEM_LAST)
        return 1;
    int32_t num[LAYOUT_NUMBERS] = {};
    const char *name;
    const int count = parse_int_list(value, num, LAYOUT_NUMBERS, &name);
    if (count < 2)
        return 1;
    for (int i = 0; i < count; i++)
        if (num[i] < 0 || num[i] > (i < 2 ? 0x1FF : UINT8_MAX))
            ini_note("layout number outside its field: it is cut");
    LayoutElement e{};
    e.x = static_cast<uint32_t>(num[0]) & 0x1FF;
    e.y = static_cast<uint32_t>(num[1]) & 0x1FF;
    e.type = type;
    switch (type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX:
            if (count != 2)
                return 1;
            e.src = box_code(name);
            break;
        case ELEM_TOGGLE: {
            if (count != TOGGLE_NUMBERS)
                return 1;
            for (int i = 0; i < 3; i++)
                e.extra[i] = static_cast<uint8_t>(num[2 + i]);
            const int sw = find_abbrev_switch(name);
            e.src = sw > 0 ? static_cast<uint8_t>(sw) : 0;
            break;
        }
        case ELEM_BAR: {
            if (count != 2)
                return 1;
            // Bar graphs count output and virtual channels from 1.
            const uint8_t src = get_source(name);
            e.src = src >= NUM_INPUTS && src < INP_PPM1 ? static_cast<uint8_t>(src - NUM_INPUTS) : 0;
            break;
        }
        case ELEM_VTRIM:
        case ELEM_HTRIM:
            if (count > 2 && num[2] >= 0 && num[2] <= NUM_TRIMS)
                e.src = static_cast<uint8_t>(num[2]);
            for (int i = 3; i < count; i++)
                e.extra[i - 2] = static_cast<uint8_t>(num[i]);
            break;
        default:
            for (int i = 2; i < count; i++)
                e.extra[i - 2] = static_cast<uint8_t>(num[i]);
            break;
    }
    *slot = e;
    return 1;
}

// Reads a file with a handler: the source-name table is made first.  Returns
// the reader's result (0 = every line accepted) and names the first rejected
// line and why on the console.
// The handler of the file being read, and how many of its lines it took.
ini_handler counted_handler;
int accepted_lines;

int count_accepted(void *user, const char *section, const char *name, const char *value)
{
    const int r = counted_handler(user, section, name, value);
    accepted_lines += r == 1;
    return r;
}

int parse(const char *path, ini_handler handler)
{
    CONFIG_EnableLanguage(0);
    load_source_names();
    cur_mixer = -1;
    IniFault fault;
    counted_handler = handler;
    accepted_lines = 0;
    const int result = ini_parse(path, count_accepted, nullptr, &fault);
    cur_mixer = -1;
    CONFIG_EnableLanguage(1);
    if (result <= 0)
        return result;
    constexpr char REST[] = "; the rest of the file is applied";
    // Names from a damaged file may hold control bytes: shown escaped.
    char key[2 * sizeof(fault.key)];
    char section[2 * sizeof(fault.section)];
    char shown_path[2 * PATH_LEN];  // a template's name comes from a listing
    escape_text(key, sizeof(key), fault.key);
    escape_text(section, sizeof(section), fault.section);
    path = escape_text(shown_path, sizeof(shown_path), path);
    switch (fault.kind) {
        case IniFaultKind::NoSeparator:
            tfp_printf("%s:%d: neither '=' nor ':' on the line%s\n", path, result, REST);
            break;
        case IniFaultKind::NoBracket: tfp_printf("%s:%d: section header without ']'%s\n", path, result, REST); break;
        default:
            if (fault.section[0])
                tfp_printf("%s:%d: key '%s' in [%s] not understood%s\n", path, result, key, section, REST);
            else
                tfp_printf("%s:%d: key '%s' not understood%s\n", path, result, key, REST);
            break;
    }
    return result;
}

void model_path(char *path, unsigned n)
{
    if (n == 0)
        tfp_snprintf(path, PATH_LEN, "%s/default.ini", MODEL_DIR);
    else
        tfp_snprintf(path, PATH_LEN, "%s/model%u.ini", MODEL_DIR, n);
}

// ---- Writing -------------------------------------------------------------------------

// Fixed-size text fields may fill their array without a terminator.
template <size_t N>
const char *text_of(char (&out)[N + 1], const char (&field)[N])
{
    memcpy(out, field, N);
    out[N] = '\0';
    return out;
}

class Writer {
  public:
    explicit Writer(FILE *fh) : fh_(fh) {}

    void section(const char *word) { tfp_fprintf(fh_, "[%s]\n", word); }
    void section(const char *word, int number) { tfp_fprintf(fh_, "[%s%d]\n", word, number); }
    void text(const char *key, const char *value) { tfp_fprintf(fh_, "%s=%s\n", key, value); }
    void number(const char *key, int32_t value) { tfp_fprintf(fh_, "%s=%d\n", key, static_cast<int>(value)); }
    void source(const char *key, unsigned src) { text(key, INPUT_SourceNameReal(name_, src)); }
    void blank() { tfp_fprintf(fh_, "\n"); }
    void list(const char *key, const int8_t *values, unsigned n)
    {
        tfp_fprintf(fh_, "%s=", key);
        for (unsigned i = 0; i < n; i++)
            tfp_fprintf(fh_, i ? ",%d" : "%d", values[i]);
        tfp_fprintf(fh_, "\n");
    }
    FILE *file() { return fh_; }

    void generic(const void *record, std::span<const Field> fields)
    {
        for (const Field &f : fields) {
            if (f.def == NEVER)
                continue;
            const int32_t v = load_field(record, f);
            if (v == f.def)
                continue;
            if (f.kind == Kind::Source)
                source(f.key, static_cast<unsigned>(v));
            else if (f.kind == Kind::Button)
                text(f.key, INPUT_ButtonName(static_cast<unsigned>(v)));
            else
                number(f.key, v);
        }
    }

  private:
    FILE *fh_;
    char name_[SOURCE_NAME_SIZE];
};

void write_top(Writer &w)
{
    char buf[MODEL_NAME_LEN + 1];
    w.text("name", text_of(buf, Model.name));
    w.generic(&Model, TOP_FIELDS);
    w.text("mixermode", STDMIXER_ModeName(Model.mixer_mode));
    text_of(buf, Model.icon);
    if (buf[0])
        w.text("icon", strlen(buf) > ICON_DIR_LEN ? buf + ICON_DIR_LEN : "");
    if (Model.type != MODELTYPE_HELI && Model.type < MODELTYPE_LAST)
        w.text("type", MODELTYPE_NAMES[Model.type]);
}

void write_radio(Writer &w)
{
    w.section("radio");
    w.text("protocol", PROTOCOL_Name(Model.protocol));
    w.generic(&Model, RADIO_FIELDS);
    w.text("tx_power", TXPOWER_NAMES[Model.tx_power < TXPOWER_LAST ? Model.tx_power : TXPOWER_LAST - 1]);
    w.blank();
    const char *const *opts = PROTOCOL_GetOptions();
    if (!opts)
        return;
    w.section("protocol_opts");
    for (int i = 0; i < NUM_PROTO_OPTS; i++) {
        const char *const *opt = PROTOCOL_Option(opts, i);
        if (!opt)
            break;
        ProtoOptionRange range;
        const int v = Model.proto_opts[i];
        if (PROTOCOL_OptionNumeric(opt, &range))
            w.number(opt[0], v);
        else if (v >= 0 && v < PROTOCOL_OptionValueCount(opt))
            w.text(opt[0], opt[1 + v]);
    }
    w.blank();
}

// The lines of one destination; true when there was at least one.
bool write_mix_lines(Writer &w, unsigned dest)
{
    bool any = false;
    for (const Mixer &m : Model.mixers) {
        if (m.src == 0 || m.dest != dest)
            continue;
        any = true;
        w.section("mixer");
        w.source("src", m.src);
        w.source("dest", m.dest + INP_CH1);
        w.generic(&m, MIXER_FIELDS);
        if (!m.usetrim)
            w.number("usetrim", 0);
        if (m.muxtype != MUX_REPLACE && m.muxtype < MUX_LAST)
            w.text("muxtype", MUXTYPE_NAMES[m.muxtype]);
        if (m.curve.type != CURVE_NONE && m.curve.type < CURVE_LAST) {
            w.text("curvetype", CURVE_TYPE_NAMES[m.curve.type]);
            const unsigned points = CURVE_NumPoints(&m.curve);
            if (points)
                w.list("points", m.curve.points, points);
            if (m.curve.smooth)
                w.number("smooth", 1);
        }
    }
    return any;
}

void write_template(Writer &w, unsigned slot)
{
    if (Model.templates[slot] != MIXERTEMPLATE_NONE && Model.templates[slot] < MIXERTEMPLATE_LAST)
        w.text("template", TEMPLATE_NAMES[Model.templates[slot]]);
}

void write_channels(Writer &w)
{
    Limit plain{};
    MIXER_SetDefaultLimit(&plain);
    for (int c = 0; c < NUM_OUT_CHANNELS; c++) {
        const Limit &l = Model.limits[c];
        if (memcmp(&l, &plain, sizeof(Limit)) == 0 && Model.templates[c] == MIXERTEMPLATE_NONE) {
            if (write_mix_lines(w, c))
                w.blank();
            continue;
        }
        w.section("channel", c + 1);
        if (l.flags & CH_REVERSE)
            w.number("reverse", 1);
        w.generic(&l, CHANNEL_FIELDS);
        if (l.flags & CH_FAILSAFE_EN)
            w.number("failsafe", l.failsafe);
        if (l.min != 150)
            w.number("min", -static_cast<int>(l.min));
        write_template(w, c);
        write_mix_lines(w, c);
        w.blank();
    }
    for (int v = 0; v < NUM_VIRT_CHANNELS; v++) {
        char name[VIRT_NAME_LEN + 1];
        text_of(name, Model.virtname[v]);
        const unsigned slot = NUM_OUT_CHANNELS + v;
        if (name[0] || Model.templates[slot] != MIXERTEMPLATE_NONE) {
            w.section("virtchan", v + 1);
            if (name[0])
                w.text("name", name);
            write_template(w, slot);
        }
        if (write_mix_lines(w, slot))
            w.blank();
    }
}

// The reader's defaults of the PPM-in settings (clear_model) apart from the
// mode: a section is written whenever anything differs from them.
bool ppmin_is_default()
{
    for (int8_t entry : Model.ppmin_map)
        if (entry != -1)
            return false;
    return Model.ppmin_num_channels == 0 && Model.ppmin_sw == 0 && Model.ppmin_centerpw == 1500 &&
           Model.ppmin_deltapw == 400;
}

void write_ppmin(Writer &w)
{
    if (Model.ppmin_mode == PPM_IN_OFF && ppmin_is_default())
        return;
    w.section("ppm-in");
    w.text("mode", PPMIN_MODE_NAMES[Model.ppmin_mode]);
    w.number("num_channels", Model.ppmin_num_channels);
    const bool extend = Model.ppmin_mode == PPM_IN_SOURCE;
    if (!extend || Model.ppmin_sw)
        w.source("switch", Model.ppmin_sw);
    // Both widths always: the reader's defaults are 1500 and 400, not 0.
    w.number("centerpw", Model.ppmin_centerpw);
    w.number("deltapw", Model.ppmin_deltapw);
    char name[SOURCE_NAME_SIZE];
    for (int k = 0; k < MAX_PPM_IN_CHANNELS; k++) {
        const int entry = Model.ppmin_map[k];
        if (entry == -1)
            continue;
        const unsigned src =
            Model.ppmin_mode == PPM_IN_TRAIN1 ? static_cast<unsigned>(entry + INP_CH1) : static_cast<uint8_t>(entry);
        tfp_fprintf(w.file(), "%s%d=%s\n", "map", k + 1, INPUT_SourceNameReal(name, src));
    }
    w.blank();
}

void write_trims(Writer &w)
{
    char name[SOURCE_NAME_SIZE];
    for (int t = 0; t < NUM_TRIMS; t++) {
        const Trim &trim = Model.trims[t];
        if (trim.src == 0)
            continue;
        w.section("trim", t + 1);
        if (trim.src >= INP_AILERON && trim.src <= INP_RUDDER)
            w.text("src", tx_stick_names[trim.src - 1]);
        else
            w.source("src", trim.src);
        w.generic(&trim, TRIM_FIELDS);
        if (trim.sw)
            w.text("switch", INPUT_SourceNameAbbrevSwitchReal(name, trim.sw));
        bool any = false;
        for (int8_t v : trim.value)
            any |= v != 0;
        if (any)
            w.list("value", trim.value, NUM_TRIM_ELEMS);
    }
}

void write_swash(Writer &w)
{
    // Without a type the amounts and inversions are still the model's: they
    // apply again once a type is chosen.
    const bool plain = Model.swash_inv == 0 && Model.ail_mix == 60 && Model.ele_mix == 60 && Model.col_mix == 60;
    if (Model.swash_type == SWASH_TYPE_NONE && plain)
        return;
    w.section("swash");
    if (Model.swash_type != SWASH_TYPE_NONE && Model.swash_type < SWASH_TYPE_LAST)
        w.text("type", SWASH_NAMES[Model.swash_type]);
    for (int bit = 0; bit < 3; bit++)
        if (Model.swash_inv & (1 << bit))
            w.number(INV_KEYS[bit], 1);
    w.generic(&Model, SWASH_FIELDS);
}

void write_timers(Writer &w)
{
    // A timer the reader would not give back from nothing: a stopwatch
    // without a start switch still runs, and its reset switch matters.
    const Timer unset{};
    for (int t = 0; t < NUM_TIMERS; t++) {
        const Timer &timer = Model.timers[t];
        if (memcmp(&timer, &unset, sizeof(Timer)) == 0)
            continue;
        w.section("timer", t + 1);
        if (timer.type != TIMER_STOPWATCH && timer.type < TIMER_LAST)
            w.text("type", TIMER_TYPE_NAMES[timer.type]);
        w.generic(&timer, TIMER_FIELDS);
        if (timer.timer != 0)
            w.number("time", timer.timer);
        if (timer.val != 0)
            w.number("val", timer.val);
    }
}

void write_alarms(Writer &w)
{
    char name[TELEM_NAME_LEN];
    for (int a = 0; a < TELEM_NUM_ALARMS; a++) {
        if (Model.telem_alarm_src[a] == 0)
            continue;
        w.section("telemalarm", a + 1);
        w.text("source", TELEMETRY_ShortName(name, Model.telem_alarm_src[a]));
        if (Model.telem_alarm_above & (1 << a))
            w.number("above", 1);
        w.number("value", Model.telem_alarm_value[a]);
    }
}

void write_datalog(Writer &w)
{
    w.section("datalog");
    w.source("switch", Model.datalog.sw);
    w.text("rate", DATALOG_RateString(Model.datalog.rate));
    char name[DLOG_NAME_LEN];
    for (int i = 0; i < DLOG_NUM_ITEMS; i++)
        if (DATALOG_IsSelected(Model.datalog.source, i))
            w.text("source", DATALOG_Source(name, i));
}

void write_safety(Writer &w)
{
    w.section("safety");
    char name[SOURCE_NAME_SIZE];
    for (int i = 0; i <= NUM_SOURCES; i++) {
        const uint8_t safe = Model.safety[i];
        if (safe == SAFE_NONE || safe >= SAFE_LAST)
            continue;
        w.text(i == 0 ? "Auto" : INPUT_SourceNameReal(name, static_cast<unsigned>(i)), SAFETY_NAMES[safe]);
    }
}

void write_layout(Writer &w)
{
    w.section(LAYOUT_SECTION);
    char name[BOX_NAME_LEN];
    FILE *fh = w.file();
    for (const LayoutElement &e : Model.layout.elem) {
        if (e.x == 0 && e.y == 0)
            break;
        const char *key = LAYOUT_ElemName(e.type);
        const int x = static_cast<int>(e.x), y = static_cast<int>(e.y);
        switch (e.type) {
            case ELEM_SMALLBOX:
            case ELEM_BIGBOX: tfp_fprintf(fh, "%s=%d,%d,%s\n", key, x, y, LAYOUT_BoxSourceReal(name, e.src)); break;
            case ELEM_TOGGLE: {
                const int third = INPUT_NumSwitchPos(e.src) == 2 ? 0 : e.extra[2];
                tfp_fprintf(fh, "%s=%d,%d,%d,%d,%d,%s\n", key, x, y, e.extra[0], e.extra[1], third,
                            INPUT_SourceNameAbbrevSwitchReal(name, e.src));
                break;
            }
            case ELEM_BAR:
                tfp_fprintf(fh, "%s=%d,%d,%s\n", key, x, y, INPUT_SourceNameReal(name, e.src + NUM_INPUTS));
                break;
            case ELEM_VTRIM:
            case ELEM_HTRIM: tfp_fprintf(fh, "%s=%d,%d,%d\n", key, x, y, e.src); break;
            case ELEM_MODELICO:
            case ELEM_BATTERY:
            case ELEM_TXPOWER: tfp_fprintf(fh, "%s=%d,%d\n", key, x, y); break;
            default: break;  // no such element
        }
    }
    for (int k = 0; k < NUM_QUICKPAGES; k++) {
        const unsigned page = Model.layout.quickpage[k];
        if (page != 0 && page < PAGE_GetNumPages())
            tfp_fprintf(fh, "%s%d=%s\n", QUICKPAGE, k + 1, PAGE_GetNameReal(page));
    }
}
}  // namespace

// ---- Loading ---------------------------------------------------------------------------

uint8_t CONFIG_ReadModel(uint8_t model_num)
{
    CLOCK_ResetWatchdog();  // even a model without a file: the load takes long
    model_crc = 0;
    model_read = true;
    Transmitter.current_model = model_num;
    clear_model(true);
    automap = 0;
    char path[PATH_LEN];
    model_path(path, model_num);
    load_error = parse(path, model_handler);
    // A file that is there but gave nothing (it cannot be read, or not one
    // of its lines was understood) is no model to replace by defaults: it
    // stays as it is until the pilot changes or saves the model.
    const bool keep_file = model_num != 0 && (load_error == INI_UNREADABLE || (load_error > 0 && accepted_lines == 0));
    if (keep_file && load_error > 0)
        tfp_printf("%s: not one line understood; the file is kept until the model is changed\n", path);
    if (!PROTOCOL_HasPowerAmp(Model.protocol))
        Model.tx_power = TXPOWER_150mW;
    // Mix lines of channels that keep none are dropped now: checking tools
    // hear of each.
    for (int i = 0; i < NUM_MIXERS; i++) {
        const Mixer &m = Model.mixers[i];
        if ((m.src & ~SRC_INV) == INP_NONE || MIXER_LineKept(&m))
            continue;
        char what[96];
        const unsigned t = m.dest < NUM_CHANNELS ? Model.templates[m.dest] : static_cast<unsigned>(MIXERTEMPLATE_NONE);
        tfp_snprintf(what, sizeof(what), "mix line of %s, which has %s template: dropped",
                     m.dest < NUM_CHANNELS ? source_names[m.dest + INP_CH1] : "no channel",
                     t == MIXERTEMPLATE_NONE ? "no" : "a cyclic");
        ini_note_at(path, mixer_lines[i], what);
    }
    MIXER_SetMixers(nullptr, 0);
    if (automap)
        RemapChannelsForProtocol(EATRG);
    // The shared layout names the channels as they are sent, so it comes
    // after the model's own channels have moved to the protocol's order.
    if (Model.layout.elem[0].x == 0 && Model.layout.elem[0].y == 0)
        CONFIG_ReadLayout(DEFAULT_LAYOUT);
    TIMER_Init();
    MIXER_RegisterTrimButtons();
    model_crc = Crc(&Model, sizeof(Model));
    if (Model.name[0] == '\0')
        tfp_snprintf(Model.name, sizeof(Model.name), "Model%d", model_num);
    if (Model.ppmin_mode != PPM_IN_OFF)
        PPMin_Start();
    else
        PPMin_Stop();
    STDMIXER_Preset();
    if (keep_file)
        model_crc = Crc(&Model, sizeof(Model));
    return 1;
}

int CONFIG_ModelLoadError()
{
    return load_error;
}

bool CONFIG_ReadTemplate(const char *file_name)
{
    clear_model(false);
    char path[PATH_LEN];
    tfp_snprintf(path, sizeof(path), "%s/%s", TEMPLATE_DIR, file_name);
    automap = 0;
    template_top = true;
    const int result = parse(path, model_handler);
    end_template_top();  // a file of top-level keys only
    if (template_order) {
        RemapChannels(EATRG, template_order);
        template_order = nullptr;
    }
    if (result != 0)
        return false;
    MIXER_RegisterTrimButtons();
    STDMIXER_Preset();
    if (Model.mixer_mode == MIXER_STANDARD)
        STDMIXER_SetChannelOrderByProtocol();
    return true;
}

bool CONFIG_ReadTemplateByIndex(unsigned n)
{
    char name[13];
    return CONFIG_FindNthFile(TEMPLATE_DIR, is_ini_file, n, name) && CONFIG_ReadTemplate(name);
}

bool CONFIG_ReadLayout(const char *path)
{
    memset(&Model.layout, 0, sizeof(Model.layout));
    return parse(path, layout_handler) == 0;
}

// ---- Saving ------------------------------------------------------------------------------

bool CONFIG_WriteModel(uint8_t model_num)
{
    char path[PATH_LEN];
    model_path(path, model_num);
    if (model_num == 0) {
        tfp_printf("%s: holds the reset defaults and is never written\n", path);
        return false;
    }
    AtomicFile af;
    FILE *fh = ATOMIC_Open(&af, path, "w");
    if (!fh)
        return false;
    CONFIG_EnableLanguage(0);
    Writer w(fh);
    write_top(w);
    write_radio(w);
    write_channels(w);
    write_ppmin(w);
    write_trims(w);
    write_swash(w);
    write_timers(w);
    write_alarms(w);
    write_datalog(w);
    write_safety(w);
    write_layout(w);
    CONFIG_EnableLanguage(1);
    return ATOMIC_Commit(&af);
}

bool CONFIG_IsModelChanged()
{
    return Crc(&Model, sizeof(Model)) != model_crc;
}

bool CONFIG_SaveModelIfNeeded()
{
    // A record that was never read is no model, and model 0 holds the
    // reset defaults: neither is saved.  Once saved, the file holds the
    // record: the fingerprint is taken again, so that the model counts as
    // unchanged until the next edit (a failed save leaves it changed).
    if (!model_read || Transmitter.current_model == 0 || !CONFIG_IsModelChanged())
        return true;
    if (!CONFIG_WriteModel(Transmitter.current_model))
        return false;
    model_crc = Crc(&Model, sizeof(Model));
    return true;
}

void CONFIG_ResetModel()
{
    const uint8_t current = Transmitter.current_model;
    PROTOCOL_DeInit();
    CONFIG_ReadModel(0);
    Transmitter.current_model = current;
    tfp_snprintf(Model.name, sizeof(Model.name), "Model%d", current);
}

// ---- Icons and types ----------------------------------------------------------------------

void CONFIG_ParseIconName(char *dst, const char *file_name)
{
    tfp_snprintf(dst, MODEL_NAME_LEN, "%s%s", ICON_DIR, file_name);
}

uint32_t CONFIG_ParseModelType(const char *text)
{
    const int t = find_exact(text, MODELTYPE_NAMES);
    return t < 0 ? MODELTYPE_HELI : static_cast<uint32_t>(t);
}

const char *CONFIG_GetIcon(uint32_t type)
{
    return MODEL_ICONS[type < MODELTYPE_LAST ? type : MODELTYPE_HELI];
}

const char *CONFIG_GetCurrentIcon()
{
    if (Model.icon[0]) {
        // Model.icon always ends within its field (it is written with a bound).
        return fexists(Model.icon) ? Model.icon : NO_ICON;
    }
    return CONFIG_GetIcon(Model.type);
}

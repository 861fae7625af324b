// The model handler: the keys of every model-file section read into Model,
// and the table that hands each section to its keys.
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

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
#include "config/model.h"
#include "config/model_file.h"
#include "config/tx.h"
#include "protocol/interface.h"

namespace model_file {
namespace {
constexpr int NAME_CHARS = MODEL_NAME_LEN - 1;  // Model.name as the keyboard gives it
// strlcpy gets 10 as its size, so nine characters and a terminator are kept; virtname entries need
// at least ten bytes.
constexpr int VIRTNAME_CHARS = 9;               // for Model.virtname

// ---- The model handler -------------------------------------------------------------

void reset_line(Mixer *m)
{
    memset(m, 0, sizeof(*m));
    // Must stay equal to the default in MIXER_FIELDS: the writer leaves out a scalar of 100, so a
    // line without the key has to start from it.
    m->scalar = 100;
    m->usetrim = 1;
}

}  // namespace

// An automapped template is written in the EATRG order.  What the model
// keeps (limits, safety entries, data-log items, timers, layout) is in the
// protocol's order: it goes to EATRG while the template is read, so that it
// comes back in place afterwards.  "automap" is a top-level key: the last one
// counts once the top level is over, before any channel data.
void end_template_top()
{
    // model_handler comes here for each key inside a section; the flag lets only the first call
    // through, since a second remap would move channels already in place.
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

namespace {
// Returns 1 for a key it takes and 0 for one it refuses or does not know. An unknown mixer mode
// returns 1 and keeps the old mode, while an unknown model type returns 0.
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

// Looks the key up in the option list of the current protocol, so the radio section has to be read
// before this one. The position in that list is the index into proto_opts.
int option_key(const char *key, const char *value)
{
    const char *const *opts = PROTOCOL_GetOptions();
    if (!opts)
        return 1;
    for (int i = 0; i < NUM_PROTO_OPTS; i++) {
        const char *const *opt = PROTOCOL_Option(opts, i);
        // A null entry ends a list shorter than NUM_PROTO_OPTS, and the key is then refused.
        if (!opt)
            break;
        if (mapstrcasecmp(key, opt[0]) != 0)
            continue;
        ProtoOptionRange range;
        // A numeric option stores its number. The others store the index of the matching text:
        // opt[0] is the option's name, so a value equal to opt[3] is stored as 2.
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

// Builds one mix line over several calls: src claims a free slot and puts its index in cur_mixer,
// and the keys after it fill that slot. So src has to come first in a section.
int mixer_key(const char *key, const char *value)
{
    if (exact(key, "src")) {
        // Forget the previous line first: if this one is dropped, its remaining keys must not
        // change the line before it.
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
                // Stop at the first free slot even when the source was bad; going on would only
                // repeat the note for each further free slot.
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
        // A plain name that matches nothing gives source 0, which turns negative once INP_CH1 is
        // subtracted and fails here, as do inputs below the first channel.
        if (dest < 0 || dest >= NUM_CHANNELS) {
            // Emptying the slot lets a later src reuse it, and clearing cur_mixer makes the rest
            // of this line's keys pass without effect.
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

// The result is true either way, so the callers report the key as handled; an unknown name just
// leaves the slot unchanged.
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
            // A number both sets the position and switches failsafe on, so failsafe=0 is not the
            // same as failsafe=off.
            l.failsafe = static_cast<int8_t>(to_int_in(value, INT8_MIN, INT8_MAX));
            l.flags |= CH_FAILSAFE_EN;
        }
        return 1;
    }
    if (exact(key, "min")) {
        // For example min=-150 is stored as 150. A value outside -255 to 0 is noted and then cut
        // to the 8-bit field.
        l.min = static_cast<uint8_t>(-to_int_in(value, -UINT8_MAX, 0));  // the file holds the negative lower limit
        return 1;
    }
    if (exact(key, "template"))
        return set_template(&Model.templates[ch], value);
    return store_generic(&l, CHANNEL_FIELDS, key, value);
}

int virtchan_key(int v, const char *key, const char *value)
{
    // Virtual channels share the templates array and follow the outputs in it, so virtchan1 uses
    // slot NUM_OUT_CHANNELS.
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
    // The position in INV_KEYS is the bit number: col_inv is at index 2 and sets the value 4.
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
        // Ids start at 1 because 0 in telem_alarm_src means no alarm, which is how the writer
        // tests it.
        for (int id = 1; id <= count; id++) {
            if (exact(value, TELEMETRY_ShortName(name, static_cast<unsigned>(id)))) {
                Model.telem_alarm_src[a] = static_cast<uint8_t>(id);
                return 1;
            }
        }
        return 0;
    }
    if (exact(key, "above")) {
        // The alarms share one byte, a bit for each: telemalarm3 arrives as a = 2 and uses the bit
        // value 4.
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
                // Items are selected one key at a time, so a section may repeat the source key.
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
    // The auto key skips the lookup and keeps src at 0, the entry reserved for it. Other keys must
    // name a real source without inversion, because src is used directly as an array index.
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
        // Kept to six bits: 70 is noted as out of range and stored as 6.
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
        // Map keys count from 1, so map3 fills entry 2. A bare map, or a number outside the range,
        // is accepted without storing a value.
        const int k = atoi(key + 3);
        if (k < 1 || k > MAX_PPM_IN_CHANNELS)
            return 1;
        // The signed byte turns source numbers above 127 negative; the writer undoes this. In
        // channel mode a source below INP_CH1 becomes -1, which the writer treats as unused.
        int8_t entry = static_cast<int8_t>(get_source(value));
        // In channel mode the map holds output indexes; "mode" comes first.
        if (Model.ppmin_mode == PPM_IN_TRAIN1)
            entry = entry >= INP_CH1 ? static_cast<int8_t>(entry - INP_CH1) : -1;
        Model.ppmin_map[k - 1] = entry;
        return 1;
    }
    return store_generic(&Model, PPMIN_FIELDS, key, value);
}

// ---- Sections --------------------------------------------------------------

enum class Match : uint8_t { Exact, Prefix, Numbered };
// Numbered rows must set the numbered handler, the other two kinds the plain one: model_handler
// picks the pointer by match alone and does not test it for null.
struct SectionRule {
    const char *word;
    Match match;
    uint8_t count;  // Numbered: sections word1 ... word<count>
    int (*plain)(const char *key, const char *value);
    int (*numbered)(int index, const char *key, const char *value);
};
// Searched from the top, and the first match wins. A new word that begins with an existing Prefix
// or Numbered word has to go above that row, or the row would catch it.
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

}  // namespace

// Takes one key with its section. The first key inside a section closes the top level, sections
// beginning with gui- go to the layout reader, and the others are looked up in SECTIONS. The
// result is that of the chosen handler; an unknown section gives 0.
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
        // The text after the word is read as a number: channel3 gives 3, while a bare channel
        // gives 0 and is refused.
        const int n = atoi(section + len);
        if (n <= 0)
            return 0;
        // A number above the count is accepted and ignored, so its keys change nothing and are not
        // reported as refused.
        if (n > r.count)
            return 1;
        return r.numbered(n - 1, key, value);
    }
    return 0;
}
}  // namespace model_file

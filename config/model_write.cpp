// The model file's writer: Model written back section by section, each
// key only where it differs from what the reader would give from nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "common/atomic_file.h"
#include "common/common.h"
#include "common/curves.h"
#include "common/datalog.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "common/mixer_standard.h"
#include "common/telemetry.h"
#include "common/timer.h"
#include "config/config.h"
#include "config/language.h"
#include "config/layout.h"
#include "config/model.h"
#include "config/model_file.h"
#include "config/page_names.h"
#include "config/tx.h"
#include "protocol/interface.h"

using namespace model_file;

namespace {
// ---- Writing -------------------------------------------------------------------------

// Fixed-size text fields may fill their array without a terminator.
template <size_t N>
const char *text_of(char (&out)[N + 1], const char (&field)[N])
{
    // All N bytes are copied, terminator or not; the extra byte in out guarantees an end. A
    // shorter text still stops at its own terminator.
    memcpy(out, field, N);
    out[N] = '\0';
    return out;
}

// Formats sections and keys onto a file it does not own: CONFIG_WriteModel opens the file and
// commits it. The write functions below share one Writer, so the order of their calls is the order
// in the file.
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
        // No spaces between the numbers, because parse_int_list stops at white space. Three values
        // come out as 0,50,100.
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
            // A value equal to the table's default is left out, and the reader must supply it
            // again. Changing a default in the table therefore changes what existing files mean
            // where the key is missing.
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

// These keys carry no section header, so they have to be written before the first section.
void write_top(Writer &w)
{
    char buf[MODEL_NAME_LEN + 1];
    w.text("name", text_of(buf, Model.name));
    w.generic(&Model, TOP_FIELDS);
    w.text("mixermode", STDMIXER_ModeName(Model.mixer_mode));
    text_of(buf, Model.icon);
    // Only the part after the directory is written, since the reader refuses an icon with a slash:
    // modelico/heli.bmp becomes heli.bmp. A path no longer than the prefix is written as an empty
    // value, which clears the icon on reading.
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
    // Comes after the protocol key because the reader needs the protocol loaded to recognise these
    // option names.
    w.section("protocol_opts");
    for (int i = 0; i < NUM_PROTO_OPTS; i++) {
        const char *const *opt = PROTOCOL_Option(opts, i);
        if (!opt)
            break;
        ProtoOptionRange range;
        const int v = Model.proto_opts[i];
        // Option texts start at opt[1], so a stored 2 writes opt[3]. A stored index outside the
        // list writes no key.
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
    // Lines keep their order from Model.mixers within one destination. The reader fills free slots
    // in file order, so lines of different destinations may change places after a save and a load.
    bool any = false;
    for (const Mixer &m : Model.mixers) {
        if (m.src == 0 || m.dest != dest)
            continue;
        any = true;
        w.section("mixer");
        // src has to be the first key: it makes the reader open a line, and the keys after it
        // apply to that line.
        w.source("src", m.src);
        // dest is stored as an index, so adding INP_CH1 gives the source number whose name is
        // written; the reader subtracts it again.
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
        // A channel at its defaults and without a template needs no section of its own. Its mix
        // lines still have to be written, and can stand alone because each names its destination.
        if (memcmp(&l, &plain, sizeof(Limit)) == 0 && Model.templates[c] == MIXERTEMPLATE_NONE) {
            if (write_mix_lines(w, c))
                w.blank();
            continue;
        }
        w.section("channel", c + 1);
        if (l.flags & CH_REVERSE)
            w.number("reverse", 1);
        w.generic(&l, CHANNEL_FIELDS);
        // The number alone switches failsafe on when read, so a disabled one is left out even if a
        // value is stored.
        if (l.flags & CH_FAILSAFE_EN)
            w.number("failsafe", l.failsafe);
        // Stored positive and written negative: 100 becomes min=-100. The 150 must match what
        // MIXER_SetDefaultLimit gives, or a missing key would read back as a different limit.
        if (l.min != 150)
            w.number("min", -static_cast<int>(l.min));
        write_template(w, c);
        write_mix_lines(w, c);
        w.blank();
    }
    for (int v = 0; v < NUM_VIRT_CHANNELS; v++) {
        char name[VIRT_NAME_LEN + 1];
        text_of(name, Model.virtname[v]);
        // Destinations and templates both number the virtual channels after the outputs, so one
        // slot serves for the two.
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
    // mode goes before the map keys: the reader interprets them by the mode it has already read.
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
        // Channel mode stores output indexes, so INP_CH1 is added back. In the other modes the
        // signed byte holds a source number; the cast to uint8_t turns -126 back into 130 before
        // the name lookup.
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
        // Sticks are written under their labels, and the label of source 1 is at index 0, hence
        // the minus one.
        if (trim.src >= INP_AILERON && trim.src <= INP_RUDDER)
            w.text("src", tx_stick_names[trim.src - 1]);
        else
            w.source("src", trim.src);
        w.generic(&trim, TRIM_FIELDS);
        if (trim.sw)
            w.text("switch", INPUT_SourceNameAbbrevSwitchReal(name, trim.sw));
        // If one element is non-zero the whole list is written, zeros included, because a value's
        // place in the list tells which element it belongs to.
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
    // Only set bits are written: a swash_inv of 5 gives ele_inv=1 and col_inv=1.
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
        // time and val are marked NEVER in TIMER_FIELDS, so generic skipped them and they are
        // written here when not 0.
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
    // One source key for each selected item; the reader takes them one by one.
    for (int i = 0; i < DLOG_NUM_ITEMS; i++)
        if (DATALOG_IsSelected(Model.datalog.source, i))
            w.text("source", DATALOG_Source(name, i));
}

void write_safety(Writer &w)
{
    w.section("safety");
    char name[SOURCE_NAME_SIZE];
    // The upper end is included: entry 0 is the automatic one and the sources are numbered 1 to
    // NUM_SOURCES.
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
        // Position 0,0 marks the end of the used elements, so elements after it are not written.
        if (e.x == 0 && e.y == 0)
            break;
        const char *key = LAYOUT_ElemName(e.type);
        const int x = static_cast<int>(e.x), y = static_cast<int>(e.y);
        switch (e.type) {
            case ELEM_SMALLBOX:
            case ELEM_BIGBOX: tfp_fprintf(fh, "%s=%d,%d,%s\n", key, x, y, LAYOUT_BoxSourceReal(name, e.src)); break;
            case ELEM_TOGGLE: {
                // With a two-position switch the third value is written as 0, whatever extra[2]
                // holds.
                const int third = INPUT_NumSwitchPos(e.src) == 2 ? 0 : e.extra[2];
                tfp_fprintf(fh, "%s=%d,%d,%d,%d,%d,%s\n", key, x, y, e.extra[0], e.extra[1], third,
                            INPUT_SourceNameAbbrevSwitchReal(name, e.src));
                break;
            }
            case ELEM_BAR:
                // Bars store their source counted from the end of the inputs, so 1 stands for
                // source NUM_INPUTS + 1.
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
        // The key keeps the slot's own number: with only the second slot set, quickpage2 is the
        // sole key.
        if (page != 0 && page < PAGE_GetNumPages())
            tfp_fprintf(fh, "%s%d=%s\n", QUICKPAGE, k + 1, PAGE_GetNameReal(page));
    }
}
}  // namespace

// ---- Saving ------------------------------------------------------------------------------

bool CONFIG_WriteModel(uint8_t model_num)
{
    char path[PATH_LEN];
    model_path(path, model_num);
    // Refused before the file is opened, so the stored defaults stay untouched.
    if (model_num == 0) {
        tfp_printf("%s: holds the reset defaults and is never written\n", path);
        return false;
    }
    AtomicFile af;
    FILE *fh = ATOMIC_Open(&af, path, "w");
    if (!fh)
        return false;
    // Names must go out untranslated for the reader to match them. There is no return between this
    // and the call that turns translation back on; keep it that way.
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

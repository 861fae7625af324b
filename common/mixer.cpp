// The mixer engine: one run turns the inputs into Channels through the mix
// lines, the swash mixer, trims and limits; the list operations replace a
// channel's lines.  Owns the raw value array, Channels and the trainer inputs.
// All arithmetic is 32-bit signed; divisions truncate toward zero.
#include "common/mixer.h"

#include <climits>
#include <cstring>

#include "common/common.h"
#include "common/curves_eval.h"
#include "common/inputs.h"
#include "common/mixer_internal.h"
#include "config/tx.h"

volatile int32_t Channels[NUM_OUT_CHANNELS];
volatile int32_t ppmChannels[MAX_PPM_IN_CHANNELS];
volatile uint8_t ppmSync;
void (*MIXER_ToneObserver)(unsigned frequency, unsigned volume, unsigned msec);

namespace {
// Indexed by source number: [1-19] inputs (stick-mode mapped), [20-35]
// channel mix results before limits, [36-45] virtual channels, [46-53]
// trainer inputs.  Kept between runs: a run starts from the previous results.
int32_t raw[NUM_SOURCES + 1];

// During a run: the trim (0-9, -1 none) that applies to each source number,
// and each trim's offset.  Which trim applies depends only on the trims'
// sources and the stick mode, neither of which changes while the tick runs;
// the offset is fixed for the run too unless the trim's switch positions
// reach into the channels (TRIM_LIVE: read when used).
int8_t run_trim_of[NUM_SOURCES + 1];
int32_t run_trim_offset[NUM_TRIMS];
constexpr int32_t TRIM_LIVE = INT32_MIN;

// During a run: the last input and output of each line's curve, with the
// curve it was computed for.  A curve is a pure function of its input, and
// most inputs stand still from run to run, so most lines skip the
// evaluation.  All zero is a valid entry (1-to-1 of 0 is 0).
struct CurveMemo {
    Curve curve;
    int32_t in, out;
};
CurveMemo curve_memo[NUM_MIXERS];

bool same_curve(const Curve &a, const Curve &b)
{
    return memcmp(&a, &b, sizeof(Curve)) == 0;
}

int32_t memo_evaluate(unsigned line, int32_t in, const Curve &curve)
{
    CurveMemo &memo = curve_memo[line];
    if (memo.in == in && same_curve(memo.curve, curve))
        return memo.out;
    memo.curve = curve;
    memo.in = in;
    memo.out = curve_eval::evaluate(in, &curve);
    return memo.out;
}

constexpr int32_t RAW_MIN = -32768, RAW_MAX = 32767;
constexpr unsigned BEEP_FREQUENCY = 3951;  // Hz
constexpr unsigned TONE_MSEC = 100;

constexpr const char *TEMPLATE_DISPLAY_NAMES[MIXERTEMPLATE_LAST] = {
    _tr_noop("None"),    _tr_noop("Simple"),  _tr_noop("Expo&DR"), _tr_noop("Complex"),
    _tr_noop("Cyclic1"), _tr_noop("Cyclic2"), _tr_noop("Cyclic3")};

int32_t clamp_raw(int32_t v)
{
    return v > RAW_MAX ? RAW_MAX : v < RAW_MIN ? RAW_MIN : v;
}

// A switch byte is on when its source reads positive (negated for bit 7).
// Numbers past the last source read as off.
bool switch_is_on(unsigned sw, const int32_t *values)
{
    const unsigned n = sw & 0x7F;
    if (n > NUM_SOURCES)
        return false;
    const int32_t v = values[n];
    return (sw & SRC_INV) ? v < 0 : v > 0;
}

bool trainer_switch_on()
{
    return Model.ppmin_sw && switch_is_on(Model.ppmin_sw, raw);
}

int ppm_map_find(int target)
{
    for (int k = 0; k < MAX_PPM_IN_CHANNELS; k++)
        if (Model.ppmin_map[k] == target)
            return k;
    return -1;
}

// The first of the six values whose switch position (trim.sw + k) reads
// positive; value 0 without a switch or when none does.
unsigned trim_index(const Trim &trim, const int32_t *values)
{
    if (trim.sw) {
        for (unsigned k = 0; k < NUM_TRIM_ELEMS; k++) {
            const unsigned s = trim.sw + k;
            if (s <= static_cast<unsigned>(NUM_SOURCES) && values[s] > 0)
                return k;
        }
    }
    return 0;
}

int8_t trim_selected(const Trim &trim, const int32_t *values)
{
    return trim.value[trim_index(trim, values)];
}

int32_t trim_offset(unsigned t, const int32_t *values)
{
    const Trim &trim = Model.trims[t];
    const int32_t v = trim_selected(trim, values);
    return trim.step <= 9 ? v * trim.step * 10 : v * 100;
}

// The first trim whose stick, as placed by the stick mode, is src; -1 if none.
int find_trim(unsigned src)
{
    for (int t = 0; t < NUM_TRIMS; t++)
        if (static_cast<unsigned>(MIXER_MapChannel(Model.trims[t].src)) == src)
            return t;
    return -1;
}

// Trim offset of source number src.  In a run the table above answers;
// otherwise (pages evaluating lines) the trims are searched.
template <bool IN_RUN>
int32_t get_trim(unsigned src, const int32_t *values)
{
    const int t = IN_RUN ? run_trim_of[src] : find_trim(src);
    if (t < 0)
        return 0;
    if (IN_RUN && run_trim_offset[t] != TRIM_LIVE)
        return run_trim_offset[t];
    return trim_offset(t, values);
}

// After the inputs are read: which trim applies to each source, and the
// offsets that stay fixed for the run.
void build_trim_table()
{
    memset(run_trim_of, -1, sizeof(run_trim_of));
    for (int t = NUM_TRIMS - 1; t >= 0; t--) {
        const Trim &trim = Model.trims[t];
        const unsigned s = MIXER_MapChannel(trim.src);
        if (s <= static_cast<unsigned>(NUM_SOURCES))
            run_trim_of[s] = static_cast<int8_t>(t);
        const unsigned last_sw = trim.sw + NUM_TRIM_ELEMS - 1;
        const bool live = trim.sw && last_sw >= INP_CH1 && trim.sw < INP_PPM1;
        run_trim_offset[t] = live ? TRIM_LIVE : trim_offset(t, raw);
    }
}

int32_t mux_delay(int32_t v, int32_t d, const int32_t *orig)
{
    const int32_t pct = (v < 0 ? -v : v) / 100;
    if (pct == 0 || !orig)
        return d;
    // 100 % takes about 10 s for a full swing, 1 % about 0.1 s.
    const int32_t step = 50000 / (pct * 50);
    const int32_t p = *orig;
    if (d - p > step)
        return p + step;
    if (d - p < -step)
        return p - step;
    return d;
}

void mux_beep(Mixer *m, int32_t v, int32_t d, const int32_t *orig)
{
    if (!orig)
        return;
    const int32_t p = *orig;
    const int32_t gap = v > d ? v - d : d - v;
    if (gap > 100)
        m->beep_lock = 0;
    if (!m->beep_lock && ((p < v && v < d) || (p > v && v > d) || gap <= 10)) {
        m->beep_lock = 1;
        mixer_tone(BEEP_FREQUENCY);
    }
}

// A usable line: source number n is 1-53, the destination 0-25.
bool line_valid(const Mixer &m, unsigned n)
{
    return n != INP_NONE && n <= static_cast<unsigned>(NUM_SOURCES) && m.dest < NUM_CHANNELS;
}

// One line whose source number n and destination are valid.
template <bool IN_RUN>
void apply_line(Mixer *m, unsigned n, int32_t *values, const int32_t *orig)
{
    if (m->sw && !switch_is_on(m->sw, values))
        return;
    const bool inv = m->src & SRC_INV;
    int32_t v = inv ? -values[n] : values[n];
    if (m->curve.type != CURVE_NONE)  // 1-to-1 lines are common
        v = IN_RUN ? memo_evaluate(static_cast<unsigned>(m - Model.mixers), v, m->curve)
                   : curve_eval::evaluate(v, &m->curve);
    v = v * m->scalar / 100 + m->offset * 100;

    int32_t *dest = &values[INP_CH1 + m->dest];
    const int32_t d = *dest;
    switch (m->muxtype) {
        case MUX_REPLACE: break;
        case MUX_MULTIPLY: v = static_cast<int32_t>(static_cast<int64_t>(d) * v / 10000); break;
        case MUX_ADD: v = v + d; break;
        case MUX_MAX: v = v > d ? v : d; break;
        case MUX_MIN: v = v < d ? v : d; break;
        case MUX_DELAY: v = mux_delay(v, d, orig); break;
        case MUX_BEEP:
            mux_beep(m, v, d, orig);
            v = d;
            break;
        default: break;
    }
    if (m->usetrim) {
        const int32_t t = get_trim<IN_RUN>(n, values);
        v += inv ? -t : t;
    }
    *dest = clamp_raw(v);
}

template <bool IN_RUN>
void eval_mixers(int32_t *values)
{
    int32_t orig[NUM_CHANNELS];
    memcpy(orig, values + INP_CH1, sizeof(orig));
    for (Mixer &m : Model.mixers) {
        const unsigned n = m.src & 0x7F;
        if (n == INP_NONE)
            break;
        if (line_valid(m, n))
            apply_line<IN_RUN>(&m, n, values, &orig[m.dest]);
    }
}

template <bool IN_RUN>
int32_t apply_limits(unsigned ch, const Limit *limit, const int32_t *values, const volatile int32_t *previous,
                     unsigned flags)
{
    if (ch >= static_cast<unsigned>(NUM_CHANNELS))
        return 0;
    int32_t v = values[INP_CH1 + ch] + get_trim<IN_RUN>(INP_CH1 + ch, values);
    if (ch >= static_cast<unsigned>(NUM_OUT_CHANNELS) || !limit)
        return v;
    bool safety = false;
    if ((flags & APPLY_SAFETY) && (limit->safetysw & 0x7F) && switch_is_on(limit->safetysw, values)) {
        v = limit->safetyval * 100;
        safety = true;
    }
    if (flags & APPLY_SCALAR) {
        if (v < 0 && limit->scalar_neg)
            v = v * limit->scalar_neg / 100;
        else
            v = v * limit->scalar / 100;
    }
    if ((flags & APPLY_REVERSE) && (limit->flags & CH_REVERSE))
        v = -v;
    if (flags & APPLY_SUBTRIM)
        v += limit->subtrim * 100 / 10;
    if ((flags & APPLY_SPEED) && !safety && previous && limit->speed) {
        const int32_t rate = ((limit->speed * 10000) / 60) * 5 / 100;  // per 5-ms run
        const int32_t q = previous[ch];
        if (v > q + rate)
            v = q + rate;
        else if (v < q - rate)
            v = q - rate;
    }
    if (flags & APPLY_LIMITS) {
        if (v > limit->max * 100)
            v = limit->max * 100;
        else if (v < -limit->min * 100)
            v = -limit->min * 100;
    } else {
        v = clamp_raw(v);
    }
    return v;
}

template <bool IN_RUN>
int32_t get_channel(unsigned ch, unsigned flags)
{
    if (Model.ppmin_mode == PPM_IN_TRAIN1 && trainer_switch_on()) {
        const int k = ppm_map_find(static_cast<int>(ch));
        if (k >= 0) {
            if (ppmSync)
                return ppmChannels[k];
            // The last output is held; a virtual channel has none and
            // shows its own value.
            if (ch < static_cast<unsigned>(NUM_OUT_CHANNELS))
                return Channels[ch];
        }
    }
    const Limit *limit = ch < static_cast<unsigned>(NUM_OUT_CHANNELS) ? &Model.limits[ch] : nullptr;
    return apply_limits<IN_RUN>(ch, limit, raw, Channels, flags);
}

// The swash mixer's servo cycnum (1..3; any other the third) of the three.
int32_t cyclic_servo(unsigned cycnum, int32_t first, int32_t second, int32_t third)
{
    return cycnum == 1 ? first : cycnum == 2 ? second : third;
}

int32_t inverted_if(int32_t v, bool invert)
{
    return invert ? -v : v;
}
}  // namespace

void mixer_tone(unsigned frequency)
{
    const unsigned volume = Transmitter.volume * 10;
    if (MIXER_ToneObserver)
        MIXER_ToneObserver(frequency, volume, TONE_MSEC);
    SOUND_SetFrequency(frequency, volume);
    SOUND_StartWithoutVibrating(TONE_MSEC, nullptr);
}

unsigned mixer_active_trim(unsigned t)
{
    return trim_index(Model.trims[t], raw);
}

void MIXER_Init()
{
    ClockAtomic atomic;
    for (volatile int32_t &c : Channels)
        c = 0;
    memset(raw, 0, sizeof(raw));
    memset(curve_memo, 0, sizeof(curve_memo));
}

void MIXER_UpdateRawInputs()
{
    const bool by_stick = Model.ppmin_mode == PPM_IN_TRAIN2;
    for (int i = 1; i <= NUM_INPUTS; i++) {
        if (by_stick && trainer_switch_on()) {
            const int k = ppm_map_find(i);
            if (k >= 0) {
                if (ppmSync)  // without a valid frame the last value stays
                    raw[i] = ppmChannels[k];
                continue;
            }
        }
        raw[i] = CHAN_ReadInput(MIXER_MapChannel(i));
    }
    if (Model.ppmin_mode == PPM_IN_SOURCE && ppmSync) {
        const unsigned n = Model.ppmin_num_channels;
        for (unsigned k = 0; k < n && k < static_cast<unsigned>(MAX_PPM_IN_CHANNELS); k++)
            raw[INP_PPM1 + k] = ppmChannels[k];
    }
}

void MIXER_CalcChannels()
{
    MIXER_UpdateRawInputs();
    build_trim_table();
    eval_mixers<true>(raw);
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) {
        const unsigned t = Model.templates[i];
        if (t >= MIXERTEMPLATE_CYC1 && t <= MIXERTEMPLATE_CYC3)
            raw[INP_CH1 + i] = MIXER_CreateCyclicOutput(raw, t - MIXERTEMPLATE_CYC1 + 1);
    }
    for (int i = 0; i < NUM_OUT_CHANNELS; i++)
        Channels[i] = get_channel<true>(i, APPLY_ALL);
}

void MIXER_EvalMixers(int32_t *values)
{
    eval_mixers<false>(values);
}

void MIXER_ApplyMixer(Mixer *mixer, int32_t *values, const int32_t *orig)
{
    const unsigned n = mixer->src & 0x7F;
    if (line_valid(*mixer, n))
        apply_line<false>(mixer, n, values, orig);
}

int32_t MIXER_CreateCyclicOutput(const int32_t *values, unsigned cycnum)
{
    if (Model.swash_type == SWASH_TYPE_NONE)
        return cycnum >= 1 && cycnum <= 3 ? values[INP_VIRT1 - 1 + cycnum] : 0;
    const int32_t aileron = inverted_if(values[INP_VIRT1], Model.swash_inv & 0x02);
    const int32_t elevator = inverted_if(values[INP_VIRT1 + 1], Model.swash_inv & 0x01);
    const int32_t collective = inverted_if(values[INP_VIRT1 + 2], Model.swash_inv & 0x04);
    const int32_t A = Model.ail_mix * aileron / 100;
    const int32_t E = Model.ele_mix * elevator / 100;
    const int32_t C = Model.col_mix * collective / 100;
    switch (Model.swash_type) {
        case SWASH_TYPE_120: return cyclic_servo(cycnum, C - E, C + A + E / 2, C - A + E / 2);
        case SWASH_TYPE_120X: return cyclic_servo(cycnum, C - A, C + E + A / 2, C - E + A / 2);
        case SWASH_TYPE_140: return cyclic_servo(cycnum, C - E, C + A + E, C - A + E);
        case SWASH_TYPE_90: return cyclic_servo(cycnum, C - E, C + A, C - A);
        default:  // unknown type: the inputs after inversion, unscaled
            return cyclic_servo(cycnum, aileron, elevator, collective);
    }
}

int32_t MIXER_GetChannel(unsigned channel, unsigned flags)
{
    return get_channel<false>(channel, flags);
}

int32_t MIXER_ApplyLimits(unsigned channel, const Limit *limit, const int32_t *values, const volatile int32_t *previous,
                          unsigned flags)
{
    return apply_limits<false>(channel, limit, values, previous, flags);
}

const int32_t *MIXER_GetInputs()
{
    return raw;
}

int32_t MIXER_GetSourceVal(unsigned src, unsigned flags)
{
    if (src > static_cast<unsigned>(NUM_SOURCES))
        return 0;
    if (src < INP_CH1 || src >= INP_PPM1)
        return raw[src];
    return MIXER_GetChannel(src - INP_CH1, flags);
}

int MIXER_SourceAsBoolean(unsigned src)
{
    const unsigned n = src & 0x7F;
    if (n == INP_NONE)
        return 0;
    int32_t v = MIXER_GetSourceVal(n, APPLY_SAFETY);
    if (src & SRC_INV)
        v = -v;
    return v + 10000 > 1000;
}

int MIXER_GetCachedInputs(int32_t *values, unsigned threshold)
{
    int changed = 0;
    for (int i = 1; i <= NUM_INPUTS; i++) {
        const int32_t diff = raw[i] - values[i];
        const unsigned moved = diff < 0 ? -static_cast<unsigned>(diff) : static_cast<unsigned>(diff);
        if (moved > threshold) {
            values[i] = raw[i];
            changed = 1;
        }
    }
    return changed;
}

int8_t MIXER_GetTrim(unsigned trim)
{
    return trim < static_cast<unsigned>(NUM_TRIMS) ? trim_selected(Model.trims[trim], raw) : 0;
}

int32_t MIXER_GetTrimValue(unsigned trim)
{
    return trim < static_cast<unsigned>(NUM_TRIMS) ? trim_offset(trim, raw) : 0;
}

int MIXER_SourceHasTrim(unsigned src)
{
    return find_trim(src) >= 0;
}

// ---- Mix lines, limits, templates ------------------------------------------------

namespace {
bool line_used(const Mixer &m)
{
    return (m.src & 0x7F) != INP_NONE;
}

// Channels without a template or with a cyclic template keep no mix lines;
// nor does a line whose destination does not exist.
bool line_kept(const Mixer &m)
{
    if (!line_used(m) || m.dest >= NUM_CHANNELS)
        return false;
    const unsigned t = Model.templates[m.dest];
    return t != MIXERTEMPLATE_NONE && (t < MIXERTEMPLATE_CYC1 || t > MIXERTEMPLATE_CYC3);
}

// Removes unkept lines, moving the rest up; returns the number kept.
unsigned compact_mixers()
{
    unsigned kept = 0;
    for (unsigned i = 0; i < NUM_MIXERS; i++)
        if (line_kept(Model.mixers[i]))
            Model.mixers[kept++] = Model.mixers[i];
    memset(&Model.mixers[kept], 0, (NUM_MIXERS - kept) * sizeof(Mixer));
    return kept;
}

// Orders the first count lines by destination, keeping their order within
// each destination (stable insertion sort: at most 104 lines).
void regroup_mixers(unsigned count)
{
    for (unsigned i = 1; i < count; i++) {
        const Mixer m = Model.mixers[i];
        unsigned j = i;
        for (; j > 0 && Model.mixers[j - 1].dest > m.dest; j--)
            Model.mixers[j] = Model.mixers[j - 1];
        Model.mixers[j] = m;
    }
}
}  // namespace

unsigned MIXER_GetMixers(unsigned dest, Mixer *out, unsigned max)
{
    ClockAtomic atomic;
    unsigned n = 0;
    for (const Mixer &m : Model.mixers) {
        if (n >= max)
            break;
        if (line_used(m) && m.dest == dest)
            out[n++] = m;
    }
    return n;
}

bool MIXER_LineKept(const Mixer *line)
{
    return line_kept(*line);
}

namespace {
// The channels and virtual channels (bit = destination) that have lines.
uint32_t destinations_with_lines()
{
    uint32_t mask = 0;
    for (const Mixer &m : Model.mixers)
        if (line_used(m) && m.dest < NUM_CHANNELS)
            mask |= 1u << m.dest;
    return mask;
}
}  // namespace

unsigned MIXER_SetMixers(const Mixer *lines, unsigned count)
{
    ClockAtomic atomic;
    if (count > 0) {
        const unsigned dest = lines[0].dest;
        unsigned others = 0;
        for (const Mixer &m : Model.mixers)
            if (line_used(m) && m.dest != dest)
                others++;
        if (others + count > static_cast<unsigned>(NUM_MIXERS))
            return 0;
        for (Mixer &m : Model.mixers)
            if (m.dest == dest)
                m.src = INP_NONE;
    }
    unsigned i = compact_mixers();
    for (unsigned k = 0; k < count && i < static_cast<unsigned>(NUM_MIXERS); k++) {
        Mixer m = lines[k];
        if (!line_used(m) && m.curve.type == CURVE_FIXED)
            m.src = (m.src & SRC_INV) | INP_AILERON;  // a fixed value needs no input but must stay
        if (!line_used(m))
            continue;
        if (m.dest < NUM_CHANNELS && Model.templates[m.dest] != MIXERTEMPLATE_COMPLEX)
            m.usetrim = 1;
        Model.mixers[i++] = m;
    }
    regroup_mixers(i);
    // A channel left without lines (its last line removed, or moved away by
    // a new channel order) reads from now on what it reads after a restart,
    // not the last value that lines gave it.
    const uint32_t with_lines = destinations_with_lines();
    for (unsigned d = 0; d < static_cast<unsigned>(NUM_CHANNELS); d++) {
        const unsigned t = Model.templates[d];
        const bool cyclic = t >= MIXERTEMPLATE_CYC1 && t <= MIXERTEMPLATE_CYC3;  // computed by every run
        if (!(with_lines & 1u << d) && !cyclic)
            raw[INP_CH1 + d] = 0;
    }
    return 1;
}

void MIXER_InitMixer(Mixer *mixer, unsigned channel)
{
    mixer->src = static_cast<uint8_t>(channel + 1);
    mixer->dest = static_cast<uint8_t>(channel);
    mixer->scalar = 100;
    mixer->offset = 0;
    mixer->sw = 0;
    mixer->curve.type = CURVE_EXPO;  // expo with both rates 0 passes the value through
    memset(mixer->curve.points, 0, sizeof(mixer->curve.points));
}

void MIXER_GetLimit(unsigned channel, Limit *out)
{
    ClockAtomic atomic;
    if (channel < static_cast<unsigned>(NUM_OUT_CHANNELS))
        *out = Model.limits[channel];
    else
        memset(out, 0, sizeof(*out));
}

void MIXER_SetLimit(unsigned channel, const Limit *limit)
{
    ClockAtomic atomic;
    if (channel < static_cast<unsigned>(NUM_OUT_CHANNELS))
        Model.limits[channel] = *limit;
}

unsigned MIXER_GetTemplate(unsigned channel)
{
    return channel < static_cast<unsigned>(NUM_CHANNELS) ? Model.templates[channel] : 0u;
}

void MIXER_SetTemplate(unsigned channel, unsigned tmpl)
{
    ClockAtomic atomic;
    if (channel < static_cast<unsigned>(NUM_CHANNELS))
        Model.templates[channel] = static_cast<uint8_t>(tmpl);
}

Mixer *MIXER_GetAllMixers()
{
    return Model.mixers;
}

Trim *MIXER_GetAllTrims()
{
    return Model.trims;
}

const char *MIXER_TemplateName(unsigned tmpl)
{
    return _tr(tmpl < MIXERTEMPLATE_LAST ? TEMPLATE_DISPLAY_NAMES[tmpl] : "Unknown");
}

const char *MIXER_SwashType(unsigned type)
{
    if (type == SWASH_TYPE_NONE)
        return _tr(SWASH_NAMES[SWASH_TYPE_NONE]);
    return type < SWASH_TYPE_LAST ? SWASH_NAMES[type] : "";
}

void MIXER_SetDefaultLimit(Limit *limit)
{
    limit->max = 150;
    limit->min = 150;
    limit->scalar = 100;
    limit->scalar_neg = 0;
}

// The model record: everything kept for the one loaded model.  The record is
// hashed byte for byte to detect changes, so it holds no pointers, is
// zero-filled before defaults are set and its layout is pinned below.
#pragma once

// Laid out by hand, field comments aligned with the record's layout: the
// formatter leaves this file alone.
// clang-format off

#include <array>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <cstdint>

// ---- Source numbers (one byte, bit 7 = inverted) ---------------------------
constexpr int NUM_STICKS = 4;
constexpr int NUM_SWITCHES = 15;
// The switches follow the sticks in the numbering, so inputs take source numbers 1-19 and the 15
// switches are 5-19.
constexpr int NUM_INPUTS = NUM_STICKS + NUM_SWITCHES;  // 19
constexpr int NUM_OUT_CHANNELS = 16;
constexpr int NUM_VIRT_CHANNELS = 10;
constexpr int NUM_CHANNELS = NUM_OUT_CHANNELS + NUM_VIRT_CHANNELS;  // 26
constexpr int MAX_PPM_IN_CHANNELS = 8;
constexpr int NUM_SOURCES = NUM_INPUTS + NUM_CHANNELS + MAX_PPM_IN_CHANNELS;  // 53; numbers 0..53
constexpr int NUM_TX_BUTTONS = 18;
constexpr int INP_NONE = 0;
constexpr int INP_AILERON = 1, INP_ELEVATOR = 2, INP_THROTTLE = 3, INP_RUDDER = 4;
constexpr int INP_SWITCH_FIRST = 5, INP_SWITCH_LAST = 19;
// The blocks follow each other without gaps: 20 is NUM_INPUTS + 1, 36 is 20 + 16, 46 is 36 + 10,
// and the eighth PPM channel is 53. These are literals, so a changed count above must be carried
// into them by hand.
constexpr int INP_CH1 = 20, INP_VIRT1 = 36, INP_PPM1 = 46;
// The number itself keeps the low seven bits, which works while NUM_SOURCES stays below 128. For
// example 0x85 is source 5 inverted, so the bit has to be masked off before a source byte serves
// as an index.
constexpr uint8_t SRC_INV = 0x80;

// ---- Capacities --------------------------------------------------------------
constexpr int NUM_MIXERS = 104;
constexpr int NUM_TRIMS = 10;
constexpr int NUM_TRIM_ELEMS = 6;
constexpr int MAX_POINTS = 13;
constexpr int NUM_TIMERS = 4;
constexpr int TELEM_NUM_ALARMS = 6;
constexpr int NUM_PROTO_OPTS = 8;
constexpr int NUM_ELEMS = 27;
constexpr int NUM_QUICKPAGES = 4;
constexpr int DLOG_NUM_ITEMS = 119;
// Adding 7 before the division rounds up: 119 items at one bit each fill 14 bytes and 7 bits of a
// fifteenth.
constexpr int DLOG_SOURCE_BYTES = (DLOG_NUM_ITEMS + 7) / 8;  // 15
constexpr int VIRT_NAME_LEN = 10;
constexpr int MODEL_NAME_LEN = 24;

// ---- Enumerations (names are those of the model file) ---------------------------
enum ModelType : uint32_t { MODELTYPE_HELI, MODELTYPE_PLANE, MODELTYPE_MULTI, MODELTYPE_LAST };
enum TxPower : uint32_t {
    TXPOWER_100uW, TXPOWER_300uW, TXPOWER_1mW, TXPOWER_3mW,
    TXPOWER_10mW, TXPOWER_30mW, TXPOWER_100mW, TXPOWER_150mW, TXPOWER_LAST
};
enum SwashType : uint32_t { SWASH_TYPE_NONE, SWASH_TYPE_120, SWASH_TYPE_120X, SWASH_TYPE_140, SWASH_TYPE_90, SWASH_TYPE_LAST };
enum MixerMode : uint32_t { MIXER_ADVANCED, MIXER_STANDARD };
enum MuxType : uint8_t { MUX_REPLACE, MUX_MULTIPLY, MUX_ADD, MUX_MAX, MUX_MIN, MUX_DELAY, MUX_BEEP, MUX_LAST };
enum TemplateType : uint8_t {
    MIXERTEMPLATE_NONE, MIXERTEMPLATE_SIMPLE, MIXERTEMPLATE_EXPO_DR, MIXERTEMPLATE_COMPLEX,
    MIXERTEMPLATE_CYC1, MIXERTEMPLATE_CYC2, MIXERTEMPLATE_CYC3, MIXERTEMPLATE_LAST
};
// The four values exactly fill the 2-bit Model::ppmin_mode, so a fifth mode would need a wider
// field.
enum PPMinMode : uint8_t { PPM_IN_OFF, PPM_IN_TRAIN1, PPM_IN_TRAIN2, PPM_IN_SOURCE };
enum TimerType : uint32_t {
    TIMER_STOPWATCH, TIMER_STOPWATCH_PROP, TIMER_COUNTDOWN, TIMER_COUNTDOWN_PROP, TIMER_PERMANENT, TIMER_LAST
};
enum SafetyValue : uint8_t { SAFE_NONE, SAFE_MIN, SAFE_ZERO, SAFE_MAX, SAFE_LAST };
enum CurveType : uint8_t {
    CURVE_NONE, CURVE_FIXED, CURVE_MIN_MAX, CURVE_ZERO_MAX, CURVE_GT_ZERO, CURVE_LT_ZERO, CURVE_ABSVAL,
    CURVE_EXPO, CURVE_DEADBAND, CURVE_3POINT, CURVE_5POINT, CURVE_7POINT, CURVE_9POINT,
    CURVE_11POINT, CURVE_13POINT, CURVE_LAST
};
enum LayoutElemType : uint8_t {
    ELEM_SMALLBOX, ELEM_BIGBOX, ELEM_TOGGLE, ELEM_BAR, ELEM_VTRIM, ELEM_HTRIM,
    ELEM_MODELICO, ELEM_BATTERY, ELEM_TXPOWER, ELEM_LAST
};

// The name tables are indexed by enum value, so their entries must stay in enum order. The
// assertions below compare lengths only: they catch a missing name, but not two that are swapped.
inline constexpr const char *MODELTYPE_NAMES[] = {"heli", "plane", "multi"};
inline constexpr const char *TXPOWER_NAMES[] = {"100uW", "300uW", "1mW", "3mW", "10mW", "30mW", "100mW", "150mW"};
inline constexpr const char *SWASH_NAMES[] = {"None", "120", "120X", "140", "90"};
inline constexpr const char *MIXERMODE_NAMES[] = {"Advanced", "Standard"};
inline constexpr const char *MUXTYPE_NAMES[] = {"replace", "multiply", "add", "max", "min", "delay", "beep"};
inline constexpr const char *TEMPLATE_NAMES[] = {"none", "simple", "expo_dr", "complex", "cyclic1", "cyclic2", "cyclic3"};
// These strings differ from the enumerators: PPM_IN_TRAIN1 is "channel", PPM_IN_TRAIN2 is "stick"
// and PPM_IN_SOURCE is "extend".
inline constexpr const char *PPMIN_MODE_NAMES[] = {"none", "channel", "stick", "extend"};
inline constexpr const char *TIMER_TYPE_NAMES[] = {"stopwatch", "stop-prop", "countdown", "cntdn-prop", "permanent"};
inline constexpr const char *SAFETY_NAMES[] = {"none", "min", "zero", "max"};
inline constexpr const char *CURVE_TYPE_NAMES[] = {
    "none", "fixed", "min/max", "zero/max", "greater-than-0", "less-than-0", "absval", "expo",
    "deadband", "3point", "5point", "7point", "9point", "11point", "13point"};
// Indexed by CurveType, this gives how many entries of Curve::points a type has. CURVE_EXPO (7)
// has 2 and CURVE_13POINT (14) has 13, which is MAX_POINTS; a larger count here would run past the
// array.
inline constexpr uint8_t CURVE_POINT_COUNTS[] = {0, 0, 1, 1, 1, 1, 1, 2, 2, 3, 5, 7, 9, 11, 13};
static_assert(std::size(MODELTYPE_NAMES) == MODELTYPE_LAST);
// MixerMode and PPMinMode have no closing _LAST value, so their tables are checked against the
// final enumerator plus one. A mode added at the end must also be put into the assertion.
static_assert(std::size(MIXERMODE_NAMES) == MIXER_STANDARD + 1);
static_assert(std::size(PPMIN_MODE_NAMES) == PPM_IN_SOURCE + 1);
static_assert(std::size(TXPOWER_NAMES) == TXPOWER_LAST);
static_assert(std::size(SWASH_NAMES) == SWASH_TYPE_LAST);
static_assert(std::size(MUXTYPE_NAMES) == MUX_LAST);
static_assert(std::size(TEMPLATE_NAMES) == MIXERTEMPLATE_LAST);
static_assert(std::size(TIMER_TYPE_NAMES) == TIMER_LAST);
static_assert(std::size(SAFETY_NAMES) == SAFE_LAST);
static_assert(std::size(CURVE_TYPE_NAMES) == CURVE_LAST);
static_assert(std::size(CURVE_POINT_COUNTS) == CURVE_LAST);

// ---- Parts of the model record ------------------------------------------------
struct Curve {
    uint32_t type : 7;  // CurveType
    uint32_t smooth : 1;
    // Without this filler the points would start right after the first byte, at offset 1, instead
    // of at offset 4 as pinned below.
    uint32_t : 24;  // the rest of the first word
    int8_t points[MAX_POINTS];
};

struct Mixer {
    Curve curve;
    uint8_t src;  // source byte; 0 = line unused
    // This counts from 0, whereas source numbers start at 1 with the inputs. Adding INP_CH1
    // converts it: dest 0 is source 20 and dest 16, the first virtual channel, is source 36.
    uint8_t dest; // 0-15 output channels, 16-25 virtual channels
    uint8_t sw;   // switch byte; 0 = always on
    int8_t scalar;
    int8_t offset;
    // Four bits hold values up to 15, enough for the seven mux types; this field and usetrim share
    // one byte.
    uint8_t muxtype : 4;  // MuxType
    uint8_t usetrim : 1;
    uint8_t beep_lock;  // run-time latch of the beep mux; never stored
};

constexpr uint8_t CH_REVERSE = 0x01;
constexpr uint8_t CH_FAILSAFE_EN = 0x02;

struct Limit {
    uint8_t flags;  // CH_REVERSE, CH_FAILSAFE_EN
    uint8_t safetysw;
    int16_t safetyval;  // percent
    // Both end points are unsigned because the default of 150 does not fit an int8_t. A min of 150
    // stands for -150 percent.
    uint8_t max;        // percent
    uint8_t min;        // percent, as a magnitude
    uint8_t scalar;
    uint8_t scalar_neg;  // 0 = use scalar
    int8_t failsafe;
    uint8_t speed;    // 0 = unlimited
    // A value of 25 means 2.5 percent.
    int16_t subtrim;  // tenths of a percent
};

// Made of single bytes only, so it needs no alignment and packs to 11 bytes. The ten trims run
// from offset 328 to 438, and two bytes of padding bring the mixers to 440.
struct Trim {
    uint8_t src;
    uint8_t pos;  // button id stepping up
    uint8_t neg;  // button id stepping down
    uint8_t step;
    uint8_t sw;
    int8_t value[NUM_TRIM_ELEMS];
};

struct Timer {
    uint8_t src;
    uint8_t resetsrc;
    uint16_t timer;  // seconds
    int32_t val;     // permanent timer value, ms
    uint32_t type;   // TimerType
};

// The three bit-fields use 22 bits and so end in the third byte, which lets src take the fourth
// byte of the same word. Nine bits limit x and y to 0-511.
struct LayoutElement {
    uint32_t x : 9;
    uint32_t y : 9;
    uint32_t type : 4;  // LayoutElemType
    uint8_t src;
    uint8_t extra[3];
};

struct ModelLayout {
    LayoutElement elem[NUM_ELEMS];
    uint8_t quickpage[NUM_QUICKPAGES];
};

struct DatalogConfig {
    uint8_t sw;
    uint8_t rate;  // index into 1, 5, 10, 30, 60 s
    uint8_t source[DLOG_SOURCE_BYTES];
};

struct Model {
    uint32_t fixed_id;
    uint32_t type;  // ModelType
    uint32_t protocol;
    int16_t proto_opts[NUM_PROTO_OPTS];
    uint8_t num_channels;
    uint8_t ppmin_num_channels : 6;
    uint8_t ppmin_mode : 2;  // PPMinMode
    uint16_t ppmin_centerpw;
    uint16_t ppmin_deltapw;
    uint8_t ppmin_sw;
    uint32_t tx_power;   // TxPower
    uint32_t swash_type; // SwashType
    uint8_t swash_inv;
    uint8_t ail_mix;
    uint8_t ele_mix;
    uint8_t col_mix;
    char name[MODEL_NAME_LEN];
    char icon[MODEL_NAME_LEN];
    char virtname[NUM_VIRT_CHANNELS][VIRT_NAME_LEN];
    uint8_t templates[NUM_CHANNELS];
    // Indexed directly by source number with the inversion bit removed; the extra entry is for
    // INP_NONE, giving indices 0-53.
    uint8_t safety[NUM_SOURCES + 1];
    uint8_t telem_alarm_src[TELEM_NUM_ALARMS];
    int32_t telem_alarm_value[TELEM_NUM_ALARMS];
    uint8_t telem_alarm_above;
    uint32_t mixer_mode;  // MixerMode
    int8_t ppmin_map[MAX_PPM_IN_CHANNELS];
    uint32_t permanent_timer;
    Trim trims[NUM_TRIMS];
    Mixer mixers[NUM_MIXERS];
    Limit limits[NUM_OUT_CHANNELS];
    Timer timers[NUM_TIMERS];
    ModelLayout layout;
    DatalogConfig datalog;
    int32_t ground_level;
};

// Layouts that files and checksums depend on.
static_assert(sizeof(Curve) == 20);
static_assert(sizeof(Mixer) == 28);
static_assert(sizeof(Limit) == 12);
static_assert(sizeof(Trim) == 11);
static_assert(sizeof(Timer) == 12);
static_assert(sizeof(LayoutElement) == 8);
static_assert(offsetof(LayoutElement, src) == 3);
static_assert(sizeof(DatalogConfig) == 17);
// The total includes padding, such as the three bytes between the end of datalog at 3829 and
// ground_level at 3832. Padding is hashed too, so it has to hold the same bytes each time, which
// is why the record is zero-filled as a whole.
static_assert(sizeof(Model) == 3836);
static_assert(offsetof(struct Model, name) == 48);
static_assert(offsetof(struct Model, trims) == 328);
static_assert(offsetof(struct Model, mixers) == 440);
static_assert(offsetof(struct Model, limits) == 3352);
static_assert(offsetof(struct Model, layout) == 3592);
static_assert(offsetof(struct Model, ground_level) == 3832);
static_assert(offsetof(Curve, points) == 4);
static_assert(std::is_trivially_copyable_v<Model>);

// The object has the same name as its type and hides it from here on, so later code must write
// "struct Model" when it means the type.
extern struct Model Model;

// Resets the record before a file is read: all of it (full) or only the mix
// lines, templates, trims and swash type (before a template is applied).
void clear_model(bool full);
// clang-format on

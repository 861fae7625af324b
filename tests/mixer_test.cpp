// The mixer engine: mix lines and mux types, trims, the swash mixer, the
// limit stages, trainer inputs, the list operations, and the exclusion that
// keeps a run from seeing a half-replaced list.
#include <gtest/gtest.h>

#include <time.h>

#include <cstring>
#include <vector>

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "config/hardware.h"
#include "config/tx.h"
#include "emu/host.h"

namespace {
// Builds one mix line; `src` comes first and `dest` second, the reverse of the pairs that `list()`
// returns. Scalar and offset are narrowed to `int8_t`, so only -128..127 survive. A source of 0
// makes an empty line.
Mixer line(unsigned src, unsigned dest, unsigned curve = CURVE_NONE, int scalar = 100, int offset = 0,
           unsigned mux = MUX_REPLACE, unsigned sw = 0)
{
    Mixer m;
    // Curve points, smoothing and the trim flag start at zero, so a test sets only the fields it
    // is about.
    memset(&m, 0, sizeof(m));
    m.src = static_cast<uint8_t>(src);
    m.dest = static_cast<uint8_t>(dest);
    m.curve.type = curve;
    m.scalar = static_cast<int8_t>(scalar);
    m.offset = static_cast<int8_t>(offset);
    m.muxtype = mux;
    m.sw = static_cast<uint8_t>(sw);
    return m;
}

// Stick position 0..10 for a value -10000..10000 in steps of 2000.
int32_t stick_pos(int32_t value)
{
    // -10000 gives 0, 0 gives 5 and 4000 gives 14000 / 2000 = 7. The division drops remainders, so
    // only multiples of 2000 read back exactly.
    return (value + 10000) / 2000;
}

// Frequencies passed to the tone observer, in order; `SetUp` empties it for each test.
std::vector<unsigned> tones;
void record_tone(unsigned frequency, unsigned, unsigned)
{
    tones.push_back(frequency);
}

// Gives each test a cleared model, centred sticks, switches at 0 and no trainer signal. Tests then
// edit `Model` and `emu` directly and call `run()`, which evaluates the mixer once.
class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Many tests expect exact values after a counted number of runs, so no run may happen
        // except those a test asks for.
        CLOCK_SetMode(ClockMode::Virtual);
        VCLOCK_Reset();
        clear_model(true);
        memset(&Transmitter, 0, sizeof(Transmitter));
        Transmitter.mode = 1;
        Transmitter.volume = 7;
        CHAN_SetSwitchCfg("");
        memset(emu.switches, 0, sizeof(emu.switches));
        // Position 5 reads as 0, the centre.
        for (int32_t &s : emu.sticks)
            s = 5;
        ppmSync = 0;
        for (volatile int32_t &p : ppmChannels)
            p = 0;
        // The mixer carries values from run to run, so it is initialised after the model and
        // inputs are reset. The tone list is emptied and the observer set only after that.
        MIXER_Init();
        tones.clear();
        MIXER_ToneObserver = record_tone;
    }
    void TearDown() override
    {
        MIXER_ToneObserver = nullptr;
        ppmSync = 0;
        clear_model(true);
        MIXER_Init();
    }
    // Inputs count from 1 and `emu.sticks` from 0. The direct mapping fits stick mode 1, which
    // `SetUp` selects; the mode 2 part of the trim test writes `emu.sticks` itself.
    static void set_stick(int input, int32_t value) { emu.sticks[input - 1] = stick_pos(value); }
    // For a channel source this is the mix value before the limit stages, which can differ from
    // `Channels`.
    static int32_t raw(unsigned src) { return MIXER_GetInputs()[src]; }
    static int32_t run()
    {
        MIXER_CalcChannels();
        return Channels[0];
    }
};

TEST_F(MixerTest, ScalarAndOffset)
{
    // Percentages scale to 100 units each: 10000 * 50 / 100 + 10 * 100 = 6000. Inverting the
    // source turns -4000 into 4000 but leaves the offset alone: 2000 + 1000 = 3000.
    Model.mixers[0] = line(INP_AILERON, 0, CURVE_NONE, 50, 10);
    set_stick(INP_AILERON, 10000);
    EXPECT_EQ(run(), 6000);
    set_stick(INP_AILERON, -4000);
    EXPECT_EQ(run(), -1000);
    Model.mixers[0].src = SRC_INV | INP_AILERON;  // inverted source
    EXPECT_EQ(run(), 3000);
}

TEST_F(MixerTest, ReplaceAndAddFollowLineOrder)
{
    set_stick(INP_AILERON, 4000);
    set_stick(INP_RUDDER, 2000);
    Model.mixers[0] = line(INP_AILERON, 0);
    Model.mixers[1] = line(INP_RUDDER, 0, CURVE_NONE, 100, 0, MUX_ADD);
    EXPECT_EQ(run(), 6000);
    // The add line now starts from the 6000 left by the previous run and makes 8000, which the
    // replace line then discards.
    Model.mixers[0] = line(INP_RUDDER, 0, CURVE_NONE, 100, 0, MUX_ADD);
    Model.mixers[1] = line(INP_AILERON, 0);
    EXPECT_EQ(run(), 4000);  // the replace line overwrites the sum
}

TEST_F(MixerTest, MuxTypesCombineWithTheDestination)
{
    // `d` is the value already in the channel, `v` the line's own. Multiply treats 10000 as 1:
    // 5000 * -5000 / 10000 = -2500. Sums are held in the signed 16-bit range, so 38000 becomes
    // 32767.
    struct {
        unsigned mux;
        int32_t d, v, want;
    } const cases[] = {
        {MUX_REPLACE, 5000, -5000, -5000}, {MUX_MULTIPLY, 5000, -5000, -2500},
        {MUX_ADD, 5000, -3000, 2000},      {MUX_MAX, 5000, -5000, 5000},
        {MUX_MIN, 5000, -5000, -5000},     {MUX_ADD, 30000, 8000, 32767},
        {MUX_ADD, -30000, -8000, -32768},  {9, 5000, 1200, 1200},  // unnamed types replace
    };
    for (const auto &c : cases) {
        // A fresh array for each case keeps the result of one mux type from becoming the input of
        // the next.
        int32_t values[NUM_SOURCES + 1] = {};
        values[INP_CH1 + 3] = c.d;
        values[INP_ELEVATOR] = c.v;
        Mixer m = line(INP_ELEVATOR, 3, CURVE_NONE, 100, 0, c.mux);
        MIXER_ApplyMixer(&m, values, nullptr);
        EXPECT_EQ(values[INP_CH1 + 3], c.want) << "mux " << c.mux;
    }
}

TEST_F(MixerTest, LinesWithTheLargestStoredValuesStayBounded)
{
    // Expo rates past 100 % (stored up to 127), the extreme scalars and
    // offsets and a multiplying line: the results equal those of rates of
    // 100 % and stay in range (the sanitizer build checks every step).
    auto lines = [](int rate) {
        // With both sticks centred the curves give 0 and only the offsets remain: 12700 and
        // -12800. Multiplied they make -16256, which the output limit brings back to the -15000
        // checked below.
        Model.mixers[0] = line(INP_AILERON, 0, CURVE_EXPO, -128, 127);
        Model.mixers[0].curve.points[0] = static_cast<int8_t>(rate);
        Model.mixers[0].curve.points[1] = static_cast<int8_t>(-rate);
        Model.mixers[1] = line(INP_ELEVATOR, 0, CURVE_EXPO, 127, -128, MUX_MULTIPLY);
        Model.mixers[1].curve.points[0] = static_cast<int8_t>(-rate);
        Model.mixers[1].curve.points[1] = static_cast<int8_t>(rate);
    };
    for (int pos = 0; pos <= 10; pos++) {
        SCOPED_TRACE(pos);
        // The sticks move in opposite directions, so positive and negative halves of both curves
        // are met in combination.
        emu.sticks[INP_AILERON - 1] = pos;
        emu.sticks[INP_ELEVATOR - 1] = 10 - pos;
        lines(100);
        // Both rates start from a freshly initialised mixer, so nothing carried over from the
        // other run can make them agree.
        MIXER_Init();
        const int32_t want = run();
        lines(127);
        MIXER_Init();
        EXPECT_EQ(run(), want);
        EXPECT_LE(want, 15000);
        EXPECT_GE(want, -15000);
    }
}

TEST_F(MixerTest, SwitchedLineFollowsItsSwitch)
{
    // GEAR0 with the inversion bit: active only while GEAR0 reads negative.
    Model.mixers[0] = line(INP_AILERON, 0, CURVE_FIXED, 50);
    // Source 7 is GEAR0. While its switch is inactive this replace line is skipped and the 5000 of
    // the line before it stays.
    Model.mixers[1] = line(INP_AILERON, 0, CURVE_FIXED, 20, 0, MUX_REPLACE, SRC_INV | 7);
    emu.switches[SW_GEAR] = 0;  // GEAR0 on
    EXPECT_EQ(run(), 5000);
    emu.switches[SW_GEAR] = 1;  // GEAR1 on, GEAR0 negative
    EXPECT_EQ(run(), 2000);
}

TEST_F(MixerTest, DelayMovesTenPerRunAtFullRate)
{
    Model.mixers[0] = line(INP_AILERON, 0);
    // The line before supplies the target and this one limits the approach to it. The fixed value
    // sets the step, which fits 100000 / v: 10 for 10000, 1000 for 100.
    Model.mixers[1] = line(INP_AILERON, 0, CURVE_FIXED, 100, 0, MUX_DELAY);  // v = 10000
    set_stick(INP_AILERON, 0);
    // Settles the channel at 0, the starting point for the steps counted below.
    run();
    set_stick(INP_AILERON, 10000);
    for (int i = 1; i <= 5; i++)
        EXPECT_EQ(run(), 10 * i);
    // At 1 % the step is 1000 per run; a small difference is taken at once.
    Model.mixers[1].scalar = 1;
    // The five slow runs ended at 50, hence 50 + 1000. After 2050 the target 2000 is only 50 away,
    // less than a step, so it is reached exactly.
    EXPECT_EQ(run(), 1050);
    EXPECT_EQ(run(), 2050);
    set_stick(INP_AILERON, 2000);
    EXPECT_EQ(run(), 2000);
}

TEST_F(MixerTest, BeepSoundsOnceUntilTheLatchClears)
{
    Model.mixers[0] = line(INP_AILERON, 0);
    // The beep line only compares the channel with its level; the value from the line before
    // passes through unchanged. It must come second to see this run's value.
    Model.mixers[1] = line(INP_AILERON, 0, CURVE_FIXED, 60, 0, MUX_BEEP);  // level 6000
    set_stick(INP_AILERON, 6000);                                          // d == v: beep
    EXPECT_EQ(run(), 6000);
    EXPECT_EQ(tones, std::vector<unsigned>{3951});
    run();
    run();
    EXPECT_EQ(tones.size(), 1u) << "the latch holds while the value stays near the level";
    set_stick(INP_AILERON, 8000);  // away: the latch clears, no crossing
    run();
    EXPECT_EQ(tones.size(), 1u);
    set_stick(INP_AILERON, 4000);  // crossed from 8000 down past 6000
    EXPECT_EQ(run(), 4000);
    EXPECT_EQ(tones.size(), 2u);
    // 4000 to 2000 stays below 6000 on both sides, so the level is not crossed and no tone
    // follows.
    set_stick(INP_AILERON, 2000);
    run();
    EXPECT_EQ(tones.size(), 2u);
}

TEST_F(MixerTest, AddLineGrowsRunAfterRunUntilTheClamp)
{
    // With no replace line ahead of it, the add line works on the channel's value from the
    // previous run, so 10000 is added each time.
    Model.mixers[0] = line(INP_AILERON, 0, CURVE_FIXED, 100, 0, MUX_ADD);
    Model.limits[0].max = 250;
    EXPECT_EQ(run(), 10000);
    EXPECT_EQ(run(), 20000);
    EXPECT_EQ(run(), 25000);  // the limit holds the output...
    // The limit applies to the output only. Were the limited 25000 fed back, this would not read
    // 30000.
    EXPECT_EQ(raw(INP_CH1), 30000);
    run();
    EXPECT_EQ(raw(INP_CH1), 32767);  // ...while the mix value stops at the clamp
    run();
    EXPECT_EQ(raw(INP_CH1), 32767);
}

TEST_F(MixerTest, CurveEditsTakeEffectAtTheNextRunWithTheSameInput)
{
    // Runs reuse a line's curve output while input and curve stay the same.
    Model.mixers[0] = line(INP_AILERON, 0, CURVE_3POINT);
    // The points are percentages spread over the stick's travel; a centred stick reads the middle
    // one, `points[1]`, so 40 gives 4000.
    Model.mixers[0].curve.points[0] = -100;
    Model.mixers[0].curve.points[2] = 100;
    Model.mixers[1] = line(INP_AILERON, 1, CURVE_3POINT);  // same curve and input on another line
    Model.mixers[1].curve = Model.mixers[0].curve;
    set_stick(INP_AILERON, 0);
    EXPECT_EQ(run(), 0);
    Model.mixers[0].curve.points[1] = 40;
    EXPECT_EQ(run(), 4000);
    EXPECT_EQ(Channels[1], 0);
    // Smoothing still passes through the points themselves, so at the centre the result is exactly
    // the edited 30 %.
    Model.mixers[0].curve.smooth = 1;
    Model.mixers[0].curve.points[1] = 30;
    EXPECT_EQ(run(), 3000);
    Model.mixers[0].curve.type = CURVE_FIXED;
    EXPECT_EQ(run(), 10000);
    // Full stick reads the last point, `points[12]`, still 0 here. Editing that one byte must be
    // noticed as a curve change.
    Model.mixers[0].curve.type = CURVE_13POINT;  // the last point is the record's last byte but three
    set_stick(INP_AILERON, 10000);
    EXPECT_EQ(run(), 0);
    Model.mixers[0].curve.points[12] = -70;
    EXPECT_EQ(run(), -7000);
    Model.mixers[0].curve.type = CURVE_3POINT;
    MIXER_Init();
    set_stick(INP_AILERON, 0);
    // Changing the type never touched the points, so the middle one still holds the 30 set
    // earlier.
    EXPECT_EQ(run(), 3000);
}

TEST_F(MixerTest, ChannelWithoutLinesKeepsItsLastValue)
{
    Model.mixers[0] = line(INP_AILERON, 0);
    Model.trims[0].src = INP_CH1;  // a trim on the channel itself
    // The trim is worth 5 units of 1 %, or 500.
    Model.trims[0].step = 10;
    Model.trims[0].value[0] = 5;
    set_stick(INP_AILERON, 4000);
    EXPECT_EQ(run(), 4500);
    // A zero source ends the list, so nothing writes channel 0 any more. The held 4000 gets its
    // trim at each reading; if the trimmed value were stored back, the output would climb by 500
    // per run.
    Model.mixers[0].src = 0;
    set_stick(INP_AILERON, -10000);
    EXPECT_EQ(run(), 4500);
    EXPECT_EQ(run(), 4500);
}

TEST_F(MixerTest, EvaluationStopsAtTheFirstEmptyLineAndSkipsBadDestinations)
{
    set_stick(INP_AILERON, 2000);
    Model.mixers[0] = line(INP_AILERON, 200);  // no such destination: never evaluated
    Model.mixers[1] = line(INP_AILERON, 1);
    Model.mixers[3] = line(INP_AILERON, 2);  // after the empty line 2
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[1], 2000);
    EXPECT_EQ(Channels[2], 0);
}

TEST_F(MixerTest, TrimsFollowTheStickModeAndTheirSwitch)
{
    Model.mixers[0] = line(INP_ELEVATOR, 0);
    Model.mixers[0].usetrim = 1;
    Model.mixers[1] = line(SRC_INV | INP_ELEVATOR, 1);
    Model.mixers[1].usetrim = 1;
    Model.trims[0].src = INP_THROTTLE;  // left vertical on the case in mode 1
    Model.trims[0].step = 5;            // 0.5 % per unit
    // 10 units of 0.5 % are 500, the figure `MIXER_GetTrimValue(0)` gives below and the amount
    // added to the elevator in mode 2.
    Model.trims[0].value[0] = 10;
    Model.trims[1].src = INP_ELEVATOR;
    Model.trims[1].step = 20;  // 1 % per unit
    Model.trims[1].sw = 12;    // FMODE selects values 0, 1, 2
    Model.trims[1].value[0] = 3;
    Model.trims[1].value[1] = -4;
    Model.trims[1].value[2] = 7;
    set_stick(INP_ELEVATOR, 2000);
    MIXER_CalcChannels();
    // FMODE at 0 selects the value 3, so 2000 + 300; with FMODE at 2 it is 7, so 2000 + 700.
    EXPECT_EQ(Channels[0], 2300);
    EXPECT_EQ(Channels[1], -2300);  // inverted source: inverted trim
    emu.switches[SW_FMODE] = 2;
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[0], 2700);
    EXPECT_EQ(MIXER_GetTrim(1), 7);
    EXPECT_EQ(MIXER_GetTrimValue(0), 500);

    // Mode 2: the elevator is the right vertical stick, and the trim of the
    // left vertical stick (the throttle in mode 1) follows it.
    Transmitter.mode = 2;
    emu.sticks[2] = stick_pos(2000);
    // The other vertical stick sits at its far end, so reading the wrong one would show at once in
    // the output.
    emu.sticks[1] = stick_pos(-10000);
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[0], 2500);
    EXPECT_TRUE(MIXER_SourceHasTrim(INP_ELEVATOR));
    EXPECT_FALSE(MIXER_SourceHasTrim(INP_RUDDER));
}

TEST_F(MixerTest, LimitStages)
{
    Limit l;
    auto reset = [&l] {
        memset(&l, 0, sizeof(l));
        MIXER_SetDefaultLimit(&l);
    };
    reset();
    int32_t values[NUM_SOURCES + 1] = {};
    // Puts `v` in channel 1's mix slot and runs only the stages named in `flags`. Without
    // `previous` there is nothing to measure speed from.
    auto limited = [&](int32_t v, unsigned flags = APPLY_ALL, const volatile int32_t *previous = nullptr) {
        values[INP_CH1] = v;
        return MIXER_ApplyLimits(0, &l, values, previous, flags);
    };
    l.max = 100;
    // `min` is stored as a positive amount and applied below zero: 50 means -5000.
    l.min = 50;
    EXPECT_EQ(limited(12000), 10000);
    EXPECT_EQ(limited(-8000), -5000);
    EXPECT_EQ(limited(-8000, APPLY_ALL & ~APPLY_LIMITS), -8000);
    // The 16-bit clamp holds even when no stage is requested.
    EXPECT_EQ(limited(40000, 0), 32767);

    reset();
    l.flags = CH_REVERSE;
    l.subtrim = 100;  // 10 %
    // Reversal comes first and the subtrim keeps its sign: -2000 + 1000. With the subtrim alone it
    // is 2000 + 1000.
    EXPECT_EQ(limited(2000), -1000);
    EXPECT_EQ(limited(2000, APPLY_SUBTRIM), 3000);

    reset();
    l.scalar = 50;
    EXPECT_EQ(limited(8000), 4000);
    // A `scalar_neg` of 0 means that `scalar` serves both directions; once set, it scales negative
    // values only.
    EXPECT_EQ(limited(-8000), -4000);
    l.scalar_neg = 150;
    EXPECT_EQ(limited(-8000), -12000);
    EXPECT_EQ(limited(8000), 4000);

    // Speed 10: ((10 * 10000) / 60) * 5 / 100 = 83 per run.
    reset();
    l.speed = 10;
    volatile int32_t previous[NUM_OUT_CHANNELS] = {1000};
    EXPECT_EQ(limited(5000, APPLY_ALL, previous), 1083);
    // 1000 - 83 going down. The next value, 1050, lies within one step of 1000 and is taken as it
    // is.
    EXPECT_EQ(limited(-5000, APPLY_ALL, previous), 917);
    EXPECT_EQ(limited(1050, APPLY_ALL, previous), 1050);
    EXPECT_EQ(limited(5000, APPLY_ALL), 5000) << "no previous outputs: no speed limit";

    // A virtual channel passes with its trim only.
    values[INP_CH1 + 20] = 40000;
    // No limit record is needed for index 20, hence the null pointer, and 40000 comes back without
    // the clamp seen above.
    EXPECT_EQ(MIXER_ApplyLimits(20, nullptr, values, nullptr, APPLY_ALL), 40000);
}

TEST_F(MixerTest, SafetySwitchOverridesAtOnceWithoutSpeedLimit)
{
    Model.mixers[0] = line(INP_THROTTLE, 0);
    Model.limits[0].safetysw = 8;  // GEAR1
    Model.limits[0].safetyval = -100;
    Model.limits[0].speed = 5;
    set_stick(INP_THROTTLE, 10000);
    // ((5 * 10000) / 60) * 5 / 100 is 833 * 5 / 100 = 41 in integer arithmetic.
    EXPECT_EQ(run(), 41) << "speed limit from 0";
    emu.switches[SW_GEAR] = 1;
    EXPECT_EQ(run(), -10000);
    emu.switches[SW_GEAR] = 0;
    // The safety value became the last output, so the speed limit climbs from there.
    EXPECT_EQ(run(), -10000 + 41);
    // Only the safety stage is asked for and its switch is off, so the full mix value appears
    // without the speed limit.
    EXPECT_EQ(MIXER_GetChannel(0, APPLY_SAFETY), 10000);
}

TEST_F(MixerTest, SwashMixerOfEveryType)
{
    // `a`, `e` and `c` are aileron, elevator and collective. The named types other than None first
    // take 60 % of each. For type 140 with 1000, 2000, 3000 that is 600, 1200, 1800: outputs c - e
    // = 600, c + e + a = 3600 and c + e - a = 2400. Type None ignores the inversion bits.
    struct {
        unsigned type;
        uint8_t inv;
        int32_t a, e, c;
        int32_t out[3];
    } const cases[] = {
        {SWASH_TYPE_120, 0, 10000, 0, 0, {0, 6000, -6000}},
        {SWASH_TYPE_120, 0, 0, 10000, 0, {-6000, 3000, 3000}},
        {SWASH_TYPE_120, 0, 0, 0, 5000, {3000, 3000, 3000}},
        {SWASH_TYPE_120X, 0, 10000, 2000, 0, {-6000, 4200, 1800}},
        {SWASH_TYPE_140, 0, 1000, 2000, 3000, {600, 3600, 2400}},
        {SWASH_TYPE_90, 0, 1000, 2000, 3000, {600, 2400, 1200}},
        {SWASH_TYPE_120, 0x01, 0, 10000, 0, {6000, -3000, -3000}},      // elevator inverted
        {SWASH_TYPE_90, 0x06, 1000, 0, 3000, {-1800, -2400, -1200}},    // aileron and collective
        {SWASH_TYPE_NONE, 0x07, 1000, 2000, 3000, {1000, 2000, 3000}},  // virtual channels 1-3
        {9, 0x02, 1000, 2000, 3000, {-1000, 2000, 3000}},               // unknown: inverted, unscaled
    };
    for (const auto &c : cases) {
        Model.swash_type = c.type;
        Model.swash_inv = c.inv;
        int32_t values[NUM_SOURCES + 1] = {};
        values[INP_VIRT1] = c.a;
        values[INP_VIRT1 + 1] = c.e;
        values[INP_VIRT1 + 2] = c.c;
        for (unsigned n = 1; n <= 3; n++)
            EXPECT_EQ(MIXER_CreateCyclicOutput(values, n), c.out[n - 1]) << "type " << c.type << " output " << n;
    }
}

TEST_F(MixerTest, CyclicTemplatesFeedTheChannels)
{
    Model.swash_type = SWASH_TYPE_120;
    Model.templates[0] = MIXERTEMPLATE_CYC1;
    Model.templates[1] = MIXERTEMPLATE_CYC2;
    Model.templates[2] = MIXERTEMPLATE_CYC3;
    // Destinations from 16 up are virtual channels. Channels 0 to 2 have no lines; their cyclic
    // templates take the swash outputs instead.
    Model.mixers[0] = line(INP_AILERON, 16);  // aileron into virtual channel 1
    set_stick(INP_AILERON, 10000);
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[0], 0);
    EXPECT_EQ(Channels[1], 6000);
    EXPECT_EQ(Channels[2], -6000);
    Model.swash_type = SWASH_TYPE_NONE;
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[0], 10000);  // Cyclic1 is virtual channel 1
}

TEST_F(MixerTest, SourcesAsValuesAndSwitches)
{
    // Trainer extend mode puts PPM inputs into the raw values.
    Model.ppmin_mode = PPM_IN_SOURCE;
    Model.ppmin_num_channels = 2;
    ppmSync = 1;
    ppmChannels[0] = -9000;
    // A source counts as on above -9000, so -8999 is on and -9000 is off. Its inverse, 8999, is on
    // too: a source and its inversion can both be true.
    ppmChannels[1] = -8999;
    ppmChannels[2] = 5000;
    MIXER_CalcChannels();
    EXPECT_EQ(MIXER_SourceAsBoolean(INP_PPM1), 0);
    EXPECT_EQ(MIXER_SourceAsBoolean(INP_PPM1 + 1), 1);
    EXPECT_EQ(raw(INP_PPM1 + 2), 0) << "only ppmin_num_channels inputs";
    EXPECT_EQ(MIXER_SourceAsBoolean(SRC_INV | (INP_PPM1 + 1)), 1);
    EXPECT_EQ(MIXER_SourceAsBoolean(0), 0);

    set_stick(INP_THROTTLE, -10000);
    MIXER_CalcChannels();
    EXPECT_EQ(MIXER_SourceAsBoolean(INP_THROTTLE), 0);
    EXPECT_EQ(MIXER_SourceAsBoolean(SRC_INV | INP_THROTTLE), 1);
    EXPECT_EQ(MIXER_SourceAsBoolean(5), 1);  // DR0 on
    EXPECT_EQ(MIXER_SourceAsBoolean(6), 0);

    // Channels read with the requested limit stages.
    Model.mixers[0] = line(INP_AILERON, 0, CURVE_FIXED, 80);
    Model.limits[0].flags = CH_REVERSE;
    MIXER_CalcChannels();
    EXPECT_EQ(MIXER_GetSourceVal(INP_CH1, APPLY_ALL), -8000);
    EXPECT_EQ(MIXER_GetSourceVal(INP_CH1, APPLY_SAFETY), 8000);
    EXPECT_EQ(MIXER_GetSourceVal(INP_THROTTLE, 0), -10000);

    int32_t cached[NUM_INPUTS + 1] = {};
    // The first call fills the array and returns 1; the second, with no run in between, returns 0.
    EXPECT_EQ(MIXER_GetCachedInputs(cached, 100), 1);
    EXPECT_EQ(cached[INP_THROTTLE], -10000);
    EXPECT_EQ(MIXER_GetCachedInputs(cached, 100), 0);
}

TEST_F(MixerTest, TrainerByStickAndByChannel)
{
    Model.mixers[0] = line(INP_AILERON, 0);
    Model.mixers[1] = line(INP_ELEVATOR, 1);
    Model.ppmin_sw = 8;  // GEAR1
    // By stick, a map entry names the input that the trainer channel of the same index replaces.
    // By channel, below, it is a zero-based output index, so 0 means `Channels[0]`.
    Model.ppmin_map[0] = INP_ELEVATOR;
    set_stick(INP_ELEVATOR, 4000);

    Model.ppmin_mode = PPM_IN_TRAIN2;  // by stick
    ppmChannels[0] = -3000;
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[1], 4000) << "trainer switch off";
    emu.switches[SW_GEAR] = 1;
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[1], 4000) << "no trainer frames: the last value stays";
    ppmSync = 1;
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[1], -3000);
    ppmSync = 0;
    // A new trainer value without `ppmSync` must not be used, so the output stays at -3000.
    ppmChannels[0] = 7000;
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[1], -3000);

    Model.ppmin_mode = PPM_IN_TRAIN1;  // by channel: map entry 0 is channel index 2
    Model.ppmin_map[0] = 0;
    set_stick(INP_AILERON, 2000);
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[0], 0) << "no frames: the last output is held";
    ppmSync = 1;
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[0], 7000);
    emu.switches[SW_GEAR] = 0;
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[0], 2000);
}

// ---- List operations -----------------------------------------------------------------

class MixerLists : public MixerTest {
  protected:
    void SetUp() override
    {
        MixerTest::SetUp();
        // `MIXER_SetMixers` drops lines whose channel has template None or a cyclic one, so each
        // channel starts with a template that keeps its lines.
        for (uint8_t &t : Model.templates)
            t = MIXERTEMPLATE_SIMPLE;
    }
    static std::vector<std::pair<int, int>> list()  // (dest, src) of the used lines
    {
        // Keeps the order of the model's list but skips empty slots, so it does not reveal gaps.
        std::vector<std::pair<int, int>> out;
        for (const Mixer &m : Model.mixers)
            if (m.src)
                out.emplace_back(m.dest, m.src);
        return out;
    }
};

TEST_F(MixerLists, SetMixersReplacesRegroupsAndCompacts)
{
    Model.mixers[0] = line(1, 3);
    Model.mixers[1] = line(2, 0);
    Model.mixers[2] = line(3, 5);  // template None below: dropped
    Model.mixers[3] = line(4, 3);
    Model.mixers[4] = line(1, 6);  // cyclic template: dropped
    Model.templates[5] = MIXERTEMPLATE_NONE;
    Model.templates[6] = MIXERTEMPLATE_CYC2;
    Model.templates[2] = MIXERTEMPLATE_COMPLEX;

    // The call replaces the lines of channel index 2. An empty source with a fixed curve is stored
    // with source 1, so the line still counts as used; the plain empty line is dropped. The result
    // is grouped by destination, and lines within a group keep their order.
    const Mixer lines[] = {line(2, 2), line(0, 2, CURVE_FIXED), line(0, 2), line(0x83, 2)};
    ASSERT_EQ(MIXER_SetMixers(lines, 4), 1u);
    const std::vector<std::pair<int, int>> want = {{0, 2}, {2, 2}, {2, 1}, {2, 0x83}, {3, 1}, {3, 4}};
    EXPECT_EQ(list(), want);
    // Lines of a Complex channel keep their trim flag (lines 1-3).
    EXPECT_EQ(Model.mixers[1].usetrim + Model.mixers[2].usetrim + Model.mixers[3].usetrim, 0);
    // The freed slots are zero-filled.
    Mixer zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(memcmp(&Model.mixers[6], &zero, sizeof(zero)), 0);

    // Replacing with no lines for channel 2 removes them.
    const Mixer none[] = {line(0, 2)};
    ASSERT_EQ(MIXER_SetMixers(none, 1), 1u);
    EXPECT_EQ(list(), (std::vector<std::pair<int, int>>{{0, 2}, {3, 1}, {3, 4}}));

    // Other channels' given lines get the trim flag.
    const Mixer simple[] = {line(4, 3), line(1, 3)};
    ASSERT_EQ(MIXER_SetMixers(simple, 2), 1u);
    EXPECT_EQ(Model.mixers[1].usetrim, 1);
    Mixer got[4];
    EXPECT_EQ(MIXER_GetMixers(3, got, 4), 2u);
    EXPECT_EQ(got[0].src, 4);
    // The count returned is bounded by the room the caller gives.
    EXPECT_EQ(MIXER_GetMixers(3, got, 1), 1u);
    EXPECT_EQ(MIXER_GetMixers(9, got, 4), 0u);
}

TEST_F(MixerLists, SetMixersRefusesWhatDoesNotFit)
{
    for (int i = 0; i < 102; i++)
        Model.mixers[i] = line(1, i % 2 ? 0 : 4);
    // 102 lines belong to other channels. Three new ones would make 105 and are refused; two make
    // 104, which fits.
    Model.mixers[102] = line(1, 2);  // channel 2's own line does not count
    const Mixer lines[] = {line(1, 2), line(2, 2), line(3, 2)};
    struct Model before;
    memcpy(&before, &Model, sizeof(before));
    EXPECT_EQ(MIXER_SetMixers(lines, 3), 0u);
    EXPECT_EQ(memcmp(&before, &Model, sizeof(before)), 0) << "nothing changed";
    EXPECT_EQ(MIXER_SetMixers(lines, 2), 1u);
    EXPECT_EQ(list().size(), 104u);
}

TEST_F(MixerLists, InitMixerLimitsAndTemplates)
{
    Mixer m = line(9, 9, CURVE_13POINT, 20, 30, MUX_ADD);
    m.curve.points[5] = 40;
    MIXER_InitMixer(&m, 4);
    // Channel index 4 gets source 5, the input with the same number counted from 1.
    EXPECT_EQ(m.src, 5);
    EXPECT_EQ(m.dest, 4);
    EXPECT_EQ(m.scalar, 100);
    EXPECT_EQ(m.offset, 0);
    EXPECT_EQ(m.curve.type, CURVE_EXPO);
    EXPECT_EQ(m.curve.points[5], 0);
    EXPECT_EQ(m.muxtype, MUX_ADD) << "other fields are left";

    Limit l;
    // A non-zero fill shows that the 0 read below was written by `MIXER_GetLimit`, not left over.
    memset(&l, 0xAA, sizeof(l));
    MIXER_GetLimit(16, &l);
    EXPECT_EQ(l.max, 0) << "no limit record past channel 16";
    l.max = 120;
    MIXER_SetLimit(3, &l);
    MIXER_SetLimit(16, &l);  // ignored
    Limit back;
    MIXER_GetLimit(3, &back);
    EXPECT_EQ(back.max, 120);

    MIXER_SetTemplate(25, MIXERTEMPLATE_COMPLEX);
    MIXER_SetTemplate(26, MIXERTEMPLATE_COMPLEX);  // ignored
    EXPECT_EQ(MIXER_GetTemplate(25), static_cast<unsigned>(MIXERTEMPLATE_COMPLEX));
    EXPECT_EQ(MIXER_GetTemplate(26), 0u);
    EXPECT_STREQ(MIXER_TemplateName(2), "Expo&DR");
    EXPECT_STREQ(MIXER_TemplateName(9), "Unknown");
    EXPECT_STREQ(MIXER_SwashType(0), "None");
    EXPECT_STREQ(MIXER_SwashType(2), "120X");
    EXPECT_STREQ(MIXER_SwashType(5), "");
}

// ---- Exclusion against the real-time tick ------------------------------------------

void sleep_ms(uint32_t ms)
{
    uint32_t start = CLOCK_getms();
    // The unsigned difference stays right if the millisecond counter wraps during the wait.
    while (CLOCK_getms() - start < ms) {
        timespec ts{0, 1000000L};
        nanosleep(&ts, nullptr);
    }
}

TEST_F(MixerLists, RunsNeverSeeAHalfReplacedList)
{
    // Every line adds 100 per run.  Channel 0's lines are replaced over and
    // over by equivalent ones; a run that saw the list half-way (channel 0's
    // lines marked empty, or lines moved twice) would leave the channels
    // with different sums.
    const Mixer a[] = {line(1, 0, CURVE_FIXED, 1, 0, MUX_ADD)};
    // Scalar 1 gives 1 % of 10000 and offset 1 gives 100 as well, so `a` and `b` add the same
    // amount while their stored fields differ.
    const Mixer b[] = {line(1, 0, CURVE_FIXED, 0, 1, MUX_ADD)};
    Model.mixers[0] = a[0];
    // These two lines follow the one being replaced and are never edited; any run that skips or
    // repeats one leaves its sum out of step with channel 0.
    Model.mixers[1] = line(1, 15, CURVE_FIXED, 1, 0, MUX_ADD);
    Model.mixers[2] = line(1, 20, CURVE_FIXED, 0, 1, MUX_ADD);

    CLOCK_SetMode(ClockMode::RealTime);
    CLOCK_Init();
    CLOCK_SetMsecCallback(0, 5);
    const uint32_t start = CLOCK_getms();
    unsigned swaps = 0;
    // At one run per 5 ms, 400 ms gives about 80 runs and sums near 8000. Much longer, past 327
    // runs, all three would stop at the 32767 clamp and differences would vanish.
    while (CLOCK_getms() - start < 400) {
        ASSERT_EQ(MIXER_SetMixers(swaps % 2 ? a : b, 1), 1u);
        swaps++;
    }
    CLOCK_ClearMsecCallback(0);
    // Leaves time for a run already started to finish before the clock stops and the sums are
    // read.
    sleep_ms(10);
    CLOCK_Stop();
    CLOCK_SetMode(ClockMode::Virtual);

    const int32_t ch0 = raw(INP_CH1);
    EXPECT_GT(ch0, 100 * 10) << "the tick ran while the list was being replaced";
    EXPECT_EQ(raw(INP_CH1 + 15), ch0);
    EXPECT_EQ(raw(INP_CH1 + 20), ch0);
    // Many replacements are needed for the ticks to have a real chance of falling into one.
    EXPECT_GT(swaps, 1000u);
}
}  // namespace

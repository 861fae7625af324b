// Curves: the exact values of every curve type, and the fast point-curve
// evaluation checked against the step-by-step definition for every input.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <random>

#include "common/curves.h"
#include "config/language.h"
#include "config_fixture.h"

namespace {
// Points not listed stay 0. A value outside -128..127 wraps when stored as a signed byte, and the
// list must not be longer than the points array, as the loop does not check it.
Curve make_curve(unsigned type, std::initializer_list<int> points, bool smooth = false)
{
    Curve c;
    memset(&c, 0, sizeof(c));
    c.type = type;
    c.smooth = smooth;
    int i = 0;
    for (int p : points)
        c.points[i++] = static_cast<int8_t>(p);
    return c;
}

// Inputs and outputs are in hundredths of a percent, so 10000 is full scale, while curve points
// are whole percents.
struct Case {
    const char *what;
    Curve curve;
    int32_t in, out;
};

TEST(Curves, ExactValuesOfEveryType)
{
    const Curve one = make_curve(CURVE_NONE, {});
    const Curve fixed = make_curve(CURVE_FIXED, {});
    // The threshold itself belongs to the upper half: with point 0, input -1 gives -10000 and
    // input 0 already gives 10000.
    const Curve minmax = make_curve(CURVE_MIN_MAX, {0});
    const Curve zeromax = make_curve(CURVE_ZERO_MAX, {30});
    // The range from the point to full scale is stretched to 0..10000: for input 6000, (6000 -
    // 2000) * 10000 / 8000 = 5000.
    const Curve gt = make_curve(CURVE_GT_ZERO, {20});
    const Curve lt = make_curve(CURVE_LT_ZERO, {-20});
    // The output falls to 0 at the point and rises to full scale at both ends, with a slope of its
    // own on each side: input 0 gives 5000 * 10000 / 15000 = 3333, input 7500 gives 2500 * 10000 /
    // 5000 = 5000.
    const Curve absval = make_curve(CURVE_ABSVAL, {50});
    // Rate 50 mixes half of the cube with half of the straight line: at 5000, 0.5 * 0.125 + 0.5 *
    // 0.5 = 0.3125, so 3125. A negative rate bends the other way and lifts the same input to 6875.
    const Curve expo_pos = make_curve(CURVE_EXPO, {50, 50});
    const Curve expo_neg = make_curve(CURVE_EXPO, {-50, -50});
    // Width 10 is 1 %, so inputs up to 100 give 0. The expected values are those of the integer
    // arithmetic: an exact line from 100 to 10000 would give 1010 at 1100, the table has 1009.
    const Curve dead = make_curve(CURVE_DEADBAND, {10, 10});
    // Straight segments move in whole percents: at 2500 the rise is 2500 * 150 / 10000 = 37 after
    // truncation, and -50 + 37 = -13 gives -1300.
    const Curve p3 = make_curve(CURVE_3POINT, {-100, -50, 100});
    const Curve p5 = make_curve(CURVE_5POINT, {-100, -20, 0, 20, 100});
    const Curve p5s = make_curve(CURVE_5POINT, {-100, -20, 0, 20, 100}, true);
    // Six segments do not divide 20000 evenly. The edges are cut to whole hundreds, such as -6667
    // to -6600, and the last one lies at 9900. Input 9950 is past it and gets the last point,
    // 9000.
    const Curve p7 = make_curve(CURVE_7POINT, {-100, -60, -30, 0, 30, 60, 90});
    const Case cases[] = {
        {"1-to-1 unclamped", one, 12000, 12000},
        {"fixed", fixed, -5000, 10000},
        {"min/max clamps", minmax, 12000, 10000},
        {"min/max below", minmax, -1, -10000},
        {"min/max at", minmax, 0, 10000},
        {"min/max above", minmax, 1, 10000},
        {"zero/max below", zeromax, 2999, 0},
        {"zero/max at", zeromax, 3000, 10000},
        {"> 0 below", gt, 1999, 0},
        {"> 0 mid", gt, 6000, 5000},
        {"> 0 end", gt, 10000, 10000},
        {"> 0 clamped", gt, 15000, 10000},
        {"< 0 end", lt, -10000, -10000},
        {"< 0 mid", lt, -6000, -5000},
        {"< 0 at point", lt, -2000, 0},
        {"< 0 above", lt, 3000, 0},
        {"absval low end", absval, -10000, 10000},
        {"absval zero", absval, 0, 3333},
        {"absval point", absval, 5000, 0},
        {"absval high", absval, 7500, 5000},
        {"expo 50 small", expo_pos, 2500, 1328},
        {"expo 50", expo_pos, 5000, 3125},
        {"expo 50 negative", expo_pos, -5000, -3125},
        {"expo 50 end", expo_pos, 10000, 10000},
        {"expo -50", expo_neg, 5000, 6875},
        {"expo -50 negative", expo_neg, -5000, -6875},
        {"expo -50 end", expo_neg, -10000, -10000},
        {"deadband 0", dead, 0, 0},
        {"deadband 99", dead, 99, 0},
        {"deadband -99", dead, -99, 0},
        {"deadband edge", dead, 100, 0},
        {"deadband 1100", dead, 1100, 1009},
        {"deadband 5500", dead, 5500, 5453},
        {"deadband -5500", dead, -5500, -5453},
        {"deadband end", dead, 10000, 10000},
        {"deadband -end", dead, -10000, -10000},
        {"3 point", p3, -5050, -7600},
        {"3 point", p3, -5000, -7500},
        {"3 point", p3, 2500, -1300},
        {"3 point", p3, 9999, 9900},
        {"3 point", p3, 10000, 10000},
        {"3 point clamped", p3, 20000, 10000},
        {"5 point straight", p5, -7500, -6000},
        {"5 point straight", p5, 1000, 400},
        {"5 point smooth", p5s, -7500, -5624},
        {"5 point smooth", p5s, -2500, -628},
        {"5 point smooth", p5s, 1000, 304},
        {"5 point smooth", p5s, 2500, 628},
        {"5 point smooth", p5s, 10000, 10000},
        {"5 point smooth", p5s, -10000, -10000},
        {"7 point seg end", p7, -6600, -6000},
        {"7 point seg end", p7, -3300, -3000},
        {"7 point seg end", p7, 0, 0},
        {"7 point seg end", p7, 3300, 3000},
        {"7 point seg end", p7, 6600, 6000},
        {"7 point past last end", p7, 9950, 9000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CURVE_Evaluate(c.in, &c.curve), c.out) << c.what << " at " << c.in;
}

TEST(Curves, ExpoRatesBeyondAHundredActAsAHundred)
{
    // Points are stored as -127..127: a rate past 100 % must neither leave
    // the range nor bend the curve back, on either side of the centre.
    const int pairs[][2] = {{127, 127}, {-127, -127}, {127, -128}, {-128, 127}, {101, -101}};
    for (const auto &p : pairs) {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
        const Curve c = make_curve(CURVE_EXPO, {p[0], p[1]});
        // The reference curve gets the same pair with each rate limited to -100..100; the two must
        // agree at every input.
        auto cut = [](int r) { return r > 100 ? 100 : r < -100 ? -100 : r; };
        const Curve full = make_curve(CURVE_EXPO, {cut(p[0]), cut(p[1])});
        // Starting at -10000 makes the first comparison a check of the lower bound. Together with
        // the rising order it covers the whole range, so the loop needs just an upper limit.
        int32_t previous = -10000;
        for (int32_t a = -10000; a <= 10000; a++) {
            const int32_t y = CURVE_Evaluate(a, &c);
            ASSERT_GE(y, previous) << "at " << a;
            ASSERT_LE(y, 10000) << "at " << a;
            ASSERT_EQ(y, CURVE_Evaluate(a, &full)) << "at " << a;
            previous = y;
        }
        EXPECT_EQ(CURVE_Evaluate(-10000, &c), -10000);
        EXPECT_EQ(CURVE_Evaluate(0, &c), 0);
        EXPECT_EQ(CURVE_Evaluate(10000, &c), 10000);
    }
}

TEST(Curves, DeadbandWidthIsUnsignedTenthsOfAPercent)
{
    // 200 = 20 %: inputs below 2000 are silenced, full scale still reaches 10000.
    const Curve c = make_curve(CURVE_DEADBAND, {-56, 0});  // byte 200
    EXPECT_EQ(CURVE_Evaluate(1999, &c), 0);
    EXPECT_EQ(CURVE_Evaluate(6000, &c), 4999);  // the gain truncates to 8333
    EXPECT_EQ(CURVE_Evaluate(10000, &c), 10000);
    EXPECT_EQ(CURVE_Evaluate(-1999, &c), -1999);  // the negative side has width 0
}

// ---- The definitions, step by step, for the differential check --------------

int32_t ref_straight(int32_t a, const Curve &c)
{
    // Point curve types are consecutive and each adds two points: 3 points for CURVE_3POINT up to
    // 13 for CURVE_13POINT.
    const int n = 2 * c.type - 15;
    const int32_t step = 20000 / (n - 1);
    for (int i = 0; i < n - 1; i++) {
        // Edges are cut to whole hundreds, towards zero. For 7 points the step is 3333, so segment
        // 1 starts at 3333 - 10000 = -6667, which becomes -6600.
        const int32_t x0 = ((step * i - 10000) / 100) * 100;
        const int32_t x1 = ((step * i - 10000 + step) / 100) * 100;
        // Both ends belong to the segment. An input on a shared edge is taken by the left one, and
        // either side would give the point itself.
        if (x0 <= a && a <= x1)
            return ((a - x0) * (c.points[i + 1] - c.points[i]) / (x1 - x0) + c.points[i]) * 100;
    }
    // Reached when truncation puts the last edge below full scale, as with 9900 for 7 points.
    return c.points[n - 1] * 100;
}

// Slope of the smooth curve at point i, in percent per percent, scaled by 1024. The limits below
// keep the curve from overshooting between points that rise or fall steadily.
int32_t ref_tangent(const Curve &c, int n, int i)
{
    const int32_t delta = 200 / (n - 1);
    // For the points -100, -20, 0, 20, 100 the spacing is 50, so s(0) = 80 * 1024 / 50 = 1638 and
    // s(1) = 20 * 1024 / 50 = 409. Their mean 1023 is the tangent at point 1.
    auto s = [&](int k) { return ((c.points[k + 1] - c.points[k]) * 1024) / delta; };
    if (i == 0)
        return s(0);
    if (i == n - 1)
        return s(n - 2);
    const int32_t s0 = s(i - 1), s1 = s(i);
    const int32_t m = (s0 + s1) / 2;
    // A peak, a dip or a flat neighbour gets a level tangent. The zero tests also have to come
    // before the divisions by s0 and s1 below.
    if (s0 == 0 || s1 == 0 || (s0 > 0 && s1 < 0) || (s0 < 0 && s1 > 0))
        return 0;
    // Limits the tangent to three times either neighbouring slope. Both slopes have the same sign
    // here, so the ratio is positive for falling curves too; 3072 is 3 * 1024.
    if ((m * 1024) / s0 > 3072)
        return 3 * s0;
    if ((m * 1024) / s1 > 3072)
        return 3 * s1;
    return m;
}

// Cubic Hermite interpolation in integers with 1024 standing for 1. The order of the truncating
// divisions is part of the definition, since the results are compared for equality.
int32_t ref_spline(int32_t a, const Curve &c)
{
    const int n = 2 * c.type - 15;
    const int32_t step = 20000 / (n - 1);
    for (int i = 0; i < n - 1; i++) {
        const int32_t x0 = step * i - 10000;
        // Segment edges are not cut to hundreds here, unlike in ref_straight. The last segment is
        // stretched to full scale instead: for 7 points 3333 * 6 - 10000 is 9998, which would
        // leave two inputs without a segment.
        const int32_t x1 = i == n - 2 ? 10000 : x0 + step;
        if (!(x0 <= a && a <= x1))
            continue;
        const int32_t y0 = c.points[i] * 100, y1 = c.points[i + 1] * 100;
        const int32_t m0 = ref_tangent(c, n, i), m1 = ref_tangent(c, n, i + 1);
        const int32_t dx = x1 - x0;
        const int32_t t = ((a - x0) * 1024) / dx;
        const int32_t t2 = t * t / 1024, t3 = t2 * t / 1024;
        const int32_t h00 = 2 * t3 - 3 * t2 + 1024, h10 = t3 - 2 * t2 + t;
        const int32_t h01 = 3 * t2 - 2 * t3, h11 = t3 - t2;
        // The products with the tangents are divided by 1024 before they are multiplied by dx;
        // steep points would otherwise overflow 32 bits. Traced for the smooth 5 point curve at
        // -7500: t is 512, h00 and h01 are 512, h10 is 128 and h11 -128. The sum -5120000 +
        // 1020000 - 635000 - 1024000 = -5759000, divided by 1024, gives -5624.
        const int32_t y = y0 * h00 + (m0 * h10 / 1024) * dx + (m1 * h11 / 1024) * dx + y1 * h01;
        return y / 1024;
    }
    // The segments cover -10000..10000 without a gap, so this is reached just by an input outside
    // that range.
    ADD_FAILURE() << "no segment for " << a;
    return 0;
}

TEST(Curves, PointCurvesMatchTheirDefinitionAtEveryInput)
{
    // The fixed seed gives the same point sets on each run, so a reported mismatch can be
    // reproduced.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> point(-100, 100);
    std::uniform_int_distribution<int> wild(-128, 127);
    for (unsigned type = CURVE_3POINT; type <= CURVE_13POINT; type++) {
        for (int set = 0; set < 6; set++) {
            Curve c = make_curve(type, {});
            const int n = 2 * type - 15;
            for (int k = 0; k < n; k++) {
                // Random, monotone, flat, and out-of-range point sets.
                c.points[k] = static_cast<int8_t>(set == 0   ? point(rng)
                                                  : set == 1 ? -100 + 200 * k / (n - 1)
                                                  : set == 2 ? 40
                                                  : set == 3 ? wild(rng)
                                                  : set == 4 ? (k % 2 ? 100 : -100)
                                                             : (k * k * 7) % 201 - 100);
            }
            // The same points are evaluated straight and smooth. In set 4 the direction changes at
            // each inner point, so the smooth pass exercises the level tangents.
            for (int smooth = 0; smooth < 2; smooth++) {
                c.smooth = smooth;
                int mismatches = 0;
                // Stops after three mismatches, so a broken curve does not report up to 20001
                // inputs.
                for (int32_t a = -10000; a <= 10000 && mismatches < 3; a++) {
                    const int32_t want = smooth ? ref_spline(a, c) : ref_straight(a, c);
                    const int32_t got = CURVE_Evaluate(a, &c);
                    if (got != want) {
                        ADD_FAILURE() << n << " points, set " << set << ", smooth " << smooth << ", input " << a << ": "
                                      << got << " != " << want;
                        mismatches++;
                    }
                }
            }
        }
    }
}

TEST(Curves, NamesAndPointCounts)
{
    char buf[CURVE_NAME_SIZE];
    // p0 shows up in the name for EXPO alone. Type 40 is no curve type and must give "Unknown" and
    // no points instead of a count from the formula for point curves.
    struct {
        unsigned type;
        int p0;
        const char *name;
        unsigned points;
    } const cases[] = {
        {CURVE_NONE, 0, "1-to-1", 0},
        {CURVE_FIXED, 0, "Fixed", 0},
        {CURVE_MIN_MAX, 0, "Min/Max", 1},
        {CURVE_ZERO_MAX, 0, "Zero/Max", 1},
        {CURVE_GT_ZERO, 0, "> 0", 1},
        {CURVE_LT_ZERO, 0, "< 0", 1},
        {CURVE_ABSVAL, 0, "ABSVAL", 1},
        {CURVE_EXPO, -35, "EXPO -35", 2},
        {CURVE_DEADBAND, 0, "Deadband", 2},
        {CURVE_3POINT, 0, "3 Point", 3},
        {CURVE_9POINT, 0, "9 Point", 9},
        {CURVE_13POINT, 0, "13 Point", 13},
        {40, 0, "Unknown", 0},
    };
    for (const auto &c : cases) {
        const Curve curve = make_curve(c.type, {c.p0});
        EXPECT_STREQ(CURVE_GetName(buf, &curve), c.name);
        EXPECT_EQ(CURVE_NumPoints(&curve), c.points) << c.name;
    }
    // Ties the formula used by the reference functions above to CURVE_NumPoints for every point
    // curve type.
    for (unsigned type = CURVE_3POINT; type <= CURVE_13POINT; type++) {
        const Curve curve = make_curve(type, {});
        EXPECT_EQ(CURVE_NumPoints(&curve), 2 * type - 15);
    }
}
}  // namespace

namespace {
// Resets to English before the base class cleans up, so a translated curve name cannot leak into
// another test.
class CurveNames : public InTempDir {
  protected:
    void TearDown() override
    {
        CONFIG_ReadLang(0);
        InTempDir::TearDown();
    }
};

TEST_F(CurveNames, TranslatedExpoFormatIsUsedOnlyWithTheSameConversions)
{
    Curve c = make_curve(CURVE_EXPO, {25});
    char buf[CURVE_NAME_SIZE];
    // "%3d%%" still reads one int, so this translation is accepted. The width pads 25 to three
    // places, which explains the two spaces in the expected text.
    write("language/lang_de.txt", "Deutsch\n:EXPO %d\nExpo %3d%%\n:Fixed\nFest\n");
    CONFIG_ReadLang(1);
    EXPECT_STREQ(CURVE_GetName(buf, &c), "Expo  25%");
    const Curve fixed = make_curve(CURVE_FIXED, {});
    EXPECT_STREQ(CURVE_GetName(buf, &fixed), "Fest");

    // A translation that would make the formatter read a text from a number
    // is not used, nor one that outgrows the buffer's end.
    write("language/lang_de.txt", "Deutsch\n:EXPO %d\nExpo %s\n");
    CONFIG_ReadLang(1);
    EXPECT_STREQ(CURVE_GetName(buf, &c), "EXPO 25");
    write("language/lang_de.txt", "Deutsch\n:EXPO %d\nExponentielle Kurve mit sehr langem Namen %d\n");
    CONFIG_ReadLang(1);
    // The name is cut to fill the buffer exactly, with the last byte left for the terminator.
    EXPECT_EQ(strlen(CURVE_GetName(buf, &c)), static_cast<size_t>(CURVE_NAME_SIZE - 1));
}
}  // namespace

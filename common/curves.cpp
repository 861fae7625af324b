// Response curves: evaluation of every curve type in 32-bit integer
// arithmetic (divisions truncate toward zero), including the monotone cubic
// Hermite spline through 3-13 points, and the names shown by the editors.
#include "common/curves.h"

#include "common/common.h"

namespace {
constexpr int32_t FULL = 10000;   // +100 % on the channel scale
constexpr int32_t ONE_FP = 1024;  // 1.0 in the spline's fixed point

// Display names; the model file uses CURVE_TYPE_NAMES instead.
constexpr const char *CURVE_DISPLAY_NAMES[CURVE_LAST] = {"1-to-1",  "Fixed",   "Min/Max", "Zero/Max", "> 0",
                                                         "< 0",     "ABSVAL",  "EXPO %d", "Deadband", "3 Point",
                                                         "5 Point", "7 Point", "9 Point", "11 Point", "13 Point"};

int32_t clamp_full(int32_t a)
{
    return a > FULL ? FULL : a < -FULL ? -FULL : a;
}

// Blend of x (0..10000) with its cube at rate k percent, unsigned as stored.
uint32_t expo_blend(uint32_t x, uint32_t k)
{
    const uint32_t c = (x * x / 10000) * x / 10000;
    return (k * c + (100 - k) * x + 50) / 100;
}

int32_t expo(int32_t a, const Curve *c)
{
    const int32_t k = a >= 0 ? c->points[0] : c->points[1];
    if (k == 0)
        return a;
    const uint32_t x = a < 0 ? -a : a;
    const uint32_t y = k > 0 ? expo_blend(x, k) : FULL - expo_blend(FULL - x, -k);
    const int32_t m = static_cast<int32_t>(y);
    return a < 0 ? -m : m;
}

int32_t deadband(int32_t a, const Curve *c)
{
    const int32_t k = static_cast<uint8_t>(a >= 0 ? c->points[0] : c->points[1]);  // tenths of a percent
    if (k == 0)
        return a;
    const int32_t abs_a = a < 0 ? -a : a;
    if (abs_a < 10 * k)
        return 0;
    const int32_t q = (1000 * abs_a - 10000 * k) / (1000 - k);
    const int32_t gain = q * 10000 / abs_a;
    return a * gain / 10000;
}

// Point curves, one instance per point count so that every divisor that
// depends only on the count is a constant.
template <int N>
struct PointCurve {
    static constexpr int32_t STEP = 20000 / (N - 1);
    static constexpr int32_t DELTA = 200 / (N - 1);  // point spacing in percent
    static constexpr int32_t LAST_X0 = STEP * (N - 2) - FULL;

    // Segment ends of the straight curve, cut toward zero to whole percent.
    static constexpr int32_t seg_x0(int i) { return ((STEP * i - FULL) / 100) * 100; }
    static constexpr int32_t seg_x1(int i) { return ((STEP * i - FULL + STEP) / 100) * 100; }

    static int32_t straight(int32_t a, const int8_t *p)
    {
        int i = (a + FULL) / STEP;
        if (i > N - 2)
            i = N - 2;
        // The cut ends differ from i * STEP by less than 100, so the holding
        // segment is i or a neighbour; at a shared end both give the same value.
        if (i > 0 && a < seg_x0(i))
            i--;
        if (a > seg_x1(i)) {
            if (i == N - 2)
                return p[N - 1] * 100;
            i++;
        }
        const int32_t x0 = seg_x0(i), x1 = seg_x1(i);
        return ((a - x0) * (p[i + 1] - p[i]) / (x1 - x0) + p[i]) * 100;
    }

    static int32_t slope(const int8_t *p, int k) { return ((p[k + 1] - p[k]) * ONE_FP) / DELTA; }

    // Tangent at point i: the mean of the neighbouring slopes, 0 at a local
    // extreme, limited to three times either slope so that the curve stays
    // monotone between monotone points.
    static int32_t tangent(const int8_t *p, int i)
    {
        if (i == 0)
            return slope(p, 0);
        if (i == N - 1)
            return slope(p, N - 2);
        const int32_t s0 = slope(p, i - 1), s1 = slope(p, i);
        if (s0 == 0 || s1 == 0 || (s0 < 0) != (s1 < 0))
            return 0;
        const int32_t m = (s0 + s1) / 2;
        // m and both slopes share a sign, so (m * 1024) / s > 3072 is the
        // same as |m| * 1024 >= 3073 * |s|; this saves two divisions.
        const int32_t am = m < 0 ? -m : m, as0 = s0 < 0 ? -s0 : s0, as1 = s1 < 0 ? -s1 : s1;
        if (am * ONE_FP >= 3073 * as0)
            return 3 * s0;
        if (am * ONE_FP >= 3073 * as1)
            return 3 * s1;
        return m;
    }

    static int32_t spline(int32_t a, const int8_t *p)
    {
        int i = (a + FULL) / STEP;
        if (i > N - 2)
            i = N - 2;
        // At a shared end the segment before would give t = 1024 and the
        // same value as t = 0 here.
        const int32_t x0 = STEP * i - FULL;
        const int32_t dx = i == N - 2 ? FULL - LAST_X0 : STEP;  // the last segment ends at exactly 10000
        const int32_t y0 = p[i] * 100, y1 = p[i + 1] * 100;
        const int32_t m0 = tangent(p, i), m1 = tangent(p, i + 1);
        const int32_t t = ((a - x0) * ONE_FP) / dx;
        const int32_t t2 = t * t / ONE_FP;
        const int32_t t3 = t2 * t / ONE_FP;
        const int32_t h00 = 2 * t3 - 3 * t2 + ONE_FP;
        const int32_t h10 = t3 - 2 * t2 + t;
        const int32_t h01 = 3 * t2 - 2 * t3;
        const int32_t h11 = t3 - t2;
        const int32_t y = y0 * h00 + (m0 * h10 / ONE_FP) * dx + (m1 * h11 / ONE_FP) * dx + y1 * h01;
        return y / ONE_FP;
    }

    static int32_t evaluate(int32_t a, const Curve *c)
    {
        return c->smooth ? spline(a, c->points) : straight(a, c->points);
    }
};
}  // namespace

int32_t CURVE_Evaluate(int32_t value, const Curve *curve)
{
    const unsigned type = curve->type;
    if (type == CURVE_NONE)
        return value;
    const int32_t a = clamp_full(value);
    const int32_t P = curve->points[0] * 100;
    switch (type) {
        case CURVE_FIXED: return FULL;
        case CURVE_MIN_MAX: return a < P ? -FULL : FULL;
        case CURVE_ZERO_MAX: return a < P ? 0 : FULL;
        case CURVE_GT_ZERO: {
            const int32_t d = FULL - P;
            return d <= 0 || a < P ? 0 : (a - P) * FULL / d;
        }
        case CURVE_LT_ZERO: {
            const int32_t d = -P - FULL;  // negative: -10000 at -100 % up to 0 at the point
            return d >= 0 || a > P ? 0 : (P - a) * FULL / d;
        }
        case CURVE_ABSVAL: {
            const int32_t d = a < P ? -P - FULL : FULL - P;
            if (a < P ? d >= 0 : d <= 0)
                return 0;
            return (a - P) * FULL / d;
        }
        case CURVE_EXPO: return expo(a, curve);
        case CURVE_DEADBAND: return deadband(a, curve);
        case CURVE_3POINT: return PointCurve<3>::evaluate(a, curve);
        case CURVE_5POINT: return PointCurve<5>::evaluate(a, curve);
        case CURVE_7POINT: return PointCurve<7>::evaluate(a, curve);
        case CURVE_9POINT: return PointCurve<9>::evaluate(a, curve);
        case CURVE_11POINT: return PointCurve<11>::evaluate(a, curve);
        case CURVE_13POINT: return PointCurve<13>::evaluate(a, curve);
        default: return a;  // unknown types pass the clamped input
    }
}

unsigned CURVE_NumPoints(const Curve *curve)
{
    return curve->type < CURVE_LAST ? CURVE_POINT_COUNTS[curve->type] : 0;
}

const char *CURVE_GetName(char *str, const Curve *curve)
{
    const unsigned type = curve->type;
    if (type >= CURVE_LAST)
        return _tr("Unknown");
    if (type == CURVE_GT_ZERO || type == CURVE_LT_ZERO)
        return CURVE_DISPLAY_NAMES[type];
    if (type == CURVE_EXPO) {
        tfp_sprintf(str, _tr(CURVE_DISPLAY_NAMES[type]), curve->points[0]);
        return str;
    }
    return _tr(CURVE_DISPLAY_NAMES[type]);
}

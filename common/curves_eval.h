// Evaluation of the response curves, in a header so that the mixer's line
// loop can inline it (a run evaluates up to 104 curves every 5 ms).  Every
// type in 32-bit integer arithmetic (divisions truncate toward zero),
// including the monotone cubic Hermite spline through 3-13 points.  Use
// CURVE_Evaluate (common/curves.h) elsewhere.
#pragma once

#include <cstdint>

#include "config/model.h"

namespace curve_eval {
constexpr int32_t FULL = 10000;   // +100 % on the channel scale
constexpr int32_t ONE_FP = 1024;  // 1.0 in the spline's fixed point

inline int32_t clamp_full(int32_t a)
{
    return a > FULL ? FULL : a < -FULL ? -FULL : a;
}

// Blend of x (0..10000) with its cube at rate k percent, unsigned as stored.
inline uint32_t expo_blend(uint32_t x, uint32_t k)
{
    const uint32_t c = (x * x / 10000) * x / 10000;
    return (k * c + (100 - k) * x + 50) / 100;
}

// Rates are stored as -127..127 but mean -100..100 %: beyond 100 the blend
// would weigh the input negatively, bending the curve back below zero.
inline int32_t expo(int32_t a, const Curve *c)
{
    const int32_t stored = a >= 0 ? c->points[0] : c->points[1];
    const int32_t k = stored > 100 ? 100 : stored < -100 ? -100 : stored;
    if (k == 0)
        return a;
    const uint32_t x = a < 0 ? -a : a;
    const uint32_t y = k > 0 ? expo_blend(x, k) : FULL - expo_blend(FULL - x, -k);
    const int32_t m = static_cast<int32_t>(y);
    return a < 0 ? -m : m;
}

inline int32_t deadband(int32_t a, const Curve *c)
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
    static constexpr int32_t SHORT = STEP / 100 * 100;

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
        const int32_t x0 = seg_x0(i), dx = seg_x1(i) - x0;
        const int32_t rise = (a - x0) * (p[i + 1] - p[i]);
        // Cut to whole percent, a segment is SHORT or SHORT + 100 long;
        // dividing by those as constants is much cheaper.
        const int32_t q = dx == SHORT ? rise / SHORT : dx == SHORT + 100 ? rise / (SHORT + 100) : rise / dx;
        return (q + p[i]) * 100;
    }

    static int32_t slope(const int8_t *p, int k) { return ((p[k + 1] - p[k]) * ONE_FP) / DELTA; }

    // Tangent at an inner point from the slopes before (s0) and after (s1)
    // it: their mean, 0 at a local extreme, limited to three times either
    // slope so that the curve stays monotone between monotone points.
    static int32_t inner_tangent(int32_t s0, int32_t s1)
    {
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

    // Segment i of the spline, DX long (a constant, so that the division
    // by it is cheap).
    template <int32_t DX>
    static int32_t spline_segment(int32_t a, const int8_t *p, int i)
    {
        const int32_t s = slope(p, i);
        const int32_t m0 = i == 0 ? s : inner_tangent(slope(p, i - 1), s);
        const int32_t m1 = i == N - 2 ? s : inner_tangent(s, slope(p, i + 1));
        const int32_t x0 = STEP * i - FULL;
        const int32_t y0 = p[i] * 100, y1 = p[i + 1] * 100;
        const int32_t t = ((a - x0) * ONE_FP) / DX;
        const int32_t t2 = t * t / ONE_FP;
        const int32_t t3 = t2 * t / ONE_FP;
        const int32_t h00 = 2 * t3 - 3 * t2 + ONE_FP;
        const int32_t h10 = t3 - 2 * t2 + t;
        const int32_t h01 = 3 * t2 - 2 * t3;
        const int32_t h11 = t3 - t2;
        const int32_t y = y0 * h00 + (m0 * h10 / ONE_FP) * DX + (m1 * h11 / ONE_FP) * DX + y1 * h01;
        return y / ONE_FP;
    }

    static int32_t spline(int32_t a, const int8_t *p)
    {
        // At a shared end the segment before would give t = 1024 and the
        // same value as t = 0 here.  The last segment ends at exactly 10000.
        const int i = (a + FULL) / STEP;
        if (i >= N - 2)
            return spline_segment<FULL - LAST_X0>(a, p, N - 2);
        return spline_segment<STEP>(a, p, i);
    }

    static int32_t evaluate(int32_t a, const Curve *c)
    {
        return c->smooth ? spline(a, c->points) : straight(a, c->points);
    }
};
inline int32_t evaluate(int32_t value, const Curve *curve)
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
}  // namespace curve_eval

/*
 * Turns a keyframed curve into scaled cubic pieces and evaluates their first and second integrals
 * in closed form, without stepping through time. Both forms follow one path: build from the curve,
 * convert once with Integrate or DoubleIntegrate, then call the evaluator that matches the
 * conversion. Conversion overwrites the coefficients in place, so a converted form no longer holds
 * the curve itself. The small form reaches its two pieces without a search, while the larger one
 * keeps running totals per segment. A separate solver finds the real roots of a cubic.
 */
#include "Runtime/Particles/PolynomialCurve.h"

#include <cmath>
#include <cstring>

namespace
{
// The cubic of the curve's segment between keys lhs and rhs, in the time since key lhs.
void SegmentCubic(const AnimationCurve& curve, int lhs, int rhs, float out[4])
{
    AnimationCurve::Cache cache;
    curve.FillSegmentCache(cache, lhs, rhs, 0.0f);
    for (int k = 0; k < 4; ++k)
        out[k] = cache.coeff[k];
}

void Scale(float* coefficients, int count, float factor)
{
    for (int i = 0; i < count; ++i)
        coefficients[i] *= factor;
}
} // namespace

// Optimized form ----------------------------------------------------------------------------------------

bool OptimizedPolynomialCurve::IsOptimizable(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    if (n < 2)
        return true;
    // Both end keys must sit on 0 and 1 because this form has no lead-in or hold segment; the
    // middle key of three becomes the split.
    return std::fabs(curve.GetKey(0).time) <= 1e-4f && std::fabs(curve.GetKey(n - 1).time - 1.0f) <= 1e-4f;
}

bool OptimizedPolynomialCurve::BuildFromCurve(AnimationCurve& curve, float factor)
{
    if (!IsOptimizable(curve))
        return false;
    splitTime = 1.0f;
    std::memset(segments, 0, sizeof(segments));
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        segments[0][3] = segments[1][3] = curve.GetKey(0).value * factor;
        return true;
    }
    SegmentCubic(curve, 0, 1, segments[0]);
    if (n == 3)
    {
        SegmentCubic(curve, 1, 2, segments[1]);
        splitTime = curve.GetKey(1).time;
    }
    else
        std::memcpy(segments[1], segments[0], sizeof(segments[0]));
    // Runs over both rows as one block of eight floats, so segment 1 must be filled by now.
    Scale(&segments[0][0], 8, factor);
    return true;
}

void OptimizedPolynomialCurve::Integrate()
{
    for (float* s : segments)
    {
        // One factor x stays out of the coefficients and is multiplied in by EvaluateIntegrated.
        // The constant needs no division, since d integrates to d x.
        s[0] = s[0] / 4.0f;
        s[1] = s[1] / 3.0f;
        s[2] = s[2] / 2.0f;
    }
}

void OptimizedPolynomialCurve::DoubleIntegrate()
{
    const float* s0 = segments[0];
    const float split = splitTime;
    // Read from the coefficients as built, so it has to come before the loop below changes them.
    integralAtSplit = split * (s0[3] + split * (s0[2] / 2.0f + split * (s0[1] / 3.0f + s0[0] / 4.0f * split)));
    for (float* s : segments)
    {
        s[0] = s[0] / 20.0f;
        s[1] = s[1] / 12.0f;
        s[2] = s[2] / 6.0f;
        s[3] = s[3] / 2.0f;
    }
}

float OptimizedPolynomialCurve::EvaluateIntegrated(float t) const
{
    // Clamping cuts t in two: with the split at 0.4, t = 0.7 gives u = 0.4 and x = 0.3, all of
    // segment 0 plus 0.3 of segment 1. Up to the split x is 0 and the second term vanishes.
    const float u = std::fmin(t, splitTime);
    const float x = std::fmax(t - splitTime, 0.0f);
    const float* a = segments[0];
    const float* b = segments[1];
    return u * (a[3] + u * (a[2] + u * (a[1] + a[0] * u))) + x * (b[3] + x * (b[2] + x * (x * b[0] + b[1])));
}

float OptimizedPolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const float u = std::fmin(t, splitTime);
    const float x = std::fmax(t - splitTime, 0.0f);
    const float* a = segments[0];
    const float* b = segments[1];
    // The last term carries the area gathered before the split through the time after it. For a
    // constant 2 split at 0.5, t = 1 gives 0.25 + 0.25 + 0.5 * 1 = 1, which is 2 t^2 / 2.
    return u * u * (a[3] + u * (a[2] + u * (a[1] + a[0] * u))) + x * x * (b[3] + x * (b[2] + x * (x * b[0] + b[1]))) +
           x * integralAtSplit;
}

// Full form ------------------------------------------------------------------------------------------------

bool PolynomialCurve::IsValid(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    // Seven keys from 0.1 to 0.9 need 6 + 1 + 1 = 8 segments and fit; an eighth key makes 9 and
    // does not.
    const int segmentsNeeded =
        (n - 1) + (curve.GetKey(0).time != 0.0f ? 1 : 0) + (curve.GetKey(n - 1).time != 1.0f ? 1 : 0);
    return segmentsNeeded <= kMaxSegments;
}

void PolynomialCurve::BuildFromCurve(AnimationCurve& curve, float factor)
{
    std::memset(segments, 0, sizeof(segments));
    std::memset(integrals, 0, sizeof(integrals));
    std::memset(doubleIntegrals, 0, sizeof(doubleIntegrals));
    std::memset(times, 0, sizeof(times));
    segmentCount = 1;
    times[0] = kLastEnd;
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    if (n == 1)
    {
        segments[0][3] = curve.GetKey(0).value * factor;
        return;
    }
    int count = 0;
    if (curve.GetKey(0).time != 0.0f)
    {
        segments[0][3] = curve.GetKey(0).value;
        times[0] = curve.GetKey(0).time;
        count = 1;
    }
    for (int i = 0; i + 1 < n && count < kMaxSegments; ++i, ++count)
    {
        SegmentCubic(curve, i, i + 1, segments[count]);
        times[count] = curve.GetKey(i + 1).time;
    }
    if (curve.GetKey(n - 1).time != 1.0f && count < kMaxSegments)
    {
        segments[count][3] = curve.GetKey(n - 1).value;
        ++count;
    }
    segmentCount = count;
    // Stretches whichever segment came last. Two or more keys add at least one pair, so count is
    // not 0 here.
    times[count - 1] = kLastEnd;
    // The values above were stored raw and are scaled once here; the single-key path applied
    // factor itself before returning.
    Scale(&segments[0][0], kMaxSegments * 4, factor);
}

void PolynomialCurve::PrefixIntegrals()
{
    float sum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        // Stored before adding, so integrals[0] is 0 and the stretched length of the last segment
        // only enters a sum that is not stored.
        integrals[i] = sum;
        const float* s = segments[i];
        const float length = times[i] - StartOf(i);
        sum += length * (s[3] + length * (s[2] / 2.0f + length * (s[1] / 3.0f + length * s[0] / 4.0f)));
    }
}

void PolynomialCurve::Integrate()
{
    // Needs the coefficients as built, so it must run before the divisions.
    PrefixIntegrals();
    for (int i = 0; i < segmentCount; ++i)
    {
        segments[i][0] = segments[i][0] / 4.0f;
        segments[i][1] = segments[i][1] / 3.0f;
        segments[i][2] = segments[i][2] / 2.0f;
    }
}

void PolynomialCurve::DoubleIntegrate()
{
    PrefixIntegrals();
    for (int i = 0; i < segmentCount; ++i)
    {
        segments[i][0] = segments[i][0] / 20.0f;
        segments[i][1] = segments[i][1] / 12.0f;
        segments[i][2] = segments[i][2] / 6.0f;
        segments[i][3] = segments[i][3] / 2.0f;
    }
    float sum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        doubleIntegrals[i] = sum;
        const float length = std::fmax(times[i] - StartOf(i), 0.0f);
        const float* s = segments[i];
        // Across a segment the double integral grows by its length times the area already
        // gathered, plus the segment's own part from the converted coefficients.
        sum += length * integrals[i] + length * length * (s[3] + length * (s[2] + length * (s[1] + length * s[0])));
    }
}

int PolynomialCurve::FindSegment(float t) const
{
    // A time equal to an end belongs to the earlier segment. Times past the last end, and NaN,
    // match nothing and give -1.
    for (int i = 0; i < segmentCount; ++i)
        if (times[i] >= t)
            return i;
    return -1;
}

float PolynomialCurve::EvaluateIntegrated(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float x = t - StartOf(i);
    const float* s = segments[i];
    return integrals[i] + x * (s[3] + x * (s[2] + x * (s[1] + x * s[0])));
}

float PolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float x = t - StartOf(i);
    const float* s = segments[i];
    return doubleIntegrals[i] + x * integrals[i] + x * x * (s[3] + x * (s[2] + x * (s[1] + x * s[0])));
}

// Roots ------------------------------------------------------------------------------------------------------

int CubicPolynomialRoots(float a, float b, float c, float d, float roots[3])
{
    if (std::fabs(a) >= 1e-4f)
    {
        // Cardano on the monic cubic, in double precision, for one real root; then the deflated quadratic.
        const double A = double(b) / double(a), B = double(c) / double(a), C = double(d) / double(a);
        // For x^3 - 6x^2 + 11x - 6, Q = -1/3, R = 0 and D = -1/27, so the cosine branch gives 1 +
        // 2 = 3. Dividing that root out leaves x^2 - 3x + 2, whose discriminant 1 gives 2 and 1.
        const double Q = (3.0 * B - A * A) / 9.0;
        const double R = (9.0 * A * B - 27.0 * C - 2.0 * A * A * A) / 54.0;
        const double D = Q * Q * Q + R * R;
        double root;
        if (D >= 0.0)
        {
            const double s = std::sqrt(D);
            root = std::cbrt(R + s) + std::cbrt(R - s) - A / 3.0;
        }
        else
        {
            // D below 0 forces Q below 0, which keeps both square roots real and the acos argument
            // between -1 and 1.
            const double angle = std::acos(R / std::sqrt(-Q * Q * Q));
            root = 2.0 * std::sqrt(-Q) * std::cos(angle / 3.0) - A / 3.0;
        }
        const float r = float(root);
        roots[0] = r;
        const float qa = a, qb = a * r + b, qc = b * r + c + a * r * r;
        const float discriminant = qb * qb - 4.0f * qa * qc;
        if (discriminant < 0.0f)
            return 1;
        const float s = std::sqrt(discriminant);
        // The roots are not sorted, and a repeated root is counted each time it occurs.
        roots[1] = (-qb + s) / (2.0f * qa);
        roots[2] = (-qb - s) / (2.0f * qa);
        return 3;
    }
    // With b tiny as well the equation is linear; with c also tiny it counts as constant and has
    // no root, whatever d is.
    if (std::fabs(b) < 1e-5f)
    {
        if (std::fabs(c) > 1e-5f)
        {
            roots[0] = -d / c;
            return 1;
        }
        return 0;
    }
    const float discriminant = c * c - 4.0f * b * d;
    if (discriminant < 0.0f)
        return 0;
    const float s = std::sqrt(discriminant);
    roots[0] = (-c + s) / (2.0f * b);
    roots[1] = (-c - s) / (2.0f * b);
    return 2;
}

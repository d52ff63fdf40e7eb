/*
 * Builds, evaluates and measures a module's animatable number, held as keyed curves plus
 * polynomial forms derived from them. BuildOptimized bakes scalar into those forms, so it has to
 * run again after a change to a curve, the scalar or the state; otherwise evaluation keeps using
 * the old forms while isOptimized is set. Value ranges come from the keyed curves and are scaled
 * at the end, while integral ranges come from polynomial forms that already contain the scalar.
 * Reading a stored curve ends with the rebuild, since the derived forms are not stored.
 */
#include "Runtime/Particles/MinMaxCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Foundation/Serialize/TransferFunctions.h"

namespace
{
void SetFlatCurve(AnimationCurve& curve, float value)
{
    const Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.Assign(keys, 2);
    curve.SetPreInfinity(kWrapClamp);
    curve.SetPostInfinity(kWrapClamp);
}

// A NaN value fails both comparisons and leaves the range as it was.
void Extend(std::pair<float, float>& range, float value)
{
    range.first = std::min(range.first, value);
    range.second = std::max(range.second, value);
}

void Union(std::pair<float, float>& range, const std::pair<float, float>& other)
{
    Extend(range, other.first);
    Extend(range, other.second);
}

// The curve's values at its first key, at each segment's end and at the segment's turning points.
void ExtendByCurve(std::pair<float, float>& range, const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    Extend(range, curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        // The cubic runs in time local to the segment, from 0 at key i to length at key i + 1.
        AnimationCurve::Cache cache;
        curve.FillSegmentCache(cache, i, i + 1, 0.0f);
        const float* s = cache.coeff;
        const float length = curve.GetKey(i + 1).time - curve.GetKey(i).time;
        const float polynomial[4] = {s[0], s[1], s[2], s[3]};
        Extend(range, EvaluateSegment(polynomial, length));
        // The derivative 3a x^2 + 2b x + c.
        const float a = 3.0f * s[0], b = 2.0f * s[1], c = s[2];
        float roots[2];
        int count = 0;
        // A near-zero a would blow up the division by 2a, so the derivative is solved as a line.
        // For -4x^2 + 4x over length 1, a is 0, b is -8 and c is 4: the root is 0.5 with value 1,
        // which the ends, both 0, would miss.
        if (std::fabs(a) < 1e-5f)
        {
            if (std::fabs(b) > 1e-5f)
                roots[count++] = -c / b;
        }
        else
        {
            const float discriminant = b * b - 4.0f * a * c;
            // A negative discriminant means the slope never changes sign, so the segment's ends
            // already bound it.
            if (discriminant >= 0.0f)
            {
                const float root = std::sqrt(discriminant);
                roots[count++] = (-b + root) / (2.0f * a);
                roots[count++] = (-b - root) / (2.0f * a);
            }
        }
        // Roots outside the segment belong to the cubic's continuation, which the curve never
        // shows.
        for (int k = 0; k < count; ++k)
            if (roots[k] >= 0.0f && roots[k] < length)
                Extend(range, EvaluateSegment(polynomial, roots[k]));
    }
}

// The integral's range over one segment of [start, end): at the segment polynomial's roots (before it
// was integrated) inside it, and at its end.
template <class Integrated>
void ExtendByIntegralSegment(std::pair<float, float>& range, const float* polynomial, float start, float end,
                             const Integrated& integrated)
{
    // An integral turns where its integrand is zero, so the candidates are the roots of the
    // original cubic. For 1 - 2t over 0..1 the root is 0.5, where the integral t - t^2 peaks at
    // 0.25; at the end it is back to 0, giving the range (0, 0.25).
    float roots[3];
    const int count = CubicPolynomialRoots(polynomial[0], polynomial[1], polynomial[2], polynomial[3], roots);
    for (int k = 0; k < count; ++k)
    {
        // Roots are local to the segment, while the integral is evaluated at curve time.
        const float at = roots[k] + start;
        if (at >= start && at < end)
            Extend(range, integrated(at));
    }
    Extend(range, integrated(end));
}

std::pair<float, float> IntegralRange(const OptimizedPolynomialCurve& curve)
{
    // Integrate changes the curve in place, and the untouched original is still needed for its
    // roots.
    OptimizedPolynomialCurve integrated = curve;
    integrated.Integrate();
    auto at = [&](float t) { return integrated.EvaluateIntegrated(t); };
    // The integral is 0 at time 0, so 0 belongs to the range from the start.
    std::pair<float, float> range(0.0f, 0.0f);
    ExtendByIntegralSegment(range, curve.segments[0], 0.0f, curve.splitTime, at);
    ExtendByIntegralSegment(range, curve.segments[1], curve.splitTime, 1.0f, at);
    return range;
}

std::pair<float, float> IntegralRange(const PolynomialCurve& curve)
{
    PolynomialCurve integrated = curve;
    integrated.Integrate();
    auto at = [&](float t) { return integrated.EvaluateIntegrated(t); };
    std::pair<float, float> range(0.0f, 0.0f);
    for (int i = 0; i < curve.segmentCount; ++i)
        ExtendByIntegralSegment(range, curve.segments[i], curve.StartOf(i), curve.times[i], at);
    return range;
}

// 20 samples at 0.05, 0.10, ... 1.00 (0.05 added each time), from (0, 0).
template <class Curve> std::pair<float, float> DoubleIntegralRange(const Curve& curve)
{
    // No turning points are solved for here: the range is an approximation, and a peak between two
    // samples counts only as high as its neighbouring samples.
    Curve integrated = curve;
    integrated.DoubleIntegrate();
    std::pair<float, float> range(0.0f, 0.0f);
    float t = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        t += 0.05f;
        Extend(range, integrated.EvaluateDoubleIntegrated(t));
    }
    return range;
}
} // namespace

MinMaxCurve::MinMaxCurve()
{
    SetFlatCurve(maxCurve, 1.0f);
    SetFlatCurve(minCurve, 0.0f);
    // The results are ignored and isOptimized stays false, so a new object switched to a curve
    // state uses the keyed curves until BuildOptimized runs.
    polyMax.BuildFromCurve(maxCurve, 1.0f);
    polyMin.BuildFromCurve(minCurve, 1.0f);
}

// Evaluate comes here for curve states without optimised forms. With scalar 2, curve values 1 and
// 0 and r 0.25, the result is 0.25 * 2 + 0.75 * 0 = 0.5.
float MinMaxCurve::EvaluateSlow(float t, float r)
{
    float v = maxCurve.Evaluate(t) * scalar;
    if (minMaxState == kMMCTwoCurves)
        v = r * v + (1.0f - r) * (minCurve.Evaluate(t) * scalar);
    return v;
}

bool MinMaxCurve::BuildOptimized()
{
    isOptimized = polyMax.BuildFromCurve(maxCurve, scalar);
    // With a single curve polyMin repeats polyMax, so the blend in Evaluate gives the same value
    // for any r. If the first build failed, polyMin keeps its old content, which is not read while
    // isOptimized is false.
    if (isOptimized)
        isOptimized = polyMin.BuildFromCurve(UsesMinCurve() ? minCurve : maxCurve, scalar);
    return isOptimized;
}

std::pair<float, float> MinMaxCurve::GetRange()
{
    // An inverted infinite range lets the first value set both ends.
    std::pair<float, float> range(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
    ExtendByCurve(range, maxCurve);
    if (UsesMinCurve())
        ExtendByCurve(range, minCurve);
    return {scalar * range.first, scalar * range.second};
}

// The union of a range over both forms: the optimised ones when built, else the polynomial pair.
template <class RangeOf> std::pair<float, float> MinMaxCurve::RangeOfBoth(RangeOf rangeOf)
{
    std::pair<float, float> range;
    if (isOptimized)
    {
        range = rangeOf(polyMax);
        Union(range, rangeOf(polyMin));
        return range;
    }
    // Temporary forms, built for this call and not kept. Like the optimised ones they include the
    // scalar, so the result is not multiplied again as in GetRange.
    PolynomialCurve max, min;
    BuildPolynomialCurvePair(*this, max, min);
    range = rangeOf(max);
    Union(range, rangeOf(min));
    return range;
}

std::pair<float, float> MinMaxCurve::GetIntegralRange()
{
    return RangeOfBoth([](const auto& form) { return IntegralRange(form); });
}

std::pair<float, float> MinMaxCurve::GetDoubleIntegralRange()
{
    return RangeOfBoth([](const auto& form) { return DoubleIntegralRange(form); });
}

bool MinMaxCurve::IsValidForPolynomial() const
{
    // A minCurve that does not fit matters only in the states that read it.
    return PolynomialCurve::IsValid(maxCurve) && (!UsesMinCurve() || PolynomialCurve::IsValid(minCurve));
}

void BuildPolynomialCurvePair(MinMaxCurve& curve, PolynomialCurve& max, PolynomialCurve& min)
{
    // Repeats UsesMinCurve, which is private to the struct; the two must stay in step.
    const bool usesMin = curve.minMaxState == kMMCTwoCurves || curve.minMaxState == kMMCTwoConstants;
    max.BuildFromCurve(curve.maxCurve, curve.scalar);
    min.BuildFromCurve(usesMin ? curve.minCurve : curve.maxCurve, curve.scalar);
}

template <class TransferFunction> void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(maxCurve, "maxCurve");
    transfer.Transfer(minCurve, "minCurve");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // The state is corrected before the rebuild, because it decides which curve polyMin is
        // built from.
        if (minMaxState < kMMCScalar || minMaxState > kMMCTwoConstants)
            minMaxState = kMMCScalar;
        BuildOptimized();
    }
}

// The template's body is visible only here, so each transfer class used elsewhere needs its
// instantiation in this list.
template void MinMaxCurve::Transfer(BinaryWriteTransfer&);
template void MinMaxCurve::Transfer(BinaryReadTransfer&);
template void MinMaxCurve::Transfer(RemapPPtrTransfer&);
template void MinMaxCurve::Transfer(TypeTreeBuildTransfer&);

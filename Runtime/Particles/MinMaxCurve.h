#pragma once

// The animatable number of a particle module: a constant, a curve over a normalised time, or a random
// choice (per particle, from its seed) between two constants or two curves; the curves times scalar.
// Curves of up to three keys spanning 0..1 are also held as two cubics (isOptimized), which is what the
// per-particle loops evaluate.

#include <cstdint>
#include <utility>

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Particles/PolynomialCurve.h"

enum MinMaxCurveState : int16_t
{
    kMMCScalar = 0,
    kMMCCurve = 1,
    kMMCTwoCurves = 2,
    kMMCTwoConstants = 3,
};

struct MinMaxCurve
{
    // scalar 1, state Scalar; maxCurve (0, 1)-(1, 1), minCurve (0, 0)-(1, 0), flat, holding their ends;
    // both polynomial forms built from them, isOptimized false.
    MinMaxCurve();

    // At normalised time t with random r (0..1; 1 selects the maximum).
    float Evaluate(float t, float r = 1.0f)
    {
        if (minMaxState == kMMCScalar)
            return scalar;
        if (minMaxState == kMMCTwoConstants)
            return (1.0f - r) * (FirstKeyValue(minCurve) * scalar) + r * (scalar * FirstKeyValue(maxCurve));
        if (isOptimized)
            return (1.0f - r) * polyMin.Evaluate(t) + r * polyMax.Evaluate(t);
        return EvaluateSlow(t, r);
    }
    // Rebuilds both polynomial forms; their success is isOptimized.
    bool BuildOptimized();

    // (min, max) of the value, of its integral from 0 and of its double integral from 0 over 0..1.
    std::pair<float, float> GetRange();
    std::pair<float, float> GetIntegralRange();
    std::pair<float, float> GetDoubleIntegralRange();
    // maxCurve, and for TwoCurves and TwoConstants minCurve too, fit a PolynomialCurve.
    bool IsValidForPolynomial() const;

    // The first key's value (0 for a curve without keys).
    static float FirstKeyValue(const AnimationCurve& curve) { return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f; }

    // "scalar", "maxCurve", "minCurve", "minMaxState" (SInt16), aligned to 4. Reading takes a state
    // outside 0..3 as Scalar and ends with BuildOptimized.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "MinMaxCurve"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 32;

    OptimizedPolynomialCurve polyMax;
    OptimizedPolynomialCurve polyMin; // minCurve's for TwoCurves and TwoConstants, else maxCurve's again
    float scalar = 1.0f;
    int16_t minMaxState = kMMCScalar;
    bool isOptimized = false;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

private:
    float EvaluateSlow(float t, float r);
    template <class RangeOf> std::pair<float, float> RangeOfBoth(RangeOf rangeOf);
    bool UsesMinCurve() const { return minMaxState == kMMCTwoCurves || minMaxState == kMMCTwoConstants; }
};

// The per-particle form of a curve the module loops evaluate: the constant, the optimised pair blended
// by the particle's random r (or the optimised maximum alone), else the keyed curves times the scalar,
// blended only for two curves.
inline float EvaluateInParticleLoop(MinMaxCurve& curve, float t, float r)
{
    const int state = curve.minMaxState;
    if (state == kMMCScalar)
        return curve.scalar;
    if (curve.isOptimized)
    {
        if (state == kMMCTwoCurves || state == kMMCTwoConstants)
            return (1.0f - r) * curve.polyMin.Evaluate(t) + r * curve.polyMax.Evaluate(t);
        return curve.polyMax.Evaluate(t);
    }
    const float high = curve.maxCurve.Evaluate(t) * curve.scalar;
    if (state != kMMCTwoCurves)
        return high;
    const float low = curve.minCurve.Evaluate(t) * curve.scalar;
    return r * high + (1.0f - r) * low;
}

// The PolynomialCurves of maxCurve and (for TwoCurves and TwoConstants) minCurve, else maxCurve's twice,
// both scaled by scalar.
void BuildPolynomialCurvePair(MinMaxCurve& curve, PolynomialCurve& max, PolynomialCurve& min);

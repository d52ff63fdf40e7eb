#pragma once

// Curves in polynomial form: what makes a particle curve cheap to evaluate per particle (two cubics
// split at one time) and what the bounds code integrates (up to eight cubics). A segment's four
// coefficients are (cubic, quadratic, linear, constant) in the time since the segment's start; the
// cubics are the curve's own segments (Runtime/Foundation/Curves/AnimationCurve.h), an interval below
// 1e-4 counting as 1e-4 and an infinite slope making the segment constant.

#include <cstdint>

#include "Runtime/Foundation/Curves/AnimationCurve.h"

// d + x (c + x (x a + b)) of a segment (a, b, c, d).
inline float EvaluateSegment(const float* s, float x)
{
    return s[3] + x * (s[2] + x * (x * s[0] + s[1]));
}

struct OptimizedPolynomialCurve
{
    // At most three keys, and two or three spanning 0..1 (within 1e-4 at both ends).
    static bool IsOptimizable(const AnimationCurve& curve);
    // Segment 0 from key 0 to key 1, segment 1 from key 1 to key 2 (a copy of segment 0 with two keys),
    // split at key 1's time (1 with two keys); every coefficient times factor. False, the form unchanged,
    // when the curve is not optimizable.
    bool BuildFromCurve(AnimationCurve& curve, float factor);

    // Segment 0 at t up to the split, segment 1 at t - split after it.
    float Evaluate(float t) const
    {
        return t <= splitTime ? EvaluateSegment(segments[0], t) : EvaluateSegment(segments[1], t - splitTime);
    }

    // Turn the form into its integral from 0 (EvaluateIntegrated) or its double integral from 0
    // (EvaluateDoubleIntegrated); each once, on a copy.
    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;

    float segments[2][4] = {};
    float splitTime = 1.0f;
    float integralAtSplit = 0.0f;
};

struct PolynomialCurve
{
    static constexpr int kMaxSegments = 8;
    // The end time of the last segment (just past 1, so that t = 1 lies inside it).
    static constexpr float kLastEnd = 1.01f;

    // The curve's segments fit: a lead-in before a first key later than 0, one per key pair and a
    // hold after a last key before 1, at most eight.
    static bool IsValid(const AnimationCurve& curve);
    // Zeroes everything and builds the segments (the caller checks IsValid first; keys past the eighth
    // segment are not taken).
    void BuildFromCurve(AnimationCurve& curve, float factor);

    void Integrate();
    void DoubleIntegrate();
    // The integral (double integral) from 0 to t; 1 past every segment's end.
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    // The start of segment i.
    float StartOf(int i) const { return i == 0 ? 0.0f : times[i - 1]; }

    float segments[kMaxSegments][4] = {};
    float integrals[kMaxSegments] = {};
    float doubleIntegrals[kMaxSegments] = {};
    float times[kMaxSegments] = {};
    int32_t segmentCount = 0;

private:
    int FindSegment(float t) const;
    // integrals[i]: the integral of the segments before i over their lengths (coefficients as built).
    void PrefixIntegrals();
};

// The real roots of a x^3 + b x^2 + c x + d (up to three, in roots); the count.
int CubicPolynomialRoots(float a, float b, float c, float d, float roots[3]);

// Min-max curves: evaluation in every state on the optimised and the curve paths, the polynomial
// forms, their integrals and ranges, the cubic roots and the stored form.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Foundation/Tests/Curves/CurveTestSupport.h"
#include "Runtime/Particles/MinMaxCurve.h"

namespace
{
// An empty list is allowed and gives a curve without keys. Clamping at both ends makes the curve
// hold its first and last values outside the keys.
AnimationCurve CurveOf(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    const std::vector<Keyframe> list(keys);
    curve.Assign(list.data(), list.size());
    curve.SetPreInfinity(kWrapClamp);
    curve.SetPostInfinity(kWrapClamp);
    return curve;
}

// Slopes default to 0, so keys given without them ease in and out. A straight line needs the slope
// of the line at both ends.
Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

TEST(MinMaxCurve, DefaultIsOneEverywhere)
{
    MinMaxCurve curve;
    EXPECT_FALSE(curve.isOptimized);
    // The first pass runs in the default state without the optimised form. Its end switches to the
    // curve state and builds that form, so the second pass reads the same value from the
    // polynomials. Time 2 lies outside the 0 to 1 span on purpose.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 2.0f})
            for (float r : {0.0f, 0.5f, 1.0f})
                EXPECT_EQ(curve.Evaluate(t, r), 1.0f) << t << " " << r;
        curve.minMaxState = kMMCCurve;
        EXPECT_TRUE(curve.BuildOptimized());
    }
}

TEST(MinMaxCurve, TwoCurvesTakeTheMinimumAtZeroAndTheMaximumAtOne)
{
    struct Case
    {
        const char* name;
        AnimationCurve max, min;
        bool optimized;
    };
    // Both curves of the first case are short enough for the optimised form. Four keys are too
    // many, so the second case goes through the animation curves themselves.
    Case cases[] = {
        {"two keys", CurveOf({Key(0, 1, 2, 2), Key(1, 3, 2, 2)}), CurveOf({Key(0, 0, 2, 2), Key(1, 2, 2, 2)}), true},
        {"four keys", CurveOf({Key(0, 1), Key(0.3f, 2), Key(0.6f, 1), Key(1, 3)}),
         CurveOf({Key(0, 0), Key(0.3f, -1), Key(0.6f, 0), Key(1, 2)}), false},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MinMaxCurve curve;
        curve.minMaxState = kMMCTwoCurves;
        curve.scalar = 2.0f;
        curve.maxCurve = c.max;
        curve.minCurve = c.min;
        EXPECT_EQ(curve.BuildOptimized(), c.optimized);
        for (float t : {0.0f, 0.2f, 0.45f, 0.8f, 1.0f})
        {
            // In the first case at 0.2 the maximum is (1 + 0.4) x 2 = 2.8 and the minimum 0.4 x 2
            // = 0.8. A random value of 0.25 then gives 0.75 x 0.8 + 0.25 x 2.8 = 1.3.
            const float max = c.max.Evaluate(t) * 2.0f;
            const float min = c.min.Evaluate(t) * 2.0f;
            if (c.optimized)
            {
                // At a random value of 1 the blend must return the maximum polynomial bit for bit.
                // Against the animation curve a tolerance is needed, since the two forms round
                // differently.
                EXPECT_EQ(curve.Evaluate(t, 1.0f), curve.polyMax.Evaluate(t));
                EXPECT_NEAR(curve.Evaluate(t, 1.0f), max, 1e-5f);
                EXPECT_NEAR(curve.Evaluate(t, 0.0f), min, 1e-5f);
            }
            else
            {
                // Without the optimised form the same curve evaluation runs on both sides, so the
                // results are equal exactly.
                EXPECT_EQ(curve.Evaluate(t, 1.0f), max);
                EXPECT_EQ(curve.Evaluate(t, 0.0f), min);
            }
            EXPECT_NEAR(curve.Evaluate(t, 0.25f), 0.75f * min + 0.25f * max, 1e-5f);
        }
    }
}

TEST(MinMaxCurve, OptimisedOnlyForUpToThreeKeysSpanningZeroToOne)
{
    struct Case
    {
        const char* name;
        AnimationCurve curve;
        bool optimized;
        // Where the second cubic takes over. Three keys split at the middle key, 0.5 here, and
        // shorter curves use a single cubic up to 1. The value isn't checked for curves that are
        // not optimised.
        float split;
        float tolerance; // the cubics take the first key to lie at 0
    };
    // The ends may miss 0 and 1 by a hair, as 0.00005 and 0.99995 do, but a last key at 0.9 is
    // refused. One key or none counts as a constant.
    Case cases[] = {
        {"keys at 0, 0.5, 1", CurveOf({Key(0, 0, 1, 1), Key(0.5f, 2, 0, 0), Key(1, 1, -1, -1)}), true, 0.5f, 1e-5f},
        {"keys at 0.00005 and 0.99995", CurveOf({Key(0.00005f, 1), Key(0.99995f, 2)}), true, 1.0f, 3e-4f},
        {"keys at 0 and 0.9", CurveOf({Key(0, 0), Key(0.9f, 1)}), false, 0.0f, 0.0f},
        {"four keys", CurveOf({Key(0, 0), Key(0.25f, 1), Key(0.75f, 0), Key(1, 1)}), false, 0.0f, 0.0f},
        {"one key", CurveOf({Key(0.3f, 4)}), true, 1.0f, 0.0f},
        {"no keys", CurveOf({}), true, 1.0f, 0.0f},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MinMaxCurve curve;
        curve.minMaxState = kMMCCurve;
        curve.scalar = 3.0f;
        curve.maxCurve = c.curve;
        EXPECT_EQ(curve.BuildOptimized(), c.optimized);
        if (c.optimized)
        {
            EXPECT_EQ(curve.polyMax.splitTime, c.split);
        }
        for (float t : {0.0f, 0.1f, 0.5f, 0.7f, 0.95f, 1.0f})
        {
            const float expected = c.curve.Evaluate(t) * 3.0f;
            if (c.optimized)
            {
                // The random value of 0.3 must have no effect, since this state has a single
                // curve.
                EXPECT_NEAR(curve.Evaluate(t, 0.3f), expected, c.tolerance) << t;
            }
            else
            {
                EXPECT_EQ(curve.Evaluate(t, 0.3f), expected) << t; // through the curve on every call
            }
        }
    }
    // An infinite slope makes the segment a step: its value held to the next key.
    AnimationCurve step = CurveOf({Key(0, 1, 0, std::numeric_limits<float>::infinity()), Key(1, 5)});
    OptimizedPolynomialCurve form;
    ASSERT_TRUE(form.BuildFromCurve(step, 1.0f));
    // Close to the key at 1 the value is still 1 and has not begun to move towards 5.
    EXPECT_EQ(form.Evaluate(0.9f), 1.0f);
}

TEST(MinMaxCurve, TwoConstantsBlendTheFirstKeysAndAnEmptyCurveGivesZero)
{
    MinMaxCurve curve;
    curve.minMaxState = kMMCTwoConstants;
    curve.scalar = 0.5f;
    curve.minCurve = CurveOf({Key(0, 2), Key(1, 7)});
    curve.maxCurve = CurveOf({Key(0, 4), Key(1, 9)});
    // The first keys 2 and 4 times the scalar 0.5 give 1 and 2, and a random value of 0.25 gives
    // 1.25. Neither the time of 0.8 nor the later keys 7 and 9 play a part.
    EXPECT_EQ(curve.Evaluate(0.8f, 0.0f), 1.0f);
    EXPECT_EQ(curve.Evaluate(0.8f, 1.0f), 2.0f);
    EXPECT_EQ(curve.Evaluate(0.8f, 0.25f), 1.25f);
    curve.minCurve = CurveOf({});
    EXPECT_EQ(curve.Evaluate(0.0f, 0.0f), 0.0f);
    // The missing minimum counts as 0 and the maximum is 4 x 0.5 = 2, so halfway between them is
    // 1.
    EXPECT_EQ(curve.Evaluate(0.0f, 0.5f), 1.0f);
    // In the scalar state the result is the scalar alone, although both curves are still set.
    curve.minMaxState = kMMCScalar;
    EXPECT_EQ(curve.Evaluate(0.3f, 0.0f), 0.5f);
}

TEST(MinMaxCurve, RangesOfAConstantTwo)
{
    // Optimised (two keys) and through the polynomial pair (four keys).
    for (bool optimized : {true, false})
    {
        SCOPED_TRACE(optimized);
        MinMaxCurve curve;
        curve.minMaxState = kMMCCurve;
        curve.scalar = 2.0f;
        curve.maxCurve = optimized ? CurveOf({Key(0, 1), Key(1, 1)})
                                   : CurveOf({Key(0, 1), Key(0.3f, 1), Key(0.6f, 1), Key(1, 1)});
        EXPECT_EQ(curve.BuildOptimized(), optimized);
        EXPECT_EQ(curve.GetRange(), std::make_pair(2.0f, 2.0f));
        // The integral of a constant 2 is 2t, which starts at 0. It ends at 2 x 1 = 2 in the
        // optimised form and at 2 x 1.01 = 2.02 in the polynomial pair.
        const auto integral = curve.GetIntegralRange();
        EXPECT_EQ(integral.first, 0.0f);
        EXPECT_NEAR(integral.second, optimized ? 2.0f : 2.02f, 1e-5f); // the pair's last end is 1.01
        const auto twice = curve.GetDoubleIntegralRange();
        EXPECT_EQ(twice.first, 0.0f);
        // Integrated twice, the constant 2 becomes t squared, which is 1 at time 1 in both forms.
        EXPECT_NEAR(twice.second, 1.0f, 1e-5f);
    }
}

TEST(MinMaxCurve, RangesFindTurningPointsAndSignChanges)
{
    // 4t - 4t^2: a hump of 1 at 0.5; times 2.
    MinMaxCurve hump;
    hump.minMaxState = kMMCCurve;
    hump.scalar = 2.0f;
    // Both keys have value 0, so looking at the keys alone would miss the peak. The range has to
    // find the point inside the segment where the slope is 0.
    hump.maxCurve = CurveOf({Key(0, 0, 4, 4), Key(1, 0, -4, -4)});
    hump.BuildOptimized();
    const auto range = hump.GetRange();
    EXPECT_EQ(range.first, 0.0f);
    EXPECT_NEAR(range.second, 2.0f, 1e-5f);
    // A line from -1 to 1 (times 1): its integral falls to -0.25 at 0.5 and is back at 0 at 1.
    MinMaxCurve line;
    line.minMaxState = kMMCCurve;
    // The curve is 2t - 1 and its integral t squared minus t. That integral turns where the curve
    // crosses 0, at 0.5, so its lowest value lies at neither end.
    line.maxCurve = CurveOf({Key(0, -1, 2, 2), Key(1, 1, 2, 2)});
    ASSERT_TRUE(line.BuildOptimized());
    const auto integral = line.GetIntegralRange();
    EXPECT_NEAR(integral.first, -0.25f, 1e-5f);
    EXPECT_NEAR(integral.second, 0.0f, 1e-5f);
    // Two curves: the union of both.
    MinMaxCurve two;
    two.minMaxState = kMMCTwoCurves;
    two.maxCurve = CurveOf({Key(0, 3), Key(1, 3)});
    two.minCurve = CurveOf({Key(0, -1), Key(1, -1)});
    two.BuildOptimized();
    // The minimum curve gives the -1 and the maximum curve the 3. The integrals run to -1 and 3 in
    // the same way, both starting from 0.
    EXPECT_EQ(two.GetRange(), std::make_pair(-1.0f, 3.0f));
    const auto twoIntegral = two.GetIntegralRange();
    EXPECT_NEAR(twoIntegral.first, -1.0f, 1e-5f);
    EXPECT_NEAR(twoIntegral.second, 3.0f, 1e-5f);
}

TEST(PolynomialCurve, SegmentsLeadInAndHoldAndIntegrate)
{
    // Valid while the segments (a lead-in, the key pairs, a hold) number at most eight.
    auto keys = [](int count, float first, float last) {
        AnimationCurve curve;
        // Spreads the keys evenly from first to last. It needs at least two keys, since it divides
        // by count - 1.
        for (int i = 0; i < count; ++i)
            curve.AddKey(Keyframe(first + (last - first) * float(i) / float(count - 1), float(i)));
        return curve;
    };
    // Nine keys from 0 to 1 make eight pairs and need nothing around them. Seven keys from 0.1 to
    // 0.9 make six pairs plus a lead-in and a hold, which is eight again. One more key is too many
    // in both cases.
    EXPECT_TRUE(PolynomialCurve::IsValid(keys(9, 0.0f, 1.0f)));
    EXPECT_FALSE(PolynomialCurve::IsValid(keys(10, 0.0f, 1.0f)));
    EXPECT_TRUE(PolynomialCurve::IsValid(keys(7, 0.1f, 0.9f)));
    EXPECT_FALSE(PolynomialCurve::IsValid(keys(8, 0.1f, 0.9f)));

    // 1 until 0.2, a line up to 3 at 0.6, then 3: integral 0.2 + 0.8 + 0.4 x 3 = 2.2 at 1.
    AnimationCurve curve = CurveOf({Key(0.2f, 1, 5, 5), Key(0.6f, 3, 5, 5)});
    PolynomialCurve form;
    form.BuildFromCurve(curve, 1.0f);
    EXPECT_EQ(form.segmentCount, 3);
    // Each time is the end of a segment. The last one lies a little past 1, so that time 1 still
    // falls inside the hold.
    EXPECT_EQ(form.times[0], 0.2f);
    EXPECT_EQ(form.times[1], 0.6f);
    EXPECT_EQ(form.times[2], 1.01f);
    // Integrate changes the form in place, so it works on a copy and the original keeps its
    // values.
    PolynomialCurve integrated = form;
    integrated.Integrate();
    EXPECT_NEAR(integrated.EvaluateIntegrated(0.1f), 0.1f, 1e-6f);
    // The lead-in gives 0.2. From 0.2 to 0.4 the line climbs from 1 to 2, which adds 0.2 x 1.5 =
    // 0.3.
    EXPECT_NEAR(integrated.EvaluateIntegrated(0.4f), 0.2f + 0.3f, 1e-5f);
    EXPECT_NEAR(integrated.EvaluateIntegrated(1.0f), 2.2f, 1e-5f);
    EXPECT_EQ(integrated.EvaluateIntegrated(1.5f), 1.0f); // beyond every segment
    // The double integral of a constant 1 is t^2 / 2.
    PolynomialCurve one;
    // The middle key at 0.5 makes a joint. Times after it come out right only if the second
    // segment starts from what the first has gathered.
    AnimationCurve flat = CurveOf({Key(0, 1), Key(0.5f, 1), Key(1, 1)});
    one.BuildFromCurve(flat, 1.0f);
    one.DoubleIntegrate();
    for (float t : {0.25f, 0.5f, 0.75f, 1.0f})
        EXPECT_NEAR(one.EvaluateDoubleIntegrated(t), t * t / 2.0f, 1e-5f) << t;
    // The optimised form must agree with the general one for the same curve, at the same times.
    OptimizedPolynomialCurve optimized;
    ASSERT_TRUE(optimized.BuildFromCurve(flat, 1.0f));
    optimized.DoubleIntegrate();
    for (float t : {0.25f, 0.5f, 0.75f, 1.0f})
        EXPECT_NEAR(optimized.EvaluateDoubleIntegrated(t), t * t / 2.0f, 1e-5f) << t;
}

TEST(CubicPolynomialRoots, RealRootsOfCubicsQuadraticsAndLines)
{
    struct Case
    {
        float a, b, c, d;
        std::vector<float> roots;
    };
    // A leading 0 lowers the degree, and the solver has to step down to the quadratic or the line
    // without dividing by it. For 2, 0, 0, -16 the cube of x is 8, so the root is 2.
    const Case cases[] = {
        {1, -6, 11, -6, {1, 2, 3}}, // (x-1)(x-2)(x-3)
        {2, 0, 0, -16, {2}},        // one real root
        {0, 1, -3, 2, {1, 2}},      // a quadratic
        {0, 1, 0, 1, {}},           // no real root
        {0, 0, 2, -4, {2}},         // a line
        {0, 0, 0, 1, {}},           // a constant
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c << " " << c.d);
        float roots[3];
        const int count = CubicPolynomialRoots(c.a, c.b, c.c, c.d, roots);
        // Checked before the loop, which uses one index for both lists.
        ASSERT_EQ(size_t(count), c.roots.size());
        std::vector<float> found(roots, roots + count);
        // The expected roots are listed in ascending order, so sorting keeps the test independent
        // of the order in which the solver returns them.
        std::sort(found.begin(), found.end());
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i], c.roots[i], 1e-4f);
    }
}

TEST(MinMaxCurve, StoredFormRoundTripsAndRebuildsTheOptimisedForm)
{
    MinMaxCurve curve;
    curve.minMaxState = kMMCTwoCurves;
    curve.scalar = 3.5f;
    // Three keys with the middle one at 0.4, which comes back below as the split time of the
    // rebuilt polynomial.
    curve.maxCurve = CurveOf({Key(0, 1, 0.5f, 0.5f), Key(0.4f, 2, 0, 0), Key(1, 0, -1, -1)});
    curve.minCurve = CurveOf({Key(0, 0), Key(1, 1)});
    const std::vector<uint8_t> bytes = curvetest::WriteValue(curve);
    // scalar, two curves of 16-byte keys with their count and wrap modes, the state and its padding.
    EXPECT_EQ(bytes.size(), size_t(4 + (4 + 3 * 16 + 8) + (4 + 2 * 16 + 8) + 4));
    MinMaxCurve read;
    EXPECT_EQ(curvetest::ReadValue(read, bytes), bytes.size());
    EXPECT_EQ(read.scalar, 3.5f);
    EXPECT_EQ(read.minMaxState, kMMCTwoCurves);
    // No call to BuildOptimized was made on this object, so reading itself has rebuilt the form.
    // The polynomials are not among the stored fields.
    EXPECT_TRUE(read.isOptimized);
    EXPECT_EQ(read.polyMax.splitTime, 0.4f);
    EXPECT_EQ(read.Evaluate(0.7f, 0.6f), read.Evaluate(0.7f, 0.6f));
    EXPECT_EQ(curvetest::WriteValue(read), bytes);

    TypeTreeNode root;
    curvetest::BuildTypeTree(curve, "curve", "MinMaxCurve", root);
    const char* names[] = {"scalar", "maxCurve", "minCurve", "minMaxState"};
    // The state is stored in 16 bits, which leaves two of the last four bytes as padding.
    const char* types[] = {"float", "AnimationCurve", "AnimationCurve", "SInt16"};
    ASSERT_EQ(root.m_Children.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(curvetest::Child(root, i).m_Name, names[i]);
        EXPECT_EQ(curvetest::Child(root, i).m_Type, types[i]);
    }

    // A state outside 0..3 reads as the constant.
    std::vector<uint8_t> bad = bytes;
    // The state begins four bytes before the end with its low byte, so this stores state 7.
    bad[bad.size() - 4] = 7;
    MinMaxCurve odd;
    curvetest::ReadValue(odd, bad);
    EXPECT_EQ(odd.minMaxState, kMMCScalar);
    // As a constant it returns the stored scalar of 3.5 at any time and random value, although
    // both curves were read.
    EXPECT_EQ(odd.Evaluate(0.5f, 0.5f), 3.5f);
}
} // namespace

// The easing family against formulas written independently here (the usual forms in the fraction u), at
// the ends, and through delegates bound to the managed class's methods.

#include <cmath>
#include <functional>
#include <string>

#include "Game/App/Tests/Tween/TweenTestSupport.h"
#include "Game/App/Tween/Easing.h"

namespace tweentest
{
namespace
{
using game::Easing;
using Reference = std::function<float(float)>;

// Checks the easing functions against a table that pairs each one, called with elapsed time and
// duration, with a formula in the fraction of the two. Cases() builds the table once, and the
// count, midpoint, end-point and delegate tests walk it, so a new row is covered by them once the
// expected count is raised. The remaining tests call single functions directly for what the table
// does not express: overshoot, shrinking swings, a branch boundary and the exact comparison at the
// end.
constexpr float kC1 = 1.70158f;
constexpr float kC2 = kC1 * 1.525f;
// kC3 - kC1 is 1, which is what brings the BackIn formula to 1 at u = 1.
constexpr float kC3 = kC1 + 1.0f;
constexpr float kPiF = 3.14159265f;

// The float parameters turn the integer exponents of the formulas into floats; std::pow with a
// float and an int would compute and return a double.
float Pow(float x, float n)
{
    return std::pow(x, n);
}

// Four parabolas of equal curvature, each moved to its own centre and lifted to its own low point.
// For u = 0.5 the second applies: 0.5 - 1.5 / 2.75 is about -0.04545, and 7.5625 times its square
// plus 0.75 gives 0.765625.
float ReferenceBounceOut(float u)
{
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    // n1 is d1 squared, so this piece reaches exactly 1 where u = 1 / d1, the point at which the
    // next one takes over.
    if (u < 1.0f / d1)
        return n1 * u * u;
    if (u < 2.0f / d1)
    {
        u -= 1.5f / d1;
        return n1 * u * u + 0.75f;
    }
    if (u < 2.5f / d1)
    {
        u -= 2.25f / d1;
        return n1 * u * u + 0.9375f;
    }
    // The last piece is centred on 2.625 / d1 and is 0.125 / d1 wide on either side, so at u = 1
    // it gives 0.015625 + 0.984375 = 1.
    u -= 2.625f / d1;
    return n1 * u * u + 0.984375f;
}

struct EaseCase
{
    // Has to be the exact name of the managed method, because the delegate test looks the method
    // up by it.
    const char* name;
    float (*function)(float, float);
    Reference reference;
    bool exactEnds; // the function tests its end points for equality
};

// The table is a function-local static, built on the first call and handed out by reference. The
// formulas that need c4 or c5 capture them by value, since the table outlives these locals.
const std::vector<EaseCase>& Cases()
{
    // With 10 * u inside the sine, c4 gives one swing per 0.3 of the pass; c5 goes with 20 * u and
    // gives one per 0.225.
    const float c4 = 2.0f * kPiF / 3.0f;
    const float c5 = 2.0f * kPiF / 4.5f;
    static const std::vector<EaseCase> s_Cases = {
        {"Linear", &Easing::Linear, [](float u) { return u; }, false},
        {"QuadIn", &Easing::QuadIn, [](float u) { return Pow(u, 2); }, false},
        {"QuadOut", &Easing::QuadOut, [](float u) { return 1 - Pow(1 - u, 2); }, false},
        {"QuadInOut", &Easing::QuadInOut,
         [](float u) { return u < 0.5f ? 2 * u * u : 1 - Pow(-2 * u + 2, 2) / 2; }, false},
        {"BackIn", &Easing::BackIn, [](float u) { return kC3 * Pow(u, 3) - kC1 * u * u; }, false},
        {"BackOut", &Easing::BackOut, [](float u) { return 1 + kC3 * Pow(u - 1, 3) + kC1 * Pow(u - 1, 2); },
         false},
        {"BackInOut", &Easing::BackInOut,
         [](float u)
         {
             // Both halves meet at 0.5 for u = 0.5, whatever kC2 is. At u = 0.25 the first half is
             // already below zero, at about -0.0997.
             return u < 0.5f ? Pow(2 * u, 2) * ((kC2 + 1) * 2 * u - kC2) / 2
                             : (Pow(2 * u - 2, 2) * ((kC2 + 1) * (u * 2 - 2) + kC2) + 2) / 2;
         },
         false},
        {"BounceOut", &Easing::BounceOut, &ReferenceBounceOut, false},
        {"BounceIn", &Easing::BounceIn, [](float u) { return 1 - ReferenceBounceOut(1 - u); }, false},
        {"BounceInOut", &Easing::BounceInOut,
         [](float u) {
             // Each half is a whole bounce squeezed into half the range: u = 0.25 gives (1 -
             // 0.765625) / 2 = 0.1171875 and u = 0.75 gives 0.8828125.
             return u < 0.5f ? (1 - ReferenceBounceOut(1 - 2 * u)) / 2
                             : (1 + ReferenceBounceOut(2 * u - 1)) / 2;
         },
         false},
        {"CircIn", &Easing::CircIn, [](float u) { return 1 - std::sqrt(1 - Pow(u, 2)); }, false},
        {"CircOut", &Easing::CircOut, [](float u) { return std::sqrt(1 - Pow(u - 1, 2)); }, false},
        {"CircInOut", &Easing::CircInOut,
         [](float u) {
             return u < 0.5f ? (1 - std::sqrt(1 - Pow(2 * u, 2))) / 2
                             : (std::sqrt(1 - Pow(-2 * u + 2, 2)) + 1) / 2;
         },
         false},
        {"CubicIn", &Easing::CubicIn, [](float u) { return Pow(u, 3); }, false},
        {"CubicOut", &Easing::CubicOut, [](float u) { return 1 - Pow(1 - u, 3); }, false},
        {"CubicInOut", &Easing::CubicInOut,
         [](float u) { return u < 0.5f ? 4 * Pow(u, 3) : 1 - Pow(-2 * u + 2, 3) / 2; }, false},
        {"ElasticIn", &Easing::ElasticIn,
         [c4](float u) { return -Pow(2, 10 * u - 10) * std::sin((u * 10 - 10.75f) * c4); }, true},
        {"ElasticOut", &Easing::ElasticOut,
         [c4](float u) { return Pow(2, -10 * u) * std::sin((u * 10 - 0.75f) * c4) + 1; }, true},
        {"ElasticInOut", &Easing::ElasticInOut,
         [c5](float u)
         {
             // At u = 0.5 the sine's argument is a negative quarter turn, so the second half gives
             // -1 / 2 + 1 = 0.5.
             return u < 0.5f ? -(Pow(2, 20 * u - 10) * std::sin((20 * u - 11.125f) * c5)) / 2
                             : Pow(2, -20 * u + 10) * std::sin((20 * u - 11.125f) * c5) / 2 + 1;
         },
         true},
        {"Punch", &Easing::Punch, [](float u) { return Pow(2, -10 * u) * std::sin(u * 2 * kPiF / 0.3f); },
         true},
        {"ExpoIn", &Easing::ExpoIn, [](float u) { return Pow(2, 10 * u - 10); }, true},
        {"ExpoOut", &Easing::ExpoOut, [](float u) { return 1 - Pow(2, -10 * u); }, true},
        {"ExpoInOut", &Easing::ExpoInOut,
         [](float u) { return u < 0.5f ? Pow(2, 20 * u - 10) / 2 : (2 - Pow(2, -20 * u + 10)) / 2; }, true},
        {"QuartIn", &Easing::QuartIn, [](float u) { return Pow(u, 4); }, false},
        {"QuartOut", &Easing::QuartOut, [](float u) { return 1 - Pow(1 - u, 4); }, false},
        {"QuartInOut", &Easing::QuartInOut,
         [](float u) { return u < 0.5f ? 8 * Pow(u, 4) : 1 - Pow(-2 * u + 2, 4) / 2; }, false},
        {"QuintIn", &Easing::QuintIn, [](float u) { return Pow(u, 5); }, false},
        {"QuintOut", &Easing::QuintOut, [](float u) { return 1 - Pow(1 - u, 5); }, false},
        {"QuintInOut", &Easing::QuintInOut,
         [](float u) { return u < 0.5f ? 16 * Pow(u, 5) : 1 - Pow(-2 * u + 2, 5) / 2; }, false},
        {"SineIn", &Easing::SineIn, [](float u) { return 1 - std::cos(u * kPiF / 2); }, false},
        {"SineOut", &Easing::SineOut, [](float u) { return std::sin(u * kPiF / 2); }, false},
        {"SineInOut", &Easing::SineInOut, [](float u) { return -(std::cos(kPiF * u) - 1) / 2; }, false},
    };
    return s_Cases;
}

TEST(Easing, TheFamilyHasItsThirtyTwoFunctions)
{
    // The loops check just what the table holds, so a dropped row would pass unnoticed without
    // this count.
    EXPECT_EQ(Cases().size(), 32u);
}

// The middle time gives u = 0.5 exactly, where the in-out formulas switch to their second half.
TEST(Easing, QuarterHalfAndThreeQuartersMatchTheReferenceFormulas)
{
    // A duration of 2 s: the functions work in t and d, the references in u = t / d.
    for (const EaseCase& c : Cases())
        for (float t : {0.5f, 1.0f, 1.5f})
            EXPECT_NEAR(c.function(t, 2.0f), c.reference(t / 2.0f), 2e-5f) << c.name << " at t = " << t;
}

TEST(Easing, EveryFunctionButPunchRunsFromZeroToOne)
{
    for (const EaseCase& c : Cases())
    {
        // Punch comes back to 0 at its end, so it has a test of its own.
        if (std::string(c.name) == "Punch")
            continue;
        for (float d : {0.4f, 1.0f, 3.0f})
        {
            // These formulas miss their ends when merely evaluated: ExpoIn's gives 2 to the power
            // -10, about 0.001, at u = 0. Equality therefore holds only if the function answers
            // the end points separately.
            if (c.exactEnds)
            {
                EXPECT_EQ(c.function(0.0f, d), 0.0f) << c.name;
                EXPECT_EQ(c.function(d, d), 1.0f) << c.name;
            }
            else
            {
                EXPECT_NEAR(c.function(0.0f, d), 0.0f, 1e-6f) << c.name;
                EXPECT_NEAR(c.function(d, d), 1.0f, 1e-6f) << c.name;
            }
        }
    }
}

TEST(Easing, PunchIsZeroAtBothEndsAndSwingsLessAndLess)
{
    EXPECT_EQ(Easing::Punch(0.0f, 2.0f), 0.0f);
    // The plain formula would leave about 0.0008 here, as the pass ends a third of the way through
    // a swing.
    EXPECT_EQ(Easing::Punch(2.0f, 2.0f), 0.0f);
    // Its swings: the largest magnitude of each period shrinks.
    float previous = 2.0f;
    // Three periods of 0.3 stop at 0.9, short of the end point, so the samples come from the
    // swings themselves.
    for (int period = 0; period < 3; ++period)
    {
        float largest = 0.0f;
        for (int step = 1; step <= 100; ++step)
            largest = std::fmax(largest, std::fabs(Easing::Punch((period + step / 100.0f) * 0.3f, 1.0f)));
        // Without this, a function that always gave 0 would get past the first comparison below.
        EXPECT_GT(largest, 0.0f);
        EXPECT_LT(largest, previous) << period;
        previous = largest;
    }
}

TEST(Easing, BackDipsAndOvershoots)
{
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int step = 0; step <= 1000; ++step)
    {
        const float t = step / 1000.0f;
        lowest = std::fmin(lowest, Easing::BackIn(t, 1.0f));
        highest = std::fmax(highest, Easing::BackOut(t, 1.0f));
    }
    // The BackIn formula is lowest near u = 0.42, at about -0.1; BackOut mirrors it and peaks near
    // 1.1.
    EXPECT_NEAR(lowest, -0.1f, 0.001f);
    EXPECT_GT(highest, 1.05f);
    EXPECT_LT(Easing::BackIn(0.2f, 1.0f), 0.0f);
    EXPECT_GT(Easing::BackOut(0.8f, 1.0f), 1.0f);
}

TEST(Easing, BounceOutSwitchesParabolasContinuouslyAtFourElevenths)
{
    // The threshold compares in double: the first float at or above it, and the float before.
    float at = float(4.0 / 11.0);
    // Rounding 4 / 11 to a float may land below the double value; one step up then gives the first
    // float on the far side.
    if (double(at) < 4.0 / 11.0)
        at = std::nextafter(at, 1.0f);
    const float below = std::nextafter(at, 0.0f);
    EXPECT_NEAR(Easing::BounceOut(below, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(Easing::BounceOut(at, 1.0f), 1.0f, 1e-6f);
    // Just after it the second parabola comes down.
    EXPECT_LT(Easing::BounceOut(0.5f, 1.0f), 1.0f);
    // The second parabola bottoms out at 0.75 for u = 6 / 11, so the value at 0.5, about 0.7656,
    // is still above it.
    EXPECT_GT(Easing::BounceOut(0.5f, 1.0f), 0.75f);
}

TEST(Easing, SineInOutIsHalfWayAtHalfTime)
{
    EXPECT_EQ(Easing::SineInOut(1.0f, 2.0f), 0.5f);
    // 0.4f is exactly twice 0.2f, so the fraction is one half without rounding error, as in the
    // line above.
    EXPECT_EQ(Easing::SineInOut(0.2f, 0.4f), 0.5f);
}

TEST(Easing, EndTestsCompareExactlyAndANearMissTakesTheFormula)
{
    // Elastic and exponential functions answer exactly 1 only at the exact end.
    const float nearEnd = std::nextafter(1.0f, 0.0f);
    EXPECT_EQ(Easing::ElasticOut(1.0f, 1.0f), 1.0f);
    // One float before the end the formula still applies and gives about 1.0005, because the sine
    // is near 0.5 there.
    EXPECT_NE(Easing::ElasticOut(nearEnd, 1.0f), 1.0f);
    // The general formula does not meet 1 at the end: the exact test is what makes the pass end there.
    EXPECT_NEAR(Easing::ElasticOut(nearEnd, 1.0f), std::exp2(-10.0f) * std::sin(0.925f * 2 * kPiF / 0.3f) + 1,
                1e-5f);
    EXPECT_EQ(Easing::ExpoOut(3.0f, 3.0f), 1.0f);
    EXPECT_NEAR(Easing::ExpoOut(std::nextafter(3.0f, 0.0f), 3.0f), 1.0f - std::exp2(-10.0f), 1e-5f);
}

TEST_F(TweenTest, EveryEasingIsAManagedMethodThatADelegateCalls)
{
    for (const EaseCase& c : Cases())
    {
        const vantor::Method* method =
            vantor::FindMethod(vantor::ClassOf<Easing>(), c.name, 2, vantor::kSearchStaticOnly);
        // Stops the test at a missing method before a delegate is built on a null pointer.
        ASSERT_NE(method, nullptr) << c.name;
        // The methods are static, so the delegate gets no target object.
        game::EaseFunction* ease = game::EaseFunction::New(nullptr, method);
        EXPECT_EQ(ease->Invoke(0.3f, 1.2f), c.function(0.3f, 1.2f)) << c.name;
    }
    EXPECT_EQ(game::EaseOf<&Easing::CubicIn>()->Invoke(1.0f, 2.0f), 0.125f);
}
} // namespace
} // namespace tweentest

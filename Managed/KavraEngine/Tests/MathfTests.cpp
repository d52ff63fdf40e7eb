/*
 * Pins the numeric behaviour of the scalar functions in Mathf: rounding, saturation, NaN handling,
 * tolerances, angle wrapping and smoothing. Most tests walk a table of inputs with expected
 * results and print the input when a case fails. Results are compared as bit patterns where the
 * sign of zero or the last bit matters, and with isnan where NaN is expected. SmoothTowards is the
 * function with state: its velocity argument is updated by each call and feeds the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Tests/MathTestSupport.h"

// The using-declarations of the managed types stay in this file: code after it may mean others by these names.
namespace mathftest
{
namespace
{
using kavraengine::Mathf;
using mathtest::Bits;
using mathtest::FromBits;
using mathtest::kNaN;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

TEST(Mathf, RoundHalfEven)
{
    struct Case
    {
        float in;
        float rounded;
        int32_t asInt;
    };
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 8388609 is 2^23 + 1, where
    // floats are whole numbers: adding 0.5 and flooring would turn it into 8388610. 2147483520 is
    // the largest float below 2^31 and still converts exactly, while 3e9 and the infinities
    // saturate.
    const Case cases[] = {
        {2.5f, 2.0f, 2},
        {3.5f, 4.0f, 4},
        {-2.5f, -2.0f, -2},
        {2.4f, 2.0f, 2},
        {-3.5f, -4.0f, -4},
        {0.5f, 0.0f, 0},
        {1.5f, 2.0f, 2},
        {-2.6f, -3.0f, -3},
        {2.6f, 3.0f, 3},
        {8388609.0f, 8388609.0f, 8388609},
        {-0.4f, -0.0f, 0},
        {3e9f, 3e9f, kIntMax},
        {-3e9f, -3e9f, kIntMin},
        {kInf, kInf, kIntMax},
        {-kInf, -kInf, kIntMin},
        {2147483520.0f, 2147483520.0f, 2147483520},
        {-2147483648.0f, -2147483648.0f, kIntMin},
    };
    for (const Case& c : cases)
    {
        // As bits, the -0.0 expected for -0.4 differs from 0.0; a float comparison would accept
        // either.
        EXPECT_EQ(Bits(Mathf::RoundHalfEven(c.in)), Bits(c.rounded)) << c.in;
        EXPECT_EQ(Mathf::RoundHalfEvenToInt(c.in), c.asInt) << c.in;
    }
    EXPECT_TRUE(std::isnan(Mathf::RoundHalfEven(kNaN)));
    // NaN has no nearest integer and no side to saturate to, so the integer form gives 0.
    EXPECT_EQ(Mathf::RoundHalfEvenToInt(kNaN), 0);
}

TEST(Mathf, CeilAndFloorSaturate)
{
    struct Case
    {
        float in;
        int32_t ceil;
        int32_t floor;
    };
    // 2147483648 is one past kIntMax and saturates, while -2147483648 is exactly kIntMin and fits.
    // A plain C++ cast of an out-of-range float or a NaN would be undefined behaviour.
    const Case cases[] = {{1.2f, 2, 1},
                          {-1.2f, -1, -2},
                          {-0.5f, 0, -1},
                          {kNaN, 0, 0},
                          {kInf, kIntMax, kIntMax},
                          {-kInf, kIntMin, kIntMin},
                          {2147483648.0f, kIntMax, kIntMax},
                          {-2147483648.0f, kIntMin, kIntMin},
                          {1e20f, kIntMax, kIntMax}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(Mathf::CeilToInt(c.in), c.ceil) << c.in;
        EXPECT_EQ(Mathf::FloorToInt(c.in), c.floor) << c.in;
    }
}

TEST(Mathf, IntegerAbsMinMaxAndClamp)
{
    EXPECT_EQ(Mathf::Abs(-5), 5);
    EXPECT_EQ(Mathf::Abs(kIntMax), kIntMax);
    EXPECT_EQ(Mathf::Abs(-kIntMax), kIntMax);
    EXPECT_EQ(Mathf::Abs(kIntMin), kIntMin); // unchanged, no overflow
    EXPECT_EQ(Mathf::Min(3, -4), -4);
    EXPECT_EQ(Mathf::Max(3, -4), 3);
    // The minimum test comes first, so an inverted range gives the minimum.
    EXPECT_EQ(Mathf::Clamp(5.0f, 10.0f, 0.0f), 10.0f);
    EXPECT_EQ(Mathf::Clamp(5, 10, 0), 10);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Mathf::Clamp(7, 0, 3), 3);
    // The clamps treat NaN differently: Clamp passes it through and Clamp01 gives 1, so Clamp01
    // cannot be replaced by Clamp(value, 0, 1).
    EXPECT_TRUE(std::isnan(Mathf::Clamp(kNaN, 0.0f, 1.0f)));
    EXPECT_EQ(Mathf::Clamp01(kNaN), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(0.5f), 0.5f);
    // The second argument is the result whenever the comparison with NaN fails, so the order of
    // the arguments matters.
    EXPECT_EQ(Mathf::Min(kNaN, 1.0f), 1.0f);
    EXPECT_TRUE(std::isnan(Mathf::Min(1.0f, kNaN)));
    // Only values below zero give -1. Negative zero and NaN are not below zero and give 1.
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(kNaN), 1.0f);
    EXPECT_EQ(Mathf::Sign(-1e-30f), -1.0f);
    // The weight is limited to 1, so 3 ends at the target instead of extrapolating to 8.
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, 3.0f), 4.0f);
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, 0.25f), 2.5f);
}

TEST(Mathf, DoublePrecisionFunctions)
{
    // Evaluated in double and rounded once: sin of a float near pi gives the double's result.
    const float nearPi = 3.14159274f;
    EXPECT_EQ(Bits(Mathf::Sin(nearPi)), Bits(static_cast<float>(std::sin(static_cast<double>(nearPi)))));
    EXPECT_EQ(Mathf::Cos(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Atan2(1.0f, 1.0f), static_cast<float>(std::atan2(1.0, 1.0)));
    EXPECT_EQ(Mathf::Pow(2.0f, 10.0f), 1024.0f);
    EXPECT_EQ(Mathf::Log(8.0f, 2.0f), 3.0f);
    // Dividing the two logarithms would give infinity for base 1 and a zero for bases 0 and
    // infinity; NaN is required instead. The value 1 is exempt for base 0, as the last Log line
    // shows.
    EXPECT_TRUE(std::isnan(Mathf::Log(8.0f, 1.0f)));
    EXPECT_TRUE(std::isnan(Mathf::Log(8.0f, 0.0f)));
    EXPECT_TRUE(std::isnan(Mathf::Log(8.0f, kInf)));
    EXPECT_EQ(Mathf::Log(1.0f, 0.0f), 0.0f);
    EXPECT_EQ(Mathf::Sqrt(9.0f), 3.0f);
    EXPECT_EQ(Mathf::Abs(-2.5f), 2.5f);
    EXPECT_EQ(Mathf::Floor(-2.5f), -3.0f);
}

TEST(Mathf, NearlyEqualConstants)
{
    // 2^-123, the tolerance that applies near zero, where a millionth of the larger magnitude
    // would be almost nothing.
    const float smallestScale = FromBits(0x02000000); // 9.4039548e-38
    struct Case
    {
        float a;
        float b;
        bool nearly;
    };
    // The difference must be strictly below the tolerance: smallestScale itself fails against 0
    // and the float just under it passes. At 1e6 the relative part rules, so 0.5 is within about
    // 1. NaN fails the comparison, even against itself.
    const Case cases[] = {
        {1.0f, 1.0000005f, true},
        {0.0f, 1e-37f, false},
        {0.0f, 5e-38f, true},
        {0.0f, smallestScale, false},
        {0.0f, std::nextafter(smallestScale, 0.0f), true},
        {1e6f, 1000000.5f, true},
        {1e6f, 1000002.0f, false}, // 2 is not below 1e-6 of 1000002
        {-1.0f, -1.0000005f, true},
        {kNaN, kNaN, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::NearlyEqual(c.a, c.b), c.nearly) << c.a << " " << c.b;
}

TEST(Mathf, InverseLerpBranches)
{
    struct Case
    {
        float a, b, value, expected;
    };
    // Equal endpoints give 0 rather than 0 / 0. A descending range works as well: (2.5 - 10) / (0
    // - 10) = 0.75, and values beyond either end are limited to 0 or 1.
    const Case cases[] = {{10.0f, 10.0f, 10.0f, 0.0f}, {0.0f, 10.0f, 15.0f, 1.0f}, {0.0f, 10.0f, -1.0f, 0.0f},
                          {0.0f, 10.0f, 2.5f, 0.25f},  {10.0f, 0.0f, 2.5f, 0.75f}, {10.0f, 0.0f, -1.0f, 1.0f},
                          {10.0f, 0.0f, 11.0f, 0.0f},  {kNaN, 1.0f, 0.5f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::InverseLerp(c.a, c.b, c.value), c.expected) << c.a << " " << c.b << " " << c.value;
}

TEST(Mathf, AnglesWrap)
{
    struct Case
    {
        float a, b, t, expected;
    };
    // The turn is wrapped first, then added to the start, and the sum is not wrapped again: 350 to
    // 10 is a turn of 20, half of it gives 360. From 0 to 190 the turn is -170. A weight of 2
    // counts as 1.
    const Case lerps[] = {{350.0f, 10.0f, 0.5f, 360.0f}, {10.0f, 350.0f, 0.5f, 0.0f},
                          {0.0f, 180.0f, 1.0f, 180.0f},  {0.0f, 190.0f, 1.0f, -170.0f},
                          {0.0f, 720.0f, 1.0f, 0.0f},    {30.0f, 60.0f, 2.0f, 60.0f}};
    for (const Case& c : lerps)
        EXPECT_EQ(Mathf::LerpAngleDegrees(c.a, c.b, c.t), c.expected) << c.a << " " << c.b;
    struct Delta
    {
        float current, target, expected;
    };
    // Differences lie above -180 and up to 180 inclusive, so a target of -180 gives +180, and 540
    // does too.
    const Delta deltas[] = {{350.0f, 10.0f, 20.0f},  {10.0f, 350.0f, -20.0f}, {0.0f, 180.0f, 180.0f},
                            {0.0f, -180.0f, 180.0f}, {0.0f, 540.0f, 180.0f},  {90.0f, -630.0f, 0.0f}};
    for (const Delta& d : deltas)
        EXPECT_EQ(Mathf::DeltaAngleDegrees(d.current, d.target), d.expected) << d.current << " " << d.target;
    // The result follows the floor of the quotient: -1 / 360 floors to -1, so -1 + 360 = 359. A
    // length of 0 gives infinity times 0, hence NaN.
    EXPECT_EQ(Mathf::WrapRepeat(-1.0f, 360.0f), 359.0f);
    EXPECT_EQ(Mathf::WrapRepeat(725.0f, 360.0f), 5.0f);
    EXPECT_TRUE(std::isnan(Mathf::WrapRepeat(1.0f, 0.0f)));
}

TEST(Mathf, SmoothTowardsStepByStep)
{
    // Toward 10 from 0 with smoothTime 1 and 0.1 s steps; bits of a single-precision evaluation in order.
    const uint32_t positions[] = {0x3E30C700, 0x3F1C4D80, 0x3F9B2470};
    const uint32_t velocities[] = {0x4051A685, 0x40ABB151, 0x40D2E92A};
    // Both values carry over from step to step, so a wrong bit in one step also disturbs the later
    // ones.
    float current = 0.0f;
    float velocity = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        current = Mathf::SmoothTowards(current, 10.0f, velocity, 1.0f, kInf, 0.1f);
        EXPECT_EQ(Bits(current), positions[i]) << i;
        EXPECT_EQ(Bits(velocity), velocities[i]) << i;
    }
    // A maximum speed of 2 limits the change to 2 units.
    velocity = 0.0f;
    // The limit is maximum speed times smoothTime, 2 * 1, so the step is taken as if the target
    // were 2 units away instead of 10.
    EXPECT_EQ(Bits(Mathf::SmoothTowards(0.0f, 10.0f, velocity, 1.0f, 2.0f, 0.1f)), 0x3D0D6C00u);
    EXPECT_EQ(Bits(velocity), 0x3F27B86Bu);
}

TEST(Mathf, SmoothTowardsSnapsAndFloorsSmoothTime)
{
    // smoothTime 0 behaves as 0.0001.
    float v0 = 0.0f;
    // Each call gets its own velocity, because the first call would otherwise change the input of
    // the second.
    float v1 = 0.0f;
    EXPECT_EQ(Bits(Mathf::SmoothTowards(0.0f, 10.0f, v0, 0.0f, kInf, 0.1f)),
              Bits(Mathf::SmoothTowards(0.0f, 10.0f, v1, 0.0001f, kInf, 0.1f)));
    EXPECT_EQ(Bits(v0), Bits(v1));
    // Passing the target snaps to it with zero velocity.
    float velocity = 1000.0f;
    EXPECT_EQ(Mathf::SmoothTowards(0.0f, 10.0f, velocity, 1.0f, kInf, 0.1f), 10.0f);
    EXPECT_EQ(Bits(velocity), Bits(0.0f));
    // Moving away from the target is not a pass: no snap.
    velocity = -1000.0f;
    EXPECT_LT(Mathf::SmoothTowards(0.0f, 10.0f, velocity, 1.0f, kInf, 0.1f), 0.0f);
    EXPECT_NE(velocity, 0.0f);
    // Already at the target: the target, and a zero time step gives 0 / 0 for the velocity.
    velocity = 0.0f;
    EXPECT_EQ(Mathf::SmoothTowards(3.0f, 3.0f, velocity, 1.0f, kInf, 0.0f), 3.0f);
    EXPECT_TRUE(std::isnan(velocity));
}
} // namespace
} // namespace mathftest

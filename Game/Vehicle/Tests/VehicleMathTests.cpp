// The vehicle maths as the car model calls it, in single precision; the slip integrators read the frame's
// delta time of the running engine.

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Vehicle/VehicleMath.h"
#include "Managed/KavraEngine/Application/Time.h"

namespace vehiclemathtest
{
namespace
{
namespace ke = kavraengine;
using game::VehicleMath;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Comparing bit patterns is stricter than comparing floats: it tells -0.0 from 0.0 and catches a
// difference in the last digit. Copying the bytes reads the pattern without breaking the aliasing
// rules.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

TEST(VehicleMath, ScalarRows)
{
    struct Row
    {
        const char* name;
        float result;
        float expected;
    };
    // Expected values are written as float expressions where the order of operations matters,
    // because regrouping the same formula can round differently and fail a bit comparison. Slip
    // ratio 9 over -10 is (9 + 10) / 10 = 1.9, so the divisor is the size of the ground speed. The
    // low-speed slip angle of -12 is not the arctangent, which would be about -11.3 for 1 over 5.
    // The mph rows expect the coarse 62 and 161, not 62.14 and 160.93.
    const Row rows[] = {
        {"dead zone 0.2 of -0.5", VehicleMath::ApplyDeadZone(-0.5f, 0.2f), -1.0f * (0.5f - 0.2f)},
        {"dead zone 0.2 of 0.5", VehicleMath::ApplyDeadZone(0.5f, 0.2f), 0.5f - 0.2f},
        {"drag", VehicleMath::Drag(0.3f, 20.0f), 0.5f * 0.3f * 20.0f * 20.0f},
        {"m/s to km/h", VehicleMath::MsToKmh(10.0f), 36.0f},
        {"km/h to m/s", VehicleMath::KmhToMs(36.0f), 36.0f / 3600.0f * 1000.0f},
        {"rpm from speed", VehicleMath::RpmFromSpeed(10.0f, 0.3f),
         ((10.0f * 60.0f * 60.0f / 1000.0f) * 1000.0f / 3600.0f) / (0.3f * 6.2831855f) * 60.0f},
        {"rpm from km/h", VehicleMath::RpmFromKmh(36.0f, 0.3f),
         36.0f * 1000.0f / 3600.0f / (0.3f * 6.2831855f) * 60.0f},
        {"km/h from rpm", VehicleMath::KmhFromRpm(1000.0f, 0.3f),
         1000.0f / 60.0f * (0.3f * 6.2831855f) * 60.0f * 60.0f / 1000.0f},
        {"rad/s to rpm", VehicleMath::RadPerSecToRpm(6.2831855f), 60.0f},
        {"rpm to rad/s", VehicleMath::RpmToRadPerSec(60.0f), 6.2831855f * 60.0f / 60.0f},
        {"100 km/h in mph", VehicleMath::KmhToMph(100.0f), 62.0f},
        {"100 mph in km/h", VehicleMath::MphToKmh(100.0f), 161.0f},
        {"slip ratio over ground speed 0", VehicleMath::SlipRatio(3.0f, 0.0f), 3.0f},
        {"slip ratio 9 over -10", VehicleMath::SlipRatio(9.0f, -10.0f), 1.9f},
        {"slip angle at low speed", VehicleMath::SlipAngle({1.0f, 0.0f, 5.0f}), -12.0f},
        {"slip angle forward", VehicleMath::SlipAngle({3.0f, 0.0f, 20.0f}),
         -(std::atan(3.0f / 20.0f) * 57.29578f)},
        {"slip angle backward", VehicleMath::SlipAngle({3.0f, 0.0f, -20.0f}),
         std::atan(3.0f / -20.0f) * 57.29578f},
        {"slip angle sideways", VehicleMath::SlipAngle({20.0f, 0.0f, 0.0f}), 0.0f},
        {"Ackermann of 0", VehicleMath::AckermannAngle(0.0f, 0.8f, 2.5f, 1.0f), 0.0f},
        {"Ackermann blended", VehicleMath::AckermannAngle(20.0f, 0.8f, 2.5f, 0.5f),
         0.5f * 20.0f + std::atan(2.5f / (2.5f / std::tan(20.0f * 3.1415927f / 180.0f) + 0.8f)) * 180.0f /
                            3.1415927f * 0.5f},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Bits(row.result), Bits(row.expected))
            << row.name << ": " << row.result << " vs " << row.expected;
    // A decimal worked out apart from the formula: atan(0.15) is 8.5308 degrees, negated for
    // forward travel. It would catch a mistake shared by the function and the expression in its
    // row.
    EXPECT_NEAR(VehicleMath::SlipAngle({3.0f, 0.0f, 20.0f}), -8.5308f, 1e-4f);
}

TEST(VehicleMath, DeadZoneSigns)
{
    // Inside the zone the sign is still multiplied onto the zero, so -0.1 gives -0.0. Only the bit
    // comparison sees this, since -0.0 == 0.0 holds for floats.
    EXPECT_EQ(Bits(VehicleMath::ApplyDeadZone(-0.1f, 0.18f)), Bits(-0.0f));
    // Negative zero is not less than zero, so it counts as positive and comes out as plain 0.0.
    EXPECT_EQ(Bits(VehicleMath::ApplyDeadZone(-0.0f, 0.18f)), Bits(0.0f));
    EXPECT_EQ(Bits(VehicleMath::ApplyDeadZone(0.1f, 0.18f)), Bits(0.0f));
    // Each component has its own dead zone: -0.5 becomes -0.3, 0.1 becomes 0 and 1.0 becomes 0.8.
    // The length of the vector plays no part.
    const ke::Vector3 v = VehicleMath::ApplyDeadZone3({-0.5f, 0.1f, 1.0f}, 0.2f);
    EXPECT_EQ(v.x, -1.0f * (0.5f - 0.2f));
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 1.0f - 0.2f);
}

TEST(VehicleMath, VectorSums)
{
    // The plain sum has length 5, over the limit of 4. The result has length 4 but points along
    // (1, 1), giving 4 / sqrt(2) = 2.8284 twice; scaling the sum itself would give 2.4 and 3.2.
    const ke::Vector3 limited = VehicleMath::AddLimited({3, 0, 0}, {0, 4, 0}, 4.0f);
    EXPECT_NEAR(limited.x, 2.8284f, 1e-4f);
    EXPECT_NEAR(limited.y, 2.8284f, 1e-4f);
    EXPECT_EQ(limited.z, 0.0f);
    // The sum (1, 1) is about 1.414 long, within 4, and comes back unchanged although the limit is
    // passed as -4.
    const ke::Vector3 within = VehicleMath::AddLimited({1, 0, 0}, {0, 1, 0}, -4.0f);
    EXPECT_EQ(within.x, 1.0f);
    EXPECT_EQ(within.y, 1.0f);
    // Here the direction of the sum is kept: (3, 4) has length 5 and is scaled by 2.5 / 5 to (1.5,
    // 2). The negative limit acts by its size and does not flip the vector.
    const ke::Vector3 clamped = VehicleMath::AddClamped({3, 0, 0}, {0, 4, 0}, -2.5f);
    EXPECT_FLOAT_EQ(clamped.x, 1.5f);
    EXPECT_FLOAT_EQ(clamped.y, 2.0f);
    const ke::Vector3 sum = VehicleMath::Add({1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(sum.z, 9.0f);
}

// Every row takes NaN and infinities as IEEE arithmetic does: no trap, no exception.
TEST(VehicleMath, UnnumberedArgumentsFollowTheArithmetic)
{
    EXPECT_TRUE(std::isnan(VehicleMath::ApplyDeadZone(kNaN, 0.1f)));
    EXPECT_EQ(VehicleMath::ApplyDeadZone(-kInf, 0.1f), -kInf);
    EXPECT_EQ(VehicleMath::MsToKmh(kInf), kInf);
    // Infinity minus infinity has no value, so the ratio is NaN, not 1 or 0.
    EXPECT_TRUE(std::isnan(VehicleMath::SlipRatio(kInf, kInf)));
    EXPECT_TRUE(std::isnan(VehicleMath::SlipRatio(kNaN, 1.0f)));
    // The arctangent of infinity is 90 degrees, and forward travel negates it.
    EXPECT_EQ(VehicleMath::SlipAngle({kInf, 0.0f, 20.0f}), -90.0f);
    EXPECT_TRUE(std::isnan(VehicleMath::SlipAngle({kNaN, 0.0f, 20.0f})));
    // A radius of 0 makes the circumference 0, and a positive speed divided by it is infinity.
    EXPECT_EQ(VehicleMath::RpmFromKmh(100.0f, 0.0f), kInf);
    EXPECT_TRUE(std::isnan(VehicleMath::AckermannAngle(kNaN, 0.8f, 2.5f, 0.5f)));
    // This call and the AddClamped one below only have to return; their components are left
    // unchecked.
    const ke::Vector3 nan = VehicleMath::AddLimited({kNaN, 0, 0}, {0, 1, 0}, 1.0f);
    (void)nan;
    const ke::Vector3 huge = VehicleMath::AddClamped({kInf, 0, 0}, {0, 1, 0}, 1.0f);
    (void)huge;
}

class VehicleMathFrameTest : public gametest::GameTest
{
};

// Both integrators over a scripted sequence of (wheel, ground) speeds, beside the same steps recomputed in
// plain floats, bit for bit; the reset brings every state back to 0.
TEST_F(VehicleMathFrameTest, IntegratorsMatchAPlainRecomputation)
{
    // The slip state is static and outlives a test, so the recomputation, which starts from 0,
    // matches only after a reset.
    VehicleMath::ResetSlipState();
    const float dt = ke::Time::get_deltaTime();
    // With a delta time of 0 the slip would stay at 0 and the integration would not be exercised.
    ASSERT_GT(dt, 0.0f);
    // The ground speeds fall on both sides of each threshold: 30 itself still takes 0.45 while 35
    // and 31 take 0.91, and 4, 0 and -3 take the 0.02 term that speeds above 5 do not. The pair
    // -2, -3 also needs the absolute value.
    const float sequence[][2] = {{11, 10}, {12, 10}, {31, 30}, {40, 35}, {3, 4}, {0, 0}, {-2, -3}, {50, 31}};
    float rate = 0.0f, slip = 0.0f;
    for (const auto& step : sequence)
    {
        const float w = step[0], g = step[1];
        const float relaxation = g > 30.0f ? 0.91f : 0.45f;
        // Uses the slip left by the previous step, so it must come before the update below. The
        // rate reaches 0 once slip equals (w - g) / |g|, which is 0.1 for the pair 11, 10.
        rate = ((w - g) - std::fabs(g) * slip) / relaxation;
        slip = slip + rate * dt;
        // The low-speed share of the rate goes into the returned value only; the stored slip,
        // which the next step starts from, stays without it.
        const float expected = slip + (g > 5.0f ? 0.0f : 0.02f) * rate;
        // A and B keep separate states, so each must be called exactly once per step to stay level
        // with the local rate and slip.
        EXPECT_EQ(Bits(VehicleMath::IntegrateSlipA(w, g)), Bits(expected)) << w << ", " << g;
        EXPECT_EQ(Bits(VehicleMath::IntegrateSlipB(w, g)), Bits(expected)) << w << ", " << g;
        EXPECT_EQ(Bits(VehicleMath::slipRateA), Bits(rate));
        EXPECT_EQ(Bits(VehicleMath::slipB), Bits(slip));
    }
    VehicleMath::ResetSlipState();
    EXPECT_EQ(VehicleMath::slipA, 0.0f);
    EXPECT_EQ(VehicleMath::slipRateB, 0.0f);
}

// The Part's worked step: from rest, w = 11, g = 10 over a delta time of 0.02 gives 0.04444.
TEST(VehicleMath, TheWorkedIntegratorStep)
{
    // From rest the second term is 0, leaving 1 / 0.45 = 2.2222, and 0.02 of that is 0.04444.
    // Ground speed 10 is above 5, so no share of the rate is added on top.
    const float rate = ((11.0f - 10.0f) - 10.0f * 0.0f) / 0.45f;
    EXPECT_NEAR(rate, 2.2222f, 1e-4f);
    EXPECT_NEAR(0.0f + rate * 0.02f, 0.04444f, 1e-5f);
}
} // namespace
} // namespace vehiclemathtest

/*
 * Pins the script random generator to exact values: each test puts the shared state in place by
 * seed or by hand, draws, and compares. Since the state is global, every check depends on the
 * draws made since the last seeding.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "Runtime/Scripting/ScriptRandom.h"

namespace
{
TEST(ScriptRandom, SeedingAndStepsFollowTheXorshiftRecurrence)
{
    ScriptRandomSeed(12345u);
    const ScriptRandomState seeded = ScriptRandomGetState();
    EXPECT_EQ(seeded.x, 12345u);
    EXPECT_EQ(seeded.y, 12345u * 1812433253u + 1u);
    EXPECT_EQ(seeded.w, (seeded.z * 1812433253u) + 1u);
    const uint32_t expected[] = {692788716u, 3673367756u, 558115199u, 1391799970u};
    for (uint32_t value : expected)
        EXPECT_EQ(ScriptRandomNext(), value);
}

TEST(ScriptRandom, RangeIntInUnsignedArithmetic)
{
    // The step modulo the width moves from min towards max: 692788716 % 62 = 34 gives 48 + 34 =
    // 82, and % 10 = 6 gives 5 - 6 = -1.
    struct Case
    {
        int32_t min, max, expected;
        bool steps;
    };
    // Each case starts from seed 12345, whose first step is 692788716.
    const Case cases[] = {
        {48, 110, 82, true},
        {10, 10, 10, false},
        {5, -5, -1, true},
        {INT_MIN, INT_MAX, INT_MIN + 692788716, true},
        {INT_MAX, INT_MIN, INT_MAX - 692788716, true},
    };
    for (const Case& c : cases)
    {
        ScriptRandomSeed(12345u);
        EXPECT_EQ(ScriptRandomRangeInt(c.min, c.max), c.expected) << c.min << ".." << c.max;
        // Equal bounds must not advance the state, so the seed's first value is still to come.
        EXPECT_EQ(ScriptRandomNext(), c.steps ? 3673367756u : 692788716u) << c.min << ".." << c.max;
    }
}

TEST(ScriptRandom, FloatsReachBothEnds)
{
    // x = 0 makes the step w ^ (w >> 19): 0x7ffff0 gives the 23 low bits all set, 0 gives none.
    ScriptRandomSetState({0, 0, 0, 0x7ffff0u});
    EXPECT_EQ(ScriptRandomNextFloat(), 1.0f);
    ScriptRandomSetState({0, 0, 0, 0x7ffff0u});
    // The fraction weights the minimum: 1 gives min and 0 gives max.
    EXPECT_EQ(ScriptRandomRangeFloat(2.0f, 4.0f), 2.0f);
    ScriptRandomSetState({0, 0, 0, 0});
    EXPECT_EQ(ScriptRandomNextFloat(), 0.0f);
    ScriptRandomSetState({0, 0, 0, 0});
    EXPECT_EQ(ScriptRandomRangeFloat(2.0f, 4.0f), 4.0f);

    ScriptRandomSeed(7u);
    for (int i = 0; i < 1000; ++i)
    {
        const Vector3f p = ScriptRandomInsideUnitSphere();
        EXPECT_LE(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.0001f);
    }
}
} // namespace

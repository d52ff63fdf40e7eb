// The class library's random numbers: the subtractive generator's known sequences, the ranges of the
// bounded forms and their argument checks, and the seed from the tick count on a clock the test sets.

#include "Platform/Vantor/Tests/VantorTestSupport.h"

#include <climits>
#include <string>

#include "Platform/Vantor/CoreLibrary/Random.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"

namespace vtest
{
namespace
{
using RandomTest = VantorTest;

// Maps a null result to a fixed text, so a call that raises nothing shows up as a readable
// mismatch instead of a null dereference. The name carries no namespace.
std::string RaisedRandomName(Object* exception)
{
    return exception == nullptr ? "(nothing raised)" : exception->klass->name;
}

TEST_F(RandomTest, SeededSequencesAreTheClassLibrarys)
{
    struct Case
    {
        int32_t seed;
        int32_t first[3];
    };
    // The rows for 42 and -42 expect the same numbers: the sign of a seed makes no difference.
    const Case cases[] = {{0, {1559595546, 1755192844, 1649316166}}, {42, {1434747710, 302596119, 269548474}},
                          {-42, {1434747710, 302596119, 269548474}}};
    for (const Case& c : cases)
    {
        Ref<vantor::Random> random = vantor::Random::New(c.seed);
        for (int32_t expected : c.first)
            EXPECT_EQ(random->Next(), expected) << c.seed;
    }
    // The smallest seed counts as the largest.
    Ref<vantor::Random> lowest = vantor::Random::New(INT32_MIN);
    // INT32_MIN has no positive counterpart in int32_t, so the rule that covers -42 cannot cover
    // it directly.
    Ref<vantor::Random> highest = vantor::Random::New(INT32_MAX);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lowest->Next(), highest->Next());
}

TEST_F(RandomTest, BoundedFormsStayInRangeAndCheckTheirArguments)
{
    Ref<vantor::Random> random = vantor::Random::New(7);
    bool seen[3] = {};
    for (int i = 0; i < 2000; ++i)
    {
        const int32_t small = random->Next(3);
        ASSERT_GE(small, 0);
        ASSERT_LT(small, 3);
        seen[small] = true;
        const int32_t ranged = random->Next(-5, 5);
        ASSERT_GE(ranged, -5);
        ASSERT_LT(ranged, 5);
        // The span here is 4294967295, too large for int32_t. A lower bound check would be empty,
        // as no int32_t lies below INT32_MIN.
        const int32_t wide = random->Next(INT32_MIN, INT32_MAX);
        ASSERT_LT(wide, INT32_MAX);
        const double unit = random->NextDouble();
        ASSERT_GE(unit, 0.0);
        ASSERT_LT(unit, 1.0);
    }
    // Staying in range is not enough: over 2000 draws each of 0, 1 and 2 must turn up.
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // Empty ranges are legal and give the lower bound; only a negative or reversed bound raises.
    EXPECT_EQ(random->Next(0), 0);
    EXPECT_EQ(random->Next(4, 4), 4);
    EXPECT_EQ(RaisedRandomName(CatchManaged([&] { random->Next(-1); })), "ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedRandomName(CatchManaged([&] { random->Next(2, 1); })), "ArgumentOutOfRangeException");
}

TEST_F(RandomTest, TheDefaultSeedIsTheTickCountOfTheEnginesClock)
{
    // 5,000,000,000 ns divided by 1,000,000 is 5000 ms. The clock stands still until advanced, so
    // both unseeded generators below start from 5000.
    ManualMonotonicClock clock(5'000'000'000ull);
    EXPECT_EQ(vantor::Environment::get_TickCount(), 5000);
    Ref<vantor::Random> first = vantor::Random::New();
    Ref<vantor::Random> second = vantor::Random::New();
    Ref<vantor::Random> seeded = vantor::Random::New(5000);
    for (int i = 0; i < 5; ++i)
    {
        const int32_t value = first->Next();
        EXPECT_EQ(second->Next(), value);
        EXPECT_EQ(seeded->Next(), value);
    }
    // The count wraps past 2^31 milliseconds.
    clock.AdvanceNanoseconds((uint64_t(1) << 31) * 1'000'000ull);
    // 5000 + 2147483648 is 2147488648, which read as int32_t is -2147478648. Adding as unsigned
    // keeps the expected value clear of signed overflow.
    EXPECT_EQ(vantor::Environment::get_TickCount(), int32_t(uint32_t(5000u + (uint32_t(1) << 31))));
}
} // namespace
} // namespace vtest

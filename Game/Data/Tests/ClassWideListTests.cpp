// The class-wide content lists touched first from two managed threads at once: both see the one list that
// the class initialiser built, with the required count.

#include <thread>

#include "Game/Data/CarBodyKit.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/Tests/DataTestSupport.h"
#include "Platform/Vantor/VantorHeap.h"

namespace classwidelisttest
{
namespace
{
using game::BodyFinishOption;
using game::CarBodyKit;
using game::PaintColor;
using game::RimFinishOption;

// Has two threads ask for the four class-wide lists at the same time, and checks that both got the
// same objects with the full counts. Touch records what one thread saw in a Seen of its own, and
// the test compares the two records with the static members after both threads have ended.
struct Seen
{
    vantor::Object* lists[4] = {};
    int32_t counts[4] = {};
};

void Touch(Seen& seen)
{
    // Must come before the first GetAll: the thread has to be attached to the managed heap while
    // it uses managed objects.
    vantor::ScopedThreadAttach attach;
    vantor::Object* lists[] = {CarBodyKit::GetAll(), BodyFinishOption::GetAll(), RimFinishOption::GetAll(),
                               PaintColor::GetAll()};
    const int32_t counts[] = {CarBodyKit::GetAll()->Count(), BodyFinishOption::GetAll()->Count(),
                              RimFinishOption::GetAll()->Count(), PaintColor::GetAll()->Count()};
    for (int i = 0; i < 4; ++i)
    {
        seen.lists[i] = lists[i];
        seen.counts[i] = counts[i];
    }
}

class ClassWideListTest : public datatest::DataTest
{
};

TEST_F(ClassWideListTest, FirstUseFromTwoThreadsBuildsEachListOnce)
{
    Seen a, b;
    std::thread first([&a] { Touch(a); });
    std::thread second([&b] { Touch(b); });
    // Both joins come before any read of a and b, so the records need no lock.
    first.join();
    second.join();
    // In the order of the arrays in Touch: kits, body finishes, rim finishes, paint colours.
    const int32_t expected[] = {26, 25, 8, 5};
    vantor::Object* lists[] = {CarBodyKit::all.Get(), BodyFinishOption::all.Get(), RimFinishOption::all.Get(),
                               PaintColor::all.Get()};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(a.counts[i], expected[i]) << i;
        EXPECT_EQ(b.counts[i], expected[i]) << i;
        EXPECT_EQ(a.lists[i], lists[i]) << i;
        EXPECT_EQ(b.lists[i], lists[i]) << i;
    }
}
} // namespace
} // namespace classwidelisttest

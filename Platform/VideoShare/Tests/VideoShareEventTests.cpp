// The kit's availability event: handlers run in the order added, once per addition; removal takes the last
// addition; a handler may remove itself while the event runs; null and unknown handlers change nothing.

#include <gtest/gtest.h>

#include <string>

#include "Platform/VideoShare/VideoShareEvents.h"

namespace
{
// The handlers are plain functions with no captures, so they report through this shared string: a
// letter for the state and a digit for the handler, in call order.
std::string g_EventTrace;

void FirstHandler(bool available)
{
    g_EventTrace += available ? "A1 " : "U1 ";
}
void SecondHandler(bool available)
{
    g_EventTrace += available ? "A2 " : "U2 ";
}
// Removes its own registration while the event is being raised, so a raise has to cope with the
// handler list changing under it.
void SelfRemovingHandler(bool)
{
    g_EventTrace += "S ";
    videoshare::RemoveAvailabilityHandler(&SelfRemovingHandler);
}

class VideoShareEventTest : public ::testing::Test
{
protected:
    void SetUp() override { g_EventTrace.clear(); }
    // Registrations outlive the fixture and each removal takes one addition, so every loop runs
    // until removal returns false; otherwise a leftover handler would run in the next test.
    void TearDown() override
    {
        while (videoshare::RemoveAvailabilityHandler(&FirstHandler))
        {
        }
        while (videoshare::RemoveAvailabilityHandler(&SecondHandler))
        {
        }
        while (videoshare::RemoveAvailabilityHandler(&SelfRemovingHandler))
        {
        }
    }
};

TEST_F(VideoShareEventTest, HandlersRunInOrderOncePerAdditionAndRemovalTakesTheLastAddition)
{
    videoshare::AddAvailabilityHandler(&FirstHandler);
    videoshare::AddAvailabilityHandler(&SecondHandler);
    videoshare::AddAvailabilityHandler(&FirstHandler);
    videoshare::AddAvailabilityHandler(nullptr);
    EXPECT_EQ(videoshare::GetAvailabilityHandlerCount(), 3);
    videoshare::RaiseAvailabilityChanged(true);
    EXPECT_EQ(g_EventTrace, "A1 A2 A1 ");
    // Takes the third addition, not the first: the order left is First, Second, so the next raise
    // gives "U1 U2 " and not "U2 U1 ".
    EXPECT_TRUE(videoshare::RemoveAvailabilityHandler(&FirstHandler));
    g_EventTrace.clear();
    videoshare::RaiseAvailabilityChanged(false);
    EXPECT_EQ(g_EventTrace, "U1 U2 ");
    EXPECT_FALSE(videoshare::RemoveAvailabilityHandler(&SelfRemovingHandler));
    EXPECT_EQ(videoshare::GetAvailabilityHandlerCount(), 2);
}

TEST_F(VideoShareEventTest, AHandlerRemovingItselfRunsOnceAndTheOthersStill)
{
    videoshare::AddAvailabilityHandler(&SelfRemovingHandler);
    videoshare::AddAvailabilityHandler(&SecondHandler);
    videoshare::RaiseAvailabilityChanged(true);
    // Only SecondHandler is left for this raise, which adds the final "A2 ".
    videoshare::RaiseAvailabilityChanged(true);
    EXPECT_EQ(g_EventTrace, "S A2 A2 ");
    EXPECT_EQ(videoshare::GetAvailabilityHandlerCount(), 1);
}
} // namespace

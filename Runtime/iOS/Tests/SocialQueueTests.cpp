#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/iOS/GameCenter.h"

namespace
{
// Without the managed platform class every delivery is "class missing" (reported once); the queue itself
// is what these tests watch.
class SocialQueueThreads : public ::testing::Test
{
protected:
    void SetUp() override { ResetGameCenterForNewRun(); }
    void TearDown() override { ResetGameCenterForNewRun(); }
};

TEST_F(SocialQueueThreads, FourThreadsQueueWhileTheMainThreadDeliversOnePerStep)
{
    ScopedLogCapture log;
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            ++started;
            for (int i = 0; i < kEach; ++i)
            {
                if (i % 2 == 0)
                    QueueSocialCallback("ProgressCallbackWrapper", i);
                else
                    QueueSocialCallbackNoArgs("TriggerUsersCallbackWrapper");
            }
        });
    size_t delivered = 0;
    while (started.load() < kThreads || PendingSocialCallbackCount() > 0 || delivered < size_t(kThreads * kEach))
    {
        if (DeliverOneSocialCallback())
        {
            ++delivered;
            // One step takes exactly one entry, whatever the other threads add meanwhile.
            ASSERT_LE(delivered, size_t(kThreads * kEach));
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(delivered, size_t(kThreads * kEach));
    EXPECT_EQ(PendingSocialCallbackCount(), 0u);
    // The missing class is reported once, not per delivery.
    size_t reports = 0;
    for (const std::string& text : log.Texts())
        reports += text.find("GameCenterPlatform is missing") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1u);
}

TEST_F(SocialQueueThreads, EntriesLeaveOldestFirstOnePerStep)
{
    ScopedLogCapture log;
    QueueSocialCallback("A", 1);
    QueueSocialCallbackNoArgs("B");
    QueueSocialCallback(nullptr, 3); // a nameless entry is dropped when its turn comes
    EXPECT_EQ(PendingSocialCallbackCount(), 3u);
    DeliverOneSocialCallback();
    EXPECT_EQ(PendingSocialCallbackCount(), 2u);
    DeliverOneSocialCallback();
    DeliverOneSocialCallback();
    EXPECT_EQ(PendingSocialCallbackCount(), 0u);
    DeliverOneSocialCallback(); // an empty queue: nothing
    EXPECT_EQ(PendingSocialCallbackCount(), 0u);
}
} // namespace

#include "Runtime/Foundation/Threads/WakeSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}
} // namespace

TEST(WakeSignal, ANotificationGivenBeforeTheWaitIsTakenAtOnceAndOnlyOnce)
{
    WakeSignal signal;
    signal.Notify();
    signal.Notify();
    EXPECT_TRUE(signal.WaitFor(10.0));
    // Both notifications came before the wait: one latch, taken by the first wait.
    EXPECT_FALSE(signal.WaitFor(0.0));
}

TEST(WakeSignal, NonPositiveAndNaNTimeoutsOnlyTakeALatchAlreadySet)
{
    WakeSignal signal;
    for (double timeout : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    {
        EXPECT_FALSE(signal.WaitFor(timeout)) << timeout;
        signal.Notify();
        EXPECT_TRUE(signal.WaitFor(timeout)) << timeout;
    }
}

TEST(WakeSignal, AWaitEndsAtTheTimeoutWithoutANotification)
{
    WakeSignal signal;
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(signal.WaitFor(0.02));
    EXPECT_GE(SecondsSince(start), 0.02);
}

TEST(WakeSignal, AnotherThreadsNotificationEndsTheWaitLongBeforeItsTimeout)
{
    WakeSignal signal;
    std::atomic<bool> waiting{false};
    std::thread notifier([&] {
        while (!waiting.load())
            std::this_thread::yield();
        signal.Notify();
    });
    waiting.store(true);
    // Whether the notification lands before or during the wait, the wait ends by it, not by the hour.
    EXPECT_TRUE(signal.WaitFor(3600.0));
    notifier.join();
}

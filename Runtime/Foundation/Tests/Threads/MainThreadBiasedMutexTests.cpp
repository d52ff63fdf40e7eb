#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Threads/MainThreadBiasedMutex.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
// Whether another thread takes the mutex within 20 ms while this one holds it `depth` times (or not at
// all). A thread still waiting then is let in by undoing the holds, and they are taken again afterwards.
bool BiasedMutexTakenElsewhere(MainThreadBiasedMutex& mutex, int depth)
{
    std::atomic<bool> taken{false};
    std::thread other(
        [&]
        {
            mutex.Lock();
            taken.store(true);
            mutex.Unlock();
        });
    for (int i = 0; i < 200 && !taken.load(); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    const bool result = taken.load();
    if (!result)
    {
        for (int i = 0; i < depth; ++i)
            mutex.Unlock();
        other.join();
        for (int i = 0; i < depth; ++i)
            mutex.Lock();
        return false;
    }
    other.join();
    return true;
}
} // namespace

TEST(MainThreadBiasedMutex, MainAndOtherThreadsExcludeEachOtherAndNest)
{
    SetMainThreadID();
    MainThreadBiasedMutex mutex;
    uint64_t counter = 0;
    constexpr int kRounds = 20000;
    auto work = [&]
    {
        for (int i = 0; i < kRounds; ++i)
        {
            MainThreadBiasedMutex::AutoLock lock(mutex);
            MainThreadBiasedMutex::AutoLock again(mutex);
            EXPECT_TRUE(mutex.IsHeldByCurrentThread());
            ++counter;
        }
    };
    std::vector<std::thread> others;
    for (int t = 0; t < 3; ++t)
        others.emplace_back(work);
    work(); // the main thread, mostly without the system mutex while the others run their rounds
    for (std::thread& t : others)
        t.join();
    EXPECT_EQ(counter, uint64_t(4 * kRounds));
    EXPECT_FALSE(mutex.IsHeldByCurrentThread());
}

TEST(MainThreadBiasedMutex, HoldsAgainstOthersEitherWayAndOnlyTheHolderUnlocks)
{
    SetMainThreadID();
    MainThreadBiasedMutex mutex;
    // Held by the main thread (without the system mutex): others wait.
    mutex.Lock();
    mutex.Lock();
    std::thread stranger([&] { mutex.Unlock(); }); // not the holder: nothing changes
    stranger.join();
    EXPECT_FALSE(BiasedMutexTakenElsewhere(mutex, 2));
    mutex.Unlock();
    EXPECT_FALSE(BiasedMutexTakenElsewhere(mutex, 1)); // one of two holds undone
    mutex.Unlock();
    EXPECT_TRUE(BiasedMutexTakenElsewhere(mutex, 0));

    // Held by another thread (with the system mutex): the main thread waits until it lets go.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::atomic<bool> mainIn{false};
    std::thread holder(
        [&]
        {
            mutex.Lock();
            held.store(true);
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            EXPECT_FALSE(mainIn.load());
            mutex.Unlock();
        });
    while (!held.load())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::thread releaser(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release.store(true);
        });
    mutex.Lock();
    mainIn.store(true);
    EXPECT_TRUE(release.load());
    mutex.Unlock();
    holder.join();
    releaser.join();
}

TEST(MainThreadBiasedMutex, AThreadMadeMainLaterWaitsForTheFirstOne)
{
    SetMainThreadID();
    MainThreadBiasedMutex mutex;
    mutex.Lock(); // the mutex's bias thread is this one now
    std::atomic<bool> in{false};
    std::thread successor(
        [&]
        {
            SetMainThreadID();
            mutex.Lock();
            in.store(true);
            mutex.Unlock();
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(in.load()); // a second main thread is not let in beside the first
    mutex.Unlock();
    successor.join();
    EXPECT_TRUE(in.load());
    SetMainThreadID();
}

TEST(MainThreadBiasedMutex, AnotherThreadsLockLeavesALeaseThatQuietLocksEnd)
{
    SetMainThreadID();
    MainThreadBiasedMutex mutex;
    auto heldBiased = [&]
    {
        MainThreadBiasedMutex::AutoLock lock(mutex);
        return mutex.IsHeldBiasedByCurrentThread();
    };
    EXPECT_TRUE(heldBiased());
    std::thread other(
        [&]
        {
            for (int i = 0; i < 3; ++i)
            {
                MainThreadBiasedMutex::AutoLock lock(mutex);
                EXPECT_FALSE(mutex.IsHeldBiasedByCurrentThread());
            }
        });
    other.join();
    // The other thread's lease stands: the main thread takes the system mutex until enough of its own
    // locks have passed without another thread's.
    uint32_t counted = 0;
    while (!heldBiased() && counted <= 2 * MainThreadBiasedMutex::kQuietLocks)
        ++counted;
    EXPECT_GE(counted, MainThreadBiasedMutex::kQuietLocks);
    EXPECT_LE(counted, MainThreadBiasedMutex::kQuietLocks + 2);
    EXPECT_TRUE(heldBiased());
}

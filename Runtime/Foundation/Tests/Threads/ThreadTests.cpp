/*
 * Runs a recursive mutex, a counting semaphore and a thread wrapper against real threads and real
 * sleeps. Thread entries given to Run capture nothing and reach the test's data through the user
 * pointer, usually a local Shared struct, which therefore has to outlive the thread. Plain fields
 * are read only after a join, which orders the thread's writes before the test's reads; values
 * watched while a thread still runs are atomic. Where log output matters, a ScopedLogCapture is in
 * place before the call that may log.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"

TEST(Mutex, RecursiveAndIsLocked)
{
    Mutex mutex;
    EXPECT_FALSE(mutex.IsLocked());
    mutex.Lock();
    mutex.Lock();
    EXPECT_FALSE(mutex.IsLocked()); // held by this thread: recursive, so not "locked" for it
    // Both flags start at the opposite of what is expected, so the checks fail if the thread never
    // writes them.
    bool lockedElsewhere = false;
    bool triedElsewhere = true;
    std::thread other(
        [&]
        {
            lockedElsewhere = mutex.IsLocked();
            triedElsewhere = mutex.TryLock();
        });
    other.join();
    EXPECT_TRUE(lockedElsewhere);
    EXPECT_FALSE(triedElsewhere);
    mutex.Unlock();
    mutex.Unlock();
    // triedElsewhere is false from the first thread, so a true can only come from this try, after
    // two unlocks for two locks.
    std::thread after(
        [&]
        {
            triedElsewhere = mutex.TryLock();
            if (triedElsewhere)
                mutex.Unlock();
        });
    after.join();
    EXPECT_TRUE(triedElsewhere); // the lock count came back to zero: IsLocked did not leave one behind
}

TEST(Mutex, TryLockNestsOnTheHolderAndOnlyTheHolderUnlocks)
{
    Mutex mutex;
    ASSERT_TRUE(mutex.TryLock());
    EXPECT_TRUE(mutex.TryLock()); // the holder takes it again without waiting
    std::thread stranger([&] { mutex.Unlock(); }); // not the holder: nothing changes
    stranger.join();
    // Probes from a fresh thread, because the holder's own TryLock would simply nest. A successful
    // try is undone at once, so probing leaves the mutex as it found it.
    auto takenElsewhere = [&]
    {
        bool taken = false;
        std::thread other(
            [&]
            {
                taken = mutex.TryLock();
                if (taken)
                    mutex.Unlock();
            });
        other.join();
        return taken;
    };
    EXPECT_FALSE(takenElsewhere());
    mutex.Unlock();
    EXPECT_FALSE(takenElsewhere()); // one of two holds undone
    mutex.Unlock();
    EXPECT_TRUE(takenElsewhere());
    mutex.Unlock(); // an unlock too many changes nothing either
    // Shows that the surplus unlock did not push the count below zero: from -1, this Lock would
    // only reach 0 and the other thread would get in.
    mutex.Lock();
    EXPECT_FALSE(takenElsewhere());
    mutex.Unlock();
    EXPECT_TRUE(takenElsewhere());
}

TEST(Mutex, GuardsACounterUnderContention)
{
    Mutex mutex;
    // Deliberately not atomic: an increment lost to missing exclusion shows as a total below 4 *
    // 20000 = 80000.
    uint64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    Mutex::AutoLock lock(mutex);
                    // Nests on the first lock. Both end with the iteration, so the mutex is free
                    // between rounds and the threads can alternate.
                    Mutex::AutoLock again(mutex);
                    ++counter;
                }
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000u);
}

TEST(Semaphore, CountsSignalsUnderContention)
{
    Semaphore semaphore;
    EXPECT_FALSE(semaphore.TryWaitForSignal()); // initial count 0
    semaphore.Signal(2);
    EXPECT_TRUE(semaphore.TryWaitForSignal());
    EXPECT_TRUE(semaphore.TryWaitForSignal());
    EXPECT_FALSE(semaphore.TryWaitForSignal());

    constexpr int kProducers = 3, kConsumers = 4, kPerProducer = 5000;
    std::atomic<int> consumed{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kConsumers; ++c)
        threads.emplace_back(
            [&]
            {
                for (;;)
                {
                    // ASSERT returns from the lambda only: a failed wait ends this consumer, not
                    // the test.
                    ASSERT_TRUE(semaphore.WaitForSignal());
                    // fetch_add gives the old value, so the consumer of signal 15000 (3 * 5000)
                    // sees 14999 + 1 and stops. The three others then wake on the extra signals,
                    // count 15001 to 15003 and stop as well, which is why the final check is "at
                    // least".
                    if (consumed.fetch_add(1) + 1 >= kProducers * kPerProducer)
                    {
                        semaphore.Signal(kConsumers); // release the others
                        return;
                    }
                }
            });
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < kPerProducer; ++i)
                    semaphore.Signal();
            });
    for (auto& t : threads)
        t.join();
    EXPECT_GE(consumed.load(), kProducers * kPerProducer);
}

TEST(Semaphore, WaiterBlocksUntilSignalled)
{
    Semaphore semaphore;
    std::atomic<bool> woke{false};
    std::thread waiter(
        [&]
        {
            semaphore.WaitForSignal();
            woke = true;
        });
    // Gives the waiter time to block. If it starts late, woke is still false, so a slow machine
    // cannot fail the check below.
    Thread::Sleep(0.05);
    EXPECT_FALSE(woke.load());
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(woke.load());
}

TEST(Thread, RunsPollsQuitAndJoins)
{
    // The Thread sits beside the data so that the entry, which gets a single pointer, can poll its
    // own thread's quit flag.
    struct Shared
    {
        Thread thread;
        std::atomic<int> loops{0};
    } shared;
    EXPECT_FALSE(shared.thread.IsRunning());
    EXPECT_EQ(shared.thread.GetPriority(), kNormalPriority);
    ASSERT_TRUE(shared.thread.Run(
        [](void* user) -> void*
        {
            Shared* s = static_cast<Shared*>(user);
            while (!s->thread.IsQuitSignaled())
            {
                s->loops.fetch_add(1);
                Thread::Sleep(0.001);
            }
            return nullptr;
        },
        &shared, 256 * 1024));
    EXPECT_TRUE(shared.thread.IsRunning());
    EXPECT_TRUE(shared.thread.HasHandle());
    // Makes sure the entry is really looping before it is told to quit; otherwise the request
    // could arrive before the first pass.
    while (shared.loops.load() < 3)
        Thread::Sleep(0.001);
    // The argument requests the quit before joining. Without that request the loop would not end
    // and the join would hang.
    shared.thread.WaitForExit(true);
    EXPECT_FALSE(shared.thread.IsRunning());
    EXPECT_FALSE(shared.thread.HasHandle());
    EXPECT_TRUE(shared.thread.IsQuitSignaled());

    // Runs again after the join; the quit request is cleared.
    ASSERT_TRUE(shared.thread.Run([](void*) -> void* { return nullptr; }, nullptr));
    EXPECT_FALSE(shared.thread.IsQuitSignaled());
    shared.thread.WaitForExit();
    EXPECT_FALSE(shared.thread.IsRunning());
}

TEST(Thread, RunningFlagClearsWhenTheEntryReturns)
{
    Thread thread;
    thread.Run([](void*) -> void* { return nullptr; }, nullptr);
    // Polls instead of joining, since a join would also drop the handle and hide the state in
    // between. The bound of 5000 sleeps turns a stuck flag into a failure rather than a hang.
    for (int i = 0; i < 5000 && thread.IsRunning(); ++i)
        Thread::Sleep(0.001);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.HasHandle()); // finished, not yet joined
    thread.WaitForExit();
    EXPECT_FALSE(thread.HasHandle());
}

TEST(Thread, FailedCreationIsReportedAndNotRunning)
{
    Thread thread;
    thread.SetName("Huge");
    ScopedLogCapture capture;
    // No system can give a thread a stack of half the address space.
    bool started = thread.Run([](void*) -> void* { return nullptr; }, nullptr, SIZE_MAX / 2);
    EXPECT_FALSE(started);
    EXPECT_FALSE(thread.IsRunning());
    // ASSERT, because indexing Texts()[0] needs a captured message.
    ASSERT_EQ(capture.Count(), 1u);
    // A find result of 0 means the message starts with this text; the error number after it is
    // left open.
    EXPECT_EQ(capture.Texts()[0].find("Failed to create thread 'Huge' (error: "), 0u);
    thread.WaitForExit(); // nothing to join, no error
    EXPECT_EQ(capture.Count(), 1u);
}

TEST(Thread, JoiningItselfIsReported)
{
    struct Shared
    {
        Thread thread;
        std::atomic<pthread_t> self{};
        std::atomic<bool> started{false};
    } shared;
    shared.thread.SetName("Self");
    ScopedLogCapture capture;
    shared.thread.Run(
        [](void* user) -> void*
        {
            Shared* s = static_cast<Shared*>(user);
            s->self = pthread_self();
            // Set after self, so whoever sees started as true also reads a valid thread id for the
            // join.
            s->started = true;
            s->thread.WaitForExit();
            return nullptr;
        },
        &shared);
    while (!shared.started.load())
        Thread::Sleep(0.001);
    // The failed self-join cleared the handle; the platform thread still needs its join.
    pthread_join(shared.self.load(), nullptr);
    // started was set before the self-join, so it is the pthread_join that guarantees the entry is
    // through and both messages are logged.
    EXPECT_FALSE(shared.thread.HasHandle());
    EXPECT_FALSE(shared.thread.IsRunning());
    auto texts = capture.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].find("***Thread 'Self' tried to join itself!***\n"), 0u);
    EXPECT_EQ(texts[1].find("Error joining threads: 35\n"), 0u); // EDEADLK
}

TEST(Thread, SleepSplitsSecondsAndNanoseconds)
{
    // The whole part rounds down and the remainder stays non-negative: -0.5 becomes -1 s plus
    // 500000000 ns. The remainder is cut to whole microseconds: 0.0000015 s gives 1000 ns, not
    // 1500.
    struct Case
    {
        double seconds;
        long whole;
        long nanoseconds;
    } cases[] = {
        {1.5, 1, 500000000}, {0.0000015, 0, 1000}, {0.0, 0, 0}, {2.25, 2, 250000000}, {-0.5, -1, 500000000}};
    for (const Case& c : cases)
    {
        long whole, nanoseconds;
        Thread::SplitSleepTime(c.seconds, whole, nanoseconds);
        EXPECT_EQ(whole, c.whole) << c.seconds;
        EXPECT_EQ(nanoseconds, c.nanoseconds) << c.seconds;
    }
    auto start = std::chrono::steady_clock::now();
    Thread::Sleep(0.02);
    // The bound is 1 ms under the requested 20 ms to tolerate small timing differences; there is
    // no upper bound, as a busy system may wake the thread late.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(19));
}

TEST(Thread, PriorityMapping)
{
    struct Case
    {
        int priority;
        int expected;
    } cases[] = {
        {kHighPriority, 40}, {kNormalPriority, 20}, {kBelowNormalPriority, 15}, {kLowPriority, 10}, {3, 10}};
    // Within 10 to 40 and with 20 as normal, high takes the top and low the bottom, while below
    // normal lands halfway between 10 and 20, at 15. The bare 3 also ends at 10.
    for (const Case& c : cases)
        EXPECT_EQ(Thread::PriorityToSchedulingValue(c.priority, 10, 40, 20), c.expected) << c.priority;
}

TEST(Thread, SetPriorityOnlyWhileRunning)
{
    Thread thread;
    thread.SetPriority(kLowPriority);
    EXPECT_EQ(thread.GetPriority(), kNormalPriority); // not running: not even stored

    struct Shared
    {
        Thread thread;
    } shared;
    // The entry loops until told to quit, so the thread is certain to be running when its priority
    // is set; one that had already returned could have the call ignored, as above.
    shared.thread.Run(
        [](void* user) -> void*
        {
            while (!static_cast<Shared*>(user)->thread.IsQuitSignaled())
                Thread::Sleep(0.001);
            return nullptr;
        },
        &shared);
    ScopedLogCapture capture;
    shared.thread.SetPriority(kBelowNormalPriority);
    EXPECT_EQ(shared.thread.GetPriority(), kBelowNormalPriority);
    shared.thread.SetPriority(kBelowNormalPriority);
    shared.thread.WaitForExit(true);
    EXPECT_EQ(capture.Count(), 0u); // the default policy accepts its one value
}

TEST(Thread, ANewThreadSeesItsHandleAndSetsItsPriorityWhileRunSetsItUp)
{
    struct Shared
    {
        Thread thread;
        pthread_t self{};
        pthread_t handle{};
        bool hadHandle = false;
        ThreadPriority wanted = kNormalPriority;
    } shared;
    ScopedLogCapture capture;
    // Reusing one Thread for 50 rounds gives the new thread many chances to overtake the rest of
    // Run in the starting thread.
    for (int round = 0; round < 50; ++round)
    {
        shared.wanted = round % 2 ? kBelowNormalPriority : kLowPriority;
        ASSERT_TRUE(shared.thread.Run(
            [](void* user) -> void*
            {
                Shared* s = static_cast<Shared*>(user);
                // Comes first in the entry, so that it runs as early as possible, perhaps before
                // Run has returned.
                s->thread.SetPriority(s->wanted);
                s->self = pthread_self();
                s->handle = s->thread.GetHandle();
                s->hadHandle = s->thread.HasHandle();
                return nullptr;
            },
            &shared));
        shared.thread.WaitForExit();
        EXPECT_TRUE(shared.hadHandle);
        EXPECT_TRUE(pthread_equal(shared.handle, shared.self)) << "round " << round;
        EXPECT_FALSE(shared.thread.HasHandle());
    }
    EXPECT_EQ(capture.Count(), 0u) << capture.All();
}

TEST(Thread, MainThreadIdentity)
{
    // Relies on the thread running the tests being the registered main thread, so a test in the
    // same process that makes another thread main has to take the identity back before it ends.
    EXPECT_TRUE(CurrentThreadIsMainThread());
    bool other = true;
    std::thread t([&] { other = CurrentThreadIsMainThread(); });
    t.join();
    EXPECT_FALSE(other);
}

TEST(Thread, NameReachesThePlatform)
{
    struct Shared
    {
        char name[16] = {};
    } shared;
    Thread thread;
    thread.SetName("KavraWorkerWithALongName");
    thread.Run(
        [](void* user) -> void*
        {
            // Asked from inside the thread, while it is certain to exist. Linux limits a thread
            // name to 16 bytes with the terminator.
            pthread_getname_np(pthread_self(), static_cast<Shared*>(user)->name, 16);
            return nullptr;
        },
        &shared);
    thread.WaitForExit();
    // The first 15 characters. Linux rejects a longer name instead of cutting it, so it has to be
    // shortened before it reaches the platform call.
    EXPECT_STREQ(shared.name, "KavraWorkerWith");
}

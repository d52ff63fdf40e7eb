/*
 * Runs recording operations through the PreloadManager and checks the order in which they are
 * performed, integrated, resumed and cleaned up. Perform can run on the manager's thread while the
 * test goes on, so events go into one list behind a mutex, and tests compare copies of it. The
 * test thread plays the part of the frame loop by calling UpdatePreloading. Each operation is
 * referenced by the fixture as well as by the queue, so tests can still inspect it after the
 * manager has let go.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Tests/SerializedFile/SerializedFileTestSupport.h"

using namespace serializedfile_test;

namespace
{
std::mutex s_EventsMutex;
std::vector<std::string> s_Events;

void RecordEvent(const std::string& event)
{
    std::lock_guard<std::mutex> lock(s_EventsMutex);
    s_Events.push_back(event);
}

// Returns a copy, so callers can go through the events without the lock while the loading thread
// adds more.
std::vector<std::string> PreloadEvents()
{
    std::lock_guard<std::mutex> lock(s_EventsMutex);
    return s_Events;
}

std::vector<std::string> EventsStartingWith(const std::string& prefix)
{
    std::vector<std::string> matching;
    // Searching backwards from position 0 can match only at the very start, so "perform" finds
    // "perform a" but no event that has the word further on.
    for (const std::string& event : PreloadEvents())
        if (event.rfind(prefix, 0) == 0)
            matching.push_back(event);
    return matching;
}

// Records what the manager does with it. The constructor flags choose whether it finishes in
// Perform or on the main thread; the public flags make it stall.
class RecordingOperation : public PreloadManagerOperation
{
public:
    RecordingOperation(std::string name, bool integrates, bool mustComplete)
        : m_Name(std::move(name)), m_Integrates(integrates), m_MustComplete(mustComplete)
    {
    }

    void Perform() override
    {
        // Recorded before the stall, so a test can see that the operation has started while it is
        // still held.
        RecordEvent("perform " + m_Name);
        // Ends only when the thread is told to quit, which keeps the loading thread busy until
        // Stop.
        while (blocksUntilQuit && !GetPreloadManager().GetThread().IsQuitSignaled())
            Thread::Sleep(0.001);
        // An integrating operation is not done yet; IntegrateMainThread sets m_Done for it.
        if (!m_Integrates)
            m_Done = true;
    }
    void IntegrateMainThread() override
    {
        if (lingers)
        {
            // The loading thread must still be waiting for this hand-back, whatever its semaphore said.
            Thread::Sleep(0.05);
            threadStillWaited = GetPreloadManager().IsLoadingOrQueued();
        }
        RecordEvent("integrate " + m_Name);
        m_Done = true;
    }
    bool HasIntegrateMainThread() override { return m_Integrates; }
    bool MustCompleteNextFrame() override { return m_MustComplete; }

    // Completion resumes the coroutine (recorded) and then runs the clean-up (recorded).
    void WaitWithCoroutine(Object& target)
    {
        // The callbacks capture nothing and get the operation through the void pointer. Resume and
        // clean-up are recorded separately because a stopped operation gets only the clean-up.
        SetCoroutineCallback([](Object*, void* self)
                             { RecordEvent("resume " + static_cast<RecordingOperation*>(self)->m_Name); },
                             &target, this,
                             [](void* self)
                             { RecordEvent("cleanup " + static_cast<RecordingOperation*>(self)->m_Name); });
    }

    bool lingers = false;
    bool blocksUntilQuit = false;
    bool threadStillWaited = false;

private:
    std::string m_Name;
    bool m_Integrates;
    bool m_MustComplete;
};

class PreloadManagerTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        s_Events.clear();
        target = Create<StoredThing>();
    }
    // The manager goes first, so that it no longer uses the operations when the fixture drops its
    // own references. The wait function is static and would otherwise carry over into the next
    // test.
    void TearDown() override
    {
        DeletePreloadManager();
        PreloadManager::SetSemaphoreWaitFunction(nullptr);
        for (RecordingOperation* operation : operations)
            operation->Release();
        RegistryTest::TearDown();
    }

    // The new operation's first reference belongs to the fixture, and queueing adds a second.
    // TearDown releases the first.
    RecordingOperation* Queue(const std::string& name, bool integrates = false, bool mustComplete = false,
                              int priority = 0)
    {
        auto* operation = new RecordingOperation(name, integrates, mustComplete);
        // Priority and callbacks are set before AddToQueue, so the manager never sees the
        // operation without them.
        operation->SetPriority(priority);
        operation->WaitWithCoroutine(*target);
        operations.push_back(operation);
        GetPreloadManager().AddToQueue(operation);
        return operation;
    }

    void RunUntilIdle()
    {
        PreloadManager& manager = GetPreloadManager();
        // The limit of 1000 frames makes a stuck operation fail the checks instead of hanging the
        // run. The sleep gives the loading thread time to work between frames.
        for (int frame = 0; frame < 1000 && manager.IsLoadingOrQueued(); ++frame)
        {
            manager.UpdatePreloading();
            Thread::Sleep(0.001);
        }
        manager.UpdatePreloading(); // completes what finished last
    }

    StoredThing* target = nullptr;
    std::vector<RecordingOperation*> operations;
};

TEST(PreloadManagerBudgetTest, BudgetFollowsTheThreadPriority)
{
    // Priorities 0, 1, 2 and 4 give 2, 4, 10 and 50 milliseconds. The values 3 and -1 fall back to
    // 4 milliseconds, the same as priority 1.
    const std::pair<int, float> cases[] = {{0, 0.002f}, {1, 0.004f}, {2, 0.010f},
                                           {4, 0.050f}, {3, 0.004f}, {-1, 0.004f}};
    for (const auto& [priority, seconds] : cases)
        EXPECT_FLOAT_EQ(PreloadManager::IntegrationBudgetForPriority(priority), seconds) << priority;
    EXPECT_EQ(GetPreloadManager().GetThread().GetPriority(), kNormalPriority);
    EXPECT_STREQ(GetPreloadManager().GetThread().GetName(), "KavraPreload");
    // This test has no fixture to remove the manager that it created.
    DeletePreloadManager();
}

TEST_F(PreloadManagerTest, OperationsRunByPriorityThenArrival)
{
    for (const char* name : {"a", "b", "c"})
        Queue(name);
    // Queued last but with priority 1 against 0, so it runs first; a, b and c have equal priority
    // and keep their arrival order.
    Queue("urgent", false, false, 1);
    EXPECT_EQ(operations[0]->GetRetainCount(), 2); // the caller's and the queue's
    RunUntilIdle();
    EXPECT_EQ(EventsStartingWith("perform"),
              (std::vector<std::string>{"perform urgent", "perform a", "perform b", "perform c"}));
    EXPECT_EQ(EventsStartingWith("resume"),
              (std::vector<std::string>{"resume urgent", "resume a", "resume b", "resume c"}));
    for (RecordingOperation* operation : operations)
    {
        EXPECT_TRUE(operation->IsDone());
        // The manager has dropped its reference and only the fixture's is left.
        EXPECT_EQ(operation->GetRetainCount(), 1);
    }
}

TEST_F(PreloadManagerTest, MustCompleteNextFrameFinishesEarlierOperationsToo)
{
    RecordingOperation* earlier = Queue("earlier", true);
    RecordingOperation* now = Queue("now", true, true);
    // A single update must finish both. Only the second operation asks for it, but the first
    // stands before it in the queue and has to be completed on the way.
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(earlier->IsDone());
    EXPECT_TRUE(now->IsDone());
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    EXPECT_EQ(EventsStartingWith("perform"), (std::vector<std::string>{"perform earlier", "perform now"}));
    EXPECT_EQ(EventsStartingWith("integrate"),
              (std::vector<std::string>{"integrate earlier", "integrate now"}));
}

TEST_F(PreloadManagerTest, StopCleansQueuedOperationsWithoutResumingThem)
{
    // The first operation is being performed when the stop comes (its completion still resumes); the
    // two queued behind it never run and never resume.
    Queue("first")->blocksUntilQuit = true;
    GetPreloadManager().UpdatePreloadingSingleStep(false);
    // The first event is "perform first". Without this wait, Stop could come before the operation
    // has started, and it would be treated like the queued ones.
    while (PreloadEvents().empty())
        Thread::Sleep(0.001);
    Queue("second");
    Queue("third");
    // Signals quit, which ends the stall in the first operation's Perform.
    GetPreloadManager().Stop();
    const std::vector<std::string> events = PreloadEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "resume first"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "resume second"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "resume third"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "perform second"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "cleanup second"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "cleanup third"), 1);
    EXPECT_FALSE(operations[1]->IsDone());
    EXPECT_EQ(operations[1]->GetRetainCount(), 1);
    EXPECT_EQ(operations[2]->GetRetainCount(), 1);
    EXPECT_FALSE(GetPreloadManager().GetThread().IsRunning());
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
}

TEST_F(PreloadManagerTest, FailedSemaphoreWaitsAreNoWakeUps)
{
    int failures = 0;
    // The wait function is a lambda without captures, so it reaches the local counter through a
    // static pointer.
    static int* s_Failures = nullptr;
    s_Failures = &failures;
    PreloadManager::SetSemaphoreWaitFunction(
        [](Semaphore&)
        {
            ++*s_Failures;
            // Returns at once without waiting, so the loading thread has to check its own state
            // rather than take the return for a wake-up.
            return false;
        });
    RecordingOperation* operation = Queue("slow", true);
    operation->lingers = true;
    Queue("next");
    RunUntilIdle();
    EXPECT_TRUE(operation->threadStillWaited);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(operations[1]->IsDone());
    // The thread must have stopped before failures is read, since it is a plain int that the wait
    // function increments; it also goes out of scope when the test ends.
    GetPreloadManager().Stop();
    EXPECT_GT(failures, 0);
}
} // namespace

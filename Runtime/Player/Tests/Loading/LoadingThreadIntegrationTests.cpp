/*
 * Drives a PersistentManager from separate loader threads and from the test's own thread, and
 * checks how objects pass between the two. Typically a test writes a small serialized file into a
 * temporary folder, reads it on a loader thread, where the objects get their threaded step but
 * stay in a queue, and then integrates that queue on the main thread, where they enter the
 * instance ID map and awake. Static counters and a release switch are shared by both sides, so a
 * test can hold a read half done and inspect the queue meanwhile. Loaders are joined before the
 * plain locals they write are read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <map>
#include <thread>

#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Player/SerializedFile/AwakeFromLoadQueue.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/Tests/SerializedFile/SerializedFileTestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace serializedfile_test;

namespace
{
// Counts its constructions and threaded after-load steps. Its threaded step can wait for a release
// (a read that has not finished) or dereference its own reference on the reading thread.
class ThreadedThing : public StoredThing
{
public:
    using Super = StoredThing;
    static constexpr int kClassID = 16;
    static constexpr const char* kClassName = "ThreadedThing";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<ThreadedThing>(); }
    // Objects that a test builds only to write them to a file are counted here too, so the counter
    // has to go back to zero before the loads under test.
    ThreadedThing(MemoryLabel label, ObjectCreateMode mode) : StoredThing(label, mode) { ++s_Constructed; }

    // m_ThreadedDone is set last, after any wait or dereference, so OnAfterLoad can tell a step
    // that ran to its end from one that merely started.
    void OnAfterLoadThreaded() override
    {
        // Counted on entry, so a step that is still waiting is already included.
        ++s_ThreadedAwakes;
        // The step spins here until a test sets s_Release. A test that stores kWaits has to
        // release it before joining the loader, or the join never returns.
        if (m_Value == kWaits)
            while (!s_Release.load())
                std::this_thread::yield();
        // Get runs while this object is still inside its own threaded step, that is, before its
        // queue entry counts as done.
        if (m_Value == kDereferences)
            s_Dereferenced = m_Other.Get();
        m_ThreadedDone = true;
    }
    // An awake that comes before the threaded step has ended is only counted, and the base step
    // still runs; a test then expects the count to be zero.
    void OnAfterLoad(int mode) override
    {
        if (!m_ThreadedDone)
            ++s_AwokeEarly;
        StoredThing::OnAfterLoad(mode);
    }

    // The ordinary values given to WriteFile are positive, so these negative markers do not
    // collide with them.
    static constexpr int kWaits = -1;
    static constexpr int kDereferences = -2;
    static inline std::atomic<int> s_Constructed{0};
    static inline std::atomic<int> s_ThreadedAwakes{0};
    static inline std::atomic<bool> s_Release{false};
    // A plain pointer is enough: the one test that stores kDereferences reads the object on its
    // own thread.
    static inline Object* s_Dereferenced = nullptr;
    static inline std::atomic<int> s_AwokeEarly{0};
    bool m_ThreadedDone = false;
};

// GoogleTest builds a new fixture object for each test, so folder, manager and log start fresh.
// The statics of ThreadedThing outlive a test and need the reset in SetUp.
class LoadingThreadIntegrationTest : public RegistryTest
{
protected:
    void RegisterMoreClasses() override { RegisterClassCallbacksOf<ThreadedThing>(); }

    void SetUp() override
    {
        RegistryTest::SetUp();
        manager = &CreatePersistentManager();
        ThreadedThing::s_Constructed = 0;
        ThreadedThing::s_ThreadedAwakes = 0;
        // A value of true left by an earlier test would let a kWaits step fall straight through,
        // and the tests that need a half-finished read would have nothing to observe.
        ThreadedThing::s_Release = false;
        ThreadedThing::s_Dereferenced = nullptr;
        ThreadedThing::s_AwokeEarly = 0;
    }
    // Undoes SetUp in reverse: objects are destroyed while the manager still exists, and the base
    // class, set up first, is torn down last.
    void TearDown() override
    {
        DestroyAllObjects();
        ReleasePersistentManager();
        RegistryTest::TearDown();
    }

    // A file of ThreadedThings (path ID, value); each refers to the next one listed (the last to none).
    void WriteFile(const std::string& name, const std::vector<std::pair<int, int>>& things)
    {
        SerializedFileWriter writer;
        std::vector<ThreadedThing*> made;
        for (const auto& [pathID, value] : things)
        {
            made.push_back(Create<ThreadedThing>());
            made.back()->m_Value = value;
        }
        // Linking needs its own pass because the next object must exist first. For path IDs 1, 2
        // and 7 it gives 1 to 2 and 2 to 7, while 7 refers to nothing. Writing i + 1 < size rather
        // than i < size - 1 keeps an empty list from wrapping around.
        for (size_t i = 0; i + 1 < made.size(); ++i)
            made[i]->m_Other = made[i + 1];
        // Starts only after all links are set, so the stored references are complete whenever the
        // writer serializes an object.
        for (size_t i = 0; i < made.size(); ++i)
            writer.AddObject(things[i].first, *made[i]);
        // A failure here leaves WriteFile only, not the calling test, which then goes on without a
        // usable file.
        ASSERT_TRUE(writer.WriteToFile((folder / name).c_str()));
        // The originals are deleted so that what a test finds later came out of the file. The lock
        // is held across the whole loop.
        ObjectRegistryLock lock;
        for (ThreadedThing* thing : made)
            Object::DeleteUnlocked(thing);
        // Takes back the constructions made above, so tests count only objects made by reading.
        ThreadedThing::s_Constructed = 0;
    }

    // Tests call this again for the same pair and compare the results, so a path and path ID must
    // keep giving the same instance ID.
    int ID(const char* path, int pathID) { return manager->InstanceIDForPathAndPathID(path, pathID); }

    TemporaryFolder folder;
    PersistentManager* manager = nullptr;
    CapturedLog log;
};

TEST(LoadProgressTest, StepsShowDoneTimesCompletionOverTotal)
{
    struct Case
    {
        float completion;
        float total;
        int steps;
        float shown;
        float done;
    };
    // With a total of 0, one step leaves done at 0 and shows 1. Five steps of 10 show 0.9 * 5 / 10
    // = 0.45. Five steps against a total of 2 stop at done = 2, so the shown value does not pass
    // the completion of 1.
    const Case cases[] = {
        {0.9f, 0.0f, 1, 1.0f, 0.0f}, {0.9f, 10.0f, 5, 0.45f, 5.0f}, {1.0f, 2.0f, 5, 1.0f, 2.0f}};
    for (const Case& c : cases)
    {
        std::atomic<float> value{0.0f};
        LoadProgress progress;
        progress.progress = &value;
        progress.completion = c.completion;
        progress.total = c.total;
        for (int i = 0; i < c.steps; ++i)
            progress.Step();
        EXPECT_FLOAT_EQ(value.load(), c.shown) << c.total;
        EXPECT_FLOAT_EQ(progress.done, c.done) << c.total;
    }
}

TEST_F(LoadingThreadIntegrationTest, ASingleLoadIsQueuedOnceAndActivatedInModeThree)
{
    WriteFile("a.assets", {{1, 10}, {2, 20}});
    const int id = ID("a.assets", 1);
    Object* first = nullptr;
    Object* second = nullptr;
    std::thread loader(
        [&]
        {
            // The second call finds the object that the first one queued and returns the same
            // pointer, which is why one construction and one threaded step are expected below.
            first = manager->LoadObjectOnLoadingThread(id);
            second = manager->LoadObjectOnLoadingThread(id);
        });
    // first and second are plain pointers written by the loader, so they may be read only after
    // the join.
    loader.join();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(ThreadedThing::s_Constructed.load(), 1);
    EXPECT_EQ(ThreadedThing::s_ThreadedAwakes.load(), 1);
    // Not live yet: outside the map, but known as queued.
    EXPECT_EQ(Object::LookupInstanceID(id), nullptr);
    EXPECT_EQ(manager->FindQueuedObject(id), first);
    EXPECT_TRUE(manager->IsQueuedOrLoading(id));
    EXPECT_TRUE(IsObjectAvailable(id));
    // A file that does not exist gives null, and the empty log at the end shows that this is not
    // reported as an error.
    EXPECT_EQ(manager->LoadObjectOnLoadingThread(ID("missing.assets", 1)), nullptr);

    // The main thread's dereference activates the queued object instead of reading it again.
    EXPECT_EQ(PPtr<ThreadedThing>::FromInstanceID(id).Get(), first);
    EXPECT_EQ(Object::LookupInstanceID(id), first);
    EXPECT_FALSE(manager->HasQueuedObjects());
    EXPECT_EQ(ThreadedThing::s_Constructed.load(), 1);
    // The pairs are instance ID and awake mode. Exactly one entry shows that the two loads and the
    // dereference together awoke the object once.
    EXPECT_EQ(AwakeLog(), (std::vector<std::pair<int, int>>{{id, 3}}));
    EXPECT_EQ(log.Count(), 0u);
}

// Two objects whose reading loads the other one (as script fields resolve their references while they are
// read): the second one's read finds the first one, still being read, in its queue entry, instead of
// reading it again without end; each is made once and both integrate.
TEST_F(LoadingThreadIntegrationTest, TwoObjectsThatLoadEachOtherWhileReadAreEachReadOnce)
{
    SerializedFileWriter writer;
    GreedyThing* first = Create<GreedyThing>();
    first->m_A = 1;
    GreedyThing* second = Create<GreedyThing>();
    second->m_A = 2;
    writer.AddObject(1, *first);
    writer.AddObject(2, *second);
    ASSERT_TRUE(writer.WriteToFile((folder / "pair.assets").c_str()));
    {
        ObjectRegistryLock lock;
        Object::DeleteUnlocked(first);
        Object::DeleteUnlocked(second);
    }
    const int ids[2] = {ID("pair.assets", 1), ID("pair.assets", 2)};
    // The n-th read loads the other object of the pair; a read loop gives up after 8 reads.
    int reads = 0;
    Object* seenBySecond = nullptr;
    // Runs on the loader thread in the middle of each GreedyThing read and nests: the load it
    // starts calls it again before the outer read has ended.
    GreedyThing::s_AfterA = [&]
    {
        const int read = reads++;
        // The cap turns endless mutual loading into a failed check of reads == 2 instead of a
        // stack overflow.
        if (read >= 8)
            return;
        // Read 0 is of ids[0] and loads ids[(0 + 1) % 2], the second object; read 1 is of that one
        // and asks for ids[0] again. That request must return the object still being read, without
        // a third read.
        Object* other = manager->ReadObjectThreaded(ids[(read + 1) % 2]);
        if (read == 1)
            seenBySecond = other;
    };
    Object* loaded = nullptr;
    std::thread loader([&] { loaded = manager->LoadObjectOnLoadingThread(ids[0]); });
    loader.join();
    // The callback holds references to this test's locals. It is cleared before the first ASSERT,
    // which may return early, so that no later read calls into a dead stack frame.
    GreedyThing::s_AfterA = nullptr;
    EXPECT_EQ(reads, 2);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(seenBySecond, loaded);
    EXPECT_EQ(static_cast<GreedyThing*>(loaded)->m_A, 1);
    manager->IntegrateAllQueued();
    EXPECT_EQ(Object::LookupInstanceID(ids[0]), loaded);
    ASSERT_NE(Object::LookupInstanceID(ids[1]), nullptr);
    EXPECT_EQ(static_cast<GreedyThing*>(Object::LookupInstanceID(ids[1]))->m_A, 2);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(LoadingThreadIntegrationTest, ReadsOffTheMainThreadGoThroughTheQueue)
{
    WriteFile("a.assets", {{1, 10}});
    const int id = ID("a.assets", 1);
    Object* loaded = nullptr;
    // Off the main thread this general lookup also returns an object that is only queued; it
    // enters the map and awakes in mode 3 when the main thread integrates.
    std::thread loader([&] { loaded = Object::LookupInstanceIDOrLoad(id); });
    loader.join();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(manager->FindQueuedObject(id), loaded);
    manager->IntegrateAllQueued();
    EXPECT_EQ(Object::LookupInstanceID(id), loaded);
    EXPECT_EQ(AwakeLog(), (std::vector<std::pair<int, int>>{{id, 3}}));
}

TEST_F(LoadingThreadIntegrationTest, ListLoadsSkipZeroPresentAndRepeatedIDs)
{
    WriteFile("a.assets", {{1, 10}, {2, 20}, {3, 30}});
    const int one = ID("a.assets", 1);
    const int two = ID("a.assets", 2);
    const int three = ID("a.assets", 3);
    ASSERT_NE(PPtr<ThreadedThing>::FromInstanceID(one).Get(), nullptr); // in memory already
    // The dereference above constructed the first object on the main thread; from here only the
    // loader's constructions count.
    ThreadedThing::s_Constructed = 0;

    std::atomic<float> shown{0.0f};
    LoadProgress progress;
    progress.progress = &shown;
    progress.total = 5.0f;
    // One ID in memory, a zero, two new ones and a repeat: only two objects are constructed, yet
    // all five places count as steps. Otherwise the progress would stop short of 1.
    const int32_t ids[] = {one, 0, two, three, two};
    std::thread loader([&] { manager->LoadObjectListOnLoadingThread(ids, 5, &progress); });
    loader.join();
    EXPECT_FLOAT_EQ(progress.done, 5.0f);
    EXPECT_FLOAT_EQ(shown.load(), 1.0f);
    EXPECT_EQ(ThreadedThing::s_Constructed.load(), 2);
    // The loading set is empty once the batch ends: only the queue knows the two read IDs.
    EXPECT_FALSE(manager->IsQueuedOrLoading(one));
    EXPECT_TRUE(manager->IsQueuedOrLoading(two));
    EXPECT_TRUE(manager->IsQueuedOrLoading(three));
    manager->IntegrateAllQueued();
    EXPECT_FALSE(manager->IsQueuedOrLoading(two));
    EXPECT_NE(Object::LookupInstanceID(three), nullptr);
}

TEST_F(LoadingThreadIntegrationTest, ReservedWholeFileLoadsTakeBlockIDsAndStayUnpersistent)
{
    WriteFile("level0", {{1, 10}, {2, 20}, {7, 70}});
    manager->GetIDTable().RaiseFloor();
    const int32_t pathIDs[] = {1, 2, 7};
    // The load writes the instance IDs here, at the same index as the path ID.
    int32_t ids[] = {0, 0, 0};
    std::thread loader(
        [&]
        { EXPECT_EQ(manager->LoadWholeFileOnLoadingThread("level0", pathIDs, ids, 3, true, nullptr), 0); });
    loader.join();
    // In the reserved block a path ID p becomes 10002 + 2 * p, so 1, 2 and 7 give 10004, 10006 and
    // 10016. The IDs between them stay unused, and the highest ID is that of the largest path ID.
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 3), (std::vector<int32_t>{10004, 10006, 10016}));
    EXPECT_EQ(manager->GetIDTable().GetHighestID(), 10016);
    EXPECT_FALSE(manager->GetIDTable().HasBlock());
    FileObjectKey key;
    // A block ID has no file and path ID recorded in the table, which fits the object not being
    // persistent.
    EXPECT_FALSE(manager->GetIDTable().Find(10006, key));
    AwakeFromLoadQueue queue(kMemTempAlloc);
    manager->TransferQueueTo(queue);
    // IDs are registered for the whole queue before any object awakes, so an awaking object can
    // already be found by the others.
    queue.RegisterObjectInstanceIDs();
    manager->AwakeThreadLoaded(queue);
    auto* first = static_cast<ThreadedThing*>(Object::LookupInstanceID(10004));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsPersistent());
    // References inside the file took the block's IDs too.
    EXPECT_EQ(first->m_Other.GetInstanceID(), 10006);
    EXPECT_EQ(AwakeLog().size(), 3u);

    // Without reserve: stored IDs, persistent; every loadable object with count -1; a file that does
    // not open reports 1.
    WriteFile("b.assets", {{1, 1}, {4, 4}});
    LoadProgress progress;
    std::thread assets(
        [&]
        {
            EXPECT_EQ(
                manager->LoadWholeFileOnLoadingThread("b.assets", nullptr, nullptr, -1, false, &progress), 0);
            EXPECT_EQ(
                manager->LoadWholeFileOnLoadingThread("none.assets", nullptr, nullptr, -1, false, nullptr),
                1);
        });
    assets.join();
    // With a count of -1 the caller does not know how many objects there are, so the load sets the
    // total itself: two objects give 2.
    EXPECT_FLOAT_EQ(progress.total, 2.0f);
    manager->IntegrateAllQueued();
    Object* stored = Object::LookupInstanceID(ID("b.assets", 4));
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->IsPersistent());
}

TEST_F(LoadingThreadIntegrationTest, WholeFileLoadsSkipQueuedAndRepeatedObjects)
{
    // Path ID 1 is read on its own first and waits in the queue; the batch then reads 2 and 3 only, each
    // once although the list names 2 twice, and every listed place counts one progress step.
    WriteFile("c.assets", {{1, 10}, {2, 20}, {3, 30}});
    const int one = ID("c.assets", 1);
    const int32_t pathIDs[] = {1, 2, 2, 3};
    int32_t ids[] = {0, 0, 0, 0};
    LoadProgress progress;
    progress.total = 4.0f;
    std::thread loader(
        [&]
        {
            // Runs on the same thread as the batch, so object 1 is certain to be queued before the
            // batch starts.
            EXPECT_NE(manager->LoadObjectOnLoadingThread(one), nullptr);
            EXPECT_EQ(manager->LoadWholeFileOnLoadingThread("c.assets", pathIDs, ids, 4, false, &progress), 0);
        });
    loader.join();
    // One construction comes from the single load and two from the batch. Reading the queued or
    // the repeated object again would make it four or five.
    EXPECT_EQ(ThreadedThing::s_Constructed.load(), 3);
    EXPECT_EQ(ThreadedThing::s_ThreadedAwakes.load(), 3);
    EXPECT_FLOAT_EQ(progress.done, 4.0f);
    // The queued ID is cleared from the list; the repeated one stays and is skipped when reached.
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 4), (std::vector<int32_t>{0, ID("c.assets", 2),
                                                                       ID("c.assets", 2), ID("c.assets", 3)}));
    EXPECT_TRUE(manager->IsQueuedOrLoading(one));
    manager->IntegrateAllQueued();
    for (int pathID = 1; pathID <= 3; ++pathID)
        EXPECT_NE(Object::LookupInstanceID(ID("c.assets", pathID)), nullptr) << pathID;
    EXPECT_FALSE(manager->HasQueuedObjects());
    EXPECT_EQ(AwakeLog().size(), 3u);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(LoadingThreadIntegrationTest, ABlockPastTheIDRangeIsRefusedAndNothingIsRead)
{
    WriteFile("level0", {{1, 10}, {2, 20}});
    PersistentIDTable& table = manager->GetIDTable();
    table.RaiseFloor();
    // Uses up the ID range. The count is (2147483646 - 10002) / 2 = 1073736822, and 10002 + 2 *
    // 1073736822 is 2147483646, one below INT32_MAX, so a further block has no room.
    ASSERT_TRUE(table.ReserveBlock(99, (INT32_MAX - 1 - 10002) / 2));
    // Ends the block but does not give its IDs back, so the load below still has to start past
    // them.
    table.ClearBlock();
    const int32_t pathIDs[] = {1, 2};
    int32_t ids[] = {0, 0};
    // Returns 1 before any object is constructed, so a refused block leaves neither queue entries
    // nor half a file behind.
    EXPECT_EQ(manager->LoadWholeFileOnLoadingThread("level0", pathIDs, ids, 2, true, nullptr), 1);
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Failed to read file 'level0' because it is corrupted."});
    EXPECT_FALSE(manager->HasQueuedObjects());
    EXPECT_EQ(ThreadedThing::s_Constructed.load(), 0);
}

TEST_F(LoadingThreadIntegrationTest, MainThreadTransferWaitsForTheBatchBeingRead)
{
    WriteFile("a.assets", {{1, 10}, {2, ThreadedThing::kWaits}});
    const int two = ID("a.assets", 2);
    std::thread loader(
        [&] { manager->LoadWholeFileOnLoadingThread("a.assets", nullptr, nullptr, -1, false, nullptr); });
    // Entry 2 shows up in the queue while its threaded step still spins. Waiting for it makes sure
    // the batch is in progress when the main thread integrates.
    while (manager->FindQueuedObject(two) == nullptr)
        std::this_thread::yield();
    // The release needs a third thread, because the main thread blocks in IntegrateAllQueued and
    // the loader is spinning.
    std::thread releaser(
        []
        {
            // The pause lets the main thread reach the transfer first. Should the release win
            // instead, the checks still hold, only without a wait.
            Thread::Sleep(0.05);
            ThreadedThing::s_Release = true;
        });
    // Entry 2 is still being read: the transfer takes it only once the batch has ended.
    manager->IntegrateAllQueued();
    loader.join();
    releaser.join();
    EXPECT_EQ(ThreadedThing::s_AwokeEarly.load(), 0);
    EXPECT_NE(Object::LookupInstanceID(two), nullptr);
    EXPECT_EQ(AwakeLog().size(), 2u);
}

TEST_F(LoadingThreadIntegrationTest, PerFrameIntegrationOnlyWhileAllowedAndWithinBudget)
{
    WriteFile("a.assets", {{1, 10}, {2, 20}, {3, 30}});
    std::thread loader(
        [&] { manager->LoadWholeFileOnLoadingThread("a.assets", nullptr, nullptr, -1, false, nullptr); });
    loader.join();
    // Not allowed: nothing happens with a full queue.
    manager->IntegrateQueued(1.0f);
    EXPECT_TRUE(AwakeLog().empty());

    // Waiting is what allows per-frame integration. The wait ends only when the queue is empty, so
    // this thread has to keep calling IntegrateQueued before it can join the waiter.
    std::thread waiter([&] { manager->WaitUntilIntegrated(); });
    while (!manager->IsIntegrationAllowed())
        std::this_thread::yield();
    // A budget below 0 activates at most one object per call (none when the waiting thread holds the
    // integration lock at that moment: the main thread never waits for it), in reading order.
    while (AwakeLog().size() < 2)
    {
        const size_t before = AwakeLog().size();
        manager->IntegrateQueued(-1.0f);
        ASSERT_LE(AwakeLog().size(), before + 1);
    }
    EXPECT_EQ(AwakeLog()[0].first, ID("a.assets", 1));
    EXPECT_EQ(AwakeLog()[1].first, ID("a.assets", 2));
    // The budget is far larger than three objects need. The loop is for calls that find the
    // integration lock taken and do nothing.
    while (manager->HasQueuedObjects())
        manager->IntegrateQueued(10.0f);
    EXPECT_EQ(AwakeLog().size(), 3u);
    waiter.join();
    // Permission ends together with the wait that gave it.
    EXPECT_FALSE(manager->IsIntegrationAllowed());
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(LoadingThreadIntegrationTest, IntegrationStallsAtAnEntryNotYetDone)
{
    WriteFile("a.assets", {{1, 10}, {2, ThreadedThing::kWaits}});
    const int one = ID("a.assets", 1);
    const int two = ID("a.assets", 2);
    std::thread loader(
        [&] { manager->LoadWholeFileOnLoadingThread("a.assets", nullptr, nullptr, -1, false, nullptr); });
    while (manager->FindQueuedObject(two) == nullptr)
        std::this_thread::yield();
    std::thread waiter([&] { manager->WaitUntilIntegrated(); });
    while (!manager->IsIntegrationAllowed())
        std::this_thread::yield();

    // Repeats because a call may find the lock taken. It stops at the first message, which is why
    // exactly one is expected below.
    while (log.Count() == 0)
        manager->IntegrateQueued(10.0f);
    // Object 1 is done and awakes; object 2 stops the pass. EXPECT matters here: returning early
    // would destroy threads that are still joinable, which terminates the process.
    EXPECT_EQ(AwakeLog(), (std::vector<std::pair<int, int>>{{one, 3}}));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{
                                  "Stalling Integration because ThreadAwake for object is not completed"});
    EXPECT_TRUE(manager->HasQueuedObjects());

    // Comes after the checks, since entry 2 could become done at any moment from here on.
    ThreadedThing::s_Release = true;
    loader.join();
    while (manager->HasQueuedObjects())
        manager->IntegrateQueued(10.0f);
    waiter.join();
    EXPECT_EQ(AwakeLog().size(), 2u);
    EXPECT_NE(Object::LookupInstanceID(two), nullptr);
}

TEST_F(LoadingThreadIntegrationTest, AnUnfinishedEntryIsNeverReadASecondTime)
{
    // The object refers to itself and dereferences that reference in its threaded step. Read here by
    // the main thread itself, the dereference reaches the main-thread load while the entry is not done.
    {
        SerializedFileWriter writer;
        ThreadedThing* thing = Create<ThreadedThing>();
        thing->m_Value = ThreadedThing::kDereferences;
        // The self-reference makes the dereference ask for the very object that is being read.
        thing->m_Other = thing;
        writer.AddObject(1, *thing);
        ASSERT_TRUE(writer.WriteToFile((folder / "self.assets").c_str()));
        DestroyAllObjects();
        ThreadedThing::s_Constructed = 0;
    }
    const int32_t ids[] = {ID("self.assets", 1)};
    // Called on the main thread on purpose. The read runs the threaded step, its Get finds the
    // entry not yet done, logs the error and returns null instead of starting a second read.
    manager->LoadObjectListOnLoadingThread(ids, 1, nullptr);
    EXPECT_EQ(ThreadedThing::s_Dereferenced, nullptr);
    EXPECT_EQ(ThreadedThing::s_Constructed.load(), 1);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Internal thread activation error. Activating object "
                                                       "that has not been fully thread loaded."});
    // The entry stayed queued and activates once done.
    ASSERT_NE(manager->FindQueuedObject(ids[0]), nullptr);
    // The threaded step has returned by now, so the same entry can be activated without another
    // construction.
    manager->IntegrateAllQueued();
    EXPECT_NE(Object::LookupInstanceID(ids[0]), nullptr);
    EXPECT_EQ(ThreadedThing::s_Constructed.load(), 1);
}

TEST_F(LoadingThreadIntegrationTest, IntegrateAllTakesUnfinishedEntriesInAwakeOrder)
{
    // A manager read after an asset still awakes first.
    SerializedFileWriter writer;
    StoredThing* thing = Create<StoredThing>();
    TagManagerDouble* tags = Create<TagManagerDouble>();
    writer.AddObject(1, *thing);
    writer.AddObject(2, *tags);
    ASSERT_TRUE(writer.WriteToFile((folder / "a.assets").c_str()));
    DestroyAllObjects();

    std::thread loader(
        [&] { manager->LoadWholeFileOnLoadingThread("a.assets", nullptr, nullptr, -1, false, nullptr); });
    loader.join();
    manager->IntegrateAllQueued();
    // Path ID 2 awakes before path ID 1, the reverse of the file order. IntegrateQueued, in
    // contrast, is expected to go in reading order.
    EXPECT_EQ(AwakeLog(), (std::vector<std::pair<int, int>>{{ID("a.assets", 2), 3}, {ID("a.assets", 1), 3}}));
}

TEST_F(LoadingThreadIntegrationTest, ALoadingThreadRacesMainThreadDereferences)
{
    constexpr int kCount = 400;
    std::vector<std::pair<int, int>> things;
    for (int i = 1; i <= kCount; ++i)
        things.push_back({i, i});
    WriteFile("race.assets", things);
    std::vector<int> ids;
    for (int i = 1; i <= kCount; ++i)
        ids.push_back(ID("race.assets", i));

    std::atomic<bool> finished{false};
    std::thread loader(
        [&]
        {
            manager->LoadWholeFileOnLoadingThread("race.assets", nullptr, nullptr, -1, false, nullptr);
            // The loader stays here until the queue is empty, so finished becomes true only after
            // everything it read has been activated.
            manager->WaitUntilIntegrated();
            finished = true;
        });
    std::map<int, Object*> seen;
    for (int round = 0; !finished.load(); ++round)
    {
        const int id = ids[size_t(round * 7919) % ids.size()];
        if (Object* object = PPtr<ThreadedThing>::FromInstanceID(id).Get())
        {
            // emplace keeps the first pointer seen for an ID, so each later hit is compared with
            // it. A different pointer would mean that the object had been made twice.
            auto [it, inserted] = seen.emplace(id, object);
            EXPECT_EQ(it->second, object) << id;
        }
        // Keeps the loader's wait moving with a budget of one millisecond per round, so that
        // activation from the queue and direct dereferences interleave.
        manager->IntegrateQueued(0.001f);
    }
    loader.join();
    manager->IntegrateAllQueued();
    // One object per ID, however each got there: activated from the queue, or read by the main thread
    // before the loading thread reached it.
    for (int id : ids)
    {
        Object* object = Object::LookupInstanceID(id);
        ASSERT_NE(object, nullptr) << id;
        if (seen.count(id) != 0)
        {
            EXPECT_EQ(seen[id], object) << id;
        }
    }
    // Each ID may be read by either thread but by only one of them; a double read on any ID would
    // push the count above 400.
    EXPECT_EQ(ThreadedThing::s_Constructed.load(), kCount);
    EXPECT_EQ(int(AwakeLog().size()), kCount);
    EXPECT_EQ(log.Count(), 0u);
}
} // namespace

/*
 * Follows objects through their instance IDs: creation, registration, lookup, loading, references,
 * script wrappers and destruction. Objects made by code take even negative IDs from a counter that
 * runs downwards, while stored objects keep the positive ID from their file, and one registry
 * holds both. An object created with kCreateObjectFromNonMainThread stays out of that registry
 * until RegisterLoadedObject adds it. Tests that need files install a PersistentManagerDouble,
 * which supplies the stored objects and counts the reads. The InstanceIDTable test works without
 * the registry and compares the table with a std::map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Runtime/Foundation/BaseClasses/InstanceIDMap.h"
#include "Runtime/Foundation/BaseClasses/InstanceIDTable.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectTestSupport.h"

using namespace objecttest;

namespace
{
// Many tests expect literal IDs such as -12, so they depend on the fixture giving each test a
// fresh registry whose counter starts again.
class InstanceIDTest : public ObjectModelTest
{
protected:
    // Creates and destroys run-time objects until the counter reaches the value.
    static void AdvanceCounterTo(int counter)
    {
        // Each round uses up one ID and so lowers the counter by 2. The value must be reachable in
        // such steps; if the loop goes past it, the assertion below fails.
        while (Object::GetRunTimeInstanceIDCounter() > counter)
            DestroySingleObject(Create(ClassID::TagManager));
        ASSERT_EQ(Object::GetRunTimeInstanceIDCounter(), counter);
    }
};
} // namespace

TEST_F(InstanceIDTest, RunTimeIDsCountDownFromMinusTwelve)
{
    Object* first = Create(ClassID::TagManager);
    Object* second = Create(ClassID::TimeManager);
    Object* third =
        Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    // The counter starts at -10 and a new object takes the counter minus 2. The third object shows
    // that the mode without locking draws from the same sequence.
    EXPECT_EQ(first->GetInstanceID(), -12);
    EXPECT_EQ(second->GetInstanceID(), -14);
    EXPECT_EQ(third->GetInstanceID(), -16);
    EXPECT_EQ(Object::LookupInstanceID(-12), first);
    EXPECT_EQ(Object::LookupInstanceIDLocked(-14), second);
    EXPECT_EQ(Object::LookupInstanceID(-16), third);
    // IDs are never reused.
    DestroySingleObject(second);
    EXPECT_EQ(Object::LookupInstanceID(-14), nullptr);
    EXPECT_EQ(Create(ClassID::TagManager)->GetInstanceID(), -18);
}

TEST_F(InstanceIDTest, ReservingLowIDsMovesTheCounterOnlyDownwards)
{
    // From -500 the reservation lowers the counter to -10000, so the next object gets -10002. From
    // -20000 it must change nothing, since raising the counter would hand out IDs that were
    // already used.
    AdvanceCounterTo(-500);
    Object::ReserveLowInstanceIDs();
    EXPECT_EQ(Create(ClassID::TagManager)->GetInstanceID(), -10002);

    AdvanceCounterTo(-20000);
    Object::ReserveLowInstanceIDs();
    EXPECT_EQ(Create(ClassID::TagManager)->GetInstanceID(), -20002);
}

TEST_F(InstanceIDTest, LoadedObjectsKeepTheirStoredIDs)
{
    PersistentManagerDouble files;
    files.AddFile("sharedassets0.assets",
                  {{ClassID::TagManager, 2}, {ClassID::TimeManager, 4}, {ClassID::TextAsset, 6}});
    SetPersistentManagerInterface(&files);

    // Nothing is registered yet, so each dereference has to load the object from the file. The
    // persistent flag shows that it came from there.
    for (int id : {2, 4, 6})
    {
        Object* loaded = PPtr<Object>::Dereference(id);
        ASSERT_NE(loaded, nullptr) << id;
        EXPECT_EQ(loaded->GetInstanceID(), id);
        EXPECT_TRUE(loaded->IsPersistent());
        EXPECT_EQ(Object::LookupInstanceID(id), loaded);
    }
    EXPECT_EQ(Object::LookupInstanceID(4)->GetCachedClassID(), ClassID::TimeManager);
    // Loaded and run-time IDs do not disturb each other.
    EXPECT_EQ(Create(ClassID::TagManager)->GetInstanceID(), -12);
    // A positive ID that no file contains gives null.
    EXPECT_EQ(PPtr<Object>::Dereference(8), nullptr);
}

TEST_F(InstanceIDTest, CreatingUnderARegisteredIDIsRefused)
{
    Object* owner = Create(ClassID::TagManager, 40);
    ASSERT_NE(owner, nullptr);
    ScopedLogCapture capture;
    EXPECT_EQ(Create(ClassID::TimeManager, 40), nullptr);
    // Both main-thread modes refuse the taken ID and log a message each, which makes the count of
    // 2 below.
    EXPECT_EQ(Object::CreateByClassID(ClassID::TimeManager, 40, kMemBaseObject, kCreateObjectDefaultNoLock),
              nullptr);
    EXPECT_EQ(Object::LookupInstanceID(40), owner);
    EXPECT_EQ(Object::GetRegisteredObjectCount(), 1);
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_TRUE(
        HasLogEntry(capture, "Cannot create a TimeManager with instance ID 40: the ID is already in use"));

    // An object made on a loading thread and integrated under a taken ID stays out of the map.
    capture.Clear();
    // This mode does not consult the registry, so it returns an object that carries ID 40 while
    // another one owns that ID. The clash is found only at registration.
    Object* late =
        Object::CreateByClassID(ClassID::TimeManager, 40, kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(Object::RegisterLoadedObject(late));
    EXPECT_TRUE(HasLogEntry(
        capture, "An object is already registered under instance ID 40; the TimeManager is not registered"));
    EXPECT_EQ(Object::LookupInstanceID(40), owner);
    {
        // DeleteUnlocked leaves the locking to its caller. The object being deleted has the same
        // ID as the owner, so the deletion must not remove the owner's entry, which the last check
        // confirms.
        ObjectRegistryLock lock;
        Object::DeleteUnlocked(late);
    }
    EXPECT_EQ(Object::LookupInstanceID(40), owner);
}

// Creating under an ID the caller found free gives what the checked creation gives for every class, ID
// and mode; an ID taken after all is refused when the object registers, and the owner keeps it.
TEST_F(InstanceIDTest, CreatingUnderAFreeIDMatchesTheCheckedCreation)
{
    struct Case
    {
        int classID;
        int instanceID;
        ObjectCreateMode mode;
    };
    // The rows cover the three modes, ID 0 (which asks for a run-time ID), a given negative ID,
    // the largest even int, and two class IDs that are not registered.
    const Case cases[] = {
        {ClassID::TagManager, 1000, kCreateObjectDefault},
        {ClassID::TimeManager, 1002, kCreateObjectDefaultNoLock},
        {ClassID::TextAsset, 1004, kCreateObjectFromNonMainThread},
        {ClassID::TagManager, 0, kCreateObjectDefault},
        {ClassID::TimeManager, 0, kCreateObjectDefaultNoLock},
        {ClassID::TagManager, -5000, kCreateObjectDefault},
        {ClassID::TagManager, INT_MAX - 1, kCreateObjectDefault},
        {9999, 1006, kCreateObjectDefault},
        {-3, 1008, kCreateObjectDefault},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.classID << " " << c.instanceID << " " << int(c.mode));
        // Each row runs once with each function under the same ID. The object is destroyed at the
        // end of a round, which frees the ID for the next one.
        for (bool underFreeID : {false, true})
        {
            // Has to be read before the creation, which moves the counter. With a counter of -10,
            // a row with ID 0 expects -12.
            const int counter = Object::GetRunTimeInstanceIDCounter();
            Object* made =
                underFreeID
                    ? Object::CreateByClassIDUnderFreeID(c.classID, c.instanceID, kMemBaseObject, c.mode)
                    : Object::CreateByClassID(c.classID, c.instanceID, kMemBaseObject, c.mode);
            const bool known = Object::IsClassRegistered(c.classID);
            // An unregistered class gives null from both functions. For the other rows a null
            // result would be a failure, so the test stops before using the pointer.
            ASSERT_EQ(made != nullptr, known);
            if (made == nullptr)
                continue;
            EXPECT_EQ(made->GetCachedClassID(), c.classID);
            const int expectedID = c.instanceID != 0 ? c.instanceID : counter - 2;
            EXPECT_EQ(made->GetInstanceID(), expectedID);
            const bool registered = c.mode != kCreateObjectFromNonMainThread;
            EXPECT_EQ(Object::LookupInstanceID(expectedID), registered ? made : nullptr);
            if (registered)
            {
                DestroySingleObject(made);
            }
            else
            {
                // An object that never entered the registry is freed directly, with the lock held
                // by the caller. Registered ones go through DestroySingleObject.
                ObjectRegistryLock lock;
                Object::DestroyAndFree(made);
            }
            EXPECT_EQ(Object::LookupInstanceID(expectedID), nullptr);
        }
    }

    Object* owner = Create(ClassID::TagManager, 40);
    ASSERT_NE(owner, nullptr);
    ScopedLogCapture capture;
    EXPECT_EQ(
        Object::CreateByClassIDUnderFreeID(ClassID::TimeManager, 40, kMemBaseObject, kCreateObjectDefault),
        nullptr);
    // The message is the one from registration, not the "Cannot create" text of the checked
    // creation: the clash is noticed only after the object was made. The count of 1 below shows
    // that the new object did not stay registered.
    EXPECT_TRUE(HasLogEntry(
        capture, "An object is already registered under instance ID 40; the TimeManager is not registered"));
    EXPECT_EQ(Object::LookupInstanceID(40), owner);
    EXPECT_EQ(Object::GetRegisteredObjectCount(), 1);
}

// Callers that keep an ID across a call into scripts look it up again only when this count moved.
TEST_F(InstanceIDTest, TheUnregisterCountMovesOnlyWhenAnEntryLeaves)
{
    Object* owner = Create(ClassID::TagManager, 40);
    ASSERT_NE(owner, nullptr);
    const uint64_t start = Object::GetUnregisterCount();
    Object* other = Create(ClassID::TimeManager);
    ASSERT_NE(other, nullptr);
    // Registering an object does not move the count, so an ID found earlier still leads to the
    // same object.
    EXPECT_EQ(Object::GetUnregisterCount(), start);

    // A refused duplicate leaves the owner's entry in place: nothing left the registry.
    ScopedLogCapture capture;
    Object* late =
        Object::CreateByClassID(ClassID::TimeManager, 40, kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(Object::RegisterLoadedObject(late));
    {
        ObjectRegistryLock lock;
        Object::DeleteUnlocked(late);
    }
    EXPECT_EQ(Object::GetUnregisterCount(), start);
    EXPECT_EQ(Object::LookupInstanceID(40), owner);

    DestroySingleObject(other);
    // One step for each registered object that is destroyed. The refused duplicate deleted above
    // added nothing.
    EXPECT_EQ(Object::GetUnregisterCount(), start + 1);
    DestroySingleObject(owner);
    EXPECT_EQ(Object::GetUnregisterCount(), start + 2);
    EXPECT_EQ(Object::LookupInstanceID(40), nullptr);
}

TEST_F(InstanceIDTest, LoadingThreadsCreateConcurrently)
{
    // Four loading threads each make 500 objects: half under stored IDs (mode 1, integrated later on
    // the main thread), half from code (mode 0, registered at once under the lock).
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    // The outer vectors get their full size here, and each thread appends only to the inner vector
    // with its own index. The threads can therefore fill them without a lock.
    std::vector<std::vector<Object*>> loaded(kThreads);
    std::vector<std::vector<Object*>> runTime(kThreads);
    std::atomic<int> lookupsMissed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [t, &loaded, &runTime, &lookupsMissed]
            {
                for (int i = 0; i < kPerThread; ++i)
                {
                    // Gives each thread its own range of even positive IDs: thread 0 uses 2 to
                    // 1000, thread 1 uses 1002 to 2000, and thread 3 ends at 4000.
                    int storedID = 2 * (1 + t * kPerThread + i);
                    loaded[t].push_back(Object::CreateByClassID(ClassID::TextAsset, storedID, kMemBaseObject,
                                                                kCreateObjectFromNonMainThread));
                    Object* made =
                        Object::CreateByClassID(ClassID::TagManager, 0, kMemBaseObject, kCreateObjectDefault);
                    runTime[t].push_back(made);
                    // The object was registered during creation, so this thread must find it at
                    // once, even while other threads are adding theirs. Misses are counted in an
                    // atomic and checked after the threads have ended.
                    if (Object::LookupInstanceIDOrLoad(made->GetInstanceID()) != made)
                        ++lookupsMissed;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(lookupsMissed.load(), 0);

    // A set drops duplicates, so its size of 2000 proves that no two threads received the same ID.
    std::set<int> runTimeIDs;
    for (const std::vector<Object*>& list : runTime)
        for (Object* object : list)
        {
            EXPECT_LT(object->GetInstanceID(), 0);
            EXPECT_EQ(object->GetInstanceID() % 2, 0);
            runTimeIDs.insert(object->GetInstanceID());
        }
    EXPECT_EQ(runTimeIDs.size(), size_t(kThreads * kPerThread));
    // The lowest ID is -10 - 2 * 2000 = -4010. From -12 down to -4010 there are exactly 2000 even
    // numbers, so the counter skipped none.
    EXPECT_EQ(*runTimeIDs.begin(), -10 - 2 * kThreads * kPerThread);
    EXPECT_EQ(Object::GetRegisteredObjectCount(), kThreads * kPerThread);

    for (const std::vector<Object*>& list : loaded)
        for (Object* object : list)
        {
            // Confirms that the loading thread left the object unregistered; the next call then
            // makes it visible under its ID.
            EXPECT_EQ(Object::LookupInstanceID(object->GetInstanceID()), nullptr);
            EXPECT_TRUE(Object::RegisterLoadedObject(object));
            EXPECT_EQ(object->GetCachedClassID(), ClassID::TextAsset);
        }
    EXPECT_EQ(Object::GetRegisteredObjectCount(), 2 * kThreads * kPerThread);
    // A null list asks for the number alone. The TextAsset objects are the ones that derive from
    // NamedObject, so the 2000 TagManager objects are not counted.
    EXPECT_EQ(Object::FindAllDerivedObjectIDs(ClassID::NamedObject, nullptr, false), kThreads * kPerThread);
}

TEST_F(InstanceIDTest, ConcurrentDestructionAndLockedLookups)
{
    constexpr int kCount = 2000;
    std::vector<int> ids;
    for (int i = 0; i < kCount; ++i)
        ids.push_back(Create(ClassID::TagManager)->GetInstanceID());
    std::atomic<bool> stop{false};
    std::thread reader(
        [&]
        {
            while (!stop.load())
                for (int id : ids)
                {
                    // Holding the lock keeps the object alive while it is read.
                    ObjectRegistryLock lock;
                    // A miss is expected here, since the main thread removes objects at the same
                    // time. Only an object that is found gets checked.
                    if (Object* found = Object::LookupInstanceIDLocked(id))
                    {
                        EXPECT_EQ(found->GetInstanceID(), id);
                    }
                }
        });
    for (int id : ids)
    {
        Object* object = Object::LookupInstanceIDLocked(id);
        // Covers the whole deletion. Without the lock, the reader could find the object and read
        // it while it is being freed.
        LockObjectRegistry();
        Object::DeleteUnlocked(object);
        UnlockObjectRegistry();
    }
    // The reader uses stop and ids by reference, so it has to be told to end and be joined before
    // these variables go out of scope.
    stop = true;
    reader.join();
    EXPECT_EQ(Object::GetRegisteredObjectCount(), 0);
}

TEST_F(InstanceIDTest, MapStartsWithItsMinimumBucketCount)
{
    InstanceIDMap map;
    EXPECT_EQ(map.bucket_count(), InstanceIDMap::kInitialBuckets);
    map.insert(std::make_pair(4, nullptr));
    // Inserting under a taken key keeps the first value, here null, and reports false. The address
    // of the map serves only as a second, different pointer value and is never dereferenced as an
    // Object.
    auto kept = map.insert(std::make_pair(4, reinterpret_cast<Object*>(&map)));
    EXPECT_FALSE(kept.second);
    EXPECT_EQ(map.find(4)->second, nullptr);
    // The mix spreads consecutive even IDs.
    InstanceIDHash hash;
    EXPECT_NE(hash(2) & 0xFFu, hash(4) & 0xFFu);
    // Pins one exact result, so a change to the mixing steps of the hash shows up even if the IDs
    // are still spread well.
    EXPECT_EQ(hash(0), 0x6B4ED927u);
}

TEST_F(InstanceIDTest, ClearLoadedInstanceIDsKeepsOnlyMissingOnes)
{
    Object* a = Create(ClassID::TagManager, 10);
    Object* b = Create(ClassID::TagManager, 14);
    ASSERT_TRUE(a && b);
    int ids[] = {10, 12, 14, 16};
    {
        // The caller holds the lock around these calls. An ID with a registered object becomes 0
        // and the others stay in place, so the array keeps its length and order. A count of zero
        // or below changes nothing.
        ObjectRegistryLock lock;
        Object::ClearLoadedInstanceIDs(ids, 4);
        Object::ClearLoadedInstanceIDs(ids, 0);
        Object::ClearLoadedInstanceIDs(ids, -3);
    }
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 12);
    EXPECT_EQ(ids[2], 0);
    EXPECT_EQ(ids[3], 16);
}

TEST_F(InstanceIDTest, FindAllDerivedObjectsSortsByInstanceID)
{
    PersistentManagerDouble files;
    files.AddFile("level0", {{ClassID::TextAsset, 6}, {ClassID::TagManager, 2}});
    SetPersistentManagerInterface(&files);
    // The objects are obtained in the order 6, 2, -12, -14, so the ascending result below can't
    // come from the order of registration.
    Object* stored6 = PPtr<Object>::Dereference(6);
    Object* stored2 = PPtr<Object>::Dereference(2);
    Object* made12 = Create(ClassID::TagManager);
    Object* made14 = Create(ClassID::TimeManager);

    std::vector<Object*> all;
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID::Object, &all, true), 4);
    EXPECT_EQ(all, (std::vector<Object*>{made14, made12, stored2, stored6}));

    // The list already holds 99. Results are appended after it and only the new part is sorted,
    // otherwise 99 would end up last.
    std::vector<int> ids{99};
    EXPECT_EQ(Object::FindAllDerivedObjectIDs(ClassID::GlobalGameManager, &ids, true), 3);
    EXPECT_EQ(ids, (std::vector<int>{99, -14, -12, 2}));
    EXPECT_EQ(Object::FindAllDerivedObjectIDs(ClassID::NamedObject, nullptr, false), 1);
    EXPECT_EQ(Object::FindAllDerivedObjectIDs(ClassID::Camera, nullptr, false), 0);
}

TEST_F(InstanceIDTest, UnsortedEnumerationComesInInstanceIDOrder)
{
    // Loaded IDs on several pages of the registry (and at its ends), made out of order, beside run-time
    // IDs; some destroyed again. Without sorting the registry is walked in ascending instance-ID order.
    const int loaded[] = {8192, 2, INT_MAX - 1, 4096, 4094, 1 << 24, 8190, 10000, 4, 1 << 22, 12288};
    std::vector<Object*> made;
    // Splits the IDs between two classes, so a search for one class has to skip entries in
    // between. For example, 4096 becomes a TagManager and 4094 a TimeManager.
    for (int id : loaded)
        made.push_back(Create(id % 4 == 0 ? ClassID::TagManager : ClassID::TimeManager, id));
    for (int i = 0; i < 5000; ++i)
        made.push_back(Create(i % 3 == 0 ? ClassID::TimeManager : ClassID::TagManager));
    made.push_back(Create(ClassID::TagManager, INT_MIN));
    // Destroys every seventh object, starting with 8192, to leave gaps in the registry. The null
    // marks a destroyed object for the loops below.
    for (size_t i = 0; i < made.size(); i += 7)
    {
        DestroySingleObject(made[i]);
        made[i] = nullptr;
    }

    for (int classID : {int(ClassID::Object), int(ClassID::TagManager), int(ClassID::TimeManager)})
    {
        std::vector<Object*> walked;
        std::vector<int> walkedIDs;
        const int count = Object::FindAllDerivedObjects(classID, &walked, false);
        EXPECT_EQ(Object::FindAllDerivedObjectIDs(classID, &walkedIDs, false), count);
        std::vector<Object*> expected;
        for (Object* object : made)
            if (object != nullptr && object->IsDerivedFrom(classID))
                expected.push_back(object);
        // Builds the expected order from the objects themselves, independently of the registry.
        // IDs are compared with < because a subtraction could overflow between INT_MIN and INT_MAX
        // - 1.
        std::sort(expected.begin(), expected.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        ASSERT_EQ(walked, expected) << classID;
        ASSERT_EQ(walkedIDs.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(walkedIDs[i], expected[i]->GetInstanceID());
        std::vector<Object*> sorted;
        Object::FindAllDerivedObjects(classID, &sorted, true);
        // The walk already goes in ascending order, so asking for sorting must not change the
        // result.
        EXPECT_EQ(sorted, walked);
    }
    for (Object* object : made)
    {
        if (object != nullptr)
        {
            EXPECT_EQ(Object::LookupInstanceID(object->GetInstanceID()), object);
        }
    }
    // The list still contains the nulls from above; DestroySingleObject accepts null and does
    // nothing.
    for (Object* object : made)
        DestroySingleObject(object);
    EXPECT_EQ(Object::GetRegisteredObjectCount(), 0);
}

TEST(InstanceIDTable, MixedRunsAnswerAsAnOrderedMap)
{
    // Seeded runs of inserts (kept when taken), erases (of the holder and of another object) and look-ups
    // against std::map: dense runs both ways across page edges, scattered IDs, the extremes and odd IDs.
    alignas(Object) static unsigned char storage[64][sizeof(void*)];
    auto fake = [](int i) { return reinterpret_cast<Object*>(&storage[i]); };
    // Fixed seeds let a failure be repeated with the same build.
    for (unsigned seed : {1u, 2u, 3u})
    {
        std::mt19937 random(seed);
        InstanceIDTable table;
        std::map<int32_t, Object*> model;
        // The offsets of -40 place a run of 120 IDs across an edge: from 4096 - 40 it covers 4056
        // to 4175.
        const int32_t starts[] = {0, 4096 - 40, -4096 - 40, (1 << 22) - 40, INT_MAX - 60, INT_MIN, -12};
        auto pickID = [&]() -> int32_t
        {
            // About a quarter of the IDs are arbitrary 32-bit values, a quarter are exactly a
            // start value, and half lie within 120 of one. The close ones make inserts, erases and
            // look-ups meet the same IDs often.
            switch (random() % 4)
            {
            case 0:
                return int32_t(random());
            case 1:
                return starts[random() % std::size(starts)];
            default:
            {
                // Added in 64 bits because INT_MAX - 60 plus up to 119 does not fit in an int. The
                // clamp then maps the values that are too large to INT_MAX.
                const int64_t id = int64_t(starts[random() % std::size(starts)]) + int64_t(random() % 120);
                return int32_t(std::clamp<int64_t>(id, INT_MIN, INT_MAX));
            }
            }
        };
        for (int step = 0; step < 20000; ++step)
        {
            const int32_t id = pickID();
            Object* object = fake(int(random() % 64));
            const unsigned op = random() % 8;
            // Half of the steps insert, a quarter erase and a quarter look up, so the table tends
            // to grow. An empty model forces an insert, as there is nothing to erase or find.
            if (op < 4 || model.empty())
            {
                auto found = model.find(id);
                // Returns null when the object was stored. If the ID is taken, it returns the
                // present holder and leaves it in place, which is why the model is changed only in
                // the first case.
                Object* existing = table.Insert(id, object);
                if (found == model.end())
                {
                    ASSERT_EQ(existing, nullptr) << id;
                    model.emplace(id, object);
                }
                else
                {
                    ASSERT_EQ(existing, found->second) << id;
                }
            }
            else if (op < 6)
            {
                // Erase something present (by its holder or by another object) or an ID that is absent.
                auto at = model.lower_bound(id);
                // A random ID is often absent, so about half of the erases move to the next ID
                // that is present at or above it.
                int32_t victim = at != model.end() && random() % 2 == 0 ? at->first : id;
                auto found = model.find(victim);
                // Erase needs both the ID and its holder. About three quarters of the erases of a
                // present ID pass the right object. The random one may match by chance, so the
                // expected result compares pointers and does not assume a refusal.
                Object* by = found != model.end() && random() % 4 != 0 ? found->second : object;
                const bool expected = found != model.end() && found->second == by;
                ASSERT_EQ(table.Erase(victim, by), expected) << victim;
                if (expected)
                    model.erase(found);
            }
            else
            {
                auto found = model.find(id);
                ASSERT_EQ(table.Find(id), found != model.end() ? found->second : nullptr) << id;
            }
            ASSERT_EQ(table.Size(), model.size());
            // Comparing the full contents is slow, so it happens every 2000 steps and after the
            // last one. std::map iterates in ascending key order, so ForEach must do the same.
            if (step % 2000 == 0 || step == 19999)
            {
                std::vector<std::pair<int32_t, Object*>> walked;
                table.ForEach([&](int32_t key, Object* value) { walked.emplace_back(key, value); });
                ASSERT_EQ(walked, (std::vector<std::pair<int32_t, Object*>>(model.begin(), model.end())));
            }
        }
        // Emptied completely and filled again.
        for (auto& [id, object] : model)
            ASSERT_TRUE(table.Erase(id, object));
        EXPECT_EQ(table.Size(), 0u);
        int visits = 0;
        table.ForEach([&](int32_t, Object*) { ++visits; });
        EXPECT_EQ(visits, 0);
        // The table must still work after its last entry has gone. The miss on 4098 checks that a
        // neighbour of the new entry does not appear along with it.
        EXPECT_EQ(table.Insert(4096, fake(1)), nullptr);
        EXPECT_EQ(table.Find(4096), fake(1));
        EXPECT_EQ(table.Find(4098), nullptr);
    }
}

TEST_F(InstanceIDTest, DereferenceAsksTheFilesOnlyForPositiveMisses)
{
    PersistentManagerDouble files;
    files.AddFile("mainData", {{ClassID::TagManager, 2}});
    SetPersistentManagerInterface(&files);

    EXPECT_EQ(PPtr<Object>::Dereference(0), nullptr);
    // Zero means no object and negative IDs belong to run-time objects, so neither can be in a
    // file and the read count stays at 0.
    EXPECT_EQ(PPtr<Object>::Dereference(-40), nullptr);
    EXPECT_EQ(files.readCalls, 0);
    Object* made = Create(ClassID::TagManager);
    EXPECT_EQ(PPtr<Object>::Dereference(made->GetInstanceID()), made);
    EXPECT_EQ(files.readCalls, 0);
    EXPECT_NE(PPtr<Object>::Dereference(2), nullptr);
    EXPECT_EQ(files.readCalls, 1);
    EXPECT_TRUE(IsObjectAvailable(2));
    EXPECT_FALSE(IsObjectAvailable(4));
    EXPECT_FALSE(IsObjectAvailable(0));

    // The pair is converted back to the same ID. It is then reused for ID 0, so the two zero
    // checks show that the old path ID of 1 was overwritten.
    FileAndPathID pair;
    InstanceIDToFileAndPathID(2, pair);
    EXPECT_EQ(pair.pathID, 1);
    int back = 0;
    FileAndPathIDToInstanceID(pair, back);
    EXPECT_EQ(back, 2);
    InstanceIDToFileAndPathID(0, pair);
    EXPECT_EQ(pair.fileID, 0);
    EXPECT_EQ(pair.pathID, 0);

    // Without a persistent manager stored objects are simply absent.
    SetPersistentManagerInterface(nullptr);
    EXPECT_EQ(PPtr<Object>::Dereference(4), nullptr);
    EXPECT_FALSE(IsObjectAvailable(4));
}

TEST_F(InstanceIDTest, OffMainThreadLookupLoadsThroughTheLoadingPath)
{
    PersistentManagerDouble files;
    files.AddFile("level1", {{ClassID::TextAsset, 20}});
    SetPersistentManagerInterface(&files);
    Object* made = Create(ClassID::TagManager);
    Object* foundMade = nullptr;
    Object* readThreaded = nullptr;
    std::thread loader(
        [&]
        {
            // Runs on the loader thread: an object that is already registered is found without a
            // read, while ID 20 has to be read from the file. The results are checked after the
            // join, on the main thread.
            foundMade = Object::LookupInstanceIDOrLoad(made->GetInstanceID());
            readThreaded = Object::LookupInstanceIDOrLoad(20);
        });
    loader.join();
    EXPECT_EQ(foundMade, made);
    ASSERT_NE(readThreaded, nullptr);
    // The lookup chose its reading path by the calling thread: one threaded read and no
    // main-thread read.
    EXPECT_EQ(files.threadedReadCalls, 1);
    EXPECT_EQ(files.readCalls, 0);
    // Read for integration: not registered until the main thread does it.
    EXPECT_EQ(Object::LookupInstanceID(20), nullptr);
    EXPECT_TRUE(Object::RegisterLoadedObject(readThreaded));
    EXPECT_EQ(Object::LookupInstanceIDOrLoad(20), readThreaded);
}

TEST_F(InstanceIDTest, DestroyingAPersistentObjectForgetsItsFile)
{
    PersistentManagerDouble files;
    files.AddFile("level0", {{ClassID::TextAsset, 2}});
    SetPersistentManagerInterface(&files);
    Object* stored = PPtr<Object>::Dereference(2);
    ASSERT_NE(stored, nullptr);
    // Destroying a stored object must report its ID to the persistent manager exactly once, so
    // that the manager stops linking the ID to the file.
    DestroySingleObject(stored);
    ASSERT_EQ(files.unpersistentCalls.size(), 1u);
    EXPECT_EQ(files.unpersistentCalls[0], std::make_pair(2, 1));
    EXPECT_EQ(Object::LookupInstanceID(2), nullptr);
    // Neither destroying null nor creating a run-time object may add another report.
    DestroySingleObject(nullptr);
    Create(ClassID::TagManager);
    EXPECT_EQ(files.unpersistentCalls.size(), 1u);
}

// Label, hide flags, persistent flag and class ID share one word, so each setter may change only
// its own bits. After each change the test reads the neighbouring values again.
TEST_F(InstanceIDTest, PackedWordHoldsLabelFlagsAndClass)
{
    Object* object = Object::CreateByClassID(ClassID::TextAsset, 0, kMemTextAsset, kCreateObjectDefault);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetMemoryLabel(), kMemTextAsset);
    EXPECT_EQ(object->GetCachedClassID(), ClassID::TextAsset);
    // 0x1F has five bits set but the field holds four, so 0xF is kept. The fifth bit must be
    // dropped and not reach a neighbouring field.
    object->SetHideFlags(0x1F);
    EXPECT_EQ(object->GetHideFlags(), 0xF);
    object->SetIsPersistent(true);
    EXPECT_TRUE(object->IsPersistent());
    object->SetHideFlags(kDontSave);
    EXPECT_EQ(object->GetHideFlags(), kDontSave);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(object->GetMemoryLabel(), kMemTextAsset);
    EXPECT_EQ(object->GetCachedClassID(), ClassID::TextAsset);
    object->SetIsPersistent(false);
    EXPECT_FALSE(object->IsPersistent());
}

TEST_F(InstanceIDTest, TypedReferencesCheckTheClass)
{
    Object* tagManager = Create(ClassID::TagManager);
    Object* asset = Create(ClassID::TextAsset);
    PPtr<GlobalGameManager> manager = PPtr<GlobalGameManager>::FromInstanceID(tagManager->GetInstanceID());
    EXPECT_EQ(static_cast<Object*>(manager.Get()), tagManager);
    EXPECT_TRUE(manager.IsValid());

    ScopedLogCapture capture;
    // A reference can be formed from an ID of the wrong class without an error; the class is
    // checked in Get, which logs the mismatch and gives null.
    PPtr<GameManager> wrong = PPtr<GameManager>::FromInstanceID(asset->GetInstanceID());
    EXPECT_EQ(wrong.Get(), nullptr);
    ASSERT_EQ(capture.Count(), 1u);
    std::vector<ScopedLogCapture::Entry> entries = capture.Entries();
    // The log text goes on after the message, so only the part before the first line break is
    // compared. The ID is -14 because the asset is the second object made here.
    EXPECT_EQ(entries[0].text.substr(0, entries[0].text.find('\n')),
              "The object with instance ID -14 is a TextAsset, not a GameManager; the reference gives null");
    EXPECT_EQ(entries[0].level, 0);

    EXPECT_EQ(static_cast<Object*>(ObjectDynamicCast<NamedObject>(asset)), asset);
    // A cast to the wrong class gives null silently, as the unchanged log count at the end of the
    // test confirms.
    EXPECT_EQ(ObjectDynamicCast<GameManager>(asset), nullptr);
    EXPECT_EQ(ObjectDynamicCast<GameManager>(nullptr), nullptr);

    PPtr<NamedObject> named(static_cast<NamedObject*>(asset));
    EXPECT_EQ(named.GetInstanceID(), -14);
    EXPECT_EQ(named->GetInstanceID(), -14);
    EXPECT_TRUE(PPtr<NamedObject>().IsNull());
    EXPECT_EQ(PPtr<NamedObject>().Get(), nullptr);
    // The reference keeps only the ID. Once the object is gone, Get finds nothing and gives null,
    // with no log message and no dangling pointer.
    DestroySingleObject(asset);
    EXPECT_EQ(named.Get(), nullptr);
    EXPECT_FALSE(named.IsValid());
    EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(InstanceIDTest, LazyReferencesResolveOnceAndKeepUnresolvedIDs)
{
    PersistentManagerDouble files;
    files.AddFile("level0", {{ClassID::TextAsset, 8}});
    SetPersistentManagerInterface(&files);

    LazyPtr<NamedObject> lazy = LazyPtr<NamedObject>::FromInstanceID(8);
    EXPECT_FALSE(lazy.IsResolved());
    EXPECT_EQ(lazy.GetInstanceID(), 8);
    // One word holds either an ID or a pointer. An unresolved ID has the lowest bit set, so 8 is
    // stored as 9; an aligned object address has that bit clear, which tells the two apart.
    EXPECT_EQ(lazy.GetRawWord(), uintptr_t(9));
    NamedObject* resolved = lazy.Get();
    ASSERT_NE(resolved, nullptr);
    EXPECT_TRUE(lazy.IsResolved());
    EXPECT_EQ(lazy.GetRawWord(), reinterpret_cast<uintptr_t>(resolved));
    // The second Get uses the stored pointer, so the file is still read only once.
    EXPECT_EQ(lazy.Get(), resolved);
    EXPECT_EQ(files.readCalls, 1);
    EXPECT_EQ(lazy.GetInstanceID(), 8);

    // No object has this ID. The reference keeps the ID and stays unresolved, so it can be tried
    // again later and still reports which object it means.
    LazyPtr<NamedObject> pending = LazyPtr<NamedObject>::FromInstanceID(-30);
    EXPECT_EQ(pending.Get(), nullptr);
    EXPECT_FALSE(pending.IsResolved());
    EXPECT_EQ(pending.GetInstanceID(), -30);

    EXPECT_TRUE(LazyPtr<NamedObject>::FromInstanceID(0).IsNull());
    EXPECT_EQ(LazyPtr<NamedObject>().Get(), nullptr);
    EXPECT_EQ(LazyPtr<NamedObject>().GetInstanceID(), 0);
}

namespace
{
// Plays the part of the script-side object. A null cached pointer means that no native object is
// attached, and generation 0 means that it was never linked.
struct WrapperDouble
{
    Object* cached;
    int instanceID;
    uint32_t generation = 0;
};
// The hooks record released handles here. The list outlives a single test, so a test has to clear
// it before it counts entries.
std::vector<uint64_t> s_FreedHandles;
uint64_t s_NextHandle = 100;

// The entries are matched by position, so their order must follow the members of
// ObjectScriptingHooks. In turn they create a handle, free a handle, read and write the cached
// pointer, read the ID, and read and write the generation. Only the one that reads the ID accepts
// a null wrapper.
const ObjectScriptingHooks kWrapperHooks = {
    [](ScriptingObject*) { return s_NextHandle++; },
    [](uint64_t handle) { s_FreedHandles.push_back(handle); },
    [](ScriptingObject* w) { return reinterpret_cast<WrapperDouble*>(w)->cached; },
    [](ScriptingObject* w, Object* o) { reinterpret_cast<WrapperDouble*>(w)->cached = o; },
    [](ScriptingObject* w) { return w != nullptr ? reinterpret_cast<WrapperDouble*>(w)->instanceID : 0; },
    [](ScriptingObject* w) { return reinterpret_cast<WrapperDouble*>(w)->generation; },
    [](ScriptingObject* w, uint32_t generation)
    { reinterpret_cast<WrapperDouble*>(w)->generation = generation; },
};

// The two types are unrelated. The pointer is only passed through the object code, and the hooks
// cast it back before reading it.
ScriptingObject* AsWrapper(WrapperDouble& w)
{
    return reinterpret_cast<ScriptingObject*>(&w);
}
} // namespace

TEST_F(InstanceIDTest, WrappersCompareByLivenessAndID)
{
    SetObjectScriptingHooks(&kWrapperHooks);
    s_FreedHandles.clear();
    Object* object = Create(ClassID::TagManager);
    WrapperDouble live{object, object->GetInstanceID()};
    WrapperDouble sameObjectUncached{nullptr, object->GetInstanceID()};
    object->SetCachedScriptingObject(AsWrapper(live));
    uint64_t handle = object->GetGCHandle();
    EXPECT_NE(handle, 0u);

    EXPECT_TRUE(CompareBaseObjects(nullptr, nullptr));
    // One wrapper has the cached pointer and the other has only the ID, but both mean the same
    // living object and so are equal.
    EXPECT_TRUE(CompareBaseObjects(AsWrapper(live), AsWrapper(sameObjectUncached)));
    EXPECT_FALSE(CompareBaseObjects(AsWrapper(live), nullptr));
    EXPECT_TRUE(IsNativeObjectAlive(AsWrapper(sameObjectUncached)));

    DestroySingleObject(object);
    // The destructor detached the wrapper and released the handle.
    EXPECT_EQ(live.cached, nullptr);
    ASSERT_EQ(s_FreedHandles.size(), 1u);
    EXPECT_EQ(s_FreedHandles[0], handle);
    EXPECT_FALSE(IsNativeObjectAlive(AsWrapper(live)));
    // A wrapper whose object was destroyed compares equal to null, and also to another wrapper
    // with the same dead ID.
    EXPECT_TRUE(CompareBaseObjects(nullptr, AsWrapper(live)));
    EXPECT_TRUE(CompareBaseObjects(AsWrapper(live), AsWrapper(sameObjectUncached)));

    Object* other = Create(ClassID::TagManager);
    WrapperDouble otherWrapper{nullptr, other->GetInstanceID()};
    // A wrapper with a living object is never equal to one whose object is gone.
    EXPECT_FALSE(CompareBaseObjects(AsWrapper(otherWrapper), AsWrapper(live)));
    EXPECT_FALSE(IsNativeObjectAlive(nullptr));
}

// Instance IDs start again in a new registry: a wrapper linked in the old one must not come back to life
// as whatever object takes its ID next, while a wrapper that was never linked is still judged by its ID.
TEST_F(InstanceIDTest, AWrapperLinkedInAnEarlierRegistryStaysGone)
{
    SetObjectScriptingHooks(&kWrapperHooks);
    Object* first = Create(ClassID::TagManager);
    WrapperDouble stale{first, first->GetInstanceID()};
    ASSERT_TRUE(first->SetCachedScriptingObject(AsWrapper(stale)));
    const uint32_t generation = Object::GetRegistryGeneration();
    EXPECT_EQ(stale.generation, generation);
    EXPECT_FALSE(Object::IsEarlierRegistryGeneration(generation));
    // Generation 0 belongs to wrappers that were never linked. It must not count as earlier, or
    // such wrappers would be treated as gone instead of being judged by their ID.
    EXPECT_FALSE(Object::IsEarlierRegistryGeneration(0));

    // The run ends: its objects go, then the registry is dropped and made again, as between two runs in
    // one process.
    DestroySingleObject(first);
    EXPECT_EQ(stale.cached, nullptr);
    // The fixture methods are called by hand to get a second registry within one test. They must
    // stay in this pair, because Google Test calls TearDown once more at the end.
    TearDown();
    SetUp();
    SetObjectScriptingHooks(&kWrapperHooks);
    EXPECT_NE(Object::GetRegistryGeneration(), generation);
    EXPECT_TRUE(Object::IsEarlierRegistryGeneration(generation));
    Object* other = Create(ClassID::TimeManager);
    // The new counter hands out the same ID again, though to a TimeManager. Without this match the
    // checks below would prove nothing, so the test stops if it fails.
    ASSERT_EQ(other->GetInstanceID(), stale.instanceID);

    // The ID now belongs to a living object, so only the generation stored in the wrapper can tell
    // that its own object is gone.
    EXPECT_FALSE(IsNativeObjectAlive(AsWrapper(stale)));
    EXPECT_TRUE(CompareBaseObjects(AsWrapper(stale), nullptr));
    WrapperDouble neverLinked{nullptr, other->GetInstanceID()};
    EXPECT_TRUE(IsNativeObjectAlive(AsWrapper(neverLinked)));
    EXPECT_FALSE(CompareBaseObjects(AsWrapper(stale), AsWrapper(neverLinked)));
    WrapperDouble current{other, other->GetInstanceID()};
    ASSERT_TRUE(other->SetCachedScriptingObject(AsWrapper(current)));
    current.cached = nullptr; // linked in this registry: the ID still answers
    EXPECT_TRUE(IsNativeObjectAlive(AsWrapper(current)));
    // The wrapper is a local variable while the object is still registered, so the link is undone
    // before the wrapper goes out of scope.
    other->SetCachedScriptingObject(nullptr);
}

namespace
{
// Collects calls as pairs of a listener's letter and the event code. foundWhileCalled starts as
// true and is only ever set to false, so one failed lookup in the course of several calls is
// enough to show.
struct ListenerLog
{
    std::vector<std::pair<char, int>> calls;
    bool foundWhileCalled = true;
    int instanceID = 0;
};
ListenerLog* s_Log = nullptr;

// userData points to a single character that names the listener, so one function can be registered
// several times and still be told apart in the log.
void ListenerA(void* userData, Object* object, int code)
{
    s_Log->calls.push_back({*static_cast<char*>(userData), code});
    if (Object::LookupInstanceID(s_Log->instanceID) != object)
        s_Log->foundWhileCalled = false;
}

void SelfRemovingListener(void* userData, Object* object, int code)
{
    s_Log->calls.push_back({*static_cast<char*>(userData), code});
    // Removes the entry that is being called at this moment. The code that walks the list must not
    // need that entry after the call returns.
    object->RemoveEvent(&SelfRemovingListener, userData);
}
} // namespace

TEST_F(InstanceIDTest, DestructionNotifiesListenersWhileStillRegistered)
{
    ListenerLog log;
    s_Log = &log;
    char a = 'A', b = 'B';
    Object* object = Create(ClassID::TagManager);
    log.instanceID = object->GetInstanceID();
    object->AddEvent(&ListenerA, &a);
    object->AddEvent(&ListenerA, &b);
    EXPECT_TRUE(object->HasEvent(&ListenerA, &a));
    // A listener is identified by its function and its userData together, so the same userData
    // with another function is not a match.
    EXPECT_FALSE(object->HasEvent(&SelfRemovingListener, &a));
    EXPECT_EQ(GetEventManager().GetLiveEntryCount(), 2);

    DestroySingleObject(object);
    ASSERT_EQ(log.calls.size(), 2u);
    // Listeners are called newest first: B was added last and is told before A.
    EXPECT_EQ(log.calls[0], std::make_pair('B', int(kObjectWillBeDestroyed)));
    EXPECT_EQ(log.calls[1], std::make_pair('A', int(kObjectWillBeDestroyed)));
    // Each listener could still find the object by its ID, so the object leaves the registry only
    // after the notifications. The entries are released as well, which brings the live count back
    // to 0.
    EXPECT_TRUE(log.foundWhileCalled);
    EXPECT_EQ(Object::LookupInstanceID(log.instanceID), nullptr);
    EXPECT_EQ(GetEventManager().GetLiveEntryCount(), 0);
    s_Log = nullptr;
}

TEST_F(InstanceIDTest, ListenersMayRemoveThemselvesWhileCalled)
{
    ListenerLog log;
    s_Log = &log;
    char a = 'A', b = 'B', c = 'C';
    Object* object = Create(ClassID::TagManager);
    object->AddEvent(&SelfRemovingListener, &a);
    object->AddEvent(&SelfRemovingListener, &b);
    object->AddEvent(&SelfRemovingListener, &c);
    object->InvokeEvent(kRendererBecameVisible);
    // Three calls for three listeners show that a listener which removes itself does not make the
    // walk skip the next one or stop early.
    EXPECT_EQ(log.calls.size(), 3u);
    EXPECT_FALSE(object->HasAnyEvent());
    object->InvokeEvent(kRendererBecameInvisible);
    EXPECT_EQ(log.calls.size(), 3u);

    object->AddEvent(&ListenerA, &a);
    object->RemoveEvent(&ListenerA, &b); // not there: nothing happens
    EXPECT_TRUE(object->HasEvent(&ListenerA, &a));
    object->RemoveEvent(&ListenerA, &a);
    EXPECT_FALSE(object->HasAnyEvent());
    s_Log = nullptr;
}

namespace
{
// A manager double whose construction raises after its base is built.
class RaisingConstructionDouble : public TagManagerDouble
{
public:
    RaisingConstructionDouble(MemoryLabel label, ObjectCreateMode mode) : TagManagerDouble(label, mode)
    {
        // By now the base part is complete, so C++ runs the base destructor before the exception
        // leaves. That destructor meets an object that was never registered.
        throw std::runtime_error("construction failed");
    }
};
} // namespace

TEST_F(InstanceIDTest, RuntimeObjectsMadeByCodeAreRegisteredResetAndLoaded)
{
    const int before = Object::GetRegisteredObjectCount();
    // The first argument reaches the object's after-load step, where 5 is recorded. The checks
    // show one reset, one load step and a registration under a negative ID.
    auto* made = CreateRuntimeObject<TagManagerDouble>(5, kMemBaseObject);
    ASSERT_NE(made, nullptr);
    EXPECT_LT(made->GetInstanceID(), 0);
    EXPECT_EQ(Object::LookupInstanceID(made->GetInstanceID()), made);
    EXPECT_EQ(made->GetCachedClassID(), int(ClassID::TagManager));
    EXPECT_EQ(made->resetCount, 1);
    EXPECT_EQ(made->afterLoadModes, std::vector<int>{5});
    EXPECT_EQ(Object::GetRegisteredObjectCount(), before + 1);
    DestroySingleObject(made);

    // A construction that raises frees its storage with its label and registers nothing.
    const int64_t bytes = GetMemoryManager().GetAllocatedBytes(kMemTexture);
    const int counter = Object::GetRunTimeInstanceIDCounter();
    EXPECT_THROW(CreateRuntimeObject<RaisingConstructionDouble>(4, kMemTexture), std::runtime_error);
    EXPECT_EQ(GetMemoryManager().GetAllocatedBytes(kMemTexture), bytes);
    // The counter did not move, so the failed construction used up no instance ID.
    EXPECT_EQ(Object::GetRunTimeInstanceIDCounter(), counter);
    EXPECT_EQ(Object::GetRegisteredObjectCount(), before);
}

/*
 * Tests how stored objects get instance IDs and how the persistent manager loads them from
 * serialized files. PersistentIDTable turns a file index and path ID into an even positive ID and
 * back, and the manager uses the way back to find the file and row when a PPtr is dereferenced.
 * The manager tests write small files into a temporary folder, ask for IDs, dereference them and
 * compare the objects, AwakeLog and the captured messages. Opening a file directly and working
 * with the current file happens between Lock and Unlock. A separate test covers the block pool.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Memory/LabelStatistics.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Player/SerializedFile/AwakeFromLoadQueue.h"
#include "Runtime/Player/SerializedFile/PathNamePersistentManager.h"
#include "Runtime/Player/SerializedFile/SerializedFile.h"
#include "Runtime/Player/Tests/SerializedFile/SerializedFileTestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace serializedfile_test;

namespace
{
TEST(PersistentIDTableTest, IssuesEvenIDsAndRaisesTheFloor)
{
    PersistentIDTable table;
    EXPECT_EQ(table.Acquire({0, 1}), 2);
    EXPECT_EQ(table.Acquire({0, 2}), 4);
    EXPECT_EQ(table.Acquire({0, 1}), 2);
    // A negative file index names no file: the answer is 0 and no ID is used up, which is why the
    // next key gets 6.
    EXPECT_EQ(table.Acquire({-1, 1}), 0);
    EXPECT_EQ(table.Acquire({1, 1}), 6);
    // The counter jumps from 6 to 10000, so the next ID is 10002. The second call finds the
    // counter already above the floor and leaves it alone, so the ID after that is 10004.
    table.RaiseFloor();
    EXPECT_EQ(table.Acquire({1, 2}), 10002);
    table.RaiseFloor();
    EXPECT_EQ(table.Acquire({1, 3}), 10004);

    FileObjectKey key;
    ASSERT_TRUE(table.Find(4, key));
    EXPECT_EQ(key, (FileObjectKey{0, 2}));
    table.Forget(4);
    EXPECT_FALSE(table.Find(4, key));
    // A failed Find also resets the key, so a caller that ignores the result does not go on with
    // the previous key.
    EXPECT_EQ(key, (FileObjectKey{-1, 0}));
    // The key was forgotten with ID 4 and comes back with a new one. An old ID held somewhere can
    // thus never start to name an object again.
    EXPECT_EQ(table.Acquire({0, 2}), 10006);
    table.Forget(12345); // unknown: nothing
}

// Many keys over several files, a share of them forgotten and asked for again: every ID found maps back
// to its key, forgotten IDs are gone for good, and no ID is issued twice. IDs that are never issued (0,
// negative, odd) are simply not found.
TEST(PersistentIDTableTest, ManyKeysRoundTripThroughForgetting)
{
    PersistentIDTable table;
    std::map<int32_t, FileObjectKey> issued;
    for (int32_t file = 0; file < 3; ++file)
        for (int32_t pathID = -5; pathID < 20000; ++pathID)
        {
            // Path IDs start at -5, as negative ones are valid keys. Three files of 20005 path IDs
            // each give 60015 entries, and emplace reports any ID that is issued twice.
            const int32_t id = table.Acquire({file, pathID});
            ASSERT_TRUE(issued.emplace(id, FileObjectKey{file, pathID}).second) << id;
        }
    std::vector<int32_t> forgotten;
    // Every seventh path ID, 0 included, is forgotten. That leaves holes spread over the whole
    // range instead of one emptied stretch.
    for (const auto& [id, key] : issued)
        if (key.pathID % 7 == 0)
            forgotten.push_back(id);
    for (int32_t id : forgotten)
        table.Forget(id);
    FileObjectKey key;
    for (const auto& [id, expected] : issued)
    {
        const bool gone = expected.pathID % 7 == 0;
        ASSERT_EQ(table.Find(id, key), !gone) << id;
        if (!gone)
        {
            EXPECT_EQ(key, expected);
        }
    }
    for (int32_t id : forgotten)
    {
        const FileObjectKey original = issued[id];
        const int32_t again = table.Acquire(original);
        // The new ID is the highest issued so far: holes left by forgotten IDs are not filled.
        EXPECT_EQ(again, table.GetHighestID());
        ASSERT_TRUE(issued.emplace(again, original).second);
    }
    for (int32_t id : {0, -1, -2, 3, INT32_MAX})
        EXPECT_FALSE(table.Find(id, key)) << id;
    table.Forget(0);
    table.Forget(-1);
}

// Mixed runs of acquiring, forgetting and finding, beside a plain model of both directions: path IDs dense,
// sparse (far apart, negative, the extremes of the range) and in pages emptied and filled again, with
// blocks and the floor in between. Every answer is the model's.
TEST(PersistentIDTableTest, MixedRunsAnswerAsAPlainModel)
{
    struct Run
    {
        const char* name;
        std::vector<int32_t> pathIDs; // the pool keys are drawn from, for files 0 to 2
        uint32_t seed;
    };
    std::vector<int32_t> dense;
    for (int32_t pathID = 1; pathID <= 300; ++pathID)
        dense.push_back(pathID);
    const std::vector<Run> runs = {
        {"dense", dense, 1},
        {"sparse", {INT32_MIN, INT32_MIN + 1, -70000, -65, -64, -63, -1, 0, 1, 63, 64, 65, 1000000, INT32_MAX - 1,
                    INT32_MAX},
         2},
        {"one page", {0, 1, 2, 3}, 3},
    };
    for (const Run& run : runs)
    {
        SCOPED_TRACE(run.name);
        PersistentIDTable table;
        std::map<FileObjectKey, int32_t> keyToID;
        std::map<int32_t, FileObjectKey> idToKey;
        // Keeps forgotten IDs as well, so that later steps forget or look up IDs that are already
        // gone.
        std::vector<int32_t> everIssued;
        int32_t highest = 0;
        // The state depends only on the run's seed, so a failing step number can be reached again
        // by running the test once more.
        uint32_t state = run.seed * 2654435761u;
        auto next = [&] {
            state = state * 1664525u + 1013904223u;
            // The low bits of such a generator repeat after short periods, and the modulo
            // operations below would show that. The shift drops the lowest eight.
            return state >> 8;
        };
        for (int step = 0; step < 20000; ++step)
        {
            // Of a hundred steps, about 55 acquire, 30 forget, 14 find and one jumps.
            const uint32_t what = next() % 100;
            if (what < 55)
            {
                // Braced initialisers are evaluated from left to right, so the file is always
                // drawn before the path ID and a run stays repeatable.
                const FileObjectKey key{int32_t(next() % 3), run.pathIDs[next() % run.pathIDs.size()]};
                auto known = keyToID.find(key);
                int32_t expected = 0;
                if (known != keyToID.end())
                {
                    expected = known->second;
                }
                else
                {
                    highest += 2;
                    expected = highest;
                    keyToID[key] = expected;
                    idToKey[expected] = key;
                    everIssued.push_back(expected);
                }
                ASSERT_EQ(table.Acquire(key), expected) << step;
            }
            else if (what < 85)
            {
                // Skipping the rest of the step also skips the counter check below, which is
                // harmless because nothing has changed.
                if (everIssued.empty())
                    continue;
                // Forgetting an ID twice, or one already gone, changes nothing.
                const int32_t id = everIssued[next() % everIssued.size()];
                auto known = idToKey.find(id);
                if (known != idToKey.end())
                {
                    keyToID.erase(known->second);
                    idToKey.erase(known);
                }
                table.Forget(id);
            }
            else if (what < 99)
            {
                // One look-up in four takes any number from -8 to 4087. The others take an issued
                // ID or a direct neighbour, so odd IDs beside real entries are tried as well.
                const int32_t id = everIssued.empty() || next() % 4 == 0
                                       ? int32_t(next() % 4096) - 8
                                       : everIssued[next() % everIssued.size()] + int32_t(next() % 3) - 1;
                FileObjectKey key;
                auto known = idToKey.find(id);
                ASSERT_EQ(table.Find(id, key), known != idToKey.end()) << step << " " << id;
                if (known != idToKey.end())
                {
                    ASSERT_EQ(key, known->second) << step;
                }
                else
                {
                    ASSERT_EQ(key, (FileObjectKey{-1, 0})) << step;
                }
            }
            else
            {
                // A jump: the floor, or a block (used once, then cleared) whose IDs are never entries.
                if (next() % 2 == 0)
                {
                    table.RaiseFloor();
                    // The highest ID is even, so this covers everything below the floor. At
                    // exactly 10000 nothing changes.
                    if (highest <= 9999)
                        highest = 10000;
                }
                else
                {
                    // File 7 is outside the files 0 to 2 that the keys use, so the block never
                    // answers for a key of the model.
                    ASSERT_TRUE(table.ReserveBlock(7, 700));
                    // The block covers path IDs 0 to 700. From a highest ID of 10000 it starts at
                    // 10002 and ends at 10002 + 2 * 700 = 11402, and clearing it does not give
                    // those IDs back.
                    highest += 2 + 2 * 700;
                    table.ClearBlock();
                }
            }
            ASSERT_EQ(table.GetHighestID(), highest);
        }
        // Everything still known maps both ways.
        for (const auto& [id, key] : idToKey)
        {
            FileObjectKey found;
            ASSERT_TRUE(table.Find(id, found));
            ASSERT_EQ(found, key);
            ASSERT_EQ(table.Acquire(key), id);
        }
    }
}

TEST(PersistentIDTableTest, ReservedBlockMapsPathIDsByArithmetic)
{
    PersistentIDTable table;
    table.RaiseFloor();
    ASSERT_TRUE(table.ReserveBlock(3, 5));
    // Path ID 0 takes the next free ID, 10000 + 2, and path ID 5 takes 10002 + 2 * 5 = 10012. The
    // counter moves to the block's end at once, so single IDs cannot collide with it.
    EXPECT_EQ(table.GetBlockFirstID(), 10002);
    EXPECT_EQ(table.GetBlockLastID(), 10012);
    EXPECT_EQ(table.GetHighestID(), 10012);
    FileObjectKey key;
    // The way back is (10006 - 10002) / 2 = 2, and path ID 4 gives 10002 + 8 = 10010. No entry is
    // stored for either.
    ASSERT_TRUE(table.Find(10006, key));
    EXPECT_EQ(key, (FileObjectKey{3, 2}));
    EXPECT_EQ(table.Acquire({3, 4}), 10010);
    // A path ID beyond the block's range is issued from the maps, after the block.
    EXPECT_EQ(table.Acquire({3, 6}), 10014);
    // Clearing removes the arithmetic mapping alone. The ID issued for path ID 6 has an entry of
    // its own and survives.
    table.ClearBlock();
    EXPECT_FALSE(table.Find(10006, key));
    ASSERT_TRUE(table.Find(10014, key));
    EXPECT_EQ(key, (FileObjectKey{3, 6}));
}

// The queue's node pool: distinct 16-aligned blocks across several chunks, a freed block handed out again,
// and every chunk given back (the label back where it was) once no block is live.
TEST(FixedBlockPoolTest, HandsOutAlignedBlocksAndGivesChunksBackWhenNoneIsLive)
{
    const int64_t before = LabelStatistics::GetBytes(kMemSerialization);
    FixedBlockPool pool;
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i)
    {
        void* block = pool.Allocate(40);
        ASSERT_NE(block, nullptr);
        // Forty is no multiple of 16, so the pool has to space the blocks wider than the size
        // asked for.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        std::memset(block, 0xA5, 40);
        blocks.push_back(block);
    }
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    EXPECT_EQ(pool.GetLiveCount(), 300u);
    EXPECT_GT(LabelStatistics::GetBytes(kMemSerialization), before);
    // The pool hands back the block freed last. Its address is also still in the vector, so the
    // loop below frees each live block exactly once.
    void* freed = blocks[17];
    pool.Free(freed);
    EXPECT_EQ(pool.Allocate(40), freed);
    for (void* block : blocks)
        pool.Free(block);
    EXPECT_EQ(pool.GetLiveCount(), 0u);
    // Comparing the label's byte count with the value from the start shows that the chunks
    // themselves were released, which the live count alone would not tell.
    EXPECT_EQ(LabelStatistics::GetBytes(kMemSerialization), before);
    // The pool serves again after giving everything back.
    void* again = pool.Allocate(FixedBlockPool::kMaxBlockSize);
    ASSERT_NE(again, nullptr);
    pool.Free(again);
}

TEST(PersistentIDTableTest, HighestPathIDOfABlockMapsToItsLastID)
{
    PersistentIDTable table;
    table.RaiseFloor();
    ASSERT_TRUE(table.ReserveBlock(3, 5));
    // The block's upper bound is inclusive: path ID 5 is still answered by arithmetic, 10002 + 10.
    EXPECT_EQ(table.Acquire({3, 5}), 10012);
    FileObjectKey key;
    ASSERT_TRUE(table.Find(10012, key));
    EXPECT_EQ(key, (FileObjectKey{3, 5}));
    EXPECT_EQ(table.GetHighestID(), 10012); // nothing was issued from the counter
}

TEST(PersistentIDTableTest, BlocksPastTheIDRangeAreRefused)
{
    PersistentIDTable table;
    table.RaiseFloor();
    // Half of INT32_MAX is 1073741823, and 10002 + 2 * 1073741823 = 2147493648 lies beyond the
    // largest int32 value. The refusal must leave the counter at 10000, as a half-made reservation
    // would waste the range.
    EXPECT_FALSE(table.ReserveBlock(0, INT32_MAX / 2));
    EXPECT_FALSE(table.ReserveBlock(0, -1));
    EXPECT_FALSE(table.HasBlock());
    EXPECT_EQ(table.GetHighestID(), 10000);
    // The largest block that fits: 1073736822 as its highest path ID puts the last ID at 10002 +
    // 2147473644 = 2147483646, the greatest even int32 value.
    EXPECT_TRUE(table.ReserveBlock(0, (INT32_MAX - 1 - 10002) / 2));
    EXPECT_EQ(table.GetHighestID(), INT32_MAX - 1);
    // No ID is left: the table says so instead of wrapping.
    CapturedLog log;
    EXPECT_EQ(table.Acquire({1, 1}), 0);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Out of instance IDs for stored objects"});
}

// The IDs run out in the middle of a file's run of path IDs, whose page was used last: refused the same
// way, and the entries already issued stay.
TEST(PersistentIDTableTest, RunningOutInTheMiddleOfARunIsReported)
{
    PersistentIDTable table;
    table.RaiseFloor();
    EXPECT_EQ(table.Acquire({1, 1}), 10002);
    EXPECT_EQ(table.Acquire({1, 2}), 10004);
    // The counter stands at 10004, so the block begins at 10006 and is sized to end at INT32_MAX -
    // 1. Nothing is left for the next path ID of file 1.
    ASSERT_TRUE(table.ReserveBlock(0, (INT32_MAX - 1 - 10006) / 2));
    EXPECT_EQ(table.GetHighestID(), INT32_MAX - 1);
    CapturedLog log;
    EXPECT_EQ(table.Acquire({1, 3}), 0);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Out of instance IDs for stored objects"});
    // A key that already has an ID needs no new one, so it is still answered when the counter is
    // exhausted.
    EXPECT_EQ(table.Acquire({1, 2}), 10004);
    EXPECT_EQ(table.GetHighestID(), INT32_MAX - 1);
}

class PersistentManagerTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        manager = &CreatePersistentManager();
    }
    void TearDown() override
    {
        // Objects go while the manager still exists, because destroying a loaded object also
        // updates the manager's record of its row and ID.
        DestroyAllObjects();
        ReleasePersistentManager();
        RegistryTest::TearDown();
    }

    StoredThing* MakeThing(int32_t value, const char* name)
    {
        // Made at run time, so it has no stored ID until it is written to a file and loaded from
        // there.
        StoredThing* thing = Create<StoredThing>();
        thing->m_Value = value;
        thing->m_Name = name;
        return thing;
    }

    // Writes a file of StoredThings (path ID, value, name) into the folder.
    void WriteThings(const std::string& name, std::vector<std::tuple<int, int, const char*>> things,
                     std::vector<std::string> externals = {})
    {
        // The things must stay alive until WriteToFile is done, since the writer is given the
        // objects themselves. Afterwards they are deleted, so that what a test finds later was
        // loaded from the file.
        SerializedFileWriter writer;
        for (const std::string& external : externals)
            writer.AddExternal(external);
        std::vector<StoredThing*> made;
        for (auto& [pathID, value, text] : things)
        {
            made.push_back(MakeThing(value, text));
            writer.AddObject(pathID, *made.back());
        }
        ASSERT_TRUE(writer.WriteToFile((folder / name).c_str()));
        // DeleteUnlocked leaves the locking to its caller, so the registry lock is held over the
        // whole loop.
        ObjectRegistryLock lock;
        for (StoredThing* thing : made)
            Object::DeleteUnlocked(thing);
    }

    StoredThing* Load(const char* path, int pathID)
    {
        // Asking for the ID does not read the object. The dereference opens the file if necessary,
        // reads the row and wakes the object, and it gives null when any of this fails.
        return PPtr<StoredThing>::FromInstanceID(manager->InstanceIDForPathAndPathID(path, pathID)).Get();
    }

    TemporaryFolder folder;
    PersistentManager* manager = nullptr;
    CapturedLog log;
};

TEST_F(PersistentManagerTest, PathsMatchWithoutRegardToASCIICase)
{
    EXPECT_EQ(manager->LookupFileIndex(std::string("Level0"), true), 0);
    EXPECT_EQ(manager->LookupFileIndex(std::string("sharedassets0.assets"), true), 1);
    EXPECT_EQ(manager->LookupFileIndex(EngineString("LEVEL0"), true), 0);
    EXPECT_EQ(manager->FileIndexToPath(0), "Level0");
    EXPECT_EQ(manager->FileIndexToEnginePath(1), "sharedassets0.assets");
    // A look-up without the create flag answers -1 and adds no slot, so the count below stays at
    // 2.
    EXPECT_EQ(manager->LookupFileIndex(std::string("unknown"), false), -1);
    EXPECT_EQ(manager->GetFileSlotCount(), 2u);
    // Only A to Z fold: "Ä" and "ä" are different paths.
    EXPECT_NE(manager->LookupFileIndex(std::string("\xC3\x84"), true),
              manager->LookupFileIndex(std::string("\xC3\xA4"), true));
    // Both accented spellings were given slots of their own, which brings the count from 2 to 4.
    EXPECT_EQ(manager->GetFileSlotCount(), 4u);
}

// Loading asks for the same path many times in a row, in one spelling or another: every answer is the
// index of the first spelling, and a path not there stays unknown however often it is asked for.
TEST_F(PersistentManagerTest, RepeatedLookupsKeepTheirIndices)
{
    struct Step
    {
        const char* path;
        bool create;
        int index;
    };
    // The order matters: a miss is asked for twice before the path is created, so a remembered
    // miss must not hide the new slot. Changes of spelling between repeats check that a remembered
    // hit ignores case too.
    const Step steps[] = {
        {"Level0", true, 0},   {"Level0", true, 0},   {"LEVEL0", false, 0},  {"missing", false, -1},
        {"missing", false, -1}, {"Level0", false, 0},  {"shared", true, 1},   {"level0", true, 0},
        {"SHARED", false, 1},  {"shared", false, 1},  {"missing", true, 2},  {"Missing", false, 2},
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(manager->LookupFileIndex(std::string(step.path), step.create), step.index) << step.path;
        // The same step runs again with the other string type. It must find the same index, even
        // right after the first call has created the slot.
        EXPECT_EQ(manager->LookupFileIndex(EngineString(step.path), step.create), step.index) << step.path;
    }
    EXPECT_EQ(manager->FileIndexToPath(0), "Level0");
    EXPECT_EQ(manager->FileIndexToPath(1), "shared");
    EXPECT_EQ(manager->GetFileSlotCount(), 3u);
}

// IDs asked for by path, run after run of one spelling and across spellings, files and one reused buffer
// whose text changes between calls: each is the ID that the path's file index and the path ID have in
// the table, as a look-up of the path would give, and a path's first spelling stays the one it keeps.
TEST_F(PersistentManagerTest, IDsByPathMatchTheLookedUpFileIndex)
{
    struct Step
    {
        const char* path;
        int32_t pathID;
    };
    const Step steps[] = {
        {"Level0", 1}, {"Level0", 2}, {"Level0", 2},  {"LEVEL0", 3}, {"level0", 1},  {"shared", 1},
        {"Level0", 4}, {"shared", 1}, {"SHARED", 2},  {"Level", 1},  {"Level00", 1}, {"Level0", 5},
        {"", 1},       {"", 2},       {"Level0", -3}, {"Level0", 0}, {"shared", 70}, {"Level0", 70},
    };
    // A shortcut that recognises a repeated path by its address would be wrong here, because the
    // address stays the same while the text changes.
    char buffer[16] = {};
    std::map<std::pair<int, int32_t>, int32_t> issued;
    for (const Step& step : steps)
    {
        // The same buffer every time: only its text tells the paths apart.
        std::snprintf(buffer, sizeof(buffer), "%s", step.path);
        const int32_t viaBuffer =
            manager->InstanceIDForPathAndPathID(static_cast<const char*>(buffer), step.pathID);
        const int32_t viaString = manager->InstanceIDForPathAndPathID(std::string(step.path), step.pathID);
        EXPECT_EQ(viaBuffer, viaString) << step.path << " " << step.pathID;
        // The independent look-up tells which file index the ID should carry. It must not create a
        // slot, or it would hide that the ID request had failed to make one.
        const int fileIndex = manager->LookupFileIndex(std::string(step.path), false);
        ASSERT_GE(fileIndex, 0) << step.path;
        FileObjectKey key;
        ASSERT_TRUE(manager->GetIDTable().Find(viaBuffer, key)) << step.path << " " << step.pathID;
        EXPECT_EQ(key, (FileObjectKey{fileIndex, step.pathID})) << step.path;
        // If the pair was seen before, emplace inserts nothing and returns the older entry. The
        // comparison then checks that a repeated request gives the ID issued the first time.
        const auto [it, fresh] = issued.emplace(std::make_pair(fileIndex, step.pathID), viaBuffer);
        EXPECT_EQ(it->second, viaBuffer) << step.path << " " << step.pathID;
    }
    EXPECT_EQ(manager->FileIndexToPath(0), "Level0");
    EXPECT_EQ(manager->FileIndexToPath(1), "shared");
    EXPECT_EQ(manager->GetFileSlotCount(), 5u);
}

TEST_F(PersistentManagerTest, RedirectsKeepTheFirstTargetAndIgnoreCase)
{
    manager->SetPathRedirect("Library/Kavra Default Resources", "/data/first");
    // The path differs from the first only in case, so it counts as the same redirect, and the
    // target set first stays in force.
    manager->SetPathRedirect("library/kavra default resources", "/data/second");
    EXPECT_EQ(manager->ResolvePath("LIBRARY/KAVRA DEFAULT RESOURCES"), "/data/first");
    manager->SetPathRedirect("library/KAVRA default resources", "");
    EXPECT_EQ(manager->ResolvePath("Library/Kavra Default Resources").c_str(),
              folder / "Library/Kavra Default Resources");
    // A relative path is resolved into the folder, while an absolute path is returned as it is.
    EXPECT_EQ(manager->ResolvePath("/absolute/path"), "/absolute/path");
}

TEST_F(PersistentManagerTest, LoadsObjectsOnFirstDereferenceAndResolvesReferences)
{
    // level0: path 1 refers to path 2 of itself and path 7 of "shared.assets" (file ID 1).
    StoredThing* a = MakeThing(1, "a");
    StoredThing* b = MakeThing(2, "b");
    // A placeholder that is never written. It only supplies an instance ID, which the writer
    // replaces with file ID 1 and path ID 7, so the stored reference points into the external
    // file.
    StoredThing* outside = MakeThing(0, "");
    a->m_Other = outside;
    b->m_Other = a;
    SerializedFileWriter level;
    level.AddExternal("shared.assets");
    level.MapReference(outside->GetInstanceID(), FileAndPathID{1, 7});
    level.AddObject(1, *a);
    level.AddObject(2, *b);
    ASSERT_TRUE(level.WriteToFile((folder / "level0").c_str()));
    WriteThings("shared.assets", {{7, 70, "shared"}});
    // Without this the run-time originals would still be around, and the checks below could meet
    // them instead of loaded objects.
    DestroyAllObjects();

    int idA = manager->InstanceIDForPathAndPathID("level0", 1);
    int idB = manager->InstanceIDForPathAndPathID("LEVEL0", 2);
    // IDs follow the order of the requests, 2 and then 4, and asking for them has loaded nothing
    // yet.
    EXPECT_EQ(idA, 2);
    EXPECT_EQ(idB, 4);
    EXPECT_EQ(Object::LookupInstanceID(idA), nullptr);

    StoredThing* loadedB = PPtr<StoredThing>::FromInstanceID(idB).Get();
    ASSERT_NE(loadedB, nullptr);
    EXPECT_TRUE(loadedB->IsPersistent());
    EXPECT_EQ(loadedB->m_Name, "b");
    EXPECT_EQ(loadedB->m_Other.GetInstanceID(), idA);
    // Only B has been woken. Reading its reference turned file ID and path ID into A's instance ID
    // without loading A, so two objects that refer to each other cannot recurse.
    EXPECT_EQ(AwakeLog(), (std::vector<std::pair<int, int>>{{idB, 1}}));
    // A is loaded on its first use; its reference into the shared file gets the next ID.
    StoredThing* loadedA = PPtr<StoredThing>::FromInstanceID(loadedB->m_Other.GetInstanceID()).Get();
    ASSERT_NE(loadedA, nullptr);
    EXPECT_EQ(loadedA->m_Other.GetInstanceID(), 6);
    StoredThing* shared = PPtr<StoredThing>::FromInstanceID(loadedA->m_Other.GetInstanceID()).Get();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->m_Value, 70);
    // Opening level0 gave its external file slot 1, and the look-up finds it in any ASCII case.
    EXPECT_EQ(manager->LookupFileIndex(std::string("SHARED.ASSETS"), false), 1);
    EXPECT_EQ(log.Count(), 0u);
}

// External references are paths read from the file's bytes: a data file that names a file outside the
// data folder must not make the player load it (and run the scripts it names).
// References read through the file's own resolver: a file ID past the file's externals, a negative one and a
// negative path ID in the file itself name nothing; a reference to the one external reaches its object.
TEST_F(PersistentManagerTest, ReferencesOutsideTheFilesTablesResolveToNothing)
{
    WriteThings("a.assets", {{7, 11, "inside"}});
    // The level has one external, so file ID 1 is the last that exists and 2 is already past the
    // table. File ID 0 means the file itself.
    const FileAndPathID references[] = {{2, 7}, {-1, 7}, {0, -5}, {1, 7}};
    const int32_t expected[] = {-1, -1, -1, 11}; // -1: the reference is null
    SerializedFileWriter level;
    level.AddExternal("a.assets");
    for (int32_t i = 0; i < 4; ++i)
    {
        // Each holder gets a target of its own, because a reference is mapped by the target's
        // instance ID and a shared one could carry only one mapping.
        StoredThing* target = MakeThing(0, "");
        StoredThing* holder = MakeThing(i + 1, "holder");
        holder->m_Other = target;
        level.MapReference(target->GetInstanceID(), references[i]);
        level.AddObject(i + 1, *holder);
    }
    ASSERT_TRUE(level.WriteToFile((folder / "mainData").c_str()));
    DestroyAllObjects();

    for (int32_t i = 0; i < 4; ++i)
    {
        StoredThing* holder =
            PPtr<StoredThing>::FromInstanceID(manager->InstanceIDForPathAndPathID("mainData", i + 1)).Get();
        ASSERT_NE(holder, nullptr) << i;
        StoredThing* other = PPtr<StoredThing>::FromInstanceID(holder->m_Other.GetInstanceID()).Get();
        EXPECT_EQ(other != nullptr ? other->m_Value : -1, expected[i])
            << references[i].fileID << ":" << references[i].pathID;
    }
}

TEST_F(PersistentManagerTest, ExternalReferencesOutsideTheDataFolderAreMissingFiles)
{
    const std::string outsideFolder = folder.Path() + "-outside";
    ASSERT_TRUE(CreateDirectoryAtPath(outsideFolder.c_str()));
    // The folder's own name with a suffix. A check that only compared the beginning of the paths
    // would take this sibling for a part of the data folder.
    const std::string sibling = folder.Path().substr(folder.Path().rfind('/') + 1) + "-outside";
    WriteThings("../" + sibling + "/outside.assets", {{7, 66, "outside"}});
    WriteThings("inside.assets", {{7, 11, "inside"}});
    // The first three leave the folder: by a parent step, by an absolute path, and by going down
    // once and up twice. The last two contain dots but end inside it, so a check that refused
    // every ".." would be too strict.
    const std::vector<std::string> externals = {
        "../" + sibling + "/outside.assets", outsideFolder + "/outside.assets",
        "sub/../../" + sibling + "/outside.assets", "sub/./../inside.assets", "./inside.assets"};
    struct Case
    {
        int32_t fileID;
        int32_t value; // -1: the reference is null
    };
    const std::vector<Case> cases = {{1, -1}, {2, -1}, {3, -1}, {4, 11}, {5, 11}};
    SerializedFileWriter level;
    for (const std::string& external : externals)
        level.AddExternal(external);
    std::vector<StoredThing*> made;
    for (const Case& c : cases)
    {
        StoredThing* target = MakeThing(0, "");
        StoredThing* holder = MakeThing(c.fileID, "holder");
        holder->m_Other = target;
        // File IDs count externals from 1, so file ID 4 means externals[3]. The path ID in the
        // mapped reference is 7 in each case, which is the row both target files contain.
        level.MapReference(target->GetInstanceID(), FileAndPathID{c.fileID, 7});
        level.AddObject(c.fileID, *holder);
    }
    ASSERT_TRUE(level.WriteToFile((folder / "mainData").c_str()));
    DestroyAllObjects();

    for (const Case& c : cases)
    {
        StoredThing* holder =
            PPtr<StoredThing>::FromInstanceID(manager->InstanceIDForPathAndPathID("mainData", c.fileID)).Get();
        ASSERT_NE(holder, nullptr) << c.fileID;
        StoredThing* other = PPtr<StoredThing>::FromInstanceID(holder->m_Other.GetInstanceID()).Get();
        EXPECT_EQ(other != nullptr ? other->m_Value : -1, c.value) << externals[size_t(c.fileID - 1)];
    }
    // The level has slot 0 and the inside file slot 1. The refused paths took no slots, and the
    // two dotted spellings ended up as one path.
    EXPECT_EQ(manager->LookupFileIndex(std::string("inside.assets"), false), 1);
    const std::string tail = "', which is outside the data folder: the reference is treated as a missing file.";
    // One message for each refused path and none for the accepted ones, with the path quoted as
    // the file spells it.
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"The serialized file 'mainData' refers to '" + externals[0] + tail,
                                        "The serialized file 'mainData' refers to '" + externals[1] + tail,
                                        "The serialized file 'mainData' refers to '" + externals[2] + tail}));
    EXPECT_FALSE(manager->IsSerializedFileOpen(externals[1]));
    // The sibling lies beside the temporary folder, so it has to be removed here.
    DeleteFileOrDirectory(outsideFolder.c_str());
}

// A file that is there but cannot be read is named in the log, with the reason.
TEST_F(PersistentManagerTest, AFileThatCannotBeReadIsNamedWithTheReason)
{
    WriteThings("cut.assets", {{1, 5, "whole"}});
    ASSERT_EQ(::truncate((folder / "cut.assets").c_str(), 12), 0);
    ASSERT_TRUE(CreateDirectoryAtPath((folder / "folder.assets").c_str()));
    // Opening a pipe for reading normally blocks until something opens it for writing. The reader
    // must therefore look at the file type first, or this test would hang.
    ASSERT_EQ(::mkfifo((folder / "pipe.assets").c_str(), 0600), 0);
    for (const char* name : {"cut.assets", "folder.assets", "pipe.assets", "absent.assets"})
        EXPECT_EQ(PPtr<StoredThing>::FromInstanceID(manager->InstanceIDForPathAndPathID(name, 1)).Get(), nullptr)
            << name;
    // The absent file yields null as well but has no message: a missing file is an ordinary case,
    // an unreadable one is not.
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{
                  "The serialized file 'cut.assets' could not be read: it is cut short or damaged.",
                  "The serialized file 'folder.assets' could not be read: it is not a regular file.",
                  "The serialized file 'pipe.assets' could not be read: it is not a regular file."}));
}

TEST_F(PersistentManagerTest, MissingReferencedFileGivesNullAndIsRetriedLater)
{
    // An ID can be issued for a file that does not exist yet. The failed load is not remembered,
    // so the same ID works once the file has been written.
    int id = manager->InstanceIDForPathAndPathID("later.assets", 3);
    EXPECT_EQ(PPtr<StoredThing>::FromInstanceID(id).Get(), nullptr);
    EXPECT_FALSE(IsObjectAvailable(id));
    WriteThings("later.assets", {{3, 33, "late"}});
    StoredThing* thing = PPtr<StoredThing>::FromInstanceID(id).Get();
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->m_Value, 33);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(PersistentManagerTest, FileLocalConversions)
{
    WriteThings("a.assets", {{1, 1, "a"}}, {"b.assets"});
    manager->Lock();
    ASSERT_NE(manager->OpenSerializedFileByPath("a.assets"), nullptr);
    const int a = manager->LookupFileIndex(std::string("a.assets"), false);
    const int b = manager->LookupFileIndex(std::string("b.assets"), false);
    // Opening a.assets has registered its external, which is why b.assets already has an index
    // without being created by the look-up.
    ASSERT_EQ(b, 1);
    // File-local IDs only have a meaning relative to a current file. Until the pop, file ID 0
    // stands for a.assets and file ID 1 for its first external.
    manager->PushCurrentFile(a);
    // Path ID 0 is the null reference. File ID 5 lies past the single external and gives 0 as
    // well.
    EXPECT_EQ(manager->FileLocalToInstanceID({0, 0}), 0);
    EXPECT_EQ(manager->FileLocalToInstanceID({5, 1}), 0);
    // The file has no row 9. The conversion only assigns an ID to the key and does not check that
    // an object is there.
    const int self = manager->FileLocalToInstanceID({0, 9});
    const int other = manager->FileLocalToInstanceID({1, 9});
    FileObjectKey key;
    ASSERT_TRUE(manager->GetIDTable().Find(self, key));
    EXPECT_EQ(key, (FileObjectKey{a, 9}));
    ASSERT_TRUE(manager->GetIDTable().Find(other, key));
    EXPECT_EQ(key, (FileObjectKey{b, 9}));

    EXPECT_EQ(manager->InstanceIDToFileLocal(0).pathID, 0);
    FileAndPathID local = manager->InstanceIDToFileLocal(self);
    EXPECT_EQ(local.fileID, 0);
    EXPECT_EQ(local.pathID, 9);
    local = manager->InstanceIDToFileLocal(other);
    EXPECT_EQ(local.fileID, 1);
    // An object of a file the written file does not list yet appends one external reference, once.
    const int third = manager->InstanceIDForPathAndPathID("c.assets", 4);
    local = manager->InstanceIDToFileLocal(third);
    EXPECT_EQ(local.fileID, 2);
    EXPECT_EQ(local.pathID, 4);
    // The second request finds the external that the first one appended. Without that search, the
    // file's list would grow with every reference written.
    EXPECT_EQ(manager->InstanceIDToFileLocal(third).fileID, 2);
    SerializedFile* file = manager->GetOpenFile(a);
    ASSERT_EQ(file->GetExternals().size(), 2u);
    EXPECT_EQ(file->GetExternals()[1].pathName, "c.assets");
    EXPECT_EQ(manager->InstanceIDToFileLocal(-20).fileID, 0);
    manager->PopCurrentFile();
    manager->Unlock();
}

TEST_F(PersistentManagerTest, ReloadFromDiskReadsTheStoredStateAgain)
{
    WriteThings("asset", {{1, 10, "stored"}});
    StoredThing* thing = Load("asset", 1);
    ASSERT_NE(thing, nullptr);
    thing->m_Name = "changed";
    AwakeLog().clear();
    // The stored data is read into the existing object, so pointers to it stay valid, and it is
    // woken again with mode 1.
    EXPECT_TRUE(manager->ReloadFromDisk(thing));
    EXPECT_EQ(thing->m_Name, "stored");
    EXPECT_EQ(AwakeLog(), (std::vector<std::pair<int, int>>{{thing->GetInstanceID(), 1}}));

    StoredThing* runtime = MakeThing(0, "");
    // A run-time object has no key in the ID table, so there is nowhere to read it from.
    EXPECT_FALSE(manager->ReloadFromDisk(runtime));
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Trying to reload asset from disk that is not stored on disk"});
    log.Clear();
    // This ID does have a key, but the file behind it does not exist. That is a different failure
    // from the one above and has its own message.
    int orphan = manager->InstanceIDForPathAndPathID("gone", 1);
    StoredThing* notThere = Create<StoredThing>(orphan);
    EXPECT_FALSE(manager->ReloadFromDisk(notThere));
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Trying to reload asset but can't find object on disk"});
}

TEST_F(PersistentManagerTest, UnloadingClosesDiskFilesAndKeepsMemoryFiles)
{
    WriteThings("one", {{1, 1, "1"}});
    WriteThings("two", {{1, 2, "2"}});
    WriteThings("three", {{1, 3, "3"}});
    SerializedFileWriter writer;
    std::vector<uint8_t> bytes = writer.WriteToBytes();
    // The buffer is padded beyond the file's contents, so the true length is passed separately. It
    // comes from writing the bytes once more, as the vector no longer knows it.
    bytes.resize(102400, 0);
    uint8_t* blocks[1] = {bytes.data()};
    ASSERT_TRUE(
        manager->OpenSerializedFileFromMemory("BuildPlayer-memory", blocks, 0, writer.WriteToBytes().size()));
    StoredThing* one = Load("one", 1);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(Load("two", 1), nullptr);
    ASSERT_NE(Load("three", 1), nullptr);
    EXPECT_TRUE(manager->IsSerializedFileOpen("ONE"));
    EXPECT_TRUE(manager->IsMemorySerializedFile("BuildPlayer-memory"));
    // The memory-file query compares names exactly, whereas IsSerializedFileOpen ignores case.
    EXPECT_FALSE(manager->IsMemorySerializedFile("buildplayer-memory"));

    log.Clear();
    manager->UnloadUnusedSerializedFiles();
    // The three files read from disk are closed and the memory file is the one that remains, since
    // it could not be opened again on demand.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Unloading 3 Unused Serialized files (Serialized "
                                                       "files now loaded: 1 / Dirty serialized files: 0)\n"});
    EXPECT_FALSE(manager->IsSerializedFileOpen("one"));
    EXPECT_TRUE(manager->IsSerializedFileOpen("BuildPlayer-memory"));
    // Loaded objects stay; their IDs still map, so the file reopens on demand.
    EXPECT_TRUE(IsObjectAvailable(one->GetInstanceID()));
    EXPECT_TRUE(manager->ReloadFromDisk(one));

    manager->CloseSerializedFile("BuildPlayer-memory");
    EXPECT_FALSE(manager->IsSerializedFileOpen("BuildPlayer-memory"));
    EXPECT_FALSE(manager->IsMemorySerializedFile("BuildPlayer-memory"));
}

TEST_F(PersistentManagerTest, MemoryFileIntoAnOccupiedSlotFails)
{
    WriteThings("disk", {{1, 1, "disk"}});
    StoredThing* thing = Load("disk", 1);
    ASSERT_NE(thing, nullptr);
    SerializedFileWriter writer;
    std::vector<uint8_t> bytes = writer.WriteToBytes();
    const uint64_t length = bytes.size();
    bytes.resize(102400, 0);
    uint8_t* blocks[1] = {bytes.data()};
    // The two spellings share one slot, which the open disk file occupies. The refusal must leave
    // that file usable, and the reload below proves it.
    EXPECT_FALSE(manager->OpenSerializedFileFromMemory("DISK", blocks, 0, length));
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"The serialized file 'DISK' is already open and can not be "
                                       "opened from memory."});
    EXPECT_FALSE(manager->IsMemorySerializedFile("DISK"));
    EXPECT_TRUE(manager->ReloadFromDisk(thing));

    // A memory file that does not open leaves its slot empty.
    std::vector<uint8_t> junk(102400, 0xFF);
    uint8_t* junkBlocks[1] = {junk.data()};
    log.Clear();
    EXPECT_FALSE(manager->OpenSerializedFileFromMemory("junk", junkBlocks, 0, 64));
    EXPECT_FALSE(manager->IsSerializedFileOpen("junk"));
}

TEST_F(PersistentManagerTest, DestroyedObjectsAreNeverRecreatedAfterTheFileCloses)
{
    WriteThings("scene", {{1, 1, "kept"}, {2, 2, "destroyed"}, {3, 3, "never loaded"}});
    StoredThing* doomed = Load("scene", 2);
    ASSERT_NE(doomed, nullptr);
    const int doomedID = doomed->GetInstanceID();
    // Destroying a loaded object forgets its ID and marks its row, so the file will not supply the
    // object again.
    DestroySingleObject(doomed);
    EXPECT_EQ(Object::LookupInstanceID(doomedID), nullptr);

    // An object never loaded is detached too: its row is marked and its ID forgotten.
    const int neverID = manager->InstanceIDForPathAndPathID("scene", 3);
    // Mode 1 marks the row as destroyed besides forgetting the ID. Nothing has to be loaded for
    // that.
    manager->DetachObject(neverID, 1);
    FileObjectKey key;
    EXPECT_FALSE(manager->GetIDTable().Find(neverID, key));

    manager->UnloadUnusedSerializedFiles();
    EXPECT_FALSE(manager->IsSerializedFileOpen("scene"));
    // Asking again issues new IDs, but the rows stay destroyed in the reopened file.
    const int again = manager->InstanceIDForPathAndPathID("scene", 2);
    EXPECT_NE(again, doomedID);
    // The marks outlive the closed file. If they were kept only with the open file, closing and
    // reopening it would bring destroyed objects back.
    EXPECT_EQ(PPtr<StoredThing>::FromInstanceID(again).Get(), nullptr);
    EXPECT_FALSE(IsObjectAvailable(again));
    EXPECT_EQ(Load("scene", 3), nullptr);
    EXPECT_NE(Load("scene", 1), nullptr);
}

TEST_F(PersistentManagerTest, DetachOfAnUnpersistentObjectChangesNothing)
{
    WriteThings("scene", {{1, 1, "x"}});
    StoredThing* thing = Load("scene", 1);
    ASSERT_NE(thing, nullptr);
    const int id = thing->GetInstanceID();
    // While a live object says it is not persistent, detaching it leaves its ID mapping alone, as
    // the Find below shows.
    thing->SetIsPersistent(false);
    manager->DetachObject(id, 1);
    FileObjectKey key;
    EXPECT_TRUE(manager->GetIDTable().Find(id, key));
    thing->SetIsPersistent(true);
    // Now the ID is forgotten and the object stops being persistent, but it stays alive in memory.
    manager->DetachObject(id, 0);
    EXPECT_FALSE(manager->GetIDTable().Find(id, key));
    EXPECT_FALSE(thing->IsPersistent());
    // Mode 0 leaves the row: a new ID loads it again.
    EXPECT_NE(Load("scene", 1), nullptr);
}

TEST_F(PersistentManagerTest, AvailabilityNeedsARowAndAConcreteClass)
{
    SerializedFileWriter writer;
    writer.AddRawObject(1, StoredThing::kClassID, std::vector<uint8_t>(16, 0));
    writer.AddRawObject(2, ClassID::NamedObject, std::vector<uint8_t>(4, 0));
    writer.AddRawObject(3, StoredThing::kClassID, std::vector<uint8_t>(16, 0), -1, true);
    ASSERT_TRUE(writer.WriteToFile((folder / "mixed").c_str()));
    EXPECT_TRUE(IsObjectAvailable(manager->InstanceIDForPathAndPathID("mixed", 1)));
    // Row 2 exists, but its class cannot be instantiated. ID 4 below fails for the other reason,
    // as the file has no such row.
    EXPECT_FALSE(IsObjectAvailable(manager->InstanceIDForPathAndPathID("mixed", 2)));
    EXPECT_FALSE(IsObjectAvailable(manager->InstanceIDForPathAndPathID("mixed", 3)));
    EXPECT_FALSE(IsObjectAvailable(manager->InstanceIDForPathAndPathID("mixed", 4)));
    EXPECT_FALSE(manager->IsObjectAvailable(-10));

    std::vector<IPersistentManager::FileObject> objects;
    EXPECT_TRUE(manager->CollectFileObjects("mixed", objects));
    // Only row 1 is listed, in agreement with the availability checks above.
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].classID, StoredThing::kClassID);
    EXPECT_FALSE(manager->CollectFileObjects("absent", objects));
}

TEST_F(PersistentManagerTest, BuiltinResourceFilesAreRedirectedHiddenAndSkipTheVersionCheck)
{
    // The file carries an engine version of its own choosing and must still load, because it is
    // reached under a built-in resource path.
    SerializedFileWriter writer(SerializedFileWriter::Layout{.engineVersion = "4.0.0f1"});
    StoredThing* thing = MakeThing(5, "builtin");
    writer.AddObject(1, *thing);
    ASSERT_TRUE(writer.WriteToFile((folder / "default resources").c_str()));
    // The redirect is set in lower case and used below in mixed case, so the load also relies on
    // case being ignored.
    manager->SetPathRedirect("library/kavra default resources", folder / "default resources");
    StoredThing* loaded = Load("Library/Kavra Default Resources", 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_Name, "builtin");
    EXPECT_EQ(loaded->GetHideFlags(), 0xF);
    EXPECT_TRUE(PersistentManager::IsBuiltinResourceFilePath("LIBRARY/kavra_web_old"));
    // The whole name has to match: one more character at the end makes it an ordinary path.
    EXPECT_FALSE(PersistentManager::IsBuiltinResourceFilePath("library/kavra default resources2"));
}

TEST_F(PersistentManagerTest, CompanionResourceFilesFormTheImageGroup)
{
    WriteThings("level1", {{1, 1, "x"}});
    const uint8_t bytes[4] = {1, 2, 3, 4};
    ASSERT_TRUE(WriteBytesToFile(bytes, 4, (folder / "level1.res").c_str()));
    ASSERT_TRUE(WriteBytesToFile(bytes, 4, (folder / "level1.resS").c_str()));
    manager->Lock();
    SerializedFile* file = manager->OpenSerializedFileByPath("level1");
    ASSERT_NE(file, nullptr);
    const ResourceImageGroup& group = file->GetResourceImageGroup();
    // Slot 0 stays empty. Of the two companions, one is read into memory with its 4 bytes, while
    // the other is present but left unloaded.
    EXPECT_EQ(group.images[0], nullptr);
    ASSERT_NE(group.images[1], nullptr);
    EXPECT_TRUE(group.images[1]->IsLoaded());
    EXPECT_EQ(group.images[1]->GetSize(), 4u);
    ASSERT_NE(group.images[2], nullptr);
    EXPECT_FALSE(group.images[2]->IsLoaded());
    manager->Unlock();
}

TEST_F(PersistentManagerTest, ObjectThatOverrunsItsRowIsNotLoaded)
{
    GreedyThing::s_Greedy = true;
    SerializedFileWriter writer;
    ByteBuilder one;
    // The row holds a single 32-bit value, 4 bytes in all, so an object that reads more runs past
    // its end.
    one.Little<int32_t>(3);
    writer.AddRawObject(1, GreedyThing::kClassID, one.bytes);
    ASSERT_TRUE(writer.WriteToFile((folder / "greedy").c_str()));
    const int id = manager->InstanceIDForPathAndPathID("greedy", 1);
    EXPECT_EQ(PPtr<GreedyThing>::FromInstanceID(id).Get(), nullptr);
    // The half-read object must not stay in the registry, where a later look-up of the ID would
    // find it.
    EXPECT_EQ(Object::LookupInstanceID(id), nullptr);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(PersistentManagerTest, ReservedBlockOfAFileWithHugePathIDsIsRefusedAsCorrupt)
{
    SerializedFileWriter writer;
    // A block needs two IDs for each path ID up to the highest. For 0x7FFF0000, or 2147418112,
    // that is over four billion, far past the int32 range, although the file has just one object.
    writer.AddRawObject(0x7FFF0000, StoredThing::kClassID, std::vector<uint8_t>(16, 0));
    ASSERT_TRUE(writer.WriteToFile((folder / "huge").c_str()));
    manager->Lock();
    ASSERT_NE(manager->OpenSerializedFileByPath("huge"), nullptr);
    const int fileIndex = manager->LookupFileIndex(std::string("huge"), false);
    EXPECT_FALSE(manager->ReserveInstanceIDBlock(fileIndex));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Failed to read file '" + (folder / "huge") +
                                                       "' because it is corrupted."});
    EXPECT_FALSE(manager->GetIDTable().HasBlock());
    manager->Unlock();

    WriteThings("small", {{5, 1, "x"}});
    manager->Lock();
    ASSERT_NE(manager->OpenSerializedFileByPath("small"), nullptr);
    EXPECT_TRUE(manager->ReserveInstanceIDBlock(manager->LookupFileIndex(std::string("small"), false)));
    // The block runs from path ID 0 to 5, so its ends lie 2 * 5 = 10 apart. The gaps below path ID
    // 5 are reserved too.
    EXPECT_EQ(manager->GetIDTable().GetBlockLastID() - manager->GetIDTable().GetBlockFirstID(), 10);
    manager->GetIDTable().ClearBlock();
    manager->Unlock();
}

TEST_F(PersistentManagerTest, RaisingTheFloorsMovesBothCounters)
{
    EXPECT_EQ(manager->InstanceIDForPathAndPathID("x", 1), 2);
    manager->RaiseInstanceIDFloors();
    EXPECT_EQ(manager->InstanceIDForPathAndPathID("x", 2), 10002);
    // Run-time IDs are negative and count down, so raising their floor means moving this counter
    // to -10000 or below, while stored IDs move up to 10002.
    EXPECT_LE(Object::GetRunTimeInstanceIDCounter(), -10000);
}

TEST_F(PersistentManagerTest, CorruptFileGivesNullWithItsMessage)
{
    std::vector<uint8_t> bytes = MakeVersion9File(EmptyMetadata("4.7.2f1", 13), {});
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), int(bytes.size()), (folder / "wrong").c_str()));
    EXPECT_EQ(Load("wrong", 1), nullptr);
    // The reader's own lines, then the file named as the level refers to it.
    ASSERT_EQ(log.Count(), 3u);
    EXPECT_EQ(log.Messages().back(), "The serialized file 'wrong' could not be read: it is cut short or damaged.");
    EXPECT_FALSE(manager->IsSerializedFileOpen("wrong"));
}
} // namespace

namespace
{
TEST_F(PersistentManagerTest, ThreadedReadsLeaveRegistrationToTheIntegration)
{
    WriteThings("threaded", {{1, 11, "one"}, {2, 22, "two"}});
    const int first = manager->InstanceIDForPathAndPathID("threaded", 1);
    const int second = manager->InstanceIDForPathAndPathID("threaded", 2);
    Object* a = nullptr;
    Object* b = nullptr;
    Thread loader;
    struct Job
    {
        PersistentManager* manager;
        int ids[2];
        Object** out[2];
    } job{manager, {first, second}, {&a, &b}};
    loader.Run(
        [](void* data) -> void*
        {
            Job& j = *static_cast<Job*>(data);
            for (int i = 0; i < 2; ++i)
                *j.out[i] = j.manager->ReadObjectThreaded(j.ids[i]);
            return nullptr;
        },
        &job);
    loader.WaitForExit();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The object has been read and is persistent, but only the main thread's integration registers
    // it. Until then, look-ups by ID do not see it.
    EXPECT_EQ(Object::LookupInstanceID(first), nullptr);
    EXPECT_TRUE(a->IsPersistent());
    // Both wait in the integration queue until the main thread takes them.
    EXPECT_EQ(manager->FindQueuedObject(second), b);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    // The transfer empties the manager's own queue. Registration then has to come before waking,
    // so that objects can find each other by ID while they wake.
    manager->TransferQueueTo(queue);
    EXPECT_FALSE(manager->HasQueuedObjects());
    queue.RegisterObjectInstanceIDs();
    queue.PersistentManagerAwakeFromLoad(kDidLoadThreaded);
    EXPECT_EQ(Object::LookupInstanceID(first), a);
    // Both objects are in the same list, so they wake in order of instance ID, with the mode for
    // threaded loading.
    EXPECT_EQ(AwakeLog(), (std::vector<std::pair<int, int>>{{first, 3}, {second, 3}}));
    EXPECT_EQ(static_cast<StoredThing*>(b)->m_Name, "two");
}
} // namespace

namespace
{
TEST_F(PersistentManagerTest, ClosingEveryFileReturnsTheSerializationMemory)
{
    WriteThings("scene", {{1, 1, "a"}, {2, 2, "b"}}, {"other"});
    // Measured after the files are written, so that only memory taken by opening and reading them
    // counts.
    const int64_t before = LabelStatistics::GetBytes(kMemSerialization);
    ASSERT_NE(Load("scene", 1), nullptr);
    ASSERT_NE(Load("scene", 2), nullptr);
    EXPECT_GT(LabelStatistics::GetBytes(kMemSerialization), before);
    manager->UnloadUnusedSerializedFiles();
    // The two loaded objects are still alive here, so what remains of them is not charged to this
    // label. The open file and its tables must be gone completely.
    EXPECT_EQ(LabelStatistics::GetBytes(kMemSerialization), before);
}
} // namespace

// The kit's allocator and error stream: what reaches the log, and the "Physics" label carrying the kit's
// memory.

#include <gtest/gtest.h>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Physics/KitCallbacks.h"

namespace
{
// One kit error code and whether reporting it must leave an entry in the engine's log.
struct StreamRow
{
    PhysicsKit::ErrorCode code;
    bool logged;
};

TEST(KitCallbacksTest, ErrorStreamDropsDebugWarningsAndLogsTheRestWithTheKitsFileAndLine)
{
    const StreamRow rows[] = {
        {PhysicsKit::kErrorInvalidParameter, true}, {PhysicsKit::kErrorInvalidOperation, true},
        {PhysicsKit::kErrorOutOfMemory, true},      {PhysicsKit::kErrorInternal, true},
        {PhysicsKit::kErrorDebugInfo, true},        {PhysicsKit::kErrorDebugWarning, false},
    };
    for (const StreamRow& row : rows)
    {
        // A new capture for each row counts that row's report alone, so the expected count is 0 or
        // 1 whatever the rows before it logged.
        ScopedLogCapture capture;
        GetPhysicsErrorStream().ReportError(row.code, "bad mass", "Actor.cpp", 417);
        if (!row.logged)
        {
            EXPECT_EQ(capture.Count(), 0u) << row.code;
            continue;
        }
        ASSERT_EQ(capture.Count(), 1u) << row.code;
        const ScopedLogCapture::Entry entry = capture.Entries()[0];
        EXPECT_EQ(entry.level, GetConsoleLevelForMode(kLogError));
        // Only the text up to the first newline has to equal the message; the file name and line
        // number may stand anywhere in the entry.
        EXPECT_EQ(entry.text.substr(0, entry.text.find('\n')), "bad mass");
        EXPECT_NE(entry.text.find("Actor.cpp"), std::string::npos) << entry.text;
        EXPECT_NE(entry.text.find("417"), std::string::npos) << entry.text;
    }
}

TEST(KitCallbacksTest, AssertsContinueAndPrintsAreMessages)
{
    ScopedLogCapture capture;
    EXPECT_EQ(GetPhysicsErrorStream().ReportAssertViolation("index < size", "Scene.cpp", 12),
              PhysicsKit::AssertResponse::kContinue);
    GetPhysicsErrorStream().Print("kit ready");
    GetPhysicsErrorStream().ReportError(PhysicsKit::kErrorInternal, nullptr, nullptr, 0);
    const std::vector<ScopedLogCapture::Entry> entries = capture.Entries();
    // The checks below index three entries in call order, so a wrong count has to end the test
    // here.
    ASSERT_EQ(entries.size(), 3u) << capture.All();
    EXPECT_EQ(entries[0].level, GetConsoleLevelForMode(kLogAssert));
    EXPECT_EQ(entries[0].text.substr(0, entries[0].text.find('\n')), "index < size");
    EXPECT_NE(entries[0].text.find("Scene.cpp"), std::string::npos) << entries[0].text;
    EXPECT_EQ(entries[1].level, GetConsoleLevelForMode(kLogMessage));
    EXPECT_EQ(entries[1].text.substr(0, entries[1].text.find('\n')), "kit ready");
    EXPECT_EQ(entries[2].level, GetConsoleLevelForMode(kLogError));
}

TEST(KitCallbacksTest, AllocatorUsesThePhysicsLabelAlignedTo16)
{
    NovodexAllocator& allocator = GetNovodexAllocator();
    // The label may already carry memory from elsewhere in the process, so the test compares
    // growth over this level and not absolute sizes.
    const int64_t before = GetMemoryManager().GetAllocatedBytes(kMemPhysics);
    void* blocks[4] = {allocator.Malloc(24), allocator.Malloc(40, PhysicsKit::MemoryType::kTemporary),
                       allocator.MallocDebug(8, "a.cpp", 1),
                       allocator.MallocDebug(72, "b.cpp", 2, "Shape", PhysicsKit::MemoryType::kPersistent)};
    for (void* block : blocks)
    {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    }
    // The label must grow by exactly the bytes asked for, 24 + 40 + 8 + 72 = 144; headers or
    // alignment padding counted in would break the equality.
    EXPECT_EQ(GetMemoryManager().GetAllocatedBytes(kMemPhysics) - before, 24 + 40 + 8 + 72);
    // Realloc may move the block, so its result replaces the old pointer and the loop below frees
    // the current one. The growth becomes 220, as 100 takes the place of 24.
    blocks[0] = allocator.Realloc(blocks[0], 100);
    ASSERT_NE(blocks[0], nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[0]) % 16, 0u);
    EXPECT_EQ(GetMemoryManager().GetAllocatedBytes(kMemPhysics) - before, 100 + 40 + 8 + 72);
    for (void* block : blocks)
        allocator.Free(block);
    // Freeing null must be accepted and must not change the count, which the last check would
    // show.
    allocator.Free(nullptr);
    allocator.CheckDataIntegrity();
    EXPECT_EQ(GetMemoryManager().GetAllocatedBytes(kMemPhysics), before);
}

TEST(KitCallbacksTest, ThePhysicsLabelGrowsWhileTheKitAllocates)
{
    // The first allocator handed to the kit in a process serves Bullet for the rest of the process.
    PhysicsKit::Sdk* sdk = PhysicsKit::CreateSdk(PhysicsKit::kSdkVersion, &GetNovodexAllocator(),
                                                 &GetPhysicsErrorStream());
    ASSERT_NE(sdk, nullptr);
    // Taken once the SDK exists, so the growth measured next belongs to the scene and not to the
    // SDK.
    const int64_t before = GetMemoryManager().GetAllocatedBytes(kMemPhysics);
    PhysicsKit::SceneDesc sceneDesc;
    PhysicsKit::Scene* scene = sdk->CreateScene(sceneDesc);
    ASSERT_NE(scene, nullptr);
    const int64_t withScene = GetMemoryManager().GetAllocatedBytes(kMemPhysics);
    EXPECT_GT(withScene, before);
    PhysicsKit::ActorDesc actorDesc;
    PhysicsKit::BodyDesc bodyDesc;
    bodyDesc.mass = 1.0f;
    // The description holds bare pointers to the body and the box, so both locals have to live
    // until the last CreateActor call.
    actorDesc.body = &bodyDesc;
    PhysicsKit::BoxShapeDesc box;
    box.dimensions = {0.5f, 0.5f, 0.5f};
    actorDesc.shapes.push_back(&box);
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(scene->CreateActor(actorDesc), nullptr);
    EXPECT_GT(GetMemoryManager().GetAllocatedBytes(kMemPhysics), withScene);
    sdk->ReleaseScene(*scene);
    PhysicsKit::ReleaseSdk(sdk);
    // The bound is the level with the empty scene, not the one before it: the kit may keep some
    // memory after the release, but not what the ten actors added.
    EXPECT_LE(GetMemoryManager().GetAllocatedBytes(kMemPhysics), withScene);
}
} // namespace

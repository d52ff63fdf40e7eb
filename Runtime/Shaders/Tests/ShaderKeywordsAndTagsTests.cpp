/*
 * Checks the process-wide tables that turn shader keywords and tags into small numbers, the start
 * and shutdown of the shader system that clears them, and the reference count of shared objects.
 * The tables keep their contents between calls and number new names in order of first use. The
 * keyword and tag tests therefore clean up at both ends, so that the exact indexes they expect do
 * not depend on earlier tests.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>

#include "Runtime/Foundation/Threads/ThreadSharedObject.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Shaders/Language/ParseTree.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/ShaderTags.h"

using namespace Surfex;

TEST(ShaderKeywords, BuiltinsFirstThenNewNamesAcrossCleanup)
{
    CleanupShaderKeywords();
    // The built-in names hold indexes 0 to 18 even before anyone asks for them, so the first new
    // name gets 19.
    EXPECT_EQ(GetShaderKeywordIndex("FOO"), 19);
    EXPECT_EQ(GetShaderKeywordIndex("SPOT"), 0);
    EXPECT_EQ(GetShaderKeywordIndex("HDR_LIGHT_PREPASS_ON"), 18);
    EXPECT_EQ(GetShaderKeywordIndex("SHADOWS_SCREEN"), 7);
    EXPECT_EQ(GetShaderKeywordIndex("FOO"), 19);
    EXPECT_EQ(GetShaderKeywordIndex("spot"), 20); // case matters
    EXPECT_EQ(GetShaderKeywordName(20), "spot");

    CleanupShaderKeywords();
    // Cleanup forgets the added names but not the built-in ones, so 19 goes to whichever new name
    // comes first.
    EXPECT_EQ(GetShaderKeywordIndex("BAR"), 19);
    EXPECT_EQ(GetShaderKeywordIndex("FOO"), 20);
    CleanupShaderKeywords();
}

TEST(ShaderKeywords, A65thKeywordHasNoBit)
{
    CleanupShaderKeywords();
    // Takes indexes 19 to 63, that is 64 - 19 = 45 names, which leaves no index with a bit of its
    // own.
    for (int i = kBuiltinShaderKeywordCount; i < kMaxShaderKeywords; ++i)
    {
        std::string name = "K";
        name += std::to_string(i);
        EXPECT_EQ(GetShaderKeywordIndex(name), i);
    }
    EXPECT_EQ(GetShaderKeywordIndex("OVERFLOW"), kMaxShaderKeywords);
    EXPECT_EQ(GetShaderKeywordIndex("OVERFLOW"), kMaxShaderKeywords);
    // Shifting a 64-bit value by 64 is undefined in C++ and on common processors wraps to bit 0,
    // which belongs to "SPOT", so the full index must give zero instead.
    EXPECT_EQ(ShaderKeywordBit(kMaxShaderKeywords), 0u);
    EXPECT_EQ(ShaderKeywordBit(63), ShaderKeywordSet(1) << 63);

    // A sub-program listing it gets no "SPOT" bit.
    ParsedSubProgram subProgram;
    subProgram.SetKeywords({"OVERFLOW", "K63"});
    EXPECT_EQ(subProgram.keywordMask, ShaderKeywordSet(1) << 63);

    ShaderKeywordSet set = 0;
    EnableShaderKeyword(set, 3);
    EnableShaderKeyword(set, kMaxShaderKeywords);
    // Only index 3 counts, 1 << 3 = 8; enabling the overflow index leaves the set as it was.
    EXPECT_EQ(set, 8u);
    EXPECT_TRUE(IsShaderKeywordEnabled(set, 3));
    DisableShaderKeyword(set, 3);
    EXPECT_EQ(set, 0u);
    CleanupShaderKeywords();
}

TEST(ShaderTags, CaseInsensitiveIdsInFirstUseOrder)
{
    CleanupShaderTags();
    EXPECT_EQ(GetShaderTagID("Queue"), 0);
    EXPECT_EQ(GetShaderTagID("RenderType"), 1);
    EXPECT_EQ(GetShaderTagID("QUEUE"), 0);
    // The name keeps the spelling of its first use, although "QUEUE" found the same ID.
    EXPECT_STREQ(GetShaderTagName(0), "Queue");
    EXPECT_STREQ(GetShaderTagName(2), "<unknown tag>");
    EXPECT_STREQ(GetShaderTagName(-1), "<unknown tag>");
    EXPECT_EQ(GetShaderTagID(nullptr), -1);

    ShaderTagMap destination{{0, 5}};
    MergeShaderTags(destination, ShaderTagMap{{0, 6}, {1, 7}});
    // On a merge the destination wins for tags it already has, so 5 stays and 6 is dropped; only
    // the missing tag 1 is added.
    EXPECT_EQ(destination.at(0), 5);
    EXPECT_EQ(destination.at(1), 7);
    CleanupShaderTags();
    EXPECT_EQ(GetShaderTagID("RenderType"), 0);
    CleanupShaderTags();
}

TEST(ShaderSystem, StartAndShutdownTwice)
{
    for (int round = 0; round < 2; ++round)
    {
        InitializeShaderSystem();
        EXPECT_TRUE(IsShaderSystemInitialized());
        // In the second round this shows that a fresh start resets the limit of 200 left by the
        // first.
        EXPECT_EQ(GetGlobalMaximumLOD(), INT32_MAX);
        SetGlobalMaximumLOD(200);
        InitializeShaderSystem(); // once only
        EXPECT_EQ(GetGlobalMaximumLOD(), 200);
        GetShaderTagID("Queue");
        GetShaderKeywordIndex("FOO");
        CleanupShaderSystem();
        EXPECT_FALSE(IsShaderSystemInitialized());
        EXPECT_STREQ(GetShaderTagName(0), "<unknown tag>");
        EXPECT_EQ(GetShaderKeywordName(19), "");
    }
}

namespace
{
int s_Destroyed = 0;
class Counted : public ThreadSharedObject
{
public:
    Counted() : ThreadSharedObject(kMemShader) {}

protected:
    // A protected destructor keeps outside code from deleting the object directly, so the counter
    // records what Release does.
    ~Counted() override { ++s_Destroyed; }
};
} // namespace

TEST(ThreadSharedObject, CountStartsAtOneAndTheLastReleaseDestroys)
{
    s_Destroyed = 0;
    Counted* object = KAVRA_NEW(Counted, kMemShader)();
    EXPECT_EQ(object->GetRefCount(), 1);
    object->AddRef();
    EXPECT_EQ(object->GetRefCount(), 2);
    object->Release();
    EXPECT_EQ(s_Destroyed, 0);
    object->Release();
    EXPECT_EQ(s_Destroyed, 1);
}

TEST(ThreadSharedObjectThreads, RetainsAndReleasesOnTwoThreadsLeaveOneOwner)
{
    s_Destroyed = 0;
    Counted* object = KAVRA_NEW(Counted, kMemShader)();
    // Each thread pairs its calls and the maker's reference stays throughout, so the count never
    // reaches zero here. A lost update among the 20000 pairs would leave a count other than 1 or
    // destroy the object early.
    auto churn = [object] {
        for (int i = 0; i < 10000; ++i)
        {
            object->AddRef();
            object->Release();
        }
    };
    std::thread first(churn);
    std::thread second(churn);
    first.join();
    second.join();
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(s_Destroyed, 0);
    object->Release();
    EXPECT_EQ(s_Destroyed, 1);
}

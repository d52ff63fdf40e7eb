/*
 * Checks ConstantString handles with their table of common texts, the fixed-size callback arrays,
 * and the names of NamedObject. A ConstantString either points at a text in the shared table,
 * which is not counted, or holds a share in an owned block with a 4-byte header before the text.
 * The tests compare c_str() addresses, not only texts, to tell which case applies and whether two
 * handles share a block. The NamedObject test finds the same two cases behind an object's name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectTestSupport.h"

using namespace objecttest;

namespace
{
// The table is made before the test body and dropped after it, so the handles local to a test are
// destroyed while the table still exists.
class ConstantStringTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeCommonStringTable(); }
    void TearDown() override { CleanupCommonStringTable(); }
};
} // namespace

TEST_F(ConstantStringTest, CommonTextsAreSharedWithoutCounting)
{
    ConstantString name;
    EXPECT_STREQ(name.c_str(), "");
    EXPECT_FALSE(name.IsOwned());
    // An empty handle points at the table's own empty text and not at null, so c_str() can be used
    // without a check.
    EXPECT_EQ(name.c_str(), CommonStringTable::Find(""));

    name.Set("TextMesh", kMemFont);
    EXPECT_FALSE(name.IsOwned());
    EXPECT_EQ(name.c_str(), CommonStringTable::Find("TextMesh"));
    EXPECT_EQ(name.GetReferenceCount(), 0);

    ConstantString copy(name);
    EXPECT_EQ(copy.c_str(), name.c_str());
    // Releasing puts this handle back to the empty text. The copy is unaffected because a common
    // text has no count to lower.
    name.Release();
    EXPECT_STREQ(copy.c_str(), "TextMesh");
    EXPECT_STREQ(name.c_str(), "");

    // Only an exact match is found: a different case and a shorter prefix both give null.
    EXPECT_EQ(CommonStringTable::Find("textmesh"), nullptr);
    EXPECT_EQ(CommonStringTable::Find("TextMes"), nullptr);
}

TEST_F(ConstantStringTest, OwnedBlocksCarryCountAndLabel)
{
    ConstantString a("Player Car", kMemFont);
    ASSERT_TRUE(a.IsOwned());
    EXPECT_STREQ(a.c_str(), "Player Car");
    EXPECT_EQ(a.GetReferenceCount(), 1);
    EXPECT_EQ(a.GetOwnedLabel(), kMemFont);
    // Header, then the text and its zero byte.
    uint32_t header;
    // The header lies directly before the text. Copying the bytes reads it without depending on
    // alignment or type aliasing rules.
    std::memcpy(&header, a.c_str() - 4, 4);
    // The count is in the low 16 bits and the memory label starts at bit 16, so a new block holds
    // 1 plus the shifted label.
    EXPECT_EQ(header, 1u | (uint32_t(kMemFont) << 16));

    ConstantString b;
    ConstantString c;
    // Assign and operator= both take a share in the same block, which raises the count from 1 to
    // 3.
    b.Assign(a);
    c = b;
    EXPECT_EQ(b.c_str(), a.c_str());
    EXPECT_EQ(c.c_str(), a.c_str());
    EXPECT_EQ(a.GetReferenceCount(), 3);
    a.Release();
    b.Release();
    EXPECT_EQ(c.GetReferenceCount(), 1);
    EXPECT_STREQ(c.c_str(), "Player Car");
    c.Release(); // the last one frees the block (a second free would be reported by the sanitizer)
    EXPECT_STREQ(c.c_str(), "");
    // Releasing a handle that is already empty does nothing.
    c.Release();

    ConstantString self("Self", kMemDefault);
    // With a count of 1, giving up the old block before taking the new one would free the text
    // that is being assigned.
    self = self;
    EXPECT_EQ(self.GetReferenceCount(), 1);
    EXPECT_STREQ(self.c_str(), "Self");
}

TEST_F(ConstantStringTest, SettingATextFromTheHandlesOwnBlock)
{
    ConstantString name("Car Body Kit", kMemDefault);
    // The new text lies inside the block that Set is about to give up, so it has to be copied
    // before the old block is released. Skipping 4 characters of "Car Body Kit" leaves "Body Kit".
    name.Set(name.c_str() + 4, kMemDefault);
    EXPECT_STREQ(name.c_str(), "Body Kit");
    EXPECT_EQ(name.GetReferenceCount(), 1);
    // Same text, different label: the handle must still end up with a block under kMemFont, so
    // equal text alone is no reason to keep the old block.
    name.Set(name.c_str(), kMemFont);
    EXPECT_STREQ(name.c_str(), "Body Kit");
    EXPECT_EQ(name.GetOwnedLabel(), kMemFont);
}

TEST_F(ConstantStringTest, ReferenceCountNeverCarriesIntoTheLabel)
{
    ConstantString source("shared name", kMemTerrain);
    // One fewer than the limit, because source holds a share of its own. After the loop the count
    // is exactly at the limit.
    std::vector<ConstantString> handles(ConstantString::kMaxReferenceCount - 1);
    for (ConstantString& handle : handles)
        handle = source;
    EXPECT_EQ(source.GetReferenceCount(), int(ConstantString::kMaxReferenceCount));
    EXPECT_EQ(source.GetOwnedLabel(), kMemTerrain);

    // The block can take no further share, so this copy gets a new block with the same text and
    // label and a count of 1. Raising the full count would spill into the label bits.
    ConstantString overflow(source);
    EXPECT_NE(overflow.c_str(), source.c_str());
    EXPECT_STREQ(overflow.c_str(), "shared name");
    EXPECT_EQ(overflow.GetReferenceCount(), 1);
    EXPECT_EQ(overflow.GetOwnedLabel(), kMemTerrain);
    EXPECT_EQ(source.GetReferenceCount(), int(ConstantString::kMaxReferenceCount));
    EXPECT_EQ(source.GetOwnedLabel(), kMemTerrain);

    handles.clear();
    EXPECT_EQ(source.GetReferenceCount(), 1);
}

// Four threads each run 2000 rounds, and a round adds two shares and drops them again. If an
// update were lost, the count would not return to 1.
TEST_F(ConstantStringTest, HandlesMayBeCopiedAndReleasedOnManyThreads)
{
    ConstantString source("threaded", kMemDefault);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&source]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    ConstantString copy(source);
                    ConstantString second;
                    second = copy;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(source.GetReferenceCount(), 1);
}

namespace
{
// The hooks take no arguments, so they reach the test's local vector through this pointer. It must
// be set before Invoke and cleared before the vector goes out of scope.
std::vector<int>* s_Invoked = nullptr;
void HookOne()
{
    s_Invoked->push_back(1);
}
void HookTwo()
{
    s_Invoked->push_back(2);
}
void HookThree()
{
    s_Invoked->push_back(3);
}
} // namespace

TEST(GlobalCallbacks, RegisterUnregisterAndInvokeInSlotOrder)
{
    std::vector<int> invoked;
    s_Invoked = &invoked;
    CallbackArray array;
    EXPECT_TRUE(array.Register(&HookTwo));
    EXPECT_TRUE(array.Register(&HookOne));
    EXPECT_TRUE(array.Register(&HookTwo));
    EXPECT_EQ(array.GetRegisteredCount(), 3);
    array.Invoke();
    EXPECT_EQ(invoked, (std::vector<int>{2, 1, 2}));

    // Removes each slot that holds the callback, not just the first: HookTwo was in two slots, so
    // the count falls from 3 to 1.
    array.Unregister(&HookTwo);
    EXPECT_EQ(array.GetRegisteredCount(), 1);
    // Freed slots are filled first.
    array.Register(&HookThree);
    invoked.clear();
    array.Invoke();
    // HookThree took the freed first slot and HookOne is still in the second, so the newer
    // callback runs first. The order of calls follows the slots, not the time of registration.
    EXPECT_EQ(invoked, (std::vector<int>{3, 1}));
    s_Invoked = nullptr;
}

TEST(GlobalCallbacks, AFullArrayRefusesWithAnError)
{
    CallbackArray array;
    for (int i = 0; i < CallbackArray::kSlotCount; ++i)
        EXPECT_TRUE(array.Register(&HookOne));
    ScopedLogCapture capture;
    EXPECT_FALSE(array.Register(&HookTwo));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(HasLogEntry(
        capture, "CallbackArray is full: all 6 slots are taken and the callback is not registered"));
    EXPECT_EQ(capture.Entries()[0].level, 0);
    EXPECT_EQ(array.GetRegisteredCount(), 6);
}

TEST(GlobalCallbacks, EightArraysWithNamedRoles)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // The named accessors return the array elements themselves, so code that uses an index and
    // code that uses a name register in the same place.
    EXPECT_EQ(&callbacks.afterLevelLoaded(), &callbacks.arrays[0]);
    EXPECT_EQ(&callbacks.afterSceneUnloaded(), &callbacks.arrays[2]);
    EXPECT_EQ(&callbacks.afterEngineGraphicsInitialized(), &callbacks.arrays[5]);
    // This is the process-wide object, so a callback that earlier code in the same process left
    // registered would show up here.
    for (const CallbackArray& array : callbacks.arrays)
        EXPECT_EQ(array.GetRegisteredCount(), 0);
}

namespace
{
class NamedObjectTest : public ObjectModelTest
{
};
} // namespace

TEST_F(NamedObjectTest, NamesAreStoredWithTheObjectsLabel)
{
    // The object is created with kMemTextAsset, and the header check below expects that label on
    // the block that holds its name.
    NamedObject* asset = static_cast<NamedObject*>(
        Object::CreateByClassID(ClassID::TextAsset, 0, kMemTextAsset, kCreateObjectDefault));
    ASSERT_NE(asset, nullptr);
    // A name that was never set reads as empty text, not as null.
    ASSERT_NE(asset->GetName(), nullptr);
    EXPECT_STREQ(asset->GetName(), "");

    asset->SetName("Track Lightmaps");
    EXPECT_STREQ(asset->GetName(), "Track Lightmaps");
    const char* first = asset->GetName();
    // Setting the same text again allocates nothing and keeps the block.
    asset->SetName("Track Lightmaps");
    EXPECT_EQ(asset->GetName(), first);
    uint32_t header;
    std::memcpy(&header, first - 4, 4);
    EXPECT_EQ(header >> 16, uint32_t(kMemTextAsset));

    asset->SetName("TextMesh");
    // A common text is taken from the table even when the object has its own label, and setting
    // null afterwards gives the empty text.
    EXPECT_EQ(asset->GetName(), CommonStringTable::Find("TextMesh"));
    asset->SetName(nullptr);
    EXPECT_STREQ(asset->GetName(), "");
}

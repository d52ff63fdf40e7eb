/*
 * Fixes the growth, ownership and memory label rules of DynamicArray, and where the string types
 * take their blocks from. Most tests look at the capacity and the data pointer, and ask the memory
 * manager which allocator holds a block or how much is allocated. An array either owns its block
 * or stands over memory given to it; the tests follow it across the step from one to the other and
 * check that the outside memory stays untouched.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"

TEST(DynamicArray, AppendingDoublesCapacityFromOne)
{
    DynamicArray<int> a;
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(a.get_memory_label(), kMemDynamicArray);
    // Entry i is the capacity after i + 1 appends. The third append finds 2 of 2 used and goes to
    // 4, the fifth goes to 8 and the ninth to 16.
    const size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
    {
        a.push_back(static_cast<int>(i));
        EXPECT_EQ(a.capacity(), expected[i]) << "after " << i + 1 << " appends";
    }
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], static_cast<int>(i));
}

TEST(DynamicArray, MemoryCarriesTheArraysLabel)
{
    BaseAllocator* gfx = GetMemoryManager().GetAllocator(kMemVertexData);
    // The allocator also serves other users, so sizes are compared with this reading and not with
    // zero.
    size_t before = gfx->GetAllocatedMemorySize();
    {
        DynamicArray<float> vertices(kMemVertexData);
        vertices.resize(100);
        // 100 floats of 4 bytes: resizing an empty array takes exactly the room asked for. The
        // append below then finds it full and doubles it to 200.
        EXPECT_EQ(gfx->GetAllocatedMemorySize(), before + 400);
        EXPECT_TRUE(gfx->Contains(vertices.data()));
        vertices.push_back(1.0f); // growth through reallocation keeps the label
        EXPECT_TRUE(gfx->Contains(vertices.data()));
        EXPECT_EQ(vertices.capacity(), 200u);
    }
    EXPECT_EQ(gfx->GetAllocatedMemorySize(), before);
}

TEST(DynamicArray, ExternalMemoryIsNeverFreedOrReallocated)
{
    int external[3] = {7, 8, 9};
    DynamicArray<int> a(kMemTexture);
    // The array takes the three elements as its contents, with size and capacity both 3, so the
    // next append has to grow.
    a.assign_external(external, 3);
    EXPECT_FALSE(a.owns_data());
    EXPECT_EQ(a.capacity(), 3u);
    // Still a view, so this writes into external itself, which the check of external[1] below
    // confirms.
    a[1] = 80;
    a.push_back(10); // grows into new memory of the array's label and copies
    EXPECT_TRUE(a.owns_data());
    EXPECT_NE(a.data(), external);
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemTexture)->Contains(a.data()));
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(a[1], 80);
    EXPECT_EQ(a[3], 10);
    EXPECT_EQ(external[1], 80);
    EXPECT_EQ(external[2], 9);

    // Destroying or clearing an array over external memory leaves it alone (AddressSanitizer would
    // report a free of stack memory).
    DynamicArray<int> view;
    view.assign_external(external, 3);
    view.clear_dealloc();
    DynamicArray<int> view2;
    view2.assign_external(external, 2);
    view2.shrink_to_fit();
    EXPECT_EQ(view2.data(), external);
}

TEST(DynamicArray, ExternalStorageIsFilledInPlaceUntilOutgrown)
{
    struct Record
    {
        int key;
        double value;
    };
    // Raw bytes with the alignment of Record, since no Record exists here until the array puts one
    // in.
    alignas(Record) unsigned char room[2 * sizeof(Record)];
    Record* const storage = reinterpret_cast<Record*>(room);
    const int64_t before = GetMemoryManager().GetAllocationCount(kMemTexture);
    {
        DynamicArray<Record> a(kMemTexture);
        // Unlike assign_external, this hands over empty room: the capacity is 2 but the size 0.
        a.use_external_storage(storage, 2);
        EXPECT_TRUE(a.empty());
        EXPECT_EQ(a.capacity(), 2u);
        EXPECT_FALSE(a.owns_data());
        a.push_back({1, 1.5});
        a.push_back({2, 2.5});
        EXPECT_EQ(a.data(), storage);
        // The first two elements fit the room, so nothing was allocated under the label.
        EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemTexture), before);
        a.push_back({3, 3.5}); // outgrows the room: the elements move into a block of the array's own
        EXPECT_TRUE(a.owns_data());
        EXPECT_NE(a.data(), storage);
        ASSERT_EQ(a.size(), 3u);
        EXPECT_EQ(a[0].key, 1);
        EXPECT_EQ(a[1].value, 2.5);
        EXPECT_EQ(a[2].key, 3);
        EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemTexture), before + 1);
    }
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemTexture), before);

    // Let go of while still in the room: the room is not freed (AddressSanitizer would report a free of
    // stack memory).
    DynamicArray<Record> b(kMemTexture);
    b.use_external_storage(storage, 2);
    b.push_back({9, 9.5});
    b.clear_dealloc();
    EXPECT_EQ(b.capacity(), 0u);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemTexture), before);
}

TEST(DynamicArray, NonTrivialElements)
{
    DynamicArray<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back(std::string(30, static_cast<char>('a' + i % 26)));
    names.push_back(names[0]); // an element of the array itself, across a growth
    EXPECT_EQ(names.size(), 101u);
    EXPECT_EQ(names.back(), std::string(30, 'a'));
    // Removes the 50 elements at 1 to 50, leaving 101 - 50 = 51. The former element 51 moves to
    // index 1, and 51 % 26 = 25 makes it a string of z.
    names.erase(names.begin() + 1, names.begin() + 51);
    EXPECT_EQ(names.size(), 51u);
    EXPECT_EQ(names[1], std::string(30, static_cast<char>('a' + 51 % 26)));
    names.insert(names.begin(), "first");
    EXPECT_EQ(names[0], "first");
    // The last element fills the gap instead of all others moving down, so the order is not kept.
    // The last one is the copy of names[0] appended above, hence the a's at the front.
    names.erase_swap_back(names.begin());
    EXPECT_EQ(names[0], std::string(30, 'a'));

    DynamicArray<std::string> copy(names);
    DynamicArray<std::string> moved(std::move(names));
    EXPECT_EQ(copy.size(), moved.size());
    EXPECT_TRUE(names.empty());
    // The fill value matters only when the array gets longer: shrinking to 3 ignores it, and
    // growing to 5 puts "x" at 3 and 4.
    moved.resize(3, "x");
    EXPECT_EQ(moved.size(), 3u);
    moved.resize(5, "x");
    EXPECT_EQ(moved[4], "x");

    // A unique_ptr cannot be copied, so this compiles and works only if growth moves the elements.
    DynamicArray<std::unique_ptr<int>> owners;
    for (int i = 0; i < 20; ++i)
        owners.emplace_back(new int(i));
    EXPECT_EQ(*owners[19], 19);
}

TEST(DynamicArray, OverAlignedElements)
{
    struct alignas(64) Block
    {
        float v[16];
    };
    DynamicArray<Block> blocks;
    for (int i = 0; i < 9; ++i)
    {
        blocks.push_back(Block{});
        // Checked after each append because every growth brings a new block, which must again
        // start on a multiple of 64.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks.data()) % 64, 0u);
    }
}

TEST(EngineString, BlocksCarryTheStringLabel)
{
    BaseAllocator* defaultAllocator = GetMemoryManager().GetAllocator(kMemString);
    size_t before = defaultAllocator->GetAllocatedMemorySize();
    {
        EngineString s("hello");
        // The text has to leave the small buffer inside the string object; before that there is no
        // block for the allocator to contain.
        s += " world, long enough to leave the small buffer";
        EXPECT_EQ(s.substr(0, 11), "hello world");
        EXPECT_TRUE(defaultAllocator->Contains(s.data()));
        EXPECT_GT(defaultAllocator->GetAllocatedMemorySize(), before);
    }
    EXPECT_EQ(defaultAllocator->GetAllocatedMemorySize(), before);

    // The string type decides the source of the block: this one takes it from the fallback
    // allocator, TempString from the temporary one.
    StaticLabelString fixed(100, 's');
    EXPECT_TRUE(GetMemoryManager().GetFallbackAllocator()->Contains(fixed.data()));
    TempString scratch(100, 't');
    EXPECT_EQ(GetMemoryManager().GetAllocatorContainingPtr(scratch.data()),
              GetMemoryManager().GetTempAllocator());
}

TEST(DynamicArray, InsertRangeGrowsToTwiceOrTheNewSize)
{
    DynamicArray<int> a;
    const int three[] = {1, 2, 3};
    a.insert(a.begin(), three, three + 3);
    EXPECT_EQ(a.capacity(), 3u); // max(2 * 0, 3)
    const int two[] = {8, 9};
    a.insert(a.begin() + 1, two, two + 2);
    EXPECT_EQ(a.capacity(), 6u); // max(2 * 3, 5)
    const int expected[] = {1, 8, 9, 2, 3};
    ASSERT_EQ(a.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(a[i], expected[i]);
    a.insert(a.end(), three, three + 3);
    // The size becomes 5 + 3 = 8, which exceeds 6, so the capacity is max(2 * 6, 8) = 12.
    EXPECT_EQ(a.capacity(), 12u);
    EXPECT_EQ(a[7], 3);
    a.insert(a.begin(), three, three); // an empty range changes nothing
    EXPECT_EQ(a.size(), 8u);
    // One element inserted from the array itself.
    a.insert(a.begin(), a[3]);
    // a[3] was 2 and lay in the part being shifted, so the value has to be secured before the
    // elements move. The old a[3] now stands at index 4.
    EXPECT_EQ(a[0], 2);
    EXPECT_EQ(a[4], 2);

    DynamicArray<std::string> words;
    const std::string more[] = {"b", "c"};
    words.push_back("a");
    words.push_back("d");
    words.insert(words.begin() + 1, more, more + 2);
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0] + words[1] + words[2] + words[3], "abcd");
}

// Curve keys of every kind in an array over memory it does not own: reserving and assigning copy into the
// array's own memory and label.
TEST(DynamicArray, KeyArraysCopyOutOfExternalMemory)
{
    // The argument only carries the key type; its value is not used.
    auto check = [](auto key)
    {
        using Key = decltype(key);
        Key external[2];
        external[0].time = 1.0f;
        external[1].time = 2.0f;
        DynamicArray<Key> keys(kMemAnimation);
        keys.assign_external(external, 2);
        keys.reserve(5);
        EXPECT_TRUE(keys.owns_data());
        EXPECT_GE(keys.capacity(), 5u);
        EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemAnimation)->Contains(keys.data()));
        EXPECT_EQ(keys[1].time, 2.0f);
        // The source is the outside array, which is no longer the array's storage after the
        // reserve. Assigning replaces the contents, so one key is left.
        keys.assign(external, external + 1);
        EXPECT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0].time, 1.0f);
        DynamicArray<Key> grown;
        grown.assign(external, external + 2);
        // Assigning to an empty array takes exactly the room for the two keys.
        EXPECT_EQ(grown.capacity(), 2u);
    };
    check(Keyframe());
    check(KeyframeVec3());
    check(KeyframeQuat());
}

TEST(DynamicArray, ReserveOfAViewCopiesIntoItsOwnBlockAndLeavesTheViewAlone)
{
    struct Sixteen
    {
        float values[4];
    };
    int ints[3] = {1, 2, 3};
    DynamicArray<int> intView(kMemTexture);
    intView.assign_external(ints, 3);
    intView.reserve(2); // within the capacity: nothing
    EXPECT_EQ(intView.data(), ints);
    // Reserving beyond the capacity of 3 turns the view into an owner with exactly the 8 asked
    // for.
    intView.reserve(8);
    EXPECT_TRUE(intView.owns_data());
    EXPECT_EQ(intView.capacity(), 8u);
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemTexture)->Contains(intView.data()));
    // The array now writes to its own block, so ints keeps its 1.
    intView[0] = 10;
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(std::vector<int>(intView.begin(), intView.end()), (std::vector<int>{10, 2, 3}));

    Sixteen blocks[2] = {{{1, 2, 3, 4}}, {{5, 6, 7, 8}}};
    DynamicArray<Sixteen> blockView;
    blockView.assign_external(blocks, 2);
    blockView.reserve(3);
    EXPECT_NE(blockView.data(), blocks);
    EXPECT_EQ(blockView[1].values[3], 8.0f);
    EXPECT_EQ(blocks[1].values[3], 8.0f);

    // Elements with their own storage are copied: the viewed ones keep theirs.
    std::string names[2] = {std::string(40, 'a'), std::string(40, 'b')};
    {
        DynamicArray<std::string> nameView;
        nameView.assign_external(names, 2);
        nameView.reserve(4);
        EXPECT_TRUE(nameView.owns_data());
        EXPECT_EQ(nameView[1], std::string(40, 'b'));
    }
    // nameView and its copies are gone by now. Had the strings been moved out or their buffers
    // shared, these would be empty or freed.
    EXPECT_EQ(names[0], std::string(40, 'a'));
    EXPECT_EQ(names[1], std::string(40, 'b'));
}

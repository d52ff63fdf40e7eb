// Arrays of structures whose stored form is their memory image are written as one block; every other
// array is written element by element. Each case here is written both ways round: through the writer's
// own array path, and through a holder that stores the same count and then each element by its own
// transfer routine (what the element-by-element path does). The bytes must agree for every type, and
// the block path must be taken exactly where the table says.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"

using namespace serialize_test;

namespace
{
struct Plain16
{
    float x = 0, y = 0, z = 0;
    int32_t id = 0;
    static const char* GetTypeString() { return "Plain16"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(id, "id");
    }
};

// int8 then int32: three padding bytes the stored form leaves out.
struct Padded
{
    int8_t a = 0;
    int32_t b = 0;
    static const char* GetTypeString() { return "Padded"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
};

// Eight bytes without padding, one of them a bool.
struct WithBool
{
    int32_t a = 0;
    bool flag = false;
    uint8_t b = 0;
    uint16_t c = 0;
    static const char* GetTypeString() { return "WithBool"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(flag, "flag");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
    }
};

struct OutOfOrder
{
    float x = 0, y = 0;
    static const char* GetTypeString() { return "OutOfOrder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(y, "y");
        transfer.Transfer(x, "x");
    }
};

// Stores as many bytes as it has, but one field twice and another never.
struct FieldTwice
{
    int32_t a = 0, b = 0, c = 0;
    static const char* GetTypeString() { return "FieldTwice"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(a, "a2");
        transfer.Transfer(c, "c");
    }
};

// A value structure with a version and a meta flag, nested with a plain struct.
struct Vec3
{
    float x = 0, y = 0, z = 0;
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kMetaValueStructure);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

struct Nested
{
    Vec3 position;
    Plain16 particle;
    uint16_t lo = 0, hi = 0;
    static const char* GetTypeString() { return "Nested"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(position, "position");
        transfer.Transfer(particle, "particle");
        transfer.Transfer(lo, "lo");
        transfer.Transfer(hi, "hi");
    }
};

// A nested struct that is not plain makes its holder not plain.
struct NestedPadded
{
    int32_t tag = 0;
    Padded inner;
    static const char* GetTypeString() { return "NestedPadded"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(tag, "tag");
        transfer.Transfer(inner, "inner");
    }
};

struct WithString
{
    int32_t a = 0;
    std::string text;
    static const char* GetTypeString() { return "WithString"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(text, "text");
    }
};

struct WithVector
{
    int32_t a = 0;
    std::vector<int32_t> values;
    static const char* GetTypeString() { return "WithVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(values, "values");
    }
};

// Trivially copyable, but a reference stores two int32 for its one.
struct WithReference
{
    int32_t a = 0;
    TestRef target;
    static const char* GetTypeString() { return "WithReference"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(target, "target");
    }
};

struct CallsAlign
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
    static const char* GetTypeString() { return "CallsAlign"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
        transfer.Align();
    }
};

// The value is stored only when the flag is not zero.
struct SkipsWhenZero
{
    int32_t flag = 0;
    int32_t value = 0;
    static const char* GetTypeString() { return "SkipsWhenZero"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        if (flag != 0)
            transfer.Transfer(value, "value");
    }
};

// The value is stored only when the key is not all ones.
struct SkipsWhenAllOnes
{
    uint32_t key = 0;
    uint32_t value = 0;
    static const char* GetTypeString() { return "SkipsWhenAllOnes"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(key, "key");
        if (key != 0xFFFFFFFFu)
            transfer.Transfer(value, "value");
    }
};

// Leaves `cache` out of copies and out of the build target 9.
struct FlagDependent
{
    int32_t cache = 0;
    int32_t value = 0;
    static const char* GetTypeString() { return "FlagDependent"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if (!transfer.IsInMemoryCopy() && transfer.GetBuildTarget() != 9)
            transfer.Transfer(cache, "cache");
        transfer.Transfer(value, "value");
    }
};

// Refreshes a field before storing it.
struct StampsOnWrite
{
    int32_t stamp = 0;
    int32_t value = 0;
    static const char* GetTypeString() { return "StampsOnWrite"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsWriting())
            stamp = 7;
        transfer.Transfer(stamp, "stamp");
        transfer.Transfer(value, "value");
    }
};

// Writes its bytes through the cache writer itself.
struct WritesDirectly
{
    int32_t a = 0;
    static const char* GetTypeString() { return "WritesDirectly"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsWriting())
            transfer.GetCachedWriter().WriteValue(a);
        else
            transfer.Transfer(a, "a");
    }
};

// A byte before the array, so that the array starts at an odd position; the array itself through the
// writer's array path.
template <class Array> struct Holder
{
    uint8_t lead = 0xAB;
    Array elements;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lead, "lead");
        transfer.Transfer(elements, "elements");
    }
};

// The same stream as the element-by-element path writes: the count, then each element.
template <class Array> struct ElementByElement
{
    const Holder<Array>* source = nullptr;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        uint8_t lead = source->lead;
        transfer.Transfer(lead, "lead");
        int32_t count = static_cast<int32_t>(source->elements.size());
        transfer.Transfer(count, "size");
        for (auto element : source->elements)
            transfer.Transfer(element, "data");
    }
};

template <class Array>
bool TakesBlockPath(const Array& elements, TransferInstructionFlags flags, int32_t buildTarget)
{
    if constexpr (ContiguousStructArray<Array>)
        return !elements.empty() && StoresAsMemoryImage(elements[0], flags, buildTarget);
    else
        return false;
}

struct Outcome
{
    bool block;
    std::vector<uint8_t> written;
    std::vector<uint8_t> expected;
};

template <class Element>
Outcome WriteBothWays(std::vector<Element> elements, TransferInstructionFlags flags = kTransferNone,
                      int32_t buildTarget = kBuildTargetRunningPlatform, uint64_t blockSize = 256)
{
    Holder<std::vector<Element>> holder;
    holder.elements = std::move(elements);
    ElementByElement<std::vector<Element>> reference{&holder};
    auto write = [&](auto& object) {
        VectorCacheWriter cache(blockSize);
        BinaryWriteTransfer transfer;
        transfer.BeginTransfer(cache, flags, buildTarget);
        transfer.TransferRoot(object, "Holder");
        EXPECT_TRUE(transfer.EndTransfer());
        EXPECT_EQ(cache.lockedNow, 0);
        return cache.bytes;
    };
    Outcome outcome;
    outcome.block = TakesBlockPath(holder.elements, flags, buildTarget);
    outcome.written = write(holder);
    outcome.expected = write(reference);
    return outcome;
}

template <class T> std::vector<T> Values(std::initializer_list<T> values)
{
    return values;
}

struct Case
{
    const char* name;
    bool block;
    std::function<Outcome()> run;
};

// Zero elements in the middle and at the end of every array, where a routine that skips fields on zero
// values would store fewer bytes than the element's memory.
const Case kCases[] = {
    {"plain 16-byte struct", true,
     [] {
         return WriteBothWays(Values<Plain16>({{1.5f, -2.f, 3.25f, 7}, {}, {0.f, 1e30f, -0.f, -1}, {}}));
     }},
    {"padding between int8 and int32", false,
     [] {
         // The padding bytes hold garbage the stored form must not carry.
         std::vector<Padded> values(3);
         for (Padded& value : values)
             std::memset(static_cast<void*>(&value), 0x5A, sizeof(value));
         values[0].a = 1;
         values[0].b = 2;
         values[2].a = -3;
         values[2].b = 0;
         return WriteBothWays(values);
     }},
    {"a bool field", false,
     [] {
         return WriteBothWays(Values<WithBool>({{5, true, 6, 7}, {}, {-1, false, 255, 65535}}));
     }},
    {"fields stored out of declaration order", false,
     [] { return WriteBothWays(Values<OutOfOrder>({{1.f, 2.f}, {}, {3.f, -4.f}})); }},
    {"one field stored twice, one never", false,
     [] { return WriteBothWays(Values<FieldTwice>({{1, 2, 3}, {}, {4, 5, 6}})); }},
    {"nested plain structs", true,
     [] {
         Nested a{{1.f, 2.f, 3.f}, {4.f, 5.f, 6.f, 7}, 8, 9};
         return WriteBothWays(Values<Nested>({a, {}, a}));
     }},
    {"nested struct with padding", false,
     [] {
         std::vector<NestedPadded> values(2);
         std::memset(static_cast<void*>(values.data()), 0x77, sizeof(NestedPadded) * values.size());
         values[0].tag = 1;
         values[0].inner = Padded{};
         values[0].inner.a = 2;
         values[0].inner.b = 3;
         return WriteBothWays(values);
     }},
    {"a string member", false, [] { return WriteBothWays(Values<WithString>({{1, "abc"}, {}, {2, "de"}})); }},
    {"a vector member", false,
     [] { return WriteBothWays(Values<WithVector>({{1, {2, 3}}, {}, {4, {}}})); }},
    {"a reference member", false,
     [] { return WriteBothWays(Values<WithReference>({{1, {-12}}, {}, {2, {5}}})); }},
    {"a routine that aligns", false,
     [] { return WriteBothWays(Values<CallsAlign>({{1, 2, 3, 4}, {}, {5, 6, 7, 8}})); }},
    {"a field skipped when a value is zero", false,
     [] { return WriteBothWays(Values<SkipsWhenZero>({{1, 5}, {0, 7}, {2, 9}, {}})); }},
    {"a field skipped when a value is all ones", false,
     [] {
         return WriteBothWays(Values<SkipsWhenAllOnes>({{1, 2}, {0xFFFFFFFFu, 3}, {4, 5}, {}}));
     }},
    {"a field refreshed by the write", false,
     [] { return WriteBothWays(Values<StampsOnWrite>({{1, 2}, {}, {3, 4}})); }},
    {"writes through the cache writer", false,
     [] { return WriteBothWays(Values<WritesDirectly>({{1}, {}, {2}})); }},
    {"flag-dependent, plain flags", true,
     [] { return WriteBothWays(Values<FlagDependent>({{1, 2}, {}, {3, 4}})); }},
    {"flag-dependent, in-memory copy", false,
     [] { return WriteBothWays(Values<FlagDependent>({{1, 2}, {}, {3, 4}}), kTransferInMemoryCopy); }},
    {"flag-dependent, build target 9", false,
     [] { return WriteBothWays(Values<FlagDependent>({{1, 2}, {}, {3, 4}}), kTransferNone, 9); }},
    {"flag-dependent, plain flags again", true,
     [] { return WriteBothWays(Values<FlagDependent>({{5, 6}, {7, 8}})); }},
    {"empty array", false, [] { return WriteBothWays(std::vector<Plain16>{}); }},
    {"one element", true, [] { return WriteBothWays(Values<Plain16>({{1.f, 2.f, 3.f, 4}})); }},
    {"crossing many 20-byte blocks", true,
     [] {
         std::vector<Plain16> values(50);
         for (size_t i = 0; i < values.size(); ++i)
             values[i] = {float(i), -float(i), 0.5f * float(i), int32_t(i * 3)};
         return WriteBothWays(values, kTransferNone, kBuildTargetRunningPlatform, 20);
     }},
    {"crossing many 256-byte blocks", true,
     [] {
         std::vector<Nested> values(1000);
         for (size_t i = 0; i < values.size(); ++i)
             values[i].particle.id = int32_t(i);
         return WriteBothWays(values);
     }},
    {"not plain, crossing 20-byte blocks", false,
     [] {
         std::vector<SkipsWhenZero> values(40);
         for (size_t i = 0; i < values.size(); ++i)
             values[i] = {int32_t(i % 3), int32_t(i)};
         return WriteBothWays(values, kTransferNone, kBuildTargetRunningPlatform, 20);
     }},
};
} // namespace

TEST(StructArrayWrite, BlockPathStoresTheElementPathsBytes)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Outcome outcome = c.run();
        EXPECT_EQ(outcome.block, c.block);
        EXPECT_EQ(outcome.written, outcome.expected);
    }
}

TEST(StructArrayWrite, PlainStructArrayStoresItsMemoryAfterTheCount)
{
    Holder<std::vector<Plain16>> holder;
    holder.elements = {{1.f, 2.f, 3.f, 4}, {-1.f, 0.f, 0.f, -2}};
    std::vector<uint8_t> bytes = WriteToBytes(holder);
    std::vector<uint8_t> expected = {0xAB, 2, 0, 0, 0};
    const uint8_t* memory = reinterpret_cast<const uint8_t*>(holder.elements.data());
    expected.insert(expected.end(), memory, memory + 2 * sizeof(Plain16));
    EXPECT_EQ(bytes, expected);

    Holder<std::vector<Plain16>> copy;
    EXPECT_EQ(ReadFromBytes(copy, bytes), bytes.size());
    ASSERT_EQ(copy.elements.size(), 2u);
    EXPECT_EQ(copy.elements[1].id, -2);
    EXPECT_EQ(copy.elements[0].z, 3.f);
}

TEST(StructArrayWrite, EngineArrayOfPlainStructsTakesTheBlockPath)
{
    Holder<DynamicArray<Plain16>> holder;
    for (int i = 0; i < 40; ++i)
        holder.elements.push_back({float(i), 1.f, 2.f, i});
    ElementByElement<DynamicArray<Plain16>> reference{&holder};
    EXPECT_TRUE(TakesBlockPath(holder.elements, kTransferNone, kBuildTargetRunningPlatform));
    EXPECT_EQ(WriteToBytes(holder, kTransferNone, 64), WriteToBytes(reference, kTransferNone, 64));
}

// The answer is remembered per element type, flags and build target: a writer with other flags probes
// again, and a writer with the first flags again gets the first answer.
TEST(StructArrayWrite, RememberedAnswerFollowsFlagsAndBuildTarget)
{
    struct Run
    {
        TransferInstructionFlags flags;
        int32_t buildTarget;
        bool plain;
    } runs[] = {{kTransferNone, kBuildTargetRunningPlatform, true},
                {kTransferInMemoryCopy, kBuildTargetRunningPlatform, false},
                {kTransferNone, kBuildTargetRunningPlatform, true},
                {kTransferNone, 9, false},
                {kTransferInMemoryCopy, kBuildTargetRunningPlatform, false},
                {kTransferNone, 3, true},
                {kTransferNone, 9, false}};
    FlagDependent element{1, 2};
    VectorCacheWriter cache(256);
    for (const Run& run : runs)
    {
        SCOPED_TRACE(testing::Message() << run.flags << " " << run.buildTarget);
        BinaryWriteTransfer transfer;
        transfer.BeginTransfer(cache, run.flags, run.buildTarget);
        EXPECT_EQ(transfer.WritesAsMemoryImage(element), run.plain);
        EXPECT_TRUE(transfer.EndTransfer());
    }
}

// A stand-in for an array too large to store: only its size is real.
struct HugeArray
{
    using value_type = Plain16;
    Plain16 first;
    size_t size() const { return size_t(INT32_MAX) + 1; }
    void resize(size_t) {}
    Plain16* data() { return &first; }
    Plain16* begin() { return &first; }
    Plain16* end() { return &first + 1; }
};

TEST(StructArrayWrite, CountAboveInt32MaxIsRefusedBeforeAnyElement)
{
    static_assert(ContiguousStructArray<HugeArray>);
    CapturedLog log;
    Holder<HugeArray> holder;
    std::vector<uint8_t> bytes = WriteToBytes(holder);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xAB, 0, 0, 0, 0}));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.Messages()[0].find("Cannot store 2147483648 elements: the stored count is 32-bit."),
              std::string::npos);
}

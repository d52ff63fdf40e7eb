#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/Serialize/TypeTreeWalk.h"
#include "Runtime/Motorig/Core/Clip.h"
#include "Runtime/Motorig/Core/Transfer.h"
#include "Runtime/Motorig/Core/Tests/MotorigTestSupport.h"

namespace
{
using motorig::ClipMuscleConstant;
using motorig::memory::ChainedAllocator;
using motorig_test::PutWord;
using motorig_test::ReadBytes;
using motorig_test::WordAt;
using motorig_test::WriteBytes;

// Offsets of a default constant's stored form.
constexpr size_t kGoalCountAt = 80;
constexpr size_t kLeftHandCountAt = 356;
constexpr size_t kRightHandCountAt = 504;
constexpr size_t kBodyDoFCountAt = 604;
constexpr size_t kClipAt = 1072;
constexpr size_t kIndexCountAt = 1132;
constexpr size_t kFlagsAt = 1676;

ByteArray WriteConstant(ClipMuscleConstant& constant, ChainedAllocator& allocator)
{
    return WriteBytes(&allocator, [&](BinaryWriteTransfer& t) { constant.TransferWrite(t); });
}

// A constant with every array filled and some plain values changed.
ClipMuscleConstant* MakeFilledConstant(ChainedAllocator& allocator)
{
    ClipMuscleConstant* constant = motorig::NewClipMuscleConstant(allocator);
    constant->m_StartTime = 0.25f;
    constant->m_StopTime = 1.5f;
    constant->m_LoopTime = true;
    constant->m_IndexArray[3] = 7;
    constant->m_DeltaPose.m_DoFArray[51] = 0.5f;
    constant->m_DeltaPose.m_GoalArray[2].m_WeightR = 0.75f;
    constant->m_MotionStopX.t = {1.0f, 2.0f, 3.0f, 0.0f};
    motorig::Clip* clip = motorig::NewClip(allocator);
    constant->m_Clip.Set(clip);
    uint32_t* words = static_cast<uint32_t*>(allocator.Allocate(3 * 4, 4));
    words[0] = 11, words[1] = 12, words[2] = 13;
    clip->m_StreamedClip.dataSize = 3;
    clip->m_StreamedClip.data.Set(words);
    clip->m_StreamedClip.curveCount = 2;
    float* samples = static_cast<float*>(allocator.Allocate(4 * 4, 4));
    for (int i = 0; i < 4; ++i)
        samples[i] = float(i) * 0.5f;
    clip->m_DenseClip.m_FrameCount = 2;
    clip->m_DenseClip.m_CurveCount = 2;
    clip->m_DenseClip.m_SampleRate = 30.0f;
    clip->m_DenseClip.m_SampleArraySize = 4;
    clip->m_DenseClip.m_SampleArray.Set(samples);
    motorig::ValueArrayConstant* binding = motorig::NewValueArrayConstant(allocator);
    binding->m_ValueArray.Set(motorig::ConstructValueConstants(allocator, 2, 4));
    binding->m_Count = 2;
    binding->m_ValueArray[1].m_ID = 0xABCD;
    clip->m_Binding.Set(binding);
    motorig::ValueDelta* deltas = static_cast<motorig::ValueDelta*>(allocator.Allocate(8, 4));
    deltas[0] = {0.5f, 1.5f};
    constant->m_ValueArrayDeltaCount = 1;
    constant->m_ValueArrayDelta.Set(deltas);
    return constant;
}
} // namespace

TEST(MuscleClipTransfer, DefaultConstantIs1688BytesWithTheFixedCounts)
{
    ChainedAllocator allocator;
    ClipMuscleConstant* constant = motorig::NewClipMuscleConstant(allocator);
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(constant->m_Clip.IsNull());
    ByteArray bytes = WriteConstant(*constant, allocator);
    ASSERT_EQ(bytes.size(), ClipMuscleConstant::kDefaultStoredSize);
    EXPECT_EQ(WordAt(bytes, kGoalCountAt), 4u);
    EXPECT_EQ(WordAt(bytes, kLeftHandCountAt), 20u);
    EXPECT_EQ(WordAt(bytes, kRightHandCountAt), 20u);
    EXPECT_EQ(WordAt(bytes, kBodyDoFCountAt), 52u);
    EXPECT_EQ(WordAt(bytes, kIndexCountAt), 134u);
    // The empty clip: nine zero values, linked to the constant by the write (with its binding).
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(WordAt(bytes, kClipAt + 4 * i), 0u) << i;
    ASSERT_FALSE(constant->m_Clip.IsNull());
    EXPECT_FALSE(constant->m_Clip->m_Binding.IsNull());
    EXPECT_EQ(WordAt(bytes, kIndexCountAt + 4), 0xFFFFFFFFu);
    EXPECT_EQ(WordAt(bytes, kIndexCountAt + 4 * 134), 0xFFFFFFFFu);
    // The root's rotation w and scale, the stop time, the flags with only m_KeepOriginalPositionY.
    float w = 0.0f, stop = 0.0f;
    std::memcpy(&w, bytes.data() + 28, 4);
    std::memcpy(&stop, bytes.data() + 1112, 4);
    EXPECT_EQ(w, 1.0f);
    EXPECT_EQ(stop, 1.0f);
    const uint8_t expectedFlags[12] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data() + kFlagsAt, expectedFlags, 12), 0);
}

TEST(MuscleClipTransfer, WriteReadWriteGivesTheSameBytes)
{
    ChainedAllocator source;
    ClipMuscleConstant* constant = MakeFilledConstant(source);
    ByteArray bytes = WriteConstant(*constant, source);

    ChainedAllocator target;
    ClipMuscleConstant* read = motorig::NewClipMuscleConstant(target);
    EXPECT_EQ(ReadBytes(bytes, &target, [&](BinaryReadTransfer& t) { read->TransferRead(t); }), bytes.size());
    EXPECT_EQ(read->m_StopTime, 1.5f);
    EXPECT_TRUE(read->m_LoopTime);
    EXPECT_EQ(read->m_IndexArray[3], 7);
    EXPECT_EQ(read->m_IndexArray[4], -1);
    EXPECT_EQ(read->m_DeltaPose.m_GoalArray[2].m_WeightR, 0.75f);
    ASSERT_EQ(read->m_Clip->m_StreamedClip.dataSize, 3u);
    EXPECT_EQ(read->m_Clip->m_StreamedClip.data[2], 13u);
    EXPECT_EQ(read->m_Clip->m_DenseClip.m_SampleArray[3], 1.5f);
    ASSERT_EQ(read->m_Clip->m_Binding->m_Count, 2u);
    EXPECT_EQ(read->m_Clip->m_Binding->m_ValueArray[1].m_ID, 0xABCDu);
    EXPECT_EQ(read->m_Clip->m_Binding->m_ValueArray[0].m_Type, 10u);
    EXPECT_EQ(read->m_ValueArrayDelta[0].m_Stop, 1.5f);
    ByteArray again = WriteConstant(*read, target);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);

    // Reading again reuses the clip and its binding and links fresh arrays.
    motorig::Clip* clip = read->m_Clip.Get();
    motorig::ValueArrayConstant* binding = clip->m_Binding.Get();
    uint32_t* words = clip->m_StreamedClip.data.Get();
    ReadBytes(bytes, &target, [&](BinaryReadTransfer& t) { read->TransferRead(t); });
    EXPECT_EQ(read->m_Clip.Get(), clip);
    EXPECT_EQ(clip->m_Binding.Get(), binding);
    EXPECT_NE(clip->m_StreamedClip.data.Get(), words);
}

TEST(MuscleClipTransfer, ABytewiseCopyToAnotherBlockKeepsEveryLink)
{
    ChainedAllocator source;
    ASSERT_TRUE(source.Reserve(4096));
    uint8_t* start = source.GetCursor();
    ClipMuscleConstant* constant = MakeFilledConstant(source);
    const size_t used = size_t(source.GetCursor() - start);
    ASSERT_EQ(source.GetBlockCount(), 1);

    std::vector<uint8_t> copy(used + 16);
    uint8_t* at = copy.data() + (16 - reinterpret_cast<uintptr_t>(copy.data()) % 16) % 16;
    std::memcpy(at, start, used);
    std::memset(start, 0xCD, used);
    const ClipMuscleConstant* moved = reinterpret_cast<const ClipMuscleConstant*>(at + (reinterpret_cast<uint8_t*>(constant) - start));
    ASSERT_FALSE(moved->m_Clip.IsNull());
    const motorig::Clip* clip = moved->m_Clip.Get();
    EXPECT_GE(reinterpret_cast<const uint8_t*>(clip), at);
    EXPECT_LT(reinterpret_cast<const uint8_t*>(clip), at + used);
    EXPECT_EQ(clip->m_StreamedClip.data[1], 12u);
    EXPECT_EQ(clip->m_DenseClip.m_SampleArray[2], 1.0f);
    EXPECT_EQ(clip->m_Binding->m_ValueArray[1].m_ID, 0xABCDu);
    EXPECT_EQ(moved->m_ValueArrayDelta[0].m_Start, 0.5f);
}

namespace
{
// The stored form of a default constant with the m_IndexArray count (and its values) replaced.
ByteArray WithIndexCount(uint32_t count)
{
    ChainedAllocator allocator;
    ClipMuscleConstant* constant = motorig::NewClipMuscleConstant(allocator);
    ByteArray bytes = WriteConstant(*constant, allocator);
    ByteArray edited;
    for (size_t i = 0; i < kIndexCountAt; ++i)
        edited.push_back(bytes[i]);
    PutWord(edited, count);
    for (uint32_t i = 0; i < count; ++i)
        PutWord(edited, 100 + i);
    for (size_t i = kIndexCountAt + 4 + 134 * 4; i < bytes.size(); ++i)
        edited.push_back(bytes[i]);
    return edited;
}
} // namespace

TEST(MuscleClipTransfer, FixedArrayCountsBelowAndAboveTheCapacity)
{
    struct Case
    {
        uint32_t count;
        int32_t slot0, slot9, slot10, slot133;
    };
    const Case cases[] = {{10, 100, 109, -1, -1}, {134, 100, 109, 110, 233}, {200, 100, 109, 110, 233}};
    for (const Case& c : cases)
    {
        ByteArray bytes = WithIndexCount(c.count);
        ChainedAllocator allocator;
        ClipMuscleConstant* read = motorig::NewClipMuscleConstant(allocator);
        read->m_KeepOriginalPositionY = false;
        EXPECT_EQ(ReadBytes(bytes, &allocator, [&](BinaryReadTransfer& t) { read->TransferRead(t); }),
                  bytes.size())
            << c.count;
        EXPECT_EQ(read->m_IndexArray[0], c.slot0) << c.count;
        EXPECT_EQ(read->m_IndexArray[9], c.slot9) << c.count;
        EXPECT_EQ(read->m_IndexArray[10], c.slot10) << c.count;
        EXPECT_EQ(read->m_IndexArray[133], c.slot133) << c.count;
        // The fields after the array still read: the flags come back as stored.
        EXPECT_TRUE(read->m_KeepOriginalPositionY) << c.count;
        EXPECT_FALSE(read->m_Mirror) << c.count;
    }
}

TEST(MuscleClipTransfer, CountsBeyondTheBytesLeftAreRefusedWithoutAllocating)
{
    ByteArray bytes;
    PutWord(bytes, 0x40000000u); // streamed words: 4 GiB asked of a 12-byte stream
    PutWord(bytes, 1);
    PutWord(bytes, 2);
    ChainedAllocator allocator;
    motorig::Clip clip;
    ScopedLogCapture log;
    ReadBytes(bytes, &allocator, [&](BinaryReadTransfer& t) { clip.TransferRead(t, allocator); });
    EXPECT_EQ(clip.m_StreamedClip.dataSize, 0u);
    EXPECT_TRUE(clip.m_StreamedClip.data.IsNull());
    EXPECT_EQ(clip.m_StreamedClip.curveCount, 0u);
    EXPECT_LE(allocator.GetBlockCount(), 1);
    EXPECT_GT(log.Count(), 0u);
}

TEST(MuscleClipTransfer, ValueConstantsStartAsZeroZeroTenZero)
{
    ChainedAllocator allocator;
    EXPECT_EQ(motorig::ConstructValueConstants(allocator, 0, 4), nullptr);
    motorig::ValueConstant* values = motorig::ConstructValueConstants(allocator, 3, 16);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values) % 16, 0u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(values[i].m_ID, 0u);
        EXPECT_EQ(values[i].m_TypeID, 0u);
        EXPECT_EQ(values[i].m_Type, 10u);
        EXPECT_EQ(values[i].m_Index, 0u);
    }
    ChainedAllocator failing(SIZE_MAX);
    EXPECT_EQ(motorig::ConstructValueConstants(failing, 2, 4), nullptr);

    uint32_t count = 5;
    motorig::OffsetPtr<motorig::ValueConstant> link;
    ASSERT_TRUE(motorig::AllocateOffsetPtrArray(count, link, allocator, false, 2));
    EXPECT_EQ(link[1].m_Type, 10u);
    ASSERT_TRUE(motorig::AllocateOffsetPtrArray(count, link, allocator, true, 2));
    EXPECT_EQ(link[1].m_Type, 0u);
    ASSERT_TRUE(motorig::AllocateOffsetPtrArray(count, link, allocator, false, 0));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(link.IsNull());
}

TEST(MuscleClipTransfer, APendingResourceImageConsumesThePairAndLeavesTheArray)
{
    ByteArray bytes;
    PutWord(bytes, 3);   // count
    PutWord(bytes, 64);  // offset into the image
    PutWord(bytes, 77);  // the next field
    ChainedAllocator allocator;
    uint32_t count = 0;
    motorig::OffsetPtr<uint32_t> link;
    uint32_t next = 0;
    ScopedLogCapture log;
    EXPECT_EQ(ReadBytes(bytes, &allocator,
                        [&](BinaryReadTransfer& t) {
                            t.RequestResourceImage(nullptr);
                            motorig::TransferReadOffsetPtrArray(t, count, link, allocator, false);
                            EXPECT_FALSE(t.GetCachedReader().HasPendingResourceImage());
                            t.Transfer(next, "next");
                        }),
              12u);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(link.IsNull());
    EXPECT_EQ(next, 77u);
    EXPECT_EQ(allocator.GetBlockCount(), 0);
}

TEST(MuscleClipTransfer, ATruncatedStreamReadsZerosWithoutACrash)
{
    ChainedAllocator source;
    ClipMuscleConstant* constant = MakeFilledConstant(source);
    ByteArray bytes = WriteConstant(*constant, source);
    ScopedLogCapture log;
    for (size_t cut : {size_t(0), size_t(3), size_t(900), size_t(1090), bytes.size() - 3})
    {
        ByteArray shortened;
        for (size_t i = 0; i < cut; ++i)
            shortened.push_back(bytes[i]);
        ChainedAllocator allocator;
        ClipMuscleConstant* read = motorig::NewClipMuscleConstant(allocator);
        ReadBytes(shortened, &allocator, [&](BinaryReadTransfer& t) { read->TransferRead(t); });
        EXPECT_FALSE(read->m_Clip.IsNull()) << cut;
    }
}

TEST(MuscleClipTransfer, TheTypeTreeDescribesEveryWrittenByte)
{
    // A fresh constant (empty links, described by default records) and a filled one.
    for (bool filled : {false, true})
    {
        ChainedAllocator allocator;
        ClipMuscleConstant* constant =
            filled ? MakeFilledConstant(allocator) : motorig::NewClipMuscleConstant(allocator);
        TypeTreeNode root;
        TypeTreeBuildTransfer builder(root, kTransferNone);
        motorig::TransferTypeTreeField(builder, *constant, "Base");
        ByteArray bytes = WriteConstant(*constant, allocator);
        std::string failedAt;
        size_t endedAt = 0;
        EXPECT_TRUE(serializetest::TypeTreeCoversBytes(root, bytes.data(), bytes.size(), failedAt, endedAt))
            << filled << " at " << failedAt << ", ended at " << endedAt << " of " << bytes.size();
        EXPECT_EQ(root.m_Version, 2);
    }
}

TEST(MuscleClipTransfer, TypeTreeNodesOfTheStoredRecords)
{
    ChainedAllocator allocator;
    ClipMuscleConstant* constant = motorig::NewClipMuscleConstant(allocator);
    TypeTreeNode root;
    TypeTreeBuildTransfer builder(root, kTransferNone);
    motorig::TransferTypeTreeField(builder, *constant, "Base");
    struct Row
    {
        const char* path;
        const char* type;
        int byteSize;
    };
    const Row rows[] = {
        {"m_DeltaPose", "HumanPose", -1},
        {"m_DeltaPose.m_RootX.q.w", "float", 4},
        {"m_DeltaPose.m_LookAtWeight", "float4", 16},
        {"m_DeltaPose.m_GoalArray", "staticvector", -1},
        {"m_DeltaPose.m_GoalArray.Array.size", "int", 4},
        {"m_DeltaPose.m_GoalArray.Array.data", "HumanGoal", 56},
        {"m_DeltaPose.m_LeftHandPose.m_DoFArray.Array.data", "float", 4},
        {"m_DeltaPose.m_RightHandPose.m_Grab", "float", 4},
        {"m_DeltaPose.m_DoFArray", "staticvector", -1},
        {"m_MotionStopX", "xform", 48},
        {"m_AverageSpeed", "float4", 16},
        {"m_Clip", "OffsetPtr", -1},
        {"m_Clip.data", "Clip", -1},
        {"m_Clip.data.m_StreamedClip.data", "vector", -1},
        {"m_Clip.data.m_StreamedClip.data.Array.data", "unsigned int", 4},
        {"m_Clip.data.m_StreamedClip.curveCount", "unsigned int", 4},
        {"m_Clip.data.m_DenseClip.m_FrameCount", "int", 4},
        {"m_Clip.data.m_DenseClip.m_SampleArray.Array.data", "float", 4},
        {"m_Clip.data.m_ConstantClip.data", "vector", -1},
        {"m_Clip.data.m_Binding", "OffsetPtr", -1},
        {"m_Clip.data.m_Binding.data", "ValueArrayConstant", -1},
        {"m_Clip.data.m_Binding.data.m_ValueArray.Array.data", "ValueConstant", 16},
        {"m_AverageAngularSpeed", "float", 4},
        {"m_IndexArray", "staticvector", -1},
        {"m_IndexArray.Array.data", "int", 4},
        {"m_ValueArrayDelta.Array.data", "ValueDelta", 8},
        {"m_Mirror", "bool", 1},
        {"m_HeightFromFeet", "bool", 1},
    };
    for (const Row& row : rows)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, row.path);
        ASSERT_NE(node, nullptr) << row.path;
        EXPECT_STREQ(node->m_Type.c_str(), row.type) << row.path;
        EXPECT_EQ(node->m_ByteSize, row.byteSize) << row.path;
    }
    // The ten flags close the record and the stream is padded after the last.
    ASSERT_EQ(root.m_Children.size(), 26u);
    EXPECT_STREQ(root.m_Children.back().m_Name.c_str(), "m_HeightFromFeet");
    EXPECT_NE(root.m_Children.back().m_MetaFlag & kMetaAlignBytes, 0u);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Mirror")->m_MetaFlag & kMetaAlignBytes, 0u);
    // Describing the constant creates nothing in it.
    EXPECT_TRUE(constant->m_Clip.IsNull());
}

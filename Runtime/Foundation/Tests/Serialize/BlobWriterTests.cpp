/*
 * Drives BlobWriter through small hand-laid-out blocks and checks the exact bytes, cursor
 * positions and output sizes that result. Push opens a zeroed block at the end of the output,
 * fields and offset pointers fill it at the cursor, and Pop returns to the enclosing block. An
 * offset pointer stores the distance from its own position to its target, so the expected values
 * are worked out from byte positions in the output.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Runtime/Foundation/Serialize/BlobWriter.h"

namespace
{
std::vector<uint8_t> Bytes(const ByteArray& array)
{
    return std::vector<uint8_t>(array.begin(), array.end());
}

// Writes a structure {int32 count; OffsetPtr<int32> values} with its array, as the skeletal-animation
// runtime would.
void WriteArrayStruct(BlobWriter& writer, const std::vector<int32_t>& values)
{
    // The count takes four bytes and, with 4-byte offsets, so does the pointer, so each structure
    // fills 8 bytes of the block the caller has already pushed.
    int32_t count = static_cast<int32_t>(values.size());
    writer.WriteField(&count, 4);
    BlobWriter::ShareRecord record;
    writer.TransferOffsetPtr(!values.empty(), &record, 4);
    // An empty array gets a null pointer and no block, so there is nothing to pop or share.
    if (values.empty())
        return;
    writer.Push(values.size() * 4, values.data(), 4);
    for (int32_t v : values)
        writer.WriteField(&v, 4);
    writer.Pop();
    // Sharing comes after Pop, when the array is completely written and can be compared with
    // earlier bytes; the record from TransferOffsetPtr ties it to its pointer.
    writer.ShareIdenticalBlock(record, 4);
}
} // namespace

TEST(BlobWriter, PushAlignsTheBlockAndZeroFillsTheGap)
{
    ByteArray output;
    output.resize(20, 0xEE);
    BlobWriter writer(output, kTransferNone, 9);
    int32_t source[3] = {};
    writer.Push(12, source, 16);
    // The old end, 20, rounds up to 32 for 16-byte alignment, and 12 more bytes give 44.
    EXPECT_EQ(output.size(), 44u);
    EXPECT_EQ(writer.GetCursorPosition(), 32u);
    EXPECT_EQ(std::vector<uint8_t>(output.begin() + 20, output.end()), std::vector<uint8_t>(24, 0));
    EXPECT_FALSE(writer.GetPushNext());
}

TEST(BlobWriter, NullPointerWritesZeroAndKeepsTheCurrentBlock)
{
    ByteArray output;
    BlobWriter writer(output, kTransferNone, 9);
    writer.Push(8, nullptr, 4);
    // Push has already zeroed the block, so a nonzero byte is planted to prove that the null
    // pointer is really written.
    output[0] = 0xEE;
    BlobWriter::ShareRecord record;
    writer.TransferOffsetPtr(false, &record, 4);
    EXPECT_FALSE(writer.GetPushNext());
    EXPECT_EQ(record.pointerPosition, BlobWriter::kNullRecord);
    EXPECT_EQ(record.targetPosition, BlobWriter::kNullRecord);
    EXPECT_EQ(record.oldSize, BlobWriter::kNullRecord);
    EXPECT_EQ(Bytes(output), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(writer.GetCursorPosition(), 4u);
}

TEST(BlobWriter, SwappedFourByteOffsetsAreBigEndian)
{
    ByteArray output;
    BlobWriter writer(output, kTransferSwapEndianness, 9);
    EXPECT_FALSE(writer.Has64BitOffsets());
    writer.Push(8, nullptr, 4);
    writer.TransferOffsetPtr(true, nullptr, 4); // pointer at 0, pointee at 8
    EXPECT_TRUE(writer.GetPushNext());
    // The extra parentheses keep the commas in the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(std::vector<uint8_t>(output.begin(), output.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 8}));
    int16_t field = 0x0102;
    writer.WriteField(&field, 2);
    EXPECT_EQ(output[4], 1);
    EXPECT_EQ(output[5], 2);
}

TEST(BlobWriter, WideOffsetTargets)
{
    for (int32_t target = -4; target <= 40; ++target)
    {
        const bool wide = target == -2 || target == 19 || target == 22 || target == 24 || target == 25;
        EXPECT_EQ(BlobWriterUsesWideOffsets(target), wide) << target;
    }
    EXPECT_FALSE(BlobWriterUsesWideOffsets(INT32_MIN));
    EXPECT_FALSE(BlobWriterUsesWideOffsets(INT32_MAX));
}

TEST(BlobWriter, OffsetSizesFollowTheBuildTarget)
{
    for (int32_t target : {-2, 19, 22, 24, 25, 9, 13})
    {
        ByteArray output;
        BlobWriter writer(output, kTransferNone, target);
        bool wide = target == -2 || target == 19 || target == 22 || target == 24 || target == 25;
        EXPECT_EQ(writer.Has64BitOffsets(), wide) << target;
        // 32 bytes hold two pointers at the largest field size tested, 16 bytes.
        writer.Push(32, nullptr, 8);
        writer.TransferOffsetPtr(false, nullptr, 8);
        writer.TransferOffsetPtr(false, nullptr, 8);
        // On the running platform each offset-pointer field takes 16 bytes.
        EXPECT_EQ(writer.GetCursorPosition(), target == -2 ? 32u : (wide ? 16u : 8u)) << target;
    }
}

TEST(BlobWriter, IdenticalArraysAreSharedWhenAsked)
{
    for (bool share : {false, true})
    {
        ByteArray output;
        BlobWriter writer(output, kTransferNone, 9);
        writer.SetShareIdenticalBlocks(share);
        writer.Push(16, nullptr, 4); // two array structures
        WriteArrayStruct(writer, {1, 2, 3, 4});
        WriteArrayStruct(writer, {1, 2, 3, 4});
        writer.Pop();
        // The structures start at 0 and 8, so the second pointer sits at 12. Its array is first
        // written at 32, giving offset 20; sharing changes that to 4 and cuts the output back to
        // 32 bytes.
        int32_t second = 0;
        std::memcpy(&second, output.data() + 12, 4);
        if (share)
        {
            EXPECT_EQ(output.size(), 32u);
            EXPECT_EQ(12 + second, 16); // the second pointer designates the first copy
        }
        else
        {
            EXPECT_EQ(output.size(), 48u);
            EXPECT_EQ(12 + second, 32);
        }
    }
}

TEST(BlobWriter, SharingNeverPointsIntoTheDroppedCopy)
{
    // The old output ends in four 0xAA bytes; a new 8-byte block of 0xAA would match the run that
    // starts there and continues into the new block itself.
    ByteArray output;
    BlobWriter writer(output, kTransferNone, 9);
    writer.SetShareIdenticalBlocks(true);
    writer.Push(8, nullptr, 4);
    uint32_t marker = 0xAAAAAAAA;
    BlobWriter::ShareRecord record;
    writer.TransferOffsetPtr(true, &record, 4);
    writer.WriteField(&marker, 4);
    writer.Push(8, nullptr, 4);
    writer.WriteField(&marker, 4);
    writer.WriteField(&marker, 4);
    writer.Pop();
    writer.ShareIdenticalBlock(record, 4);
    // Bytes 4 to 12 would match, but dropping the new block would end the output at 8, inside that
    // match. The block therefore stays at 8 and the size at 16.
    EXPECT_EQ(output.size(), 16u);
    int32_t offset = 0;
    std::memcpy(&offset, output.data(), 4);
    EXPECT_EQ(offset, 8);
}

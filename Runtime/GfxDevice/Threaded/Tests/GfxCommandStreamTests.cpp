/*
 * Pins down the layout of the graphics command stream: the table that describes each command, the
 * bytes the writers produce, and the way data blocks are read back. A command is a 4-byte code,
 * then its items at their own alignments, then an optional data block, either inline or in bulk
 * form depending on its length and the ring size. The golden test builds the expected bytes next
 * to the real ones, so a change to a code, size or alignment it covers shows as a difference. The
 * fence test stands apart and checks a wrapping comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"

TEST(GfxCommandStream, TheTableHasOneRowPerCodeAndTheListedHoles)
{
    // 26 of the 163 codes are holes. A hole still has a row with its code, but carries the
    // unassigned flag and no name.
    const std::set<int32_t> unassigned = {10002, 10007, 10096, 10098, 10106, 10109, 10110, 10111, 10112,
                                          10120, 10121, 10122, 10123, 10124, 10125, 10128, 10129, 10130,
                                          10131, 10132, 10133, 10134, 10135, 10136, 10156, 10161};
    for (int32_t code = 10001; code <= 10163; ++code)
    {
        const GfxCommandDesc* desc = GetGfxCommandDesc(code);
        ASSERT_NE(desc, nullptr) << code;
        EXPECT_EQ(desc->code, code);
        const bool hole = (desc->flags & kGfxCmdFlagUnassigned) != 0;
        EXPECT_EQ(hole, unassigned.count(code) == 1) << code;
        EXPECT_EQ(desc->name == nullptr, hole) << code;
        for (int i = 0; i < desc->itemCount; ++i)
        {
            const GfxCommandItem& item = desc->items[i];
            EXPECT_TRUE(item.alignment == 1 || item.alignment == 4 || item.alignment == 8) << code;
            // A C++ object's size is a multiple of its alignment, so an item that breaks this
            // cannot match the type it describes.
            EXPECT_EQ(item.size % item.alignment, 0) << code << " item " << i;
        }
    }
    EXPECT_EQ(GetGfxCommandDesc(10000), nullptr);
    EXPECT_EQ(GetGfxCommandDesc(10164), nullptr);
    EXPECT_EQ(GfxCommandInfo(10076).flags & kGfxCmdFlagNoWriter, kGfxCmdFlagNoWriter)
        << "handled by the reader, written by no client operation";
}

TEST(GfxCommandStream, FixedPayloadSizesAndAlignments)
{
    struct Case
    {
        int32_t code;
        int item;
        uint16_t size;
        uint16_t alignment;
    };
    // Columns are code, item index, size and alignment. The sizes are spelled out rather than
    // taken with sizeof, so a table row whose payload changes size fails here.
    const Case cases[] = {
        {10004, 0, 28, 4}, {10031, 0, 32, 8}, {10032, 0, 32, 8},  {10033, 0, 80, 4}, {10037, 0, 120, 8},
        {10049, 0, 44, 4}, {10052, 0, 72, 8}, {10053, 0, 184, 8}, {10054, 0, 96, 8}, {10057, 1, 40, 8},
        {10061, 0, 56, 8}, {10066, 0, 48, 8}, {10086, 0, 32, 8},  {10087, 0, 40, 8}, {10102, 0, 72, 8},
        {10103, 0, 72, 8}, {10023, 0, 68, 4}, {10044, 0, 32, 4},  {10042, 1, 64, 4}, {10158, 2, 1, 1},
        {10075, 0, 8, 4},  {10051, 0, 80, 8}, {10050, 0, 32, 8},  {10071, 0, 40, 8}, {10012, 1, 4, 4},
    };
    for (const Case& c : cases)
    {
        const GfxCommandItem& item = GfxCommandInfo(c.code).items[c.item];
        EXPECT_EQ(item.size, c.size) << c.code;
        EXPECT_EQ(item.alignment, c.alignment) << c.code;
    }
    // The data-block rule and the reply points of a few commands.
    EXPECT_EQ(GfxCommandInfo(10066).data, kGfxCmdDataBuffer);
    EXPECT_EQ(GfxCommandInfo(10103).data, kGfxCmdDataAlwaysBulk);
    EXPECT_EQ(GfxCommandInfo(10116).data, kGfxCmdDataAlwaysBulk);
    EXPECT_EQ(GfxCommandInfo(10036).flags & (kGfxCmdFlagSubmit | kGfxCmdFlagReply | kGfxCmdFlagMainRingOnly),
              kGfxCmdFlagSubmit | kGfxCmdFlagReply | kGfxCmdFlagMainRingOnly);
    EXPECT_EQ(GfxCommandInfo(10017).flags & kGfxCmdFlagSubmit, 0);
}

namespace
{
// The expected image: -1 marks a gap whose bytes are never read.
struct Image
{
    // int rather than uint8_t, so that -1 stays distinct from each byte value 0 to 255.
    std::vector<int> bytes;
    void Put(size_t offset, const void* data, size_t size)
    {
        // Grows only, filling with -1 whatever the new end skips: after a value that ends at 92, a
        // Put at offset 96 leaves bytes 92 to 95 as a gap.
        if (bytes.size() < offset + size)
            bytes.resize(offset + size, -1);
        for (size_t i = 0; i < size; ++i)
            bytes[offset + i] = static_cast<const uint8_t*>(data)[i];
    }
    template <class T> void PutValue(size_t offset, const T& value) { Put(offset, &value, sizeof(T)); }
};

float Identity(int i)
{
    // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix.
    return i % 5 == 0 ? 1.0f : 0.0f;
}
} // namespace

// Offsets are worked out by hand: a code goes to the next multiple of 4, an item to the next
// multiple of its own alignment. The first command takes 4 + 64 = 68 bytes, which is where the
// second code goes. A change in one command's length moves the offsets after it.
TEST(GfxCommandStream, GoldenByteImageOfARecordedSequence)
{
    CommandRingBuffer q;
    q.Create(CommandRingBuffer::kModeGrowable, 4096);
    Image want;

    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = Identity(i) * 2.0f;
    WriteGfxCommandCode(q, kGfxCmdSetWorldMatrix);
    WriteGfxCommandItem<kGfxCmdSetWorldMatrix, 0>(q, matrix);
    want.PutValue(0, int32_t(10017));
    want.Put(4, matrix, 64);

    const GfxRect viewport{1, 2, 300, 200};
    WriteGfxCommandCode(q, kGfxCmdSetViewport);
    WriteGfxCommandItem<kGfxCmdSetViewport, 0>(q, viewport); // a 16-byte item after a 4-byte code
    want.PutValue(68, int32_t(10025));
    want.PutValue(72, viewport);

    const GfxCmdSetShaders shaders{};          // all six parameter byte counts 0
    WriteGfxCommandCode(q, kGfxCmdSetShaders); // code at 88: a 4-byte gap before the 8-aligned item
    WriteGfxCommandItem<kGfxCmdSetShaders, 0>(q, shaders);
    want.PutValue(88, int32_t(10037));
    want.PutValue(96, shaders);
    // 4 bytes of code, 4 of gap and 120 of item.
    EXPECT_EQ(q.GetCurrentSize(), 88u + 128u);

    WriteGfxCommandCode(q, kGfxCmdInvalidateState);
    want.PutValue(216, int32_t(10001));
    WriteGfxCommandCode(q, kGfxCmdSetShaders); // code at 220: no gap
    WriteGfxCommandItem<kGfxCmdSetShaders, 0>(q, shaders);
    want.PutValue(220, int32_t(10037));
    want.PutValue(224, shaders);
    EXPECT_EQ(q.GetCurrentSize(), 220u + 124u);

    const GfxCmdPresentFrame present{1, 0, {0, 0}, 7};
    WriteGfxCommandCode(q, kGfxCmdPresentFrame);
    WriteGfxCommandItem<kGfxCmdPresentFrame, 0>(q, present);
    want.PutValue(344, int32_t(10075));
    want.PutValue(348, present);
    const GfxCmdPresentFrame presentRect{0, 1, {0, 0}, 8};
    GfxPresentRect rect{};
    rect.sourceRect[2] = 640;
    rect.flags = 3;
    WriteGfxCommandCode(q, kGfxCmdPresentFrame);
    WriteGfxCommandItem<kGfxCmdPresentFrame, 0>(q, presentRect);
    // The rectangle follows the 8-byte item with alignment 4: 4 + 8 + 40 = 52 bytes, against 12
    // for the frame without one.
    q.WriteValue(rect, 4);
    want.PutValue(356, int32_t(10075));
    want.PutValue(360, presentRect);
    want.PutValue(368, rect);
    EXPECT_EQ(q.GetCurrentSize(), 344u + 12u + 52u);

    const GfxCmdSetTextureName name{0x12345678, 3, 0};
    WriteGfxCommandCode(q, kGfxCmdSetTextureName);
    WriteGfxCommandItem<kGfxCmdSetTextureName, 0>(q, name);
    std::memcpy(q.ClaimWrite(3, 1), "ab", 3); // unaligned name
    want.PutValue(408, int32_t(10034));
    want.PutValue(416, name);
    want.Put(432, "ab", 3);
    WriteGfxCommandCode(q, kGfxCmdSetSRGBWrite); // rounded up to 436
    WriteGfxCommandItem<kGfxCmdSetSRGBWrite, 0>(q, int32_t(1));
    want.PutValue(436, int32_t(10016));
    want.PutValue(440, int32_t(1));

    // These addresses go into the stream as 8-byte values; nothing in this test dereferences them.
    void* skin = reinterpret_cast<void*>(uintptr_t(0x1000));
    void* cell = reinterpret_cast<void*>(uintptr_t(0x2000));
    WriteGfxCommandCode(q, kGfxCmdSkinOnGPU);
    WriteGfxCommandItem<kGfxCmdSkinOnGPU, 0>(q, skin);
    WriteGfxCommandItem<kGfxCmdSkinOnGPU, 1>(q, cell);
    WriteGfxCommandItem<kGfxCmdSkinOnGPU, 2>(q, uint8_t(1));
    want.PutValue(444, int32_t(10158));
    want.PutValue(448, skin);
    want.PutValue(456, cell);
    want.PutValue(464, uint8_t(1));

    // Uploads of exactly half the ring (inline) and one byte more (bulk).
    std::vector<uint8_t> pixels(2049);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 13);
    GfxCmdUploadTexture2D upload{};
    upload.texture = 5;
    // Half of 4096 is 2048: this block is written inline right after its item, with no length
    // word, so a reader has to know the length already.
    upload.dataSize = 2048;
    WriteGfxCommandCode(q, kGfxCmdUploadTexture2D);
    WriteGfxCommandItem<kGfxCmdUploadTexture2D, 0>(q, upload);
    EXPECT_TRUE(WriteGfxCommandData(q, pixels.data(), 2048, false));
    want.PutValue(468, int32_t(10066));
    want.PutValue(472, upload);
    want.Put(520, pixels.data(), 2048);
    // One byte more switches to bulk form: a length word at 2624, 2049 bytes from 2628 to 4676, 3
    // bytes of padding, then the marker at 4680.
    upload.dataSize = 2049;
    WriteGfxCommandCode(q, kGfxCmdUploadTexture2D);
    WriteGfxCommandItem<kGfxCmdUploadTexture2D, 0>(q, upload);
    EXPECT_TRUE(WriteGfxCommandData(q, pixels.data(), 2049, false));
    want.PutValue(2568, int32_t(10066));
    want.PutValue(2576, upload);
    want.PutValue(2624, uint32_t(2049)); // length word
    want.Put(2628, pixels.data(), 2049);
    want.Put(2628 + 2049, "\0\0\0", 3);  // padding to 4
    want.PutValue(4680, uint32_t(1234)); // marker
    EXPECT_EQ(q.GetBufferSize(), 4096u + 8192u) << "the bulk chunk grew the recording ring";

    GfxCmdVBODraw draw{};
    draw.vboCell = cell;
    draw.indexCount = 36;
    draw.topology = 0;
    WriteGfxCommandCode(q, kGfxCmdVBODraw);
    WriteGfxCommandItem<kGfxCmdVBODraw, 0>(q, draw);
    want.PutValue(4684, int32_t(10102));
    want.PutValue(4688, draw);

    WriteGfxCommandCode(q, kGfxCmdSetBlendState);
    WriteGfxCommandItem<kGfxCmdSetBlendState, 0>(q, skin);
    WriteGfxCommandItem<kGfxCmdSetBlendState, 1>(q, 0.5f);
    want.PutValue(4760, int32_t(10012));
    want.PutValue(4768, skin);
    want.PutValue(4776, 0.5f);

    WriteGfxCommandCode(q, kGfxCmdInsertCPUFence);
    want.PutValue(4780, int32_t(10078));

    WriteGfxCommandCode(q, kGfxCmdVBOUpdateIndexData); // no index data: an empty inline block
    WriteGfxCommandItem<kGfxCmdVBOUpdateIndexData, 0>(q, cell);
    WriteGfxCommandItem<kGfxCmdVBOUpdateIndexData, 1>(q, int32_t(0));
    WriteGfxCommandItem<kGfxCmdVBOUpdateIndexData, 2>(q, int32_t(0));
    // Zero bytes with a null pointer are accepted and add nothing, so the image ends at 4804 + 4 =
    // 4808.
    EXPECT_TRUE(WriteGfxCommandData(q, nullptr, 0, false));
    want.PutValue(4784, int32_t(10101));
    want.PutValue(4792, cell);
    want.PutValue(4800, int32_t(0));
    want.PutValue(4804, int32_t(0));

    // Sizes must agree first, since the loop indexes the ring's buffer up to the end of the
    // expected image.
    ASSERT_EQ(q.GetCurrentSize(), want.bytes.size());
    for (size_t i = 0; i < want.bytes.size(); ++i)
    {
        if (want.bytes[i] >= 0)
        {
            ASSERT_EQ(q.GetBuffer()[i], want.bytes[i]) << "byte " << i;
        }
    }
}

TEST(GfxCommandStream, DataBlocksReadBackInTheFormTheWriterChose)
{
    CommandRingBuffer q;
    q.Create(CommandRingBuffer::kModeThreaded, 16384);
    std::vector<uint8_t> data(8193);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 31 + 1);
    // Half of 16384 is 8192, so 8192 is the longest inline block and 8193 the shortest bulk one.
    const uint32_t lengths[] = {0, 3, 8192, 8193};
    for (uint32_t length : lengths)
    {
        WriteGfxCommandCode(q, kGfxCmdUploadTexture2D);
        ASSERT_TRUE(WriteGfxCommandData(q, data.data(), length, false)) << length;
        ASSERT_EQ(ReadGfxCommandCode(q), kGfxCmdUploadTexture2D);
        // One byte larger than needed, so that data() points to real storage for length 0 as well.
        std::vector<uint8_t> scratch(length + 1);
        const uint8_t* got = ReadGfxCommandData(q, length, false, scratch.data());
        ASSERT_NE(got, nullptr) << length;
        EXPECT_EQ(got == scratch.data(), length > 8192) << "bulk is copied out, inline is used in place";
        EXPECT_EQ(std::memcmp(got, data.data(), length), 0) << length;
        // Released after the comparison, because an inline block is still in the ring and got
        // points into it.
        q.ReleaseReadData();
    }
    // While recording every block is inline, whatever its length.
    CommandRingBuffer rec;
    rec.Create(CommandRingBuffer::kModeGrowable, 0);
    ASSERT_TRUE(WriteGfxCommandData(rec, data.data(), 8193, true));
    // 8193 rounded up to a multiple of 4, with no length word.
    EXPECT_EQ(rec.GetCurrentSize(), 8196u);
    CommandRingBuffer replay;
    replay.InitFixed(rec.GetBuffer(), rec.GetCurrentSize());
    const uint8_t* got = ReadGfxCommandData(replay, 8193, true, nullptr);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::memcmp(got, data.data(), 8193), 0);
}

TEST(GfxCommandStream, FencesCompareByTheirSignedDistance)
{
    struct Case
    {
        uint32_t fence;
        uint32_t last;
        bool handedOut;
    };
    // The results follow fence minus last, wrapped to 32 bits and read as signed; 0 or below means
    // handed out. 0xFFFFFFFF - 2 gives -3, so true; 2 - 0xFFFFFFFF gives 3, so false. At 2^31 back
    // the distance is the smallest int32, still negative; one step further it wraps to 0x7FFFFFFF.
    const Case cases[] = {
        {5, 5, true},                 // the last one
        {4, 5, true},                 // an older one
        {6, 5, false},                // from the future: reported, never waited for
        {0xFFFFFFFFu, 2, true},       // handed out just before the counter wrapped
        {2, 0xFFFFFFFFu, false},      // from the future across the wrap
        {5u - 0x80000000u, 5, true},  // 2^31 back: still behind
        {5u - 0x80000001u, 5, false}, // more than 2^31 back reads as ahead: too old to tell from the future
    };
    for (const Case& c : cases)
        EXPECT_EQ(GfxCPUFenceHandedOut(c.fence, c.last), c.handedOut) << c.fence << " after " << c.last;
}

/*
 * Checks that vertex data is described by a record and copied into a buffered VBO's own block,
 * with stream offsets, strides and sizes worked out anew for the streams that are taken. The tests
 * fill a VertexData with a byte pattern, buffer it through a VBO that cannot draw, then compare
 * the block with the source bytes. Stream modes must be set before BufferMappableStreams, since
 * they decide which streams it copies. Mapping and channel queries are then answered from the
 * resulting block.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/VertexDataBuffering.h"

namespace
{
// A buffered VBO with nothing to draw with: the CPU copy alone.
class CopyOnlyVBO : public BufferedVBO
{
public:
    void UpdateVertexData(const VertexBufferData& data) override { BufferAllStreams(data); }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const VertexChannelBindings&, uint32_t, uint32_t, int, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const VertexChannelBindings&, const uint16_t*, uint32_t, int, uint32_t, uint32_t,
                           uint32_t) override
    {
    }
    bool IsVertexBufferLost() const override { return false; }
    int32_t GetRuntimeMemorySize() const override { return 0; }
};

constexpr uint32_t kPositionNormal = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal);
constexpr uint32_t kUV0 = 1u << kVertexChannelUV0;

// Ten vertices of full-precision position and normal in stream 0 (stride 24) and UV0 in stream 1 (stride
// 8), every byte numbered.
void MakeTwoStreams(VertexData& vertices, uint32_t vertexCount = 10)
{
    const VertexStreamsLayout streams = {{kPositionNormal, kUV0, 0, 0}};
    vertices.Resize(vertexCount, kPositionNormal | kUV0, streams, GetStandardChannelsLayout(0));
    // Multiplying by 7 modulo 256 gives 256 different values in a row, so a copy from a wrong
    // offset is noticed. Byte 0 is 1, while byte 240, where stream 1 starts for ten vertices, is
    // 145.
    for (uint32_t i = 0; i < vertices.GetDataSize(); ++i)
        vertices.GetDataPtr()[i] = uint8_t(i * 7 + 1);
}

TEST(VertexDataBuffering, TheRecordPointsIntoTheVertexData)
{
    VertexData vertices;
    MakeTwoStreams(vertices);
    const VertexBufferData record = DescribeVertexData(vertices);
    EXPECT_EQ(record.data, vertices.GetDataPtr());
    EXPECT_EQ(record.dataSize, vertices.GetDataSize());
    EXPECT_EQ(record.vertexCount, 10u);
    EXPECT_EQ(std::memcmp(record.channels, vertices.GetChannels(), sizeof(record.channels)), 0);
    EXPECT_EQ(std::memcmp(record.streams, vertices.GetStreams(), sizeof(record.streams)), 0);
    // Ten vertices of 24 bytes end at 240, already a multiple of 16, so no padding precedes stream
    // 1.
    EXPECT_EQ(record.streams[1].offset, 240u);

    VertexData empty;
    const VertexBufferData none = DescribeVertexData(empty);
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(none.vertexCount, 0u);
}

TEST(VertexDataBuffering, TenVerticesInTwoStreams)
{
    VertexData vertices;
    MakeTwoStreams(vertices);
    CopyOnlyVBO vbo;
    BufferAllStreams(vbo, vertices);
    EXPECT_EQ(vbo.GetBufferedStream(0).offset, 0u);
    EXPECT_EQ(vbo.GetBufferedStream(0).stride, 24u);
    EXPECT_EQ(vbo.GetBufferedStream(1).offset, 240u);
    EXPECT_EQ(vbo.GetBufferedStream(1).stride, 8u);
    EXPECT_EQ(vbo.GetUsedSize(), 320u);
    // The block is 16 bytes larger than the used size: 240 + 80 = 320, and 336 in all. The same
    // margin gives 384 for 368 and 16 for 0 in later checks.
    EXPECT_EQ(vbo.GetBlockSize(), 336u);
    EXPECT_EQ(vbo.GetVertexCount(), 10u);
    ASSERT_NE(vbo.GetBlock(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vbo.GetBlock()) % 32, 0u);
    // A copy, not the vertex data's own bytes.
    EXPECT_NE(vbo.GetBlock(), vertices.GetDataPtr());
    EXPECT_EQ(std::memcmp(vbo.GetBlock(), vertices.GetDataPtr(), 320), 0);

    // Channel pointers and offsets follow the streams in the block.
    uint32_t stride = 0;
    // The normal follows a 12-byte position inside stream 0, and UV0 opens stream 1.
    EXPECT_EQ(vbo.GetChannelDataAndStride(kVertexChannelNormal, stride), vbo.GetBlock() + 12);
    EXPECT_EQ(stride, 24u);
    EXPECT_EQ(vbo.GetChannelDataAndStride(kVertexChannelUV0, stride), vbo.GetBlock() + 240);
    EXPECT_EQ(stride, 8u);
    // This query answers with distances from the start of the block instead of pointers, so UV0
    // yields plain 240.
    uintptr_t offsets[kVertexChannelCount];
    uint32_t strides[kVertexChannelCount];
    vbo.GetChannelOffsetsAndStrides(offsets, strides);
    EXPECT_EQ(offsets[kVertexChannelUV0], 240u);
    EXPECT_EQ(strides[kVertexChannelPosition], 24u);
}

TEST(VertexDataBuffering, TheSameLayoutTwiceKeepsTheBlockAndTakesTheNewBytes)
{
    VertexData vertices;
    MakeTwoStreams(vertices);
    CopyOnlyVBO vbo;
    BufferAllStreams(vbo, vertices);
    const uint8_t* block = vbo.GetBlock();
    // Overwrites the source pattern so that bytes left from the first copy would show. Offsets 0
    // and 319 are the first and last used bytes.
    std::memset(vertices.GetDataPtr(), 0xEE, vertices.GetDataSize());
    BufferAllStreams(vbo, vertices);
    EXPECT_EQ(vbo.GetBlock(), block);
    EXPECT_EQ(vbo.GetBlockSize(), 336u);
    EXPECT_EQ(vbo.GetBlock()[0], 0xEE);
    EXPECT_EQ(vbo.GetBlock()[319], 0xEE);

    // Another vertex count is another size: a new block.
    VertexData more;
    MakeTwoStreams(more, 11);
    BufferAllStreams(vbo, more);
    // Each stream is rounded up to 16 bytes: 11 * 24 = 264 becomes 272, and 11 * 8 = 88 becomes
    // 96.
    EXPECT_EQ(vbo.GetUsedSize(), 272u + 96u);
    EXPECT_EQ(vbo.GetBlockSize(), 384u);
}

TEST(VertexDataBuffering, MappableStreamsLeaveModeZeroStreamsOut)
{
    VertexData vertices;
    MakeTwoStreams(vertices);
    CopyOnlyVBO vbo;
    // Mode 0 leaves a stream out of the mappable set. With stream 0 gone, stream 1 moves to the
    // front of the block and 10 * 8 = 80 bytes are used.
    vbo.SetVertexStreamMode(0, 0);
    vbo.SetVertexStreamMode(1, 1);
    BufferMappableStreams(vbo, vertices);
    EXPECT_EQ(vbo.GetBufferedStream(0).channelMask, 0u);
    EXPECT_EQ(vbo.GetBufferedStream(1).channelMask, kUV0);
    EXPECT_EQ(vbo.GetBufferedStream(1).offset, 0u);
    EXPECT_EQ(vbo.GetUsedSize(), 80u);
    // The source bytes still sit at 240 in the vertex data although they land at offset 0 in the
    // block.
    EXPECT_EQ(std::memcmp(vbo.GetBlock(), vertices.GetDataPtr() + 240, 80), 0);

    VertexStreamData mapped;
    // The marker shows that a refused mapping leaves the caller's record untouched.
    mapped.stride = 99;
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 0));
    EXPECT_EQ(mapped.stride, 99);
    EXPECT_FALSE(vbo.IsVertexStreamMapped(0));
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    EXPECT_EQ(mapped.buffer, vbo.GetBlock());
    EXPECT_EQ(mapped.channelMask, kUV0);
    EXPECT_EQ(mapped.stride, 8);
    EXPECT_EQ(mapped.vertexCount, 10u);
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsVertexStreamMapped(1));

    // The every-mode table takes both.
    BufferAllStreams(vbo, vertices);
    EXPECT_EQ(vbo.GetBufferedStream(0).channelMask, kPositionNormal);
    EXPECT_EQ(vbo.GetUsedSize(), 320u);
}

TEST(VertexDataBuffering, AbsentChannelsAnswerNullAndStrideZero)
{
    VertexData vertices;
    MakeTwoStreams(vertices);
    CopyOnlyVBO vbo;
    BufferAllStreams(vbo, vertices);
    uint8_t* pointers[kVertexChannelCount];
    uint32_t strides[kVertexChannelCount];
    vbo.GetChannelDataAndStrides(pointers, strides);
    // These three channels are in neither stream mask, so both pointer and stride must be cleared,
    // not left as they were in the uninitialised arrays.
    for (int channel : {kVertexChannelColor, kVertexChannelUV1, kVertexChannelTangent})
    {
        EXPECT_EQ(pointers[channel], nullptr) << channel;
        EXPECT_EQ(strides[channel], 0u) << channel;
    }
    EXPECT_EQ(pointers[kVertexChannelPosition], vbo.GetBlock());

    // Vertex data without channels: nothing used, a 16-byte block.
    VertexData empty;
    BufferAllStreams(vbo, empty);
    EXPECT_EQ(vbo.GetUsedSize(), 0u);
    EXPECT_EQ(vbo.GetBlockSize(), 16u);
    // A nonzero start proves the stride is written even when the answer is null, unlike the
    // refused mapping above.
    uint32_t stride = 7;
    EXPECT_EQ(vbo.GetChannelDataAndStride(kVertexChannelPosition, stride), nullptr);
    EXPECT_EQ(stride, 0u);
}
} // namespace

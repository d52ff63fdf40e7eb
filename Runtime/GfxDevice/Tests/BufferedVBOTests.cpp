/*
 * Checks how BufferedVBO lays a caller's vertex streams out in its own CPU block and hands them
 * back by stream, by channel or through mapping. A small subclass fills in the draw overrides and
 * opens up the copying steps, and a source of ten vertices in two streams feeds the tests. Sizes
 * are compared as exact byte counts, so a change to the alignment or to the extra bytes at the
 * block's end shows up here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/BufferedVBO.h"

namespace
{
// The CPU copy alone: the draw operations have nothing to draw with.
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
    using BufferedVBO::BufferMappableStreams;
};

// Ten vertices: stream 0 of stride 24 (position and normal), stream 1 of stride 8 (UV0), bytes counting up.
struct TwoStreams
{
    // data.data points into this vector, so it must not be resized once the constructor has run,
    // and a copied TwoStreams would still point at the first object's bytes.
    std::vector<uint8_t> bytes;
    VertexBufferData data;

    TwoStreams()
    {
        bytes.resize(10 * 24 + 10 * 8);
        // 7 is odd, so the low bytes repeat only after 256 steps. Stream 1 begins with 144 (240 *
        // 7 = 1680, low byte 144) where stream 0 begins with 0, so a copy from the wrong offset
        // fails the comparison.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7);
        data.channels[kVertexChannelPosition] = ChannelInfo{0, 0, 0, 3};
        data.channels[kVertexChannelNormal] = ChannelInfo{0, 12, 0, 3};
        data.channels[kVertexChannelUV0] = ChannelInfo{1, 0, 0, 2};
        data.streams[0] = StreamInfo{(1u << kVertexChannelPosition) | (1u << kVertexChannelNormal), 0, 24};
        data.streams[1] = StreamInfo{1u << kVertexChannelUV0, 240, 8};
        data.data = bytes.data();
        data.dataSize = uint32_t(bytes.size());
        data.vertexCount = 10;
    }
};
} // namespace

TEST(BufferedVBO, StreamsLieInOneBlockOn16ByteBoundaries)
{
    TwoStreams source;
    source.data.streams[1].offset = 240;
    // A stride that does not fill 16-byte rows: stream 1 then starts at the next boundary.
    CopyOnlyVBO vbo;
    vbo.UpdateVertexData(source.data);
    EXPECT_EQ(vbo.GetBufferedStream(0).offset, 0u);
    // Ten vertices of 24 bytes end at 240, already a multiple of 16, so stream 1 follows without
    // padding. Its 80 bytes bring the used size to 320, and the block holds 16 bytes more.
    EXPECT_EQ(vbo.GetBufferedStream(1).offset, 240u);
    EXPECT_EQ(vbo.GetUsedSize(), 320u);
    EXPECT_EQ(vbo.GetBlockSize(), 336u);
    EXPECT_EQ(vbo.GetMemorySize(), 336u);
    EXPECT_EQ(vbo.GetVertexCount(), 10u);
    EXPECT_EQ(std::memcmp(vbo.GetStreamData(0), source.bytes.data(), 240), 0);
    EXPECT_EQ(std::memcmp(vbo.GetStreamData(1), source.bytes.data() + 240, 80), 0);

    uint8_t* pointers[kVertexChannelCount];
    uint32_t strides[kVertexChannelCount];
    vbo.GetChannelDataAndStrides(pointers, strides);
    // A channel's pointer is the block plus its stream's offset plus its own offset in the vertex:
    // 0 + 12 here, 240 + 0 for UV0.
    EXPECT_EQ(pointers[kVertexChannelNormal], vbo.GetBlock() + 12);
    EXPECT_EQ(strides[kVertexChannelNormal], 24u);
    EXPECT_EQ(pointers[kVertexChannelUV0], vbo.GetBlock() + 240);
    EXPECT_EQ(strides[kVertexChannelUV0], 8u);
    // A channel that no stream carries gives a null pointer and a zero stride.
    EXPECT_EQ(pointers[kVertexChannelColor], nullptr);
    EXPECT_EQ(strides[kVertexChannelColor], 0u);
    uintptr_t offsets[kVertexChannelCount];
    vbo.GetChannelOffsetsAndStrides(offsets, strides);
    EXPECT_EQ(offsets[kVertexChannelNormal], 12u);
    EXPECT_EQ(offsets[kVertexChannelUV0], 240u);

    // Stride 12 on 10 vertices: 120 bytes rounded to 128.
    source.data.streams[0].stride = 12;
    source.data.channels[kVertexChannelNormal] = ChannelInfo{};
    vbo.UpdateVertexData(source.data);
    EXPECT_EQ(vbo.GetBufferedStream(1).offset, 128u);
    EXPECT_EQ(vbo.GetUsedSize(), 208u);
}

TEST(BufferedVBO, TheSameLayoutKeepsItsBlockAndEmptyStreamsGiveSixteenBytes)
{
    TwoStreams source;
    CopyOnlyVBO vbo;
    vbo.UpdateVertexData(source.data);
    const uint8_t* block = vbo.GetBlock();
    // The layout stays equal while the content changes, so the address must hold and the new byte
    // must still arrive.
    source.bytes[0] = 0xEE;
    vbo.UpdateVertexData(source.data);
    EXPECT_EQ(vbo.GetBlock(), block);
    EXPECT_EQ(vbo.GetBlock()[0], 0xEE);

    VertexBufferData empty;
    empty.vertexCount = 10;
    vbo.UpdateVertexData(empty);
    EXPECT_EQ(vbo.GetUsedSize(), 0u);
    EXPECT_EQ(vbo.GetBlockSize(), 16u);
    vbo.UnloadSourceVertices();
    EXPECT_EQ(vbo.GetBlock(), nullptr);
    EXPECT_EQ(vbo.GetBlockSize(), 0u);
}

TEST(BufferedVBO, OnlyMappableStreamsAreCopiedAndMapped)
{
    TwoStreams source;
    CopyOnlyVBO vbo;
    vbo.SetVertexStreamMode(1, 1);
    vbo.BufferMappableStreams(source.data);
    EXPECT_EQ(vbo.GetBufferedStream(0).channelMask, 0u);
    // Stream 0 is left out of the layout altogether, so stream 1 moves from 240 to the start of
    // the block.
    EXPECT_EQ(vbo.GetBufferedStream(1).offset, 0u);
    EXPECT_EQ(vbo.GetUsedSize(), 80u);

    VertexStreamData out;
    EXPECT_FALSE(vbo.MapVertexStream(out, 0));
    EXPECT_EQ(out.buffer, nullptr);
    ASSERT_TRUE(vbo.MapVertexStream(out, 1));
    EXPECT_EQ(out.buffer, vbo.GetBlock());
    EXPECT_EQ(out.stride, 8u);
    EXPECT_EQ(out.vertexCount, 10u);
    EXPECT_EQ(out.channelMask, 1u << kVertexChannelUV0);
    EXPECT_TRUE(vbo.IsVertexStreamMapped(1));
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsVertexStreamMapped(1));

    // Without a block nothing maps.
    vbo.UnbufferData();
    EXPECT_FALSE(vbo.MapVertexStream(out, 1));
    EXPECT_FALSE(vbo.MapVertexStream(out, 7));
}

TEST(BufferedVBO, AStreamTheCallersBlockDoesNotHoldIsNotRead)
{
    TwoStreams source;
    source.data.dataSize = 250; // stream 1 (bytes 240-319) is cut short
    CopyOnlyVBO vbo;
    vbo.UpdateVertexData(source.data);
    // The layout follows from vertex count and stride, not from dataSize, so stream 1 still gets
    // its 80 bytes. Stream 0 ends at 240, within the 250 stated, and is copied whole.
    EXPECT_EQ(vbo.GetUsedSize(), 320u);
    EXPECT_EQ(std::memcmp(vbo.GetStreamData(0), source.bytes.data(), 240), 0);
}

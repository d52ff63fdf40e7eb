/*
 * Checks the default vertex layout, a size, format and dimension per channel, and the strides and
 * offsets computed from it for a channel mask. Further tests cover turning quads into triangle
 * indices, copying one stream out of a shared data block, finding a stream by mode, and the
 * cleared state of a new DynamicVBO. Destination buffers are prefilled with a marker value, so a
 * write that runs too far or should not happen shows up.
 */
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr uint32_t Bit(int c)
{
    return 1u << c;
}
} // namespace

TEST(VertexChannels, DefaultTable)
{
    struct Row
    {
        int size, format, dimension;
    };
    // Rows are in channel number order, as the loop index selects both the row and the channel.
    const Row rows[kVertexChannelCount] = {{12, 0, 3}, {12, 0, 3}, {4, 2, 1},
                                           {8, 0, 2},  {8, 0, 2},  {16, 0, 4}};
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        EXPECT_EQ(GetDefaultVertexChannelSize(c), rows[c].size) << c;
        EXPECT_EQ(GetDefaultVertexChannelFormat(c), rows[c].format) << c;
        EXPECT_EQ(GetDefaultVertexChannelDimension(c), rows[c].dimension) << c;
    }
}

TEST(VertexChannels, StrideAndOffsets)
{
    const uint32_t pnt = Bit(kVertexChannelPosition) | Bit(kVertexChannelNormal) | Bit(kVertexChannelUV0);
    // Channels left out of the mask take no room: 12 + 12 + 8 = 32, with UV0 right after position
    // and normal at 24.
    EXPECT_EQ(GetDefaultVertexStride(pnt), 32u);
    EXPECT_EQ(GetDefaultVertexChannelOffset(pnt, kVertexChannelUV0), 24u);
    EXPECT_EQ(GetDefaultVertexChannelOffset(pnt, kVertexChannelNormal), 12u);
    EXPECT_EQ(GetDefaultVertexStride(0x3F), 60u);
    // Tangent comes last, after 12 + 12 + 4 + 8 + 8 = 44 bytes; its own 16 complete the stride of
    // 60.
    EXPECT_EQ(GetDefaultVertexChannelOffset(0x3F, kVertexChannelTangent), 44u);
    EXPECT_EQ(
        GetDefaultVertexChannelOffset(Bit(kVertexChannelColor) | Bit(kVertexChannelUV1), kVertexChannelUV1),
        4u);
    EXPECT_EQ(GetDefaultVertexStride(0), 0u);
}

TEST(VertexChannels, QuadsToTriangleIndicesStopsAtDestinationSize)
{
    std::vector<uint16_t> quads(20);
    for (size_t i = 0; i < quads.size(); ++i)
        quads[i] = static_cast<uint16_t>(i);
    uint16_t dest[14];
    std::fill(std::begin(dest), std::end(dest), uint16_t(0xBEEF));
    // The size is in bytes, not indices: 24 bytes hold 12 16-bit indices, so two of the five quads
    // fit. A quad a, b, c, d becomes a, b, c and a, c, d.
    uint16_t* end = QuadsToTriangleIndices(dest, 24, quads.data(), 5);
    ASSERT_EQ(end - dest, 12);
    const uint16_t expected[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(dest[i], expected[i]) << i;
    EXPECT_EQ(dest[12], 0xBEEF);

    EXPECT_EQ(QuadsToTriangleIndices(dest, 24, quads.data(), 0), dest);
    EXPECT_EQ(QuadsToTriangleIndices(dest, 24, quads.data(), -3), dest);
    // One quad needs 12 bytes, so 11 leave no room for a whole one and nothing is written.
    EXPECT_EQ(QuadsToTriangleIndices(dest, 11, quads.data(), 5), dest);
    EXPECT_EQ(QuadsToTriangleIndices(dest, 1000, quads.data(), 1), dest + 6);
}

TEST(VertexChannels, CopyVertexStream)
{
    std::vector<uint8_t> block(64);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i);
    StreamInfo streams[kMaxVertexStreams];
    streams[0] = {Bit(kVertexChannelPosition), 0, 12};
    streams[1] = {Bit(kVertexChannelColor), 36, 4};
    streams[2] = {0, 48, 0};
    VertexStreamSource source{streams, block.data(), 3};

    std::vector<uint8_t> dest(40, 0xAA);
    // Stream 1 starts at byte 36 of the block, and 3 vertices of 4 bytes give the 12 bytes 36 to
    // 47.
    CopyVertexStream(source, dest.data(), 1);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(dest[i], 36 + i);
    EXPECT_EQ(dest[12], 0xAA);

    std::fill(dest.begin(), dest.end(), 0xAA);
    CopyVertexStream(source, dest.data(), 2);
    EXPECT_EQ(dest[0], 0xAA) << "stride 0 copies nothing";

    source.data = nullptr;
    CopyVertexStream(source, dest.data(), 0);
    EXPECT_EQ(dest[0], 0xAA) << "no data block copies nothing";
}

TEST(VertexChannels, HasStreamWithModeIgnoresUnusedStreams)
{
    StreamInfo streams[kMaxVertexStreams];
    uint8_t modes[kMaxVertexStreams] = {0, 2, 0, 0};
    // Stream 1 has mode 2 but no channels yet, so it does not count until its mask is set below.
    EXPECT_FALSE(HasStreamWithMode(streams, modes, 2));
    streams[1].channelMask = 1;
    EXPECT_TRUE(HasStreamWithMode(streams, modes, 2));
    EXPECT_FALSE(HasStreamWithMode(streams, modes, 1));
}

namespace
{
// Stubs out the chunk calls so that the base class can be instantiated, and reads the base members
// from inside a subclass.
class RecordingVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t, uint32_t, uint32_t, int, void**, void**) override { return false; }
    void ReleaseChunk(uint32_t, uint32_t) override {}
    void DrawChunk(uint32_t) override {}
    bool StartsCleared() const
    {
        return m_LastChunkChannels == 0 && m_LastChunkStride == 0 && m_LastChunkVertices == 0 &&
               m_LastChunkIndices == 0 && m_LastRenderMode == 0 && !m_LendsChunk;
    }
};
} // namespace

TEST(VertexChannels, DynamicVBOStartsCleared)
{
    RecordingVBO vbo;
    EXPECT_TRUE(vbo.StartsCleared());
    vbo.Recreate();
}

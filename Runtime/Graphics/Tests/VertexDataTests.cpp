#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Graphics/VertexData.h"

namespace
{
const VertexStreamsLayout kSingle = {{0x3F, 0, 0, 0}};
const VertexStreamsLayout kSplit = {{0x23, 0x1C, 0, 0}};

struct LayoutCase
{
    int channelsLayout;
    const VertexStreamsLayout* streams;
    uint32_t vertexCount;
    uint8_t stream[6];
    uint8_t offset[6];
    uint32_t streamOffset[2];
    uint32_t stride[2];
    uint32_t dataSize;
};

TEST(VertexDataTest, LayoutsGiveTheirOffsetsStridesAndSizes)
{
    const LayoutCase cases[] = {
        // full precision, one stream: 12 + 12 + 4 + 8 + 8 + 16 bytes
        {0, &kSingle, 10, {0, 0, 0, 0, 0, 0}, {0, 12, 24, 28, 36, 44}, {0, 0}, {60, 0}, 600},
        // split: stream 1 starts at 120 rounded up to 16
        {0, &kSplit, 3, {0, 0, 1, 1, 1, 0}, {0, 12, 0, 4, 12, 24}, {0, 128}, {40, 20}, 188},
        // half normals, UVs and tangents
        {1, &kSingle, 2, {0, 0, 0, 0, 0, 0}, {0, 12, 20, 24, 28, 32}, {0, 0}, {40, 0}, 80},
        {1, &kSplit, 2, {0, 0, 1, 1, 1, 0}, {0, 12, 0, 4, 8, 20}, {0, 64}, {28, 12}, 88},
        // byte normals and tangents
        {2, &kSingle, 1, {0, 0, 0, 0, 0, 0}, {0, 12, 16, 20, 24, 28}, {0, 0}, {32, 0}, 32},
        {2, &kSplit, 5, {0, 0, 1, 1, 1, 0}, {0, 12, 0, 4, 8, 16}, {0, 112}, {20, 12}, 172},
    };
    for (const LayoutCase& c : cases)
    {
        VertexData data;
        data.Resize(c.vertexCount, 0x3F, *c.streams, GetStandardChannelsLayout(c.channelsLayout));
        SCOPED_TRACE(testing::Message()
                     << "layout " << c.channelsLayout << " streams " << c.streams->channelMasks[0]);
        for (int ch = 0; ch < 6; ++ch)
        {
            EXPECT_EQ(data.GetChannel(ch).stream, c.stream[ch]) << ch;
            EXPECT_EQ(data.GetChannel(ch).offset, c.offset[ch]) << ch;
        }
        for (int s = 0; s < 2; ++s)
        {
            EXPECT_EQ(data.GetStream(s).offset, c.streamOffset[s]) << s;
            EXPECT_EQ(data.GetStream(s).stride, c.stride[s]) << s;
        }
        EXPECT_EQ(data.GetDataSize(), c.dataSize);
        EXPECT_EQ(data.GetChannelMask(), 0x3Fu);
        ASSERT_NE(data.GetDataPtr(), nullptr);
        // The block carries 16 zeroed spare bytes.
        for (uint32_t i = 0; i < data.GetDataSize() + 16; ++i)
            ASSERT_EQ(data.GetDataPtr()[i], 0) << i;
    }
}

TEST(VertexDataTest, ChannelsNoStreamCarriesAreAbsent)
{
    VertexData data;
    data.Resize(4, 0x3F, {{0x03, 0x08, 0, 0}}, GetStandardChannelsLayout(0));
    EXPECT_EQ(data.GetChannelMask(), 0x0Bu);
    EXPECT_FALSE(data.HasChannel(kVertexChannelColor));
    EXPECT_FALSE(data.HasChannel(kVertexChannelTangent));
    // An absent channel's view is null at both ends, so a walk runs zero times; the stride is the stream's.
    ChannelView<ColorRGBA32> colors = data.GetColorChannel();
    EXPECT_EQ(colors.pointer, nullptr);
    EXPECT_EQ(data.GetColorChannelEnd(), nullptr);
    int steps = 0;
    for (ChannelView<Vector4f> it = data.GetVector4fChannel(kVertexChannelTangent);
         it != data.GetVector4fChannelEnd(kVertexChannelTangent); ++it)
        ++steps;
    EXPECT_EQ(steps, 0);
}

TEST(VertexDataTest, ViewsStepByTheStreamStride)
{
    VertexData data;
    data.Resize(3, 0x0B, kSplit, GetStandardChannelsLayout(0));
    ChannelView<Vector3f> normals = data.GetVector3fChannel(kVertexChannelNormal);
    EXPECT_EQ(normals.stride, 24u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(normals.pointer), data.GetDataPtr() + 12);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(data.GetVector3fChannelEnd(kVertexChannelNormal)),
              data.GetDataPtr() + 12 + 72);
    ChannelView<Vector2f> uv = data.GetVector2fChannel(kVertexChannelUV0);
    EXPECT_EQ(uv.stride, 8u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(uv.pointer), data.GetDataPtr() + 80);
}

TEST(VertexDataTest, GrowingKeepsOldVerticesAndZeroesNewOnes)
{
    for (const VertexStreamsLayout* streams : {&kSingle, &kSplit})
    {
        VertexData data;
        data.Resize(2, 0x0B, *streams, GetStandardChannelsLayout(0));
        ChannelView<Vector3f> p = data.GetVector3fChannel(0);
        p[0] = Vector3f(1, 2, 3);
        p[1] = Vector3f(4, 5, 6);
        data.GetVector2fChannel(3)[1] = Vector2f(7, 8);

        data.Resize(4, 0x0B, *streams, GetStandardChannelsLayout(0));
        p = data.GetVector3fChannel(0);
        EXPECT_EQ(p[0], Vector3f(1, 2, 3));
        EXPECT_EQ(p[1], Vector3f(4, 5, 6));
        EXPECT_EQ(p[3], Vector3f(0, 0, 0));
        EXPECT_EQ(data.GetVector2fChannel(3)[1], Vector2f(7, 8));
        EXPECT_EQ(data.GetVector2fChannel(3)[2], Vector2f(0, 0));

        data.Resize(1, 0x0B, *streams, GetStandardChannelsLayout(0));
        EXPECT_EQ(data.GetVector3fChannel(0)[0], Vector3f(1, 2, 3));
        EXPECT_EQ(data.GetVertexCount(), 1u);
    }
}

TEST(VertexDataTest, AddingAChannelMovesTheOthersAndKeepsTheirValues)
{
    VertexData data;
    data.Resize(2, 0x09, kSingle, GetStandardChannelsLayout(0));
    data.GetVector3fChannel(0)[1] = Vector3f(1, 2, 3);
    data.GetVector2fChannel(3)[1] = Vector2f(4, 5);
    data.Resize(2, 0x0B, kSingle, GetStandardChannelsLayout(0));
    EXPECT_EQ(data.GetChannel(3).offset, 24);
    EXPECT_EQ(data.GetVector3fChannel(0)[1], Vector3f(1, 2, 3));
    EXPECT_EQ(data.GetVector2fChannel(3)[1], Vector2f(4, 5));
    EXPECT_EQ(data.GetVector3fChannel(1)[1], Vector3f(0, 0, 0));
}

TEST(VertexDataTest, HalfAndByteChannelsConvertToFloat)
{
    VertexData data;
    data.Resize(2, 0x23, kSingle, GetStandardChannelsLayout(1));
    // Half normal (1, -2, 0.5, 7) and a tangent; the fourth normal component is dropped.
    const uint16_t normal[4] = {0x3C00, 0xC000, 0x3800, 0x4700};
    std::memcpy(data.GetChannelPointer(1) + data.GetChannelStride(1), normal, sizeof(normal));
    data.Resize(2, 0x23, kSingle, GetStandardChannelsLayout(0));
    EXPECT_EQ(data.GetVector3fChannel(1)[1], Vector3f(1.0f, -2.0f, 0.5f));

    VertexData bytes;
    bytes.Resize(1, 0x03, kSingle, GetStandardChannelsLayout(2));
    const uint8_t b[4] = {0, 255, 128, 9};
    std::memcpy(bytes.GetChannelPointer(1), b, 4);
    bytes.Resize(1, 0x03, kSingle, GetStandardChannelsLayout(0));
    const Vector3f n = bytes.GetVector3fChannel(1)[0];
    EXPECT_FLOAT_EQ(n.x, -1.0f);
    EXPECT_FLOAT_EQ(n.y, 1.0f);
    EXPECT_FLOAT_EQ(n.z, 128.0f / 255.0f * 2.0f - 1.0f);
}

TEST(VertexDataTest, FloatToHalfIsRefusedAndLeavesZeros)
{
    VertexData data;
    data.Resize(1, 0x03, kSingle, GetStandardChannelsLayout(0));
    data.GetVector3fChannel(1)[0] = Vector3f(1, 1, 1);
    data.GetVector3fChannel(0)[0] = Vector3f(3, 4, 5);
    ScopedLogCapture log;
    data.Resize(1, 0x03, kSingle, GetStandardChannelsLayout(1));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Texts()[0].substr(0, log.Texts()[0].find('\n')),
              "Unsupported conversion of vertex formats");
    uint8_t zeros[8] = {};
    EXPECT_EQ(std::memcmp(data.GetChannelPointer(1), zeros, 8), 0);
    EXPECT_EQ(data.GetVector3fChannel(0)[0], Vector3f(3, 4, 5));
}

TEST(VertexDataTest, HalfToFloatIsExact)
{
    struct Case
    {
        uint16_t half;
        float value;
    };
    const Case cases[] = {
        {0x0000, 0.0f},          {0x3C00, 1.0f},
        {0xC000, -2.0f},         {0x7BFF, 65504.0f},
        {0x0001, 5.9604645e-8f}, {0x03FF, 6.0975552e-5f},
        {0x0400, 6.1035156e-5f}, {0x7C00, std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HalfToFloat(c.half), c.value) << std::hex << c.half;
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
}

TEST(VertexDataTest, ConformanceAndCopies)
{
    VertexData data;
    data.Resize(3, 0x0B, kSplit, GetStandardChannelsLayout(0));
    EXPECT_TRUE(data.ConformsToStreams(kSplit));
    EXPECT_FALSE(data.ConformsToStreams(kSingle)); // uv lives in stream 1
    EXPECT_TRUE(data.ConformsToFormats(GetStandardChannelsLayout(0)));
    EXPECT_FALSE(data.ConformsToFormats(GetStandardChannelsLayout(1)));
    data.GetVector3fChannel(0)[2] = Vector3f(9, 8, 7);

    VertexData copy;
    copy.CopyFrom(data);
    EXPECT_NE(copy.GetDataPtr(), data.GetDataPtr());
    EXPECT_EQ(copy.GetVector3fChannel(0)[2], Vector3f(9, 8, 7));
    EXPECT_EQ(copy.GetStream(1).offset, data.GetStream(1).offset);

    copy.Deallocate();
    EXPECT_EQ(copy.GetDataPtr(), nullptr);
    EXPECT_EQ(copy.GetChannelMask(), 0x0Bu); // the layout stays
    EXPECT_EQ(copy.GetVector3fChannel(0).pointer, nullptr);
}
} // namespace

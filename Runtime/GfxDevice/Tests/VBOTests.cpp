/*
 * Checks the state a VBO reports about its streams and indices, using CpuFakeVBO and the VBO of a
 * null device. Vertex data goes in through UpdateVertexData, and a stream with an empty
 * channelMask counts as absent. Stream modes and mapped flags are kept per stream, so the tests
 * also look at streams that were not touched.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Tests/CpuFakeVBO.h"

TEST(VBOInterface, BaseAnswersAtConstruction)
{
    CpuFakeVBO vbo;
    EXPECT_FALSE(vbo.IsIndexBufferLost());
    EXPECT_FALSE(vbo.IsUsingSourceVertices());
    EXPECT_FALSE(vbo.IsUsingSourceIndices());
    EXPECT_FALSE(vbo.AreIndicesDynamic());
    EXPECT_FALSE(vbo.IsInList());
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
    {
        EXPECT_EQ(vbo.GetStreamMode(s), 0);
        EXPECT_FALSE(vbo.IsVertexStreamMapped(s));
        EXPECT_EQ(vbo.GetStream(s).channelMask, 0u);
    }
    // One past the last stream may be asked about and answers false.
    EXPECT_FALSE(vbo.IsVertexStreamMapped(kMaxVertexStreams));
    vbo.SetIndicesDynamic(true);
    EXPECT_TRUE(vbo.AreIndicesDynamic());
}

TEST(VBOInterface, MappedFlagOnlyBetweenMapAndUnmapOfThatStream)
{
    CpuFakeVBO vbo;
    VertexBufferData data;
    data.streams[0].channelMask = 1;
    data.streams[0].stride = 12;
    data.streams[1].channelMask = 2;
    data.streams[1].stride = 12;
    // Stream 1 starts behind stream 0's three vertices of 12 bytes: 3 x 12 = 36.
    data.streams[1].offset = 36;
    data.vertexCount = 3;
    vbo.UpdateVertexData(data);
    VertexStreamData mapped;
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    EXPECT_EQ(mapped.stride, 12u);
    EXPECT_EQ(mapped.channelMask, 2u);
    EXPECT_EQ(mapped.vertexCount, 3u);
    EXPECT_TRUE(vbo.IsVertexStreamMapped(1));
    EXPECT_FALSE(vbo.IsVertexStreamMapped(0));
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsVertexStreamMapped(1));
    // An absent stream cannot be mapped and its flag stays clear.
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 2));
    EXPECT_FALSE(vbo.IsVertexStreamMapped(2));
}

TEST(VBOInterface, StreamModesAskForDynamicStreamsOnlyOnUsedStreams)
{
    CpuFakeVBO vbo;
    vbo.SetVertexStreamMode(1, kVertexStreamModeDynamic);
    vbo.SetVertexStreamMode(7, kVertexStreamModeDynamic); // out of range: ignored
    EXPECT_EQ(vbo.GetStreamMode(1), 2);
    EXPECT_FALSE(vbo.HasStreamWithMode(kVertexStreamModeDynamic)); // stream 1 is absent
    VertexBufferData data;
    data.streams[1].channelMask = 1;
    data.streams[1].stride = 12;
    data.vertexCount = 1;
    vbo.UpdateVertexData(data);
    // The mode was set before the stream had data; it outlasts UpdateVertexData and counts once
    // the stream is present.
    EXPECT_TRUE(vbo.HasStreamWithMode(kVertexStreamModeDynamic));
    // The streams still at mode 0 are absent, and the one present is dynamic.
    EXPECT_FALSE(vbo.HasStreamWithMode(0));
}

TEST(VBOInterface, NullDeviceVBOHoldsNothingAndCannotBeMapped)
{
    NullGfxDevice device;
    VBO* vbo = device.CreateVBO();
    VertexStreamData mapped;
    EXPECT_FALSE(vbo->MapVertexStream(mapped, 0));
    EXPECT_FALSE(vbo->IsVertexStreamMapped(0));
    EXPECT_EQ(vbo->GetRuntimeMemorySize(), 0);
    // A VBO goes back to the device that created it.
    device.DeleteVBO(vbo);
}

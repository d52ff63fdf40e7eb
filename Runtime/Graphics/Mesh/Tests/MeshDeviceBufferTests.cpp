#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

using namespace meshtest;

namespace
{
using Strings = std::vector<std::string>;

class MeshBufferTest : public MeshTest
{
protected:
    // Four vertices (positions and the given channels) and two triangles.
    Mesh& QuadMesh(uint32_t channels = 0x01)
    {
        Mesh& mesh = NewMesh();
        SetPositions(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, channels);
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh.SetIndices(indices, 6, 0, 0, 1));
        return mesh;
    }
    static RecordingVBO& Buffer(Mesh& mesh) { return *static_cast<RecordingVBO*>(mesh.GetSharedVBO()); }
};

TEST_F(MeshBufferTest, FirstDrawMakesAndFillsTheBuffer)
{
    Mesh& mesh = QuadMesh(0x03);
    mesh.SetVBOFlag(true);
    Record().clear();
    VBO* vbo = mesh.GetDrawBuffer(0x03);
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(Record(), (Strings{"CreateVBO", "UpdateVertexData 0x3 4", "UpdateIndexData 6 0x1"}));
    EXPECT_EQ(vbo->GetMeshFlag(), 1);
    RecordingVBO& buffer = Buffer(mesh);
    EXPECT_EQ(buffer.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(buffer.vertexCount, 4u);
    ASSERT_EQ(buffer.streamBytes[0].size(), 4u * 24);
    float x2;
    std::memcpy(&x2, buffer.streamBytes[0].data() + 2 * 24, 4);
    EXPECT_EQ(x2, 1.0f);
    EXPECT_FALSE(mesh.IsVertexDataChanged());
    EXPECT_FALSE(mesh.IsIndexDataChanged());
    EXPECT_EQ(mesh.GetUploadedChannels(), 0x03u);

    // Clean: no upload, and 0 asks for positions only.
    Record().clear();
    EXPECT_EQ(mesh.GetDrawBuffer(0x03), vbo);
    EXPECT_EQ(mesh.GetDrawBuffer(0), vbo);
    EXPECT_TRUE(Record().empty());
}

TEST_F(MeshBufferTest, UploadedChannelsOnlyGrow)
{
    Mesh& mesh = QuadMesh(0x0B);
    Record().clear();
    mesh.GetDrawBuffer(0x03); // vertex, normal
    mesh.GetDrawBuffer(0x09); // vertex, uv: uploaded again with all three
    mesh.GetDrawBuffer(0x01); // nothing new
    // Every upload describes all the mesh's channels (uv2 served by uv); the mask records what draws asked.
    EXPECT_EQ(Record(), (Strings{"CreateVBO", "UpdateVertexData 0x1B 4", "UpdateIndexData 6 0x1",
                                 "UpdateVertexData 0x1B 4"}));
    EXPECT_EQ(mesh.GetUploadedChannels(), 0x0Bu);
}

TEST_F(MeshBufferTest, OnlyWhatChangedIsUploadedAgain)
{
    Mesh& mesh = QuadMesh();
    mesh.GetDrawBuffer(1);
    Record().clear();
    mesh.SetChannelsDirty(1, false);
    mesh.GetDrawBuffer(1);
    EXPECT_EQ(Record(), (Strings{"UpdateVertexData 0x1 4"}));
    const uint16_t other[] = {3, 2, 1};
    ASSERT_TRUE(mesh.SetIndices(other, 3, 0, 0, 1));
    Record().clear();
    mesh.GetDrawBuffer(1);
    EXPECT_EQ(Record(), (Strings{"UpdateIndexData 3 0x1"}));
    EXPECT_EQ(Buffer(mesh).indices, (std::vector<uint16_t>{3, 2, 1}));
}

TEST_F(MeshBufferTest, EmptyIndicesDeleteTheBufferAndKeepTheFlags)
{
    Mesh& mesh = QuadMesh();
    ASSERT_NE(mesh.GetDrawBuffer(1), nullptr);
    ASSERT_TRUE(mesh.SetIndices(nullptr, 0, 0, 0, 1));
    Record().clear();
    EXPECT_EQ(mesh.GetDrawBuffer(1), nullptr);
    EXPECT_EQ(Record(), (Strings{"DeleteVBO"}));
    EXPECT_EQ(device.liveBuffers, 0);
    EXPECT_TRUE(mesh.IsIndexDataChanged());
    EXPECT_EQ(mesh.GetUploadedChannels(), 0x01u);
    // Again: nothing to delete, still null.
    Record().clear();
    EXPECT_EQ(mesh.GetDrawBuffer(1), nullptr);
    EXPECT_TRUE(Record().empty());

    // A mesh with no sub-mesh at all has no indices either.
    Mesh& none = QuadMesh();
    none.SetSubMeshCount(0, false);
    EXPECT_EQ(none.GetDrawBuffer(1), nullptr);
    IndexBufferData description;
    none.DescribeIndices(description);
    EXPECT_EQ(description.indices, nullptr);
    EXPECT_EQ(description.count, 0);
    EXPECT_EQ(description.topologyMask, 0u);
}

TEST_F(MeshBufferTest, NeededColoursAreAddedWhite)
{
    Mesh& mesh = QuadMesh(0x09);
    mesh.GetDrawBuffer(0x05);
    EXPECT_EQ(mesh.GetAvailableChannels(), 0x0Du); // the mesh keeps the channel
    ChannelView<ColorRGBA32> colors = mesh.GetVertexData().GetColorChannel();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(colors[i], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(Buffer(mesh).lastVertices.channels[kVertexChannelColor].dimension, 1);
}

TEST_F(MeshBufferTest, MissingSecondUvReadsTheFirstInTheDescriptionOnly)
{
    Mesh& mesh = QuadMesh(0x09);
    VertexBufferData description;
    mesh.DescribeVertices(description, 0x19);
    const ChannelInfo& uv = description.channels[kVertexChannelUV0];
    const ChannelInfo& uv2 = description.channels[kVertexChannelUV1];
    EXPECT_EQ(uv2.stream, uv.stream);
    EXPECT_EQ(uv2.offset, uv.offset);
    EXPECT_EQ(uv2.dimension, uv.dimension);
    EXPECT_EQ(description.streams[0].channelMask, 0x19u);
    EXPECT_EQ(mesh.GetAvailableChannels(), 0x09u);
    EXPECT_EQ(mesh.GetVertexData().GetStream(0).channelMask, 0x09u);
    EXPECT_EQ(description.data, mesh.GetVertexData().GetDataPtr());
    EXPECT_EQ(description.dataSize, mesh.GetVertexData().GetDataSize());
}

TEST_F(MeshBufferTest, IndexDescriptionCarriesEveryTopology)
{
    Mesh& mesh = QuadMesh();
    mesh.GetDrawBuffer(1);
    mesh.SetSubMeshCount(3, false);
    const uint16_t lines[] = {0, 1};
    ASSERT_TRUE(mesh.SetIndices(lines, 2, 1, 3, 1));
    ASSERT_TRUE(mesh.SetIndices(lines, 2, 2, 5, 1));
    Record().clear();
    mesh.GetDrawBuffer(1);
    EXPECT_EQ(Record(), (Strings{"UpdateIndexData 10 0x29"}));
}

TEST_F(MeshBufferTest, DynamicMeshesAskForDynamicStorageAndReuploadLostBuffers)
{
    Mesh& dynamicMesh = QuadMesh();
    dynamicMesh.MarkDynamic();
    Record().clear();
    dynamicMesh.GetDrawBuffer(1);
    EXPECT_EQ(Record(), (Strings{"CreateVBO", "SetVertexStreamMode 0 2", "UpdateVertexData 0x1 4",
                                 "SetIndicesDynamic true", "UpdateIndexData 6 0x1"}));
    Buffer(dynamicMesh).lost = true;
    Record().clear();
    dynamicMesh.GetDrawBuffer(1);
    EXPECT_EQ(Record(), (Strings{"SetVertexStreamMode 0 2", "UpdateVertexData 0x1 4"}));

    Mesh& still = QuadMesh();
    still.GetDrawBuffer(1);
    Buffer(still).lost = true;
    Record().clear();
    still.GetDrawBuffer(1);
    EXPECT_TRUE(Record().empty());
}

TEST_F(MeshBufferTest, UploadAfterLoadFreesOnlyWhatTheBufferNoLongerNeeds)
{
    struct Case
    {
        bool readable;
        bool keepVertices;
        bool keepIndices;
        bool deviceReadsCpuData;
        bool verticesKept;
        bool indicesKept;
        uint32_t uploaded;
    };
    const Case cases[] = {
        {true, false, false, false, true, true, 0x01},
        {false, false, false, false, false, false, 0x05}, // white colours reach the device first
        {false, true, false, false, true, false, 0x01},
        {false, false, true, false, false, true, 0x05},
        {false, true, true, false, true, true, 0x01},
        {false, false, false, true, true, true, 0x05}, // the buffer draws from the CPU copies
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.readable << c.keepVertices << c.keepIndices << c.deviceReadsCpuData);
        device.buffersUseSourceVertices = c.deviceReadsCpuData;
        device.buffersUseSourceIndices = c.deviceReadsCpuData;
        Mesh& mesh = QuadMesh();
        mesh.SetIsReadable(c.readable);
        mesh.SetKeepVertices(c.keepVertices);
        mesh.SetKeepIndices(c.keepIndices);
        Record().clear();
        mesh.UploadAfterLoad(false);
        ASSERT_NE(mesh.GetSharedVBO(), nullptr);
        EXPECT_EQ(mesh.GetUploadedChannels(), c.uploaded);
        EXPECT_EQ(mesh.HasVertexData(), c.verticesKept);
        EXPECT_EQ(mesh.CountIndices() != 0, c.indicesKept);
        EXPECT_EQ(std::count(Record().begin(), Record().end(), "UnloadSourceVertices"),
                  c.verticesKept ? 0 : 1);
        // The layout and count stay when the bytes go.
        EXPECT_EQ(mesh.GetVertexCount(), 4u);
        EXPECT_EQ(mesh.GetAvailableChannels() & 1u, 1u);
        EXPECT_EQ(Buffer(mesh).indices.size(), 6u);

        // From now on a mesh without CPU data hands out its buffer as it is.
        if (!c.readable && !c.keepVertices)
        {
            mesh.SetChannelsDirty(1, false);
            Record().clear();
            EXPECT_EQ(mesh.GetDrawBuffer(0x3F), mesh.GetSharedVBO());
            EXPECT_TRUE(Record().empty());
        }
        DestroySingleObject(&mesh);
    }
}

TEST_F(MeshBufferTest, UploadAfterLoadDropsReadabilityAndLeavesSkinnedMeshesAlone)
{
    Mesh& mesh = QuadMesh();
    mesh.UploadAfterLoad(true);
    EXPECT_FALSE(mesh.IsReadable());
    EXPECT_FALSE(mesh.HasVertexData());

    Mesh& skinned = QuadMesh();
    const std::vector<BoneInfluence> weights(4);
    ASSERT_TRUE(skinned.SetBoneWeights(weights.data(), 4));
    skinned.UploadAfterLoad(true);
    EXPECT_EQ(skinned.GetSharedVBO(), nullptr);
    EXPECT_TRUE(skinned.HasVertexData());
    EXPECT_EQ(skinned.CountIndices(), 6u);
}

TEST_F(MeshBufferTest, UploadToAnotherBuffer)
{
    Mesh& mesh = QuadMesh(0x03);
    RecordingVBO own;
    Record().clear();
    EXPECT_TRUE(mesh.UploadToBuffer(0x03, own));
    EXPECT_EQ(Record(), (Strings{"UpdateVertexData 0x3 4", "UpdateIndexData 6 0x1"}));
    EXPECT_EQ(mesh.GetSharedVBO(), nullptr);
    EXPECT_TRUE(mesh.IsVertexDataChanged()); // the mesh's own buffer is still to be made

    Mesh& empty = NewMesh();
    Record().clear();
    EXPECT_FALSE(empty.UploadToBuffer(0x01, own));
    EXPECT_TRUE(Record().empty());
}

TEST_F(MeshBufferTest, WritersWaitOnThePendingFenceOnce)
{
    Mesh& mesh = QuadMesh();
    mesh.SetCPUFence(5);
    Record().clear();
    const uint16_t tri[] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetIndices(tri, 3, 0, 0, 0x21));
    mesh.Clear(true);
    EXPECT_EQ(std::count(Record().begin(), Record().end(), "WaitOnCPUFence 5"), 1);
    EXPECT_EQ(Record().front(), "WaitOnCPUFence 5");
}

TEST_F(MeshBufferTest, WithoutADeviceThereIsNoBuffer)
{
    Mesh& mesh = QuadMesh();
    SetGfxDevice(nullptr);
    EXPECT_EQ(mesh.GetDrawBuffer(1), nullptr);
    mesh.UploadAfterLoad(true);
    EXPECT_TRUE(mesh.HasVertexData()); // nothing holds the data elsewhere
    SetGfxDevice(&device);
}
} // namespace

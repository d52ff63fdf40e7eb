/*
 * Sends meshes through their stored form and back: a test builds a mesh, writes it to bytes, loads
 * the bytes into a second mesh and compares the two, raw or packed at compression levels 1 to 3.
 * Other tests damage the mesh, the bytes or a packed mesh in memory, and check what is kept, what
 * is dropped and what is logged. NewRichMesh gives most of them a common input, and Write and
 * ReadNew are the two halves of the trip. The compression level must be set before Write, because
 * it selects the form in which the arrays are stored.
 */
#include <cmath>
#include <cstring>
#include <fstream>

#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"
#include "Runtime/Graphics/Mesh/MeshCompression.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

using namespace meshtest;

namespace
{
class MeshStoredFormTest : public MeshTest
{
protected:
    // Four vertices of a quad with every channel, two sub-meshes, skin and one blend shape.
    static Mesh& NewRichMesh()
    {
        Mesh& mesh = NewMesh();
        mesh.SetName("Quad");
        // Taken over all axes the values run from -1 to 2. The position tolerance of the
        // compressed round trip rests on that span, so changing a value here can change what that
        // test must allow.
        const std::vector<Vector3f> positions = {{-1, -1, 0}, {1, -1, 0.5f}, {1, 1, 0}, {-1, 1, 2}};
        mesh.SetVertices(positions.data(), positions.size());
        // Each normal has unit length (0.6^2 + 0.8^2 = 1), because the packed form keeps x, y and
        // a sign and rebuilds z from them. The set holds a positive, a negative and a zero z.
        const std::vector<Vector3f> normals = {{0, 0, 1}, {0.6f, 0, 0.8f}, {0, -0.6f, -0.8f}, {1, 0, 0}};
        mesh.SetNormals(normals.data(), normals.size());
        // Where z is not 0, w has the same sign as z here. Opposite signs need their own data,
        // which CompressedTangentsKeepTheSignOfWNotOfZ supplies.
        const std::vector<Vector4f> tangents = {{1, 0, 0, 1}, {0, 1, 0, -1}, {0, 0.6f, 0.8f, 1}, {0.8f, 0, -0.6f, -1}};
        mesh.SetTangents(tangents.data(), tangents.size());
        const std::vector<Vector2f> uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        mesh.SetUv(0, uv.data(), uv.size());
        const std::vector<Vector2f> uv2 = {{0.5f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.75f}, {0.5f, 0.75f}};
        mesh.SetUv(1, uv2.data(), uv2.size());
        const std::vector<ColorRGBA32> colors = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {1, 2, 3, 4}};
        mesh.SetColors32(colors.data(), colors.size());
        mesh.SetSubMeshCount(2, false);
        const uint32_t first[] = {0, 1, 2};
        const uint32_t second[] = {0, 2, 3};
        // The first triangle fills three 16-bit indices, so sub-mesh 1 starts at byte 3 * 2 = 6 of
        // the index buffer.
        mesh.SetTriangles(first, 3, 0);
        mesh.SetTriangles(second, 3, 1);
        // The four vertices cover one bone, two bones, four bones and a gap, where slot 1 has no
        // weight between 0.7 and 0.3. Bone indices stay at 0 and 1 because there are two bind
        // poses.
        BoneInfluence skin[4];
        skin[0].weight[0] = 1.0f;
        skin[1].weight[0] = 0.5f;
        skin[1].weight[1] = 0.5f;
        skin[1].boneIndex[1] = 1;
        for (int k = 0; k < 4; ++k)
        {
            skin[2].weight[k] = 0.25f;
            skin[2].boneIndex[k] = k % 2;
        }
        skin[3].weight[0] = 0.7f;
        skin[3].weight[2] = 0.3f;
        skin[3].boneIndex[2] = 1;
        mesh.SetBoneWeights(skin, 4);
        Matrix4x4f poses[2];
        poses[0].SetIdentity();
        poses[1].SetIdentity();
        poses[1].Get(0, 3) = 2.0f; // row 0, column 3: float number 12
        mesh.SetBindposes(poses, 2);
        return mesh;
    }
    static ByteArray Write(Mesh& mesh, TransferInstructionFlags flags = kTransferNone)
    {
        ByteArray bytes;
        EXPECT_TRUE(WriteObjectToByteArray(mesh, bytes, flags));
        return bytes;
    }
    // Makes no check on how the load went, so that tests with cut or inconsistent bytes can go on
    // and look at what is left in the mesh.
    static Mesh& ReadNew(const ByteArray& bytes, TransferInstructionFlags flags = kTransferNone)
    {
        Mesh& mesh = NewMesh();
        ReadObjectFromByteArray(mesh, bytes, flags);
        return mesh;
    }
    // Copies one channel out as a plain vector. T must have the size and layout of the channel's
    // stored element, since its bytes are taken as they are. A channel without a pointer gives an
    // empty vector, which is why callers check the size before indexing.
    template <class T> static std::vector<T> Channel(const Mesh& mesh, int channel)
    {
        std::vector<T> out;
        const VertexData& vd = mesh.GetVertexData();
        const uint8_t* p = vd.GetChannelPointer(channel);
        for (uint32_t i = 0; p != nullptr && i < vd.GetVertexCount(); ++i)
        {
            T value;
            // Elements lie a stride apart, not sizeof(T), because several channels can share a
            // stream. The product is formed in size_t so that it is not limited to 32 bits on
            // 64-bit platforms.
            std::memcpy(&value, p + size_t(i) * vd.GetChannelStride(channel), sizeof(T));
            out.push_back(value);
        }
        return out;
    }
};

// No compression level is set, so nothing is quantised and floats can be compared for exact
// equality.
TEST_F(MeshStoredFormTest, RawRoundTripKeepsEveryArray)
{
    Mesh& mesh = NewRichMesh();
    const ByteArray bytes = Write(mesh);
    Mesh& back = ReadNew(bytes);
    EXPECT_EQ(back.GetName(), std::string("Quad"));
    EXPECT_EQ(IndexBuffer(back), IndexBuffer(mesh));
    ASSERT_EQ(back.GetSubMeshCount(), 2u);
    EXPECT_EQ(back.GetSubMesh(1).firstByte, 6u);
    EXPECT_EQ(back.GetSubMesh(1).indexCount, 3u);
    EXPECT_EQ(back.GetSubMesh(1).localAABB.GetCenter(), mesh.GetSubMesh(1).localAABB.GetCenter());
    EXPECT_EQ(back.GetAvailableChannels(), mesh.GetAvailableChannels());
    EXPECT_EQ(Channel3(back, kVertexChannelPosition), Channel3(mesh, kVertexChannelPosition));
    EXPECT_EQ(Channel3(back, kVertexChannelNormal), Channel3(mesh, kVertexChannelNormal));
    ASSERT_EQ(back.GetSkin().size(), 4u);
    // A byte compare covers the weights and the bone indices of all four vertices at once, unused
    // slots included.
    EXPECT_EQ(std::memcmp(back.GetSkin().data(), mesh.GetSkin().data(), 4 * sizeof(BoneInfluence)), 0);
    ASSERT_EQ(back.GetBindposes().size(), 2u);
    EXPECT_EQ(back.GetBindposes()[1].Get(0, 3), 2.0f);
    EXPECT_EQ(back.GetLocalAABB().GetExtent(), mesh.GetLocalAABB().GetExtent());
    // The raw form carries an empty compressed mesh: 5 float vectors of 20 bytes and 6 integer vectors of
    // 12, right before the bounds (24 bytes) and the usage flags (4).
    const size_t tail = 5 * 20 + 6 * 12 + 24 + 4;
    // Guards the unsigned subtraction below: with fewer bytes than the 200 of the tail it would
    // wrap to a huge start index.
    ASSERT_GT(bytes.size(), tail);
    // Checks 100 + 72 = 172 bytes and stops 28 before the end, because the bounds and usage flags
    // stored there need not be zero.
    for (size_t i = bytes.size() - tail; i < bytes.size() - 28; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
}

// Each level is tested against tolerances worked out from its own bit counts, so changing the
// counts of a level moves the limits along with it. Indices, colours, bone indices and bind poses
// must still match exactly.
TEST_F(MeshStoredFormTest, CompressedRoundTripStaysWithinTheLevelsBitBudgets)
{
    for (int level = 1; level <= 3; ++level)
    {
        Mesh& mesh = NewRichMesh();
        mesh.SetMeshCompression(level);
        Mesh& back = ReadNew(Write(mesh));
        const MeshCompressionBits bits = GetMeshCompressionBits(level);
        EXPECT_EQ(back.GetMeshCompression(), level);
        EXPECT_EQ(IndexBuffer(back), IndexBuffer(mesh));
        EXPECT_EQ(back.GetAvailableChannels(), mesh.GetAvailableChannels());

        // Positions span 2 on each axis at most: the error is at most range / (2^bits - 1).
        const float positionStep = 3.0f / float((1u << bits.positions) - 1) + 1e-6f;
        // The 3 in the step is 2 - (-1), the span of the position values over the three axes
        // together. The added 1e-6 leaves room for float rounding.
        const auto p0 = Channel3(mesh, kVertexChannelPosition);
        const auto p1 = Channel3(back, kVertexChannelPosition);
        ASSERT_EQ(p1.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(p1[i].x, p0[i].x, positionStep) << level;
            EXPECT_NEAR(p1[i].y, p0[i].y, positionStep) << level;
            EXPECT_NEAR(p1[i].z, p0[i].z, positionStep) << level;
        }
        // Normals: (x, y) over [-0.6, 1] at the normal bits; z rebuilt from the sign.
        const float normalStep = 1.6f / float((1u << bits.normals) - 1) * 2.0f + 1e-5f;
        // The 1.6 in the step is 1 - (-0.6), the span of x and y over the four normals. The step
        // is doubled and given 1e-5 more as slack.
        const auto n0 = Channel3(mesh, kVertexChannelNormal);
        const auto n1 = Channel3(back, kVertexChannelNormal);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(n1[i].x, n0[i].x, normalStep);
            EXPECT_NEAR(n1[i].y, n0[i].y, normalStep);
            // z needs a far wider limit than x and y, because it is a square root of what they
            // leave over. Near z = 0 a small error grows: an x of 0.99 instead of 1 gives z =
            // sqrt(1 - 0.9801), about 0.14.
            EXPECT_NEAR(n1[i].z, n0[i].z, 0.35f);
            // The comparison is strict, so the fourth normal, whose z is 0, must come back with a
            // z of 0 or below, not with a small positive one.
            EXPECT_EQ(n1[i].z > 0.0f, n0[i].z > 0.0f);
        }
        const auto t1 = Channel<Vector4f>(back, kVertexChannelTangent);
        ASSERT_EQ(t1.size(), 4u);
        // w is compared exactly, as it is kept as a sign and so has no rounding error.
        EXPECT_EQ(t1[1].w, -1.0f);
        EXPECT_EQ(t1[2].w, 1.0f);
        // UVs (UV0 then UV1 in one vector over [0, 1]): the adjusted bits are the base bits.
        const float uvStep = 1.0f / float((1u << bits.uvs) - 1) + 1e-6f;
        // Both sets share one packed vector, so UV1 values in the wrong half of it would show up
        // here as UV0 values.
        const auto uv = Channel<Vector2f>(back, kVertexChannelUV0);
        const auto uv2 = Channel<Vector2f>(back, kVertexChannelUV1);
        ASSERT_EQ(uv2.size(), 4u);
        EXPECT_NEAR(uv[2].x, 1.0f, uvStep);
        EXPECT_NEAR(uv2[1].x, 0.75f, uvStep);
        EXPECT_EQ(Channel<ColorRGBA32>(back, kVertexChannelColor)[1], ColorRGBA32(0, 255, 0, 128));
        // Skin: 15 + 16 for (0.5, 0.5); 7, 7, 7 and the implied 10 for four quarters.
        ASSERT_EQ(back.GetSkin().size(), 4u);
        // Weights are whole 31sts, rounded down, and the last bone in use takes what is missing to
        // 31. 0.5 * 31 = 15.5 gives 15, which leaves 16 for the second bone. 0.25 * 31 = 7.75
        // gives 7 three times, which leaves 31 - 21 = 10 for the fourth.
        EXPECT_FLOAT_EQ(back.GetSkin()[1].weight[0], 15.0f / 31.0f);
        EXPECT_FLOAT_EQ(back.GetSkin()[1].weight[1], 16.0f / 31.0f);
        EXPECT_EQ(back.GetSkin()[1].boneIndex[1], 1);
        EXPECT_FLOAT_EQ(back.GetSkin()[2].weight[2], 7.0f / 31.0f);
        EXPECT_FLOAT_EQ(back.GetSkin()[2].weight[3], 10.0f / 31.0f);
        EXPECT_EQ(back.GetSkin()[2].boneIndex[3], 1);
        EXPECT_FLOAT_EQ(back.GetSkin()[3].weight[2], 10.0f / 31.0f); // 21 + 0 + 9 + remainder 1
        // Bind poses are stored raw and come back exactly.
        EXPECT_EQ(back.GetBindposes()[1].Get(0, 3), 2.0f);
    }
}

// Compression keeps each tangent's handedness, its w, apart from the sign of z that rebuilds z: the
// tangents below have w and z of opposite signs (and one z of 0 with w positive).
TEST_F(MeshStoredFormTest, CompressedTangentsKeepTheSignOfWNotOfZ)
{
    for (int level = 1; level <= 3; ++level)
    {
        Mesh& mesh = NewRichMesh();
        const std::vector<Vector4f> tangents = {
            {0, 0.6f, 0.8f, -1}, {0.8f, 0, -0.6f, 1}, {0.6f, 0, 0.8f, -1}, {1, 0, 0, 1}};
        mesh.SetTangents(tangents.data(), tangents.size());
        mesh.SetMeshCompression(level);
        Mesh& back = ReadNew(Write(mesh));
        const auto t1 = Channel<Vector4f>(back, kVertexChannelTangent);
        ASSERT_EQ(t1.size(), 4u) << level;
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(t1[i].w, tangents[i].w) << level << " tangent " << i;
            // A z of 0 is left out, because rounding in x and y can rebuild it as a small nonzero
            // value.
            if (tangents[i].z != 0.0f)
            {
                EXPECT_EQ(t1[i].z > 0.0f, tangents[i].z > 0.0f) << level << " tangent " << i;
            }
        }
    }
}

// All nine floats are the same, so their range is 0 and each item decodes as the start value
// without rounding. With one different coordinate the range would be nonzero and exact equality
// could no longer be expected, least of all at level 3.
TEST_F(MeshStoredFormTest, EqualPositionsComeBackExactly)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> same(3, Vector3f(-7.3f, -7.3f, -7.3f));
    mesh.SetVertices(same.data(), same.size());
    mesh.SetMeshCompression(3);
    Mesh& back = ReadNew(Write(mesh));
    EXPECT_EQ(Channel3(back, kVertexChannelPosition), same);
}

// The tree describes the layout and must not depend on the data, so both forms have the same
// fields, and the one not in use is stored empty.
TEST_F(MeshStoredFormTest, TypeTreesOfRawAndCompressedMeshesAreIdentical)
{
    Mesh& raw = NewRichMesh();
    Mesh& compressed = NewRichMesh();
    compressed.SetMeshCompression(2);
    TypeTreeNode a, b;
    GenerateTypeTree(raw, a, kTransferNone);
    GenerateTypeTree(compressed, b, kTransferNone);
    EXPECT_TRUE(CompareTypeTrees(a, b));
    EXPECT_EQ(a.m_Type, "Mesh");
    // Pins the version of the stored layout, so a change of version has to be made here as well.
    EXPECT_EQ(a.m_Version, 8);
}

// A copy in memory takes over the level but must not go through the packing, which would lose
// precision. Exact equality shows this: the z of 0.5 lies half way between -1 and 2, and with an
// odd number of steps, 2^bits - 1, no step falls on it.
TEST_F(MeshStoredFormTest, InMemoryCopyOfACompressedMeshKeepsTheRawArrays)
{
    Mesh& mesh = NewRichMesh();
    mesh.SetMeshCompression(3);
    Mesh& copy = NewMesh();
    ASSERT_TRUE(CopySerialized(mesh, copy));
    EXPECT_EQ(copy.GetMeshCompression(), 3);
    EXPECT_EQ(Channel3(copy, kVertexChannelPosition), Channel3(mesh, kVertexChannelPosition));
    EXPECT_EQ(Channel3(copy, kVertexChannelNormal), Channel3(mesh, kVertexChannelNormal));
}

TEST_F(MeshStoredFormTest, UvOneWithoutUvZeroIsDroppedWithTheMessage)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> positions(2, Vector3f(1, 2, 3));
    mesh.SetVertices(positions.data(), 2);
    const std::vector<Vector2f> uv2(2, Vector2f(0.5f, 0.5f));
    mesh.SetUv(1, uv2.data(), 2);
    mesh.SetMeshCompression(1);
    // The capture must exist before the next line, which both writes and reads, or the message
    // would be missed.
    ScopedLogCapture log;
    Mesh& back = ReadNew(Write(mesh));
    EXPECT_TRUE(gameobjecttest::HasLogEntry(log, "Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 "
                                 "channel. UVs will be dropped."));
    // 1 is the bit of the position channel alone: the UVs are gone, while the rest of the mesh is
    // still stored and loaded.
    EXPECT_EQ(back.GetAvailableChannels(), 1u);
}

TEST_F(MeshStoredFormTest, VerticesWithoutPositionsAreRefusedWhereverTheMeshGoes)
{
    // Normals and a triangle over three vertices, no position channel (outside bytes can say so).
    auto makeHeadless = [this]() -> Mesh& {
        Mesh& mesh = NewMesh();
        mesh.SetName("Headless");
        // Sets the layout directly with the normal bit alone, which is how the mesh gets vertices
        // but no positions.
        mesh.ResizeVerticesWithLayout(3, 1u << kVertexChannelNormal);
        const std::vector<Vector3f> normals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
        std::memcpy(mesh.GetVertexDataForWriting().GetChannelPointer(kVertexChannelNormal), normals.data(),
                    sizeof(Vector3f) * 3);
        const uint32_t triangle[] = {0, 1, 2};
        mesh.SetTriangles(triangle, 3, 0);
        return mesh;
    };
    struct Case
    {
        const char* what;
        int compression;
        const char* message;
    };
    const Case cases[] = {
        {"stored raw: refused at load", 0, "Mesh 'Headless' holds inconsistent data: the vertices have no positions"},
        {"stored compressed: refused when written", 2, "Mesh 'Headless' has vertices without positions"},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = makeHeadless();
        // Makes sure that there are vertices to refuse. Without them the zero counts checked after
        // the load would prove nothing.
        ASSERT_EQ(mesh.GetVertexCount(), 3u) << c.what;
        mesh.SetMeshCompression(c.compression);
        ScopedLogCapture log;
        Mesh& back = ReadNew(Write(mesh));
        EXPECT_NE(log.All().find(c.message), std::string::npos) << c.what << ": " << log.All();
        // Refused whole, consistently: no vertices, no triangle naming them, and no second complaint.
        EXPECT_EQ(log.All().find("Compressed data of mesh"), std::string::npos) << c.what << ": " << log.All();
        EXPECT_EQ(back.GetVertexCount(), 0u) << c.what;
        EXPECT_EQ(back.GetAvailableChannels(), 0u) << c.what;
        EXPECT_EQ(back.GetSubMesh(0).indexCount, 0u) << c.what;
    }

    // The compressed round trip of what a load leaves is the same empty mesh.
    Mesh& loaded = ReadNew(Write(makeHeadless()));
    CompressedMesh compressed;
    // The loaded mesh has already been emptied, so this covers packing and expanding a mesh
    // without vertices, which must succeed and not count as inconsistent.
    BuildCompressedMesh(compressed, loaded, 1);
    Mesh& expanded = NewMesh();
    EXPECT_TRUE(ExpandCompressedMesh(compressed, expanded));
    EXPECT_EQ(expanded.GetVertexCount(), 0u);
}

TEST_F(MeshStoredFormTest, TruncatedDataNeverCrashes)
{
    // 0 is the raw form, and 1 and 3 are the lowest and highest packed levels.
    for (int level : {0, 1, 3})
    {
        Mesh& mesh = NewRichMesh();
        mesh.SetMeshCompression(level);
        const ByteArray bytes = Write(mesh);
        ScopedLogCapture log;
        // Starts with no bytes at all and grows by 4, so the cut falls into each stored part in
        // turn. The complete data is never among the prefixes.
        for (size_t cut = 0; cut < bytes.size(); cut += 4)
        {
            ByteArray prefix;
            prefix.assign(bytes.begin(), bytes.begin() + ptrdiff_t(cut));
            Mesh& back = ReadNew(prefix);
            // Whatever survived is self-consistent: every sub-mesh lies inside the index buffer.
            for (size_t s = 0; s < back.GetSubMeshCount(); ++s)
            {
                if (back.GetSubMesh(s).indexCount != 0)
                {
                    EXPECT_NE(back.GetSubMeshIndexData(int(s)), nullptr);
                }
            }
            // Skin entries are looked up by vertex number, so a skin is usable only with exactly
            // one entry per vertex.
            EXPECT_TRUE(back.GetSkin().empty() || back.GetSkin().size() == back.GetVertexCount());
            // Each pass makes another mesh, one for every 4 bytes of data, so it is destroyed at
            // once and not left to pile up.
            DestroySingleObject(&back);
        }
    }
}

TEST_F(MeshStoredFormTest, InconsistentLoadedPartsAreDropped)
{
    // The three flags say which parts the load must drop; a part whose flag is false must survive.
    // The corrupt member is a plain function pointer, so the lambdas in the table cannot capture
    // anything.
    struct Case
    {
        const char* name;
        void (*corrupt)(Mesh&);
        bool subMeshEmpty, skinGone, shapesGone;
    };
    // Several cases sit just past a limit: bone index 2 with two bind poses, blend-shape vertex 4
    // with vertices 0 to 3, frame count 2 with one shape. Resizing to 3 vertices breaks two parts
    // at once: the skin still has 4 entries, and the blend shape still names vertex 3. That case
    // also cuts the mesh to one sub-mesh with valid indices, so the triangles stay out of it.
    const Case cases[] = {
        {"sub-mesh past the index buffer", [](Mesh& m) { m.GetSubMeshesForWriting()[1].indexCount = 40; }, true, false, false},
        {"index past the vertices",
         [](Mesh& m) {
             const uint32_t bad[] = {0, 1, 2};
             m.SetTriangles(bad, 3, 1);
             // Vertex 9 is written straight into the index buffer, so it does not pass through
             // SetTriangles.
             const_cast<uint16_t*>(m.GetSubMeshIndexData(1))[2] = 9;
         },
         true, false, false},
        {"bone index past the bind poses", [](Mesh& m) { const_cast<BoneInfluence&>(m.GetSkin()[2]).boneIndex[1] = 2; }, false, true, false},
        {"negative bone index", [](Mesh& m) { const_cast<BoneInfluence&>(m.GetSkin()[0]).boneIndex[3] = -1; }, false, true, false},
        {"skin of another length", [](Mesh& m) { m.GetVertexDataForWriting().Resize(3, m.GetAvailableChannels(), m.GetStreamsLayout(), m.GetVertexChannelsLayout()); m.SetSubMeshCount(1, false); const uint32_t t[] = {0, 1, 2}; m.SetTriangles(t, 3, 0); }, false, true, true},
        {"blend-shape vertex past the vertices", [](Mesh& m) { m.GetBlendShapeDataForWriting().vertices[0].index = 4; }, false, false, true},
        {"frame range past the shapes", [](Mesh& m) { m.GetBlendShapeDataForWriting().channels[0].frameCount = 2; }, false, false, true},
        {"frame count 0", [](Mesh& m) { m.GetBlendShapeDataForWriting().channels[0].frameCount = 0; }, false, false, true},
        {"missing full weight", [](Mesh& m) { m.GetBlendShapeDataForWriting().fullWeights.clear(); }, false, false, true},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = NewRichMesh();
        BlendShapeData& shapes = mesh.GetBlendShapeDataForWriting();
        BlendShapeVertex v;
        // 3 is the last valid vertex, so the shape is valid with four vertices and becomes invalid
        // when the mesh is resized to three.
        v.index = 3;
        shapes.vertices.push_back(v);
        MeshBlendShape shape;
        shape.vertexCount = 1;
        shapes.shapes.push_back(shape);
        MeshBlendShapeChannel channel;
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        shapes.fullWeights.push_back(100.0f);
        // Runs after the blend shape is complete, so that each failure comes from the one change
        // of its case.
        c.corrupt(mesh);
        ScopedLogCapture log;
        Mesh& back = ReadNew(Write(mesh));
        EXPECT_NE(log.All().find("Mesh 'Quad' holds inconsistent data"), std::string::npos) << c.name;
        // With a single sub-mesh the first condition is already false, which is the value the
        // resize case expects.
        EXPECT_EQ(back.GetSubMeshCount() > 1 && back.GetSubMesh(1).indexCount == 0, c.subMeshEmpty) << c.name;
        EXPECT_EQ(back.GetSkin().empty(), c.skinGone) << c.name;
        EXPECT_EQ(back.GetBlendShapeData().channels.empty(), c.shapesGone) << c.name;
        // Compares with the mesh after its corruption, so 3 is expected in the resize case and 4
        // in the others. Dropping a part must leave the vertices alone.
        EXPECT_EQ(back.GetVertexCount(), mesh.GetVertexCount()) << c.name;
    }
}

TEST_F(MeshStoredFormTest, CorruptCompressedVectorsLeaveTheMeshEmpty)
{
    Mesh& source = NewRichMesh();
    CompressedMesh good;
    BuildCompressedMesh(good, source, 1);
    struct Case
    {
        const char* name;
        void (*corrupt)(CompressedMesh&);
    };
    // Four vertices need 12 position floats, 8 normal floats and 4 colours, and the wrong counts
    // are measured against these. The colour data is enlarged so that the count is at fault and
    // not a lack of bytes. Items of 0 bits need no data at all, so a check of the data length
    // alone would let 0xFFFFFFF0 of them pass. At most three weights per vertex are stored, the
    // fourth being implied, so 13 is one more than 4 * 3.
    const Case cases[] = {
        {"bit size 33", [](CompressedMesh& c) { c.m_Vertices.m_BitSize = 33; }},
        {"short data", [](CompressedMesh& c) { c.m_Triangles.m_Data.pop_back(); }},
        {"normal count", [](CompressedMesh& c) { c.m_Normals.m_NumItems = 6; }},
        {"sign count", [](CompressedMesh& c) { c.m_TangentSigns.m_NumItems = 3; }},
        {"uv count", [](CompressedMesh& c) { c.m_UV.m_NumItems = 10; }},
        {"colour count", [](CompressedMesh& c) { c.m_Colors.m_NumItems = 5; c.m_Colors.m_Data.resize(64); }},
        {"position count", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 13; }},
        {"huge item count of no bits", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 0xFFFFFFF0u; c.m_Vertices.m_BitSize = 0; }},
        {"skin past its bones", [](CompressedMesh& c) { c.m_BoneIndices.m_NumItems -= 1; }},
        {"huge weight count of no bits", [](CompressedMesh& c) { c.m_Weights.m_NumItems = 0xFFFFFFF0u; c.m_Weights.m_BitSize = 0; }},
        {"more weights than the vertices take", [](CompressedMesh& c) { c.m_Weights.m_NumItems = 13; c.m_Weights.m_BitSize = 0; }},
    };
    for (const Case& c : cases)
    {
        // Works on a copy, so each case has a single defect and good can still be expanded after
        // the loop.
        CompressedMesh bad = good;
        c.corrupt(bad);
        Mesh& mesh = NewMesh();
        mesh.SetName("Broken");
        ScopedLogCapture log;
        EXPECT_FALSE(ExpandCompressedMesh(bad, mesh)) << c.name;
        EXPECT_NE(log.All().find("Compressed data of mesh 'Broken' is inconsistent"), std::string::npos) << c.name;
        // The mesh must end up empty whichever vector is bad, even if other vectors could have
        // been decoded.
        EXPECT_EQ(mesh.GetVertexCount(), 0u) << c.name;
        EXPECT_EQ(mesh.CountIndices(), 0u) << c.name;
        EXPECT_TRUE(mesh.GetSkin().empty()) << c.name;
    }
    Mesh& mesh = NewMesh();
    EXPECT_TRUE(ExpandCompressedMesh(good, mesh));
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
}

TEST_F(MeshStoredFormTest, NormalPastUnitLengthIsRescaled)
{
    CompressedMesh packed;
    // One vertex is needed, since the number of normals is checked against the number of vertices.
    const float positions[3] = {0, 0, 0};
    PackFloatBits(packed.m_Vertices, positions, 3, 12, 1, 8, false);
    const float xy[4] = {0.8f, 0.8f, -1.0f, 0.0f};
    PackFloatBits(packed.m_Normals, xy, 2, 8, 1, 8, false); // one normal (0.8, 0.8): x^2 + y^2 > 1
    packed.m_Normals.m_Range = 0.0f;                        // every item decodes as 0.8
    const uint32_t sign = 1;
    PackIntBits(packed.m_NormalSigns, &sign, 1);
    Mesh& mesh = NewMesh();
    ASSERT_TRUE(ExpandCompressedMesh(packed, mesh));
    const Vector3f n = Channel3(mesh, kVertexChannelNormal)[0];
    // 0.64 + 0.64 = 1.28 leaves a negative value under the root for z. So z becomes 0 and x and y
    // are divided by sqrt(1.28), which gives 0.8 / 1.1314 = 0.7071.
    EXPECT_NEAR(n.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(n.z, 0.0f);
}

TEST_F(MeshStoredFormTest, BlendShapeVerticesFromAResourceImageAreNotOwned)
{
    TemporaryFolder folder;
    BlendShapeVertex image[2];
    // Only the second element gets values, so the checks also show that elements are found at the
    // right distance from the start.
    image[1].index = 7;
    image[1].vertex = Vector3f(1, 2, 3);
    {
        // The inner scope closes the stream, so the bytes are in the file before the image is
        // loaded.
        std::ofstream out(folder / "mesh.resS", std::ios::binary);
        out.write(reinterpret_cast<const char*>(image), sizeof(image));
    }
    ResourceImage loaded(EngineString((folder / "mesh.resS").c_str()), false);
    ASSERT_TRUE(loaded.IsLoaded());

    // Five words of 4 bytes: count and offset for the vertices, then a count of 0 for each of the
    // three other arrays.
    std::vector<uint8_t> bytes(4 * 5, 0);
    const uint32_t placeholder[2] = {2, 0}; // two vertices at offset 0
    std::memcpy(bytes.data(), placeholder, 8);
    serialize_test::VectorCacheReader cache(bytes, 64);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(cache, 0, bytes.size(), kTransferNone);
    transfer.RequestResourceImage(&loaded);
    {
        // The data is destroyed at the end of this scope, while the image lives on. The vertices
        // point into the image, so this order is required.
        BlendShapeData data;
        data.Transfer(transfer);
        ASSERT_EQ(data.vertices.size(), 2u);
        EXPECT_FALSE(data.vertices.owns_data());
        EXPECT_EQ(data.vertices[1].index, 7u);
        EXPECT_EQ(data.vertices[1].vertex, Vector3f(1, 2, 3));
        data.Clear(); // frees only what it owns
    }
    // Read after both Clear and the destructor, to show that neither changed the memory of the
    // image.
    EXPECT_EQ(reinterpret_cast<const BlendShapeVertex*>(loaded.GetData())[1].index, 7u);
}
} // namespace

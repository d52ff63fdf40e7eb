/*
 * Exercises a mesh from creation to destruction through its public calls and checks the data it
 * leaves behind: vertex layout, index buffer, sub-mesh ranges, bounds, normals, skin caches and
 * runtime IDs. Tests build a mesh through the fixture, give it vertices before indices or bone
 * weights, because both are checked against the vertex count, and then compare the results with
 * hand-worked values. Error paths are checked through captured log lines together with proof that
 * the mesh did not change. Notification tests link users to one mesh and compare a shared, ordered
 * record of messages, so that record is cleared just before the step under test.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Runtime/Graphics/Mesh/NormalAccumulation.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

using namespace meshtest;

namespace
{
using Strings = std::vector<std::string>;

// These texts are compared whole with the captured log lines, so wording, capitals and punctuation
// are part of the tested behaviour. Changing a message in the mesh code means changing it here
// too.
const char* const kNullMessage = "failed setting triangles. triangles is NULL";
const char* const kSubMeshMessage = "Failed setting triangles. Submesh index is out of bounds.";
const char* const kMultipleMessage =
    "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.";
const char* const kRangeMessage =
    "Failed setting triangles. Some indices are referencing out of bounds vertices.";
const char* const kGetSubMeshMessage = "Failed getting triangles. Submesh index is out of bounds.";
const char* const kTopologyMessage = "Failed getting triangles. Submesh topology is lines or points.";

// Makes points that differ from one another and are exact in float, so tests can compare them with
// plain equality. Point 4, for example, is (4, 1, -4). The index is converted to float before it
// is negated, since negating the unsigned value would wrap.
std::vector<Vector3f> Points(size_t count)
{
    std::vector<Vector3f> points;
    for (size_t i = 0; i < count; ++i)
        points.push_back(Vector3f(float(i), float(i % 3), -float(i)));
    return points;
}

// A fresh mesh has one empty sub-mesh rather than none, and both dirty flags start set. The
// expected ID of 1 requires that no IDs are left in use by earlier tests.
TEST_F(MeshTest, NewMeshHasOneEmptySubMeshAndDirtyFlags)
{
    Mesh& mesh = NewMesh();
    ASSERT_EQ(mesh.GetSubMeshCount(), 1u);
    const SubMesh& sm = mesh.GetSubMesh(0);
    EXPECT_EQ(sm.firstByte, 0u);
    EXPECT_EQ(sm.indexCount, 0u);
    EXPECT_EQ(sm.topology, 0);
    EXPECT_EQ(sm.vertexCount, 0u);
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_EQ(mesh.GetAvailableChannels(), 0u);
    EXPECT_EQ(mesh.GetLocalAABB().GetExtent(), Vector3f(0, 0, 0));
    EXPECT_TRUE(mesh.IsReadable());
    EXPECT_TRUE(mesh.IsVertexDataChanged());
    EXPECT_TRUE(mesh.IsIndexDataChanged());
    EXPECT_EQ(mesh.GetSubMeshIndexData(0), nullptr);
    EXPECT_EQ(mesh.GetRuntimeMeshID(), 1u);
    EXPECT_EQ(Object::GetClassInfo(ClassID::Mesh)->name, "Mesh");
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID::Mesh, ClassID::NamedObject));
}

// A freed ID is taken by the next mesh before a new number is used. Here 2 is freed and taken
// again, then 3 is, and with the pool empty the mesh after that gets 4.
TEST_F(MeshTest, MeshIDsAreReusedLastInFirstOut)
{
    Mesh& a = NewMesh();
    Mesh* b = &NewMesh();
    Mesh* c = &NewMesh();
    EXPECT_EQ(a.GetRuntimeMeshID(), 1u);
    EXPECT_EQ(b->GetRuntimeMeshID(), 2u);
    EXPECT_EQ(c->GetRuntimeMeshID(), 3u);
    DestroySingleObject(b);
    EXPECT_EQ(NewMesh().GetRuntimeMeshID(), 2u);
    DestroySingleObject(c);
    Mesh& e = NewMesh();
    Mesh& f = NewMesh();
    EXPECT_EQ(e.GetRuntimeMeshID(), 3u);
    EXPECT_EQ(f.GetRuntimeMeshID(), 4u);
    // An ID is taken once: a second after-load step keeps it.
    f.OnAfterLoad(4);
    EXPECT_EQ(f.GetRuntimeMeshID(), 4u);
    // ID 0 is what a mesh reports once it has released its resources. If it entered the pool, the
    // next mesh would get 0 instead of 5.
    Mesh::FreeMeshID(0); // never handed out: ignored
    EXPECT_EQ(NewMesh().GetRuntimeMeshID(), 5u);
}

// Mask 0x0B selects channels 0, 1 and 3: positions, normals and the first uv set. Each row gives
// the normal's format and where the uv ends up.
TEST_F(MeshTest, ChannelAndStreamLayoutFollowCapsCompressionAndSkin)
{
    struct Case
    {
        bool halfSupported;
        int compression;
        bool skinned;
        uint8_t normalFormat;
        uint8_t normalDimension;
        uint8_t uvStream;
        uint8_t uvOffset;
    };
    // The uv offset is the size of what precedes it in its stream. Positions take 12 bytes;
    // normals add 12 as three floats, 8 as four halves or 4 as four bytes, which gives 24, 20 or
    // 16. A skin moves the uv to stream 1, where it starts at 0. Level 3 leaves this layout in
    // full floats even when halves are supported.
    const Case cases[] = {
        {false, 0, false, kChannelFormatFloat, 3, 0, 24},
        {false, 1, false, kChannelFormatFloat, 3, 0, 24}, // no half attributes: full floats
        {false, 2, true, kChannelFormatFloat, 3, 1, 0},
        {true, 1, false, kChannelFormatFloat16, 4, 0, 20},
        {true, 2, false, kChannelFormatByte, 4, 0, 16},
        {true, 2, true, kChannelFormatByte, 4, 1, 0},
        {true, 3, false, kChannelFormatFloat, 3, 0, 24},
    };
    for (const Case& c : cases)
    {
        // Set before the vertices are laid out, because the channel formats depend on it.
        GetGraphicsCaps().has16BitFloatVertex = c.halfSupported;
        Mesh& mesh = NewMesh();
        mesh.SetStreamCompression(c.compression);
        mesh.ResizeVerticesWithLayout(3, 0x0B);
        // The weights arrive after the vertices were laid out and no resize follows, so
        // SetBoneWeights itself has to split the streams. It takes exactly one influence per
        // vertex, hence three.
        if (c.skinned)
        {
            std::vector<BoneInfluence> weights(3);
            ASSERT_TRUE(mesh.SetBoneWeights(weights.data(), weights.size()));
        }
        const VertexData& data = mesh.GetVertexData();
        SCOPED_TRACE(testing::Message() << c.halfSupported << " " << c.compression << " " << c.skinned);
        EXPECT_EQ(data.GetChannel(1).format, c.normalFormat);
        EXPECT_EQ(data.GetChannel(1).dimension, c.normalDimension);
        EXPECT_EQ(data.GetChannel(3).stream, c.uvStream);
        EXPECT_EQ(data.GetChannel(3).offset, c.uvOffset);
        // Splitting channels over two streams must not change which channels the mesh has.
        EXPECT_EQ(data.GetChannelMask(), 0x0Bu);
    }
}

// Mask 0x09 is positions plus the first uv set. With a skin the uv (0x08) moves to stream 1, and
// without one both return to stream 0, so the vertex data is rewritten twice and its values must
// survive both moves.
TEST_F(MeshTest, LosingSkinBringsBackTheSingleLayoutWithValuesKept)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, Points(3), 0x09);
    // A recognisable value in the last vertex shows whether the uv data is carried over with the
    // right stride and offset.
    mesh.GetVertexDataForWriting().GetVector2fChannel(3)[2] = Vector2f(5, 6);
    std::vector<BoneInfluence> weights(3);
    ASSERT_TRUE(mesh.SetBoneWeights(weights.data(), 3));
    EXPECT_EQ(mesh.GetVertexData().GetStream(1).channelMask, 0x08u);
    EXPECT_EQ(mesh.GetVertexData().GetVector2fChannel(3)[2], Vector2f(5, 6));
    // Null with a count of 0 is the accepted way to remove a skin; null with any other count is
    // refused.
    ASSERT_TRUE(mesh.SetBoneWeights(nullptr, 0));
    EXPECT_TRUE(mesh.GetSkin().empty());
    EXPECT_EQ(mesh.GetVertexData().GetStream(0).channelMask, 0x09u);
    EXPECT_EQ(mesh.GetVertexData().GetStream(1).channelMask, 0u);
    EXPECT_EQ(mesh.GetVertexData().GetVector2fChannel(3)[2], Vector2f(5, 6));
    EXPECT_EQ(Channel3(mesh, 0), Points(3));

    // A blend-shape channel alone also splits the streams at the next rebuild.
    MeshBlendShapeChannel channel;
    // The channel is added straight to the data, so nothing is rebuilt yet. The resize that
    // follows keeps the same count and mask and still has to rebuild the layout for the split to
    // appear.
    mesh.GetBlendShapeDataForWriting().channels.push_back(channel);
    mesh.ResizeVerticesWithLayout(3, 0x09);
    EXPECT_EQ(mesh.GetVertexData().GetStream(1).channelMask, 0x08u);
}

// One call of SetIndices on a mesh that already has two sub-meshes of three indices each, with the
// full state expected afterwards. Refused calls expect the starting state.
struct SetIndicesCase
{
    const char* name;
    // Bit 1 means the indices are 16-bit, and bit 8 means only the size is set and the data is not
    // read.
    int flags;
    int topology;
    int subMesh;
    std::vector<uint32_t> indices; // handed as 16- or 32-bit by flag 1
    // Passes a null pointer while the count is still taken from the length of the indices above.
    bool null;
    bool ok;
    // nullptr means that nothing may be logged.
    const char* message;
    // The whole index buffer after the call, stored as 16-bit whatever width was handed in, so a
    // wrongly moved neighbour shows up as well.
    std::vector<uint16_t> buffer;
    // Where each sub-mesh starts, in bytes at two bytes per index: {0, 12} means six indices lie
    // before the second one.
    std::vector<uint32_t> firstBytes;
};

// Replacing one sub-mesh's indices resizes its part of the shared buffer and moves the sub-meshes
// behind it. Growing the first from three to six indices moves the second from byte 6 to byte 12,
// and emptying it moves the second to byte 0.
TEST_F(MeshTest, SetIndicesTable)
{
    // Two sub-meshes {0, 1, 2} and {1, 2, 3} over four vertices.
    const std::vector<uint16_t> start{0, 1, 2, 1, 2, 3};
    // Size-only calls keep part of the old contents. Growing keeps the old indices and appends
    // zeros, so {0, 1, 2} becomes {0, 1, 2, 0, 0, 0}; shrinking drops indices from the front, so
    // {0, 1, 2} cut to one leaves {2}. The multiple-of-3 rule applies to topology 0 alone, which
    // is why seven quad indices and five line indices pass. The value 65536 must be refused before
    // it is narrowed, since in 16 bits it would turn into the valid index 0.
    const std::vector<SetIndicesCase> cases = {
        {"replace 32-bit",
         0,
         0,
         0,
         {3, 2, 1, 0, 1, 2},
         false,
         true,
         nullptr,
         {3, 2, 1, 0, 1, 2, 1, 2, 3},
         {0, 12}},
        {"grow second 16-bit",
         1,
         0,
         1,
         {0, 0, 0, 1, 1, 1},
         false,
         true,
         nullptr,
         {0, 1, 2, 0, 0, 0, 1, 1, 1},
         {0, 6}},
        {"same size", 0, 0, 0, {3, 3, 3}, false, true, nullptr, {3, 3, 3, 1, 2, 3}, {0, 6}},
        {"empty first", 1, 0, 0, {}, false, true, nullptr, {1, 2, 3}, {0, 0}},
        {"null", 0, 0, 0, {0, 1, 2}, true, false, kNullMessage, start, {0, 6}},
        {"null but empty", 0, 0, 1, {}, true, true, nullptr, {0, 1, 2}, {0, 6}},
        {"sub-mesh 2", 0, 0, 2, {0, 1, 2}, false, false, kSubMeshMessage, start, {0, 6}},
        {"sub-mesh -1", 0, 0, -1, {0, 1, 2}, false, false, kSubMeshMessage, start, {0, 6}},
        {"7 triangle indices", 0, 0, 0, {0, 1, 2, 3, 0, 1, 2}, false, false, kMultipleMessage, start, {0, 6}},
        {"7 quad indices",
         0,
         2,
         0,
         {0, 1, 2, 3, 0, 1, 2},
         false,
         true,
         nullptr,
         {0, 1, 2, 3, 0, 1, 2, 1, 2, 3},
         {0, 14}},
        {"index = vertex count", 0, 0, 0, {0, 1, 4}, false, false, kRangeMessage, start, {0, 6}},
        {"16-bit index = vertex count", 1, 0, 1, {4, 0, 1}, false, false, kRangeMessage, start, {0, 6}},
        {"32-bit index past 16 bits", 0, 0, 0, {65536, 1, 2}, false, false, kRangeMessage, start, {0, 6}},
        {"size only, grow, null",
         8,
         0,
         0,
         {0, 0, 0, 0, 0, 0},
         true,
         true,
         nullptr,
         {0, 1, 2, 0, 0, 0, 1, 2, 3},
         {0, 12}},
        {"size only, shrink", 8, 3, 0, {0}, true, true, nullptr, {2, 1, 2, 3}, {0, 2}},
        {"size only, no checks", 9, 3, 1, {9, 9}, false, true, nullptr, {0, 1, 2, 2, 3}, {0, 6}},
        {"topology 6 unchecked", 0, 6, 1, {0, 1}, false, true, nullptr, {0, 1, 2, 0, 1}, {0, 6}},
        {"lines, odd count",
         0,
         3,
         0,
         {0, 1, 2, 3, 0},
         false,
         true,
         nullptr,
         {0, 1, 2, 3, 0, 1, 2, 3},
         {0, 10}},
    };
    // Every case gets its own mesh, so the result of one cannot leak into the next.
    for (const SetIndicesCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = NewMesh();
        // The four vertices must exist first: indices are checked against the vertex count, and
        // the starting ones go up to 3.
        SetPositions(mesh, Points(4));
        // SetIndices does not create sub-meshes; an index past the last one is refused, so the
        // second has to be made here.
        mesh.SetSubMeshCount(2, false);
        ASSERT_TRUE(mesh.SetIndices(start.data(), 3, 0, 0, 1));
        ASSERT_TRUE(mesh.SetIndices(start.data() + 3, 3, 1, 0, 1));
        ASSERT_EQ(IndexBuffer(mesh), start);
        // A 16-bit copy made for every case but passed only when flag bit 1 is set. It cuts 65536
        // down to 0, which does no harm because that case passes the 32-bit array.
        std::vector<uint16_t> narrow(c.indices.begin(), c.indices.end());
        const void* data = c.null               ? nullptr
                           : (c.flags & 1) != 0 ? static_cast<const void*>(narrow.data())
                                                : static_cast<const void*>(c.indices.data());
        const int topologyBefore = mesh.GetSubMesh(0).topology;

        // Capturing starts after the setup, so the log holds only what the tested call writes.
        ScopedLogCapture log;
        EXPECT_EQ(mesh.SetIndices(data, uint32_t(c.indices.size()), c.subMesh, c.topology, c.flags), c.ok);
        EXPECT_EQ(Lines(log), c.message != nullptr ? Strings{c.message} : Strings{});
        EXPECT_EQ(IndexBuffer(mesh), c.buffer);
        EXPECT_EQ(FirstBytes(mesh), c.firstBytes);
        if (c.ok)
        {
            // c.subMesh is a valid position only when the call succeeded; refused cases include -1
            // and 2.
            EXPECT_EQ(mesh.GetSubMesh(size_t(c.subMesh)).indexCount, c.indices.size());
            EXPECT_EQ(mesh.GetSubMesh(size_t(c.subMesh)).topology, c.topology);
        }
        else
            EXPECT_EQ(mesh.GetSubMesh(0).topology, topologyBefore);
        DestroySingleObject(&mesh);
    }
}

// Reserving in one call must give the same ranges as sizing the sub-meshes one after another.
// Counts 6, 0, 12 and 3 start at bytes 0, 12, 12 and 36, and the empty sub-mesh shares its start
// with the next one.
TEST_F(MeshTest, ReservingAllSubMeshIndicesAtOnceMatchesReservingThemOneByOne)
{
    const uint32_t counts[] = {6, 0, 12, 3};
    Mesh& single = NewMesh();
    Mesh& batched = NewMesh();
    for (Mesh* mesh : {&single, &batched})
    {
        SetPositions(*mesh, Points(8));
        // Earlier contents are replaced.
        const uint16_t old[] = {0, 1, 2, 3, 4, 5};
        ASSERT_TRUE(mesh->SetIndices(old, 6, 0, 0, 1));
    }
    single.SetSubMeshCount(4, false);
    // Flag 0x8 sets only the size, so null data is accepted with a non-zero count, and 0x20 leaves
    // the bounds as they are.
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(single.SetIndices(nullptr, counts[k], k, 0, 0x1 | 0x8 | 0x20));
    // Makes the four sub-meshes itself; unlike the loop above it needs no SetSubMeshCount first.
    batched.ReserveSubMeshIndices(counts, 4, 0);
    ASSERT_EQ(batched.GetSubMeshCount(), 4u);
    EXPECT_EQ(FirstBytes(batched), FirstBytes(single));
    EXPECT_EQ(FirstBytes(batched), (std::vector<uint32_t>{0, 12, 12, 36}));
    EXPECT_EQ(batched.CountIndices(), 21u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(batched.GetSubMesh(size_t(k)).indexCount, counts[k]);
    // Reserved indices read as zero. The six written earlier would show up here if their storage
    // were reused without being cleared.
    EXPECT_EQ(IndexBuffer(batched), std::vector<uint16_t>(21, 0));
    EXPECT_TRUE(batched.IsIndexDataChanged());
    // With no counts the mesh is left with no sub-meshes at all, unlike Clear, which leaves one
    // empty sub-mesh.
    batched.ReserveSubMeshIndices(nullptr, 0, 0);
    EXPECT_EQ(batched.GetSubMeshCount(), 0u);
    EXPECT_EQ(batched.CountIndices(), 0u);
    DestroySingleObject(&single);
    DestroySingleObject(&batched);
}

// The vertex range runs from the lowest to the highest index used: 3, 1 and 2 give a first vertex
// of 1 and a count of 3. The box covers vertices 1 to 3, from (-2, 0, 0) to (1, 4, 6), so its
// centre is (-0.5, 2, 3) and its extent, half the size, is (1.5, 2, 3). Vertex 4 at (5, 5, 5)
// would enlarge the box if it were wrongly included.
TEST_F(MeshTest, SetIndicesComputesTheVertexRangeAndBounds)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 4, 0}, {-2, 0, 6}, {5, 5, 5}});
    const uint16_t indices[] = {3, 1, 2};
    ASSERT_TRUE(mesh.SetIndices(indices, 3, 0, 0, 1));
    const SubMesh& sm = mesh.GetSubMesh(0);
    EXPECT_EQ(sm.firstVertex, 1u);
    EXPECT_EQ(sm.vertexCount, 3u);
    ExpectNear(sm.localAABB.GetCenter(), Vector3f(-0.5f, 2, 3));
    ExpectNear(sm.localAABB.GetExtent(), Vector3f(1.5f, 2, 3));

    // Flag 0x10: the whole mesh's range and box, computed or not.
    mesh.SetBounds(AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2)));
    // 0x11 is 0x10 plus the 16-bit flag. The triangle uses only vertices 1 to 3, so a range of 0
    // to 4 and a centre of (1, 1, 1) can only come from the whole mesh.
    ASSERT_TRUE(mesh.SetIndices(indices, 3, 0, 0, 0x11));
    EXPECT_EQ(mesh.GetSubMesh(0).firstVertex, 0u);
    EXPECT_EQ(mesh.GetSubMesh(0).vertexCount, 5u);
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB.GetCenter(), Vector3f(1, 1, 1));

    // Flag 0x20 keeps the box but not the range.
    const uint16_t others[] = {0, 4, 0};
    // Indices 0 and 4 span all five vertices, so the recomputed range is again 0 with a count of
    // 5. A box around those two points would be centred on (2.5, 2.5, 2.5), so the centre (1, 1,
    // 1) shows that the old box was kept.
    ASSERT_TRUE(mesh.SetIndices(others, 3, 0, 0, 0x21));
    EXPECT_EQ(mesh.GetSubMesh(0).firstVertex, 0u);
    EXPECT_EQ(mesh.GetSubMesh(0).vertexCount, 5u);
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB.GetCenter(), Vector3f(1, 1, 1));
}

// For n indices the count is n / 3 for topology 0, n - 2 for strips (1), two triangles per whole
// quad (2), n / 2 for lines (3), n - 1 for line strips (4), n for points (5) and 0 for topology 6.
// Incomplete primitives are dropped: six quad indices hold one whole quad and count as 2. Strips
// with a single index must give 0 instead of wrapping below zero.
TEST_F(MeshTest, CountPrimitivesPerTopology)
{
    struct Case
    {
        int topology;
        uint32_t count;
        uint32_t primitives;
    };
    const Case cases[] = {{0, 6, 2}, {0, 9, 3}, {1, 5, 3}, {1, 1, 0}, {2, 8, 4}, {2, 6, 2},
                          {3, 5, 2}, {4, 4, 3}, {4, 1, 0}, {5, 3, 3}, {6, 9, 0}};
    for (const Case& c : cases)
    {
        Mesh& mesh = NewMesh();
        SetPositions(mesh, Points(1));
        // Only the size matters here, so flag 8 with null data is enough and one vertex will do.
        ASSERT_TRUE(mesh.SetIndices(nullptr, c.count, 0, c.topology, 8));
        EXPECT_EQ(mesh.CountPrimitives(), c.primitives) << c.topology << " " << c.count;
    }
    Mesh& both = NewMesh();
    SetPositions(both, Points(1));
    both.SetSubMeshCount(2, false);
    ASSERT_TRUE(both.SetIndices(nullptr, 8, 0, 2, 8));
    ASSERT_TRUE(both.SetIndices(nullptr, 3, 1, 0, 8));
    // Counts add up over sub-meshes with different topologies: eight quad indices give 4 and three
    // triangle indices give 1.
    EXPECT_EQ(both.CountPrimitives(), 5u);
}

// Topologies that hold surfaces are turned into plain triangle lists. In a strip every second
// triangle swaps its first two indices to keep the same winding, so {0, 1, 2, 3, 4} gives (0, 1,
// 2), (2, 1, 3), (2, 3, 4). Strip triangles that repeat an index are dropped but still count for
// the swapping: {0, 1, 1, 2, 3} loses its first two, and the third, (1, 2, 3), stays unswapped. A
// quad is split along its first and third corner.
TEST_F(MeshTest, TriangleExtractionPerTopology)
{
    struct Case
    {
        int topology;
        std::vector<uint16_t> indices;
        std::vector<uint32_t> triangles;
        bool logs;
    };
    const Case cases[] = {
        {0, {0, 1, 2, 2, 1, 3}, {0, 1, 2, 2, 1, 3}, false},
        {1, {0, 1, 2, 3, 4}, {0, 1, 2, 2, 1, 3, 2, 3, 4}, false},
        {1, {0, 1, 1, 2, 3}, {1, 2, 3}, false},
        {2, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, false},
        {2, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 0, 2, 3}, false},
        {3, {0, 1, 2, 3}, {}, true},
        {4, {0, 1, 2}, {}, true},
        {5, {0, 1}, {}, true},
        {6, {0, 1, 2}, {}, true},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = NewMesh();
        SetPositions(mesh, Points(8));
        ASSERT_TRUE(mesh.SetIndices(c.indices.data(), uint32_t(c.indices.size()), 0, c.topology, 1));
        ScopedLogCapture log;
        // Filled with junk to show that the output is replaced rather than appended to, and that
        // it is emptied when the topology is refused.
        std::vector<uint32_t> out{7, 7};
        mesh.GetSubMeshTriangles(out, 0);
        EXPECT_EQ(out, c.triangles) << c.topology;
        EXPECT_EQ(Lines(log), c.logs ? Strings{kTopologyMessage} : Strings{}) << c.topology;
    }
}

// The result joins the sub-meshes in order. The point sub-mesh in the middle is skipped with one
// message and does not stop the third from being read; its quad {2, 3, 4, 5} becomes (2, 3, 4) and
// (2, 4, 5).
TEST_F(MeshTest, GetTrianglesSkipsLineAndPointSubMeshesWithOneMessageEach)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, Points(6));
    mesh.SetSubMeshCount(3, false);
    const uint16_t first[] = {0, 1, 2};
    const uint16_t points[] = {3, 4};
    const uint16_t quad[] = {2, 3, 4, 5};
    ASSERT_TRUE(mesh.SetIndices(first, 3, 0, 0, 1));
    ASSERT_TRUE(mesh.SetIndices(points, 2, 1, 5, 1));
    ASSERT_TRUE(mesh.SetIndices(quad, 4, 2, 2, 1));
    ScopedLogCapture log;
    std::vector<uint32_t> out;
    mesh.GetTriangles(out);
    EXPECT_EQ(out, (std::vector<uint32_t>{0, 1, 2, 2, 3, 4, 2, 4, 5}));
    EXPECT_EQ(Lines(log), Strings{kTopologyMessage});

    // Drops the topology message, so that the next check sees only the two sub-mesh messages.
    log.Clear();
    // Index 3 is one past the last sub-mesh. The vector still holds nine indices from the call
    // above, so finding it empty shows that a refused call clears it.
    mesh.GetSubMeshTriangles(out, 3);
    EXPECT_TRUE(out.empty());
    mesh.GetSubMeshTriangles(out, -1);
    EXPECT_EQ(Lines(log), (Strings{kGetSubMeshMessage, kGetSubMeshMessage}));
}

// Sub-mesh records can be written directly, without the checks in SetIndices, so each reader has
// to test the range itself before it touches the index buffer.
TEST_F(MeshTest, SubMeshRangesPastTheIndexBufferYieldNothing)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, Points(4));
    const uint16_t indices[] = {0, 1, 2, 1, 2, 3};
    ASSERT_TRUE(mesh.SetIndices(indices, 6, 0, 0, 1));
    mesh.SetSubMeshCount(3, false);
    // Growth appends sub-meshes at the end of the buffer: no indices.
    EXPECT_EQ(mesh.GetSubMeshIndexData(1), nullptr);

    // Stored-data ranges that reach past the buffer or start at an odd byte.
    DynamicArray<SubMesh>& records = mesh.GetSubMeshesForWriting();
    // The buffer holds six indices, or 12 bytes. This range would end at byte 6 + 6 * 2 = 18.
    records[1].firstByte = 6;
    records[1].indexCount = 6;
    // Bytes 3 to 9 lie inside the buffer, so only the odd start, which is no index boundary, makes
    // this range unusable.
    records[2].firstByte = 3;
    records[2].indexCount = 3;
    EXPECT_EQ(mesh.GetSubMeshIndexData(1), nullptr);
    EXPECT_EQ(mesh.GetSubMeshIndexData(2), nullptr);
    EXPECT_NE(mesh.GetSubMeshIndexData(0), nullptr);
    EXPECT_EQ(mesh.GetSubMeshIndexData(3), nullptr);
    EXPECT_EQ(mesh.GetSubMeshIndexData(-1), nullptr);

    std::vector<uint32_t> out;
    mesh.GetSubMeshTriangles(out, 1);
    EXPECT_TRUE(out.empty());
    mesh.GetSubMeshTriangles(out, 2);
    EXPECT_TRUE(out.empty());
    // Recalculating over an unusable range must give an empty result rather than read past the
    // buffer: a vertex count of 0 and a box of zero size.
    mesh.RecalculateSubMeshVertexRange(1);
    EXPECT_EQ(mesh.GetSubMesh(1).vertexCount, 0u);
    mesh.ComputeSubMeshBounds(1);
    EXPECT_EQ(mesh.GetSubMesh(1).localAABB.GetExtent(), Vector3f(0, 0, 0));

    // Setting indices on such a range repairs it: it ends at the buffer's end.
    const uint16_t again[] = {3, 2, 1};
    // Only bytes 6 to 12 of the claimed range exist, so those three indices are replaced and the
    // buffer keeps its length. Sub-mesh 2 is moved from byte 3 to the end at byte 12, where there
    // is nothing left to read.
    ASSERT_TRUE(mesh.SetIndices(again, 3, 1, 0, 1));
    EXPECT_EQ(IndexBuffer(mesh), (std::vector<uint16_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(FirstBytes(mesh), (std::vector<uint32_t>{0, 6, 12}));
    EXPECT_EQ(mesh.GetSubMeshIndexData(2), nullptr);
}

// Lowering the count also removes the indices of the dropped sub-meshes, nine down to six here.
// Raising it adds empty ones that start at the end of the buffer, byte 12. A count of 0 is allowed
// and leaves no indices.
TEST_F(MeshTest, SetSubMeshCountCutsAndGrows)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    mesh.SetSubMeshCount(3, false);
    const uint16_t tri[] = {0, 1, 2};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(mesh.SetIndices(tri, 3, i, 0, 1));
    mesh.SetSubMeshCount(2, false);
    EXPECT_EQ(mesh.CountIndices(), 6u);
    mesh.SetSubMeshCount(4, true);
    EXPECT_EQ(FirstBytes(mesh), (std::vector<uint32_t>{0, 6, 12, 12}));
    ExpectNear(mesh.GetLocalAABB().GetCenter(), Vector3f(1, 1, 0));
    mesh.SetSubMeshCount(0, false);
    EXPECT_EQ(mesh.GetSubMeshCount(), 0u);
    EXPECT_EQ(mesh.CountIndices(), 0u);
    EXPECT_EQ(mesh.CountPrimitives(), 0u);
}

// The box covers each vertex both as it is and with its blend-shape movement applied in full. The
// vertex at (1, 2, 3) moved by (1, 0, 0) reaches (2, 2, 3), which gives the centre (1.5, 2, 3) and
// the extent (0.5, 0, 0). The stray entry for vertex 7 has to be skipped, or the box would be far
// larger.
TEST_F(MeshTest, LocalBoundsIncludeFullBlendShapeDeltas)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, {{1, 2, 3}});
    BlendShapeVertex moved;
    moved.vertex = Vector3f(1, 0, 0);
    moved.index = 0;
    mesh.GetBlendShapeDataForWriting().vertices.push_back(moved);
    BlendShapeVertex stray; // names a vertex the mesh does not have
    stray.vertex = Vector3f(100, 100, 100);
    stray.index = 7;
    mesh.GetBlendShapeDataForWriting().vertices.push_back(stray);
    mesh.RecalculateBounds();
    ExpectNear(mesh.GetLocalAABB().GetCenter(), Vector3f(1.5f, 2, 3));
    ExpectNear(mesh.GetLocalAABB().GetExtent(), Vector3f(0.5f, 0, 0));

    // Without vertices the result is a zero box at the origin. Another box is set first so that
    // the reset can be seen.
    Mesh& empty = NewMesh();
    empty.SetBounds(AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)));
    empty.RecalculateBounds();
    EXPECT_EQ(empty.GetLocalAABB().GetCenter(), Vector3f(0, 0, 0));
    EXPECT_EQ(empty.GetLocalAABB().GetExtent(), Vector3f(0, 0, 0));
}

// Clearing empties the vertices, indices, skin and blend shapes and goes back to one empty
// sub-mesh, but bind poses and bounds stay. The flag decides only whether the channel mask
// survives for the next fill.
TEST_F(MeshTest, ClearKeepsOrDropsChannelsAndKeepsBounds)
{
    for (bool keep : {true, false})
    {
        Mesh& mesh = NewMesh();
        SetPositions(mesh, Points(100), 0x03);
        std::vector<uint16_t> indices{0, 1, 2};
        ASSERT_TRUE(mesh.SetIndices(indices.data(), 3, 0, 0, 1));
        mesh.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
        std::vector<BoneInfluence> weights(100);
        ASSERT_TRUE(mesh.SetBoneWeights(weights.data(), 100));
        const Matrix4x4f pose = Matrix4x4f::Identity();
        mesh.SetBindposes(&pose, 1);
        mesh.GetBlendShapeDataForWriting().vertices.push_back(BlendShapeVertex());
        mesh.SetSubMeshCount(2, false);

        mesh.Clear(keep);
        EXPECT_EQ(mesh.GetVertexCount(), 0u);
        EXPECT_EQ(mesh.GetAvailableChannels(), keep ? 0x03u : 0u);
        ASSERT_EQ(mesh.GetSubMeshCount(), 1u);
        EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 0u);
        EXPECT_EQ(mesh.CountIndices(), 0u);
        EXPECT_TRUE(mesh.GetSkin().empty());
        EXPECT_TRUE(mesh.GetBlendShapeData().vertices.empty());
        EXPECT_EQ(mesh.GetBindposes().size(), 1u);
        EXPECT_EQ(mesh.GetLocalAABB().GetCenter(), Vector3f(1, 2, 3));
        EXPECT_EQ(mesh.GetHighestBoneIndex(), 0);
        EXPECT_TRUE(mesh.IsVertexDataChanged());
        EXPECT_TRUE(mesh.IsIndexDataChanged());
    }
}

// Faces do not share vertices, so no smoothing happens across the edges and each normal must equal
// its face's axis.
TEST_F(MeshTest, RecalculateNormalsOnAFlatCube)
{
    // 24 vertices, four per face, two triangles per face: every vertex gets its face's normal.
    const Vector3f axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Vector3f> points;
    std::vector<uint16_t> indices;
    for (const Vector3f& n : axes)
    {
        // Picks an axis at right angles to n. For n = (0, 0, 1), u is (1, 0, 0) and v = n x u is
        // (0, 1, 0), so u x v points back along n and the corners below run counter-clockwise from
        // outside.
        const Vector3f u = std::fabs(n.x) > 0 ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0);
        const Vector3f v = Cross(n, u);
        // Must be read before the four corners are added, as it is the position of the first of
        // them.
        const uint16_t base = uint16_t(points.size());
        points.push_back(n - u - v);
        points.push_back(n + u - v);
        points.push_back(n + u + v);
        points.push_back(n - u + v);
        // Counter-clockwise seen from outside: (u x v) = n.
        indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                                       uint16_t(base + 3)});
    }
    Mesh& mesh = NewMesh();
    SetPositions(mesh, points);
    ASSERT_TRUE(mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, 0, 1));
    // The mesh has only positions so far, so this call has to add the normal channel. That
    // rebuilds the vertex data, which is why the positions are compared again at the end.
    mesh.RecalculateNormals();
    ASSERT_EQ(mesh.GetAvailableChannels(), 0x03u);
    const std::vector<Vector3f> normals = Channel3(mesh, 1);
    // Four vertices were added per face in the order of axes, so i / 4 finds the face.
    for (size_t i = 0; i < 24; ++i)
        ExpectNear(normals[i], axes[i / 4], std::to_string(i).c_str());
    EXPECT_EQ(Channel3(mesh, 0), points);
}

// Adding the cross products unnormalised is what gives the area weighting. Vertices 0 and 2 belong
// to both triangles and get (2, 0, 1) divided by its length, the square root of 5. Vertices 1 and
// 3 belong to one triangle each and get that triangle's normal.
TEST_F(MeshTest, RecalculateNormalsOnAFanIsAreaWeighted)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {7, 7, 7}});
    const uint16_t fan[] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh.SetIndices(fan, 6, 0, 0, 1));
    mesh.RecalculateNormals();
    // (0,1,2) adds (0, 0, 1); (0,2,3) adds (2, 0, 0): twice the area, twice the weight.
    const std::vector<Vector3f> n = Channel3(mesh, 1);
    const float s = 1.0f / std::sqrt(5.0f);
    ExpectNear(n[0], Vector3f(2 * s, 0, s));
    ExpectNear(n[1], Vector3f(0, 0, 1));
    ExpectNear(n[2], Vector3f(2 * s, 0, s));
    ExpectNear(n[3], Vector3f(1, 0, 0));
    EXPECT_EQ(n[4], Vector3f(0, 0, 0)); // no triangle uses it
}

// Calls the accumulation directly with 32-bit indices, without a mesh around it.
TEST_F(MeshTest, AccumulateVertexNormalsWeighsByAreaAndSkipsDegenerates)
{
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {2, 2, 2}};
    // Filled with 9s because the function must clear the output itself; otherwise these values
    // would be added into the sums. Vertex 4 has only a degenerate triangle and must end at zero,
    // not at the result of dividing by a zero length.
    Vector3f normals[5] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    // Shared edge 0-2; the second triangle has twice the area; a degenerate one adds nothing.
    const uint32_t triangles[] = {0, 1, 2, 0, 2, 3, 4, 4, 4};
    // The view takes a non-const pointer, hence the cast. The array is const, so the positions may
    // only be read through this view.
    AccumulateVertexNormals(ChannelView<Vector3f>(const_cast<Vector3f*>(positions), sizeof(Vector3f)),
                            triangles, 5, 3, ChannelView<Vector3f>(normals, sizeof(Vector3f)));
    const float s = 1.0f / std::sqrt(5.0f);
    ExpectNear(normals[0], Vector3f(2 * s, 0, s));
    ExpectNear(normals[2], Vector3f(2 * s, 0, s));
    EXPECT_EQ(normals[4], Vector3f(0, 0, 0));
}

// With stream compression set the call returns without adding a normal channel, so the mask stays
// at positions only.
TEST_F(MeshTest, RecalculateNormalsDoesNothingWithStreamCompression)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, Points(3));
    const uint16_t tri[] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetIndices(tri, 3, 0, 0, 1));
    mesh.SetStreamCompression(1);
    mesh.RecalculateNormals();
    EXPECT_EQ(mesh.GetAvailableChannels(), 0x01u);
}

// Shrinking the vertices does not touch the indices, so the second triangle still names vertex 3,
// which no longer exists. It is left out as a whole, and the normals come from the first triangle
// alone. The sub-mesh box likewise covers only the three remaining points.
TEST_F(MeshTest, RecalculateNormalsSkipsTrianglesPastShrunkVertices)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    const uint16_t tris[] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(mesh.SetIndices(tris, 6, 0, 0, 1));
    mesh.ResizeVerticesWithLayout(3, 0x01); // the indices now name a vertex that is gone
    mesh.RecalculateNormals();
    const std::vector<Vector3f> n = Channel3(mesh, 1);
    ASSERT_EQ(n.size(), 3u);
    ExpectNear(n[0], Vector3f(0, 0, 1));
    mesh.RecalculateBounds();
    ExpectNear(mesh.GetSubMesh(0).localAABB.GetExtent(), Vector3f(0.5f, 0.5f, 0));
}

// Points and tangent directions go through the matrix itself, while normals need its inverse
// transpose to stay at right angles to the surface. Colours, uvs, indices and bounds are copied as
// they are.
TEST_F(MeshTest, CopyWithMatrixTransformsPointsNormalsAndTangents)
{
    Mesh& source = NewMesh();
    // 0x3F turns on all six channels, so the copy can be checked for each of them.
    SetPositions(source, {{1, 2, 3}, {-1, 0, 4}}, 0x3F);
    VertexData& data = source.GetVertexDataForWriting();
    const float r = 1.0f / std::sqrt(2.0f);
    data.GetVector3fChannel(1)[0] = Vector3f(1, 0, 0);
    data.GetVector3fChannel(1)[1] = Vector3f(r, r, 0);
    data.GetVector4fChannel(5)[0] = Vector4f(1, 0, 0, -1);
    data.GetVector4fChannel(5)[1] = Vector4f(0, 0, 0, 1);
    data.GetColorChannel()[1] = ColorRGBA32(1, 2, 3, 4);
    data.GetVector2fChannel(3)[1] = Vector2f(0.25f, 0.5f);
    data.GetVector2fChannel(4)[0] = Vector2f(3, 4);
    const uint16_t tri[] = {0, 1, 0};
    ASSERT_TRUE(source.SetIndices(tri, 3, 0, 0, 1));
    // These bounds do not fit the points on purpose, so the copy shows whether they were carried
    // over or recomputed.
    source.SetBounds(AABB(Vector3f(7, 7, 7), Vector3f(1, 1, 1)));

    struct Case
    {
        Vector3f scale;
        Vector3f point0;
        Vector3f normal0;
        Vector3f normal1;
        Vector4f tangent0;
    };
    const float f = 1.0f / std::sqrt(5.0f);
    // In the scale (2, 1, 1) case the normal (r, r, 0) becomes (r / 2, r, 0), which normalises to
    // (1, 2, 0) / sqrt(5), or (f, 2f, 0). A singular matrix has no inverse, so both normals become
    // zero, even the one with a y part that the scale would keep. The tangent's w stays -1 even
    // under mirroring.
    const Case cases[] = {
        {{-1, 1, 1}, {-1, 2, 3}, {-1, 0, 0}, {-r, r, 0}, {-1, 0, 0, -1}}, // mirrored
        {{2, 1, 1}, {2, 2, 3}, {1, 0, 0}, {f, 2 * f, 0}, {1, 0, 0, -1}},  // non-uniform
        {{0, 1, 1}, {0, 2, 3}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, -1}},      // singular
    };
    for (const Case& c : cases)
    {
        Matrix4x4f matrix;
        matrix.SetScale(c.scale);
        Mesh& copy = NewMesh();
        copy.CopyWithMatrix(source, matrix);
        SCOPED_TRACE(testing::Message() << c.scale.x);
        const VertexData& out = copy.GetVertexData();
        ASSERT_EQ(out.GetChannelMask(), 0x3Fu);
        ExpectNear(out.GetVector3fChannel(0)[0], c.point0);
        ExpectNear(out.GetVector3fChannel(1)[0], c.normal0);
        ExpectNear(out.GetVector3fChannel(1)[1], c.normal1);
        const Vector4f t = out.GetVector4fChannel(5)[0];
        ExpectNear(Vector3f(t.x, t.y, t.z), Vector3f(c.tangent0.x, c.tangent0.y, c.tangent0.z));
        EXPECT_EQ(t.w, c.tangent0.w);
        EXPECT_EQ(out.GetVector4fChannel(5)[1], Vector4f(0, 0, 0, 1)); // zero length stays zero, w kept
        EXPECT_EQ(out.GetColorChannel()[1], ColorRGBA32(1, 2, 3, 4));
        EXPECT_EQ(out.GetVector2fChannel(3)[1], Vector2f(0.25f, 0.5f));
        EXPECT_EQ(out.GetVector2fChannel(4)[0], Vector2f(3, 4));
        EXPECT_EQ(IndexBuffer(copy), (std::vector<uint16_t>{0, 1, 0}));
        EXPECT_EQ(copy.GetSubMesh(0).vertexCount, 2u);
        EXPECT_EQ(copy.GetLocalAABB().GetCenter(), Vector3f(7, 7, 7)); // not transformed
    }
}

// A shared mesh has owner 0 and must not change when one user wants its own version. The copy gets
// its own runtime ID, the owner's instance ID and the suffix " Instance" on its name.
TEST_F(MeshTest, InstantiateForOwnerCopiesOrClaims)
{
    MeshUserComponent& owner = NewUser("filter");
    Mesh& shared = NewMesh();
    shared.SetName("Wheel");
    SetPositions(shared, Points(3));
    const uint16_t tri[] = {0, 1, 2};
    ASSERT_TRUE(shared.SetIndices(tri, 3, 0, 0, 1));

    Mesh* copy = Mesh::InstantiateForOwner(&shared, &owner);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &shared);
    EXPECT_STREQ(copy->GetName(), "Wheel Instance");
    EXPECT_EQ(copy->GetOwnerID(), owner.GetInstanceID());
    EXPECT_EQ(Channel3(*copy, 0), Points(3));
    EXPECT_EQ(IndexBuffer(*copy), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_NE(copy->GetRuntimeMeshID(), 0u);
    EXPECT_NE(copy->GetRuntimeMeshID(), shared.GetRuntimeMeshID());
    EXPECT_EQ(shared.GetOwnerID(), 0);
    // The second call for the same owner returns the same mesh.
    EXPECT_EQ(Mesh::InstantiateForOwner(copy, &owner), copy);

    // Without CPU vertices the mesh is claimed, not copied; with no mesh a new one is made.
    Mesh& freed = NewMesh();
    // Claiming hands back the same object and changes its owner, so the caller cannot assume that
    // the result differs from the mesh passed in.
    Mesh* claimed = Mesh::InstantiateForOwner(&freed, &owner);
    EXPECT_EQ(claimed, &freed);
    EXPECT_EQ(freed.GetOwnerID(), owner.GetInstanceID());
    Mesh* made = Mesh::InstantiateForOwner(nullptr, &owner);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetOwnerID(), owner.GetInstanceID());
    EXPECT_NE(made->GetRuntimeMeshID(), 0u);
}

// Notifications ---------------------------------------------------------------------------------------

class MeshNotificationTest : public MeshTest
{
protected:
    // Links two object users and one intermediate user to a small mesh. The order of linking is
    // the order in which the tests expect the messages, and the record is cleared last so that
    // setup messages do not count.
    void SetUp() override
    {
        MeshTest::SetUp();
        mesh = &NewMesh();
        SetPositions(*mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        a = &NewUser("A");
        b = &NewUser("B");
        nodeA = std::make_unique<MeshObjectUser>(a);
        nodeB = std::make_unique<MeshObjectUser>(b);
        mesh->GetObjectUsers().push_back(*nodeA);
        mesh->GetObjectUsers().push_back(*nodeB);
        mesh->GetIntermediateUsers().push_back(intermediate);
        Record().clear();
    }
    // Unlinks the users before the base class tears down, so no list node of this fixture is still
    // linked by then. Some tests destroy the mesh first, so removing a node that is already
    // unlinked has to work.
    void TearDown() override
    {
        nodeA.reset();
        nodeB.reset();
        intermediate.RemoveFromList();
        MeshTest::TearDown();
    }

    // Not owned by the fixture and left dangling once a test destroys the mesh, so TearDown must
    // not use it.
    Mesh* mesh = nullptr;
    MeshUserComponent* a = nullptr;
    MeshUserComponent* b = nullptr;
    // Held by pointer because the nodes need their components, which exist only once SetUp has
    // run.
    std::unique_ptr<MeshObjectUser> nodeA, nodeB;
    RecordingIntermediateUser intermediate{"I"};
};

// Object users hear about both data and bounds changes, while the intermediate user hears only
// about bounds. Cases run in order on one mesh and build on each other: the sub-mesh count goes to
// 2 and then to 3.
TEST_F(MeshNotificationTest, EachChangeSendsItsMessagesInOrder)
{
    const Strings modified{"A OnDidModifyMesh 43", "B OnDidModifyMesh 43"};
    const Strings bounds{"A OnDidModifyMeshBounds 43", "B OnDidModifyMeshBounds 43", "I intermediate 1"};
    auto concat = [](Strings x, const Strings& y)
    {
        x.insert(x.end(), y.begin(), y.end());
        return x;
    };
    const uint16_t tri[] = {0, 1, 2};
    const BoneInfluence weights[3] = {};
    struct Case
    {
        const char* name;
        std::function<void()> change;
        Strings expected;
    };
    // Plain SetIndices recomputes the box and so sends the bounds messages first, then the
    // modified ones. With 0x10 or 0x20 in the flags the mesh bounds are not recomputed and only
    // the modified messages remain. A refused call, here two indices for a triangle list, sends
    // nothing, and neither does growing the sub-mesh count without bounds.
    const std::vector<Case> cases = {
        {"channels dirty", [&] { mesh->SetChannelsDirty(2, false); }, modified},
        {"indices changed", [&] { mesh->SetChannelsDirty(0, true); }, modified},
        {"recalculate bounds", [&] { mesh->RecalculateBounds(); }, bounds},
        {"set bounds", [&] { mesh->SetBounds(AABB()); }, bounds},
        {"sub-mesh growth with bounds", [&] { mesh->SetSubMeshCount(2, true); }, bounds},
        {"sub-mesh growth without bounds", [&] { mesh->SetSubMeshCount(3, false); }, {}},
        {"set indices", [&] { mesh->SetIndices(tri, 3, 0, 0, 1); }, concat(bounds, modified)},
        {"set indices, whole-mesh bounds", [&] { mesh->SetIndices(tri, 3, 0, 0, 0x11); }, modified},
        {"set indices, bounds kept", [&] { mesh->SetIndices(tri, 3, 0, 0, 0x29); }, modified},
        {"refused set indices", [&] { mesh->SetIndices(tri, 2, 0, 0, 1); }, {}},
        {"bone weights", [&] { mesh->SetBoneWeights(weights, 3); }, modified},
        {"recalculate normals", [&] { mesh->RecalculateNormals(); }, modified},
        {"clear", [&] { mesh->Clear(true); }, modified},
    };
    for (const Case& c : cases)
    {
        // Keeps the error text of the refused case out of the test output.
        ScopedLogCapture quiet;
        Record().clear();
        c.change();
        EXPECT_EQ(Record(), c.expected) << c.name;
    }
    EXPECT_EQ(LastMessageObject(), mesh);
}

// Destruction waits for the CPU fence first, then tells the users in the order they were linked,
// then the intermediate user, and deletes the graphics buffer last. All of them must be unlinked
// afterwards, because the nodes outlive the mesh.
TEST_F(MeshNotificationTest, DestructionOrderAndUnlinkedUsers)
{
    MeshUserComponent& c = NewUser("C");
    MeshObjectUser nodeC(&c);
    mesh->GetObjectUsers().push_back(nodeC);
    const uint16_t tri[] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetIndices(tri, 3, 0, 0, 1));
    // Creates the graphics buffer, so that destruction has one to delete.
    ASSERT_NE(mesh->GetDrawBuffer(1), nullptr);
    mesh->SetCPUFence(17);
    mesh->GetCollisionMeshCache().MarkDirty();
    // Has to be read now, as the mesh is gone by the time it is compared.
    const uint32_t id = mesh->GetRuntimeMeshID();
    Record().clear();

    DestroySingleObject(mesh);
    EXPECT_EQ(Record(),
              (Strings{"WaitOnCPUFence 17", "A OnDidModifyMeshDelete 43", "B OnDidModifyMeshDelete 43",
                       "C OnDidModifyMeshDelete 43", "I intermediate 0", "DeleteVBO"}));
    EXPECT_FALSE(nodeA->IsInList());
    EXPECT_FALSE(nodeB->IsInList());
    EXPECT_FALSE(nodeC.IsInList());
    EXPECT_FALSE(intermediate.IsInList());
    EXPECT_EQ(device.liveBuffers, 0);
    // The ID went back to the pool: the next mesh takes it.
    EXPECT_EQ(NewMesh().GetRuntimeMeshID(), id);
}

// Releasing deletes the buffer and gives up the ID, but the users stay linked. They are therefore
// told again on destruction, while the buffer must not be deleted a second time.
TEST_F(MeshNotificationTest, ReleaseThenDestroyTellsUsersAgainButDeletesOnce)
{
    const uint16_t tri[] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetIndices(tri, 3, 0, 0, 1));
    ASSERT_NE(mesh->GetDrawBuffer(1), nullptr);
    Record().clear();
    mesh->ReleaseMainThreadResources();
    EXPECT_EQ(mesh->GetSharedVBO(), nullptr);
    EXPECT_EQ(mesh->GetRuntimeMeshID(), 0u);
    EXPECT_EQ(std::count(Record().begin(), Record().end(), "DeleteVBO"), 1);
    // A user may leave while being told.
    intermediate.RemoveFromList();
    // Only B is still linked after this, so the record below must hold B's message and nothing
    // else.
    nodeA->RemoveFromList();
    Record().clear();
    DestroySingleObject(mesh);
    EXPECT_EQ(Record(), (Strings{"B OnDidModifyMeshDelete 43"}));
}

// Skin ------------------------------------------------------------------------------------------------

BoneInfluence Influence(float w0, float w1, float w2, float w3, int b0, int b1, int b2, int b3)
{
    // Stores the weights as given, without making them add up to 1; several tests depend on
    // incomplete or zero sums.
    BoneInfluence influence;
    const float w[4] = {w0, w1, w2, w3};
    const int b[4] = {b0, b1, b2, b3};
    for (int k = 0; k < 4; ++k)
    {
        influence.weight[k] = w[k];
        influence.boneIndex[k] = b[k];
    }
    return influence;
}

// The smaller caches use the leading slots, not the heaviest ones. For vertex 0 the pair 0.6 and
// 0.2 is divided by its sum 0.8, giving 0.75 and 0.25. Vertex 1 has all its weight in the third
// slot, so its pair sums to 0 and cannot be divided; it becomes 1 and 0 on bone 4, and the
// one-bone cache names bone 4 too.
TEST_F(MeshTest, SkinCachesOneTwoAndFourBones)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, Points(2));
    // Ten poses make each bone index used below valid, so none of them is replaced in the caches.
    std::vector<Matrix4x4f> poses(10, Matrix4x4f::Identity());
    mesh.SetBindposes(poses.data(), poses.size());
    const BoneInfluence weights[2] = {Influence(0.6f, 0.2f, 0.2f, 0, 3, 1, 7, 9),
                                      Influence(0, 0, 1, 0, 4, 5, 2, 0)};
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 2));

    const auto* two = static_cast<const TwoBoneInfluence*>(mesh.GetInfluences(2));
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two[0].weight[0], 0.75f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 0.25f);
    EXPECT_EQ(two[0].boneIndex[0], 3);
    EXPECT_EQ(two[0].boneIndex[1], 1);
    // A first pair summing to 0 leans wholly on its first bone.
    EXPECT_EQ(two[1].weight[0], 1.0f);
    EXPECT_EQ(two[1].weight[1], 0.0f);
    EXPECT_EQ(two[1].boneIndex[0], 4);
    const auto* one = static_cast<const int32_t*>(mesh.GetInfluences(1));
    EXPECT_EQ(one[0], 3);
    EXPECT_EQ(one[1], 4);
    // The four-bone form is the skin array itself, not a copy. Three bones are not offered.
    EXPECT_EQ(mesh.GetInfluences(4), mesh.GetSkin().data());
    EXPECT_EQ(mesh.GetInfluences(3), nullptr);
    // Index 9 is found in a slot with weight 0, so the highest index does not take weights into
    // account.
    EXPECT_EQ(mesh.GetHighestBoneIndex(), 9);

    ASSERT_TRUE(mesh.SetBoneWeights(nullptr, 0));
    EXPECT_EQ(mesh.GetInfluences(4), nullptr);
    EXPECT_EQ(mesh.GetHighestBoneIndex(), 0);
}

// The number of influences must equal the vertex count. Too few, too many, or null with a count
// are refused with the same message, and the old skin, the stream layout and the users are left
// alone.
TEST_F(MeshTest, BoneWeightsOfTheWrongLengthAreRefusedWhole)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, Points(3), 0x09);
    const BoneInfluence first[3] = {Influence(1, 0, 0, 0, 2, 0, 0, 0), Influence(1, 0, 0, 0, 2, 0, 0, 0),
                                    Influence(1, 0, 0, 0, 2, 0, 0, 0)};
    ASSERT_TRUE(mesh.SetBoneWeights(first, 3));
    const std::vector<BoneInfluence> longer(4);
    struct Case
    {
        const BoneInfluence* weights;
        size_t count;
    };
    for (const Case& c : {Case{first, 2}, Case{longer.data(), 4}, Case{nullptr, 3}})
    {
        ScopedLogCapture log;
        Record().clear();
        EXPECT_FALSE(mesh.SetBoneWeights(c.weights, c.count));
        EXPECT_EQ(Lines(log),
                  Strings{"Mesh.boneWeights is out of bounds. The supplied array needs to be the same size "
                          "as the Mesh.vertices array."});
        ASSERT_EQ(mesh.GetSkin().size(), 3u);
        EXPECT_EQ(mesh.GetSkin()[2].boneIndex[0], 2);
        EXPECT_EQ(mesh.GetVertexData().GetStream(1).channelMask, 0x08u); // layout unchanged
        EXPECT_TRUE(Record().empty());
    }
}

// Resizing the vertices resizes the skin along with them: existing influences stay and the new
// ones have weight 0.
TEST_F(MeshTest, SkinFollowsTheVertexCount)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, Points(2));
    const BoneInfluence weights[2] = {Influence(1, 0, 0, 0, 1, 0, 0, 0), Influence(1, 0, 0, 0, 1, 0, 0, 0)};
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 2));
    mesh.ResizeVerticesWithLayout(4, 0x01);
    ASSERT_EQ(mesh.GetSkin().size(), 4u);
    EXPECT_EQ(mesh.GetSkin()[1].boneIndex[0], 1);
    EXPECT_EQ(mesh.GetSkin()[3].weight[0], 0.0f);
}

// Each bone's box holds the vertices it influences, moved by its bind pose. The weight only
// decides whether a vertex counts and does not scale it.
TEST_F(MeshTest, BoneBoundsSkipWeightlessAndOutOfRangeInfluences)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}});
    Matrix4x4f poses[3];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(10, 0, 0));
    poses[2].SetIdentity();
    mesh.SetBindposes(poses, 3);
    // Bone 2 only with weight 0; indices 3, 12 and -1 name no bind pose.
    const BoneInfluence weights[3] = {Influence(0.5f, 0.5f, 0, 0, 0, 3, 2, 0),
                                      Influence(1, 0.5f, 0, 0, 1, -1, 0, 0),
                                      Influence(0.5f, 0.5f, 0, 0, 12, 0, 2, 2)};
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 3));
    const DynamicArray<MinMaxBox>& boxes = mesh.GetBoneBounds();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].GetMin(), Vector3f(0, 0, 0));
    EXPECT_EQ(boxes[0].GetMax(), Vector3f(1, 0, 3));
    EXPECT_EQ(boxes[1].GetMin(), Vector3f(10, 2, 0));
    EXPECT_EQ(boxes[1].GetMax(), Vector3f(10, 2, 0));
    EXPECT_TRUE(boxes[2].IsEmpty());
    // The caches never name a bone past the bind poses.
    const auto* two = static_cast<const TwoBoneInfluence*>(mesh.GetInfluences(2));
    // Index 3 has no bind pose, so its slot becomes bone 0 with weight 0, and the remaining 0.5 is
    // scaled up to 1.
    EXPECT_EQ(two[0].boneIndex[1], 0);
    EXPECT_EQ(two[0].weight[0], 1.0f);
    EXPECT_EQ(two[0].weight[1], 0.0f);
    EXPECT_EQ(two[1].boneIndex[1], 0);
    const auto* one = static_cast<const int32_t*>(mesh.GetInfluences(1));
    EXPECT_EQ(one[2], 0);
    // The highest index is reported as stored, so that renderers can refuse the skin.
    EXPECT_EQ(mesh.GetHighestBoneIndex(), 12);
}

// Vertex 0 at (1, 0, 0) can rise by 2 in y and go back by 1 in z. The upward and downward
// movements widen the box on their own sides, giving (1, 0, -1) to (1, 2, 0). Vertex 1 has no
// weight and must not pull the box out to 5.
TEST_F(MeshTest, BoneBoundsGrowByBlendShapeCorners)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, {{1, 0, 0}, {5, 5, 5}});
    const Matrix4x4f pose = Matrix4x4f::Identity();
    mesh.SetBindposes(&pose, 1);
    const BoneInfluence weights[2] = {Influence(1, 0, 0, 0, 0, 0, 0, 0), Influence(0, 0, 0, 0, 0, 0, 0, 0)};
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 2));
    BlendShapeVertex up;
    up.vertex = Vector3f(0, 2, 0);
    up.index = 0;
    BlendShapeVertex back;
    back.vertex = Vector3f(0, 0, -1);
    back.index = 0;
    mesh.GetBlendShapeDataForWriting().vertices.push_back(up);
    mesh.GetBlendShapeDataForWriting().vertices.push_back(back);
    const MinMaxBox box = mesh.GetBoneBounds()[0];
    EXPECT_EQ(box.GetMin(), Vector3f(1, 0, -1));
    EXPECT_EQ(box.GetMax(), Vector3f(1, 2, 0));
}

// The boxes are computed on request and then kept. Changing bind poses without changing their
// number does not drop them, so a caller who needs new boxes has to mark the positions dirty as
// well.
TEST_F(MeshTest, BoneBoundsCacheLivesUntilPositionsChange)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, {{1, 0, 0}});
    Matrix4x4f pose = Matrix4x4f::Identity();
    mesh.SetBindposes(&pose, 1);
    const BoneInfluence weight = Influence(1, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(mesh.SetBoneWeights(&weight, 1));
    EXPECT_EQ(mesh.GetBoneBounds()[0].GetMax(), Vector3f(1, 0, 0));
    // New bind poses of the same count leave the cache as it was.
    pose.SetTranslate(Vector3f(5, 0, 0));
    mesh.SetBindposes(&pose, 1);
    EXPECT_EQ(mesh.GetBoneBounds()[0].GetMax(), Vector3f(1, 0, 0));
    // A position change empties it.
    mesh.SetChannelsDirty(1, false);
    EXPECT_EQ(mesh.GetBoneBounds()[0].GetMax(), Vector3f(6, 0, 0));
}

// The last vertex is (499, 1, -499), and its movement of 1000 lifts z to 501. The unmoved position
// counts too, so the minimum z stays at -499. The largest y, 2, comes from other points.
TEST_F(MeshTest, LargeSkinnedMeshWithBlendShapesUsesHeapCorners)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, Points(500));
    const Matrix4x4f pose = Matrix4x4f::Identity();
    mesh.SetBindposes(&pose, 1);
    std::vector<BoneInfluence> weights(500, Influence(1, 0, 0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(mesh.SetBoneWeights(weights.data(), weights.size()));
    BlendShapeVertex far;
    far.vertex = Vector3f(0, 0, 1000);
    far.index = 499;
    mesh.GetBlendShapeDataForWriting().vertices.push_back(far);
    const MinMaxBox box = mesh.GetBoneBounds()[0];
    EXPECT_EQ(box.GetMax(), Vector3f(499, 2, 1000 - 499));
    EXPECT_EQ(box.GetMin(), Vector3f(0, 0, -499));
}
} // namespace

namespace
{
// The static arrays outlive the mesh, so the test can look at them after the mesh is destroyed.
TEST_F(MeshTest, DestructionLeavesArraysItDoesNotOwn)
{
    // Arrays that point into a loaded image are left alone when the mesh dies.
    static SubMesh s_SubMeshes[2];
    static BlendShapeVertex s_ShapeVertices[3];
    // A marker that would be lost if the mesh cleared the records it only refers to.
    s_SubMeshes[1].indexCount = 7;
    Mesh& mesh = NewMesh();
    mesh.GetSubMeshesForWriting().assign_external(s_SubMeshes, 2);
    mesh.GetBlendShapeDataForWriting().vertices.assign_external(s_ShapeVertices, 3);
    EXPECT_EQ(mesh.GetSubMeshCount(), 2u);
    // The record claims seven indices but the index buffer is empty, so there is nothing to
    // return.
    EXPECT_EQ(mesh.GetSubMeshIndexData(1), nullptr);
    DestroySingleObject(&mesh);
    EXPECT_EQ(s_SubMeshes[1].indexCount, 7u);
}
} // namespace

namespace
{
// Defaults are zero for normals, uvs and tangents and opaque white for colours. Vertex 0 lies
// outside the range given and must keep its values.
TEST_F(MeshTest, NewVertexDefaultsAndReadCopies)
{
    Mesh& mesh = NewMesh();
    SetPositions(mesh, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 0x3F);
    VertexData& data = mesh.GetVertexDataForWriting();
    for (int i = 0; i < 3; ++i)
    {
        data.GetVector2fChannel(3)[i] = Vector2f(float(i), 0.5f);
        data.GetVector3fChannel(1)[i] = Vector3f(1, 1, 1);
    }
    // Starts at vertex 1 and asks for five, but only vertices 1 and 2 exist. Mask 0x3E is each
    // channel except the positions, which therefore stay as set.
    mesh.InitVertexDefaults(1, 5, 0x3E); // runs past the end: clipped to the last vertex
    EXPECT_EQ(data.GetVector3fChannel(1)[0], Vector3f(1, 1, 1));
    EXPECT_EQ(data.GetVector3fChannel(1)[1], Vector3f(0, 0, 0));
    EXPECT_EQ(data.GetColorChannel()[2], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(data.GetColorChannel()[0], ColorRGBA32(0, 0, 0, 0));
    EXPECT_EQ(data.GetVector2fChannel(3)[2], Vector2f(0, 0));
    EXPECT_EQ(data.GetVector4fChannel(5)[2], Vector4f(0, 0, 0, 0));

    // uv2 takes a copy of uv when the mesh has it.
    data.GetVector2fChannel(3)[2] = Vector2f(0.25f, 0.75f);
    // Mask 0x10 is the second uv set alone, for vertex 2 only. It gets the uv value written just
    // above instead of zero.
    mesh.InitVertexDefaults(2, 1, 0x10);
    EXPECT_EQ(data.GetVector2fChannel(4)[2], Vector2f(0.25f, 0.75f));

    // The read calls fill the caller's array with one entry per vertex, so it must be sized to the
    // vertex count first.
    std::vector<Vector3f> positions(3);
    mesh.GetVertices(positions.data());
    EXPECT_EQ(positions[2], Vector3f(7, 8, 9));
    std::vector<Vector2f> uv(3);
    mesh.GetUv(0, uv.data());
    EXPECT_EQ(uv[0], Vector2f(0, 0.5f));
    EXPECT_EQ(uv[2], Vector2f(0.25f, 0.75f));
    std::vector<ColorRGBA32> colors(3);
    mesh.GetColors32(colors.data());
    EXPECT_EQ(colors[1], ColorRGBA32(255, 255, 255, 255));
}

// With half support and compression level 1 the uv is stored as two 16-bit floats, and GetUv has
// to widen them for the caller.
TEST_F(MeshTest, CompressedUvsReadBackAsFloats)
{
    // The capability and the compression level must both be set before the vertices are laid out;
    // otherwise the uv would be stored as full floats and the four bytes written below would not
    // fit its format.
    GetGraphicsCaps().has16BitFloatVertex = true;
    Mesh& mesh = NewMesh();
    mesh.SetStreamCompression(1);
    mesh.ResizeVerticesWithLayout(1, 0x09);
    const uint16_t half[2] = {0x3800, 0xC000}; // 0.5, -2
    // Written as raw bytes because the channel does not hold Vector2f values in this layout. Both
    // numbers are exact as halves and as floats, so plain equality works.
    std::memcpy(mesh.GetVertexDataForWriting().GetChannelPointer(kVertexChannelUV0), half, sizeof(half));
    Vector2f uv;
    mesh.GetUv(0, &uv);
    EXPECT_EQ(uv, Vector2f(0.5f, -2.0f));
}
} // namespace

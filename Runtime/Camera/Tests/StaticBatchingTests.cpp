/*
 * Checks that several source meshes merge into one output mesh: first their vertices, then their
 * indices. The tests build small sources whose values depend on the vertex number, wrap them in
 * combine entries and read the output back through the fixture's accessors. The order of the
 * entries matters, since it fixes where vertices, bones and sub-meshes land. The vertex merge
 * normally runs first, because the merged indices refer to the vertex buffer it lays out; some
 * index cases start from a prepared output mesh instead. The last test takes the script-facing
 * route, where meshes are named by instance ID rather than by pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Renderers/StaticBatching.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace
{
constexpr uint32_t Bit(int channel)
{
    return 1u << channel;
}
// These masks are compared directly with GetAvailableChannels and passed to ResizeVertices, so
// each bit position must stay the channel's own enum value.
constexpr uint32_t kPos = 1u << kVertexChannelPosition;
constexpr uint32_t kNor = 1u << kVertexChannelNormal;
constexpr uint32_t kCol = 1u << kVertexChannelColor;
constexpr uint32_t kUv0 = 1u << kVertexChannelUV0;
constexpr uint32_t kUv1 = 1u << kVertexChannelUV1;
constexpr uint32_t kTan = 1u << kVertexChannelTangent;

// Negative factors are allowed and are how the tests mirror a mesh: the determinant is x * y * z,
// so an odd number of negative factors turns the triangles inside out.
Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Translate(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

class StaticBatchingTest : public cameratest::CameraTest
{
protected:
    // A strip of quads along x: vertex i at (i / 2, i % 2, 0), so that vertex values tell the sources
    // apart. Channels from `channels` (positions always); normals (0, 0, 1), tangents (0, 1, 0, -1), UV0
    // (i, 0.5), UV1 (0.25, i), colours (10, 20, 30, i). One triangle sub-mesh {0, 1, 2}, and a second
    // {1, 3, 2} when the mesh has 4 vertices or more.
    static Mesh& MakeMesh(uint32_t vertexCount, uint32_t channels, int subMeshes = 1)
    {
        auto* mesh =
            static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> positions, normals;
        std::vector<Vector4f> tangents;
        std::vector<Vector2f> uv0, uv1;
        std::vector<ColorRGBA32> colours;
        for (uint32_t i = 0; i < vertexCount; ++i)
        {
            // Vertices 0 to 3 land at (0, 0), (0, 1), (1, 0) and (1, 1). Many expected positions
            // below are worked out from this pattern, so changing it changes them too.
            positions.push_back(Vector3f(float(i / 2), float(i % 2), 0.0f));
            normals.push_back(Vector3f(0.0f, 0.0f, 1.0f));
            tangents.push_back(Vector4f(0.0f, 1.0f, 0.0f, -1.0f));
            uv0.push_back(Vector2f(float(i), 0.5f));
            uv1.push_back(Vector2f(0.25f, float(i)));
            // The cast wraps from vertex 256 on, so alpha identifies a vertex only in the small
            // meshes.
            colours.push_back(ColorRGBA32(10, 20, 30, uint8_t(i)));
        }
        // Positions are set without testing kPos, so a mask that lacks it still yields a position
        // channel.
        mesh->SetVertices(positions.data(), positions.size());
        if (channels & kNor)
            mesh->SetNormals(normals.data(), normals.size());
        if (channels & kTan)
            mesh->SetTangents(tangents.data(), tangents.size());
        if (channels & kUv0)
            mesh->SetUv(0, uv0.data(), uv0.size());
        if (channels & kUv1)
            mesh->SetUv(1, uv1.data(), uv1.size());
        if (channels & kCol)
            mesh->SetColors32(colours.data(), colours.size());
        // The count has to be set before the triangles, so that sub-mesh 1 exists when its indices
        // are written.
        mesh->SetSubMeshCount(size_t(subMeshes), false);
        const uint32_t first[3] = {0, 1, 2};
        const uint32_t second[3] = {1, 3, 2};
        mesh->SetTriangles(first, 3, 0);
        // The second triangle depends on subMeshes, not on vertexCount. A caller that asks for two
        // sub-meshes must pass at least 4 vertices, because index 3 is used.
        if (subMeshes > 1)
            mesh->SetTriangles(second, 3, 1);
        return *mesh;
    }

    static Mesh& NewMesh()
    {
        auto* mesh =
            static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        return *mesh;
    }

    // Nothing is validated here: a null mesh or an out-of-range sub-mesh goes into the entry as
    // given, which is how the tests make invalid sources. Fields not set here keep the entry's own
    // defaults, and tests that need a lightmap placement or a vertex offset assign it afterwards.
    static MeshCombineEntry Entry(Mesh* mesh, const Matrix4x4f& transform = Matrix4x4f::Identity(),
                                  int subMesh = 0)
    {
        MeshCombineEntry entry;
        entry.mesh = mesh;
        entry.transform = transform;
        entry.subMeshIndex = subMesh;
        return entry;
    }

    // For a combined mesh the returned indices count from the start of the whole vertex buffer, so
    // they include the source's vertex offset.
    static std::vector<uint32_t> SubMeshIndices(const Mesh& mesh, int subMesh)
    {
        std::vector<uint32_t> out;
        mesh.GetSubMeshTriangles(out, subMesh);
        return out;
    }

    static Vector3f Normal(const Mesh& mesh, uint32_t i)
    {
        return mesh.GetVertexData().GetVector3fChannel(kVertexChannelNormal)[i];
    }
    static Vector3f Position(const Mesh& mesh, uint32_t i)
    {
        return mesh.GetVertexData().GetVector3fChannel(kVertexChannelPosition)[i];
    }
    static Vector4f Tangent(const Mesh& mesh, uint32_t i)
    {
        return mesh.GetVertexData().GetVector4fChannel(kVertexChannelTangent)[i];
    }
    static Vector2f Uv(const Mesh& mesh, int channel, uint32_t i)
    {
        return mesh.GetVertexData().GetVector2fChannel(channel)[i];
    }
    static ColorRGBA32 Colour(const Mesh& mesh, uint32_t i)
    {
        return mesh.GetVertexData().GetColorChannel()[i];
    }
};

// Compares each component with an absolute tolerance, since rotation and renormalising round. A
// failure is reported at these lines rather than at the caller, so `what` has to identify the
// check.
void ExpectBatchedNear(const Vector3f& actual, const Vector3f& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST_F(StaticBatchingTest, TheChannelsAreTheUnionOfTheValidSources)
{
    struct Case
    {
        const char* name;
        uint32_t first, second;
        Vector4f secondScaleOffset;
        bool secondValid;
        uint32_t expected;
    };
    // Scale 1 and offset 0, the placement that changes nothing and so does not by itself call for
    // a UV1 channel.
    const Vector4f none(1.0f, 1.0f, 0.0f, 0.0f);
    const Case cases[] = {
        {"positions only", kPos, kPos, none, true, kPos},
        {"normals from one", kPos | kNor, kPos, none, true, kPos | kNor},
        {"everything split", kPos | kNor | kUv0, kPos | kTan | kCol | kUv1, none, true,
         kPos | kNor | kUv0 | kTan | kCol | kUv1},
        {"a lightmap scale adds UV1", kPos | kUv0, kPos, Vector4f(0.5f, 1.0f, 0.0f, 0.0f), true, kPos | kUv0 | kUv1},
        {"a lightmap offset adds UV1", kPos, kPos, Vector4f(1.0f, 1.0f, 0.0f, 0.25f), true, kPos | kUv1},
        {"an invalid source adds nothing", kPos, kPos | kNor | kCol, none, false, kPos},
    };
    for (const Case& c : cases)
    {
        Mesh& a = MakeMesh(3, c.first);
        Mesh& b = MakeMesh(4, c.second);
        // Both meshes have one sub-mesh, so index 5 makes the second entry invalid while its mesh
        // stays a normal one. Its normals and colours must then not reach the output.
        std::vector<MeshCombineEntry> entries = {Entry(&a), Entry(&b, Matrix4x4f::Identity(), c.secondValid ? 0 : 5)};
        entries[1].lightmapScaleOffset = c.secondScaleOffset;
        Mesh& out = NewMesh();
        ASSERT_TRUE(MergeMeshVertices(entries, "Combined", out, true)) << c.name;
        EXPECT_EQ(out.GetAvailableChannels(), c.expected) << c.name;
        // 3 + 4 vertices when both sources count, and just the first source's 3 when the second is
        // invalid.
        EXPECT_EQ(out.GetVertexCount(), c.secondValid ? 7u : 3u) << c.name;
        EXPECT_EQ(std::string(out.GetName()), "Combined") << c.name;
    }
}

TEST_F(StaticBatchingTest, MissingChannelsTakeTheirDefaultsAndPresentOnesReachWorldSpace)
{
    Mesh& full = MakeMesh(3, kPos | kNor | kTan | kUv0 | kCol);
    Mesh& bare = MakeMesh(3, kPos);
    Matrix4x4f scaled;
    // The angle is in radians, about 90 degrees. Vertex 1 at (0, 1, 0) is scaled to (0, 2, 0), is
    // left there by the turn about y, and is moved to (10, 2, 0).
    scaled.SetTRS(Vector3f(10.0f, 0.0f, 0.0f), EulerToQuaternion(Vector3f(0.0f, 1.5707964f, 0.0f)),
                  Vector3f(2.0f, 2.0f, 2.0f));
    std::vector<MeshCombineEntry> entries = {Entry(&full, scaled), Entry(&bare, Translate(0.0f, 5.0f, 0.0f))};
    // Neither source has UV1; this placement is what brings the channel into the output. The first
    // entry keeps its default, so its UV0 is carried over unchanged.
    entries[1].lightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.25f, 0.0f);
    Mesh& out = NewMesh();
    ASSERT_TRUE(MergeMeshVertices(entries, "Combined", out, true));
    ASSERT_EQ(out.GetVertexCount(), 6u);

    // The first source: rotated 90 degrees about y and scaled by 2; normals and tangents keep unit length.
    ExpectBatchedNear(Position(out, 1), scaled.MultiplyPoint3(Vector3f(0.0f, 1.0f, 0.0f)), "scaled position");
    ExpectBatchedNear(Normal(out, 0), Vector3f(1.0f, 0.0f, 0.0f), "rotated normal");
    // Without renormalising, the uniform scale of 2 would show up in the length.
    EXPECT_NEAR(Magnitude(Normal(out, 2)), 1.0f, 1e-5f);
    const Vector4f t = Tangent(out, 0);
    ExpectBatchedNear(Vector3f(t.x, t.y, t.z), Vector3f(0.0f, 1.0f, 0.0f), "rotated tangent");
    // The w component is a sign and not part of the direction, so it must come through the
    // transform exactly and needs no tolerance.
    EXPECT_EQ(t.w, -1.0f);
    // The source alpha equals the vertex number, so this shows that the colours arrive in vertex
    // order.
    EXPECT_EQ(Colour(out, 2).a, 2);
    EXPECT_EQ(Uv(out, kVertexChannelUV0, 2).x, 2.0f);
    // The first source's lightmap UVs are its UV0, unplaced.
    EXPECT_EQ(Uv(out, kVertexChannelUV1, 2).x, 2.0f);
    EXPECT_EQ(Uv(out, kVertexChannelUV1, 2).y, 0.5f);

    // The second: translated, with the defaults; no UVs at all, so its lightmap UVs are the offset.
    ExpectBatchedNear(Position(out, 4), Vector3f(0.0f, 6.0f, 0.0f), "translated position");
    for (uint32_t i = 3; i < 6; ++i)
    {
        ExpectBatchedNear(Normal(out, i), Vector3f(0.0f, 1.0f, 0.0f), "default normal");
        const Vector4f d = Tangent(out, i);
        EXPECT_EQ(d.x, 1.0f);
        EXPECT_EQ(d.y, 0.0f);
        EXPECT_EQ(d.z, 0.0f);
        EXPECT_EQ(d.w, 1.0f);
        EXPECT_EQ(Uv(out, kVertexChannelUV0, i).x, 0.0f);
        EXPECT_EQ(Uv(out, kVertexChannelUV1, i).x, 0.0f);
        EXPECT_EQ(Uv(out, kVertexChannelUV1, i).y, 0.0f);
        const ColorRGBA32 c = Colour(out, i);
        // The four 8-bit values are added as int, so the sum cannot wrap. As none can exceed 255,
        // the total is 1020 only if every one is 255.
        EXPECT_EQ(c.r + c.g + c.b + c.a, 4 * 255) << "white";
    }
}

TEST_F(StaticBatchingTest, LightmapUvsArePlacedByTheScaleOffset)
{
    struct Case
    {
        const char* name;
        uint32_t channels;
        // x and y scale the UV, z and w are added afterwards.
        Vector4f scaleOffset;
        Vector2f expected; // vertex 2's lightmap UV
    };
    // "UV0 placed" gives (2 * 0.5 + 0.25, 0.5 * 0.5 + 0) = (1.25, 0.25). "UV1 preferred" gives
    // (0.25 * 2 + 0, 2 * 0.5 + 1) = (0.5, 2); had UV0 been used, x would be 4. These products are
    // exact in binary floating point, which allows the exact comparison below.
    const Case cases[] = {
        // UV0 of vertex 2 is (2, 0.5); UV1 (0.25, 2).
        {"UV0 placed", kPos | kUv0, Vector4f(0.5f, 0.5f, 0.25f, 0.0f), Vector2f(1.25f, 0.25f)},
        {"UV1 preferred", kPos | kUv0 | kUv1, Vector4f(2.0f, 0.5f, 0.0f, 1.0f), Vector2f(0.5f, 2.0f)},
        {"UV1 unplaced", kPos | kUv0 | kUv1, Vector4f(1.0f, 1.0f, 0.0f, 0.0f), Vector2f(0.25f, 2.0f)},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = MakeMesh(3, c.channels);
        std::vector<MeshCombineEntry> entries = {Entry(&mesh)};
        entries[0].lightmapScaleOffset = c.scaleOffset;
        Mesh& out = NewMesh();
        ASSERT_TRUE(MergeMeshVertices(entries, "Combined", out, true)) << c.name;
        const Vector2f uv = Uv(out, kVertexChannelUV1, 2);
        EXPECT_EQ(uv.x, c.expected.x) << c.name;
        EXPECT_EQ(uv.y, c.expected.y) << c.name;
    }
}

TEST_F(StaticBatchingTest, NormalsUnderNonUniformScaleUseTheInverseTranspose)
{
    // A normal along (1, 1, 0) under scale (2, 1, 1): the surface tilts towards y, the normal becomes
    // (1/2, 1, 0) renormalised, not the direction the positions move to.
    Mesh& mesh = MakeMesh(3, kPos);
    // Normal 0 is the one that tells the methods apart. Normals 1 and 2 lie along axes, so a scale
    // along the axes can change their length or sign but not tilt them.
    const Vector3f n[3] = {Normalize(Vector3f(1.0f, 1.0f, 0.0f)), Vector3f(0.0f, 0.0f, 1.0f),
                           Vector3f(1.0f, 0.0f, 0.0f)};
    mesh.SetNormals(n, 3);
    struct Case
    {
        const char* name;
        Matrix4x4f transform;
        // Passed as the last argument of the vertex merge. When false, positions and normals are
        // expected in source space, whatever the entry's transform holds.
        bool transformed;
        Vector3f expected0;
    };
    // The inverse transpose of scale (2, 1, 1) is (0.5, 1, 1), so (1, 1, 0) becomes (0.5, 1, 0),
    // about (0.447, 0.894, 0) once normalised. Using the matrix itself would give (2, 1, 0),
    // tilted the other way. The mirror is its own inverse transpose and just flips x.
    const Case cases[] = {
        {"non-uniform", Scale(2.0f, 1.0f, 1.0f), true, Normalize(Vector3f(0.5f, 1.0f, 0.0f))},
        {"mirrored", Scale(-1.0f, 1.0f, 1.0f), true, Normalize(Vector3f(-1.0f, 1.0f, 0.0f))},
        {"not transformed", Scale(2.0f, 1.0f, 1.0f), false, Normalize(Vector3f(1.0f, 1.0f, 0.0f))},
    };
    for (const Case& c : cases)
    {
        std::vector<MeshCombineEntry> entries = {Entry(&mesh, c.transform)};
        Mesh& out = NewMesh();
        ASSERT_TRUE(MergeMeshVertices(entries, "Combined", out, c.transformed)) << c.name;
        ExpectBatchedNear(Normal(out, 0), c.expected0, c.name);
        EXPECT_NEAR(Magnitude(Normal(out, 1)), 1.0f, 1e-5f) << c.name;
        // Vertex 2 starts at (1, 0, 0), so it moves to x = 2 under the first scale and x = -1
        // under the mirror. Positions use the plain matrix, unlike the normals.
        ExpectBatchedNear(Position(out, 2),
                          c.transformed ? c.transform.MultiplyPoint3(Vector3f(1.0f, 0.0f, 0.0f))
                                        : Vector3f(1.0f, 0.0f, 0.0f),
                          c.name);
    }
}

TEST_F(StaticBatchingTest, InvalidSourcesTakeNoVerticesAndLeaveTheirSubMeshEmpty)
{
    Mesh& a = MakeMesh(3, kPos);
    Mesh& b = MakeMesh(4, kPos, 2);
    Mesh& empty = NewMesh(); // no vertex data
    // The kinds of invalid source are a null mesh, a sub-mesh below zero, one equal to the count
    // (b has 2) and a mesh without vertices. They sit between valid entries, so an offset wrongly
    // advanced by one of them would shift b's result.
    std::vector<MeshCombineEntry> entries = {Entry(&a),          Entry(nullptr),     Entry(&b, Matrix4x4f::Identity(), -1),
                                             Entry(&b, Matrix4x4f::Identity(), 2), Entry(&empty), Entry(&b, Matrix4x4f::Identity(), 1)};
    Mesh& out = NewMesh();
    ASSERT_TRUE(MergeMeshVertices(entries, "Combined", out, true));
    ASSERT_EQ(out.GetVertexCount(), 7u);
    ExpectBatchedNear(Position(out, 6), Vector3f(1.0f, 1.0f, 0.0f), "b's last vertex follows a's");

    // Running offsets: b's sub-mesh 1 {1, 3, 2} lands after a's 3 vertices.
    ASSERT_TRUE(MergeMeshIndices(entries, out, false, false));
    // One sub-mesh per entry, invalid ones included, so that entry j can still be found at
    // sub-mesh j.
    ASSERT_EQ(out.GetSubMeshCount(), entries.size());
    EXPECT_EQ(SubMeshIndices(out, 0), (std::vector<uint32_t>{0, 1, 2}));
    for (int j = 1; j < 5; ++j)
        EXPECT_TRUE(SubMeshIndices(out, j).empty()) << j;
    EXPECT_EQ(SubMeshIndices(out, 5), (std::vector<uint32_t>{4, 6, 5}));

    // The third argument joins the entries into a single sub-mesh, in entry order; invalid entries
    // then leave no trace.
    ASSERT_TRUE(MergeMeshIndices(entries, out, true, false));
    ASSERT_EQ(out.GetSubMeshCount(), 1u);
    EXPECT_EQ(SubMeshIndices(out, 0), (std::vector<uint32_t>{0, 1, 2, 4, 6, 5}));
}

// A transform with a negative determinant flips the facing of a triangle, and reversing its
// indices flips it back. The cases cover one, two and three negative axes, because what counts is
// the sign of the product and not whether some factor is negative.
TEST_F(StaticBatchingTest, MirroringTransformsReverseTheirIndexOrder)
{
    struct Case
    {
        const char* name;
        Matrix4x4f transform;
        // Unmirrored, {1, 3, 2} becomes {11, 13, 12}; mirrored, the same triple is read backwards
        // as {12, 13, 11}.
        std::vector<uint32_t> expected; // sub-mesh {1, 3, 2} at vertex offset 10
    };
    Matrix4x4f rotated;
    rotated.SetTR(Vector3f(1.0f, 2.0f, 3.0f), EulerToQuaternion(Vector3f(0.3f, 1.0f, 2.0f)));
    const Case cases[] = {
        {"identity", Matrix4x4f::Identity(), {11, 13, 12}},
        {"rotated", rotated, {11, 13, 12}},
        {"x mirrored", Scale(-1.0f, 1.0f, 1.0f), {12, 13, 11}},
        {"two axes mirrored", Scale(-1.0f, -1.0f, 1.0f), {11, 13, 12}},
        {"three axes mirrored", Scale(-2.0f, -1.0f, -0.5f), {12, 13, 11}},
    };
    Mesh& mesh = MakeMesh(4, kPos, 2);
    for (const Case& c : cases)
    {
        // 14 vertices, so that the 4 source vertices placed at offset 10 lie within the output.
        Mesh& out = MakeMesh(14, kPos);
        MeshCombineEntry entry = Entry(&mesh, c.transform, 1);
        entry.vertexOffset = 10;
        // The last argument makes the merge use the entry's own vertexOffset; when it is false, as
        // in other tests, offsets are summed from the vertex counts of the preceding sources.
        ASSERT_TRUE(MergeMeshIndices({entry}, out, false, true)) << c.name;
        EXPECT_EQ(SubMeshIndices(out, 0), c.expected) << c.name;

        std::vector<uint32_t> scratch;
        // Starts with one element to show that indices are appended and the existing content is
        // kept.
        std::vector<uint16_t> appended = {7};
        uint32_t running = 100;
        EXPECT_EQ(AppendInstanceIndices(scratch, entry, true, running, appended), 3) << c.name;
        // The running offset advances by the source's 4 vertices, not by its 3 indices, ready for
        // the next source. It has no effect on this source's indices, which start from 10 and not
        // from 100, as the check of appended[1] shows.
        EXPECT_EQ(running, 104u) << c.name;
        ASSERT_EQ(appended.size(), 4u);
        EXPECT_EQ(appended[0], 7);
        EXPECT_EQ(appended[1], c.expected[0]) << c.name;
    }
}

TEST_F(StaticBatchingTest, SkinsAreConcatenatedWithBoneOffsets)
{
    // Builds a skinned mesh whose values reveal their origin: bind pose b is a translation by (b +
    // 1, rootHash, 0), and name hashes count up from rootHash * 10. `bones` must be at least 1, as
    // it is used as a divisor and as bones - 1.
    auto skinned = [&](uint32_t vertices, size_t bones, bool hashes, uint32_t rootHash) -> Mesh&
    {
        Mesh& mesh = MakeMesh(vertices, kPos | kNor);
        std::vector<BoneInfluence> skin(vertices);
        for (uint32_t i = 0; i < vertices; ++i)
        {
            skin[i].weight[0] = 0.75f;
            skin[i].weight[1] = 0.25f;
            skin[i].boneIndex[0] = int32_t(i % bones);
            skin[i].boneIndex[1] = int32_t(bones - 1);
        }
        // EXPECT rather than ASSERT, since the ASSERT macros return without a value and cannot be
        // used in a lambda that returns a mesh.
        EXPECT_TRUE(mesh.SetBoneWeights(skin.data(), skin.size()));
        std::vector<Matrix4x4f> poses;
        std::vector<uint32_t> names;
        for (size_t b = 0; b < bones; ++b)
        {
            poses.push_back(Translate(float(b + 1), float(rootHash), 0.0f));
            names.push_back(rootHash * 10 + uint32_t(b));
        }
        mesh.SetBindposes(poses.data(), poses.size());
        if (hashes)
            mesh.SetBoneNameHashes(names.data(), names.size());
        mesh.SetRootBoneNameHash(rootHash);
        return mesh;
    };
    Mesh& first = skinned(3, 2, true, 7);
    Mesh& plain = MakeMesh(4, kPos);
    Mesh& third = skinned(3, 3, false, 9); // no hashes: its bones' hashes are zero
    Mesh& out = NewMesh();
    // The null entry and the unskinned mesh add no bones, so the third mesh's bones start at 2.
    // The unskinned mesh still takes 4 vertices, so the skin must hold 3 + 4 + 3 = 10 influences
    // to stay in step with the vertices.
    ASSERT_TRUE(MergeMeshVertices({Entry(nullptr), Entry(&first), Entry(&plain), Entry(&third)}, "Skinned", out, true));

    ASSERT_EQ(out.GetSkin().size(), 10u);
    struct Row
    {
        uint32_t vertex;
        float weight0;
        int32_t bone0, bone1;
    };
    // Vertex 9 is the third mesh's vertex 2: its bones are 2 % 3 = 2 and 3 - 1 = 2, and both
    // become 4 after adding the first mesh's 2 bones.
    const Row rows[] = {
        {0, 0.75f, 0, 1}, {2, 0.75f, 0, 1}, // the first mesh: bones 0 and 1 unchanged
        {3, 0.0f, 0, 0},  {6, 0.0f, 0, 0},  // the plain mesh: no weights
        {7, 0.75f, 2, 4}, {9, 0.75f, 4, 4}, // the third: bones 0..2 moved to 2..4
    };
    for (const Row& r : rows)
    {
        const BoneInfluence& influence = out.GetSkin()[r.vertex];
        EXPECT_EQ(influence.weight[0], r.weight0) << r.vertex;
        EXPECT_EQ(influence.boneIndex[0], r.bone0) << r.vertex;
        EXPECT_EQ(influence.boneIndex[1], r.bone1) << r.vertex;
    }
    ASSERT_EQ(out.GetBindposes().size(), 5u);
    // Column 3 holds the translation. Pose 1 is the first mesh's second bone (x = 2), pose 2 the
    // third mesh's first (x = 1), and pose 4 carries the third mesh's root hash in y.
    EXPECT_EQ(out.GetBindposes()[1].Get(0, 3), 2.0f);
    EXPECT_EQ(out.GetBindposes()[2].Get(0, 3), 1.0f);
    EXPECT_EQ(out.GetBindposes()[4].Get(1, 3), 9.0f);
    const DynamicArray<uint32_t>& hashes = out.GetBoneNameHashes();
    ASSERT_EQ(hashes.size(), 5u);
    // The zeros keep the hash list as long as the bind poses; leaving them out would break the
    // match between hash and bone index.
    EXPECT_EQ(std::vector<uint32_t>(hashes.begin(), hashes.end()), (std::vector<uint32_t>{70, 71, 0, 0, 0}));
    // The first skinned source supplies the root hash; the third mesh's 9 is dropped.
    EXPECT_EQ(out.GetRootBoneNameHash(), 7u);

    // Without any skinned source the combined mesh has no skin.
    Mesh& unskinned = NewMesh();
    ASSERT_TRUE(MergeMeshVertices({Entry(&plain)}, "Plain", unskinned, true));
    EXPECT_TRUE(unskinned.GetSkin().empty());
}

TEST_F(StaticBatchingTest, GroupsBeyondSixteenBitIndicesAreRefusedWhole)
{
    Mesh& big = MakeMesh(32768, kPos);
    Mesh& smaller = MakeMesh(32767, kPos);
    Mesh& tiny = MakeMesh(3, kPos);
    struct Case
    {
        const char* name;
        std::vector<Mesh*> meshes;
        bool accepted;
    };
    // The limit is on the vertex count. 32768 + 32767 = 65535 passes, with 65534 as the highest
    // index. 65536 is refused although its highest index, 65535, would still fit in 16 bits.
    const Case cases[] = {
        {"65,535 vertices", {&big, &smaller}, true},
        {"65,536 vertices", {&big, &big}, false},
        {"65,538 vertices", {&big, &smaller, &tiny}, false},
    };
    for (const Case& c : cases)
    {
        std::vector<MeshCombineEntry> entries;
        for (Mesh* mesh : c.meshes)
            entries.push_back(Entry(mesh));
        // The output starts with its own vertices and normals, so a refusal that had already
        // cleared or resized it would be noticed.
        Mesh& out = MakeMesh(3, kPos | kNor);
        // Created anew for each case, so that the message counts start from zero.
        ScopedLogCapture log;
        EXPECT_EQ(MergeMeshVertices(entries, "Combined", out, true), c.accepted) << c.name;
        if (c.accepted)
        {
            EXPECT_EQ(log.Count(), 0u) << log.All();
            EXPECT_EQ(out.GetVertexCount(), 65535u);
            ASSERT_TRUE(MergeMeshIndices(entries, out, false, false)) << c.name;
            // The last index of the second source is the last vertex.
            EXPECT_EQ(SubMeshIndices(out, 1), (std::vector<uint32_t>{32768, 32769, 32770})) << c.name;
            continue;
        }
        ASSERT_EQ(log.Count(), 1u) << c.name;
        EXPECT_NE(log.All().find("16-bit indices"), std::string::npos) << log.All();
        EXPECT_EQ(out.GetVertexCount(), 3u) << c.name << ": out is left as it was";
        EXPECT_EQ(out.GetAvailableChannels(), kPos | kNor) << c.name;
    }

    // The index call with a vertex offset that reaches past 16 bits refuses the group too.
    Mesh& out = MakeMesh(6, kPos);
    MeshCombineEntry far = Entry(&tiny);
    // The source's indices 0, 1 and 2 would become 65534, 65535 and 65536, and the last one does
    // not fit in 16 bits.
    far.vertexOffset = 65534;
    ScopedLogCapture log;
    // The first entry is valid on its own. The checks that follow show that it is not written
    // either, so the whole group has to be checked before the output is changed.
    EXPECT_FALSE(MergeMeshIndices({Entry(&tiny), far}, out, false, true));
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(out.GetSubMeshCount(), 1u);
    EXPECT_EQ(SubMeshIndices(out, 0), (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(StaticBatchingTest, CompressedSourcesCombineAtFullPrecision)
{
    Mesh& mesh = MakeMesh(3, kPos);
    // Half-float normals (0, 0, 1, 0) written into the compressed layout.
    mesh.ResizeVertices(3, kPos | kNor, kVertexStreamsSingle, GetStandardChannelsLayout(1));
    VertexData& data = mesh.GetVertexDataForWriting();
    // Stops the test if the layout is not half-float, because the raw 8-byte writes below would
    // then put wrong data into the channel.
    ASSERT_EQ(data.GetChannel(kVertexChannelNormal).format, kChannelFormatFloat16);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // 0x3C00 is 1.0 as a 16-bit float.
        const uint16_t half[4] = {0, 0, 0x3C00, 0};
        // Steps by the channel's stride and not by the size of the value, since other channel data
        // may lie between consecutive normals.
        std::memcpy(data.GetChannelPointer(kVertexChannelNormal) + i * data.GetChannelStride(kVertexChannelNormal),
                    half, sizeof(half));
    }
    Mesh& out = NewMesh();
    ASSERT_TRUE(MergeMeshVertices({Entry(&mesh, Translate(0.0f, 0.0f, 4.0f))}, "Combined", out, true));
    // Reading the normals back as Vector3f depends on this: the output must use 32-bit floats, not
    // the source's format.
    EXPECT_EQ(out.GetVertexData().GetChannel(kVertexChannelNormal).format, kChannelFormatFloat);
    ExpectBatchedNear(Normal(out, 1), Vector3f(0.0f, 0.0f, 1.0f), "converted normal");
    ExpectBatchedNear(Position(out, 1), Vector3f(0.0f, 1.0f, 4.0f), "position");
}

TEST_F(StaticBatchingTest, TheScriptCallsBuildAnUnreadableMeshThatKeepsItsIndices)
{
    Mesh& a = MakeMesh(3, kPos | kNor | kUv0);
    Mesh& b = MakeMesh(4, kPos | kNor | kUv0, 2);
    ScriptingMeshInstance vertices[3] = {};
    vertices[0].meshInstanceID = a.GetInstanceID();
    vertices[0].transform = Translate(1.0f, 0.0f, 0.0f);
    vertices[0].lightmapScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    // An ID that resolves to no object must be treated like a null mesh: it takes no vertices and
    // does not make the call fail, so b still starts at vertex 3.
    vertices[1].meshInstanceID = 987654; // no such object
    vertices[1].transform = Matrix4x4f::Identity();
    vertices[2].meshInstanceID = b.GetInstanceID();
    vertices[2].transform = Scale(-1.0f, 1.0f, 1.0f);
    vertices[2].lightmapScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    Mesh* combined = CombineStaticBatchVertices(vertices, 3, "Combined Mesh (root: scene)");
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(combined->GetVertexCount(), 7u);
    EXPECT_EQ(std::string(combined->GetName()), "Combined Mesh (root: scene)");

    // The renderers' sub-meshes, b's two at its vertex offset 3; the third int is not read.
    ScriptingSubMeshInstance subMeshes[3] = {};
    // The second value is the vertex offset and the fourth the sub-mesh index. The offset is
    // supplied by the caller here, so it must agree with the layout made by the vertex call.
    subMeshes[0] = {a.GetInstanceID(), 0, -77, 0, Translate(1.0f, 0.0f, 0.0f)};
    subMeshes[1] = {b.GetInstanceID(), 3, -77, 0, Scale(-1.0f, 1.0f, 1.0f)};
    subMeshes[2] = {b.GetInstanceID(), 3, -77, 1, Scale(-1.0f, 1.0f, 1.0f)};
    ASSERT_TRUE(CombineStaticBatchIndices(subMeshes, 3, *combined));
    EXPECT_FALSE(combined->IsReadable());
    EXPECT_TRUE(combined->GetKeepIndices());
    ASSERT_EQ(combined->GetSubMeshCount(), 3u);
    EXPECT_EQ(SubMeshIndices(*combined, 0), (std::vector<uint32_t>{0, 1, 2}));
    // b is mirrored, so {0, 1, 2} at offset 3 is {3, 4, 5} read backwards. In the same way {1, 3,
    // 2} becomes {4, 6, 5} and then {5, 6, 4}.
    EXPECT_EQ(SubMeshIndices(*combined, 1), (std::vector<uint32_t>{5, 4, 3}));
    EXPECT_EQ(SubMeshIndices(*combined, 2), (std::vector<uint32_t>{5, 6, 4}));
    EXPECT_NE(combined->GetSharedVBO(), nullptr) << "uploaded";
    EXPECT_NE(combined->GetRuntimeMeshID(), 0u);

    // Too many vertices: nothing is made.
    Mesh& big = MakeMesh(40000, kPos);
    // The same mesh listed twice counts twice: 80,000 vertices, over the 65,535 limit.
    ScriptingMeshInstance bigs[2] = {{big.GetInstanceID(), Matrix4x4f::Identity(), Vector4f(1.0f, 1.0f, 0.0f, 0.0f)},
                                     {big.GetInstanceID(), Matrix4x4f::Identity(), Vector4f(1.0f, 1.0f, 0.0f, 0.0f)}};
    std::vector<Object*> before;
    // Taken after the sources exist, so that a difference in the later count can come only from
    // the refused call. Equal counts show that it leaves no half-built mesh object behind.
    Object::FindAllDerivedObjects(ClassID::Mesh, &before, false);
    ScopedLogCapture log;
    EXPECT_EQ(CombineStaticBatchVertices(bigs, 2, "Too big"), nullptr);
    EXPECT_EQ(log.Count(), 1u);
    std::vector<Object*> after;
    Object::FindAllDerivedObjects(ClassID::Mesh, &after, false);
    EXPECT_EQ(after.size(), before.size());
    // No records: an empty mesh.
    Mesh* none = CombineStaticBatchVertices(nullptr, 4, "Empty");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetVertexCount(), 0u);
}
} // namespace

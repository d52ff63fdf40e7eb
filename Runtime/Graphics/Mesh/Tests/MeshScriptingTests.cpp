#include "Runtime/Graphics/Mesh/MeshScripting.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

using namespace meshtest;

namespace
{
class MeshScriptingTest : public MeshTest
{
protected:
    // A readable 4-vertex mesh with positions and one triangle.
    static Mesh& NewQuad(const char* name = "Car")
    {
        Mesh& mesh = NewMesh();
        mesh.SetName(name);
        const std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        mesh.SetVertices(positions.data(), positions.size());
        const uint32_t triangle[] = {0, 1, 2};
        mesh.SetTriangles(triangle, 3, 0);
        return mesh;
    }
};

enum class Op
{
    kVertices,
    kNormals,
    kTangents,
    kUv,
    kUv2,
    kColors,
    kColors32,
};

// Calls one setter with `count` elements (null for -1).
void CallSetter(Mesh& mesh, Op op, int count)
{
    const size_t n = count < 0 ? 0 : size_t(count);
    std::vector<Vector3f> v3(n, Vector3f(0, 0, 1));
    std::vector<Vector4f> v4(n, Vector4f(1, 0, 0, 1));
    std::vector<Vector2f> v2(n, Vector2f(0.5f, 0.25f));
    std::vector<ColorRGBAf> cf(n, ColorRGBAf(1, 0, 0, 1));
    std::vector<ColorRGBA32> c32(n, ColorRGBA32(1, 2, 3, 4));
    const bool null = count < 0;
    switch (op)
    {
    case Op::kVertices:
        mesh.SetVertices(null ? nullptr : v3.data(), n);
        break;
    case Op::kNormals:
        mesh.SetNormals(null ? nullptr : v3.data(), n);
        break;
    case Op::kTangents:
        mesh.SetTangents(null ? nullptr : v4.data(), n);
        break;
    case Op::kUv:
        mesh.SetUv(0, null ? nullptr : v2.data(), n);
        break;
    case Op::kUv2:
        mesh.SetUv(1, null ? nullptr : v2.data(), n);
        break;
    case Op::kColors:
        mesh.SetColors(null ? nullptr : cf.data(), n);
        break;
    case Op::kColors32:
        mesh.SetColors32(null ? nullptr : c32.data(), n);
        break;
    }
}

TEST_F(MeshScriptingTest, SetterTable)
{
    const std::string outOfBounds = " is out of bounds. The supplied array needs to be the same size as the "
                                    "Mesh.vertices array.";
    struct Case
    {
        Op op;
        int count; // -1: null array
        int streamCompression;
        const char* message; // "" none
        uint32_t channels;
        uint32_t vertexCount;
    };
    const Case cases[] = {
        {Op::kNormals, 4, 0, "", 0x03, 4},
        {Op::kNormals, 3, 0, "Mesh.normals", 0x01, 4},
        {Op::kNormals, -1, 0, "", 0x01, 4},
        {Op::kTangents, 4, 0, "", 0x21, 4},
        {Op::kTangents, 5, 0, "Mesh.tangents", 0x01, 4},
        {Op::kUv, 4, 0, "", 0x09, 4},
        {Op::kUv, 2, 0, "Mesh.uv", 0x01, 4},
        {Op::kUv2, 4, 0, "", 0x11, 4},
        {Op::kUv2, 1, 0, "Mesh.uv2", 0x01, 4},
        {Op::kColors, 4, 0, "", 0x05, 4},
        {Op::kColors, 6, 0, "Mesh.colors", 0x01, 4},
        {Op::kColors32, 4, 0, "", 0x05, 4},
        {Op::kColors32, 0, 0, "", 0x01, 4},
        {Op::kVertices, 4, 0, "", 0x01, 4},
        {Op::kVertices, 6, 0, "", 0x01, 6},
        {Op::kVertices, 2, 0,
         "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
         "triangles array.",
         0x01, 4},
        {Op::kVertices, 3, 0, "", 0x01, 3},
        {Op::kVertices, 65535, 0, "", 0x01, 65535},
        {Op::kVertices, 65536, 0, "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", 0x01, 4},
        // Stream compression: silently nothing.
        {Op::kNormals, 4, 1, "", 0x01, 4},
        {Op::kUv, 4, 1, "", 0x01, 4},
        {Op::kColors32, 4, 1, "", 0x01, 4},
        {Op::kVertices, 6, 1, "", 0x01, 4},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = NewQuad();
        mesh.SetStreamCompression(c.streamCompression);
        ScopedLogCapture log;
        CallSetter(mesh, c.op, c.count);
        const std::vector<std::string> lines = Lines(log);
        const std::string label = std::to_string(int(c.op)) + " x " + std::to_string(c.count);
        if (*c.message == '\0')
            EXPECT_TRUE(lines.empty()) << label << ": " << log.All();
        else
        {
            ASSERT_EQ(lines.size(), 1u) << label;
            const std::string expected = std::string(c.message).find(' ') == std::string::npos
                                             ? std::string(c.message) + outOfBounds
                                             : std::string(c.message);
            EXPECT_EQ(lines[0], expected) << label;
        }
        EXPECT_EQ(mesh.GetAvailableChannels(), c.channels) << label;
        EXPECT_EQ(mesh.GetVertexCount(), c.vertexCount) << label;
        DestroySingleObject(&mesh);
    }
}

TEST_F(MeshScriptingTest, GrowingVerticesFillsDefaultsOnlyFromANonEmptyMesh)
{
    Mesh& mesh = NewQuad();
    const std::vector<ColorRGBA32> colors(4, ColorRGBA32(1, 2, 3, 4));
    mesh.SetColors32(colors.data(), 4);
    const std::vector<Vector3f> normals(4, Vector3f(0, 1, 0));
    mesh.SetNormals(normals.data(), 4);
    const std::vector<Vector3f> six(6, Vector3f(2, 2, 2));
    mesh.SetVertices(six.data(), 6);
    const std::vector<ColorRGBA32> grown = ScriptGetColors32(mesh);
    ASSERT_EQ(grown.size(), 6u);
    EXPECT_EQ(grown[3], ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(grown[4], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(ScriptGetNormals(mesh)[5], Vector3f(0, 0, 0));

    Mesh& empty = NewMesh();
    empty.SetVertices(six.data(), 6);
    EXPECT_EQ(empty.GetAvailableChannels(), 1u);
}

TEST_F(MeshScriptingTest, BoundsAreRecomputedOnlyOnACountChange)
{
    Mesh& mesh = NewQuad();
    const AABB before = mesh.GetLocalAABB();
    const std::vector<Vector3f> far(4, Vector3f(10, 10, 10));
    mesh.SetVertices(far.data(), 4);
    EXPECT_EQ(mesh.GetLocalAABB().GetCenter(), before.GetCenter());
    const std::vector<Vector3f> five(5, Vector3f(10, 10, 10));
    mesh.SetVertices(five.data(), 5);
    EXPECT_EQ(mesh.GetLocalAABB().GetCenter(), Vector3f(10, 10, 10));
}

TEST_F(MeshScriptingTest, ColorsAreClampedAndRounded)
{
    Mesh& mesh = NewQuad();
    const std::vector<ColorRGBAf> colors(4, ColorRGBAf(1.2f, -0.1f, 0.5f, 1.0f));
    mesh.SetColors(colors.data(), 4);
    EXPECT_EQ(ScriptGetColors32(mesh)[0], ColorRGBA32(255, 0, 128, 255));
}

TEST_F(MeshScriptingTest, UnreadableMeshRefusesEveryGatedCall)
{
    Mesh& mesh = NewQuad("Locked");
    mesh.SetIsReadable(false);
    ScopedLogCapture log;
    EXPECT_TRUE(ScriptGetVertices(mesh).empty());
    EXPECT_TRUE(ScriptGetNormals(mesh).empty());
    EXPECT_TRUE(ScriptGetUv(mesh).empty());
    EXPECT_TRUE(ScriptGetColors32(mesh).empty());
    EXPECT_TRUE(ScriptGetTriangles(mesh).empty());
    EXPECT_TRUE(ScriptGetSubMeshTriangles(mesh, 0).empty());
    const int32_t triangle[] = {1, 2, 3};
    ScriptSetTriangles(mesh, triangle, 3);
    EXPECT_FALSE(CheckMeshScriptAccess(mesh, MeshScriptAccess::kTangents));
    EXPECT_FALSE(CheckMeshScriptAccess(mesh, MeshScriptAccess::kRecalculateBounds));
    EXPECT_FALSE(CheckMeshScriptAccess(mesh, MeshScriptAccess::kRecalculateNormals));
    EXPECT_EQ(Lines(log), (std::vector<std::string>{
                              "Not allowed to access vertices on mesh 'Locked'",
                              "Not allowed to access normals on mesh 'Locked'",
                              "Not allowed to access uv on mesh 'Locked'",
                              "Not allowed to access colors on mesh 'Locked'",
                              "Not allowed to access triangles on mesh 'Locked'",
                              "Not allowed to call GetTriangles() on mesh 'Locked'",
                              "Not allowed to access triangles on mesh 'Locked'",
                              "Not allowed to access tangents on mesh 'Locked'",
                              "Not allowed to call RecalculateBounds() on mesh 'Locked'",
                              "Not allowed to call RecalculateNormals() on mesh 'Locked'",
                          }));
    EXPECT_EQ(IndexBuffer(mesh), (std::vector<uint16_t>{0, 1, 2}));
    mesh.MarkDynamic();
    EXPECT_FALSE(mesh.IsMarkedDynamic());
}

TEST_F(MeshScriptingTest, SetTrianglesLeavesOneSubMesh)
{
    Mesh& mesh = NewQuad();
    mesh.SetSubMeshCount(3, false);
    const int32_t triangles[] = {0, 2, 3, 3, 1, 0};
    ScriptSetTriangles(mesh, triangles, 6);
    EXPECT_EQ(mesh.GetSubMeshCount(), 1u);
    EXPECT_EQ(ScriptGetTriangles(mesh), (std::vector<int32_t>{0, 2, 3, 3, 1, 0}));
    EXPECT_EQ(ScriptGetVertices(mesh).size(), 4u);
    mesh.MarkDynamic();
    EXPECT_TRUE(mesh.IsMarkedDynamic());
}
} // namespace

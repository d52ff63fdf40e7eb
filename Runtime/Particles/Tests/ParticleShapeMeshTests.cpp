// The shape module's mesh placement: the vertex cache and area-sorted triangle list (strips converted,
// bad indices and topologies refused), vertex, edge and triangle placement with the vertex colours, and
// the system following its mesh's changes and deletion.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
// Owns the meshes a test makes and runs the module's start step on particles in a known state, so
// that a changed position, velocity or colour comes from the module.
class ParticleShapeMeshTest : public particletest::ParticleSceneTest
{
protected:
    void TearDown() override
    {
        // The meshes are destroyed while the base fixture is still set up. A test that destroys a
        // mesh itself has to take it off this list first, or it would be destroyed twice.
        for (Mesh* mesh : meshes)
            DestroySingleObject(mesh);
        meshes.clear();
        particletest::ParticleSceneTest::TearDown();
    }
    // Vertices (0,0,0), (2,0,0), (0,2,0), (1,0,0), (0,1,0) with the given 16-bit indices and topology.
    Mesh& MakeMesh(const std::vector<uint16_t>& indices, int topology, bool withColors)
    {
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        meshes.push_back(mesh);
        const Vector3f positions[] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->SetVertices(positions, 5);
        const Vector3f normals[] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        mesh->SetNormals(normals, 5);
        if (withColors)
        {
            // The first three colours are pure red, green and blue, one full channel each. The
            // last two are yellow and cyan, whose channels sum to 510; the colour check of the
            // placement test depends on this difference.
            const ColorRGBA32 colors[] = {
                {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}};
            mesh->SetColors32(colors, 5);
        }
        mesh->SetSubMeshCount(1, false);
        if (!indices.empty())
        {
            // A failed ASSERT_TRUE returns without a value, which a function returning Mesh&
            // cannot do, so this is an EXPECT_TRUE.
            EXPECT_TRUE(mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, topology, 0x01));
        }
        mesh->RecalculateBounds();
        return *mesh;
    }
    // Starts n white particles that move along +z at speed 1, with an identity frame and from
    // index 0. No position is written here, so a test reads what Resize and Start left. The seed
    // is set again on each call, so equal module settings draw the same numbers.
    static ParticleStorage Emit(ShapeModule& module, size_t n)
    {
        ParticleStorage particles;
        particles.Resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            particles.velocity[i] = Vector3f(0.0f, 0.0f, 1.0f);
            particles.color[i] = ColorRGBA32(255, 255, 255, 255);
        }
        ParticleSystemRuntime runtime;
        module.random.SetSeed(99);
        module.Start(runtime, particles, Matrix4x4f::Identity(), 0);
        return particles;
    }
    std::vector<Mesh*> meshes;
};

TEST_F(ParticleShapeMeshTest, TheCachesOfATriangleListAndOfAStrip)
{
    ShapeModule module;
    module.type = ShapeModule::kFromMesh;
    // Triangles of area 0.5 and 2: the larger comes first.
    module.UpdateMeshData(&MakeMesh({0, 3, 4, 0, 1, 2}, kPrimitiveTriangles, true));
    ASSERT_EQ(module.GetTriangleList().size(), 2u);
    // The index list names the small triangle first, so this order shows the sort. The areas are
    // half the products of the legs, 2 * 2 / 2 and 1 * 1 / 2; these and their sum are exact in
    // float, hence the exact comparisons.
    EXPECT_EQ(module.GetTriangleList()[0].area, 2.0f);
    EXPECT_EQ(module.GetTriangleList()[1].area, 0.5f);
    EXPECT_EQ(module.GetTotalArea(), 2.5f);
    ASSERT_EQ(module.GetVertexCache().size(), 5u);
    // Sorting the triangles leaves the vertex cache in mesh order: entry 1 is still mesh vertex 1,
    // with its own colour.
    EXPECT_EQ(module.GetVertexCache()[1].position, Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(module.GetVertexCache()[1].normal, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(module.GetVertexCache()[1].color, ColorRGBA32(0, 255, 0, 255));

    // A strip of four indices is two triangles; one of two or one index is none, and emits nothing.
    module.UpdateMeshData(&MakeMesh({0, 3, 4, 1}, kPrimitiveTriangleStrip, false));
    // A strip of n indices makes n - 2 triangles, here (0, 3, 4) and one from 3, 4 and 1. One
    // index is the case where an unsigned n - 2 would wrap round to a huge count.
    EXPECT_EQ(module.GetTriangleList().size(), 2u);
    EXPECT_EQ(module.GetVertexCache()[0].color, ColorRGBA32(255, 255, 255, 255)); // no colours: white
    for (const std::vector<uint16_t>& strip : {std::vector<uint16_t>{0, 3}, std::vector<uint16_t>{0}})
    {
        module.UpdateMeshData(&MakeMesh(strip, kPrimitiveTriangleStrip, false));
        // The strip before left two triangles in the list, so an empty list also shows that an
        // update replaces the old triangles.
        EXPECT_TRUE(module.GetTriangleList().empty());
        const ParticleStorage p = Emit(module, 4);
        EXPECT_EQ(p.position[0], Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(p.velocity[0], Vector3f(0.0f, 0.0f, 1.0f));
    }
}

TEST_F(ParticleShapeMeshTest, BadIndicesAndTopologiesAreRefused)
{
    ShapeModule module;
    module.type = ShapeModule::kFromMesh;
    module.placementMode = ShapeModule::kTriangle;
    // An index past the vertices (written behind the mesh's own check) drops its triangle only.
    Mesh& mesh = MakeMesh({0, 1, 2, 0, 3, 4}, kPrimitiveTriangles, false);
    // Entry 4 is the middle corner of the second triangle, which becomes (0, 40, 4) on a mesh of
    // five vertices. Kept in the list, it would make triangle placement read past the vertex
    // cache.
    mesh.GetSubMeshIndexData(0)[4] = 40;
    module.UpdateMeshData(&mesh);
    ASSERT_EQ(module.GetTriangleList().size(), 1u);
    EXPECT_EQ(module.GetTotalArea(), 2.0f);
    const ParticleStorage p = Emit(module, 200);
    for (size_t i = 0; i < p.Count(); ++i)
        ASSERT_LE(p.position[i].x + p.position[i].y, 2.0f + 1e-5f);

    // Topology 3: no mesh placement, the caches as they were.
    Mesh& lines = MakeMesh({0, 1, 2, 0, 3, 4}, kPrimitiveTriangles, false);
    // The topology is overwritten after SetIndices has accepted a valid triangle list, so the
    // module's own check is the one that meets the value.
    lines.GetSubMeshesForWriting()[0].topology = 3;
    module.UpdateMeshData(&lines);
    EXPECT_EQ(module.GetResolvedMesh(), nullptr);
    // The one triangle is left from the mesh before. A filled list therefore does not mean that
    // there is a mesh to place on; the resolved mesh being null is what tells.
    EXPECT_EQ(module.GetTriangleList().size(), 1u);
    EXPECT_EQ(Emit(module, 3).position[2], Vector3f(0.0f, 0.0f, 0.0f));

    // No vertices at all.
    auto* empty = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    meshes.push_back(empty);
    module.UpdateMeshData(empty);
    // Unlike the refused topology, a mesh without vertices does clear the vertex cache.
    EXPECT_TRUE(module.GetVertexCache().empty());
    EXPECT_EQ(Emit(module, 3).position[1], Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(ParticleShapeMeshTest, VertexEdgeAndTrianglePlacement)
{
    ShapeModule module;
    module.type = ShapeModule::kFromMesh;
    module.UpdateMeshData(&MakeMesh({0, 1, 2}, kPrimitiveTriangles, true));
    const Vector3f vertices[] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int mode : {ShapeModule::kVertex, ShapeModule::kEdge, ShapeModule::kTriangle})
    {
        // The mode takes effect when particles start, so one UpdateMeshData serves all three
        // modes.
        module.placementMode = mode;
        const ParticleStorage p = Emit(module, 300);
        for (size_t i = 0; i < p.Count(); ++i)
        {
            const Vector3f& x = p.position[i];
            EXPECT_EQ(p.velocity[i], Vector3f(0.0f, 0.0f, 1.0f)) << mode; // the normal
            if (mode == ShapeModule::kVertex)
            {
                bool onVertex = false;
                // The comparison is exact because a vertex position is taken as it is, without
                // interpolation. All five vertices are accepted, including the two that the
                // triangle does not use.
                for (const Vector3f& v : vertices)
                    onVertex = onVertex || x == v;
                EXPECT_TRUE(onVertex);
            }
            else if (mode == ShapeModule::kEdge) // one barycentric weight is 0
            {
                // With weights a, b, c on the three corners the position is (2b, 2c), so a zero
                // weight means x = 0, y = 0 or x + y = 2. Weights 0, 0.25 and 0.75, for example,
                // give (0.5, 1.5) on the long edge.
                EXPECT_TRUE(std::fabs(x.x) < 1e-5f || std::fabs(x.y) < 1e-5f || std::fabs(x.x + x.y - 2.0f) < 1e-5f)
                    << x.x << " " << x.y;
            }
            else
            {
                EXPECT_TRUE(x.x >= -1e-5f && x.y >= -1e-5f && x.x + x.y <= 2.0f + 1e-5f);
            }
            // White particles take the (interpolated) vertex colour: on the red, green and blue triangle
            // the channels sum to about one byte.
            const int sum = p.color[i].r + p.color[i].g + p.color[i].b;
            // Cutting three channels down to whole numbers loses less than 3 in total, so at most
            // 2 of the 255. Vertex mode is left out because it may pick the yellow or cyan vertex,
            // whose sum is 510.
            if (mode != ShapeModule::kVertex)
            {
                EXPECT_NEAR(sum, 255, 2) << mode;
            }
        }
    }
}

TEST_F(ParticleShapeMeshTest, TheSystemFollowsItsMeshsChangesAndDeletion)
{
    ParticleSystem& system = MakeSystem();
    Mesh& mesh = MakeMesh({0, 1, 2}, kPrimitiveTriangles, false);
    system.GetShapeModule().type = ShapeModule::kFromMesh;
    system.GetShapeModule().mesh = &mesh;
    // The mesh field was assigned directly, so this call is what builds the caches and sets the
    // resolved mesh.
    system.ResolveShapeMesh();
    EXPECT_EQ(system.GetShapeModule().GetResolvedMesh(), &mesh);
    EXPECT_EQ(system.GetShapeModule().GetTotalArea(), 2.0f);

    const Vector3f bigger[] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(bigger, 5); // "OnDidModifyMesh"
    // The area goes from 2 to 4 * 4 / 2 = 8 without another ResolveShapeMesh: changing the
    // vertices is enough to have the caches rebuilt.
    EXPECT_EQ(system.GetShapeModule().GetTotalArea(), 8.0f);

    // The mesh is destroyed by hand next, so it must leave the list before TearDown walks it. The
    // reference is dead after that call.
    meshes.clear();
    DestroySingleObject(&mesh); // "OnDidModifyMeshDelete"
    EXPECT_EQ(system.GetShapeModule().GetResolvedMesh(), nullptr);
}
} // namespace

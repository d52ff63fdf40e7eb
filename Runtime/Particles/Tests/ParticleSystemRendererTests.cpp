// The particle system renderer as a component: its settings and stored form, its mesh caches, its
// scene membership, bounds and visibility, and batches of renderers sharing one chunk.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Particles/Tests/ParticleRenderTestSupport.h"

namespace
{
using particletest::ExpectNear;

// Fixture for the renderer component. Its helpers build meshes, particles and batch instances on
// top of the base fixture, whose `objects` and `meshes` lists hold what a test has created and
// whose `capture` records buffer requests, filled chunks and device calls. A test that destroys or
// reparents something itself has to take it off the matching list.
class ParticleRendererComponentTest : public particletest::ParticleRenderTest
{
protected:
    // A mesh of four vertices with the given sub-meshes (indices and topology each).
    Mesh& MakeMesh(const std::vector<std::pair<std::vector<uint16_t>, int>>& subMeshes)
    {
        Mesh* mesh = &NewMesh();
        const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        mesh->SetVertices(positions, 4);
        mesh->SetSubMeshCount(subMeshes.size(), false);
        for (size_t k = 0; k < subMeshes.size(); ++k)
        {
            const auto& [indices, topology] = subMeshes[k];
            // Indices must lie in 0 to 3, as every sub-mesh shares the four vertices above.
            EXPECT_TRUE(mesh->SetIndices(indices.data(), uint32_t(indices.size()), int(k), topology, 0x01));
        }
        return *mesh;
    }
    std::vector<ParticleRecord> Particles(size_t n) const
    {
        // All n particles are identical, so tests built on this tell systems apart by count or
        // transform, not by particle.
        return std::vector<ParticleRecord>(n, Particle(Vector3f(0.0f, 0.0f, 10.0f)));
    }
    static BatchInstance Instance(ParticleSystemRenderer& renderer)
    {
        // The instance holds a plain pointer, so the renderer has to outlive the RenderBatch call.
        return BatchInstance{Matrix4x4f::Identity(), &renderer, 0, 0};
    }
    // Parents child's game object to parent's: it then goes with its parent's hierarchy.
    void Adopt(ParticleSystem& child, Component& parent)
    {
        child.GetGameObject().GetTransform().SetParent(&parent.GetGameObject().GetTransform());
        // The child leaves the list because destroying its parent destroys it too; left in, it
        // would be reached again afterwards. The find must succeed, as erasing end() is undefined,
        // so a system can be adopted only once.
        objects.erase(std::find(objects.begin(), objects.end(), &child.GetGameObject()));
    }
    int CountCalls(const std::string& prefix) const
    {
        const auto& calls = capture.GetCalls();
        // rfind with position 0 can match only at the start of the string, which makes this a
        // prefix test.
        return int(std::count_if(calls.begin(), calls.end(),
                                 [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(ParticleRendererComponentTest, DefaultsAndTheStoredFormWithItsLimits)
{
    ParticleSystemRenderer& renderer = MakeDrawnSystem({});
    EXPECT_EQ(renderer.GetRendererType(), int(kRendererParticleSystem));
    EXPECT_EQ(renderer.GetRenderMode(), ParticleSystemRenderer::kBillboard);
    EXPECT_EQ(renderer.GetSortMode(), ParticleSystemRenderer::kSortNone);
    EXPECT_EQ(renderer.GetMaxParticleSize(), 0.5f);
    EXPECT_EQ(renderer.GetLengthScale(), 2.0f);
    EXPECT_EQ(renderer.GetNormalDirection(), 1.0f);
    EXPECT_EQ(renderer.GetVelocityScale(), 0.0f);

    TypeTreeNode root;
    GenerateTypeTree(renderer, root, kTransferNone);
    const char* const fields[][2] = {
        {"m_RenderMode", "int"},        {"m_MaxParticleSize", "float"}, {"m_CameraVelocityScale", "float"},
        {"m_VelocityScale", "float"},   {"m_LengthScale", "float"},     {"m_SortingFudge", "float"},
        {"m_NormalDirection", "float"}, {"m_SortMode", "int"},          {"m_Mesh", "PPtr<Mesh>"},
        {"m_Mesh1", "PPtr<Mesh>"},      {"m_Mesh2", "PPtr<Mesh>"},      {"m_Mesh3", "PPtr<Mesh>"}};
    // This guards the step back below, which would otherwise run past the beginning of the
    // children.
    ASSERT_GE(root.m_Children.size(), std::size(fields));
    auto child = root.m_Children.end();
    // The renderer's own fields come last in the tree, after the inherited ones, so the walk
    // starts twelve from the end. The cast matters: negating the unsigned size would give a huge
    // positive step.
    std::advance(child, -ptrdiff_t(std::size(fields)));
    for (const auto& field : fields)
    {
        EXPECT_EQ(std::string(child->m_Name.c_str()), field[0]);
        EXPECT_EQ(std::string(child->m_Type.c_str()), field[1]) << field[0];
        ++child;
    }

    struct Case
    {
        float maxSize, normal;
        float maxSizeAfter, normalAfter;
    };
    // Size is limited only from below, so 2.0 stays and -1.0 becomes 0. The normal direction is
    // held to 0 to 1: 3.0 becomes 1 and -4.0 becomes 0. NaN ends as 0 in both, which a plain pair
    // of comparisons need not achieve.
    for (const Case c : {Case{-1.0f, 3.0f, 0.0f, 1.0f}, Case{2.0f, 0.25f, 2.0f, 0.25f},
                         Case{std::nanf(""), std::nanf(""), 0.0f, 0.0f}, Case{1.0f, -4.0f, 1.0f, 0.0f}})
    {
        renderer.SetMaxParticleSize(c.maxSize);
        renderer.SetNormalDirection(c.normal);
        renderer.SetRenderMode(ParticleSystemRenderer::kStretched);
        renderer.SetSortMode(ParticleSystemRenderer::kSortOldestFirst);
        ByteArray bytes;
        ASSERT_TRUE(WriteObjectToByteArray(renderer, bytes, kTransferNone));
        // Read back into the same object: the stored form names its game object.
        ParticleSystemRenderer& copy = renderer;
        // Both modes are reset first, so the values found afterwards can only have come from the
        // stored bytes.
        copy.SetRenderMode(0);
        copy.SetSortMode(0);
        ASSERT_TRUE(ReadObjectFromByteArray(copy, bytes, kTransferNone));
        // The limits are checked only after this call, so the test does not tell whether the
        // setter, the read or this step applied them.
        copy.CheckConsistency();
        EXPECT_EQ(copy.GetMaxParticleSize(), c.maxSizeAfter);
        EXPECT_EQ(copy.GetNormalDirection(), c.normalAfter);
        EXPECT_EQ(copy.GetRenderMode(), ParticleSystemRenderer::kStretched);
        EXPECT_EQ(copy.GetSortMode(), ParticleSystemRenderer::kSortOldestFirst);
    }
}

TEST_F(ParticleRendererComponentTest, ATruncatedStoredFormIsRefusedWithoutHarm)
{
    ParticleSystemRenderer& renderer = MakeDrawnSystem({});
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(renderer, bytes, kTransferNone));
    // The cut takes bytes from the end of the record, where the mesh references are stored.
    bytes.resize(bytes.size() - 20);
    ParticleSystemRenderer& copy = renderer;
    ScopedLogCapture quiet;
    EXPECT_FALSE(ReadObjectFromByteArray(copy, bytes, kTransferNone));
    // The object may be partly read at this point. Both calls still have to cope with it and leave
    // a usable size limit.
    copy.CheckConsistency();
    copy.RebuildMeshCaches();
    EXPECT_GE(copy.GetMaxParticleSize(), 0.0f);
}

TEST_F(ParticleRendererComponentTest, MeshCachesPackTheUsableMeshes)
{
    ParticleSystemRenderer& renderer = MakeDrawnSystem({});
    Mesh& triangles = MakeMesh({{{0, 1, 2, 2, 1, 3}, kPrimitiveTriangles}});
    Mesh& strip = MakeMesh({{{0, 1, 2, 3}, kPrimitiveTriangleStrip}});
    Mesh& two = MakeMesh({{{0, 1, 2}, kPrimitiveTriangles}, {{1, 2, 3}, kPrimitiveTriangles}});
    Mesh& lines = MakeMesh({{{0, 1, 1, 2}, kPrimitiveLines}});
    // m_Mesh empty, then a one-sub-mesh mesh, one of two sub-meshes (skipped), a strip.
    renderer.SetMesh(1, PPtr<Mesh>(&triangles));
    renderer.SetMesh(2, PPtr<Mesh>(&two));
    renderer.SetMesh(3, PPtr<Mesh>(&strip));
    renderer.RebuildMeshCaches();
    // Cache positions are not slot numbers: usable meshes are packed to the front in slot order.
    // Slot 0 is empty and slot 2 is skipped, so slot 1 lands at 0 and slot 3 at 1.
    EXPECT_EQ(renderer.GetCachedMesh(0), &triangles);
    EXPECT_EQ(renderer.GetCachedMeshIndices(0).size(), 6u);
    EXPECT_EQ(renderer.GetCachedMesh(1), &strip);
    const std::vector<uint16_t> converted(renderer.GetCachedMeshIndices(1).begin(),
                                          renderer.GetCachedMeshIndices(1).end());
    // The strip 0, 1, 2, 3 becomes two triangles. The second is written 2, 1, 3 rather than 1, 2,
    // 3, because every other strip triangle has its winding reversed.
    EXPECT_EQ(converted, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(renderer.GetCachedMesh(2), nullptr);
    // Another topology: the mesh is kept without indices (it draws nothing).
    renderer.SetMesh(0, PPtr<Mesh>(&lines));
    // Slot 0 is now in use, so the others shift by one and the triangle mesh moves from position 0
    // to 1.
    renderer.RebuildMeshCaches();
    EXPECT_EQ(renderer.GetCachedMesh(0), &lines);
    // A cached mesh can therefore be non-null and still have no indices, and code using the cache
    // has to check both.
    EXPECT_TRUE(renderer.GetCachedMeshIndices(0).empty());
    EXPECT_EQ(renderer.GetCachedMesh(1), &triangles);
}

TEST_F(ParticleRendererComponentTest, ADeletedMeshLeavesTheCaches)
{
    ParticleSystemRenderer& renderer = MakeDrawnSystem({Particle(Vector3f(0.0f, 0.0f, 10.0f))});
    Mesh& mesh = MakeMesh({{{0, 1, 2}, kPrimitiveTriangles}});
    renderer.SetRenderMode(ParticleSystemRenderer::kMesh);
    renderer.SetMesh(0, PPtr<Mesh>(&mesh));
    // The same mesh fills two slots, so its deletion has to clear two cache entries through a
    // single user entry.
    renderer.SetMesh(1, PPtr<Mesh>(&mesh));
    renderer.RebuildMeshCaches();
    ASSERT_EQ(renderer.GetCachedMesh(1), &mesh);
    EXPECT_EQ(mesh.GetObjectUsers().size(), 1u); // listed once
    // The mesh leaves the fixture's list before it is destroyed, so that no dangling pointer stays
    // there.
    meshes.erase(std::find(meshes.begin(), meshes.end(), &mesh));
    DestroySingleObject(&mesh); // "OnDidModifyMeshDelete"
    // No rebuild is called in between: the deletion message itself clears the entries.
    EXPECT_EQ(renderer.GetCachedMesh(0), nullptr);
    EXPECT_EQ(renderer.GetCachedMesh(1), nullptr);
    UseCamera();
    renderer.Render(0, QuadBindings());
    // The system has a live particle and a camera, but without a mesh the renderer does not even
    // ask for a vertex buffer.
    EXPECT_EQ(capture.dynamic.requests, 0);
}

TEST_F(ParticleRendererComponentTest, RenderingIsAllowedOnlyBesideAParticleSystem)
{
    ParticleSystemRenderer& drawn = MakeDrawnSystem({});
    // Being created beside a system is not enough; the renderer becomes visible when its
    // registration is updated.
    EXPECT_FALSE(drawn.GetVisible());
    drawn.UpdateSceneRegistration();
    EXPECT_TRUE(drawn.GetVisible());

    GameObject* lone =
        CreateGameObjectWithHideFlags("Lone", false, 0, "Transform", "ParticleSystemRenderer", nullptr);
    objects.push_back(lone);
    auto& alone = *lone->QueryComponent<ParticleSystemRenderer>();
    alone.SetPendingSceneUpdate(true);
    alone.UpdateSceneRegistration();
    EXPECT_FALSE(alone.GetVisible());
    // The pending mark is cleared even though registration was refused; otherwise the renderer
    // would stay queued for an update that cannot succeed.
    EXPECT_FALSE(alone.IsPendingSceneUpdate());
    UseCamera();
    // Render is called directly to show that it refuses too, without relying on the renderer being
    // out of the scene.
    alone.Render(0, QuadBindings());
    EXPECT_EQ(capture.dynamic.requests, 0);
}

TEST_F(ParticleRendererComponentTest, TheBoxComesFromTheSystemAndIsCarriedWithoutScale)
{
    ParticleSystem& system = MakeSystem("Boxed");
    Transform& transform = system.GetGameObject().GetTransform();
    transform.SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    transform.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    system.GetSettings().moveWithTransform = false; // world space
    system.ReadFrameInputs();
    // The box is written straight into the runtime state, in place of one computed by an update.
    // Finish then hands it to the renderer.
    system.GetRuntime().minAABB = Vector3f(10.0f, -1.0f, -1.0f);
    system.GetRuntime().maxAABB = Vector3f(12.0f, 1.0f, 1.0f);
    system.Finish();
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    // The world box runs from 10 to 12 in x, with its centre at 11; less the position 10 this
    // gives 1. The extent stays 1: dividing by the scale of 2 would have made it 0.5.
    ExpectNear(renderer.GetLocalAABB().GetCenter(), 1.0f, 0.0f, 0.0f);
    ExpectNear(renderer.GetLocalAABB().GetExtent(), 1.0f, 1.0f, 1.0f);
    // Finish also queues the renderer for a scene update, since its box has changed.
    EXPECT_TRUE(renderer.IsPendingSceneUpdate());
    AABB world;
    renderer.GetWorldAABB(world);
    // The way back adds only the position: 1 + 10 = 11, with the extent again untouched by the
    // scale.
    ExpectNear(world.GetCenter(), 11.0f, 0.0f, 0.0f);
    ExpectNear(world.GetExtent(), 1.0f, 1.0f, 1.0f);
}

TEST_F(ParticleRendererComponentTest, AChildWithoutRendererIsCountedBoxedAndDrawnByItsParent)
{
    UseCamera();
    ParticleSystemRenderer& parent = MakeDrawnSystem(Particles(2), "Parent");
    ParticleSystem& parentSystem = *parent.GetGameObject().QueryComponent<ParticleSystem>();
    ParticleSystem& child = MakeSystem("Child");
    ParticleSystem& drawnChild = MakeSystem("Drawn child");
    Adopt(child, parent);
    Adopt(drawnChild, parent);
    // Only this child loses its renderer. The other keeps its own, and so must not be counted or
    // drawn by the parent.
    DestroyObjectImmediateChecked(child.GetRenderer(), true);
    ASSERT_EQ(child.GetRenderer(), nullptr);
    const std::vector<ParticleRecord> three = Particles(3);
    child.SetParticles(three.data(), three.size());
    drawnChild.SetParticles(three.data(), three.size());

    size_t count = 0;
    ParticleSystemRenderer::CountParticles(count, parentSystem, true);
    // Two of the parent's and three of the child without a renderer; the three of the drawn child
    // are left out.
    EXPECT_EQ(count, 5u);

    // The child's box joins the parent's.
    child.GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    child.ReadFrameInputs();
    parentSystem.ReadFrameInputs();
    parentSystem.GetRuntime().minAABB = parentSystem.GetRuntime().maxAABB = Vector3f(0.0f, 0.0f, 0.0f);
    child.GetRuntime().minAABB = Vector3f(-1.0f, -1.0f, -1.0f);
    child.GetRuntime().maxAABB = Vector3f(1.0f, 1.0f, 1.0f);
    parentSystem.Finish();
    // The child's box of -1 to 1 is in its own space and moves to 4 to 6 in y. Joined with the
    // parent's point at the origin, it spans 0 to 6: centre 3, extent 3. In x and z it stays -1 to
    // 1.
    ExpectNear(parent.GetLocalAABB().GetCenter(), 0.0f, 3.0f, 0.0f);
    ExpectNear(parent.GetLocalAABB().GetExtent(), 1.0f, 3.0f, 1.0f);

    // Drawn in one chunk of five, the child's particles brought into the world at its position.
    parent.Render(0, QuadBindings());
    ASSERT_EQ(capture.dynamic.chunks.size(), 1u);
    EXPECT_EQ(capture.dynamic.chunks[0].releasedVertices, 20u);
    // Four vertices a particle: this is corner 2 of particle 4, the last of the child's three. Its
    // z of 10 appears as -10 in the captured vertices, and the corner lies 0.5 from the centre in
    // x and y.
    const ParticleQuadVertex last = capture.dynamic.Quad(0, 4 * 4 + 2);
    ExpectNear(last.position, 0.5f, 5.0f - 0.5f, -10.0f);
}

TEST_F(ParticleRendererComponentTest, BatchesRunWhileTheyFitOneChunk)
{
    UseCamera();
    struct Case
    {
        std::vector<size_t> counts;
        std::vector<uint32_t> chunkParticles; // per chunk
        int stats;                            // batching-statistics calls
    };
    // A chunk takes at most 5333 particles. 2000 + 3000 fit together, but another 1000 would make
    // 6000, so the third renderer starts a new chunk. A renderer too large for one chunk is split
    // by itself, and the next renderer does not join its remainder: 667 and 1000 stay apart. Empty
    // renderers do not break a run. Statistics are reported only for a chunk shared by several
    // renderers.
    const Case cases[] = {{{2000, 3000, 1000}, {5000, 1000}, 1},
                          {{6000}, {5333, 667}, 0},
                          {{1000, 6000, 1000}, {1000, 5333, 667, 1000}, 0},
                          {{0, 10, 0, 20}, {30}, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "first count " << c.counts[0]);
        // The capture outlives each pass of the loop, so it is emptied to keep one case's chunks
        // and calls out of the next.
        capture.dynamic.chunks.clear();
        capture.ClearCalls();
        std::vector<BatchInstance> instances;
        for (size_t n : c.counts)
            instances.push_back(Instance(MakeDrawnSystem(Particles(n))));
        ParticleSystemRenderer::RenderBatch(instances.data(), instances.size(), QuadBindings());
        ASSERT_EQ(capture.dynamic.chunks.size(), c.chunkParticles.size());
        for (size_t k = 0; k < c.chunkParticles.size(); ++k)
        {
            EXPECT_EQ(capture.dynamic.chunks[k].releasedVertices, c.chunkParticles[k] * 4) << k;
            EXPECT_TRUE(capture.dynamic.chunks[k].drawn);
            // Every vertex written: none keeps the buffer's fill pattern.
            const auto& bytes = capture.dynamic.chunks[k].vertices;
            for (size_t v = 0; v < bytes.size(); v += sizeof(ParticleQuadVertex))
                ASSERT_NE(bytes[v + 24], 0xA5) << "vertex " << v / sizeof(ParticleQuadVertex);
        }
        EXPECT_EQ(CountCalls("AddBatchingStats"), c.stats);
    }
    const auto& calls = capture.GetCalls();
    // Only the last case's calls remain. Its 30 particles give 60 triangles and 120 vertices, and
    // the 4 counts all instances of the run, the two empty ones included.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "AddBatchingStats(60, 120, 4)"), calls.end());
}

TEST_F(ParticleRendererComponentTest, ABatchWithoutCameraOrWithARefusingBufferDrawsNothing)
{
    std::vector<BatchInstance> instances = {Instance(MakeDrawnSystem(Particles(3))),
                                            Instance(MakeDrawnSystem(Particles(4)))};
    ParticleSystemRenderer::RenderBatch(instances.data(), instances.size(), QuadBindings());
    // Without a camera the batch gives up before asking for a buffer.
    EXPECT_EQ(capture.dynamic.requests, 0);
    UseCamera();
    capture.dynamic.refusals = 1;
    ParticleSystemRenderer::RenderBatch(instances.data(), instances.size(), QuadBindings());
    // The refused request is the only one: the batch neither retries nor draws.
    EXPECT_EQ(capture.dynamic.requests, 1);
    EXPECT_TRUE(capture.dynamic.chunks.empty());
}

TEST_F(ParticleRendererComponentTest, VisibilityReachesTheSystemAndStretchedSystemsAreNeverCulled)
{
    ParticleSystemRenderer& renderer = MakeDrawnSystem({});
    ParticleSystem& system = *renderer.GetGameObject().QueryComponent<ParticleSystem>();
    system.Play(false);
    // This precondition gives the next check its meaning, as a system that cannot be culled would
    // ignore the visibility change.
    ASSERT_TRUE(system.CanCull());
    renderer.RendererBecameInvisible();
    EXPECT_TRUE(system.GetRuntime().culled);
    renderer.RendererBecameVisible();
    EXPECT_FALSE(system.GetRuntime().culled);

    renderer.SetRenderMode(ParticleSystemRenderer::kStretched);
    EXPECT_FALSE(system.CanCull());
    // The renderer still reports the change, but the system stays active because its render mode
    // rules out culling.
    renderer.RendererBecameInvisible();
    EXPECT_FALSE(system.GetRuntime().culled);
}

TEST_F(ParticleRendererComponentTest, MeshModeGivesTheHierarchyAxesOfRotation)
{
    ParticleSystemRenderer& renderer = MakeDrawnSystem(Particles(2));
    ParticleSystem& system = *renderer.GetGameObject().QueryComponent<ParticleSystem>();
    ParticleSystem& child = MakeSystem("Child");
    Adopt(child, renderer);
    // Without a renderer of its own the child is drawn by the parent, so the parent's mesh mode
    // has to reach it.
    DestroyObjectImmediateChecked(child.GetRenderer(), true);
    // The flag is cleared beforehand, so that finding it set proves the pre-update did it.
    system.GetParticles().usesAxisOfRotation = false;
    renderer.SetRenderMode(ParticleSystemRenderer::kMesh);
    system.PreUpdate(false, 0.02f);
    EXPECT_TRUE(system.GetParticles().usesAxisOfRotation);
    EXPECT_TRUE(child.GetParticles().usesAxisOfRotation);
    // The staging store needs the channel as well, because its particles are later merged into the
    // main store.
    EXPECT_TRUE(child.GetStagingParticles().usesAxisOfRotation);
}

TEST_F(ParticleRendererComponentTest, TheUpdateJobBoundsAStretchedSystemByItsParticles)
{
    ParticleRecord far = Particle(Vector3f(50.0f, 0.0f, 0.0f));
    ParticleSystemRenderer& renderer = MakeDrawnSystem({far});
    ParticleSystem& system = *renderer.GetGameObject().QueryComponent<ParticleSystem>();
    system.GetRuntime().invalidateProcedural = false; // as after a load: the closed form may stand in
    ASSERT_TRUE(system.CanCull());
    // Billboards: the closed-form box of what the system can emit, which the far particle is outside.
    system.PreUpdate(false, 0.02f);
    system.UpdateBounds(system.GetParticles());
    // The far particle at x = 50 was placed by hand, so a box computed from the emission settings
    // does not reach it.
    EXPECT_LT(system.GetRuntime().maxAABB.x, 50.0f);
    // Stretched, as the pre-update saw it: the particles' own box.
    renderer.SetRenderMode(ParticleSystemRenderer::kStretched);
    // The pre-update has to run again, because UpdateBounds goes by the render mode recorded
    // there, not by the renderer's current one.
    system.PreUpdate(false, 0.02f);
    system.UpdateBounds(system.GetParticles());
    // The upper bound passes 50 because the box includes the particle's own extent. The lower
    // bound above 40 shows that the box is tight and does not stretch back to the emitter at the
    // origin.
    EXPECT_GT(system.GetRuntime().maxAABB.x, 50.0f);
    EXPECT_GT(system.GetRuntime().minAABB.x, 40.0f);
}
} // namespace

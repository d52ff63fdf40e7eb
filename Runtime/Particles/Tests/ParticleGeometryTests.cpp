// The vertices particle draws write into the device's dynamic buffer: the quad modes, texture-sheet
// coordinates, sorting, mesh copies and their chunks, read back byte for byte.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Particles/Tests/ParticleRenderTestSupport.h"

namespace
{
using particletest::ExpectNear;

// Draws a particle system into a captured dynamic buffer and checks the vertices, indices and
// channel mask found there. A drawing test makes a camera current, builds particles with
// MakeDrawnSystem or MeshRenderer, sets the renderer's modes, calls Draw and then reads
// capture.dynamic. The camera has to come first, since a draw without one asks for no buffer at
// all. The capture collects over several draws, so the loops over sort modes and size limits clear
// its chunks before each case. Quads arrive in view space, where a particle 10 units ahead lies at
// z = -10, while mesh copies keep z = +10.
class ParticleGeometryTest : public particletest::ParticleRenderTest
{
protected:
    void Draw(ParticleSystemRenderer& renderer) { renderer.Render(0, bindings); }
    // The centre of quad q of chunk 0.
    Vector3f Centre(size_t q) const
    {
        // Vertices 0 and 2 of a quad are opposite corners, so their midpoint is the centre
        // whatever the size or rotation. A quad takes four vertices in a row: quad 2 starts at
        // vertex 8.
        const ParticleQuadVertex a = capture.dynamic.Quad(0, q * 4), c = capture.dynamic.Quad(0, q * 4 + 2);
        return (a.position + c.position) * 0.5f;
    }
    // A mesh of `vertices` vertices on the x axis (x = 0, 1, ...), coloured by colour, triangles (0, 1, 2)
    // repeated `triangles` times.
    Mesh& MakeMesh(uint32_t vertices, uint32_t triangles, ColorRGBA32 color)
    {
        // The indices written below name vertices 0, 1 and 2, so a caller has to ask for at least
        // 3 vertices.
        Mesh* mesh = &NewMesh();
        std::vector<Vector3f> positions(vertices);
        std::vector<ColorRGBA32> colors(vertices, color);
        for (uint32_t v = 0; v < vertices; ++v)
            positions[v] = Vector3f(float(v), 0.0f, 0.0f);
        // Up to 65000 vertices the positions and colours go in through the ordinary setters. Above
        // that only the vertex count and the channel layout are set and neither array is copied,
        // so a test with such a mesh can check counts but not vertex contents.
        if (vertices <= 65000)
        {
            mesh->SetVertices(positions.data(), vertices);
            mesh->SetColors32(colors.data(), vertices);
        }
        else // past what scripts may set: a mesh as a file could hold it
            mesh->ResizeVerticesWithLayout(vertices,
                                           (1u << kVertexChannelPosition) | (1u << kVertexChannelColor));
        mesh->SetSubMeshCount(1, false);
        std::vector<uint16_t> indices;
        for (uint32_t t = 0; t < triangles; ++t)
            indices.insert(indices.end(), {0, 1, 2});
        EXPECT_TRUE(mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0x01));
        return *mesh;
    }
    ParticleSystemRenderer& MeshRenderer(const std::vector<ParticleRecord>& particles,
                                         std::vector<Mesh*> slots)
    {
        // The slots are filled before RebuildMeshCaches because the draw works from the cached
        // meshes. A mesh changed or assigned after this helper returns needs another rebuild to be
        // sure of reaching the draw.
        ParticleSystemRenderer& renderer = MakeDrawnSystem(particles);
        renderer.SetRenderMode(ParticleSystemRenderer::kMesh);
        for (size_t k = 0; k < slots.size(); ++k)
            renderer.SetMesh(int(k), PPtr<Mesh>(slots[k]));
        renderer.RebuildMeshCaches();
        return renderer;
    }

    // googletest builds a new fixture for each test, so channels bound in one test do not carry
    // over to the next.
    VertexChannelBindings bindings = QuadBindings();
};

TEST_F(ParticleGeometryTest, ABillboardOfSizeOneTenUnitsAheadHasUnitCornersAndTheWholeTexture)
{
    Camera& camera = UseCamera();
    ParticleSystemRenderer& renderer = MakeDrawnSystem({Particle(Vector3f(0.0f, 0.0f, 10.0f))});
    Draw(renderer);
    ASSERT_EQ(capture.dynamic.chunks.size(), 1u);
    const auto& chunk = capture.dynamic.chunks[0];
    // Quads carry the full set of channels, bits 0 to 3 and 5 (1 + 2 + 4 + 8 + 32), even though
    // these bindings ask for neither normals nor tangents. Mesh copies drawn with the same
    // bindings have mask 13.
    EXPECT_EQ(chunk.mask, 47u);
    EXPECT_EQ(chunk.mode, int(kPrimitiveQuads));
    EXPECT_EQ(chunk.askedVertices, 4u);
    // Quads are drawn as a quad primitive straight from their four vertices, so no index space is
    // requested.
    EXPECT_EQ(chunk.askedIndices, 0u);
    EXPECT_EQ(chunk.releasedVertices, 4u);
    EXPECT_TRUE(chunk.drawn);
    // Corners run from the top left through top right and bottom right to bottom left. Size is the
    // full edge length, so size 1 puts each corner 0.5 from the centre along both axes.
    const float corners[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
    const float uvs[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    for (int k = 0; k < 4; ++k)
    {
        const ParticleQuadVertex v = capture.dynamic.Quad(0, size_t(k));
        ExpectNear(v.position, corners[k][0], corners[k][1], -10.0f);
        EXPECT_EQ(v.uv.x, uvs[k][0]);
        EXPECT_EQ(v.uv.y, uvs[k][1]);
        // The tangent channel holds no direction here: x and y are the texture coordinates of the
        // next sheet frame and z is the blend towards it. Without a sheet both frames are the
        // whole texture and the blend is 0.
        EXPECT_EQ(v.tangent.x, uvs[k][0]);
        EXPECT_EQ(v.tangent.y, uvs[k][1]);
        EXPECT_EQ(v.tangent.z, 0.0f);
        EXPECT_EQ(v.color, ColorRGBA32(255, 255, 255, 255));
        // Normal direction 1: flat normals towards the viewer (world -z here).
        ExpectNear(v.normal, 0.0f, 0.0f, -1.0f);
    }
    // Drawn with identity view and world; the camera's view is back afterwards.
    EXPECT_TRUE(MatricesAlmostEqual(capture.GetViewMatrix(), camera.GetWorldToCameraMatrix()));
}

TEST_F(ParticleGeometryTest, NormalDirectionZeroBendsBillboardNormalsToTheCorners)
{
    UseCamera();
    ParticleSystemRenderer& renderer = MakeDrawnSystem({Particle(Vector3f(0.0f, 0.0f, 10.0f))});
    renderer.SetNormalDirection(0.0f);
    Draw(renderer);
    // Corner weight 0.70710677, no flat part; view x and y are world x and y here.
    ExpectNear(capture.dynamic.Quad(0, 0).normal, -0.70710677f, 0.70710677f, 0.0f);
    ExpectNear(capture.dynamic.Quad(0, 2).normal, 0.70710677f, -0.70710677f, 0.0f);
}

TEST_F(ParticleGeometryTest, TheSizeLimitFollowsTheCamera)
{
    struct Case
    {
        bool orthographic;
        float depth;
        float size;
    };
    // The first two cases ask for far more than the limit, so the limit decides. The third asks
    // for 0.25 at depth 10, to show that a small particle keeps its size.
    for (const Case c :
         {Case{false, 100.0f, 1000.0f}, Case{true, 100.0f, 1000.0f}, Case{false, 10.0f, 0.25f}})
    {
        SCOPED_TRACE(testing::Message() << "orthographic " << c.orthographic << " size " << c.size);
        capture.dynamic.chunks.clear();
        Camera& camera = UseCamera(c.orthographic);
        ParticleSystemRenderer& renderer = MakeDrawnSystem({Particle(Vector3f(0.0f, 0.0f, c.depth), c.size)});
        Draw(renderer);
        ASSERT_EQ(capture.dynamic.chunks.size(), 1u);
        const float e = camera.GetFarPlaneWidth();
        // A quad may be at most half as wide as the view at its depth. A perspective view widens
        // in proportion to depth, so the far plane's width is scaled by depth / far; an
        // orthographic view has one width throughout and needs no scaling.
        const float limit = c.orthographic ? e * 0.5f : e * 0.5f / camera.GetFar() * c.depth;
        // The limit applies to the full edge and is halved afterwards to get the corner offset.
        // With size 0.25 below the limit, h is 0.125.
        const float h = 0.5f * std::min(limit, c.size);
        ExpectNear(capture.dynamic.Quad(0, 0).position, -h, h, -c.depth, 1e-3f);
    }
}

// With no velocity there is no direction to stretch along, so the head edge (vertices 0 and 3) and
// the tail edge (1 and 2) coincide. The quad keeps its width of 1 around x = 1 but has no length,
// and its four vertices are still written.
TEST_F(ParticleGeometryTest, AStretchedParticleAtRestHasNoArea)
{
    UseCamera();
    ParticleSystemRenderer& renderer = MakeDrawnSystem({Particle(Vector3f(1.0f, 2.0f, 10.0f))});
    renderer.SetRenderMode(ParticleSystemRenderer::kStretched);
    Draw(renderer);
    const ParticleQuadVertex q[4] = {capture.dynamic.Quad(0, 0), capture.dynamic.Quad(0, 1),
                                     capture.dynamic.Quad(0, 2), capture.dynamic.Quad(0, 3)};
    ExpectNear(q[0].position, 1.5f, 2.0f, -10.0f);
    ExpectNear(q[1].position, 1.5f, 2.0f, -10.0f);
    ExpectNear(q[2].position, 0.5f, 2.0f, -10.0f);
    ExpectNear(q[3].position, 0.5f, 2.0f, -10.0f);
}

TEST_F(ParticleGeometryTest, AMovingStretchedParticleTrailsBehindItsVelocity)
{
    UseCamera();
    ParticleRecord p = Particle(Vector3f(0.0f, 0.0f, 10.0f));
    p.velocity = Vector3f(0.0f, 2.0f, 0.0f);
    ParticleSystemRenderer& renderer = MakeDrawnSystem({p});
    renderer.SetRenderMode(ParticleSystemRenderer::kStretched);
    renderer.SetVelocityScale(0.5f);
    Draw(renderer);
    // k = 0.5 + 2 x 1 / 2: the tail 1.5 x 2 units below the centre, the sides across.
    const Vector3f head = (capture.dynamic.Quad(0, 0).position + capture.dynamic.Quad(0, 3).position) * 0.5f;
    const Vector3f tail = (capture.dynamic.Quad(0, 1).position + capture.dynamic.Quad(0, 2).position) * 0.5f;
    ExpectNear(head, 0.0f, 0.0f, -10.0f);
    ExpectNear(tail, 0.0f, -3.0f, -10.0f);
    // Stretching leaves the width alone: the side is still half the size from the axis. The
    // absolute value leaves open whether vertex 0 is on the left or the right.
    EXPECT_NEAR(std::fabs(capture.dynamic.Quad(0, 0).position.x), 0.5f, 1e-5f);
}

TEST_F(ParticleGeometryTest, TheOrientedModesLayTheQuadFlat)
{
    UseCamera();
    ParticleSystemRenderer& renderer = MakeDrawnSystem({Particle(Vector3f(0.0f, 0.0f, 10.0f))});
    renderer.SetRenderMode(ParticleSystemRenderer::kHorizontalBillboard);
    Draw(renderer);
    // Horizontal: corners at distance h from the centre in the world's x-z plane (view z negated).
    for (size_t k = 0; k < 4; ++k)
    {
        const Vector3f p = capture.dynamic.Quad(0, k).position;
        EXPECT_NEAR(p.y, 0.0f, 1e-5f);
        // The distance to a corner is half the size, not half the diagonal. A flat quad of size 1
        // therefore has edges of about 0.707, smaller than a billboard of the same size, whose
        // corners are about 0.707 from the centre.
        EXPECT_NEAR(Magnitude(p - Vector3f(0.0f, 0.0f, -10.0f)), 0.5f, 1e-5f);
    }
}

TEST_F(ParticleGeometryTest, ATwoByTwoSheetAtFrameValueSixTenthsShowsTheThirdTileBlendingIntoTheFourth)
{
    UseCamera();
    ParticleSystemRenderer& renderer = MakeDrawnSystem({Particle(Vector3f(0.0f, 0.0f, 10.0f))});
    ParticleSystem& system = *renderer.GetGameObject().QueryComponent<ParticleSystem>();
    UVModule& sheet = system.GetUVModule();
    sheet.SetEnabled(true);
    sheet.tilesX = sheet.tilesY = 2;
    // The value covers the whole sheet: 0.6 x 4 tiles = 2.4, which is tile 2 counted from 0,
    // blended 0.4 of the way into tile 3.
    sheet.frameOverTime.scalar = 0.6f;
    Draw(renderer);
    // Tiles count from left to right starting at the top row, while v grows upwards. Tile 2 is
    // therefore at the bottom left with v from 0 to 0.5, and tile 3 lies beside it with u from 0.5
    // to 1.
    const float tile[4][2] = {{0.0f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.0f}, {0.0f, 0.0f}};
    const float next[4][2] = {{0.5f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.0f}, {0.5f, 0.0f}};
    for (size_t k = 0; k < 4; ++k)
    {
        const ParticleQuadVertex v = capture.dynamic.Quad(0, k);
        EXPECT_NEAR(v.uv.x, tile[k][0], 1e-6f);
        EXPECT_NEAR(v.uv.y, tile[k][1], 1e-6f);
        EXPECT_NEAR(v.tangent.x, next[k][0], 1e-6f);
        EXPECT_NEAR(v.tangent.y, next[k][1], 1e-6f);
        EXPECT_NEAR(v.tangent.z, 0.4f, 1e-5f);
    }
}

TEST_F(ParticleGeometryTest, SortModesOrderTheDraw)
{
    UseCamera();
    // Ages 3, 1, 2 (lifetime 5) at x = 3, 1, 2 and depths 10, 30, 20.
    std::vector<ParticleRecord> particles;
    const float ages[] = {3.0f, 1.0f, 2.0f};
    const float depths[] = {10.0f, 30.0f, 20.0f};
    for (int i = 0; i < 3; ++i)
    {
        // x repeats the age, so the centre of a drawn quad tells which particle it is.
        ParticleRecord p = Particle(Vector3f(ages[i], 0.0f, depths[i]), 0.1f);
        p.startLifetime = 5.0f;
        // lifetime is what remains and counts down from startLifetime, so the age is their
        // difference: 5 - 2 = 3 for the first particle.
        p.lifetime = 5.0f - ages[i];
        particles.push_back(p);
    }
    struct Case
    {
        int mode;
        float order[3]; // x of the quads in draw order
    };
    // Modes 0, 7 and -1 keep the stored order, so values outside the range act as no sorting.
    // Modes 1 and 2 expect the same result because the youngest particle is also the farthest:
    // depths 30, 20, 10 belong to ages 1, 2, 3. Mode 3 expects the reverse.
    for (const Case c : {Case{0, {3, 1, 2}}, Case{1, {1, 2, 3}}, Case{2, {1, 2, 3}}, Case{3, {3, 2, 1}},
                         Case{7, {3, 1, 2}}, Case{-1, {3, 1, 2}}})
    {
        SCOPED_TRACE(testing::Message() << "sort mode " << c.mode);
        capture.dynamic.chunks.clear();
        // Sorting rearranges the particle storage itself, so each case starts from a new system in
        // the order 3, 1, 2. With a shared one, the unsorted cases could see an order left by an
        // earlier case.
        ParticleSystemRenderer& renderer = MakeDrawnSystem(particles);
        renderer.SetSortMode(c.mode);
        Draw(renderer);
        ASSERT_EQ(capture.dynamic.chunks.size(), 1u);
        for (size_t q = 0; q < 3; ++q)
            EXPECT_NEAR(Centre(q).x, c.order[q], 1e-5f);
    }
}

TEST_F(ParticleGeometryTest, AgeKeysBeyondTheIntegerRangeStillSort)
{
    UseCamera();
    // 100000 s x 40000 does not fit 32 bits: the key saturates instead of wrapping below the young one.
    std::vector<ParticleRecord> particles;
    // 100000 x 40000 is 4.0e9 and 60000 x 40000 is 2.4e9, both above the signed 32-bit maximum of
    // 2147483647. Both keys saturate to the same value, so these two particles tie and only the
    // young one, with key 40000, has a fixed place.
    for (float age : {100000.0f, 1.0f, 60000.0f})
    {
        // Capping x at 5 gives the two tied particles the same position, so the checks hold in
        // whichever order the tie comes out.
        ParticleRecord p = Particle(Vector3f(std::min(age, 5.0f), 0.0f, 10.0f));
        p.startLifetime = 200000.0f;
        p.lifetime = 200000.0f - age;
        particles.push_back(p);
    }
    ParticleSystemRenderer& renderer = MakeDrawnSystem(particles);
    renderer.SetSortMode(ParticleSystemRenderer::kSortYoungestFirst);
    Draw(renderer);
    EXPECT_NEAR(Centre(0).x, 1.0f, 1e-4f);
    EXPECT_NEAR(Centre(1).x, 5.0f, 1e-4f);
    EXPECT_NEAR(Centre(2).x, 5.0f, 1e-4f);
}

TEST_F(ParticleGeometryTest, SortingAboveTheStackTablePermutesEveryParticle)
{
    std::vector<ParticleRecord> particles;
    for (int i = 0; i < 700; ++i)
    {
        // 37 and 700 have no common factor, so the 700 depths are a shuffle of 0 to 699 without
        // duplicates. That leaves a single correct order and a start far from sorted.
        ParticleRecord p = Particle(Vector3f(float(i), 0.0f, float((i * 37) % 700)));
        // The seed repeats the particle's x. The two are stored in separate arrays, so comparing
        // them after the sort shows whether both were permuted alike.
        p.randomSeed = uint32_t(i);
        particles.push_back(p);
    }
    ParticleSystem& system = MakeSystem("Sorted");
    system.SetParticles(particles.data(), particles.size());
    Matrix4x4f view = Matrix4x4f::Identity();
    // View space looks down -z, so flipping z makes this the view of a camera at the origin facing
    // +z. Larger world z then means farther away.
    view.Get(2, 2) = -1.0f;
    ParticleSystemRenderer::SortParticles(view, system.GetParticles(),
                                          ParticleSystemRenderer::kSortByDistance, nullptr);
    const ParticleStorage& sorted = system.GetParticles();
    ASSERT_EQ(sorted.Count(), 700u);
    // Sorting by distance puts the farthest particle first, so z must not rise from one particle
    // to the next.
    for (size_t i = 1; i < sorted.Count(); ++i)
        EXPECT_GE(sorted.position[i - 1].z, sorted.position[i].z) << i;
    for (size_t i = 0; i < sorted.Count(); ++i)
        EXPECT_EQ(sorted.position[i].x, float(sorted.randomSeed[i])) << "particle " << i << " kept together";
}

TEST_F(ParticleGeometryTest, NaNSizesAndPositionsDrawWithoutArea)
{
    UseCamera();
    ParticleRecord nanSize = Particle(Vector3f(0.0f, 0.0f, 10.0f), std::nanf(""));
    ParticleRecord nanPosition = Particle(Vector3f(std::nanf(""), 0.0f, 10.0f));
    ParticleSystemRenderer& renderer = MakeDrawnSystem({nanSize, nanPosition});
    // Comparisons with NaN are false, which would break the ordering a sort relies on. Sorting
    // here takes the particle with the NaN position through that step as well as through the
    // vertex code.
    renderer.SetSortMode(ParticleSystemRenderer::kSortByDistance);
    Draw(renderer);
    ASSERT_EQ(capture.dynamic.chunks.size(), 1u);
    // Neither particle is skipped: 2 x 4 vertices are released, so the number written still
    // matches the number of particles.
    EXPECT_EQ(capture.dynamic.chunks[0].releasedVertices, 8u);
}

TEST_F(ParticleGeometryTest, AQuadLockThatNeverSucceedsDropsTheDraw)
{
    UseCamera();
    ParticleSystemRenderer& renderer = MakeDrawnSystem({Particle(Vector3f(0.0f, 0.0f, 10.0f))});
    // More refusals than the renderer has retries, so every attempt of this draw fails.
    capture.dynamic.refusals = 1000;
    Draw(renderer); // returns: the frame is not held
    // One first attempt plus kMaxLockRetries further ones, after which the draw gives up without a
    // chunk.
    EXPECT_EQ(capture.dynamic.requests, 1 + ParticleSystemRenderer::kMaxLockRetries);
    EXPECT_TRUE(capture.dynamic.chunks.empty());
    // A lock that fails a few times and then succeeds draws.
    capture.dynamic.requests = 0;
    // Replaces whatever the first draw left of the 1000 refusals. Two failures and one success
    // make the 3 requests expected below.
    capture.dynamic.refusals = 2;
    Draw(renderer);
    EXPECT_EQ(capture.dynamic.requests, 3);
    ASSERT_EQ(capture.dynamic.chunks.size(), 1u);
    EXPECT_TRUE(capture.dynamic.chunks[0].drawn);
}

TEST_F(ParticleGeometryTest, ModesOutsideTheRangeAndNoCameraDrawNothing)
{
    ParticleSystemRenderer& renderer = MakeDrawnSystem({Particle(Vector3f(0.0f, 0.0f, 10.0f))});
    // This draw has to come before UseCamera, as it covers the case of no current camera. The
    // later draws have one, so there the mode alone is the reason nothing is drawn.
    Draw(renderer); // no current camera
    UseCamera();
    for (int mode : {5, -1, 100})
    {
        renderer.SetRenderMode(mode);
        Draw(renderer);
    }
    // The counter is not reset in between, so zero covers all four draws: each returns before it
    // asks for a buffer.
    EXPECT_EQ(capture.dynamic.requests, 0);
}

TEST_F(ParticleGeometryTest, QuadsGoInChunksOf5333Particles)
{
    UseCamera();
    std::vector<ParticleRecord> particles(6000, Particle(Vector3f(0.0f, 0.0f, 10.0f)));
    ParticleSystemRenderer& renderer = MakeDrawnSystem(particles);
    Draw(renderer);
    ASSERT_EQ(capture.dynamic.chunks.size(), 2u);
    // A full chunk holds 5333 quads, or 21332 vertices, and the remaining 6000 - 5333 = 667 go
    // into a second one. No particle is lost or drawn twice at the boundary.
    EXPECT_EQ(capture.dynamic.chunks[0].releasedVertices, 5333u * 4u);
    EXPECT_EQ(capture.dynamic.chunks[1].releasedVertices, 667u * 4u);
}

TEST_F(ParticleGeometryTest, TwoCachedMeshesSplitParticlesBySeed)
{
    UseCamera();
    // The meshes differ in colour and in vertex count, 3 against 4, so both the vertex total and
    // each copy's contents show which mesh a particle got.
    Mesh& red = MakeMesh(3, 1, ColorRGBA32(255, 0, 0, 255));
    Mesh& green = MakeMesh(4, 1, ColorRGBA32(0, 255, 0, 255));
    std::vector<ParticleRecord> particles;
    int expectGreen = 0;
    for (uint32_t seed = 0; seed < 8; ++seed)
    {
        ParticleRecord p = Particle(Vector3f(0.0f, 0.0f, 10.0f), 2.0f, seed * 7919u);
        p.color = ColorRGBA32(255, 255, 255, 127);
        particles.push_back(p);
        // Repeats the renderer's own choice: a random value from the particle's seed and this
        // salt, where above 0.5 means the second of two meshes. Because it depends on the seed
        // alone, a particle keeps its mesh from frame to frame. Changing the salt or the threshold
        // in the renderer changes which mesh existing particles show.
        expectGreen += GetParticleRandom(seed * 7919u, int32_t(0xBC524E5Fu)) > 0.5f ? 1 : 0;
    }
    ParticleSystemRenderer& renderer = MeshRenderer(particles, {&red, &green});
    EXPECT_EQ(renderer.GetCachedMesh(2), nullptr);
    Draw(renderer);
    ASSERT_EQ(capture.dynamic.chunks.size(), 1u);
    const auto& chunk = capture.dynamic.chunks[0];
    // Quad bindings ask for neither normals nor tangents: position, colour, uv (24 bytes).
    EXPECT_EQ(chunk.mask, 13u);
    EXPECT_EQ(chunk.mode, int(kPrimitiveTriangles));
    EXPECT_EQ(chunk.releasedVertices, uint32_t(8 - expectGreen) * 3u + uint32_t(expectGreen) * 4u);
    // Both meshes have one triangle, so the index count is 24 however the particles split.
    EXPECT_EQ(chunk.releasedIndices, 8u * 3u);
    // Walk the vertices: each particle's copy has the mesh's colour times the particle's, its second
    // vertex at x = 2 (size 2, no rotation) and indices based at the copy's first vertex.
    size_t at = 0;
    uint32_t base = 0;
    int greens = 0;
    for (size_t i = 0; i < 8; ++i)
    {
        ColorRGBA32 color;
        // Each vertex takes 24 bytes: position at 0, colour at 12, uv at 16. Copying the bytes out
        // avoids reading the raw buffer through a pointer of another type.
        std::memcpy(&color, chunk.vertices.data() + at * 24 + 12, 4);
        // The red mesh has no green, and multiplying by the particle's colour keeps it at 0, so
        // this channel alone identifies the mesh.
        const bool isGreen = color.g != 0;
        greens += isGreen ? 1 : 0;
        EXPECT_EQ(color, isGreen ? ColorRGBA32(0, 255, 0, 127) : ColorRGBA32(255, 0, 0, 127));
        Vector3f second;
        std::memcpy(&second, chunk.vertices.data() + (at + 1) * 24, 12);
        ExpectNear(second, 2.0f, 0.0f, 10.0f);
        // The mesh's first index is 0, so in the buffer it equals the number of vertices written
        // before this copy. Indices left unshifted would make each copy draw the first particle's
        // vertices.
        EXPECT_EQ(chunk.indices[i * 3], base);
        const uint32_t count = isGreen ? 4u : 3u;
        at += count;
        base += count;
    }
    EXPECT_EQ(greens, expectGreen);
    // Guards the test itself: the chosen seeds must give both meshes, or the walk above would not
    // exercise a mixed chunk.
    EXPECT_GT(greens, 0);
    EXPECT_LT(greens, 8);
}

TEST_F(ParticleGeometryTest, MeshChunksKeepVertexNumbersWithin16Bits)
{
    UseCamera();
    // 30000-vertex meshes: two fit a chunk of 65536 vertices, a third starts the next.
    Mesh& large = MakeMesh(30000, 1, ColorRGBA32(255, 255, 255, 255));
    std::vector<ParticleRecord> particles(5, Particle(Vector3f(0.0f, 0.0f, 10.0f)));
    ParticleSystemRenderer& renderer = MeshRenderer(particles, {&large});
    Draw(renderer);
    // Five copies split 2, 2, 1. Two take 60000 vertices and a third would need 90000, so a chunk
    // closes before the copy that does not fit; copies are not cut in half.
    ASSERT_EQ(capture.dynamic.chunks.size(), 3u);
    for (const auto& chunk : capture.dynamic.chunks)
    {
        EXPECT_LE(chunk.releasedVertices, 65536u);
        for (uint32_t k = 0; k < chunk.releasedIndices; ++k)
            EXPECT_LT(uint32_t(chunk.indices[k]), chunk.releasedVertices);
    }
    EXPECT_EQ(capture.dynamic.chunks[0].releasedVertices, 60000u);
    EXPECT_EQ(capture.dynamic.chunks[2].releasedVertices, 30000u);
    // Index 3 is the first index of the chunk's second copy, so it is 0 + 30000. It is read from
    // the second chunk, which shows that numbering starts again at 0 in each chunk.
    EXPECT_EQ(capture.dynamic.chunks[1].indices[3], 30000u);
}

TEST_F(ParticleGeometryTest, AMeshAbove65536VerticesIsNotDrawnWithOneError)
{
    UseCamera();
    Mesh& huge = MakeMesh(70000, 1, ColorRGBA32(255, 255, 255, 255));
    std::vector<ParticleRecord> particles(3, Particle(Vector3f(0.0f, 0.0f, 10.0f)));
    ParticleSystemRenderer& renderer = MeshRenderer(particles, {&huge});
    // Starts after the mesh and renderer are set up, so only messages from the draw are counted.
    ScopedLogCapture log;
    Draw(renderer);
    EXPECT_TRUE(capture.dynamic.chunks.empty());
    // Three particles use the mesh but one message appears: the error is reported once for the
    // draw, not once per particle.
    EXPECT_EQ(log.Texts().size(), 1u);
}

// Unlike the quad path, which retries, a mesh draw gives up at the first refusal: one request and
// no chunk, even though a second request would have succeeded.
TEST_F(ParticleGeometryTest, AFailedMeshLockStopsTheDraw)
{
    UseCamera();
    Mesh& mesh = MakeMesh(3, 1, ColorRGBA32(255, 255, 255, 255));
    ParticleSystemRenderer& renderer = MeshRenderer({Particle(Vector3f(0.0f, 0.0f, 10.0f))}, {&mesh});
    capture.dynamic.refusals = 1;
    Draw(renderer);
    EXPECT_EQ(capture.dynamic.requests, 1);
    EXPECT_TRUE(capture.dynamic.chunks.empty());
}

TEST_F(ParticleGeometryTest, MeshVerticesCarryNormalsAndTangentsWhenThePassReadsThem)
{
    UseCamera();
    Mesh& mesh = MakeMesh(3, 1, ColorRGBA32(255, 255, 255, 255));
    ParticleRecord p = Particle(Vector3f(0.0f, 0.0f, 10.0f));
    p.rotation = 1.57079632679f; // a quarter turn about y
    ParticleSystemRenderer& renderer = MeshRenderer({p}, {&mesh});
    // The bindings decide the layout, not the mesh, which was given only positions and colours.
    // Both calls must precede Draw, which reads the bindings to choose the channels.
    bindings.Bind(kVertexChannelNormal, 3);
    bindings.Bind(kVertexChannelTangent, 4);
    Draw(renderer);
    ASSERT_EQ(capture.dynamic.chunks.size(), 1u);
    EXPECT_EQ(capture.dynamic.chunks[0].mask, 47u);
    // Vertex 1 at (1, 0, 0) turned about y: (0, 0, -1), then moved to the particle.
    Vector3f second;
    // A normal adds 12 bytes and a tangent 16 to the 24 of the smaller layout, so vertices are 52
    // bytes apart and vertex 1 starts at byte 52.
    std::memcpy(&second, capture.dynamic.chunks[0].vertices.data() + 52, 12);
    ExpectNear(second, 0.0f, 0.0f, 9.0f);
}
} // namespace

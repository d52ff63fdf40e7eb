// The kit's cloth: cooking and reading cloth meshes, the description's defaults and validity, cloth
// behaviours against the same soft body built with plain Bullet calls, and our own additions (one-way and
// tearable attachments, tearing, pressure, constraint positions, sleep, the receive buffers, the guards).

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

#include "Platform/PhysicsKit/ByteStream.h"
#include "Platform/PhysicsKit/ClothBullet.h"
#include "Platform/PhysicsKit/Tests/PhysicsKitTestSupport.h"

using namespace kittest;

namespace
{
using ClothStream = ByteStream;

// An n x n grid of points `spacing` apart in the xz plane at height 0, two triangles per cell.
struct Grid
{
    // Points go in row by row along x, so the vertex at column x of row z has index z * n + x. The
    // tests pick particles by that formula: in a 9 x 9 grid the centre is 4 * 9 + 4 = 40, in a 5 x
    // 5 grid it is 12, and 0 is the corner at the origin.
    Grid(int n, float spacing)
    {
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
                points.insert(points.end(), {float(x) * spacing, 0.0f, float(z) * spacing});
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x)
            {
                // a and b are neighbours on one row, c and d sit below them on the next. In a 3 x
                // 3 grid the first cell has a = 0, b = 1, c = 3, d = 4 and gives the triangles (0,
                // 3, 1) and (1, 3, 4), which share the edge 1-3. The order a, c, b makes both
                // normals point up, along +y.
                const uint16_t a = uint16_t(z * n + x), b = uint16_t(a + 1), c = uint16_t(a + n), d = uint16_t(c + 1);
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
    // The description only borrows: it holds raw pointers into this grid's two vectors, so the
    // grid must live, with its vectors unchanged, until cooking is done. Calling Cook(Grid(3,
    // 0.5f).Desc()) is still fine, because the temporary grid lasts until the end of the whole
    // expression.
    ClothMeshDesc Desc(uint32_t flags = 0) const
    {
        ClothMeshDesc desc;
        desc.numVertices = uint32_t(points.size() / 3);
        desc.numTriangles = uint32_t(indices.size() / 3);
        // Three 16-bit indices packed together take 6 bytes. The point stride is left at its
        // default, which has to suit three packed floats.
        desc.triangleStrideBytes = 6;
        desc.points = points.data();
        desc.triangles = indices.data();
        desc.flags = kClothMesh16BitIndices | flags;
        return desc;
    }
    std::vector<float> points;
    std::vector<uint16_t> indices;
};

// A closed sphere (latitude-longitude), triangles wound outward.
struct Sphere
{
    // One vertex at each pole and rings - 1 rings of `segments` vertices between them. With 8
    // rings and 12 segments that makes 1 + 7 * 12 + 1 = 86 vertices and 12 + 6 * 24 + 12 = 168
    // triangles. The poles are single vertices, so the caps are fans and not strips with collapsed
    // triangles.
    Sphere(int rings, int segments, float radius)
    {
        points.insert(points.end(), {0.0f, radius, 0.0f});
        for (int r = 1; r < rings; ++r)
        {
            const float theta = 3.14159265f * float(r) / float(rings);
            for (int s = 0; s < segments; ++s)
            {
                const float phi = 2.0f * 3.14159265f * float(s) / float(segments);
                points.insert(points.end(), {radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                                             radius * std::sin(theta) * std::sin(phi)});
            }
        }
        points.insert(points.end(), {0.0f, -radius, 0.0f});
        // The bottom pole is the last point added, so its index is read off the point count after
        // the insert above: 85 for 8 rings of 12 segments.
        const uint16_t bottom = uint16_t(points.size() / 3 - 1);
        // Ring r starts after the top pole and the r - 1 rings before it. The modulo closes the
        // seam: with 12 segments ring(1, 12) gives 1 again, the same vertex as ring(1, 0). Both
        // sides of the seam thus share their vertices and the surface has no open edge, which an
        // enclosed volume needs.
        auto ring = [&](int r, int s) { return uint16_t(1 + (r - 1) * segments + (s % segments)); };
        for (int s = 0; s < segments; ++s)
            indices.insert(indices.end(), {0, ring(1, s + 1), ring(1, s)});
        for (int r = 1; r + 1 < rings; ++r)
            for (int s = 0; s < segments; ++s)
                indices.insert(indices.end(), {ring(r, s), ring(r, s + 1), ring(r + 1, s), ring(r, s + 1),
                                               ring(r + 1, s + 1), ring(r + 1, s)});
        for (int s = 0; s < segments; ++s)
            indices.insert(indices.end(), {bottom, ring(rings - 1, s), ring(rings - 1, s + 1)});
    }
    ClothMeshDesc Desc() const
    {
        ClothMeshDesc desc;
        desc.numVertices = uint32_t(points.size() / 3);
        desc.numTriangles = uint32_t(indices.size() / 3);
        desc.triangleStrideBytes = 6;
        desc.points = points.data();
        desc.triangles = indices.data();
        desc.flags = kClothMesh16BitIndices;
        return desc;
    }
    std::vector<float> points;
    std::vector<uint16_t> indices;
};

// Fixture for the tests that need a running kit: it adds cooking to what the base fixture sets up,
// and offers helpers for static boxes, for cooked meshes and for receive buffers. One test also
// calls SetUp and TearDown itself, to start afresh for each of its rows, so the pair has to work
// more than once on the same object.
class KitCloth : public KitTest
{
protected:
    // Makes an actor without a body description, which is what keeps it fixed. `half` holds half
    // extents, the same measure btBoxShape takes in the plain Bullet twins. The shape description
    // is a local passed by pointer, so it must stay alive until CreateActor has returned.
    Actor* StaticBox(const Vec3& half, const Mat34& pose)
    {
        BoxShapeDesc box;
        box.dimensions = half;
        ActorDesc desc;
        desc.globalPose = pose;
        desc.shapes.push_back(&box);
        return scene->CreateActor(desc);
    }
    void SetUp() override
    {
        // The base comes first because cooking reports into the stream of the base fixture.
        // TearDown runs in the opposite order, closing cooking while that stream is still there.
        KitTest::SetUp();
        ASSERT_TRUE(InitCooking(nullptr, &stream));
    }
    void TearDown() override
    {
        CloseCooking();
        KitTest::TearDown();
    }
    // Writes the mesh into a byte stream and creates the SDK's mesh by reading the same stream
    // back, so each test that uses it exercises both halves of the format. Returns null when
    // cooking refuses the description; the caller has to check before using the mesh.
    ClothMesh* Cook(const ClothMeshDesc& desc)
    {
        ClothStream bytes;
        if (!CookClothMesh(desc, bytes))
            return nullptr;
        return sdk->CreateClothMesh(bytes);
    }
    // Receive buffers for `capacity` vertices.
    struct Buffers
    {
        explicit Buffers(uint32_t capacity, uint32_t indexCapacity)
            : positions(capacity), normals(capacity), indices(indexCapacity), parents(capacity)
        {
        }
        // Hands out raw pointers to the vectors and to the three counters of this object. The
        // Buffers object must therefore outlive the cloth that uses it, must not be moved or
        // copied in its place, and its vectors must not be resized. The limits are the vector
        // sizes, so a test sets the room for torn particles simply by the capacity it asks for.
        MeshData Data()
        {
            MeshData data;
            data.verticesPosBegin = positions.data();
            data.verticesNormalBegin = normals.data();
            data.verticesPosByteStride = data.verticesNormalByteStride = 12;
            data.maxVertices = uint32_t(positions.size());
            data.numVerticesPtr = &vertexCount;
            data.indicesBegin = indices.data();
            data.indicesByteStride = 2;
            data.maxIndices = uint32_t(indices.size());
            data.numIndicesPtr = &indexCount;
            data.parentIndicesBegin = parents.data();
            data.parentIndicesByteStride = 2;
            data.maxParentIndices = uint32_t(parents.size());
            data.numParentIndicesPtr = &parentCount;
            data.flags = kMeshData16BitIndices;
            return data;
        }
        std::vector<Vec3> positions, normals;
        std::vector<uint16_t> indices, parents;
        uint32_t vertexCount = 0, indexCount = 0, parentCount = 0;
    };
};

// Cooking --------------------------------------------------------------------------------------------------
TEST_F(KitCloth, CookingRoundTripsPointsIndicesAndFlags)
{
    const Grid grid(3, 0.5f);
    ClothMesh* mesh = Cook(grid.Desc(kClothMeshTearable));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetNbVertices(), 9u);
    EXPECT_EQ(mesh->GetNbTriangles(), 8u);
    EXPECT_EQ(mesh->GetFlags(), uint32_t(kClothMesh16BitIndices | kClothMeshTearable));
    // Compared as raw bytes, since cooking must keep each coordinate bit for bit and must keep the
    // order of the vertices. Tests elsewhere rely on that order when they name a particle by its
    // grid index.
    EXPECT_EQ(std::memcmp(mesh->GetPoints(), grid.points.data(), grid.points.size() * 4), 0);
    EXPECT_EQ(std::memcmp(mesh->GetIndices(), grid.indices.data(), grid.indices.size() * 2), 0);
    EXPECT_EQ(sdk->GetNbClothMeshes(), 1u);

    // 32-bit indices and a wider point stride give the same mesh; no welding of equal points.
    std::vector<float> wide;
    for (size_t i = 0; i < grid.points.size(); i += 3)
        wide.insert(wide.end(), {grid.points[i], grid.points[i + 1], grid.points[i + 2], 99.0f});
    // The fourth float in each wide point, 99, is padding. If the 16-byte stride were ignored, 99
    // would turn up as the x of the second point and the comparison below would fail.
    std::vector<uint32_t> indices32(grid.indices.begin(), grid.indices.end());
    ClothMeshDesc desc = grid.Desc();
    desc.flags = 0;
    desc.points = wide.data();
    desc.pointStrideBytes = 16;
    desc.triangles = indices32.data();
    desc.triangleStrideBytes = 12;
    ClothMesh* same = Cook(desc);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(std::memcmp(same->GetPoints(), mesh->GetPoints(), grid.points.size() * 4), 0);
    EXPECT_EQ(std::memcmp(same->GetIndices(), mesh->GetIndices(), grid.indices.size() * 2), 0);
    // The input had 32-bit indices, yet the mesh reports 16-bit ones: the flag tells how the mesh
    // stores its indices and not how they were given. That is also why the index comparison above
    // can count 2 bytes for each index.
    EXPECT_EQ(same->GetFlags(), uint32_t(kClothMesh16BitIndices));
}

TEST_F(KitCloth, CookingRefusesBadMeshes)
{
    expectErrors = true;
    const Grid grid(3, 0.5f);
    std::vector<float> nanPoints = grid.points;
    // Element 4 is the y of point 1, so the bad value is neither in the first point nor in a first
    // coordinate.
    nanPoints[4] = std::nanf("");
    std::vector<uint16_t> badIndex = grid.indices;
    // The grid has the vertices 0 to 8, which makes 9 the smallest index out of range and tests
    // the limit itself.
    badIndex[5] = 9;
    const float mass = 1.0f;
    struct Row
    {
        const char* name;
        std::function<void(ClothMeshDesc&)> change;
    };
    // Each row spoils one thing in a description that is otherwise good, so a refusal can only
    // come from that rule. Strides are one step too small: 8 bytes cannot hold three floats, and 4
    // cannot hold three 16-bit indices. For the vertex masses and vertex flags it matters only
    // that the pointer is set, so both use the same float.
    const Row rows[] = {
        {"no triangles", [](ClothMeshDesc& d) { d.numTriangles = 0; }},
        {"two vertices", [](ClothMeshDesc& d) { d.numVertices = 2; }},
        {"no points", [](ClothMeshDesc& d) { d.points = nullptr; }},
        {"no triangles pointer", [](ClothMeshDesc& d) { d.triangles = nullptr; }},
        {"point stride", [](ClothMeshDesc& d) { d.pointStrideBytes = 8; }},
        {"triangle stride", [](ClothMeshDesc& d) { d.triangleStrideBytes = 4; }},
        {"unknown flag", [](ClothMeshDesc& d) { d.flags |= 0x1; }},
        {"vertex masses", [&](ClothMeshDesc& d) { d.vertexMasses = &mass; d.vertexMassStrideBytes = 4; }},
        {"vertex flags", [&](ClothMeshDesc& d) { d.vertexFlags = &mass; d.vertexFlagStrideBytes = 4; }},
        {"welding", [](ClothMeshDesc& d) { d.weldingDistance = 0.1f; }},
        {"hierarchy", [](ClothMeshDesc& d) { d.numHierarchyLevels = 1; }},
        {"NaN point", [&](ClothMeshDesc& d) { d.points = nanPoints.data(); }},
        {"index beyond", [&](ClothMeshDesc& d) { d.triangles = badIndex.data(); }},
    };
    for (const Row& row : rows)
    {
        ClothMeshDesc desc = grid.Desc();
        row.change(desc);
        ClothStream bytes;
        stream.lines.clear();
        EXPECT_FALSE(CookClothMesh(desc, bytes)) << row.name;
        // A refusal must leave the stream untouched, without a half-written header, and must
        // report exactly one line that names the function. Clearing the lines before each call
        // keeps the count to this row.
        EXPECT_TRUE(bytes.bytes.empty()) << row.name;
        ASSERT_EQ(stream.lines.size(), 1u) << row.name;
        EXPECT_NE(stream.lines[0].find("CookClothMesh"), std::string::npos) << row.name;
    }
    // 65,536 vertices.
    std::vector<float> many(65536 * 3, 0.0f);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = float(i);
    // The triangles are still those of the small grid and use only the vertices 0 to 8. Vertices
    // that no triangle names are thus accepted, and the vertex count alone decides: 65,536 is
    // refused and 65,535 passes. The values reach 196,607, which a float holds exactly, so no two
    // points are equal.
    ClothMeshDesc desc = grid.Desc();
    desc.points = many.data();
    desc.numVertices = 65536;
    ClothStream bytes;
    EXPECT_FALSE(CookClothMesh(desc, bytes));
    desc.numVertices = 65535;
    EXPECT_TRUE(CookClothMesh(desc, bytes));
}

TEST_F(KitCloth, EveryCutOrCorruptedStreamIsRefused)
{
    expectErrors = true;
    const Grid grid(2, 1.0f);
    ClothStream cooked;
    ASSERT_TRUE(CookClothMesh(grid.Desc(), cooked));
    for (size_t length = 0; length < cooked.bytes.size(); ++length)
    {
        // The stream is cut at each length from 0 up to one byte short of the whole, so every
        // field is missing in part or in full at some length. The reader has to notice the end
        // wherever it comes and return null.
        ClothStream cut(std::vector<uint8_t>(cooked.bytes.begin(), cooked.bytes.begin() + std::ptrdiff_t(length)));
        EXPECT_EQ(sdk->CreateClothMesh(cut), nullptr) << length;
    }
    // Every single-bit flip in the header, the indices and the end mark is caught.
    const size_t pointsEnd = 20 + 4 * 12;
    for (size_t byte = 0; byte < cooked.bytes.size(); ++byte)
    {
        if (byte >= 20 && byte < pointsEnd)
            continue; // point bits: any finite value is a valid point
        for (int bit = 0; bit < 8; ++bit)
        {
            std::vector<uint8_t> bad = cooked.bytes;
            bad[byte] ^= uint8_t(1u << bit);
            ClothStream corrupt(bad);
            ClothMesh* mesh = sdk->CreateClothMesh(corrupt);
            if (mesh != nullptr)
            {
                // A flipped index that stays within the points, or the tearable flag, reads as another valid mesh.
                const bool index = byte >= pointsEnd && byte < pointsEnd + 12;
                const bool tearable = byte == 9 && bit == 0;
                EXPECT_TRUE(index || tearable) << byte << ":" << bit;
            }
        }
    }
    // The untouched bytes must still load; without this, a reader that refuses everything would
    // pass the loops above.
    ClothStream whole(cooked.bytes);
    EXPECT_NE(sdk->CreateClothMesh(whole), nullptr);
}

TEST_F(KitCloth, AMeshReleasedWhileInUseGoesWithItsLastCloth)
{
    ClothMesh* mesh = Cook(Grid(3, 0.5f).Desc());
    ASSERT_NE(mesh, nullptr);
    ClothDesc desc;
    desc.clothMesh = mesh;
    Cloth* cloth = scene->CreateCloth(desc);
    ASSERT_NE(cloth, nullptr);
    // The count is the number of cloths using the mesh; the SDK's own hold on it is not counted.
    // With one cloth it is 1, and a release by the user while it is above 0 only takes the mesh
    // off the SDK's list.
    EXPECT_EQ(mesh->GetReferenceCount(), 1u);
    sdk->ReleaseClothMesh(*mesh);
    EXPECT_EQ(sdk->GetNbClothMeshes(), 0u);
    scene->Simulate(1.0f / 60.0f); // the cloth keeps its mesh
    EXPECT_EQ(cloth->GetClothMesh().GetNbVertices(), 9u);
    scene->ReleaseCloth(*cloth); // and the mesh goes now (ASan would see it leak otherwise)
    EXPECT_EQ(scene->GetNbCloths(), 0u);
    // A released mesh is no longer the SDK's.
    expectErrors = true;
    ClothMesh* other = Cook(Grid(3, 0.5f).Desc());
    // No cloth uses this mesh, so it goes at once and the pointer dangles. CreateCloth follows
    // directly, before another mesh could be allocated at the same address and make the stale
    // pointer look valid.
    sdk->ReleaseClothMesh(*other);
    desc.clothMesh = other; // dangling on purpose: refused by address, never read
    EXPECT_EQ(scene->CreateCloth(desc), nullptr);
}

// Descriptions -----------------------------------------------------------------------------------------------
TEST(KitClothDesc, DefaultsAreTheKitsDefaults)
{
    // Needs no SDK, hence a plain TEST. The comparisons are exact: a default that changes in its
    // last bit changes the simulation, and the plain Bullet twin further down repeats several of
    // these values as literals.
    const ClothDesc d;
    EXPECT_EQ(d.clothMesh, nullptr);
    EXPECT_EQ(d.thickness, 0.01f);
    EXPECT_EQ(d.selfCollisionThickness, 0.2f);
    EXPECT_EQ(d.density, 1.0f);
    EXPECT_EQ(d.bendingStiffness, 1.0f);
    EXPECT_EQ(d.stretchingStiffness, 1.0f);
    EXPECT_EQ(d.hardStretchLimitationFactor, 1.0f);
    EXPECT_EQ(d.dampingCoefficient, 0.5f);
    EXPECT_EQ(d.friction, 0.5f);
    EXPECT_EQ(d.pressure, 1.0f);
    EXPECT_EQ(d.tearFactor, 1.5f);
    EXPECT_EQ(d.collisionResponseCoefficient, 0.2f);
    EXPECT_EQ(d.attachmentResponseCoefficient, 0.2f);
    EXPECT_EQ(d.attachmentTearFactor, 1.5f);
    EXPECT_EQ(d.toFluidResponseCoefficient, 1.0f);
    EXPECT_EQ(d.fromFluidResponseCoefficient, 1.0f);
    EXPECT_EQ(d.minAdhereVelocity, 1.0f);
    EXPECT_EQ(d.flags, uint32_t(kClothGravity));
    EXPECT_EQ(d.solverIterations, 5u);
    EXPECT_EQ(d.hierarchicalSolverIterations, 2u);
    EXPECT_EQ(d.wakeUpCounter, 0.39999998f);
    EXPECT_EQ(d.sleepLinearVelocity, -1.0f);
    EXPECT_EQ(d.collisionGroup, 0);
    EXPECT_EQ(d.relativeGridSpacing, 0.25f);
    // The default box is inside out, with min at the largest float and max at its negative. It
    // contains no point, and the first point added to such a box would set both ends.
    EXPECT_EQ(d.validBounds.min.x, 3.4028235e38f);
    EXPECT_EQ(d.validBounds.max.y, -3.4028235e38f);
    EXPECT_EQ(d.externalAcceleration, Vec3());
    EXPECT_EQ(d.meshData.verticesPosBegin, nullptr);
    EXPECT_EQ(uint32_t(kClothPressure), 0x1u);
    EXPECT_EQ(uint32_t(kClothStatic), 0x2u);
    EXPECT_EQ(uint32_t(kClothDisableCollision), 0x4u);
    EXPECT_EQ(uint32_t(kClothSelfCollision), 0x8u);
    EXPECT_EQ(uint32_t(kClothGravity), 0x20u);
    EXPECT_EQ(uint32_t(kClothBending), 0x40u);
    EXPECT_EQ(uint32_t(kClothDamping), 0x100u);
    EXPECT_EQ(uint32_t(kClothCollisionTwoWay), 0x200u);
    EXPECT_EQ(uint32_t(kClothTearable), 0x1000u);
    // The mesh is the only thing that keeps the defaults from being valid; the first row of the
    // table in the next test sets one and expects the same values to pass.
    EXPECT_FALSE(d.IsValid()); // no mesh
}

TEST_F(KitCloth, EachValidityRuleBrokenInTurnIsRefused)
{
    ClothMesh* mesh = Cook(Grid(3, 0.5f).Desc());
    ASSERT_NE(mesh, nullptr);
    // Exactly as large as the 3 x 3 grid needs: 9 vertices and 8 * 3 = 24 indices. The rows below
    // with 8 vertices, 23 indices or 8 parents are thus each one short.
    Buffers buffers(9, 24);
    const float nan = std::nanf("");
    struct Row
    {
        const char* name;
        std::function<void(ClothDesc&)> change;
        bool valid;
    };
    // Rows come in pairs around a limit where it matters whether the limit itself is allowed:
    // stretching 1 passes and 1.001 does not, group 31 passes and 32 does not, and a tear factor
    // of exactly 1 is refused because it must be above 1. NaN has rows of its own since each
    // ordered comparison with NaN is false, so a check written as "below the minimum" would let it
    // through.
    const Row rows[] = {
        {"defaults", [](ClothDesc&) {}, true},
        {"no mesh", [](ClothDesc& d) { d.clothMesh = nullptr; }, false},
        {"thickness 0", [](ClothDesc& d) { d.thickness = 0.0f; }, true},
        {"thickness < 0", [](ClothDesc& d) { d.thickness = -0.01f; }, false},
        {"self-collision thickness 0", [](ClothDesc& d) { d.selfCollisionThickness = 0.0f; }, false},
        {"density 0", [](ClothDesc& d) { d.density = 0.0f; }, false},
        {"bending 0", [](ClothDesc& d) { d.bendingStiffness = 0.0f; }, true},
        {"bending > 1", [](ClothDesc& d) { d.bendingStiffness = 1.01f; }, false},
        {"friction < 0", [](ClothDesc& d) { d.friction = -0.1f; }, false},
        {"friction > 1", [](ClothDesc& d) { d.friction = 1.1f; }, false},
        {"damping > 1", [](ClothDesc& d) { d.dampingCoefficient = 1.5f; }, false},
        {"damping 0", [](ClothDesc& d) { d.dampingCoefficient = 0.0f; }, true},
        {"attachment response > 1", [](ClothDesc& d) { d.attachmentResponseCoefficient = 2.0f; }, false},
        {"stretching 0", [](ClothDesc& d) { d.stretchingStiffness = 0.0f; }, false},
        {"stretching 1", [](ClothDesc& d) { d.stretchingStiffness = 1.0f; }, true},
        {"stretching > 1", [](ClothDesc& d) { d.stretchingStiffness = 1.001f; }, false},
        {"pressure < 0", [](ClothDesc& d) { d.pressure = -1.0f; }, false},
        {"pressure 0", [](ClothDesc& d) { d.pressure = 0.0f; }, true},
        {"collision response < 0", [](ClothDesc& d) { d.collisionResponseCoefficient = -1.0f; }, false},
        {"wake counter < 0", [](ClothDesc& d) { d.wakeUpCounter = -1.0f; }, false},
        {"to fluid < 0", [](ClothDesc& d) { d.toFluidResponseCoefficient = -1.0f; }, false},
        {"from fluid < 0", [](ClothDesc& d) { d.fromFluidResponseCoefficient = -1.0f; }, false},
        {"adhere < 0", [](ClothDesc& d) { d.minAdhereVelocity = -1.0f; }, false},
        {"tear factor 1", [](ClothDesc& d) { d.tearFactor = 1.0f; }, false},
        {"attachment tear factor 1", [](ClothDesc& d) { d.attachmentTearFactor = 1.0f; }, false},
        {"no solver iterations", [](ClothDesc& d) { d.solverIterations = 0; }, false},
        {"grid spacing 0.009", [](ClothDesc& d) { d.relativeGridSpacing = 0.009f; }, false},
        {"grid spacing 0.01", [](ClothDesc& d) { d.relativeGridSpacing = 0.01f; }, true},
        {"group 31", [](ClothDesc& d) { d.collisionGroup = 31; }, true},
        {"group 32", [](ClothDesc& d) { d.collisionGroup = 32; }, false},
        {"NaN density", [&](ClothDesc& d) { d.density = nan; }, false},
        {"NaN friction", [&](ClothDesc& d) { d.friction = nan; }, false},
        {"NaN pose", [&](ClothDesc& d) { d.globalPose.t.x = nan; }, false},
        {"NaN acceleration", [&](ClothDesc& d) { d.externalAcceleration.y = nan; }, false},
        {"buffers", [&](ClothDesc& d) { d.meshData = buffers.Data(); }, true},
        {"positions shorter than the mesh",
         [&](ClothDesc& d) { d.meshData = buffers.Data(); d.meshData.maxVertices = 8; }, false},
        {"indices shorter than the mesh",
         [&](ClothDesc& d) { d.meshData = buffers.Data(); d.meshData.maxIndices = 23; }, false},
        {"parents shorter than the mesh",
         [&](ClothDesc& d) { d.meshData = buffers.Data(); d.meshData.maxParentIndices = 8; }, false},
        {"position stride",
         [&](ClothDesc& d) { d.meshData = buffers.Data(); d.meshData.verticesPosByteStride = 8; }, false},
        {"16-bit indices with stride 1",
         [&](ClothDesc& d) { d.meshData = buffers.Data(); d.meshData.indicesByteStride = 1; }, false},
        {"32-bit indices with stride 2",
         [&](ClothDesc& d) { d.meshData = buffers.Data(); d.meshData.flags = 0; }, false},
        {"unknown mesh data flag",
         [&](ClothDesc& d) { d.meshData = buffers.Data(); d.meshData.flags |= 0x4; }, false},
    };
    for (const Row& row : rows)
    {
        ClothDesc desc;
        desc.clothMesh = mesh;
        row.change(desc);
        // IsValid and CreateCloth must agree on every row: what the one calls invalid the other
        // refuses, with one reported line. A rule added to only one of them shows up here. A cloth
        // that was created is released at once, so the rows do not meet in the scene.
        EXPECT_EQ(desc.IsValid(), row.valid) << row.name;
        stream.lines.clear();
        Cloth* cloth = scene->CreateCloth(desc);
        EXPECT_EQ(cloth != nullptr, row.valid) << row.name;
        if (cloth != nullptr)
        {
            scene->ReleaseCloth(*cloth);
        }
        else
        {
            EXPECT_EQ(stream.lines.size(), 1u) << row.name;
        }
    }
    expectErrors = true;
}

// The raw-Bullet twins -------------------------------------------------------------------------------------
// The soft body the kit documents for a cloth of default settings (bending, damping and gravity flags as
// given), built with plain Bullet calls.
struct RawCloth
{
    // Builds the body step by step in the order the kit is expected to use. Bullet's solver passes
    // over the links one after another, each seeing what the last one moved, so another order of
    // links would give slightly different positions, and the tests compare bits. The world given
    // here takes the body over; ~RawSoftWorld deletes it.
    RawCloth(btSoftRigidDynamicsWorld& world, btBroadphaseInterface& broadphase, btDispatcher& dispatcher,
             const std::vector<float>& points, const std::vector<uint16_t>& indices, const btVector3& offset,
             bool bending, bool damping)
    {
        info.m_broadphase = &broadphase;
        info.m_dispatcher = &dispatcher;
        info.m_sparsesdf.Initialize();
        info.m_gravity = btVector3(0, -9.81f, 0);
        std::vector<btVector3> x;
        for (size_t i = 0; i < points.size(); i += 3)
            x.push_back(btVector3(points[i], points[i + 1], points[i + 2]) + offset);
        body = new btSoftBody(&info, int(x.size()), x.data(), nullptr);
        body->m_materials[0]->m_kLST = 1.0f;
        std::vector<std::vector<bool>> linked(x.size(), std::vector<bool>(x.size(), false));
        for (size_t t = 0; t < indices.size(); t += 3)
        {
            // Walks the edges of a triangle as (2, 0), (0, 1), (1, 2). The table skips an edge
            // that an earlier triangle has already linked: in a 9 x 9 grid the triangles (0, 9, 1)
            // and (1, 9, 10) share the edge 1-9, which would otherwise be linked twice and be
            // solved twice in each iteration.
            for (int j = 2, k = 0; k < 3; j = k++)
            {
                const int a = indices[t + size_t(j)], b = indices[t + size_t(k)];
                if (!linked[size_t(a)][size_t(b)])
                {
                    linked[size_t(a)][size_t(b)] = linked[size_t(b)][size_t(a)] = true;
                    body->appendLink(a, b);
                }
            }
            body->appendFace(indices[t], indices[t + 1], indices[t + 2]);
        }
        if (bending)
        {
            btSoftBody::Material* material = body->appendMaterial();
            material->m_kLST = 1.0f;
            // Links particles that lie two links apart, which resists folding across the particle
            // between them. They get a material of their own, so their stiffness can differ from
            // that of the edges.
            body->generateBendingConstraints(2, material);
        }
        // Masses: density 1 x a third of each adjacent triangle's area.
        std::vector<btScalar> masses(x.size(), 0.0f);
        for (size_t t = 0; t < indices.size(); t += 3)
        {
            const btVector3& a = x[indices[t]];
            const btVector3& b = x[indices[t + 1]];
            const btVector3& c = x[indices[t + 2]];
            // On a grid with spacing 0.125 a triangle has the area 0.0078125 and gives each of its
            // corners 0.0026. An inner particle belongs to six triangles and gets 0.015625; corner
            // 0 belongs to one. The whole sheet of 1 x 1 then has mass 1. The operations stay in
            // this order, as another grouping may round differently.
            const btScalar share = 1.0f * (0.5f * (b - a).cross(c - a).length()) / 3.0f;
            for (size_t k = 0; k < 3; ++k)
                masses[indices[t + k]] += share;
        }
        for (size_t i = 0; i < x.size(); ++i)
            body->setMass(int(i), masses[i]);
        // These literals are the defaults of ClothDesc: damping 0.5 (only with its flag), friction
        // 0.5, attachment response 0.2, 5 solver iterations and thickness 0.01. When a default
        // changes there, it has to change here as well, or the twin drifts away from the kit's
        // cloth.
        body->m_cfg.kDP = damping ? 0.5f : 0.0f;
        body->m_cfg.kDF = 0.5f;
        body->m_cfg.kAHR = 0.2f;
        body->m_cfg.piterations = 5;
        body->m_cfg.kVC = 0.0f;
        body->getCollisionShape()->setMargin(0.01f);
        // The link constants combine the inverse masses of both ends with the stiffness, so this
        // has to come after the masses and the materials are set.
        body->updateLinkConstants();
        // The twin stays awake for good. The kit's cloths in these comparisons use a sleep
        // velocity of 0 to match that.
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addSoftBody(body, 1, -1);
    }
    btSoftBodyWorldInfo info;
    btSoftBody* body;
};

struct RawSoftWorld
{
    // Gravity, slop and restitution threshold repeat the solver settings the twins are compared
    // under. They are part of the bitwise match, so a change to the kit's scene settings needs the
    // same change here.
    RawSoftWorld()
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_linearSlop = 0.025f;
        world.getSolverInfo().m_restitutionVelocityThreshold = 2.0f;
    }
    ~RawSoftWorld()
    {
        // Soft bodies go first: they also stand in the world's list of collision objects, and
        // removeSoftBody takes them out of both, so the second loop meets only the rigid bodies.
        // Both loops run from the end because each removal shortens the array. The collision
        // shapes are members and outlive the bodies that use them.
        for (int i = world.getSoftBodyArray().size() - 1; i >= 0; --i)
        {
            btSoftBody* body = world.getSoftBodyArray()[i];
            world.removeSoftBody(body);
            delete body;
        }
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
        {
            btCollisionObject* object = world.getCollisionObjectArray()[i];
            world.removeCollisionObject(object);
            delete object;
        }
    }
    btRigidBody* AddStaticBox(const btVector3& half, const btVector3& at)
    {
        shapes.emplace_back(new btBoxShape(half));
        // A mass of 0 is what makes a Bullet rigid body static, and it needs no inertia.
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shapes.back().get(), btVector3(0, 0, 0));
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(at);
        btRigidBody* body = new btRigidBody(info);
        world.addRigidBody(body, 1, -1);
        return body;
    }
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Declared after the dispatcher, broadphase, solver and configuration it points to, so it is
    // built after them and destroyed before them.
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
};

::testing::AssertionResult SameParticles(const Cloth& cloth, const btSoftBody& raw)
{
    if (int(cloth.GetNumberOfParticles()) != raw.m_nodes.size())
        return ::testing::AssertionFailure() << "particle counts differ";
    for (int i = 0; i < raw.m_nodes.size(); ++i)
    {
        const btSoftBody::Node& kit = cloth.GetBullet().body->m_nodes[i];
        // Compares bits and not values within a tolerance, since both sides should run the same
        // Bullet code on the same numbers. The velocities are checked too: a difference there
        // shows up before it has moved a particle visibly.
        if (!SameBits(kit.m_x, raw.m_nodes[i].m_x) || !SameBits(kit.m_v, raw.m_nodes[i].m_v))
            return ::testing::AssertionFailure()
                   << "particle " << i << " differs: " << kit.m_x.y() << " vs " << raw.m_nodes[i].m_x.y();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(KitCloth, OurBendingLinksAreBulletsWithoutItsSquareTable)
{
    const Grid grid(6, 0.2f);
    btSoftBodyWorldInfo info;
    std::vector<btVector3> x;
    for (size_t i = 0; i < grid.points.size(); i += 3)
        x.push_back(btVector3(grid.points[i], grid.points[i + 1], grid.points[i + 2]));
    // Builds the same body twice, edges only, so that the two ways of adding bending links start
    // from equal states. The last argument makes appendLink skip a link that already exists.
    auto make = [&]() {
        btSoftBody* body = new btSoftBody(&info, int(x.size()), x.data(), nullptr);
        for (size_t t = 0; t < grid.indices.size(); t += 3)
            for (int j = 2, k = 0; k < 3; j = k++)
                body->appendLink(grid.indices[t + size_t(j)], grid.indices[t + size_t(k)], nullptr, true);
        return std::unique_ptr<btSoftBody>(body);
    };
    auto ours = make(), bullets = make();
    // Bullet's function allocates a table of n x n entries of 4 bytes. That is small for the 36
    // points here, but the largest mesh cooking accepts has 65,535 vertices and would need about
    // 17 GB. The kit's version has to give the same links in the same order without that table.
    AppendBendingLinks(*ours, ours->appendMaterial());
    bullets->generateBendingConstraints(2, bullets->appendMaterial());
    ASSERT_EQ(ours->m_links.size(), bullets->m_links.size());
    for (int i = 0; i < ours->m_links.size(); ++i)
    {
        // The two bodies have separate node arrays, so the pointers themselves cannot be equal.
        // Subtracting the address of each body's first node turns them into indices.
        EXPECT_EQ(ours->m_links[i].m_n[0] - &ours->m_nodes[0], bullets->m_links[i].m_n[0] - &bullets->m_nodes[0]);
        EXPECT_EQ(ours->m_links[i].m_n[1] - &ours->m_nodes[0], bullets->m_links[i].m_n[1] - &bullets->m_nodes[0]);
        EXPECT_EQ(ours->m_links[i].m_bbending, bullets->m_links[i].m_bbending);
    }
}

// The twins compare what the kit hands to Bullet: our own rigid contacts after each substep (which move
// particles Bullet left inside a shape) are switched off for them; the drape tests below cover those.
TEST_F(KitCloth, AClothDroppedOnABoxMovesAsThePlainSoftBody)
{
    const Grid grid(9, 0.125f);
    ClothMesh* mesh = Cook(grid.Desc());
    ASSERT_NE(mesh, nullptr);
    StaticBox(Vec3{0.3f, 0.3f, 0.3f}, At(0.5f, 0.0f, 0.5f));
    ClothDesc desc;
    desc.clothMesh = mesh;
    desc.globalPose = At(0.0f, 0.5f, 0.0f);
    desc.flags = kClothGravity | kClothBending | kClothDamping;
    desc.sleepLinearVelocity = 0.0f;
    Cloth* cloth = scene->CreateCloth(desc);
    ASSERT_NE(cloth, nullptr);
    // Set after creation and before the first step, so no step of the comparison runs with the
    // extra contacts.
    cloth->GetBullet().projectContacts = false;

    RawSoftWorld raw;
    raw.AddStaticBox(btVector3(0.3f, 0.3f, 0.3f), btVector3(0.5f, 0.0f, 0.5f));
    RawCloth twin(raw.world, raw.broadphase, raw.dispatcher, grid.points, grid.indices, btVector3(0, 0.5f, 0),
                  true, true);
    // The sheet starts at 0.5 and the box ends at 0.3, so it lands after about 12 steps; most of
    // the 90 steps therefore compare contact and draping and not just free fall.
    for (int step = 0; step < 90; ++step)
    {
        scene->Simulate(1.0f / 60.0f);
        // With 0 substeps Bullet advances by exactly the given time in one step. Its usual
        // fixed-step clock could otherwise take a different number of steps than the kit.
        raw.world.stepSimulation(1.0f / 60.0f, 0);
        ASSERT_TRUE(SameParticles(*cloth, *twin.body)) << "step " << step;
    }
}

// Depth of a point inside the box of half 0.3 about (0.5, 0, 0.5): the distance to its nearest face
// (negative outside, not exact beyond the edges, which is all the tests below need).
float DepthInBox(const btVector3& x)
{
    // At (0.5, 0.31, 0.5), the thickness above the top, the distances are 0.3, -0.01 and 0.3, and
    // the result is -0.01. At height 0.29 it is 0.01, one centimetre inside.
    const btVector3 d = (x - btVector3(0.5f, 0.0f, 0.5f)).absolute();
    return std::min({0.3f - d.x(), 0.3f - d.y(), 0.3f - d.z()});
}

// Bullet alone lets the resting cloth sink into the box (its sampled distance field corrects a tenth of the
// depth per iteration on static objects); with our own contacts every particle stays the thickness out.
TEST_F(KitCloth, AClothDroppedOnABoxDrapesAndStopsNoParticleDeeperThanTheThickness)
{
    const Grid grid(9, 0.125f);
    ClothMesh* mesh = Cook(grid.Desc());
    ASSERT_NE(mesh, nullptr);
    StaticBox(Vec3{0.3f, 0.3f, 0.3f}, At(0.5f, 0.0f, 0.5f));
    ClothDesc desc;
    desc.clothMesh = mesh;
    desc.flags = kClothGravity | kClothBending | kClothDamping;
    desc.sleepLinearVelocity = 0.0f;
    ASSERT_FLOAT_EQ(desc.thickness, 0.01f);
    const float thickness = desc.thickness;
    // The first round shows what Bullet does alone, the second what the kit adds. They share one
    // scene: the first uses its own box and cloth 2 further along z, out of reach of the other
    // box, and releases its cloth before the second round starts.
    for (const bool ours : {false, true})
    {
        SCOPED_TRACE(ours ? "with our contacts" : "Bullet's contacts alone");
        desc.globalPose = At(0.0f, 0.5f, ours ? 0.0f : 2.0f);
        if (!ours)
            StaticBox(Vec3{0.3f, 0.3f, 0.3f}, At(0.5f, 0.0f, 2.5f));
        Cloth* cloth = scene->CreateCloth(desc);
        ASSERT_NE(cloth, nullptr);
        cloth->GetBullet().projectContacts = ours;
        // Moves the particles of the first round back to the place DepthInBox is written for.
        const btVector3 shift(0.0f, 0.0f, ours ? 0.0f : 2.0f);
        float deepest = -1.0f;
        for (int step = 0; step < 240; ++step)
        {
            scene->Simulate(1.0f / 60.0f);
            const btSoftBody& body = *cloth->GetBullet().body;
            // With the thickness added, 0 means a particle resting exactly at 0.31 above the
            // centre, 0.01 means one on the box's surface, and 0.02 means one a centimetre inside.
            // The maximum runs over all steps, so a dip that is corrected later still counts.
            for (int i = 0; i < body.m_nodes.size(); ++i)
                deepest = std::max(deepest, DepthInBox(body.m_nodes[i].m_x - shift) + thickness);
        }
        const btSoftBody& body = *cloth->GetBullet().body;
        if (!ours)
        {
            // This keeps the test meaningful: if Bullet's contacts alone held the cloth out, the
            // second round would prove nothing about the kit's own.
            EXPECT_GT(deepest, 2.0f * thickness); // the fault our contacts mend
            scene->ReleaseCloth(*cloth);
            continue;
        }
        // Deepest = how far a particle came into the thickness band around the box, over every step.
        EXPECT_LE(deepest, thickness + 1e-4f);
        for (int i = 0; i < body.m_nodes.size(); ++i)
        {
            const btVector3& x = body.m_nodes[i].m_x;
            ASSERT_TRUE(IsFinite(x)) << i;
            const btVector3 d = (x - btVector3(0.5f, 0.0f, 0.5f)).absolute();
            // Only the inner part of the top is held to rest. Nearer the edge at 0.3 the cloth
            // bends over and may lie at other heights.
            if (d.x() < 0.2f && d.z() < 0.2f)
            {
                // The part lying on the top rests there, at least the thickness above it (Bullet's own
                // contacts leave it up to a centimetre or two higher where the cloth wrinkles), and is still.
                EXPECT_GE(x.y(), 0.3f + thickness - 1e-4f) << i;
                EXPECT_LT(x.y(), 0.3f + thickness + 0.02f) << i;
                EXPECT_LT(body.m_nodes[i].m_v.length(), 0.05f) << i;
            }
        }
        // Particle 40 is the middle of the 9 x 9 grid, above the box's centre. Particle 0 is a
        // corner outside the box's outline, and it must end below the top at 0.3.
        EXPECT_LT(cloth->GetPosition(40).y, 0.4f);
        // The edges hang down the sides.
        EXPECT_LT(cloth->GetPosition(0).y, 0.25f);
    }
}

// The same for other shapes: every particle, after every step, at least the thickness (less 1e-4) from the
// shape's surface, measured by Bullet's GJK/EPA signed distance (planes: by their equation).
TEST_F(KitCloth, AClothDrapedOverSpheresBoxesCapsulesHullsAndPlanesStaysTheThicknessOut)
{
    const Grid grid(9, 0.125f);
    ClothMesh* mesh = Cook(grid.Desc());
    ASSERT_NE(mesh, nullptr);
    const Quat tilted{0.0f, 0.0f, std::sin(0.35f), std::cos(0.35f)}; // 40 degrees about z
    // The last component makes the quaternion unit length: 0.04 + 0.09 + 0.01 = 0.14, and the root
    // of 0.86 is 0.927362.
    const Quat twisted{0.2f, 0.3f, 0.1f, 0.927362f};                  // about a slanted axis
    struct Row
    {
        const char* name;
        std::function<Shape*(Scene&)> make;
    };
    // Creates a static actor with this one shape and returns the shape the kit made. The
    // description is a local of the calling row and is needed only until CreateActor returns.
    auto one = [](Scene& s, ShapeDesc& shape, const Mat34& pose) {
        ActorDesc desc;
        desc.globalPose = pose;
        desc.shapes.push_back(&shape);
        return s.CreateActor(desc)->GetShapes()[0];
    };
    const Row rows[] = {
        {"sphere",
         [&](Scene& s) {
             SphereShapeDesc sphere;
             sphere.radius = 0.3f;
             return one(s, sphere, At(0.5f, 0.0f, 0.5f));
         }},
        {"box tilted about z",
         [&](Scene& s) {
             BoxShapeDesc box;
             box.dimensions = Vec3{0.3f, 0.2f, 0.3f};
             return one(s, box, Rotated(tilted, 0.5f, 0.0f, 0.5f));
         }},
        {"box turned about a slanted axis",
         [&](Scene& s) {
             BoxShapeDesc box;
             box.dimensions = Vec3{0.25f, 0.25f, 0.25f};
             return one(s, box, Rotated(twisted, 0.5f, 0.0f, 0.5f));
         }},
        {"capsule lying along x",
         [&](Scene& s) {
             CapsuleShapeDesc capsule;
             capsule.radius = 0.15f;
             capsule.height = 0.6f;
             // Half of a quarter turn about z, which lays the capsule's axis along x under the
             // middle of the sheet.
             return one(s, capsule, Rotated(Quat{0.0f, 0.0f, std::sin(0.7853982f), std::cos(0.7853982f)}, 0.5f,
                                            0.0f, 0.5f));
         }},
        {"convex hull (a ridge)",
         [&](Scene& s) {
             // A triangular prism with its top edge at height 0.3 along z. It runs from -0.1 to
             // 1.1 and so reaches past the sheet at both ends; only the ridge and its slopes meet
             // the cloth.
             const float ridge[] = {0.2f, 0.0f, -0.1f, 0.8f, 0.0f, -0.1f, 0.5f, 0.3f, -0.1f,
                                    0.2f, 0.0f, 1.1f,  0.8f, 0.0f, 1.1f,  0.5f, 0.3f, 1.1f};
             ConvexMeshDesc meshDesc;
             meshDesc.numVertices = 6;
             meshDesc.points = ridge;
             meshDesc.flags = kConvexComputeConvex;
             ClothStream cooked;
             if (!CookConvexMesh(meshDesc, cooked))
                 return static_cast<Shape*>(nullptr);
             ConvexShapeDesc hull;
             hull.meshData = sdk->CreateConvexMesh(cooked);
             return one(s, hull, At(0.0f, 0.0f, 0.0f));
         }},
        {"plane",
         [&](Scene& s) {
             PlaneShapeDesc plane;
             plane.d = 0.1f;
             return one(s, plane, At(0.0f, 0.0f, 0.0f));
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Starts the fixture afresh for each shape, so no cloth or actor from the row before is
        // left to touch. The row's function runs after this; it captures the fixture and so reads
        // the new SDK when it is called. The mesh is cooked again for the same reason.
        TearDown();
        SetUp();
        ClothMesh* rowMesh = Cook(grid.Desc());
        ASSERT_NE(rowMesh, nullptr);
        Shape* shape = row.make(*scene);
        ASSERT_NE(shape, nullptr);
        ClothDesc desc;
        desc.clothMesh = rowMesh;
        desc.globalPose = At(0.0f, 0.5f, 0.0f);
        desc.flags = kClothGravity | kClothBending | kClothDamping;
        desc.sleepLinearVelocity = 0.0f;
        Cloth* cloth = scene->CreateCloth(desc);
        ASSERT_NE(cloth, nullptr);
        // Read once before the steps, which is enough because the shapes are static.
        const btTransform pose = ToBullet(shape->GetGlobalPose());
        const bool plane = shape->GetType() == ShapeType::kPlane;
        float nearest = 1e30f;
        for (int step = 0; step < 180; ++step)
        {
            scene->Simulate(1.0f / 60.0f);
            const btSoftBody& body = *cloth->GetBullet().body;
            for (int i = 0; i < body.m_nodes.size(); ++i)
            {
                const btVector3& x = body.m_nodes[i].m_x;
                ASSERT_TRUE(IsFinite(x)) << "particle " << i << " step " << step;
                float distance;
                if (plane)
                    distance = x.y() - 0.1f;
                else
                {
                    btGjkEpaSolver2::sResults results;
                    // A radius of 0 measures from the particle itself, so the result can be
                    // compared with the thickness directly. A plane is not a convex shape in
                    // Bullet and cannot go through GJK, hence the other branch: its normal points
                    // up and its surface lies at 0.1.
                    distance = btGjkEpaSolver2::SignedDistance(
                        x, 0.0f, static_cast<const btConvexShape*>(shape->GetBulletShape()), pose, results);
                }
                nearest = std::min(nearest, distance);
                // An assertion that ends the test at the first bad particle. With 81 particles
                // over 180 steps, a broken contact could otherwise print thousands of lines.
                ASSERT_GE(distance, desc.thickness - 1e-4f) << "particle " << i << " step " << step;
            }
        }
        // A cloth that missed the shape would satisfy every distance check above, so this demands
        // that some particle came within a centimetre of the thickness.
        EXPECT_LT(nearest, desc.thickness + 0.01f); // it did reach the shape
        if (plane)
        {
            // Lying flat on the plane, the thickness above it, and still.
            const btSoftBody& body = *cloth->GetBullet().body;
            for (int i = 0; i < body.m_nodes.size(); ++i)
            {
                EXPECT_NEAR(body.m_nodes[i].m_x.y(), 0.1f + desc.thickness, 1e-3f) << i;
                EXPECT_LT(body.m_nodes[i].m_v.length(), 0.05f) << i;
            }
        }
    }
}

TEST_F(KitCloth, AClothOnTwoWayAnchorsToAStaticBoxMovesAsThePlainSoftBody)
{
    const Grid grid(7, 0.1f);
    ClothMesh* mesh = Cook(grid.Desc());
    ASSERT_NE(mesh, nullptr);
    Actor* post = StaticBox(Vec3{0.05f, 0.05f, 0.05f}, At(0.0f, 1.0f, 0.0f));
    ClothDesc desc;
    desc.clothMesh = mesh;
    desc.globalPose = At(0.0f, 1.0f, 0.0f);
    desc.flags = kClothGravity;
    desc.sleepLinearVelocity = 0.0f;
    Cloth* cloth = scene->CreateCloth(desc);
    ASSERT_NE(cloth, nullptr);
    // The post reaches 0.05 from its centre and the grid's spacing is 0.1, so only the corner
    // particle lies inside it and is attached.
    ASSERT_TRUE(cloth->AttachToShape(post->GetShapes()[0], kClothAttachmentTwoWay));
    EXPECT_EQ(cloth->GetNbAttachedParticles(), 1u); // the corner at the post's centre
    uint32_t flags = 0;
    EXPECT_EQ(cloth->GetNbAttachments(), 1u);
    EXPECT_TRUE(cloth->GetAttachmentFlags(post->GetShapes()[0], flags));
    EXPECT_EQ(flags, uint32_t(kClothAttachmentTwoWay));
    EXPECT_FALSE(cloth->GetAttachmentFlags(nullptr, flags));

    RawSoftWorld raw;
    btRigidBody* rawPost = raw.AddStaticBox(btVector3(0.05f, 0.05f, 0.05f), btVector3(0.0f, 1.0f, 0.0f));
    RawCloth twin(raw.world, raw.broadphase, raw.dispatcher, grid.points, grid.indices, btVector3(0, 1.0f, 0),
                  false, false);
    // Node 0 is the same corner. The third argument turns off collision between the cloth and the
    // post it hangs on, and the influence of 1 leaves the anchor at full strength. The post has no
    // mass to move, so only the cloth's side of the two-way coupling can be seen here.
    twin.body->appendAnchor(0, rawPost, true, 1.0f);
    cloth->GetBullet().projectContacts = false; // the corner's neighbours touch the post
    for (int step = 0; step < 60; ++step)
    {
        scene->Simulate(1.0f / 60.0f);
        raw.world.stepSimulation(1.0f / 60.0f, 0);
        ASSERT_TRUE(SameParticles(*cloth, *twin.body)) << "step " << step;
    }
}

// Our own additions ------------------------------------------------------------------------------------------
TEST_F(KitCloth, OneWayAttachmentsAtTwoCornersHoldTheClothBelowThePins)
{
    const Grid grid(11, 0.1f);
    ClothMesh* mesh = Cook(grid.Desc());
    Actor* left = StaticBox(Vec3{0.02f, 0.02f, 0.02f}, At(0.0f, 2.0f, 0.0f));
    Actor* right = StaticBox(Vec3{0.02f, 0.02f, 0.02f}, At(1.0f, 2.0f, 0.0f));
    // An 11 x 11 grid has 121 particles and 10 * 10 * 2 * 3 = 600 indices. Nothing can tear, so
    // the buffers need no room beyond that.
    Buffers buffers(121, 600);
    ClothDesc desc;
    desc.clothMesh = mesh;
    desc.globalPose = At(0.0f, 2.0f, 0.0f);
    desc.flags = kClothGravity | kClothBending | kClothDamping;
    desc.meshData = buffers.Data();
    Cloth* cloth = scene->CreateCloth(desc);
    ASSERT_NE(cloth, nullptr);
    // Each post is a cube of half 0.02, smaller than the spacing, and so holds just one corner:
    // particle 0 on the left and particle 10 on the right.
    ASSERT_TRUE(cloth->AttachToShape(left->GetShapes()[0], 0));
    ASSERT_TRUE(cloth->AttachToShape(right->GetShapes()[0], 0));
    for (int step = 0; step < 300; ++step)
        scene->Simulate(1.0f / 60.0f);
    EXPECT_EQ(buffers.vertexCount, 121u);
    EXPECT_EQ(buffers.indexCount, 600u);
    EXPECT_EQ(buffers.parentCount, 121u);
    // The pins are exact; everything else hangs below them and is finite.
    EXPECT_EQ(buffers.positions[0], (Vec3{0.0f, 2.0f, 0.0f}));
    EXPECT_EQ(buffers.positions[10], (Vec3{1.0f, 2.0f, 0.0f}));
    float lowest = 2.0f;
    for (uint32_t i = 0; i < 121; ++i)
    {
        const Vec3& p = buffers.positions[i];
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        if (i != 0 && i != 10)
        {
            EXPECT_LT(p.y, 2.0f) << i;
        }
        lowest = std::min(lowest, p.y);
        // Without tearing each particle is its own parent.
        EXPECT_EQ(buffers.parents[i], i);
    }
    EXPECT_LT(lowest, 1.2f); // the free edge hangs about a metre down
    // It settled: the next step moves nothing much, and the cloth fell asleep by its counter.
    EXPECT_TRUE(cloth->IsSleeping());
}

TEST_F(KitCloth, TwoWayAttachmentsPullALightDynamicBox)
{
    const Grid grid(5, 0.1f);
    ClothMesh* mesh = Cook(grid.Desc());
    Actor* post = StaticBox(Vec3{0.05f, 0.05f, 0.05f}, At(0.0f, 2.0f, 0.0f));
    Actor* weight = Box(Vec3{0.05f, 0.05f, 0.05f}, At(0.4f, 2.0f, 0.4f), 0.01f);
    // With its own gravity off, the box can only move if the cloth pulls it, so any drop comes
    // through the two-way attachment. The other corner hangs on the static post by a one-way one.
    weight->RaiseBodyFlag(kBodyDisableGravity);
    ClothDesc desc;
    desc.clothMesh = mesh;
    desc.globalPose = At(0.0f, 2.0f, 0.0f);
    Cloth* cloth = scene->CreateCloth(desc);
    ASSERT_TRUE(cloth->AttachToShape(post->GetShapes()[0], 0));
    ASSERT_TRUE(cloth->AttachToShape(weight->GetShapes()[0], kClothAttachmentTwoWay));
    for (int step = 0; step < 60; ++step)
        scene->Simulate(1.0f / 60.0f);
    // The cloth falls and drags the weightless box down with it.
    EXPECT_LT(weight->GetGlobalPosition().y, 1.95f);
}

TEST_F(KitCloth, PressureInflatesAClosedSphere)
{
    const Sphere sphere(8, 12, 0.5f);
    ClothMesh* mesh = Cook(sphere.Desc());
    ASSERT_NE(mesh, nullptr);
    // Without gravity the pressure is the only load, so the volumes differ for no other reason.
    // The lower stretching stiffness lets the surface give way enough to show it.
    scene->SetGravity(Vec3{});
    std::vector<float> volumes;
    for (float pressure : {0.5f, 1.0f, 2.0f})
    {
        ClothDesc desc;
        desc.clothMesh = mesh;
        desc.flags = kClothPressure | kClothDamping;
        desc.pressure = pressure;
        desc.stretchingStiffness = 0.5f;
        Cloth* cloth = scene->CreateCloth(desc);
        ASSERT_NE(cloth, nullptr);
        for (int step = 0; step < 120; ++step)
            scene->Simulate(1.0f / 60.0f);
        // The volume is summed over the faces with their sign, so it means something only for a
        // closed mesh with consistent winding, as Sphere makes it. Only the order of the three
        // volumes is checked; their exact values depend on the solver.
        volumes.push_back(cloth->GetBullet().body->getVolume());
        scene->ReleaseCloth(*cloth);
    }
    EXPECT_LT(volumes[0], volumes[1]);
    EXPECT_LT(volumes[1], volumes[2]);
}

TEST_F(KitCloth, AStretchedLinkTearsWithParentIndicesUpToTheBuffersMaximum)
{
    const Grid grid(5, 0.1f);
    ClothMesh* mesh = Cook(grid.Desc(kClothMeshTearable));
    scene->SetGravity(Vec3{});
    // The mesh has 25 particles. A capacity of 50 leaves room for 25 torn copies, while 26 leaves
    // room for one and so tests what happens when the buffer is full.
    for (uint32_t capacity : {50u, 26u})
    {
        // The left column hangs on a fixed post, the right one on a kinematic bar that moves away.
        Actor* post = StaticBox(Vec3{0.01f, 0.01f, 0.25f}, At(0.0f, 0.0f, 0.2f));
        Actor* bar = Box(Vec3{0.01f, 0.01f, 0.25f}, At(0.4f, 0.0f, 0.2f), 1.0f, kBodyKinematic);
        Buffers buffers(capacity, 96);
        ClothDesc desc;
        desc.clothMesh = mesh;
        desc.flags = kClothTearable;
        desc.tearFactor = 1.5f;
        desc.meshData = buffers.Data();
        Cloth* cloth = scene->CreateCloth(desc);
        ASSERT_NE(cloth, nullptr);
        ASSERT_TRUE(cloth->AttachToShape(post->GetShapes()[0], 0));
        ASSERT_TRUE(cloth->AttachToShape(bar->GetShapes()[0], 0));
        EXPECT_EQ(cloth->GetNbAttachedParticles(), 10u);
        // Stops at the first tear, so the checks that follow see the fresh state. The counter in
        // Buffers starts at 0, so the loop runs at all only if the kit has already written 25
        // before the first step. After two moves the bar stands at 0.8, which stretches the sheet
        // of 0.4 to twice its width against a tear factor of 1.5.
        for (int step = 0; step < 10 && buffers.vertexCount == 25u; ++step)
        {
            bar->SetGlobalPosition(Vec3{0.4f + 0.2f * float(step + 1), 0.0f, 0.2f});
            scene->Simulate(1.0f / 60.0f);
        }
        EXPECT_GT(buffers.vertexCount, 25u) << capacity;
        EXPECT_LE(buffers.vertexCount, capacity);
        EXPECT_EQ(buffers.parentCount, buffers.vertexCount);
        // A tear copies a particle and points some triangles to the copy. The triangles themselves
        // stay, so the index count keeps its 32 * 3 = 96.
        EXPECT_EQ(buffers.indexCount, 96u);
        for (uint32_t i = 25; i < buffers.vertexCount; ++i)
        {
            // A parent has a lower index than its copy but need not be one of the first 25: a copy
            // may tear again. Rendering code can thus fill in the data of new vertices in one pass
            // from the front. The copy also takes over its parent's rest position.
            EXPECT_LT(buffers.parents[i], i);
            EXPECT_EQ(cloth->GetBullet().rest[i], cloth->GetBullet().rest[buffers.parents[i]]);
        }
        // Every index still names a particle, and some triangle uses each torn copy.
        std::vector<bool> used(buffers.vertexCount, false);
        for (uint32_t i = 0; i < buffers.indexCount; ++i)
        {
            ASSERT_LT(buffers.indices[i], buffers.vertexCount);
            used[buffers.indices[i]] = true;
        }
        for (uint32_t i = 25; i < buffers.vertexCount; ++i)
            EXPECT_TRUE(used[i]) << i;
        // Goes on pulling from where the first loop ends at the latest, 2.4, out to 8.3. Links
        // keep getting longer than the tear factor allows, so only the capacity can stop the
        // tearing.
        for (int step = 0; step < 30; ++step)
        {
            bar->SetGlobalPosition(Vec3{2.5f + 0.2f * float(step), 0.0f, 0.2f});
            scene->Simulate(1.0f / 60.0f);
        }
        EXPECT_LE(buffers.vertexCount, capacity);
        if (capacity == 26u)
        {
            // When the buffer is full, tearing simply stops and the cloth goes on stretching; the
            // count stays exactly at the maximum and nothing is written past it.
            EXPECT_EQ(buffers.vertexCount, 26u);
        }
        else
        {
            EXPECT_GT(buffers.vertexCount, 26u);
        }
        for (uint32_t i = 0; i < buffers.vertexCount; ++i)
            ASSERT_TRUE(std::isfinite(buffers.positions[i].x)) << i;
        // Clears the scene for the next capacity. Posts and bar stand in the same places there, so
        // leftovers would overlap the new ones.
        scene->ReleaseCloth(*cloth);
        scene->ReleaseActor(*post);
        scene->ReleaseActor(*bar);
    }
}

TEST_F(KitCloth, WithoutTheTearableFlagNothingTears)
{
    const Grid grid(5, 0.1f);
    // The mesh allows tearing and the cloth does not, so this shows that the cloth's own flag is
    // needed as well.
    ClothMesh* mesh = Cook(grid.Desc(kClothMeshTearable));
    scene->SetGravity(Vec3{});
    ClothDesc desc;
    desc.clothMesh = mesh;
    desc.flags = 0;
    Cloth* cloth = scene->CreateCloth(desc);
    std::vector<Vec3> positions(25);
    cloth->GetPositions(positions.data(), 25);
    // Lifts the centre particle by 0.5. Its links of length 0.1 become about 0.51 long, five times
    // their rest length and far beyond the default tear factor of 1.5.
    positions[12].y += 0.5f;
    cloth->SetPositions(positions.data(), 25);
    scene->Simulate(1.0f / 60.0f);
    EXPECT_EQ(cloth->GetNumberOfParticles(), 25u);
}

TEST_F(KitCloth, MaximumDistanceHoldsParticlesNearTheirConstraintPositions)
{
    const Grid grid(5, 0.1f);
    ClothMesh* mesh = Cook(grid.Desc());
    ClothDesc desc;
    desc.clothMesh = mesh;
    Cloth* cloth = scene->CreateCloth(desc);
    std::vector<Vec3> targets(25);
    cloth->GetPositions(targets.data(), 25);
    std::vector<Vec3> normals(25, Vec3{0.0f, 1.0f, 0.0f});
    std::vector<ClothConstrainCoefficients> coefficients(25);
    // A maximum distance of 0 pins each particle to its target. Gravity is still on, and the
    // positions must nevertheless match exactly and not just closely.
    for (auto& c : coefficients)
        c.maxDistance = 0.0f;
    cloth->SetConstrainPositions(targets.data(), 25);
    cloth->SetConstrainNormals(normals.data(), 25);
    cloth->SetConstrainCoefficients(coefficients.data(), 25);
    for (int step = 0; step < 10; ++step)
        scene->Simulate(1.0f / 60.0f);
    for (uint32_t i = 0; i < 25; ++i)
        EXPECT_EQ(cloth->GetPosition(i), targets[i]) << i;

    // Distance d keeps them within d while the constraint positions move.
    const float d = 0.05f;
    for (auto& c : coefficients)
        c.maxDistance = d;
    cloth->SetConstrainCoefficients(coefficients.data(), 25);
    for (int step = 0; step < 60; ++step)
    {
        for (Vec3& t : targets)
            t.x += 0.01f;
        cloth->SetConstrainPositions(targets.data(), 25);
        scene->Simulate(1.0f / 60.0f);
        for (uint32_t i = 0; i < 25; ++i)
        {
            const btVector3 offset = ToBullet(cloth->GetPosition(i)) - ToBullet(targets[i]);
            // The targets move 0.01 a step, 0.6 in all, which is twelve times the allowed
            // distance; a particle that did not follow would soon break the limit. The factor
            // leaves room for rounding only.
            ASSERT_LE(offset.length(), d * 1.0001f) << step << ":" << i;
        }
    }
    // A back-stop sphere below each particle keeps them from sinking into it.
    for (auto& c : coefficients)
    {
        c.maxDistance = 1.0f;
        c.collisionSphereRadius = 0.5f;
        // The sphere's centre lies against the normal, at the radius plus this distance from the
        // target: 0.5 - 0.1 = 0.4 below it. Its top is therefore 0.1 above the target, so
        // particles near their targets start inside and have to be pushed out. The wide maximum
        // distance of 1 keeps the other limit from interfering.
        c.collisionSphereDistance = -0.1f; // the sphere reaches 0.1 above the constraint position
    }
    cloth->SetConstrainCoefficients(coefficients.data(), 25);
    for (int step = 0; step < 30; ++step)
        scene->Simulate(1.0f / 60.0f);
    for (uint32_t i = 0; i < 25; ++i)
    {
        const btVector3 centre = ToBullet(targets[i]) - btVector3(0, 0.4f, 0);
        EXPECT_GE((ToBullet(cloth->GetPosition(i)) - centre).length(), 0.5f * 0.9999f) << i;
    }
}

TEST_F(KitCloth, SleepingStaticAndCancelledGravityKeepTheParticles)
{
    const Grid grid(5, 0.1f);
    ClothMesh* mesh = Cook(grid.Desc());
    ClothDesc desc;
    desc.clothMesh = mesh;
    desc.globalPose = At(0.0f, 3.0f, 0.0f);
    Cloth* cloth = scene->CreateCloth(desc);
    std::vector<Vec3> before(25), after(25);
    cloth->GetPositions(before.data(), 25);
    cloth->PutToSleep();
    for (int step = 0; step < 10; ++step)
        scene->Simulate(1.0f / 60.0f);
    cloth->GetPositions(after.data(), 25);
    EXPECT_EQ(std::memcmp(before.data(), after.data(), sizeof(Vec3) * 25), 0);
    EXPECT_TRUE(cloth->IsSleeping());

    // Woken first, so that the stillness of the next ten steps is due to the static flag and not
    // to sleep.
    cloth->WakeUp();
    cloth->SetFlags(cloth->GetFlags() | kClothStatic);
    for (int step = 0; step < 10; ++step)
        scene->Simulate(1.0f / 60.0f);
    cloth->GetPositions(after.data(), 25);
    EXPECT_EQ(std::memcmp(before.data(), after.data(), sizeof(Vec3) * 25), 0);

    cloth->SetFlags(cloth->GetFlags() & ~uint32_t(kClothStatic));
    // Equal and opposite to the scene's gravity. The cloth is simulated here, unlike in the two
    // cases before, which is why the check allows a tiny drift and does not compare bytes.
    cloth->SetExternalAcceleration(Vec3{0.0f, 9.81f, 0.0f});
    for (int step = 0; step < 10; ++step)
        scene->Simulate(1.0f / 60.0f);
    // Only the links' rounding moves them (the rest lengths are square roots).
    for (uint32_t i = 0; i < 25; ++i)
        EXPECT_LT((ToBullet(cloth->GetPosition(i)) - ToBullet(before[i])).length(), 1e-5f) << i;

    cloth->SetExternalAcceleration(Vec3{});
    // The counterpart to the checks above: once the acceleration is gone, a single step must lower
    // the cloth, by about 9.81 / 3600 = 0.0027. The call makes sure that it is awake for that step
    // whatever the quiet steps before have done.
    cloth->WakeUp();
    scene->Simulate(1.0f / 60.0f);
    EXPECT_LT(cloth->GetPosition(0).y, 3.0f);
}

TEST_F(KitCloth, AnAwakeBodyWakesASleepingCloth)
{
    const Grid grid(5, 0.2f);
    ClothMesh* mesh = Cook(grid.Desc());
    ClothDesc desc;
    desc.clothMesh = mesh;
    desc.globalPose = At(0.0f, 1.0f, 0.0f);
    Cloth* cloth = scene->CreateCloth(desc);
    cloth->PutToSleep();
    // The box starts with its underside 0.4 above the middle of the cloth and needs about 17 steps
    // to fall that far, well within the 30 allowed. The sleeping cloth hangs in the air without
    // support until then.
    Box(Vec3{0.1f, 0.1f, 0.1f}, At(0.4f, 1.5f, 0.4f), 1.0f);
    for (int step = 0; step < 30 && cloth->IsSleeping(); ++step)
        scene->Simulate(1.0f / 60.0f);
    EXPECT_FALSE(cloth->IsSleeping());
}

TEST_F(KitCloth, NoCollisionFlagCollidesWithNothing)
{
    const Grid grid(5, 0.1f);
    ClothMesh* mesh = Cook(grid.Desc());
    Ground(0.0f);
    ClothDesc desc;
    desc.clothMesh = mesh;
    desc.globalPose = At(0.0f, 0.2f, 0.0f);
    desc.flags = kClothGravity | kClothDisableCollision;
    Cloth* cloth = scene->CreateCloth(desc);
    for (int step = 0; step < 60; ++step)
        scene->Simulate(1.0f / 60.0f);
    // Free fall for one second covers about 4.9, so a cloth that passes through the ground is far
    // below -1, while one that was held stays near 0.
    EXPECT_LT(cloth->GetPosition(12).y, -1.0f);
}

TEST_F(KitCloth, ChangingASettingOfAHangingClothKeepsItsRestLengths)
{
    const Grid grid(5, 0.1f);
    ClothMesh* mesh = Cook(grid.Desc());
    Actor* post = StaticBox(Vec3{0.02f, 0.02f, 0.02f}, At(0.0f, 1.0f, 0.0f));
    ClothDesc desc;
    desc.clothMesh = mesh;
    desc.globalPose = At(0.0f, 1.0f, 0.0f);
    desc.flags = kClothGravity | kClothDamping;
    // A soft cloth, so that hanging for half a second stretches its links visibly. On an
    // unstretched cloth, measuring the rest lengths anew would give nearly the same numbers and
    // the test would show little.
    desc.stretchingStiffness = 0.3f;
    Cloth* cloth = scene->CreateCloth(desc);
    ASSERT_TRUE(cloth->AttachToShape(post->GetShapes()[0], 0));
    for (int step = 0; step < 30; ++step)
        scene->Simulate(1.0f / 60.0f);
    std::vector<float> rest;
    for (int l = 0; l < cloth->GetBullet().body->m_links.size(); ++l)
        rest.push_back(cloth->GetBullet().body->m_links[l].m_rl);
    // Bullet's own update of a body's constants measures each link's rest length from the current
    // positions. Triggered by a changed setting, it would make the present stretch the new rest
    // shape. The step in between is needed because Bullet may put that update off until the next
    // step.
    cloth->SetDampingCoefficient(0.4f);
    cloth->SetFlags(cloth->GetFlags() | kClothSelfCollision);
    scene->Simulate(1.0f / 60.0f);
    for (int l = 0; l < cloth->GetBullet().body->m_links.size(); ++l)
        ASSERT_EQ(cloth->GetBullet().body->m_links[l].m_rl, rest[size_t(l)]) << l;
}

TEST_F(KitCloth, SelfCollisionOfSeparatePiecesStepsWithoutHanging)
{
    // Two triangles that share no edge: Bullet's own triangle tree never finishes on them.
    const std::vector<float> points = {0, 0, 0, 1, 0, 0, 0, 0, 1, 3, 0, 0, 4, 0, 0, 3, 0, 1};
    const std::vector<uint16_t> indices = {0, 2, 1, 3, 5, 4};
    ClothMeshDesc meshDesc;
    meshDesc.numVertices = 6;
    meshDesc.numTriangles = 2;
    meshDesc.points = points.data();
    meshDesc.triangles = indices.data();
    meshDesc.triangleStrideBytes = 6;
    meshDesc.flags = kClothMesh16BitIndices;
    ClothDesc desc;
    desc.clothMesh = Cook(meshDesc);
    desc.flags = kClothGravity | kClothSelfCollision;
    Cloth* cloth = scene->CreateCloth(desc);
    ASSERT_NE(cloth, nullptr);
    scene->Simulate(1.0f / 60.0f);
    // m_fdbvt is Bullet's tree over the faces, used for self-collision. It must be there after a
    // step with the flag on, be emptied as soon as the flag goes off, and come back with the next
    // step once the flag is set again.
    EXPECT_FALSE(cloth->GetBullet().body->m_fdbvt.empty());
    cloth->SetFlags(kClothGravity);
    EXPECT_TRUE(cloth->GetBullet().body->m_fdbvt.empty());
    cloth->SetFlags(kClothGravity | kClothSelfCollision);
    scene->Simulate(1.0f / 60.0f);
    EXPECT_FALSE(cloth->GetBullet().body->m_fdbvt.empty());
    // The cloth has fallen, so the steps did simulate it and did not merely return.
    EXPECT_LT(cloth->GetPosition(0).y, 0.0f);
}

// Bad input ---------------------------------------------------------------------------------------------------
TEST_F(KitCloth, BadArgumentsAreRefusedAndChangeNothing)
{
    expectErrors = true;
    const Grid grid(3, 0.5f);
    ClothMesh* mesh = Cook(grid.Desc());
    ClothDesc desc;
    desc.clothMesh = mesh;
    Cloth* cloth = scene->CreateCloth(desc);
    ASSERT_NE(cloth, nullptr);
    const float nan = std::nanf("");
    stream.lines.clear();
    cloth->SetExternalAcceleration(Vec3{nan, 0.0f, 0.0f});
    EXPECT_EQ(cloth->GetExternalAcceleration(), Vec3());
    cloth->SetThickness(-1.0f);
    cloth->SetStretchingStiffness(0.0f);
    cloth->SetFriction(nan);
    cloth->SetTearFactor(1.0f);
    cloth->SetAttachmentTearFactor(1.0f);
    cloth->SetSolverIterations(0);
    cloth->SetGroup(32);
    cloth->WakeUp(nan);
    EXPECT_EQ(cloth->GetThickness(), 0.01f);
    EXPECT_EQ(cloth->GetStretchingStiffness(), 1.0f);
    EXPECT_EQ(cloth->GetFriction(), 0.5f);
    EXPECT_EQ(cloth->GetTearFactor(), 1.5f);
    EXPECT_EQ(cloth->GetSolverIterations(), 5u);
    // Nine setters were called with bad values and each reports one line. Each must leave the old
    // value in place, so the getters above expect the defaults; NaN is among the values because a
    // plain range check can miss it.
    EXPECT_EQ(stream.lines.size(), 9u);

    std::vector<Vec3> positions(9);
    cloth->GetPositions(positions.data(), 9);
    std::vector<Vec3> bad = positions;
    bad[4].y = nan;
    stream.lines.clear();
    cloth->SetPositions(bad.data(), 9);
    cloth->SetConstrainPositions(bad.data(), 9);
    cloth->SetPositions(positions.data(), 8); // shorter than the particles
    std::vector<ClothConstrainCoefficients> coefficients(9);
    cloth->SetConstrainCoefficients(coefficients.data(), 8);
    coefficients[3].maxDistance = nan;
    cloth->SetConstrainCoefficients(coefficients.data(), 9);
    coefficients[3].maxDistance = -1.0f;
    cloth->SetConstrainCoefficients(coefficients.data(), 9);
    // Six refused calls: a NaN in positions and in constraint positions, arrays of 8 for 9
    // particles in two calls, and a NaN and a negative maximum distance. An array is taken whole
    // or not at all, so neither the good entries before the bad one nor a part of the coefficients
    // may have been stored.
    EXPECT_EQ(stream.lines.size(), 6u);
    EXPECT_TRUE(cloth->GetBullet().coefficients.empty());
    EXPECT_EQ(cloth->GetPosition(4), positions[4]);

    // Simulate(0): no motion and no NaN.
    scene->Simulate(0.0f);
    std::vector<Vec3> after(9);
    cloth->GetPositions(after.data(), 9);
    EXPECT_EQ(std::memcmp(after.data(), positions.data(), sizeof(Vec3) * 9), 0);
}

TEST_F(KitCloth, AttachmentsToReleasedOrForeignShapesAreRefused)
{
    expectErrors = true;
    const Grid grid(3, 0.5f);
    ClothMesh* mesh = Cook(grid.Desc());
    ClothDesc desc;
    desc.clothMesh = mesh;
    Cloth* cloth = scene->CreateCloth(desc);
    Actor* box = StaticBox(Vec3{0.1f, 0.1f, 0.1f}, At(0.0f, 0.0f, 0.0f));
    const Shape* shape = box->GetShapes()[0];
    ASSERT_TRUE(cloth->AttachToShape(shape, kClothAttachmentTwoWay | kClothAttachmentTearable));
    EXPECT_EQ(cloth->GetNbAttachedParticles(), 1u);
    // Releasing the actor drops the attachment with it.
    scene->ReleaseActor(*box);
    EXPECT_EQ(cloth->GetNbAttachedParticles(), 0u);
    stream.lines.clear();
    // Tried before any other shape is created. A new shape could be allocated at the freed
    // address, and the stale pointer would then name a living shape.
    EXPECT_FALSE(cloth->AttachToShape(shape, 0)); // released: refused by address, never read
    SceneDesc otherDesc;
    Scene* other = sdk->CreateScene(otherDesc);
    BoxShapeDesc boxShape;
    boxShape.dimensions = Vec3{0.1f, 0.1f, 0.1f};
    ActorDesc actor;
    actor.shapes.push_back(&boxShape);
    Actor* foreign = other->CreateActor(actor);
    EXPECT_FALSE(cloth->AttachToShape(foreign->GetShapes()[0], 0));
    Actor* far = StaticBox(Vec3{0.1f, 0.1f, 0.1f}, At(10.0f, 0.0f, 0.0f));
    EXPECT_FALSE(cloth->AttachToShape(far->GetShapes()[0], 0)); // touches no particle
    EXPECT_FALSE(cloth->AttachToShape(far->GetShapes()[0], 0x4));
    // One line for each refusal: a released shape, a shape of another scene, a shape that touches
    // no particle, and an unknown flag. The step that follows runs with the actor gone and must
    // not reach for its shape.
    EXPECT_EQ(stream.lines.size(), 4u);
    scene->Simulate(1.0f / 60.0f);
}

TEST_F(KitCloth, ATearableAttachmentLetsGoWhenPulledHard)
{
    const Grid grid(3, 0.1f);
    ClothMesh* mesh = Cook(grid.Desc());
    Actor* post = StaticBox(Vec3{0.02f, 0.02f, 0.02f}, At(0.0f, 1.0f, 0.0f));
    ClothDesc desc;
    desc.clothMesh = mesh;
    desc.globalPose = At(0.0f, 1.0f, 0.0f);
    desc.attachmentTearFactor = 1.5f;
    // Keeps the cloth from falling asleep, so both the quiet hanging and the pull are really
    // simulated.
    desc.sleepLinearVelocity = 0.0f;
    Cloth* cloth = scene->CreateCloth(desc);
    ASSERT_TRUE(cloth->AttachToShape(post->GetShapes()[0], kClothAttachmentTearable));
    EXPECT_EQ(cloth->GetNbAttachedParticles(), 1u);
    // Hanging by its weight the attachment holds ...
    for (int step = 0; step < 30; ++step)
        scene->Simulate(1.0f / 60.0f);
    EXPECT_EQ(cloth->GetNbAttachedParticles(), 1u);
    // ... a strong pull tears it off.
    cloth->SetExternalAcceleration(Vec3{0.0f, -2000.0f, 0.0f});
    for (int step = 0; step < 10 && cloth->GetNbAttachedParticles() > 0; ++step)
        scene->Simulate(1.0f / 60.0f);
    EXPECT_EQ(cloth->GetNbAttachedParticles(), 0u);
}

TEST_F(KitCloth, NonFiniteParticlesGoBackToTheirLastFinitePositionsReportedOnce)
{
    expectErrors = true;
    const Grid grid(3, 0.5f);
    ClothMesh* mesh = Cook(grid.Desc());
    ClothDesc desc;
    desc.clothMesh = mesh;
    Cloth* cloth = scene->CreateCloth(desc);
    scene->Simulate(1.0f / 60.0f);
    std::vector<Vec3> before(9);
    cloth->GetPositions(before.data(), 9);
    stream.lines.clear();
    for (int step = 0; step < 3; ++step)
    {
        // Set anew before each of the three steps, so the guard has to act three times and still
        // report once. One bad particle can spoil the others through their links, which is why all
        // nine are expected back at their earlier positions and not just particle 4.
        cloth->GetBullet().body->m_nodes[4].m_v.setX(std::numeric_limits<float>::infinity());
        scene->Simulate(1.0f / 60.0f);
        for (uint32_t i = 0; i < 9; ++i)
            EXPECT_EQ(cloth->GetPosition(i), before[i]) << i;
    }
    // Reported once (Bullet's own warning about the bounds may come beside it, once per process).
    EXPECT_EQ(std::count_if(stream.lines.begin(), stream.lines.end(),
                            [](const std::string& line) { return line.find("last finite positions") != std::string::npos; }),
              1);
    // Back in the simulation: it falls again.
    scene->Simulate(1.0f / 60.0f);
    EXPECT_LT(cloth->GetPosition(4).y, before[4].y);
}

// Threads ------------------------------------------------------------------------------------------------------
// Two scenes with a cloth draped on a box each, stepped on two threads at once and one after the other.
std::vector<float> DrapeOnThreads(bool together)
{
    CapturingStream output;
    Sdk* sdk = CreateSdk(kSdkVersion, &ProcessAllocator(), &output);
    InitCooking(nullptr, &output);
    const Grid grid(9, 0.125f);
    ClothStream bytes;
    CookClothMesh(grid.Desc(), bytes);
    ClothMesh* mesh = sdk->CreateClothMesh(bytes);
    std::vector<Scene*> scenes;
    std::vector<Cloth*> cloths;
    for (int s = 0; s < 2; ++s)
    {
        SceneDesc sceneDesc;
        sceneDesc.gravity = Vec3{0.0f, -9.81f, 0.0f};
        // Each Simulate call is one step of the time given, as the scene does not divide it into
        // fixed steps. Both scenes share one cloth mesh, which both threads read while stepping.
        sceneDesc.timeStepMethod = TimeStepMethod::kVariable;
        Scene* scene = sdk->CreateScene(sceneDesc);
        BoxShapeDesc box;
        box.dimensions = Vec3{0.3f, 0.3f, 0.3f};
        ActorDesc actor;
        // The second box stands 0.1 further along x, so the two cloths end in different shapes. If
        // the scenes shared state or their results were swapped, equal scenes could hide it.
        actor.globalPose = At(0.5f + 0.1f * float(s), 0.0f, 0.5f);
        actor.shapes.push_back(&box);
        scene->CreateActor(actor);
        ClothDesc desc;
        desc.clothMesh = mesh;
        desc.globalPose = At(0.0f, 0.5f, 0.0f);
        desc.flags = kClothGravity | kClothBending | kClothDamping;
        scenes.push_back(scene);
        cloths.push_back(scene->CreateCloth(desc));
    }
    auto run = [](Scene* scene) {
        for (int step = 0; step < 60; ++step)
        {
            scene->Simulate(1.0f / 60.0f);
            scene->FetchResults();
        }
    };
    if (together)
    {
        std::thread a(run, scenes[0]), b(run, scenes[1]);
        a.join();
        b.join();
    }
    else
    {
        run(scenes[0]);
        run(scenes[1]);
    }
    std::vector<float> result;
    for (Cloth* cloth : cloths)
        for (uint32_t i = 0; i < cloth->GetNumberOfParticles(); ++i)
        {
            const Vec3 p = cloth->GetPosition(i);
            result.insert(result.end(), {p.x, p.y, p.z});
        }
    CloseCooking();
    ReleaseSdk(sdk);
    // Checked after the SDK is released, so messages from the shutdown count too. The stream is
    // declared first in the function because the SDK and cooking report into it until then.
    EXPECT_TRUE(output.lines.empty());
    return result;
}

TEST(KitClothThreads, ClothScenesSteppedAtOnceMatchSteppedInTurn)
{
    const std::vector<float> inTurn = DrapeOnThreads(false);
    const std::vector<float> atOnce = DrapeOnThreads(true);
    ASSERT_EQ(inTurn.size(), atOnce.size());
    // Compared byte for byte, as stepping on two threads must not change even the rounding. The
    // sizes are asserted first, because memcmp would otherwise read past the shorter result.
    EXPECT_EQ(std::memcmp(inTurn.data(), atOnce.data(), inTurn.size() * sizeof(float)), 0);
}
} // namespace

// Cooking triangle meshes into the kit's format and reading them back: round trips, welding, the
// refusal rows, and every cut and corruption of a cooked stream.

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "Platform/PhysicsKit/Tests/PhysicsKitTestStream.h"
#include "Platform/PhysicsKit/Tests/PhysicsKitTestSupport.h"

using namespace kittest;

namespace
{
// Opens cooking on the same stream that `TakeErrors` reads, so messages from `CookTriangleMesh`
// and from `Sdk::CreateTriangleMesh` can be checked in the same way. The base set-up runs first
// and the base tear-down last, which keeps cooking open only inside the life of the base fixture.
class KitCooking : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ASSERT_TRUE(InitCooking(nullptr, &stream));
    }
    void TearDown() override
    {
        CloseCooking();
        KitTest::TearDown();
    }
    // A quad of two triangles, its four corners given twice over (six points, welded to four).
    TriangleMeshDesc Quad()
    {
        // The description only points at the fixture's arrays, so it is good while the fixture
        // lives. The point stride is left at its default, which has to suit packed triples of
        // floats.
        TriangleMeshDesc desc;
        desc.numVertices = 6;
        desc.numTriangles = 2;
        // Three 16-bit indices per triangle, 3 x 2 = 6 bytes; the 32-bit variant below needs 12.
        desc.triangleStrideBytes = 6;
        desc.flags = kMesh16BitIndices;
        desc.points = quadPoints;
        desc.triangles = quadIndices;
        return desc;
    }
    // Point 3 repeats point 0 and point 4 repeats point 2, while point 5 is new. Welding therefore
    // maps 3 to 0, 4 to 2 and 5 to 3, leaving four points.
    float quadPoints[18] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    uint16_t quadIndices[6] = {0, 2, 1, 3, 5, 4};
};

TEST_F(KitCooking, AQuadRoundTripsWeldedInItsTriangleOrder)
{
    BytesStream cooked;
    ASSERT_TRUE(CookTriangleMesh(Quad(), cooked));
    // Header 20, 4 points x 12, 6 indices x 2, 2 edge bytes, end 4.
    EXPECT_EQ(cooked.bytes.size(), 20u + 48u + 12u + 2u + 4u);
    TriangleMesh* mesh = sdk->CreateTriangleMesh(cooked);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetNbVertices(), 4u);
    EXPECT_EQ(mesh->GetNbTriangles(), 2u);
    // The second triangle 3, 5, 4 becomes 0, 3, 2 under that welding; the first uses points 0 to 2
    // and keeps its indices.
    const uint16_t expected[6] = {0, 2, 1, 0, 3, 2};
    EXPECT_TRUE(std::equal(expected, expected + 6, mesh->GetIndices()));
    // The diagonal 0-2 is shared once welded: edge 0 of the first triangle, edge 2 of the second.
    EXPECT_EQ(mesh->GetEdgeFlags()[0], 1u);
    // The edges of 0, 3, 2 run 0-3, 3-2 and 2-0, so the shared one is the third and its bit is 1
    // << 2 = 4.
    EXPECT_EQ(mesh->GetEdgeFlags()[1], 4u);
    EXPECT_EQ(sdk->GetNbTriangleMeshes(), 1u);
    sdk->ReleaseTriangleMesh(*mesh);
    EXPECT_EQ(sdk->GetNbTriangleMeshes(), 0u);

    // Flipped winding, 32-bit indices.
    uint32_t wide[6] = {0, 2, 1, 3, 5, 4};
    TriangleMeshDesc flipped = Quad();
    // Assigned, not added: this drops `kMesh16BitIndices`, so the indices are read as 32-bit and
    // the stride must grow to 12.
    flipped.flags = kMeshFlipNormals;
    flipped.triangles = wide;
    flipped.triangleStrideBytes = 12;
    BytesStream again;
    ASSERT_TRUE(CookTriangleMesh(flipped, again));
    mesh = sdk->CreateTriangleMesh(again);
    ASSERT_NE(mesh, nullptr);
    // Flipping swaps the last two corners of each welded triangle: 0, 2, 1 gives 0, 1, 2 and 0, 3,
    // 2 gives 0, 2, 3.
    const uint16_t flippedExpected[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_TRUE(std::equal(flippedExpected, flippedExpected + 6, mesh->GetIndices()));
    EXPECT_EQ(mesh->GetFlags(), uint32_t(kMeshFlipNormals));
}

TEST_F(KitCooking, InvalidMeshesAreNotCooked)
{
    expectErrors = true;
    const float nan = std::nanf("");
    struct Row
    {
        const char* name;
        std::function<void(TriangleMeshDesc&, std::vector<float>&, std::vector<uint16_t>&)> change;
        const char* error;
    };
    // `p[4]` is the y of point 1 and `i[5]` the last index of triangle 1, which is why the
    // messages name those numbers. Index 6 is the first one beyond six points.
    const Row rows[] = {
        {"no triangles", [](TriangleMeshDesc& d, auto&, auto&) { d.numTriangles = 0; },
         "1: CookTriangleMesh: invalid description (counts, strides, pointers or flags)"},
        {"two points", [](TriangleMeshDesc& d, auto&, auto&) { d.numVertices = 2; },
         "1: CookTriangleMesh: invalid description (counts, strides, pointers or flags)"},
        {"short stride", [](TriangleMeshDesc& d, auto&, auto&) { d.pointStrideBytes = 8; },
         "1: CookTriangleMesh: invalid description (counts, strides, pointers or flags)"},
        {"NaN point", [nan](TriangleMeshDesc&, auto& p, auto&) { p[4] = nan; },
         "1: CookTriangleMesh: point 1 is not finite"},
        {"index beyond", [](TriangleMeshDesc&, auto&, auto& i) { i[5] = 6; },
         "1: CookTriangleMesh: triangle 1 has an index beyond the points"},
    };
    for (const Row& row : rows)
    {
        // Fresh copies for each row, so a corrupted point or index does not leak into the next
        // row.
        std::vector<float> points(quadPoints, quadPoints + 18);
        std::vector<uint16_t> indices(quadIndices, quadIndices + 6);
        TriangleMeshDesc desc = Quad();
        row.change(desc, points, indices);
        // Set after `change` has run, so a row can alter the buffers' contents but not the
        // pointers: any pointer it wrote would be overwritten here.
        desc.points = points.data();
        desc.triangles = indices.data();
        BytesStream cooked;
        EXPECT_FALSE(CookTriangleMesh(desc, cooked)) << row.name;
        // A refused mesh must leave the stream untouched, without even a header.
        EXPECT_TRUE(cooked.bytes.empty()) << row.name;
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{row.error}) << row.name;
    }
    // 65,536 distinct points.
    std::vector<float> many(65536 * 3);
    // Each x is a whole number that a float holds exactly, so no two points weld and the count
    // stays one above the limit of 65,535. The single triangle uses only three of them: unused
    // points count too.
    for (size_t i = 0; i < 65536; ++i)
        many[i * 3] = float(i);
    std::vector<uint32_t> one = {0, 1, 2};
    TriangleMeshDesc big;
    big.numVertices = 65536;
    big.numTriangles = 1;
    big.points = many.data();
    big.triangles = one.data();
    BytesStream cooked;
    EXPECT_FALSE(CookTriangleMesh(big, cooked));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"1: CookTriangleMesh: more than 65535 distinct points"});
}

// Every cut of a cooked stream, a wrong version, an index or count out of range, a NaN point, random
// bytes: an error and no mesh.
TEST_F(KitCooking, BadStreamsGiveAnErrorAndNoMesh)
{
    expectErrors = true;
    BytesStream cooked;
    ASSERT_TRUE(CookTriangleMesh(Quad(), cooked));
    // The stream is 86 bytes, so the cuts keep 0 to 85 of them. The full length is left out
    // because it would load.
    for (size_t cut = 0; cut < cooked.bytes.size(); ++cut)
    {
        BytesStream shorter(std::vector<uint8_t>(cooked.bytes.begin(), cooked.bytes.begin() + long(cut)));
        EXPECT_EQ(sdk->CreateTriangleMesh(shorter), nullptr) << cut;
        // Exactly one message: reading must stop at the first failure instead of reporting each
        // later field as well.
        EXPECT_EQ(TakeErrors().size(), 1u) << cut;
    }
    struct Row
    {
        // Offsets follow the cooked layout: version at 4, vertex count at 12, triangle count at
        // 16, points from 20, indices from 20 + 48 = 68 and edge bytes from 68 + 12 = 80. A change
        // of format moves them.
        size_t offset;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // Values are little-endian: {0, 0, 1, 0} is 65,536, one above the limit, and {0, 0, 0xc0,
    // 0x7f} is a NaN. Index 4 is the first beyond four welded points, and edge byte 9 sets bit 3,
    // though a triangle has only edges 0 to 2.
    const Row rows[] = {
        {4, {2, 0, 0, 0}, "1: Sdk::CreateTriangleMesh: unknown version"},
        {12, {0, 0, 0, 1}, "1: Sdk::CreateTriangleMesh: vertex or triangle count out of range"},
        {12, {0, 0, 1, 0}, "1: Sdk::CreateTriangleMesh: vertex or triangle count out of range"},
        {16, {0, 0, 0, 0}, "1: Sdk::CreateTriangleMesh: vertex or triangle count out of range"},
        {20, {0, 0, 0xc0, 0x7f}, "1: Sdk::CreateTriangleMesh: a point is not finite"},
        {68, {4, 0}, "1: Sdk::CreateTriangleMesh: an index is beyond the points"},
        {80, {9}, "1: Sdk::CreateTriangleMesh: bad edge information"},
        {0, {'X'}, "1: Sdk::CreateTriangleMesh: not a cooked mesh"},
    };
    for (const Row& row : rows)
    {
        BytesStream bad(cooked.bytes);
        std::copy(row.bytes.begin(), row.bytes.end(), bad.bytes.begin() + long(row.offset));
        EXPECT_EQ(sdk->CreateTriangleMesh(bad), nullptr) << row.offset;
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{row.error}) << row.offset;
    }
    // The fixed seed gives the same noise on every run, so a failure can be repeated. Lengths run
    // from 0 to 199 bytes.
    std::mt19937 random(92);
    for (int i = 0; i < 200; ++i)
    {
        std::vector<uint8_t> noise(size_t(random() % 200));
        for (uint8_t& b : noise)
            b = uint8_t(random());
        BytesStream bad(noise);
        EXPECT_EQ(sdk->CreateTriangleMesh(bad), nullptr);
        TakeErrors();
    }
    EXPECT_EQ(sdk->GetNbTriangleMeshes(), 0u);
}

TEST_F(KitCooking, AMeshOfAnotherSdkIsNotReleased)
{
    BytesStream cooked;
    ASSERT_TRUE(CookTriangleMesh(Quad(), cooked));
    TriangleMesh* mesh = sdk->CreateTriangleMesh(cooked);
    ASSERT_NE(mesh, nullptr);
    // The second SDK gets its own stream, so its warning can be told from messages of the
    // fixture's SDK.
    CapturingStream otherStream;
    Sdk* other = CreateSdk(kSdkVersion, &ProcessAllocator(), &otherStream);
    ASSERT_NE(other, nullptr);
    other->ReleaseTriangleMesh(*mesh);
    EXPECT_EQ(otherStream.lines,
              std::vector<std::string>{"2: Sdk::ReleaseTriangleMesh: the mesh is not of this SDK"});
    ReleaseSdk(other);
    EXPECT_EQ(sdk->GetNbTriangleMeshes(), 1u); // released with the SDK
}
} // namespace

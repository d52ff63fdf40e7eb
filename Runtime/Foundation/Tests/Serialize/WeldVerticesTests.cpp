/*
 * Checks that WeldVertices merges repeated positions into their first occurrence, closes the gaps
 * in the vertex array and rewrites the 16-bit indices to match. It returns true when something was
 * merged; remap then tells, for each old vertex, its new index. When nothing can be merged, or the
 * input is refused, it returns false and leaves the positions as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Serialize/WeldVertices.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"

namespace
{
// Three floats without padding, so whole arrays can be compared with memcmp. The defaulted
// comparison follows float rules: 0.0 equals -0.0, and NaN differs from itself.
struct Position
{
    float x, y, z;
    bool operator==(const Position&) const = default;
};

DynamicArray<Position> Positions(std::initializer_list<Position> list)
{
    return DynamicArray<Position>(list);
}
} // namespace

TEST(WeldVertices, DuplicatesCollapseIntoTheFirstIndex)
{
    // Two triangles of a quad with the shared edge stored twice.
    DynamicArray<Position> positions =
        Positions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    DynamicArray<uint16_t> indices = {0, 1, 2, 3, 4, 5};
    DynamicArray<uint16_t> remap;
    EXPECT_TRUE(WeldVertices(positions, indices, remap));
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_EQ(positions[3], (Position{0, 1, 0}));
    // Old vertex 3 repeats vertex 2, which frees slot 3 for old vertex 4, and old vertex 5 repeats
    // vertex 0. The index buffer started out as 0 to 5, so it ends up equal to remap.
    EXPECT_EQ(std::vector<uint16_t>(remap.begin(), remap.end()), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    // The triangles keep their shape.
    EXPECT_EQ(positions[indices[4]], (Position{0, 1, 0}));
    EXPECT_EQ(positions[indices[5]], (Position{0, 0, 0}));
}

TEST(WeldVertices, DistinctPositionsComeBackUnchanged)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        DynamicArray<Position> positions;
    };
    // The signed-zero pairs compare equal but have different bits; the NaN pair has the same bits
    // but compares unequal. Neither kind may be merged.
    Case cases[] = {
        {"all distinct", Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})},
        {"signed zero in x", Positions({{0.0f, 1, 2}, {-0.0f, 1, 2}, {5, 5, 5}})},
        {"signed zero in z", Positions({{1, 2, 0.0f}, {1, 2, -0.0f}, {5, 5, 5}})},
        {"NaN twice", Positions({{nan, 0, 0}, {nan, 0, 0}, {1, 1, 1}})},
    };
    for (Case& c : cases)
    {
        DynamicArray<Position> before = c.positions;
        DynamicArray<uint16_t> indices = {0, 1, 2};
        DynamicArray<uint16_t> remap;
        EXPECT_FALSE(WeldVertices(c.positions, indices, remap)) << c.what;
        EXPECT_EQ(c.positions.size(), 3u) << c.what;
        // Compares raw bytes, because == would miss a changed zero sign and would reject an
        // unchanged NaN.
        EXPECT_EQ(std::memcmp(c.positions.data(), before.data(), 3 * sizeof(Position)), 0) << c.what;
        EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{0, 1, 2}))
            << c.what;
        EXPECT_EQ(std::vector<uint16_t>(remap.begin(), remap.end()), (std::vector<uint16_t>{0, 1, 2}))
            << c.what;
    }
}

TEST(WeldVertices, RefusesTooManyVerticesAndBadIndices)
{
    serialize_test::CapturedLog log;
    DynamicArray<Position> many;
    // One more than the 65536 vertices a 16-bit index can address. They are all equal and would
    // collapse into one, so the refusal depends on the input count, not on the result.
    many.resize(65537, Position{1, 1, 1});
    DynamicArray<uint16_t> indices = {0, 1, 2};
    DynamicArray<uint16_t> remap;
    EXPECT_FALSE(WeldVertices(many, indices, remap));
    EXPECT_EQ(many.size(), 65537u);

    // The first two positions are duplicates, so a size that stays at 3 shows the index check
    // comes before any merging.
    DynamicArray<Position> positions = Positions({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
    DynamicArray<uint16_t> bad = {0, 1, 3};
    EXPECT_FALSE(WeldVertices(positions, bad, remap));
    EXPECT_EQ(positions.size(), 3u);
    EXPECT_EQ(bad[2], 3);
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"WeldVertices: 65537 vertices exceed the 16-bit index range.",
                                        "WeldVertices: index 3 at 2 is out of range (3 vertices)."}));
}

// The largest accepted count. The pair (i % 1000, i % 7) repeats every 7000 vertices, so vertex
// 65535 = 9 * 7000 + 2535 merges into vertex 2535, which is (535, 1), and vertex 7000 merges into
// vertex 0.
TEST(WeldVertices, LargestMeshWeldsAcrossTheWholeIndexRange)
{
    DynamicArray<Position> positions;
    for (int i = 0; i < 65536; ++i)
        positions.push_back(Position{static_cast<float>(i % 1000), static_cast<float>(i % 7), 0});
    DynamicArray<uint16_t> indices = {0, 65535, 7000};
    DynamicArray<uint16_t> remap;
    EXPECT_TRUE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), 7000u); // lcm(1000, 7) distinct pairs
    EXPECT_EQ(positions[indices[1]], (Position{535, 1, 0}));
    EXPECT_EQ(indices[2], 0);
}

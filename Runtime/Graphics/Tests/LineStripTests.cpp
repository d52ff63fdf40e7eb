/*
 * Checks BuildLineStrip and LerpColorTable against vertices and colours worked out by hand. Build
 * runs the strip builder into a buffer that is one vertex pair too long and filled with a marker,
 * so a test can check both the values written and where the writing stops. Point i owns vertices
 * 2i and 2i + 1, one on either side of the line, with v = 1 on the first and v = 0 on the second.
 * Positions come out in camera space, bounds in world space.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Graphics/LineStrip.h"

namespace
{
// An unrotated camera at the origin: world-to-camera negates z.
Matrix4x4f CameraAtOrigin()
{
    Matrix4x4f m = Matrix4x4f::Identity();
    m.Get(2, 2) = -1.0f;
    return m;
}

struct Strip
{
    std::vector<LineStripVertex> vertices;
    MinMaxBox bounds;
};

// Takes the parameters by value, so the output pointers set here never reach the caller's copy;
// they point into s and serve this one call.
Strip Build(LineStripParameters p, const std::vector<Vector3f>& points)
{
    Strip s;
    // Filled with a marker so that untouched vertices show.
    s.vertices.assign(points.size() * 2 + 2, LineStripVertex{Vector3f(7.0f, 7.0f, 7.0f), 0xDEADBEEFu, 7.0f, 7.0f});
    p.vertexOutput = s.vertices.data();
    p.boundsOutput = &s.bounds;
    BuildLineStrip(p, points.data(), int(points.size()));
    return s;
}

// Positions get a tolerance of 1e-6; u and v must agree to within four units in the last place.
// The colour is left to the caller.
void ExpectVertex(const LineStripVertex& v, float x, float y, float z, float u, float vv)
{
    EXPECT_NEAR(v.position.x, x, 1e-6f);
    EXPECT_NEAR(v.position.y, y, 1e-6f);
    EXPECT_NEAR(v.position.z, z, 1e-6f);
    EXPECT_FLOAT_EQ(v.u, u);
    EXPECT_FLOAT_EQ(v.v, vv);
}

TEST(LineStrip, TwoPointLineSeenFromTheSide)
{
    LineStripParameters p;
    p.cameraMatrix = CameraAtOrigin();
    p.startColor = p.endColor = ColorRGBA32(255, 255, 255, 255);
    const Strip s = Build(p, {Vector3f(0, 0, 5), Vector3f(1, 0, 5)});
    // The line runs along x, so the width spreads along y: a width of 1 gives 0.5 to each side,
    // and z = 5 becomes -5 through the camera matrix.
    ExpectVertex(s.vertices[0], 0, -0.5f, -5, 0, 1);
    ExpectVertex(s.vertices[1], 0, 0.5f, -5, 0, 0);
    ExpectVertex(s.vertices[2], 1, -0.5f, -5, 1, 1);
    ExpectVertex(s.vertices[3], 1, 0.5f, -5, 1, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.vertices[size_t(i)].color, 0xFFFFFFFFu);
    // Two points fill four vertices; the fifth must still hold the marker.
    EXPECT_EQ(s.vertices[4].color, 0xDEADBEEFu);
    // The bounds hold the world points, not the camera-space offsets.
    EXPECT_EQ(s.bounds.GetMin(), Vector3f(0, 0, 5));
    EXPECT_EQ(s.bounds.GetMax(), Vector3f(1, 0, 5));
}

TEST(LineStrip, WidthAndColourInterpolateAlongTheLine)
{
    LineStripParameters p;
    p.cameraMatrix = CameraAtOrigin();
    p.startColor = ColorRGBA32(255, 0, 0, 255);
    p.endColor = ColorRGBA32(0, 0, 255, 255);
    p.startWidth = 2.0f;
    p.endWidth = 4.0f;
    const Strip s = Build(p, {Vector3f(0, 0, 5), Vector3f(1, 0, 5), Vector3f(2, 0, 5)});
    ExpectVertex(s.vertices[0], 0, -1.0f, -5, 0, 1);
    // The middle point has t = 0.5: width 2 + 0.5 * (4 - 2) = 3, so 1.5 to each side.
    ExpectVertex(s.vertices[2], 1, -1.5f, -5, 0.5f, 1);
    ExpectVertex(s.vertices[3], 1, 1.5f, -5, 0.5f, 0);
    // The last point reuses the direction of the last pair.
    ExpectVertex(s.vertices[4], 2, -2.0f, -5, 1, 1);
    ExpectVertex(s.vertices[5], 2, 2.0f, -5, 1, 0);
    EXPECT_EQ(ColorRGBA32::FromPacked(s.vertices[0].color), ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(ColorRGBA32::FromPacked(s.vertices[2].color), ColorRGBA32(128, 0, 128, 255));
    EXPECT_EQ(ColorRGBA32::FromPacked(s.vertices[5].color), ColorRGBA32(0, 0, 255, 255));
}

TEST(LineStrip, CoincidentNeighboursPinchWithoutNaN)
{
    LineStripParameters p;
    p.cameraMatrix = CameraAtOrigin();
    const Strip s = Build(p, {Vector3f(0, 0, 5), Vector3f(0, 0, 5), Vector3f(1, 0, 5)});
    // Point 0's direction is zero: both of its vertices sit on the point.
    ExpectVertex(s.vertices[0], 0, 0, -5, 0, 1);
    ExpectVertex(s.vertices[1], 0, 0, -5, 0, 0);
    // Point 1 looks ahead to (1, 0, 5), so it has a direction again and the full half width of
    // 0.5.
    ExpectVertex(s.vertices[2], 0, -0.5f, -5, 0.5f, 1);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(std::isfinite(s.vertices[i].position.x));
        EXPECT_TRUE(std::isfinite(s.vertices[i].position.y));
    }
}

TEST(LineStrip, NonFinitePointsNeverReachTheBounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    LineStripParameters p;
    // A point with one bad component is dropped whole: had the zeros of the first or third point
    // counted, the smallest z would be 0 instead of 1.
    const Strip s = Build(p, {Vector3f(nan, 0, 0), Vector3f(1, 2, 3), Vector3f(0, inf, 0), Vector3f(-1, 0, 1)});
    EXPECT_EQ(s.bounds.GetMin(), Vector3f(-1, 0, 1));
    EXPECT_EQ(s.bounds.GetMax(), Vector3f(1, 2, 3));
}

TEST(LineStrip, EmptyAndSinglePointStrips)
{
    LineStripParameters p;
    p.cameraMatrix = CameraAtOrigin();
    const Strip empty = Build(p, {});
    EXPECT_TRUE(empty.bounds.IsEmpty());
    EXPECT_EQ(empty.vertices[0].color, 0xDEADBEEFu);
    // One point: t = 0, no direction, both vertices on it.
    const Strip one = Build(p, {Vector3f(1, 2, 3)});
    ExpectVertex(one.vertices[0], 1, 2, -3, 0, 1);
    ExpectVertex(one.vertices[1], 1, 2, -3, 0, 0);
    EXPECT_EQ(one.vertices[2].color, 0xDEADBEEFu);
    EXPECT_EQ(one.bounds.GetMin(), Vector3f(1, 2, 3));
}

// Five colours span four segments of 65536 positions: the bits from 16 up pick the entry, bits 8
// to 15 the fraction in 256ths towards the next one. Position (1 << 16) | (64 << 8) mixes entries
// 1 and 2 at 64/256: red 0 + 25 = 25, green 255 - 38.75 = 216.25, floored to 216.
const ColorRGBA32 kTable[5] = {
    ColorRGBA32(255, 0, 10, 255), ColorRGBA32(0, 255, 20, 0), ColorRGBA32(100, 100, 100, 100),
    ColorRGBA32(200, 0, 0, 255), ColorRGBA32(0, 200, 255, 0),
};

struct TableCase
{
    int position;
    ColorRGBA32 expected;
};

// Falling channels round down (the pair arithmetic floors): 255 -> 0 at f = 128 gives 127, not 128.
const TableCase kTableCases[] = {
    {0, ColorRGBA32(255, 0, 10, 255)},
    {65536, ColorRGBA32(0, 255, 20, 0)},
    {128 << 8, ColorRGBA32(127, 127, 15, 127)},
    {(1 << 16) | (64 << 8), ColorRGBA32(25, 216, 40, 25)},
    // t = 1: entries 3 and 4 with f = 255, the last colour to within 1/256.
    {262143, ColorRGBA32(0, 199, 254, 0)},
    // The fraction takes bits 8 to 15 only.
    {(2 << 16) | 0xFF, ColorRGBA32(100, 100, 100, 100)},
};

TEST(LineStrip, ColourTableBlendsPairsOfChannels)
{
    for (const TableCase& c : kTableCases)
    {
        SCOPED_TRACE(c.position);
        const ColorRGBA32 got = LerpColorTable(kTable, c.position);
        EXPECT_EQ(int(got.r), int(c.expected.r));
        EXPECT_EQ(int(got.g), int(c.expected.g));
        EXPECT_EQ(int(got.b), int(c.expected.b));
        EXPECT_EQ(int(got.a), int(c.expected.a));
    }
}

TEST(LineStrip, TableColoursAlongTheStrip)
{
    LineStripParameters p;
    p.colorTable = kTable;
    // With a table the start and end colours are not used.
    p.startColor = p.endColor = ColorRGBA32(1, 2, 3, 4);
    const Strip s = Build(p, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)});
    EXPECT_EQ(s.vertices[0].color, kTable[0].GetPacked());
    // t = 0.5 is position 131071: entries 1 and 2 at 255/256.
    EXPECT_EQ(s.vertices[2].color, LerpColorTable(kTable, 131071).GetPacked());
    // Red is 100 * 255 / 256 = 99.6, floored to 99; green is 255 - 154.4 = 100.6, floored to 100.
    EXPECT_EQ(ColorRGBA32::FromPacked(s.vertices[2].color), ColorRGBA32(99, 100, 99, 99));
    EXPECT_EQ(s.vertices[4].color, LerpColorTable(kTable, 262143).GetPacked());
}
} // namespace

#include "Runtime/Foundation/Geometry/FrustumGeometry.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Tests/Math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using mathtest::ExpectVectorNear;

TEST(FrustumCorners, IdentityGivesClipCubeInSignOrder)
{
    Vector3f corners[8];
    GetFrustumCorners(Matrix4x4f::Identity(), corners);
    const Vector3f expected[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], expected[i]) << i;
}

TEST(FrustumCorners, InverseProjectionGivesViewSpaceCorners)
{
    Matrix4x4f projection, inverse;
    projection.SetPerspective(90.0f, 2.0f, 1.0f, 10.0f);
    ASSERT_TRUE(InvertMatrix4x4Full(projection, inverse));
    Vector3f corners[8];
    GetFrustumCorners(inverse, corners);
    ExpectVectorNear(corners[0], Vector3f(-2, -1, -1), 1e-5f);
    ExpectVectorNear(corners[2], Vector3f(2, 1, -1), 1e-5f);
    ExpectVectorNear(corners[6], Vector3f(20, 10, -10), 1e-3f);

    // w = 0 for every corner: all zeros.
    Matrix4x4f degenerate = Matrix4x4f::Identity();
    degenerate.Get(3, 3) = 0.0f;
    GetFrustumCorners(degenerate, corners);
    for (const Vector3f& c : corners)
        EXPECT_EQ(c, Vector3f(0, 0, 0));
}

TEST(FrustumSlices, FullRangeReproducesCornersAndHalfSlice)
{
    Vector3f corners[8];
    GetFrustumCorners(Matrix4x4f::Identity(), corners);
    Vector3f slice[8];
    GetFrustumSliceCorners(corners, slice, 0.0f, 1.0f);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(slice[i], corners[i]);
    GetFrustumSliceCorners(corners, slice, 0.25f, 0.5f);
    EXPECT_EQ(slice[0], Vector3f(-1, -1, -0.5f));
    EXPECT_EQ(slice[6], Vector3f(1, 1, 0));
    // In place.
    GetFrustumSliceCorners(corners, corners, 0.5f, 1.0f);
    EXPECT_EQ(corners[0], Vector3f(-1, -1, 0));
    EXPECT_EQ(corners[4], Vector3f(-1, -1, 1));
}

TEST(FrustumSlices, BoundingSphereBranches)
{
    // A symmetric slice whose near corners lie inside the sphere around the far diagonal.
    Matrix4x4f projection, inverse;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    ASSERT_TRUE(InvertMatrix4x4Full(projection, inverse));
    Vector3f corners[8];
    GetFrustumCorners(inverse, corners);
    Vector3f center;
    float radius;
    CalculateFrustumSliceBoundingSphere(corners, center, radius);
    ExpectVectorNear(center, (corners[5] + corners[7]) * 0.5f, 1e-6f);
    ExpectVectorNear(center, Vector3f(0, 0, -10), 1e-3f);
    EXPECT_NEAR(radius, Magnitude(corners[5] - center), 1e-5f);

    // A long thin slice: neither end's sphere holds the other end, the circumsphere is used.
    Vector3f box[8];
    MinMaxBox(Vector3f(-1, -1, -10), Vector3f(1, 1, 10)).GetCorners(box);
    CalculateFrustumSliceBoundingSphere(box, center, radius);
    for (int i : {0, 3, 5, 7})
        EXPECT_NEAR(Magnitude(box[i] - center), radius, 1e-4f) << i;
}

TEST(FrustumSlices, CircumsphereOfFourPoints)
{
    const Vector3f points[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vector3f center;
    float radius = 0.0f;
    ASSERT_TRUE(CircumsphereOfFourPoints(points, center, radius));
    ExpectVectorNear(center, Vector3f(0, 0, 0), 1e-6f);
    EXPECT_NEAR(radius, 1.0f, 1e-6f);

    const Vector3f shifted[4] = {{4, 2, 3}, {2, 2, 3}, {3, 3, 3}, {3, 2, 4}};
    ASSERT_TRUE(CircumsphereOfFourPoints(shifted, center, radius));
    ExpectVectorNear(center, Vector3f(3, 2, 3), 1e-5f);
    EXPECT_NEAR(radius, 1.0f, 1e-5f);

    // Coplanar points: false, with a defined sphere that still covers them.
    const Vector3f flat[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
    EXPECT_FALSE(CircumsphereOfFourPoints(flat, center, radius));
    EXPECT_EQ(center, Vector3f(1, 1, 0));
    EXPECT_NEAR(radius, std::sqrt(2.0f), 1e-6f);
}

TEST(ClipPolygon, TriangleWithOneVertexBehindBecomesQuad)
{
    const Plane plane(0, 1, 0, 0);
    const Vector3f triangle[3] = {{0, 1, 0}, {2, 1, 0}, {1, -1, 0}};
    Vector3f out[8];
    uint8_t count = 0;
    Vector3f crossings[4];
    uint8_t crossingCount = 0;
    ASSERT_TRUE(ClipPolygonAgainstPlane(3, triangle, plane, count, out, 8, &crossingCount, crossings, 4));
    ASSERT_EQ(count, 4);
    // Starts with the end vertex of edge 0 and follows the input order.
    EXPECT_EQ(out[0], Vector3f(2, 1, 0));
    EXPECT_EQ(out[1], Vector3f(1.5f, 0, 0));
    EXPECT_EQ(out[2], Vector3f(0.5f, 0, 0));
    EXPECT_EQ(out[3], Vector3f(0, 1, 0));
    ASSERT_EQ(crossingCount, 2);
    EXPECT_EQ(crossings[0], Vector3f(1.5f, 0, 0));
    EXPECT_EQ(crossings[1], Vector3f(0.5f, 0, 0));
}

TEST(ClipPolygon, BehindDegenerateAndOnPlane)
{
    const Plane plane(0, 1, 0, 0);
    const Vector3f behind[3] = {{0, -1, 0}, {2, -1, 0}, {1, -3, 0}};
    Vector3f out[8];
    uint8_t count = 9;
    EXPECT_FALSE(ClipPolygonAgainstPlane(3, behind, plane, count, out, 8, nullptr, nullptr, 0));
    EXPECT_EQ(count, 0);

    const Vector3f segment[2] = {{0, -1, 0}, {0, 1, 0}};
    count = 9;
    uint8_t crossingCount = 0;
    Vector3f crossings[2];
    EXPECT_FALSE(ClipPolygonAgainstPlane(2, segment, plane, count, out, 8, &crossingCount, crossings, 2));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(crossingCount, 0);

    // Vertices on the plane count as inside.
    const Vector3f onPlane[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    EXPECT_TRUE(ClipPolygonAgainstPlane(3, onPlane, plane, count, out, 8, nullptr, nullptr, 0));
    EXPECT_EQ(count, 3);
}

TEST(ClipPolygon, OutputAndCrossingLimitsAreClampedAndReported)
{
    const Plane plane(0, 1, 0, 0);
    const Vector3f triangle[3] = {{0, 1, 0}, {2, 1, 0}, {1, -1, 0}};
    Vector3f out[4];
    out[3] = Vector3f(7, 7, 7);
    uint8_t count = 0;
    bool overflow = false;
    EXPECT_TRUE(ClipPolygonAgainstPlane(3, triangle, plane, count, out, 3, nullptr, nullptr, 0, &overflow));
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(out[3], Vector3f(7, 7, 7));

    Vector3f crossings[2];
    crossings[1] = Vector3f(7, 7, 7);
    uint8_t crossingCount = 0;
    overflow = false;
    ClipPolygonAgainstPlane(3, triangle, plane, count, out, 4, &crossingCount, crossings, 1, &overflow);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(crossingCount, 1);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(crossings[1], Vector3f(7, 7, 7));

    // A zig-zag polygon of 255 vertices crossing the plane at every edge would emit 383 vertices: the
    // byte count stops at 255.
    std::vector<Vector3f> zigzag(255);
    for (int i = 0; i < 255; ++i)
        zigzag[i] = Vector3f(float(i), (i % 2) ? -1.0f : 1.0f, 0);
    std::vector<Vector3f> big(600);
    overflow = false;
    ClipPolygonAgainstPlane(255, zigzag.data(), plane, count, big.data(), 600, nullptr, nullptr, 0,
                            &overflow);
    EXPECT_EQ(count, 255);
    EXPECT_TRUE(overflow);
}

// The six faces of a unit cube as quads.
struct CubeFaces
{
    Vector3f vertices[24];
    uint8_t counts[6];
};

CubeFaces MakeCube(const Vector3f& center, float half)
{
    Vector3f c[8];
    MinMaxBox(center - Vector3f(half, half, half), center + Vector3f(half, half, half)).GetCorners(c);
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                     {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    CubeFaces cube;
    for (int f = 0; f < 6; ++f)
    {
        cube.counts[f] = 4;
        for (int v = 0; v < 4; ++v)
            cube.vertices[f * 4 + v] = c[kFaces[f][v]];
    }
    return cube;
}

TEST(PolygonsScreenRect, ProjectsClippedFacesAndClampsXY)
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    const Plane nearPlane(0, 0, -1, -1); // in front of the camera: z <= -1

    // A small cube straight ahead.
    CubeFaces cube = MakeCube(Vector3f(0, 0, -10), 1.0f);
    MinMaxBox rect;
    EXPECT_TRUE(CalculatePolygonsScreenRect(cube.vertices, cube.counts, 6, nearPlane, projection, rect));
    EXPECT_NEAR(rect.m_Min.x, -1.0f / 9.0f, 1e-5f);
    EXPECT_NEAR(rect.m_Max.x, 1.0f / 9.0f, 1e-5f);
    EXPECT_NEAR(rect.m_Max.y, 1.0f / 9.0f, 1e-5f);

    // A cube around the camera: clipped at the near plane and clamped to [-1, 1] on x and y.
    cube = MakeCube(Vector3f(0, 0, 0), 5.0f);
    rect.Init();
    EXPECT_TRUE(CalculatePolygonsScreenRect(cube.vertices, cube.counts, 6, nearPlane, projection, rect));
    EXPECT_EQ(rect.m_Min.x, -1.0f);
    EXPECT_EQ(rect.m_Max.x, 1.0f);
    EXPECT_EQ(rect.m_Min.y, -1.0f);
    EXPECT_EQ(rect.m_Max.y, 1.0f);
    EXPECT_NEAR(rect.m_Min.z, -1.0f, 1e-5f);
}

TEST(PolygonsScreenRect, InputsOverTheLimitsAreClampedAndReported)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-100, 100, -100, 100, -100, 100);
    const Plane keepAll(0, 0, 1, 1000);

    // 70 triangles, each further right; the first 60 lie behind the plane and clip away. Only the first
    // 64 polygons are taken.
    std::vector<Vector3f> vertices;
    std::vector<uint8_t> counts;
    for (int i = 0; i < 70; ++i)
    {
        const float z = i < 60 ? -2000.0f : 0.0f;
        vertices.push_back(Vector3f(float(i), 0, z));
        vertices.push_back(Vector3f(float(i), 1, z));
        vertices.push_back(Vector3f(float(i) + 0.5f, 1, z));
        counts.push_back(3);
    }
    MinMaxBox rect;
    EXPECT_FALSE(CalculatePolygonsScreenRect(vertices.data(), counts.data(), 70, keepAll, ortho, rect));
    EXPECT_FLOAT_EQ(rect.m_Max.x, 63.5f / 100.0f);

    rect.Init();
    EXPECT_TRUE(CalculatePolygonsScreenRect(vertices.data(), counts.data(), 64, keepAll, ortho, rect));

    // 40 quads: 160 clipped vertices do not fit in 128; the first 128 (32 quads) are used.
    vertices.clear();
    counts.clear();
    for (int i = 0; i < 40; ++i)
    {
        for (int v = 0; v < 4; ++v)
            vertices.push_back(
                Vector3f(float(i) + (v == 1 || v == 2 ? 0.5f : 0.0f), v >= 2 ? 1.0f : 0.0f, 0));
        counts.push_back(4);
    }
    rect.Init();
    EXPECT_FALSE(CalculatePolygonsScreenRect(vertices.data(), counts.data(), 40, keepAll, ortho, rect));
    EXPECT_FLOAT_EQ(rect.m_Max.x, 31.5f / 100.0f);
}

TEST(ShadowFocusPoints, FrustumOutsideBoxGivesNothing)
{
    Vector3f corners[8];
    MinMaxBox(Vector3f(10, 10, 10), Vector3f(11, 11, 11)).GetCorners(corners);
    const MinMaxBox box(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    std::vector<Vector3f> points(1, Vector3f(5, 5, 5));
    EXPECT_TRUE(CalculateShadowFocusPoints(corners, Vector3f(0, -1, 0), box, points));
    ASSERT_EQ(points.size(), 1u); // appended, never cleared
}

TEST(ShadowFocusPoints, FrustumInsideBoxGives48Points)
{
    Vector3f corners[8];
    MinMaxBox(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)).GetCorners(corners);
    const MinMaxBox box(Vector3f(-10, -10, -10), Vector3f(10, 10, 10));
    std::vector<Vector3f> points;
    EXPECT_TRUE(CalculateShadowFocusPoints(corners, Vector3f(0, -1, 0), box, points));
    ASSERT_EQ(points.size(), 48u);
    // Each face vertex is followed by its extrusion to the top of the box (towards the light).
    for (size_t i = 0; i < 48; i += 2)
    {
        EXPECT_EQ(points[i + 1].x, points[i].x);
        EXPECT_EQ(points[i + 1].z, points[i].z);
        EXPECT_EQ(points[i + 1].y, 10.0f);
    }
    // Every clipping pass starts a polygon at the end of its first edge: after six passes face
    // (0, 1, 2, 3) starts at corner 2.
    EXPECT_EQ(points[0], corners[2]);
    EXPECT_EQ(points[2], corners[3]);
    EXPECT_EQ(points[4], corners[0]);
}

TEST(ShadowFocusPoints, ParallelLightAndPartialOverlap)
{
    // Light along x: parallel to the y and z slabs. Vertices inside those slabs are extruded along x.
    Vector3f corners[8];
    MinMaxBox(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)).GetCorners(corners);
    const MinMaxBox box(Vector3f(-5, -5, -5), Vector3f(5, 5, 5));
    Vector3f out[kShadowFocusMaxPoints];
    int count = 0;
    EXPECT_TRUE(
        CalculateShadowFocusPoints(corners, Vector3f(1, 0, 0), box, out, kShadowFocusMaxPoints, count));
    ASSERT_EQ(count, 48);
    EXPECT_EQ(out[1], Vector3f(-5, out[0].y, out[0].z));

    // Half the frustum sticks out of the box's top: clipped at y = 0 with a cap polygon of crossings.
    MinMaxBox(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)).GetCorners(corners);
    const MinMaxBox lower(Vector3f(-5, -5, -5), Vector3f(5, 0, 5));
    EXPECT_TRUE(
        CalculateShadowFocusPoints(corners, Vector3f(0, -1, 0), lower, out, kShadowFocusMaxPoints, count));
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_LE(out[i].y, 0.0f);
        EXPECT_GE(out[i].y, -1.0f);
    }

    // A light parallel to a slab that the vertices lie outside of drops their extrusions only.
    const MinMaxBox thin(Vector3f(-5, -5, -0.5f), Vector3f(5, 5, 5));
    EXPECT_TRUE(
        CalculateShadowFocusPoints(corners, Vector3f(1, 0, 0), thin, out, kShadowFocusMaxPoints, count));
    for (int i = 0; i < count; ++i)
        EXPECT_GE(out[i].z, -0.5f);
}

TEST(ShadowFocusPoints, SmallOutputIsClampedAndReported)
{
    Vector3f corners[8];
    MinMaxBox(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)).GetCorners(corners);
    const MinMaxBox box(Vector3f(-10, -10, -10), Vector3f(10, 10, 10));
    Vector3f out[11];
    out[10] = Vector3f(7, 7, 7);
    int count = 0;
    EXPECT_FALSE(CalculateShadowFocusPoints(corners, Vector3f(0, -1, 0), box, out, 10, count));
    EXPECT_EQ(count, 10);
    EXPECT_EQ(out[10], Vector3f(7, 7, 7));
}

TEST(SpotLightPyramid, ApexAndBaseQuad)
{
    Matrix4x4f m;
    m.SetPositionAndBasis(Vector3f(1, 2, 3), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    Vector3f p[5];
    GetSpotLightPyramid(m, p, 10.0f, 2.0f);
    EXPECT_EQ(p[0], Vector3f(1, 2, 3));
    EXPECT_EQ(p[1], Vector3f(-4, -3, 13));
    EXPECT_EQ(p[2], Vector3f(6, -3, 13));
    EXPECT_EQ(p[3], Vector3f(6, 7, 13));
    EXPECT_EQ(p[4], Vector3f(-4, 7, 13));
}
} // namespace

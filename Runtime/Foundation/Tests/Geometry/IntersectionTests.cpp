/*
 * Checks the geometry helpers against hand-computed results: corner order, growing and
 * transforming boxes, overlap tests, distances to planes, and ray hits. Boxes come in two forms,
 * AABB as centre plus half-size and MinMaxBox as two corners, so the same three numbers mean
 * different things to each constructor. Exact comparisons are used where the inputs give exactly
 * representable floats, and tolerances where rotations bring in rounding. Many cases sit right on
 * a boundary, because whether touching counts differs from one function to the next.
 */
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Tests/Math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

using mathtest::ExpectVectorNear;

// Bit 0 of the corner index picks the max side in x, bit 1 in y and bit 2 in z. Index 3 is binary
// 011, so x and y are at max and z at min: (10+1, 20+2, 30-3) = (11, 22, 27).
TEST(AABB, CornerOrderByBits)
{
    const AABB box(Vector3f(10, 20, 30), Vector3f(1, 2, 3));
    Vector3f c[8];
    box.GetCorners(c);
    EXPECT_EQ(c[0], Vector3f(9, 18, 27));
    EXPECT_EQ(c[1], Vector3f(11, 18, 27));
    EXPECT_EQ(c[2], Vector3f(9, 22, 27));
    EXPECT_EQ(c[3], Vector3f(11, 22, 27));
    EXPECT_EQ(c[4], Vector3f(9, 18, 33));
    EXPECT_EQ(c[7], Vector3f(11, 22, 33));
}

// Corners run around the rectangle of each z face, so index 2 is (max, max) and index 3 is (min,
// max). AABB::GetCorners has those two the other way round, so indices can't be carried from one
// box type to the other.
TEST(MinMaxBox, CornerOrderOfFrustum)
{
    const MinMaxBox box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    Vector3f c[8];
    box.GetCorners(c);
    const Vector3f expected[8] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0},
                                  {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], expected[i]) << i;
}

TEST(AABB, EncapsulateAndContains)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The box spans -1..1 on each axis. The point pushes max x to 3 and min z to -2 and leaves the
    // other faces alone, so the centre moves to ((-1+3)/2, 0, (-2+1)/2) = (1, 0, -0.5).
    box.Encapsulate(Vector3f(3, 0, -2));
    EXPECT_EQ(box.GetMin(), Vector3f(-1, -1, -2));
    EXPECT_EQ(box.GetMax(), Vector3f(3, 1, 1));
    EXPECT_EQ(box.GetCenter(), Vector3f(1, 0, -0.5f));

    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(unit.Contains(Vector3f(1, 0, 0)));    // on a face
    EXPECT_TRUE(unit.Contains(Vector3f(-1, -1, -1))); // on a corner
    EXPECT_FALSE(unit.Contains(Vector3f(1.0001f, 0, 0)));
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(1, 0, 0), unit), 0.0f);
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(0.5f, 0.5f, 0), unit), 0.0f);
    // The point is 2 past the face in x and 2 past it in y, giving 4 + 4 = 8. The result is
    // squared, so compare it with a squared radius.
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(3, -3, 0), unit), 8.0f);
}

TEST(MinMaxBox, EncapsulateEmptyAndInvertedBoxes)
{
    const MinMaxBox empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(MinMaxBox::Encapsulate(empty, empty).IsEmpty());

    const MinMaxBox valid(Vector3f(-1, -2, -3), Vector3f(1, 2, 3));
    // An empty box is the neutral element on either side of the merge, so the valid box must come
    // back unchanged.
    MinMaxBox r = MinMaxBox::Encapsulate(empty, valid);
    EXPECT_EQ(r.m_Min, valid.m_Min);
    EXPECT_EQ(r.m_Max, valid.m_Max);
    r = MinMaxBox::Encapsulate(valid, empty);
    EXPECT_EQ(r.m_Min, valid.m_Min);

    // b's min above its max: both corners are merged.
    const MinMaxBox inverted(Vector3f(5, 5, 5), Vector3f(4, 4, 4));
    // An inverted box with finite corners isn't empty, so it takes part in the merge. Its m_Min of
    // 5 exceeds both its own m_Max of 4 and the valid box's max, and so becomes the new max.
    r = MinMaxBox::Encapsulate(valid, inverted);
    EXPECT_EQ(r.m_Min, Vector3f(-1, -2, -3));
    EXPECT_EQ(r.m_Max, Vector3f(5, 5, 5));

    // Empty means all three min components +inf, or all three max components -inf.
    EXPECT_FALSE(MinMaxBox(Vector3f(kInfinity, 0, kInfinity), Vector3f(1, 1, 1)).IsEmpty());
    EXPECT_TRUE(MinMaxBox(Vector3f(0, 0, 0), Vector3f(-kInfinity, -kInfinity, -kInfinity)).IsEmpty());

    MinMaxBox grown;
    // The first point added to an empty box becomes both corners. The box then has zero extent yet
    // no longer counts as empty.
    grown.Encapsulate(Vector3f(1, 2, 3));
    EXPECT_FALSE(grown.IsEmpty());
    EXPECT_EQ(grown.GetExtent(), Vector3f(0, 0, 0));
}

TEST(AABBTransforms, RotationOf45DegreesAboutY)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // A quaternion holds the sine and cosine of half the angle, hence pi/8 for a turn of 45
    // degrees.
    const float s = std::sin(3.14159265f / 8.0f), c = std::cos(3.14159265f / 8.0f);
    const Quaternionf q(0, s, 0, c);
    Matrix4x4f m;
    m.SetTR(Vector3f(5, 0, 0), q);

    AABB out;
    TransformAABBByMatrix(unit, m, out);
    // A unit square turned by 45 degrees reaches cos 45 + sin 45 = sqrt(2) along x and z, while y,
    // the rotation axis, keeps its extent of 1.
    ExpectVectorNear(out.m_Extent, Vector3f(std::sqrt(2.0f), 1, std::sqrt(2.0f)), 1e-6f);
    // The source box is centred on the origin, so rotation leaves the centre at zero and only the
    // translation shows. That is why an exact comparison works here.
    EXPECT_EQ(out.m_Center, Vector3f(5, 0, 0));

    TransformAABBByPositionRotation(unit, Vector3f(5, 0, 0), q, out);
    ExpectVectorNear(out.m_Extent, Vector3f(std::sqrt(2.0f), 1, std::sqrt(2.0f)), 1e-6f);

    TransformAABBByCorners(unit, m, out);
    ExpectVectorNear(out.m_Extent, Vector3f(std::sqrt(2.0f), 1, std::sqrt(2.0f)), 1e-6f);
    ExpectVectorNear(out.m_Center, Vector3f(5, 0, 0), 1e-6f);
}

TEST(AABBTransforms, InPlaceAndInverse)
{
    const Quaternionf q = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
    const Vector3f position(1, -2, 3);
    const AABB original(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));

    AABB expected, box = original;
    TransformAABBByPositionRotation(original, position, q, expected);
    // Input and output are the same object. Writing the centre or extent before the input has been
    // fully read would make this differ from the separate-output result above.
    TransformAABBByPositionRotation(box, position, q, box);
    EXPECT_EQ(box.m_Center, expected.m_Center);
    EXPECT_EQ(box.m_Extent, expected.m_Extent);

    // The inverse carries the centre back exactly (up to rounding); extents only grow.
    AABB back;
    InverseTransformAABB(expected, position, q, back);
    ExpectVectorNear(back.m_Center, original.m_Center, 1e-5f);
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(back.m_Extent[i], original.m_Extent[i] - 1e-5f);

    Matrix4x4f m;
    // The uneven scale makes the matrix more than a rotation. Both routes must still agree, since
    // the furthest corner along an axis lies at the sum of the absolute scaled contributions.
    m.SetTRS(position, q, Vector3f(1, 2, 1));
    AABB byMatrix, byCorners;
    TransformAABBByMatrix(original, m, byMatrix);
    TransformAABBByCorners(original, m, byCorners);
    ExpectVectorNear(byMatrix.m_Center, byCorners.m_Center, 1e-5f);
    ExpectVectorNear(byMatrix.m_Extent, byCorners.m_Extent, 1e-5f);
}

TEST(Overlap, StrictAndInclusiveBoxes)
{
    const AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const AABB touching(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    const AABB overlapping(Vector3f(1.5f, 0.5f, 0), Vector3f(1, 1, 1));
    const AABB apart(Vector3f(2.5f, 0, 0), Vector3f(1, 1, 1));
    // Both boxes share the face x = 1, one spanning -1..1 and the other 1..3. The strict test
    // rejects shared faces and the inclusive one accepts them.
    EXPECT_FALSE(IntersectAABBAABB(a, touching));
    EXPECT_TRUE(IntersectAABBAABBInclusive(a, touching));
    EXPECT_TRUE(IntersectAABBAABB(a, overlapping));
    EXPECT_FALSE(IntersectAABBAABBInclusive(a, apart));

    EXPECT_FALSE(IntersectAABBSphere(a, Vector3f(3, 0, 0), 2.0f)); // touches only
    EXPECT_TRUE(IntersectAABBSphere(a, Vector3f(3, 0, 0), 2.001f));
    // A centre inside the box is at distance 0, so even a tiny radius overlaps.
    EXPECT_TRUE(IntersectAABBSphere(a, Vector3f(0, 0, 0), 0.1f));
}

TEST(Overlap, PlanesFrustumAndMask)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const Plane keepsBox(1, 0, 0, 0);    // x >= 0: the box straddles it
    const Plane rejects(1, 0, 0, -1.5f); // x >= 1.5
    const Plane touches(1, 0, 0, -1.0f); // x >= 1: n.c + d + r = 0, not below 0
    const Plane planes[3] = {keepsBox, rejects, touches};

    EXPECT_TRUE(IntersectAABBPlanes(box, planes, 1));
    // The last argument is a count, so 2 brings in the rejecting plane: n.c + d + r = 0 - 1.5 + 1
    // = -0.5, which is below 0.
    EXPECT_FALSE(IntersectAABBPlanes(box, planes, 2));
    // With no planes to fail, the box is accepted. A negative count behaves like zero.
    EXPECT_TRUE(IntersectAABBPlanes(box, planes, 0));
    EXPECT_TRUE(IntersectAABBPlanes(box, planes, -4));
    EXPECT_TRUE(IntersectAABBPlanes(box, &touches, 1));

    // Here the last argument is a bit mask, not a count: bit i selects plane i. 0x5 skips plane 1,
    // the one that would reject the box.
    EXPECT_TRUE(IntersectAABBPlanesMasked(box, planes, 0x5));  // planes 0 and 2
    EXPECT_FALSE(IntersectAABBPlanesMasked(box, planes, 0x2)); // plane 1
    EXPECT_TRUE(IntersectAABBPlanesMasked(box, planes, 0));

    Plane frustum[32];
    for (Plane& p : frustum)
        p = keepsBox;
    EXPECT_TRUE(IntersectAABBFrustum(box, frustum));
    // No count is passed to the frustum test, so a rejecting sixth plane shows that index 5 is
    // really consulted.
    frustum[5] = rejects;
    EXPECT_FALSE(IntersectAABBFrustum(box, frustum));
    frustum[5] = keepsBox;
    // The top bit of the mask ends the walk after plane 31.
    EXPECT_TRUE(IntersectAABBPlanesMasked(box, frustum, 0x80000001u));
    frustum[31] = rejects;
    EXPECT_FALSE(IntersectAABBPlanesMasked(box, frustum, 0x80000000u));
}

TEST(DistanceOutsidePlanes, NearestOfTheViolatedPlanes)
{
    // The third plane is z >= -100, which none of these points violate, so it must not affect the
    // result.
    const Plane planes[3] = {Plane(1, 0, 0, 0), Plane(0, 1, 0, 0), Plane(0, 0, 1, 100)};
    // 5 outside the first plane, 1 outside the second.
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(-5, -1, 0), planes, 3), 1.0f);
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(1, 1, 1), planes, 3), 0.0f);
    // No planes means nothing is violated, so the distance is 0 even for a point that fails the
    // planes in the array.
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(-5, -1, 0), planes, 0), 0.0f);
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(-5, 2, 0), planes, 3), 5.0f);
}

TEST(Rays, RayPlaneAndSegmentPlane)
{
    const Plane ground(0, 1, 0, 0);
    float t = -1.0f;
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(0, -2, 0)), ground, t));
    // The parameter counts multiples of the unnormalised direction: a height of 4 at 2 per unit
    // gives t = 2, not the distance 4.
    EXPECT_EQ(t, 2.0f);
    // Parallel (|n.d| < 1e-6): false and t untouched.
    t = -1.0f;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(1, 5e-7f, 0)), ground, t));
    EXPECT_EQ(t, -1.0f);
    // Hit parameter exactly 0: false.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, -1, 0)), ground, t));
    EXPECT_EQ(t, 0.0f);
    // Behind the origin: t written, result false.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(0, 1, 0)), ground, t));
    // Callers can't take a changed t as a sign of a hit; only the return value tells.
    EXPECT_EQ(t, -4.0f);

    Vector3f p;
    // Height falls from 1 to -3, so the crossing is a quarter of the way along, where z = 4 * 0.25
    // = 1.
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(0, -3, 4), ground, p));
    EXPECT_EQ(p, Vector3f(0, 0, 1));
    // The line would meet the plane at t = 1 / 0.5 = 2, beyond the end of the segment.
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(0, 0.5f, 0), ground, p));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(5, 1, 0), ground, p));
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(0, 0, 0), ground, p)); // t = 1
}

TEST(Rays, RayBox)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    float entry = 0, exit = 0;
    ASSERT_TRUE(IntersectRayAABB(Ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0)), box, entry, exit));
    // The near face x = -1 is 4 from the origin at -5 and the far face x = 1 is 6 away. The
    // direction is zero in y and z, so those axes can only admit or reject the ray by its origin.
    EXPECT_EQ(entry, 4.0f);
    EXPECT_EQ(exit, 6.0f);

    // Origin inside: negative entry, positive exit.
    ASSERT_TRUE(IntersectRayAABB(Ray(Vector3f(0.5f, 0, 0), Vector3f(1, 0, 0)), box, entry, exit));
    EXPECT_EQ(entry, -1.5f);
    EXPECT_EQ(exit, 0.5f);

    // Pointing away from a box behind it.
    entry = exit = 42.0f;
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(5, 0, 0), Vector3f(1, 0, 0)), box, entry, exit));
    // A miss leaves the caller's entry value untouched.
    EXPECT_EQ(entry, 42.0f);
    // Passing beside it.
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(-5, 2, 0), Vector3f(1, 0, 0)), box, entry));
    // Diagonal, parameters in units of the direction.
    ASSERT_TRUE(IntersectRayAABB(Ray(Vector3f(-3, -3, 0), Vector3f(2, 2, 0)), box, entry));
    // Going from -3 to the face at -1 with a step of 2 takes t = 1 on both axes.
    EXPECT_EQ(entry, 1.0f);
}

TEST(Rays, RayTriangle)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    float t = -1.0f;
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(0, 0, -1)), a, b, c, t));
    EXPECT_EQ(t, 2.0f);
    // From behind (two-sided).
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.25f, 0.25f, -3), Vector3f(0, 0, 1)), a, b, c, t));
    EXPECT_EQ(t, 3.0f);
    // On the hypotenuse: u + w = 1 counts.
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.5f, 0.5f, 1), Vector3f(0, 0, -1)), a, b, c));
    // Here u + w = 0.6 + 0.6 = 1.2, past the hypotenuse.
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.6f, 0.6f, 1), Vector3f(0, 0, -1)), a, b, c));
    // Triangle behind the origin.
    t = -1.0f;
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(0, 0, 1)), a, b, c, t));
    // Unlike IntersectRayPlane, a hit behind the origin doesn't write t.
    EXPECT_EQ(t, -1.0f);
    // Parallel to the triangle's plane.
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(1, 0, 0)), a, b, c));

    EXPECT_EQ(TriangleArea(a, b, c), 0.5f);
    // The area is half the length of the edges' cross product: 4 * 3 / 2 = 6.
    EXPECT_EQ(TriangleArea(a, Vector3f(4, 0, 0), Vector3f(0, 0, 3)), 6.0f);
}
} // namespace

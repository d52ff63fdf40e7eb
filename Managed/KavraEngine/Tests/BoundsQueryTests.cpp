#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Managed/KavraEngine/Math/Bounds.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Tests/MathTestSupport.h"
#include "Runtime/Foundation/Geometry/Intersection.h"

// The using-declarations of the managed types stay in this file: code after it may mean others by these names.
namespace boundsquerytest
{
namespace
{
using kavraengine::Bounds;
using kavraengine::Mathf;
using kavraengine::Vector3;
using mathtest::Bits;

AABB ToEngine(const Bounds& b)
{
    return AABB(Vector3f(b.m_Center.x, b.m_Center.y, b.m_Center.z),
                Vector3f(b.m_Extents.x, b.m_Extents.y, b.m_Extents.z));
}

Vector3f ToEngine(const Vector3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

using BoundsQueries = mathtest::ManagedMathTest;

TEST_F(BoundsQueries, ContainsAndDistanceMatchTheEngineBox)
{
    const Bounds box = Bounds::Make({1.0f, 2.0f, 3.0f}, {2.0f, 4.0f, 6.0f});
    const Vector3 points[] = {{1.0f, 2.0f, 3.0f},   {2.0f, 2.0f, 3.0f},  {2.0f, 4.0f, 6.0f},
                              {2.001f, 2.0f, 3.0f}, {-5.0f, 9.0f, 3.0f}, {0.0f, 0.0f, 0.0f},
                              {1.0f, -0.5f, 7.0f}};
    for (const Vector3& p : points)
    {
        const AABB engineBox = ToEngine(box);
        EXPECT_EQ(box.ContainsPoint(p), engineBox.Contains(ToEngine(p))) << p.x << " " << p.y << " " << p.z;
        EXPECT_EQ(Bits(box.SqrDistance(p)), Bits(SqrDistancePointAABB(ToEngine(p), engineBox)));
    }
    // Faces are inside; just past one is not, and the distance is the square of the gap.
    EXPECT_TRUE(box.ContainsPoint({2.0f, 4.0f, 6.0f}));
    EXPECT_FALSE(box.ContainsPoint({2.0f, 4.0f, 6.5f}));
    EXPECT_EQ(box.SqrDistance({1.0f, 2.0f, 8.0f}), 4.0f);
    EXPECT_EQ(box.SqrDistance({1.5f, 2.5f, 3.5f}), 0.0f);
    EXPECT_EQ(Bounds::Internal_SqrDistance(box, {4.0f, 2.0f, 3.0f}), 4.0f);
}

TEST_F(BoundsQueries, IntersectRayWritesTheEntryDistance)
{
    const Bounds box = Bounds::Make({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    struct Case
    {
        Vector3 origin;
        Vector3 direction;
        bool hit;
        float distance;
    };
    const Case cases[] = {
        {{-5.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, true, 4.0f},   // from outside
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true, -1.0f},   // from inside: negative
        {{-5.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, false, 7.0f}, // pointing away: distance untouched
        {{-5.0f, 3.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false, 7.0f},  // parallel slab missed
    };
    for (const Case& c : cases)
    {
        const kavraengine::Ray ray = kavraengine::Ray::Make(c.origin, c.direction);
        float distance = 7.0f;
        EXPECT_EQ(box.IntersectRay(ray, distance), c.hit) << c.origin.x << " " << c.origin.y;
        EXPECT_EQ(distance, c.distance) << c.origin.x << " " << c.origin.y;
        EXPECT_EQ(box.IntersectRay(ray), c.hit);
        float engineEntry = 7.0f;
        const ::Ray engineRay(ToEngine(ray.m_Origin), ToEngine(ray.m_Direction));
        EXPECT_EQ(IntersectRayAABB(engineRay, ToEngine(box), engineEntry), c.hit);
        EXPECT_EQ(Bits(engineEntry), Bits(distance));
    }
}

// The bindings' own cases are tested with the internal calls; here only that the members reach them.
TEST_F(BoundsQueries, MathfMembersReachTheirInternalCalls)
{
    EXPECT_EQ(Mathf::NextPowerOfTwo(1025), 2048);
    EXPECT_EQ(Mathf::NextPowerOfTwo((1 << 30) + 1), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Bits(Mathf::GammaToLinearSpace(0.04045f)), Bits(0.04045f / 12.92f));
}
} // namespace
} // namespace boundsquerytest

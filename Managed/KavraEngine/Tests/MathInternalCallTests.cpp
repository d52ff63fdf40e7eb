// The box, gamma and power-of-two internal calls through their slots, against the engine's kernels.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Math/Bounds.h"
#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Tests/ManagedMathTestSupport.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Geometry/Ray.h"

namespace mathtest
{
namespace
{
namespace icall = kavraengine::icall;
using kavraengine::Bounds;
using kavraengine::Vector3;

// The bindings read a managed Bounds as the engine's AABB and a managed Ray as origin then direction.
static_assert(sizeof(Bounds) == sizeof(AABB) && offsetof(Bounds, m_Center) == offsetof(AABB, m_Center) &&
              offsetof(Bounds, m_Extents) == offsetof(AABB, m_Extent));
// With equal sizes and offsets, a pointer to a managed Ray can be read as the engine's ray without
// conversion, which the IntersectRay call below depends on.
static_assert(sizeof(kavraengine::Ray) == sizeof(::Ray) &&
              offsetof(kavraengine::Ray, m_Origin) == offsetof(::Ray, origin) &&
              offsetof(kavraengine::Ray, m_Direction) == offsetof(::Ray, direction));

class MathInternalCallTest : public ManagedMathTest
{
};

// Each query runs twice on the same input, once through the internal-call slot with pointers to
// managed values and once on the engine type directly, and the two answers must agree.
TEST_F(MathInternalCallTest, BoxQueriesGiveTheKernelsResults)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Centre and half sizes: the box spans 0.5 to 1.5 in x, 1 to 3 in y and 1 to 5 in z.
    Bounds box{{1, 2, 3}, {0.5f, 1, 2}};
    const AABB engineBox(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));
    // The centre, the maximum corner, a point just past the x face, a far point, the minimum
    // corner, then NaN and infinite coordinates.
    Vector3 points[] = {{1, 2, 3},    {1.5f, 3, 5}, {1.5001f, 2, 3}, {-4, 7, -1},
                        {0.5f, 1, 1}, {nan, 2, 3},  {inf, 0, 0}};
    for (Vector3& p : points)
    {
        EXPECT_EQ(icall::BoolResult(icall::Get_Bounds_INTERNAL_CALL_Internal_Contains()(&box, &p)),
                  engineBox.Contains(Engine(p)));
        // Bit patterns are compared because a NaN distance would not equal itself under a float
        // comparison.
        EXPECT_EQ(Bits(icall::Get_Bounds_INTERNAL_CALL_Internal_SqrDistance()(&box, &p)),
                  Bits(SqrDistancePointAABB(Engine(p), engineBox)));
    }
    // Faces are inside.
    EXPECT_TRUE(icall::BoolResult(icall::Get_Bounds_INTERNAL_CALL_Internal_Contains()(&box, &points[1])));
    // For (-4, 7, -1) the gaps to the box are 0.5 + 4 = 4.5, 7 - 3 = 4 and 1 + 1 = 2, whose
    // squares are the three terms.
    EXPECT_EQ(icall::Get_Bounds_INTERNAL_CALL_Internal_SqrDistance()(&box, &points[3]),
              20.25f + 16.0f + 4.0f);

    struct RayCase
    {
        Vector3 origin, direction;
    };
    // In order: a hit from outside, an origin inside, a box behind the ray, a diagonal, a parallel
    // ray outside the y range, and a direction that is not unit length.
    RayCase rays[] = {
        {{1, 2, -10}, {0, 0, 1}},  {{1, 2, 3}, {0, 0, 1}}, {{1, 2, -10}, {0, 0, -1}},
        {{5, 5, 5}, {-1, -1, -1}}, {{1, 9, 3}, {0, 0, 1}}, {{0, 0, 0}, {0.1f, 0.2f, 0.3f}},
    };
    for (const RayCase& r : rays)
    {
        kavraengine::Ray ray{r.origin, r.direction};
        // Both sides start from the same marker, so the comparison after the call also covers what
        // a miss leaves in the distance.
        float distance = -123.0f;
        const bool hit =
            icall::BoolResult(icall::Get_Bounds_INTERNAL_CALL_Internal_IntersectRay()(&ray, &box, &distance));
        float expected = -123.0f;
        EXPECT_EQ(hit, IntersectRayAABB(::Ray(Engine(r.origin), Engine(r.direction)), engineBox, expected));
        EXPECT_EQ(Bits(distance), Bits(expected));
    }
    // Along +z the box begins at z = 1 and the origin is at z = 3, so the entry distance is 1 - 3
    // = -2 and the call still reports a hit.
    kavraengine::Ray inside{{1, 2, 3}, {0, 0, 1}};
    float distance = 0.0f;
    EXPECT_TRUE(
        icall::BoolResult(icall::Get_Bounds_INTERNAL_CALL_Internal_IntersectRay()(&inside, &box, &distance)));
    EXPECT_EQ(distance, -2.0f); // the entry lies behind an origin inside the box
}

TEST_F(MathInternalCallTest, GammaToLinearSpace)
{
    const auto gamma = icall::Get_Mathf_GammaToLinearSpace();
    struct Case
    {
        float value;
        float expected;
    };
    // The second case is the next float above the threshold and must already take the power part.
    // Negative input stays on the linear part, so -1 gives -1 / 12.92 rather than 0.
    const Case cases[] = {
        {0.04045f, 0.04045f / 12.92f}, // the threshold itself takes the linear part
        {std::nextafter(0.04045f, 1.0f), std::pow((std::nextafter(0.04045f, 1.0f) + 0.055f) / 1.055f, 2.4f)},
        {0.5f, std::pow((0.5f + 0.055f) / 1.055f, 2.4f)},
        {1.0f, 1.0f},
        {2.0f, std::pow(2.0f, 2.4f)}, // above 1: no offset, no clamp
        {-1.0f, -1.0f / 12.92f},
        {0.0f, 0.0f},
    };
    // Comparing bits demands the exact rounding of the expected expressions and tells 0.0 from
    // -0.0.
    for (const Case& c : cases)
        EXPECT_EQ(Bits(gamma(c.value)), Bits(c.expected)) << c.value;
    EXPECT_TRUE(std::isnan(gamma(std::numeric_limits<float>::quiet_NaN())));
}

TEST_F(MathInternalCallTest, NextPowerOfTwoWrapsAt32Bits)
{
    const auto next = icall::Get_Mathf_NextPowerOfTwo();
    const int32_t min = std::numeric_limits<int32_t>::min();
    const int32_t max = std::numeric_limits<int32_t>::max();
    struct Case
    {
        int32_t value;
        int32_t expected;
    };
    // The results fit reading the input as unsigned and wrapping at 2^32. (1 << 30) + 1 rounds up
    // to 2^31, which is min as a signed value; -1 reads as 2^32 - 1, whose next power 2^32 wraps
    // to 0; min reads as 2^31, already a power, and stays.
    const Case cases[] = {
        {0, 0},
        {1, 1},
        {2, 2},
        {3, 4},
        {5, 8},
        {64, 64},
        {1024, 1024},
        {1025, 2048},
        {1 << 30, 1 << 30},
        {(1 << 30) + 1, min},
        {max, min},
        {-1, 0},
        {-5, 0},
        {min + 1, 0},
        {min, min},
    };
    for (const Case& c : cases)
        EXPECT_EQ(next(c.value), c.expected) << c.value;
}
} // namespace
} // namespace mathtest

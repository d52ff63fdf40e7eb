#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Managed/KavraEngine/Math/Bounds.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Math/Plane.h"
#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Tests/MathTestSupport.h"

// The using-declarations of the managed types stay in this file: code after it may mean others by these names.
namespace rectboundsplanetest
{
namespace
{
using kavraengine::Bounds;
using kavraengine::Color;
using kavraengine::Color32;
using kavraengine::Plane;
using kavraengine::Ray;
using kavraengine::Rect;
using kavraengine::Vector2;
using kavraengine::Vector3;
using mathtest::Bits;
using mathtest::kNaN;

void ExpectVector(const Vector3& v, float x, float y, float z)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

TEST(ManagedRect, ContainmentIsHalfOpen)
{
    const Rect r{0.0f, 0.0f, 10.0f, 10.0f};
    struct Case
    {
        Vector2 p;
        bool inside;
    };
    const Case cases[] = {{{0.0f, 0.0f}, true},   {{10.0f, 5.0f}, false},  {{5.0f, 10.0f}, false},
                          {{9.99f, 9.99f}, true}, {{-0.01f, 5.0f}, false}, {{5.0f, kNaN}, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(r.ContainsPoint(c.p), c.inside) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(r.ContainsPoint(Vector3{c.p.x, c.p.y, 1e9f}), c.inside) << "z is ignored";
    }
    // A negative width holds nothing.
    EXPECT_FALSE((Rect{0.0f, 0.0f, -10.0f, 10.0f}.ContainsPoint(Vector2{-5.0f, 5.0f})));
}

TEST(ManagedRect, EdgeSettersKeepTheFarEdge)
{
    Rect r{0.0f, 0.0f, 10.0f, 10.0f};
    r.SetMinX(2.0f);
    EXPECT_TRUE(Rect::EqualsExact(r, {2.0f, 0.0f, 8.0f, 10.0f}));
    r.SetMaxX(4.0f);
    EXPECT_TRUE(Rect::EqualsExact(r, {2.0f, 0.0f, 2.0f, 10.0f}));
    r.SetMinY(-5.0f);
    EXPECT_TRUE(Rect::EqualsExact(r, {2.0f, -5.0f, 2.0f, 15.0f}));
    r.SetMaxY(0.0f);
    EXPECT_TRUE(Rect::EqualsExact(r, {2.0f, -5.0f, 2.0f, 5.0f}));
    EXPECT_EQ(r.GetMaxX(), 4.0f);
    EXPECT_EQ(r.GetMaxY(), 0.0f);
    r.SetCenter({0.0f, 0.0f});
    EXPECT_TRUE(Rect::EqualsExact(r, {-1.0f, -2.5f, 2.0f, 5.0f}));
    EXPECT_EQ(r.GetCenter().x, 0.0f);
    EXPECT_EQ(r.GetSize().y, 5.0f);
    EXPECT_EQ(r.GetPosition().y, -2.5f);
}

TEST(ManagedRect, PlainComparisonAndHash)
{
    const Rect withNaN{kNaN, 0.0f, 1.0f, 1.0f};
    EXPECT_FALSE(Rect::EqualsExact(withNaN, withNaN));
    EXPECT_TRUE(Rect::NotEqualsExact(withNaN, withNaN));
    EXPECT_TRUE(Rect::EqualsExact({0.0f, 1.0f, 2.0f, 3.0f}, {-0.0f, 1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(Rect::NotEqualsExact({0.0f, 1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 2.0f, 4.0f}));
    // Worked by hand in the order x, width, y, height.
    EXPECT_EQ(static_cast<uint32_t>((Rect{1.0f, 2.0f, 3.0f, 4.0f}.GetHashCode())), 0x0EC00000u);
}

TEST(ManagedBounds, CornersSizesAndGrowth)
{
    Bounds b = Bounds::Make({1.0f, 2.0f, 3.0f}, {2.0f, 4.0f, 6.0f});
    ExpectVector(b.GetExtents(), 1.0f, 2.0f, 3.0f);
    ExpectVector(b.GetMin(), 0.0f, 0.0f, 0.0f);
    ExpectVector(b.GetMax(), 2.0f, 4.0f, 6.0f);
    ExpectVector(b.GetSize(), 2.0f, 4.0f, 6.0f);
    b.SetMin({-2.0f, 0.0f, 0.0f});
    ExpectVector(b.GetCenter(), 0.0f, 2.0f, 3.0f);
    b.SetMax({2.0f, 2.0f, 2.0f});
    ExpectVector(b.GetExtents(), 2.0f, 1.0f, 1.0f);
    b.SetSize({8.0f, 8.0f, 8.0f});
    ExpectVector(b.GetExtents(), 4.0f, 4.0f, 4.0f);
    b.GrowByAmount(2.0f);
    ExpectVector(b.GetExtents(), 5.0f, 5.0f, 5.0f);
    b.GrowByVector({2.0f, 0.0f, -2.0f});
    ExpectVector(b.GetExtents(), 6.0f, 5.0f, 4.0f);

    Bounds zero = Bounds::Make({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    zero.GrowToPoint({2.0f, -4.0f, 0.0f});
    ExpectVector(zero.GetCenter(), 1.0f, -2.0f, 0.0f);
    ExpectVector(zero.GetExtents(), 1.0f, 2.0f, 0.0f);
    zero.GrowToBounds(Bounds::Make({10.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}));
    ExpectVector(zero.GetMin(), 0.0f, -4.0f, -1.0f);
    ExpectVector(zero.GetMax(), 11.0f, 1.0f, 1.0f);
}

TEST(ManagedBounds, OverlapIsClosed)
{
    const Bounds a = Bounds::Make({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    struct Case
    {
        Vector3 center;
        bool overlaps;
    };
    // Touching at a face, an edge or a corner counts; a gap on any one axis does not.
    const Case cases[] = {{{2.0f, 0.0f, 0.0f}, true},   {{2.0f, 2.0f, 0.0f}, true},
                          {{-2.0f, -2.0f, 2.0f}, true}, {{2.01f, 0.0f, 0.0f}, false},
                          {{0.0f, 0.0f, -2.5f}, false}, {{0.5f, 0.5f, 0.5f}, true}};
    for (const Case& c : cases)
    {
        const Bounds b = Bounds::Make(c.center, {2.0f, 2.0f, 2.0f});
        EXPECT_EQ(a.Overlaps(b), c.overlaps) << c.center.x << " " << c.center.y << " " << c.center.z;
        EXPECT_EQ(b.Overlaps(a), c.overlaps);
    }
}

TEST(ManagedBounds, ApproximateEqualityAndHash)
{
    const Bounds a = Bounds::Make({1.0f, 2.0f, 3.0f}, {2.0f, 2.0f, 2.0f});
    Bounds b = a;
    b.m_Extents.z += 1e-6f;
    EXPECT_TRUE(Bounds::ApproxEquals(a, b));
    b.m_Center.x += 1e-4f;
    EXPECT_TRUE(Bounds::ApproxNotEquals(a, b));
    const int32_t expected =
        kavraengine::math::CombineHash(a.m_Center.GetHashCode(), a.m_Extents.GetHashCode());
    EXPECT_EQ(a.GetHashCode(), expected);
    // Center (1, 2, 3) hashes to 0x2F900000, extents (1, 1, 1) to 0xCE600000, shifted left by 2 0x39800000.
    EXPECT_EQ(static_cast<uint32_t>(a.GetHashCode()), 0x16100000u);
}

TEST(ManagedRay, DirectionIsNormalised)
{
    const Ray r = Ray::Make({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, -4.0f});
    ExpectVector(r.GetDirection(), 0.0f, 0.0f, -1.0f);
    ExpectVector(r.PointAt(2.5f), 1.0f, 2.0f, 0.5f);
    ExpectVector(Ray::Make({0, 0, 0}, {1e-5f, 0.0f, 0.0f}).GetDirection(), 0.0f, 0.0f, 0.0f);
}

TEST(ManagedPlane, Constructors)
{
    // The unnormalised normal enters the distance.
    const Plane p = Plane::FromNormalAndPoint({0.0f, 2.0f, 0.0f}, {0.0f, 3.0f, 0.0f});
    ExpectVector(p.GetNormal(), 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(p.GetDistance(), -6.0f);
    const Plane q = Plane::FromNormalAndDistance({3.0f, 0.0f, 4.0f}, 7.0f);
    ExpectVector(q.GetNormal(), 0.6f, 0.0f, 0.8f);
    EXPECT_EQ(q.GetDistance(), 7.0f);
    // Through three points of z = 2, counter-clockwise seen from +z: normal +z, distance -2.
    const Plane r = Plane::FromPoints({0.0f, 0.0f, 2.0f}, {5.0f, 0.0f, 2.0f}, {0.0f, 3.0f, 2.0f});
    ExpectVector(r.GetNormal(), 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(r.GetDistance(), -2.0f);
    // Collinear points leave a zero normal.
    const Plane degenerate = Plane::FromPoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    ExpectVector(degenerate.GetNormal(), 0.0f, 0.0f, 0.0f);
}

TEST(ManagedPlane, IntersectRay)
{
    const Plane ground = Plane::FromNormalAndDistance({0.0f, 1.0f, 0.0f}, 0.0f);
    struct Case
    {
        Vector3 origin;
        Vector3 direction;
        bool hit;
        float enter;
    };
    const Case cases[] = {
        {{0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, true, 5.0f},  // straight down
        {{0.0f, 5.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, false, -5.0f}, // plane behind the origin
        {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false, 0.0f},  // lying in the plane
        {{0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, false, 0.0f}, // starting on it: enter 0 is not a hit
    };
    for (const Case& c : cases)
    {
        float enter = 123.0f;
        EXPECT_EQ(ground.IntersectRay(Ray::Make(c.origin, c.direction), enter), c.hit);
        EXPECT_EQ(enter, c.enter);
    }
    // A tiny but not denormal-small slope is no longer parallel.
    float enter = 0.0f;
    const Ray grazing{{0.0f, 1.0f, 0.0f}, {1.0f, -1e-30f, 0.0f}};
    EXPECT_TRUE(ground.IntersectRay(grazing, enter));
    EXPECT_EQ(enter, 1e30f);
}

TEST(ManagedColor, NamedColoursAndArithmetic)
{
    const Color yellow = Color::Yellow();
    EXPECT_EQ(Bits(yellow.g), 0x3F6BEBECu);
    EXPECT_EQ(Bits(yellow.b), 0x3C808081u);
    EXPECT_EQ(yellow.g, 235.0f / 255.0f);
    EXPECT_EQ(Color::Grey().r, 0.5f);
    EXPECT_EQ(Color::Gray().a, 1.0f);
    EXPECT_EQ(Color::Magenta().b, 1.0f);
    EXPECT_EQ(Color::Make(0.1f, 0.2f, 0.3f).a, 1.0f);
    const Color half = Color::MultiplyByScalar(Color::White(), 0.5f);
    EXPECT_EQ(half.a, 0.5f);
    EXPECT_EQ(Color::ScalarMultiply(2.0f, half).r, 1.0f);
    EXPECT_EQ(Color::Multiply(Color::Red(), half).r, 0.5f);
    EXPECT_EQ(Color::Subtract(Color::White(), Color::Blue()).b, 0.0f);
    const Color lerped = Color::Lerp(Color::Black(), Color::White(), 2.0f);
    EXPECT_EQ(lerped.g, 1.0f);
    EXPECT_EQ(Color::ToVector4(yellow).y, yellow.g);
    EXPECT_FALSE(Color::ApproxNotEquals(Color::Red(), Color::Make(1.0f, 0.0f, 0.0f, 1.0f + 1e-6f)));
    EXPECT_TRUE(Color::ApproxNotEquals(Color::Red(), Color::Make(1.0f, 0.0f, 0.0f, 1.0f - 1e-4f)));
    EXPECT_EQ(Color::Red().GetHashCode(), (kavraengine::Vector4{1.0f, 0.0f, 0.0f, 1.0f}.GetHashCode()));
}

TEST(ManagedColor32, ConversionsTruncateAndDivide)
{
    struct Case
    {
        float in;
        uint8_t out;
    };
    const Case cases[] = {
        {1.5f, 255}, {-0.2f, 0},   {0.5f, 127}, {0.999f, 254},
        {1.0f, 255}, {kNaN, 0},    {-kNaN, 0},  {std::numeric_limits<float>::infinity(), 255},
        {-0.0f, 0},  {0.0039f, 0}, {0.004f, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(Color32::FromColor(Color::Make(c.in, c.in, c.in, c.in)).r, c.out) << c.in;
    const Color32 mixed = Color32::FromColor(Color::Make(1.5f, -0.2f, 0.5f, 1.0f));
    EXPECT_EQ(mixed.r, 255);
    EXPECT_EQ(mixed.g, 0);
    EXPECT_EQ(mixed.b, 127);
    EXPECT_EQ(mixed.a, 255);
    // A division by 255, not a multiplication by its reciprocal: the two differ for 3.
    const Color back = Color32::ToColor({3, 255, 0, 128});
    ASSERT_NE(Bits(3.0f / 255.0f), Bits(3.0f * (1.0f / 255.0f)));
    EXPECT_EQ(Bits(back.r), Bits(3.0f / 255.0f));
    EXPECT_EQ(back.g, 1.0f);
    EXPECT_EQ(back.a, 128.0f / 255.0f);
}

TEST(ManagedColor32, LerpOverTheSignedDifference)
{
    const Color32 a{200, 10, 0, 255};
    const Color32 b{100, 20, 255, 255};
    const Color32 mid = Color32::Lerp(a, b, 0.5f);
    EXPECT_EQ(mid.r, 150);
    EXPECT_EQ(mid.g, 15);
    EXPECT_EQ(mid.b, 127); // 127.5 truncated
    EXPECT_EQ(mid.a, 255);
    // 200 + (-100) x 0.33 = 167.000003 truncates to 167.
    EXPECT_EQ(Color32::Lerp(a, b, 0.33f).r, 167);
    EXPECT_EQ(Color32::Lerp(a, b, -1.0f).r, 200);
    EXPECT_EQ(Color32::Lerp(a, b, 5.0f).r, 100);
}
} // namespace
} // namespace rectboundsplanetest

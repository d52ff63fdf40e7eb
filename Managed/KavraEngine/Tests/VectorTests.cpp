/*
 * Pins the managed vector math down to single-precision rounding: constants, sums, products and
 * hashes are compared by bit pattern or exact value wherever the order of operations shows in the
 * result. Inputs are chosen so that a different order, a fused multiply-add or a missing clamp
 * gives another answer. Some tests first assert that their inputs really tell the variants apart.
 * Decimal comparisons with a tolerance are kept for a few angles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Managed/KavraEngine/Tests/MathTestSupport.h"

// The using-declarations of the managed types stay in this file: code after it may mean others by these names.
namespace vectortest
{
namespace
{
using kavraengine::Vector2;
using kavraengine::Vector3;
using kavraengine::Vector4;
using mathtest::Bits;
using mathtest::FromBits;

TEST(ManagedVectors, ConstantsHaveTheirBitPatterns)
{
    // Comparing bits catches a constant that is off by a single unit in the last place, which a
    // tolerance would hide.
    EXPECT_EQ(Bits(kavraengine::math::kApproxEqualityLimit), 0x2EDBE6FEu);
    EXPECT_EQ(Bits(kavraengine::math::kNormalizeCutoff), 0x3727C5ACu);
    EXPECT_EQ(Bits(kavraengine::math::kRadiansToDegrees), 0x42652EE1u);
    EXPECT_EQ(Bits(kavraengine::math::kDegreesToRadians), 0x3C8EFA35u);
}

TEST(ManagedVectors, NormalisationCutOff)
{
    struct Case
    {
        float length;
        bool normalised;
    };
    // At most 1e-5 gives zero; the next float above it is normalised.
    const float cutOff = 1e-5f;
    // The limit itself belongs to the zero side, and nextafter supplies the smallest float beyond
    // it, so the pair fixes both the value and the direction of the comparison.
    const Case cases[] = {
        {0.0f, false}, {cutOff, false}, {std::nextafter(cutOff, 1.0f), true}, {2e-5f, true}, {3.0f, true}};
    for (const Case& c : cases)
    {
        // The length sits in a different component from form to form, so the static, the copying
        // and the in-place version are tested on y, x and z.
        const Vector3 v3 = Vector3::NormalizeVector({0.0f, c.length, 0.0f});
        const Vector2 v2 = Vector2{c.length, 0.0f}.GetNormalized();
        EXPECT_EQ(v3.y, c.normalised ? 1.0f : 0.0f) << c.length;
        EXPECT_EQ(v2.x, c.normalised ? 1.0f : 0.0f) << c.length;
        Vector3 inPlace{0.0f, 0.0f, c.length};
        inPlace.NormalizeInPlace();
        EXPECT_EQ(inPlace.z, c.normalised ? 1.0f : 0.0f) << c.length;
    }
    // The receiver of GetNormalized stays as it was.
    const Vector3 v{3.0f, 4.0f, 0.0f};
    const Vector3 n = v.GetNormalized();
    EXPECT_EQ(v.x, 3.0f);
    // The length of (3, 4, 0) is 5, so the components become 3/5 and 4/5.
    EXPECT_EQ(n.x, 0.6f);
    EXPECT_EQ(n.y, 0.8f);
}

TEST(ManagedVectors, SquaresAddZFirstOverXAndY)
{
    // x² + y² rounds 1 + 2^-24 down to 1 before z² is added; adding y² + z² first would give 1 + 2^-23.
    const float small = std::ldexp(1.0f, -12);
    const Vector3 v{1.0f, small, small};
    // Each small square is 2^-24, half the spacing of floats above 1. Added to 1 it is a tie that
    // rounds to the even neighbour, 1, and this happens for y² and again for z².
    EXPECT_EQ(Bits(Vector3::LengthSquared(v)), Bits(1.0f));
    EXPECT_EQ(Bits(v.GetLengthSquared()), Bits(1.0f));
    // The same sum leaves 1 + 2^-23 when z is the large component.
    const Vector3 w{small, small, 1.0f};
    // Here the two small squares meet first: 2^-24 + 2^-24 = 2^-23, which is large enough to
    // survive the addition to 1.
    EXPECT_EQ(Bits(Vector3::LengthSquared(w)), Bits(1.0f + std::ldexp(1.0f, -23)));
}

TEST(ManagedVectors, ProductsAreRoundedBeforeTheyAreSummed)
{
    // Each product (1 + 2^-12)² rounds to 1 + 2^-11; a fused multiply-add would keep 2^-24 of it.
    const float a = 1.0f + std::ldexp(1.0f, -12);
    EXPECT_EQ(Bits(Vector3::Dot({a, a, 0.0f}, {a, -a, 0.0f})), Bits(0.0f));
    EXPECT_EQ(Bits(Vector2::Dot({a, a}, {a, -a})), Bits(0.0f));
    EXPECT_EQ(Bits(Vector4::Dot({a, a, 0.0f, 0.0f}, {a, -a, 0.0f, 0.0f})), Bits(0.0f));
    // The x component is a·a - a·a, which cancels to exactly 0 only when both products are rounded
    // in the same way.
    const Vector3 cross = Vector3::Cross({0.0f, a, a}, {0.0f, a, a});
    EXPECT_EQ(Bits(cross.x), Bits(0.0f));

    // Lerp rounds (b - a) * t before adding a.
    const float from = 0.1f;
    const float to = 0.4f;
    const float t = 0.3f;
    // Storing the product in a volatile forces it to be rounded to float and keeps the compiler
    // from fusing it with the addition below.
    volatile float step = (to - from) * t;
    const float twoStep = from + step;
    ASSERT_NE(Bits(twoStep), Bits(std::fma(to - from, t, from))) << "the case must tell the two apart";
    EXPECT_EQ(Bits(Vector3::Lerp({from, 0, 0}, {to, 0, 0}, t).x), Bits(twoStep));
    EXPECT_EQ(Bits(Vector2::Lerp({from, 0}, {to, 0}, t).x), Bits(twoStep));
}

TEST(ManagedVectors, LerpClampsTheFactor)
{
    const Vector3 a{1.0f, 2.0f, 3.0f};
    const Vector3 b{5.0f, -2.0f, 7.0f};
    struct Case
    {
        float t;
        Vector3 expected;
    };
    // Factors outside 0 to 1 give the end points. For 0.25 the steps are 4, -4 and 4 times 0.25,
    // so (1, 2, 3) becomes (2, 1, 4), exact in binary.
    const Case cases[] = {{-3.0f, a}, {7.0f, b}, {0.25f, {2.0f, 1.0f, 4.0f}}, {0.0f, a}, {1.0f, b}};
    for (const Case& c : cases)
    {
        const Vector3 r = Vector3::Lerp(a, b, c.t);
        EXPECT_EQ(r.x, c.expected.x) << c.t;
        EXPECT_EQ(r.y, c.expected.y) << c.t;
        EXPECT_EQ(r.z, c.expected.z) << c.t;
    }
    // NaN is not below 0 and not below 1: the factor becomes 1.
    EXPECT_EQ(Vector3::Lerp(a, b, std::numeric_limits<float>::quiet_NaN()).x, 5.0f);
}

TEST(ManagedVectors, ApproximateEqualityThreshold)
{
    const float limit = FromBits(0x2EDBE6FE);
    // The largest difference along one axis whose square is still below the limit, and the next float.
    float below = std::sqrt(limit);
    // The rounded square root may land on either side of the boundary. The first loop walks down
    // until the square is below the limit, the second walks up while the next float still
    // qualifies, so the result is the largest one that passes.
    while (below * below >= limit)
        below = std::nextafter(below, 0.0f);
    while (std::nextafter(below, 1.0f) * std::nextafter(below, 1.0f) < limit)
        below = std::nextafter(below, 1.0f);
    const float atOrAbove = std::nextafter(below, 1.0f);
    struct Case
    {
        float difference;
        bool equal;
        bool notEqual;
    };
    // A NaN distance fails both comparisons.
    const Case cases[] = {{below, true, false},
                          {atOrAbove, false, true},
                          {std::sqrt(9.9e-11f), true, false},
                          {std::sqrt(1e-10f), false, true},
                          {0.0f, true, false},
                          {std::numeric_limits<float>::quiet_NaN(), false, false}};
    for (const Case& c : cases)
    {
        const float d = c.difference;
        // The difference is placed in a single component, so the squared distance is just d². The
        // component is z, x or w depending on the type.
        EXPECT_EQ(Vector3::ApproxEquals({0, 0, 0}, {0, 0, d}), c.equal) << d;
        EXPECT_EQ(Vector3::ApproxNotEquals({0, 0, 0}, {0, 0, d}), c.notEqual) << d;
        EXPECT_EQ(Vector2::ApproxEquals({0, 0}, {d, 0}), c.equal) << d;
        EXPECT_EQ(Vector2::ApproxNotEquals({0, 0}, {d, 0}), c.notEqual) << d;
        EXPECT_EQ(Vector4::ApproxEquals({0, 0, 0, 0}, {0, 0, 0, d}), c.equal) << d;
        EXPECT_EQ(Vector4::ApproxNotEquals({0, 0, 0, 0}, {0, 0, 0, d}), c.notEqual) << d;
    }
}

TEST(ManagedVectors, AnglesInDegrees)
{
    // A zero vector stays zero: acos(0) in degrees.
    EXPECT_EQ(Vector3::AngleDegrees({0, 0, 0}, {1, 2, 3}), std::acos(0.0f) * FromBits(0x42652EE1));
    // The zero vector gives a dot product of 0, and therefore 90 degrees whatever the other vector
    // is.
    EXPECT_FLOAT_EQ(Vector3::AngleDegrees({0, 0, 0}, {1, 2, 3}), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::AngleDegrees({1, 0, 0}, {0, 0, 5}), 90.0f);
    // The inputs need not have unit length: the result depends on direction alone.
    EXPECT_FLOAT_EQ(Vector3::AngleDegrees({1, 0, 0}, {-2, 0, 0}), 180.0f);
    EXPECT_FLOAT_EQ(Vector2::AngleDegrees({1, 0}, {1, 1}), 45.0f);
    // A unit vector whose dot product with itself rounds above 1 still gives 0.
    const Vector3 u = Vector3::NormalizeVector({0.3f, 0.4f, 0.5f});
    EXPECT_EQ(Vector3::AngleDegrees(u, u), 0.0f);
}

TEST(ManagedVectors, AngleClampsACosineThatRoundsPastOne)
{
    // These normalised vectors' dot products round past 1 in single precision: acos would give NaN.
    const Vector3 diagonal = Vector3::NormalizeVector({0.0f, 3.0f, 3.0f});
    const Vector2 slope = Vector2{2.0f, 3.0f}.GetNormalized();
    // Without these two conditions the test would pass even if the cosine were not clamped.
    ASSERT_GT(Vector3::Dot(diagonal, diagonal), 1.0f);
    ASSERT_GT(Vector2::Dot(slope, slope), 1.0f);

    EXPECT_EQ(Vector3::AngleDegrees({0.0f, 3.0f, 3.0f}, {0.0f, 3.0f, 3.0f}), 0.0f);
    EXPECT_EQ(Vector2::AngleDegrees({2.0f, 3.0f}, {2.0f, 3.0f}), 0.0f);
    // The opposite case reaches the lower end, where the cosine has to be held at -1 for acos to
    // return a number.
    const float opposite = Vector3::AngleDegrees({0.0f, 3.0f, 3.0f}, {0.0f, -3.0f, -3.0f});
    EXPECT_EQ(opposite, std::acos(-1.0f) * FromBits(0x42652EE1));
    EXPECT_FLOAT_EQ(opposite, 180.0f);
}

TEST(ManagedVectors, ArithmeticAndConstants)
{
    const Vector3 a{1.0f, -2.0f, 4.0f};
    const Vector3 b{0.5f, 3.0f, -1.0f};
    const Vector3 sum = Vector3::Add(a, b);
    const Vector3 cross = Vector3::Cross(a, b);
    const Vector3 min = Vector3::Min(a, b);
    const Vector3 max = Vector3::Max(a, b);
    // Division by zero follows floating-point rules and does not raise: 1/0 is infinite and 0/0 is
    // NaN, as checked further down.
    const Vector3 divided = Vector3::DivideByScalar(a, 0.0f);
    EXPECT_EQ(sum.x, 1.5f);
    EXPECT_EQ(Vector3::Subtract(a, b).y, -5.0f);
    EXPECT_EQ(Vector3::Negate(a).z, -4.0f);
    EXPECT_EQ(Vector3::ScalarMultiply(2.0f, a).y, -4.0f);
    EXPECT_EQ(Vector3::ComponentProduct(a, b).y, -6.0f);
    // The components work out to 2 - 12 = -10, 2 + 1 = 3 and 3 + 1 = 4; swapping the operands
    // would flip their signs.
    EXPECT_EQ(cross.x, -2.0f * -1.0f - 4.0f * 3.0f);
    EXPECT_EQ(cross.y, 4.0f * 0.5f - 1.0f * -1.0f);
    EXPECT_EQ(cross.z, 1.0f * 3.0f - -2.0f * 0.5f);
    EXPECT_EQ(min.x, 0.5f);
    EXPECT_EQ(min.y, -2.0f);
    EXPECT_EQ(max.z, 4.0f);
    // The differences are 3, 4 and 0, so the distance is 5.
    EXPECT_EQ(Vector3::Distance({1, 2, 3}, {4, 6, 3}), 5.0f);
    EXPECT_TRUE(std::isinf(divided.x));
    EXPECT_TRUE(std::isnan(Vector3::DivideByScalar({0, 0, 0}, 0.0f).x));
    Vector3 c = a;
    // Works on a copy, because the in-place form overwrites its receiver: z becomes 4 · -1 = -4.
    c.ComponentProductInPlace(b);
    EXPECT_EQ(c.z, -4.0f);
    EXPECT_EQ(Vector3::NegAxisY().y, -1.0f);
    EXPECT_EQ(Vector3::Make(1.0f, 2.0f).z, 0.0f);
    EXPECT_EQ(Vector2::AxisY().y, 1.0f);
    EXPECT_EQ(Vector2::ToVector3({1, 2}).z, 0.0f);
    EXPECT_EQ(Vector2::FromVector3({1, 2, 3}).y, 2.0f);
    const Vector4 fromV3 = Vector4::FromVector3({1, 2, 3});
    const Vector4 fromV2 = Vector4::FromVector2({1, 2});
    EXPECT_EQ(fromV3.w, 0.0f);
    EXPECT_EQ(fromV2.z, 0.0f);
    EXPECT_EQ(Vector4::LengthSquared({1, 2, 3, 4}), 30.0f);
    EXPECT_EQ(Vector4::DivideByScalar({2, 4, 6, 8}, 2.0f).w, 4.0f);
}

TEST(ManagedVectors, HashesFromBitPatterns)
{
    // Worked by hand: h0 ^ (h1 << 2) ^ (h2 >> 2) ^ (h3 >> 1), right shifts keeping the sign.
    EXPECT_EQ(static_cast<uint32_t>((Vector3{1.0f, 2.0f, 3.0f}.GetHashCode())), 0x2F900000u);
    // The negative z tests the sign: C0200000 shifted right by 2 becomes F0080000, where a shift
    // filling with zeros would give 30080000.
    EXPECT_EQ(static_cast<uint32_t>((Vector3{-1.0f, 0.5f, -2.5f}.GetHashCode())), 0xB3880000u);
    EXPECT_EQ(static_cast<uint32_t>((Vector2{1.0f, 2.0f}.GetHashCode())), 0x3F800000u);
    EXPECT_EQ(static_cast<uint32_t>((Vector4{1.0f, -2.0f, 3.0f, -4.0f}.GetHashCode())), 0xCFD00000u);
}

TEST(ManagedVectors, IndexAccessors)
{
    Vector4 v{1.0f, 2.0f, 3.0f, 4.0f};
    for (int32_t i = 0; i < 4; ++i)
    {
        // Each component gets its own value, 10 to 13, and is read back through the same index.
        v.SetComponentByIndex(i, static_cast<float>(10 + i));
        EXPECT_EQ(v.GetComponentByIndex(i), static_cast<float>(10 + i));
    }
    Vector3 w{};
    w.SetComponentByIndex(2, 5.0f);
    // Reading the named field ties index 2 to z, which a round trip through the index alone would
    // not show.
    EXPECT_EQ(w.z, 5.0f);
    Vector2 u{};
    u.SetComponentByIndex(1, 6.0f);
    EXPECT_EQ(u.GetComponentByIndex(1), 6.0f);
}
} // namespace
} // namespace vectortest

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Managed/KavraEngine/Tests/ManagedMathTestSupport.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"

namespace mathtest
{
namespace
{
using kavraengine::Quaternion;
using kavraengine::Vector3;

// The bindings read a managed Quaternion as the engine's quaternion and a Vector3 as its vector.
static_assert(sizeof(Quaternion) == sizeof(Quaternionf));
static_assert(offsetof(Quaternion, x) == offsetof(Quaternionf, x) &&
              offsetof(Quaternion, y) == offsetof(Quaternionf, y) &&
              offsetof(Quaternion, z) == offsetof(Quaternionf, z) &&
              offsetof(Quaternion, w) == offsetof(Quaternionf, w));
static_assert(sizeof(Vector3) == sizeof(Vector3f) && offsetof(Vector3, z) == offsetof(Vector3f, z));

class QuaternionTest : public ManagedMathTest
{
};

TEST_F(QuaternionTest, ProductKeepsItsGroupingAndIdentityIsExact)
{
    // Inputs where the foundation's grouping, or a fused multiply-add anywhere, changes every component.
    const Quaternion a{0x1.254p+0f, 0x1.407p+2f, -0x1.07ep+2f, -0x1.303p+2f};
    const Quaternion b{-0x1.a5p-2f, -0x1.fe2p+1f, -0x1.c02p+1f, 0x1.328p-1f};
    const Quaternion product = Quaternion::Multiply(a, b);
    EXPECT_EQ(Bits(product.x), 0xc1fa90f7u);
    EXPECT_EQ(Bits(product.y), 0x41dd28b2u);
    EXPECT_EQ(Bits(product.z), 0x413aa38cu);
    EXPECT_EQ(Bits(product.w), 0x404947d0u);
    const Quaternionf engineOrder = Engine(a) * Engine(b);
    EXPECT_NE(Bits(engineOrder.x), Bits(product.x));
    EXPECT_NE(Bits(engineOrder.w), Bits(product.w));
    const float fusedX = std::fma(-a.z, b.y, std::fma(a.y, b.z, std::fma(a.w, b.x, a.x * b.w)));
    const float fusedW = std::fma(-a.z, b.z, std::fma(-a.y, b.y, std::fma(-a.x, b.x, a.w * b.w)));
    EXPECT_NE(Bits(fusedX), Bits(product.x));
    EXPECT_NE(Bits(fusedW), Bits(product.w));

    EXPECT_TRUE(SameBits(Quaternion::Multiply(Quaternion::Identity(), a), a));
    EXPECT_TRUE(SameBits(Quaternion::Multiply(a, Quaternion::Identity()), a));
}

TEST_F(QuaternionTest, RotateVectorUsesTheQuaternionAsGiven)
{
    const Vector3 v{0x1.2e6p+1f, 0x1.18p+2f, -0x1.f7p-1f};
    EXPECT_TRUE(SameBits(Quaternion::RotateVector(Quaternion::Identity(), v), v));

    // Not unit length: no normalisation, and fused multiply-adds would change all three components.
    const Quaternion q{-0x1.38fp-1f, 0x1.62ep-2f, -0x1.02ep-2f, 0x1.04ap-2f};
    const Vector3 r = Quaternion::RotateVector(q, v);
    EXPECT_EQ(Bits(r.x), 0xbe8c7e4du);
    EXPECT_EQ(Bits(r.y), 0xbf642968u);
    EXPECT_EQ(Bits(r.z), 0xbfe9d7edu);

    // (0, 0, 1, 1) is a quarter turn about z scaled by its squared length 2: x goes to (-1, 2, 0), where
    // the unit quaternion would give (0, 1, 0).
    const Vector3 doubled = Quaternion::RotateVector({0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(doubled.x, -1.0f); // 1 - 2z^2 with z = 1
    EXPECT_EQ(doubled.y, 2.0f);  // 2wz
    EXPECT_EQ(doubled.z, 0.0f);
}

TEST_F(QuaternionTest, ApproxNotEqualsComparesTheDotProduct)
{
    const float limit = std::bit_cast<float>(0x3F7FFFEFu); // 0.99999899
    const float above = std::nextafter(limit, 2.0f);
    struct Case
    {
        Quaternion a, b;
        bool notEqual;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, {0, 0, 0, -1}, true}, // q and -q differ
        {{0, 0, 0, 1}, {0, 0, 0, 1}, false},
        {{0, 0, 0, 1}, {0, 0, 0, limit}, true}, // a dot of exactly 0.999999 is still "not equal"
        {{0, 0, 0, 1}, {0, 0, 0, above}, false},
        {{0.6f, 0, 0, 0.8f}, {0.6f, 0, 0, 0.8f}, false},
        {{0, 0, 0, 2}, {0, 0, 0, 0.5f}, false}, // not unit length: only the dot counts
        {{0, 0, 0, std::numeric_limits<float>::quiet_NaN()}, {0, 0, 0, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Quaternion::ApproxNotEquals(c.a, c.b), c.notEqual) << c.b.w;
    EXPECT_EQ(Quaternion::Dot({1, 2, 3, 4}, {5, 6, 7, 8}), 70.0f);
}

TEST_F(QuaternionTest, EqualityHashAndTextForms)
{
    const Quaternion q{1.0f, 2.0f, -3.0f, 4.0f};
    EXPECT_TRUE(q.Equals(vantor::Box(q)));
    EXPECT_FALSE(q.Equals(nullptr));
    EXPECT_FALSE(q.Equals(vantor::Box(kavraengine::Vector4{1.0f, 2.0f, -3.0f, 4.0f})));
    EXPECT_FALSE(q.Equals(vantor::Box(Quaternion{1.0f, 2.0f, -3.0f, 4.5f})));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Quaternion withNaN{nan, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(withNaN.Equals(vantor::Box(withNaN)));
    EXPECT_TRUE((Quaternion{-0.0f, 0, 0, 1}).Equals(vantor::Box(Quaternion{0.0f, 0, 0, 1})));

    // 0x3F800000 ^ (0x40000000 << 2, wrapped to 0) ^ (0xC0400000 >> 2, arithmetic) ^ (0x40800000 >> 1).
    EXPECT_EQ(static_cast<uint32_t>(q.GetHashCode()), 0xEFD00000u);
    EXPECT_EQ(static_cast<uint32_t>(Quaternion::Identity().GetHashCode()), 0x1FC00000u);

    EXPECT_EQ(Utf8(q.ToString()), Utf8(kavraengine::Vector4{1.0f, 2.0f, -3.0f, 4.0f}.ToString()));
    EXPECT_EQ(Utf8(q.ToString()), "(1.0, 2.0, -3.0, 4.0)");

    // Through the runtime: a boxed value dispatches to these members, forms arrays and unboxes.
    vantor::Object* boxed = vantor::Box(q);
    EXPECT_TRUE(vantor::ObjectEquals(boxed, vantor::Box(q)));
    EXPECT_FALSE(vantor::ObjectEquals(boxed, vantor::Box(Quaternion::Identity())));
    EXPECT_EQ(vantor::ObjectGetHashCode(boxed), q.GetHashCode());
    EXPECT_EQ(Utf8(vantor::ObjectToString(boxed)), "(1.0, 2.0, -3.0, 4.0)");
    vantor::ManagedArray* array = vantor::ArrayNew(vantor::ClassOf<Quaternion>(), 3);
    ASSERT_EQ(vantor::ArrayClassGetElementSize(array->klass), 16);
    reinterpret_cast<Quaternion*>(array->Data())[1] = q;
    EXPECT_TRUE(SameBits(reinterpret_cast<Quaternion*>(array->Data())[0], Quaternion{}));
    EXPECT_TRUE(SameBits(reinterpret_cast<Quaternion*>(array->Data())[1], q));
    EXPECT_TRUE(SameBits(vantor::UnboxAs<Quaternion>(boxed), q));
}

TEST_F(QuaternionTest, InternalCallsGiveTheEngineKernelsResults)
{
    const Vector3 directions[] = {{0, 0, 1}, {1, 2, 3}, {-0.3f, 0.1f, -5}, {0, -1, 0}, {2, 0, 0}, {0, 0, -1}};
    for (const Vector3& from : directions)
        for (const Vector3& to : directions)
        {
            EXPECT_TRUE(
                SameBits(Quaternion::FromToRotation(from, to), FromToRotation(Engine(from), Engine(to))));
            Quaternionf look;
            if (LookRotationToQuaternion(Engine(to), Vector3f(0, 1, 0), look))
            {
                EXPECT_TRUE(SameBits(Quaternion::LookRotation(to), look));
            }
        }

    const Quaternion rotations[] = {{0, 0, 0, 1},
                                    {0.1f, 0.7f, -0.2f, 0.6f},
                                    {1, 2, 3, 4},
                                    {0, 0.70710677f, 0, 0.70710677f},
                                    {0, 0, 1, 0}};
    for (const Quaternion& a : rotations)
    {
        EXPECT_TRUE(SameBits(Quaternion::Inverse(a), Conjugate(Engine(a))));
        for (const Quaternion& b : rotations)
            for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f})
                EXPECT_TRUE(SameBits(Quaternion::Slerp(a, b, t), Slerp(Engine(a), Engine(b), t)));
        // Normalised by the binding before the kernel.
        const Quaternionf q = Engine(a);
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        EXPECT_TRUE(SameBits(Quaternion::Internal_ToEulerRad(a), QuaternionToEuler(q / length)));
    }
    for (const Vector3& euler : directions)
        EXPECT_TRUE(SameBits(Quaternion::Internal_FromEulerRad(euler), EulerToQuaternion(Engine(euler))));

    // The axis is divided by its length; the angle is in degrees.
    for (float angle : {90.0f, -30.0f, 400.0f, 0.0f})
        for (const Vector3& axis : directions)
        {
            const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
            const float half = ((angle / 360.0f) * 2.0f) * 3.1415927f * 0.5f;
            const float s = std::sin(half) / length;
            EXPECT_TRUE(SameBits(Quaternion::AngleAxis(angle, axis),
                                 Quaternion{axis.x * s, axis.y * s, axis.z * s, std::cos(half)}));
        }
    const Quaternion turn = Quaternion::AngleAxis(90.0f, {0, 0, 2});
    EXPECT_EQ(turn.x, 0.0f);
    EXPECT_EQ(turn.z, std::sin(0.7853982f));
    EXPECT_EQ(turn.w, std::cos(0.7853982f));
}

TEST_F(QuaternionTest, DegenerateInputs)
{
    const Quaternion identity = Quaternion::Identity();
    // Axes of length 1e-6 or less give the identity; 2e-6 is long enough.
    EXPECT_TRUE(SameBits(Quaternion::AngleAxis(90.0f, {0, 0, 1e-7f}), identity));
    EXPECT_TRUE(SameBits(Quaternion::AngleAxis(90.0f, {0, 0, 0}), identity));
    EXPECT_EQ(Quaternion::AngleAxis(90.0f, {0, 0, 2e-6f}).w, std::cos(0.7853982f));
    EXPECT_TRUE(
        SameBits(Quaternion::AngleAxis(90.0f, {std::numeric_limits<float>::quiet_NaN(), 0, 0}), identity));
    EXPECT_TRUE(SameBits(Quaternion::FromToRotation({0, 0, 0}, {1, 0, 0}), identity));

    // t is clamped by the binding.
    const Quaternion a{0, 0, 0, 1};
    const Quaternion b{0, 0.70710677f, 0, 0.70710677f};
    EXPECT_TRUE(SameBits(Quaternion::Slerp(a, b, 1.5f), Quaternion::Slerp(a, b, 1.0f)));
    EXPECT_TRUE(SameBits(Quaternion::Slerp(a, b, -0.5f), Quaternion::Slerp(a, b, 0.0f)));

    const Quaternion inverse = Quaternion::Inverse({1, 2, 3, 4});
    EXPECT_TRUE(SameBits(inverse, Quaternion{-1, -2, -3, 4}));

    // A quaternion shorter than 1e-5 counts as the identity; a longer one is normalised first.
    const Vector3f identityAngles = QuaternionToEuler(Quaternionf::identity());
    EXPECT_TRUE(SameBits(Quaternion::Internal_ToEulerRad({0, 0, 0, 0}), identityAngles));
    EXPECT_TRUE(SameBits(Quaternion::Internal_ToEulerRad({0, 5e-6f, 0, 0}), identityAngles));
    EXPECT_TRUE(SameBits(Quaternion::Internal_ToEulerRad({0, 2e-5f, 0, 0}),
                         QuaternionToEuler(Quaternionf(0, 1, 0, 0))));
    const Vector3 halfTurn = Quaternion::Internal_ToEulerRad({0, 3, 0, 0});
    EXPECT_TRUE(SameBits(halfTurn, QuaternionToEuler(Quaternionf(0, 1, 0, 0))));
}

TEST_F(QuaternionTest, LookRotationFallsBackAndLogsAZeroDirection)
{
    // Forward parallel to up: the rotation taking +z to forward.
    ScopedLogCapture log;
    EXPECT_TRUE(SameBits(Quaternion::LookRotation({0, 1, 0}),
                         FromToRotationNormalized(Vector3f(0, 0, 1), Vector3f(0, 1, 0))));
    EXPECT_TRUE(SameBits(Quaternion::LookRotation({0, -3, 0}),
                         FromToRotationNormalized(Vector3f(0, 0, 1), Vector3f(0, -1, 0))));
    EXPECT_EQ(log.Count(), 0u);

    for (const Vector3& forward : {Vector3{0, 0, 0}, Vector3{0, 1e-6f, 0}, Vector3{1e-6f, 0, 0}})
    {
        log.Clear();
        EXPECT_TRUE(SameBits(Quaternion::LookRotation(forward), Quaternion::Identity()));
        ASSERT_EQ(log.Count(), 1u);
        const ScopedLogCapture::Entry entry = log.Entries()[0];
        EXPECT_EQ(entry.level, GetConsoleLevelForMode(kLogMessage));
        // The message line, then the source position with an empty file name.
        EXPECT_EQ(entry.text.substr(0, entry.text.find('\n')), "Look rotation viewing vector is zero");
        EXPECT_NE(entry.text.find("(Filename:  Line: "), std::string::npos) << entry.text;
    }
}

TEST_F(QuaternionTest, EulerDegreesGoThroughTheRadianCalls)
{
    const float toDegrees = std::bit_cast<float>(0x42652EE1u);
    const float toRadians = std::bit_cast<float>(0x3C8EFA35u);
    const Quaternion q{0.1f, 0.7f, -0.2f, 0.6f};
    const Vector3 radians = Quaternion::Internal_ToEulerRad(q);
    const Vector3 degrees = q.GetEulerDegrees();
    EXPECT_EQ(Bits(degrees.x), Bits(radians.x * toDegrees));
    EXPECT_EQ(Bits(degrees.y), Bits(radians.y * toDegrees));
    EXPECT_EQ(Bits(degrees.z), Bits(radians.z * toDegrees));

    const Quaternion built = Quaternion::FromEulerDegrees(30.0f, -45.0f, 370.0f);
    EXPECT_TRUE(SameBits(
        built, EulerToQuaternion(Vector3f(30.0f * toRadians, -45.0f * toRadians, 370.0f * toRadians))));
    EXPECT_TRUE(SameBits(Quaternion::FromEulerDegrees(Vector3{30.0f, -45.0f, 370.0f}), built));

    // Angles come back in about [0, 360).
    const Vector3 back = Quaternion::FromEulerDegrees(-10.0f, 20.0f, -30.0f).GetEulerDegrees();
    EXPECT_NEAR(back.x, 350.0f, 1e-3f);
    EXPECT_NEAR(back.y, 20.0f, 1e-3f);
    EXPECT_NEAR(back.z, 330.0f, 1e-3f);
}
} // namespace
} // namespace mathtest

/*
 * Checks quaternion products, conversions to and from matrices and Euler angles, interpolation,
 * and the helpers that build rotations from directions. Rotations are built by an independent
 * axis-angle helper and judged mostly by where they take known vectors, which fixes the handedness
 * and the order of products. Where a result may come back as q or -q, the comparison ignores the
 * sign. Degenerate input, such as zero, parallel or opposite vectors, is tested along with the
 * value it must fall back to.
 */
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Tests/Math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
constexpr float kPI = 3.14159265358979f;

using mathtest::ExpectSameRotation;
using mathtest::ExpectVectorNear;

// Reference constructor: the vector part is the unit axis times the sine of half the angle. A
// quarter turn about x gives (0.7071, 0, 0, 0.7071). The axis may have any length above zero.
Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    const Vector3f n = Normalize(axis);
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f));
}

// Four independent normal values have no preferred direction in four dimensions, so after scaling
// to unit length the rotations are spread evenly.
Quaternionf RandomRotation(std::mt19937& rng)
{
    std::normal_distribution<float> dist(0.0f, 1.0f);
    return Normalize(Quaternionf(dist(rng), dist(rng), dist(rng), dist(rng)));
}

TEST(Quaternionf, HamiltonProductAppliesRightOperandFirst)
{
    const Quaternionf rx = AxisAngle(Vector3f(1, 0, 0), kPI / 2);
    const Quaternionf ry = AxisAngle(Vector3f(0, 1, 0), kPI / 2);
    // ry * rx: first x (y axis -> z), then y (z -> x).
    ExpectVectorNear(RotateVectorByQuat(ry * rx, Vector3f(0, 1, 0)), Vector3f(1, 0, 0), 1e-6f);
    // In the other order the y turn comes first and leaves the y axis in place; the x turn then
    // takes it to z. The two results differ, so a swapped product cannot pass.
    ExpectVectorNear(RotateVectorByQuat(rx * ry, Vector3f(0, 1, 0)), Vector3f(0, 0, 1), 1e-6f);

    Matrix3x3f m;
    // The matrix form has to agree with the quaternion form on the order of the two turns.
    QuaternionToMatrix3x3(ry * rx, m);
    ExpectVectorNear(m.MultiplyVector3(Vector3f(0, 1, 0)), Vector3f(1, 0, 0), 1e-6f);
}

TEST(Quaternionf, MatrixElementsAndFourByFourForm)
{
    const Quaternionf q = AxisAngle(Vector3f(0, 0, 1), kPI / 2);
    Matrix4x4f m;
    // Filled beforehand so that the last row and column count as written only if the conversion
    // sets them.
    for (float& f : m.m_Data)
        f = 7.0f;
    QuaternionToMatrix4x4(q, m);
    // Columns are the rotated axes: x -> y.
    ExpectVectorNear(m.GetAxisX(), Vector3f(0, 1, 0), 1e-6f);
    ExpectVectorNear(m.GetAxisY(), Vector3f(-1, 0, 0), 1e-6f);
    EXPECT_EQ(m.Get(3, 0), 0.0f);
    EXPECT_EQ(m.Get(0, 3), 0.0f);
    EXPECT_EQ(m.Get(3, 3), 1.0f);
}

TEST(Quaternionf, RoundTripThroughMatrix)
{
    std::mt19937 rng(42);
    for (int i = 0; i < 1000; ++i)
    {
        const Quaternionf q = RandomRotation(rng);
        Matrix3x3f m;
        QuaternionToMatrix3x3(q, m);
        Quaternionf back;
        MatrixToQuaternion(m, back);
        // Checked separately because the dot product below could hide a wrong length behind a
        // small angle error.
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
        ExpectSameRotation(q, back, 1e-5f);
    }
}

TEST(Quaternionf, MatrixToQuaternionFallbackForHalfTurn)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(Quaternionf(1, 0, 0, 0), m); // pi about x, trace -1
    Quaternionf q;
    MatrixToQuaternion(m, q);
    // At a half turn w is 0, so the axis cannot be found by dividing by w. It has to come from the
    // diagonal, here (1, -1, -1), whose largest element belongs to x.
    EXPECT_EQ(q, Quaternionf(1, 0, 0, 0));

    QuaternionToMatrix3x3(Quaternionf(0, 0, 1, 0), m);
    MatrixToQuaternion(m, q);
    // Same situation with the diagonal (-1, -1, 1), so z must be picked.
    EXPECT_EQ(q, Quaternionf(0, 0, 1, 0));
}

TEST(EulerAngles, ZThenXThenY)
{
    // (0, pi/2, 0) takes x onto -z; (pi/2, 0, 0) takes y onto +z.
    ExpectVectorNear(RotateVectorByQuat(EulerToQuaternion(Vector3f(0, kPI / 2, 0)), Vector3f(1, 0, 0)),
                     Vector3f(0, 0, -1), 1e-6f);
    ExpectVectorNear(RotateVectorByQuat(EulerToQuaternion(Vector3f(kPI / 2, 0, 0)), Vector3f(0, 1, 0)),
                     Vector3f(0, 0, 1), 1e-6f);

    // Three different nonzero angles are needed here: with a single one set, any order of the axes
    // would give the same rotation.
    const Vector3f euler(0.3f, 0.5f, 0.7f);
    // The rightmost factor acts first, so this spells out z, then x, then y.
    const Quaternionf composed = AxisAngle(Vector3f(0, 1, 0), euler.y) *
                                 AxisAngle(Vector3f(1, 0, 0), euler.x) *
                                 AxisAngle(Vector3f(0, 0, 1), euler.z);
    ExpectSameRotation(EulerToQuaternion(euler), composed, 1e-6f);
}

TEST(EulerAngles, GimbalCasesReportFalse)
{
    Matrix3x3f m;
    Vector3f euler;

    QuaternionToMatrix3x3(EulerToQuaternion(Vector3f(kPI / 2, 0, 0)), m);
    // Element (1, 2) holds minus the sine of x, so a pitch of a quarter turn drives it to -1.
    EXPECT_LE(m.Get(1, 2), -0.999f);
    // False means the angles are not unique, yet euler is still filled in.
    EXPECT_FALSE(MatrixToEuler(m, euler));
    EXPECT_EQ(euler.x, 1.5707964f);
    EXPECT_NEAR(euler.y, 0.0f, 1e-4f);
    EXPECT_EQ(euler.z, 0.0f);
    ExpectVectorNear(QuaternionToEuler(EulerToQuaternion(Vector3f(kPI / 2, 0, 0))), Vector3f(kPI / 2, 0, 0),
                     1e-4f);

    // Looking straight down with a yaw: z folds into y.
    QuaternionToMatrix3x3(EulerToQuaternion(Vector3f(-kPI / 2, 0.4f, 0)), m);
    EXPECT_GE(m.Get(1, 2), 0.999f);
    EXPECT_FALSE(MatrixToEuler(m, euler));
    // This is 3 * pi / 2, the pitch of -pi / 2 moved into the range from 0 to 2 * pi.
    EXPECT_EQ(euler.x, 4.712389f);
    EXPECT_NEAR(euler.y, 0.4f, 1e-4f);
    EXPECT_EQ(euler.z, 0.0f);

    // The gimbal result still describes the same rotation.
    QuaternionToMatrix3x3(EulerToQuaternion(Vector3f(kPI / 2, 0.3f, 0.5f)), m);
    EXPECT_FALSE(MatrixToEuler(m, euler));
    Matrix3x3f back;
    QuaternionToMatrix3x3(EulerToQuaternion(euler), back);
    // Matrices are compared because the angles themselves change: at this pitch y and z turn about
    // the same line, so with z set to 0, y has to stand for 0.3 - 0.5 = -0.2, up to a full turn.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(back[i], m[i], 1e-3f);
}

TEST(EulerAngles, WrapRangesAndRoundTrip)
{
    EXPECT_EQ(QuaternionToEuler(Quaternionf(0, 0, 0, 1)), Vector3f(0, 0, 0));
    const Vector3f wrapped = QuaternionToEuler(AxisAngle(Vector3f(0, 1, 0), -0.5f));
    EXPECT_NEAR(wrapped.x, 0.0f, 1e-6f);
    // Negative angles come back with a full turn added: -0.5 becomes about 5.783.
    EXPECT_NEAR(wrapped.y, 2 * kPI - 0.5f, 1e-5f);
    EXPECT_NEAR(wrapped.z, 0.0f, 1e-6f);

    std::mt19937 rng(7);
    // Pitch stays inside a quarter turn, about 1.571. The sine of 1.4 is about 0.985, short of the
    // gimbal cases, and within this range the three angles are unique.
    std::uniform_real_distribution<float> pitch(-1.4f, 1.4f), angle(-3.0f, 3.0f);
    for (int i = 0; i < 500; ++i)
    {
        const Vector3f e(pitch(rng), angle(rng), angle(rng));
        const Vector3f back = QuaternionToEuler(EulerToQuaternion(e));
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_GE(back[k], -0.0001f);
            EXPECT_LE(back[k], 6.2830853f);
            // Input angles may be negative while results are wrapped, so the difference is taken
            // modulo a full turn: -0.5 against 5.783 gives about 0.
            const float diff = std::remainder(back[k] - e[k], 2 * kPI);
            EXPECT_NEAR(diff, 0.0f, 1e-3f) << i << " " << k;
        }
    }
}

TEST(Slerp, ShorterArcAndBlends)
{
    const Quaternionf a = AxisAngle(Vector3f(0, 1, 0), 0.3f);
    const Quaternionf negated(-a.x, -a.y, -a.z, -a.w);
    // The two inputs describe one rotation but have a dot product of -1. Unless the second is
    // negated first, the midpoint would be a zero quaternion; the result keeps the sign of the
    // first.
    const Quaternionf half = Slerp(a, negated, 0.5f);
    EXPECT_NEAR(half.x, a.x, 1e-6f);
    EXPECT_NEAR(half.y, a.y, 1e-6f);
    EXPECT_NEAR(half.w, a.w, 1e-6f);

    const Quaternionf id(0, 0, 0, 1);
    const Quaternionf quarter = AxisAngle(Vector3f(0, 0, 1), kPI / 2);
    // The dot product here is the cosine of 45 degrees, about 0.707, so this goes along the arc
    // and not through the linear blend tested below.
    ExpectSameRotation(Slerp(id, quarter, 0.5f), AxisAngle(Vector3f(0, 0, 1), kPI / 4), 1e-6f);
    EXPECT_NEAR(Magnitude(Slerp(id, quarter, 0.25f)), 1.0f, 1e-6f);

    // dot >= 0.95: normalised linear blend.
    const Quaternionf close = AxisAngle(Vector3f(0, 0, 1), 0.2f);
    // An angle of 0.2 gives a dot product of cos(0.1), about 0.995.
    const Quaternionf lerped = Slerp(id, close, 0.5f);
    const Quaternionf expected = Normalize(id + (close - id) * 0.5f);
    // Exact equality: the blend must use the same arithmetic as the expression above.
    EXPECT_EQ(lerped, expected);

    // The result is the full rotation angle, twice the angle between the two four-dimensional
    // vectors.
    EXPECT_NEAR(AngleBetweenQuaternions(id, quarter), kPI / 2, 1e-5f);
    // Must be exactly 0, though a dot product rounded just past 1 would make an arc cosine NaN.
    EXPECT_EQ(AngleBetweenQuaternions(a, a), 0.0f);
}

TEST(FromToRotation, GeneralOppositeAndDegenerate)
{
    // The lengths 1 and 3 differ on purpose; only the directions matter.
    const Quaternionf q = FromToRotation(Vector3f(1, 0, 0), Vector3f(0, 3, 0));
    ExpectVectorNear(RotateVectorByQuat(q, Vector3f(1, 0, 0)), Vector3f(0, 1, 0), 1e-6f);

    Matrix3x3f m;
    // Opposite directions have a zero cross product and no unique axis, so one must be chosen.
    FromToRotationMatrix(m, Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    ExpectVectorNear(m.MultiplyVector3(Vector3f(1, 0, 0)), Vector3f(-1, 0, 0), 1e-6f);
    // left = (0, 0, 0) fails the 1e-6 test and becomes (0, 0, 1); up = left x from = (0, 1, 0): a half
    // turn about y.
    ExpectVectorNear(m.MultiplyVector3(Vector3f(0, 1, 0)), Vector3f(0, 1, 0), 1e-6f);
    ExpectVectorNear(m.MultiplyVector3(Vector3f(0, 0, 1)), Vector3f(0, 0, -1), 1e-6f);
    const Quaternionf opposite = FromToRotation(Vector3f(2, 0, 0), Vector3f(-3, 0, 0));
    // The quaternion of a half turn may carry either sign, hence the absolute value.
    EXPECT_NEAR(std::fabs(opposite.y), 1.0f, 1e-6f);

    // A zero vector has no direction to turn, so the identity is returned.
    EXPECT_EQ(FromToRotation(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), Quaternionf(0, 0, 0, 1));
    // A length of 5e-6 is already treated as zero.
    EXPECT_EQ(FromToRotation(Vector3f(0, 1, 0), Vector3f(0, 0, 5e-6f)), Quaternionf(0, 0, 0, 1));

    // A plain array indexed by row, unlike the column-major matrix classes. Equal directions must
    // give the identity exactly.
    float rowMajor[3][3];
    BuildFromToRotation(Vector3f(0, 0, 1), Vector3f(0, 0, 1), rowMajor);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(rowMajor[i][j], i == j ? 1.0f : 0.0f);

    std::mt19937 rng(3);
    std::normal_distribution<float> dist(0.0f, 1.0f);
    for (int i = 0; i < 200; ++i)
    {
        // This variant is given unit vectors, so the test normalises both itself.
        const Vector3f from = Normalize(Vector3f(dist(rng), dist(rng), dist(rng)));
        const Vector3f to = Normalize(Vector3f(dist(rng), dist(rng), dist(rng)));
        ExpectVectorNear(RotateVectorByQuat(FromToRotationNormalized(from, to), from), to, 1e-4f);
    }
}

TEST(LookRotation, FrameAndFailures)
{
    Matrix3x3f m;
    // The view direction has length 2; the columns must still come out with unit length.
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(0, 0, 2), Vector3f(0, 1, 0), m));
    EXPECT_EQ(m.GetColumn(0), Vector3f(1, 0, 0));
    EXPECT_EQ(m.GetColumn(1), Vector3f(0, 1, 0));
    EXPECT_EQ(m.GetColumn(2), Vector3f(0, 0, 1));

    // Here up is perpendicular to the view but has length sqrt(2), so its column is scaled to
    // 0.7071 per component.
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(1, 0, 0), Vector3f(0, 1, 1), m));
    ExpectVectorNear(m.GetColumn(2), Vector3f(1, 0, 0), 1e-6f);
    ExpectVectorNear(m.GetColumn(1), Vector3f(0, 0.70710677f, 0.70710677f), 1e-6f);

    for (int i = 0; i < 9; ++i)
        m[i] = 7.0f;
    // A view parallel to up leaves no sideways direction. The call fails, but the matrix is
    // overwritten with the identity.
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 2, 0), Vector3f(0, 1, 0), m));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m.Get(r, c), r == c ? 1.0f : 0.0f);

    for (int i = 0; i < 9; ++i)
        m[i] = 7.0f;
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 0, 0), Vector3f(0, 1, 0), m));
    EXPECT_EQ(m.Get(0, 0), 1.0f);
    EXPECT_EQ(m.Get(0, 1), 0.0f);

    // Unlike the matrix form, the quaternion form leaves its output untouched on failure; the odd
    // values (1, 2, 3, 4) prove it.
    Quaternionf q(1, 2, 3, 4);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 1, 0), Vector3f(0, 1, 0), q));
    EXPECT_EQ(q, Quaternionf(1, 2, 3, 4));
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), q));
    // The rotation takes the z axis to the view direction.
    ExpectVectorNear(RotateVectorByQuat(q, Vector3f(0, 0, 1)), Vector3f(1, 0, 0), 1e-6f);
}

TEST(Matrix4x4f, TRSAndInverse)
{
    const Quaternionf q = AxisAngle(Vector3f(1, 2, 3), 0.8f);
    const Vector3f p(4, -5, 6), s(2, 3, 0.5f);
    Matrix4x4f trs, t, r, sc, expected;
    trs.SetTRS(p, q, s);
    t.SetTranslate(p);
    QuaternionToMatrix4x4(q, r);
    sc.SetScale(s);
    // Builds translation * rotation * scale, so the scale acts first on a point. Three different
    // scale factors make a wrong order visible.
    MultiplyMatrices4x4(t, r, expected);
    expected.MultiplyInPlace(sc);
    EXPECT_TRUE(MatricesAlmostEqual(trs, expected, 1e-5f));

    Matrix4x4f tr, inverse, product;
    tr.SetTR(p, q);
    // Takes the forward position and rotation and does the inverting itself; the caller must not
    // negate or conjugate them.
    inverse.SetTRInverse(p, q);
    MultiplyMatrices4x4(tr, inverse, product);
    EXPECT_TRUE(product.IsIdentity(1e-5f));
}

TEST(OrthonormalFrames, OrthonormalizeAndPerpendicular)
{
    Vector3f a(0, 0, 0), b(0, 3, 0);
    // A zero first vector is replaced by the x axis, and the second is then made perpendicular to
    // it.
    OrthonormalizeVectors(a, b);
    EXPECT_EQ(a, Vector3f(1, 0, 0));
    EXPECT_EQ(b, Vector3f(0, 1, 0));

    a = Vector3f(0, 0, 2);
    b = Vector3f(0, 0, -5);
    OrthonormalizeVectors(a, b);
    EXPECT_EQ(a, Vector3f(0, 0, 1));
    // The second vector is parallel to the first, so nothing is left once the shared part is
    // removed, and a perpendicular is supplied.
    EXPECT_EQ(b, AnyPerpendicularUnitVector(a));
    EXPECT_EQ(b, Vector3f(0, -1, 0));

    EXPECT_EQ(AnyPerpendicularUnitVector(Vector3f(1, 0, 0)), Vector3f(0, 1, 0));
    const Vector3f n = Normalize(Vector3f(1, 2, 3));
    EXPECT_NEAR(Dot(AnyPerpendicularUnitVector(n), n), 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(AnyPerpendicularUnitVector(n)), 1.0f, 1e-6f);
}

TEST(NormalizeByLargestComponent, Table)
{
    // For (3, 4, 0), dividing by the largest component gives (0.75, 1, 0) of length 1.25, and the
    // inverse length is 1 / (4 * 1.25) = 0.2. Vectors that are zero or as small as 5e-6 give (0,
    // 1, 0) and an inverse length of 0, which callers can use to recognise them.
    struct Case
    {
        Vector3f in;
        Vector3f out;
        float invLength;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 0.0f},
        {{3, 4, 0}, {0.6f, 0.8f, 0}, 0.2f},
        {{1e-6f, 2, 0}, {0, 1, 0}, 0.5f},
        {{0, 0, -4}, {0, 0, -1}, 0.25f},
        {{2, 2, 1}, {2.0f / 3, 2.0f / 3, 1.0f / 3}, 1.0f / 3},
        {{1e-6f, -1e-6f, 5e-6f}, {0, 1, 0}, 0.0f},
    };
    for (const Case& c : cases)
    {
        float inv = -1.0f;
        const Vector3f v = NormalizeByLargestComponent(c.in, inv);
        ExpectVectorNear(v, c.out, 1e-6f);
        EXPECT_NEAR(inv, c.invLength, 1e-7f);
    }
    // No overflow where the plain squared length would be infinite.
    float inv;
    // Squaring 4e30 would give 1.6e61, beyond the float limit of about 3.4e38. Scaled first, the
    // squares are 0.5625 and 1.
    const Vector3f big = NormalizeByLargestComponent(Vector3f(3e30f, 4e30f, 0), inv);
    ExpectVectorNear(big, Vector3f(0.6f, 0.8f, 0), 1e-6f);
}
} // namespace

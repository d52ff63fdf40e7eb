/*
 * Checks matrix building, products, projections, inverses, scale classification and array
 * transforms, either against elements worked out by hand or by multiplying a result back to the
 * identity. Get takes (row, column) while the flat index runs down the columns, so expected flat
 * arrays look transposed beside the row tables. Many outputs are first filled with 7, which makes
 * an element left unwritten show up. The random trials use fixed seeds, so a failing trial number
 * can be run again.
 */
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Lets a test write its matrix in reading order: going through Get places each value correctly
// whatever the storage order is.
Matrix4x4f FromRows(const float rows[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    return m;
}

// Gives an output no leftover zeros or ones that could pass for written elements.
Matrix4x4f Filled(float value)
{
    Matrix4x4f m;
    for (float& f : m.m_Data)
        f = value;
    return m;
}

Matrix4x4f ScaleMatrix(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

TEST(Matrix4x4f, StorageIsColumnMajor)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    // The flat index is row + 4 * column, so the translation in column 3 starts at 0 + 4 * 3 = 12.
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    EXPECT_EQ(m.Get(0, 3), 1.0f);
    EXPECT_EQ(m.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(2, 3, 4));
    // Vectors are directions: the translation that moved the point above must not reach them.
    EXPECT_EQ(m.MultiplyVector3(Vector3f(1, 1, 1)), Vector3f(1, 1, 1));
}

TEST(Matrix4x4f, ConstructorsOverwriteEveryElement)
{
    Matrix4x4f m = Filled(7.0f);
    m.SetScale(Vector3f(2, 3, 4));
    const float expected[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i]) << i;

    m = Filled(7.0f);
    m.SetBasisTransposed(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    // The three vectors become rows, so (1, 2, 3) is spread over indices 0, 4 and 8.
    const float basis[16] = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], basis[i]) << i;

    m = Filled(7.0f);
    m.SetPositionAndBasis(Vector3f(10, 11, 12), Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    // Here the vectors become columns and stay contiguous, with the position in the last column.
    const float positioned[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], positioned[i]) << i;

    Matrix3x3f m3;
    for (int i = 0; i < 9; ++i)
        m3[i] = float(i + 1);
    m = Filled(7.0f);
    m.FromMatrix3x3(m3);
    // Both matrix types are column-major, so each run of three source elements is copied in order
    // and followed by a 0, and the last column becomes (0, 0, 0, 1).
    const float widened[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], widened[i]) << i;
    Matrix3x3f back;
    back.FromMatrix4x4(m);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(back[i], m3[i]);
}

TEST(Matrix4x4f, OrthonormalBasisTransposedIsInverseRotation)
{
    // A quarter turn about z, taking x to y and y to -x. The transpose equals the inverse only
    // because these axes are unit length and mutually perpendicular.
    const Vector3f a(0, 1, 0), b(-1, 0, 0), c(0, 0, 1);
    Matrix4x4f rotation, inverse, product;
    rotation.SetPositionAndBasis(Vector3f(), a, b, c);
    inverse.SetBasisTransposed(a, b, c);
    MultiplyMatrices4x4(inverse, rotation, product);
    EXPECT_TRUE(product.IsIdentity());
}

TEST(Matrix4x4f, ScaleAndTranslateMultiplyOnTheRight)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    m.Scale(Vector3f(2, 3, 4));
    // The scale was added on the right and so acts first: (1, 1, 1) becomes (2, 3, 4), then the
    // translation gives (3, 5, 7).
    EXPECT_EQ(m.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(3, 5, 7));
    m.Translate(Vector3f(1, 0, 0));
    // The new translation passes through the existing scale: x is 1 * 2 + 1 = 3, not 1 + 1 = 2.
    EXPECT_EQ(m.MultiplyPoint3(Vector3f(0, 0, 0)), Vector3f(3, 2, 3));
}

TEST(Matrix4x4f, MultiplyInPlaceWithItselfSquares)
{
    const float rows[4][4] = {{1, 2, 0, 1}, {0, 1, 3, 0}, {2, 0, 1, 0}, {0, 0, 0, 1}};
    Matrix4x4f m = FromRows(rows);
    Matrix4x4f expected;
    // Worked out from the source table and not from m, so the reference does not depend on the
    // multiply under test.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            expected.Get(r, c) = rows[r][0] * rows[0][c] + rows[r][1] * rows[1][c] + rows[r][2] * rows[2][c] +
                                 rows[r][3] * rows[3][c];
    // The argument is also the destination. Storing an element before all the reads of it are done
    // would spoil the later sums.
    m.MultiplyInPlace(m);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i]) << i;
}

TEST(Matrix4x4f, AffineProductIgnoresBottomRows)
{
    Matrix4x4f a, b, out, expected;
    // (0, 0.6, 0, 0.8) already has unit length, since 0.36 + 0.64 = 1.
    a.SetTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(1, 2, 3));
    b.SetTranslate(Vector3f(4, 5, 6));
    b.Scale(Vector3f(0.5f, 0.5f, 2.0f));
    // The full product must be taken before the bottom rows are altered, because it reads all four
    // rows.
    MultiplyMatrices4x4(a, b, expected);
    a.Get(3, 0) = 99.0f; // not read
    b.Get(3, 2) = 42.0f; // not read
    out = Filled(7.0f);
    MultiplyMatrices3x4(a, b, out);
    EXPECT_TRUE(MatricesAlmostEqual(out, expected, 1e-5f));
    // The output's bottom row has to be written as (0, 0, 0, 1), neither keeping the 7s nor taking
    // up the 99 and 42 from the inputs.
    EXPECT_EQ(out.Get(3, 0), 0.0f);
    EXPECT_EQ(out.Get(3, 2), 0.0f);
    EXPECT_EQ(out.Get(3, 3), 1.0f);
}

TEST(Matrix4x4f, PerspectiveElementsAndDepthRange)
{
    Matrix4x4f m = Filled(7.0f);
    m.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    // The field of view is the full vertical angle, so 60 degrees gives the cotangent of 30.
    const float cot30 = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(m.Get(1, 1), cot30, 1e-5f);
    EXPECT_EQ(m.Get(0, 0), m.Get(1, 1));
    EXPECT_EQ(m.Get(3, 2), -1.0f);
    EXPECT_EQ(m.Get(3, 3), 0.0f);
    EXPECT_EQ(m.Get(0, 1), 0.0f);
    EXPECT_EQ(m.Get(2, 2), (0.3f + 1000.0f) / (0.3f - 1000.0f));
    EXPECT_EQ(m.Get(2, 3), 2.0f * 0.3f * 1000.0f / (0.3f - 1000.0f));

    Vector3f p;
    // The view looks down -z, so the near plane is at z = -0.3. After the divide by w, depth runs
    // from -1 at the near plane to 1 at the far plane.
    ASSERT_TRUE(m.PerspectiveMultiplyPoint3(Vector3f(0, 0, -0.3f), p));
    EXPECT_NEAR(p.z, -1.0f, 1e-5f);
    ASSERT_TRUE(m.PerspectiveMultiplyPoint3(Vector3f(0, 0, -1000.0f), p));
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);

    m.SetPerspective(60.0f, 2.0f, 0.3f, 1000.0f);
    // The aspect ratio narrows x alone, which is why the first element is halved at aspect 2.
    EXPECT_NEAR(m.Get(0, 0), cot30 / 2.0f, 1e-5f);

    // Round numbers make the depth terms exact: (1 + 3) / (1 - 3) = -2 and 2 * 1 * 3 / (1 - 3) =
    // -3. At z = -1 this gives 2 - 3 = -1 with w = 1; at z = -3 it gives 6 - 3 = 3 with w = 3.
    m.SetPerspectiveCotan(3.0f, 1.0f, 3.0f);
    EXPECT_EQ(m.Get(0, 0), 3.0f);
    EXPECT_EQ(m.Get(1, 1), 3.0f);
    EXPECT_EQ(m.Get(2, 2), -2.0f);
    EXPECT_EQ(m.Get(2, 3), -3.0f);
}

TEST(Matrix4x4f, FrustumTakesTopBeforeBottom)
{
    Matrix4x4f m = Filled(7.0f);
    // left, right, top, bottom, near, far
    m.SetFrustum(-1.0f, 3.0f, 2.0f, -1.0f, 1.0f, 10.0f);
    // Width is 3 - (-1) = 4 and height is 2 - (-1) = 3. The off-centre terms are (3 - 1) / 4 and
    // (2 - 1) / 3; they would be 0 for a symmetric frustum, so an asymmetric one is used to expose
    // swapped arguments.
    EXPECT_EQ(m.Get(0, 0), 2.0f / 4.0f);
    EXPECT_EQ(m.Get(0, 2), 2.0f / 4.0f);
    EXPECT_EQ(m.Get(1, 1), 2.0f / 3.0f);
    EXPECT_EQ(m.Get(1, 2), 1.0f / 3.0f);
    EXPECT_EQ(m.Get(2, 2), -11.0f / 9.0f);
    EXPECT_EQ(m.Get(2, 3), -20.0f / 9.0f);
    EXPECT_EQ(m.Get(3, 2), -1.0f);
    EXPECT_EQ(m.Get(3, 3), 0.0f);
    EXPECT_EQ(m.Get(1, 3), 0.0f);

    // The top-right near corner maps to (1, 1, -1).
    Vector3f p;
    ASSERT_TRUE(m.PerspectiveMultiplyPoint3(Vector3f(3.0f, 2.0f, -1.0f), p));
    // With w = 1, x is 0.5 * 3 - 0.5 = 1, y is 4/3 - 1/3 = 1, and z is 11/9 - 20/9 = -1.
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    EXPECT_NEAR(p.z, -1.0f, 1e-6f);
}

TEST(Matrix4x4f, OrthoTakesBottomBeforeTop)
{
    Matrix4x4f m = Filled(7.0f);
    m.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f);
    // The unit cube leaves x and y alone and only flips z, since the view looks down -z.
    EXPECT_EQ(m.Get(2, 2), -1.0f);
    EXPECT_EQ(m.MultiplyPoint3(Vector3f(0.5f, 0.25f, 0.75f)), Vector3f(0.5f, 0.25f, -0.75f));
    EXPECT_EQ(m.Get(3, 2), 0.0f);
    EXPECT_EQ(m.Get(3, 3), 1.0f);

    // left, right, bottom, top, near, far
    m.SetOrtho(0.0f, 4.0f, 1.0f, 3.0f, 0.0f, 10.0f);
    // The y scale is 2 / (3 - 1) = 1 and the offset is -(3 + 1) / (3 - 1) = -2. Swapping bottom
    // and top would negate both.
    EXPECT_EQ(m.Get(1, 1), 1.0f);
    EXPECT_EQ(m.Get(1, 3), -2.0f);
    EXPECT_EQ(m.Get(0, 3), -1.0f);
    EXPECT_EQ(m.Get(2, 3), -1.0f);
}

TEST(InvertMatrix4x4Full, IdentityPermutationAndInPlace)
{
    Matrix4x4f id = Matrix4x4f::Identity(), out;
    ASSERT_TRUE(InvertMatrix4x4Full(id, out));
    EXPECT_TRUE(out.IsIdentity(1e-7f));

    // (0, 0) is zero: only pivoting finds the inverse.
    const float rows[4][4] = {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};
    Matrix4x4f p = FromRows(rows);
    ASSERT_TRUE(InvertMatrix4x4Full(p, out));
    Matrix4x4f product;
    MultiplyMatrices4x4(p, out, product);
    EXPECT_TRUE(product.IsIdentity(1e-7f));

    Matrix4x4f inPlace = p;
    // Input and output are the same object, so the inverse must not read source elements it has
    // already overwritten.
    ASSERT_TRUE(InvertMatrix4x4Full(inPlace, inPlace));
    EXPECT_TRUE(MatricesAlmostEqual(inPlace, out, 1e-7f));
}

TEST(InvertMatrix4x4Full, SingularMatricesGiveZerosAndFalse)
{
    // Three ways to be singular: a row of zeros, two equal rows, and a column of zeros.
    const float zeroRow[4][4] = {{1, 2, 3, 4}, {0, 0, 0, 0}, {5, 6, 7, 8}, {1, 0, 1, 0}};
    const float equalRows[4][4] = {{1, 2, 3, 4}, {2, 0, 1, 1}, {1, 2, 3, 4}, {0, 1, 0, 1}};
    const float zeroColumn[4][4] = {{1, 0, 3, 4}, {2, 0, 1, 1}, {4, 0, 3, 1}, {0, 0, 0, 1}};
    for (const auto* rows : {zeroRow, equalRows, zeroColumn})
    {
        Matrix4x4f out = Filled(7.0f);
        // Failure is not only a return value: the output is cleared, so nothing of its earlier
        // contents remains.
        EXPECT_FALSE(InvertMatrix4x4Full(FromRows(rows), out));
        for (float f : out.m_Data)
            EXPECT_EQ(f, 0.0f);
    }
}

TEST(InvertMatrix4x4Full, RandomWellConditionedMatricesInvert)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int trial = 0; trial < 500; ++trial)
    {
        // Diagonally dominant: well conditioned and never singular.
        Matrix4x4f m;
        // The diagonal lies between 4 and 6 in magnitude, while the three other elements of a row
        // add up to at most 3.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m.Get(r, c) = dist(rng) + (r == c ? (dist(rng) < 0 ? -5.0f : 5.0f) : 0.0f);
        Matrix4x4f inverse, product;
        ASSERT_TRUE(InvertMatrix4x4Full(m, inverse));
        MultiplyMatrices4x4(m, inverse, product);
        EXPECT_TRUE(product.IsIdentity(1e-5f)) << trial;
        // Both orders are checked, so the result has to serve as a left and a right inverse.
        MultiplyMatrices4x4(inverse, m, product);
        EXPECT_TRUE(product.IsIdentity(1e-5f)) << trial;
    }
}

TEST(InvertMatrix3DAffine, DeterminantThreshold)
{
    Matrix4x4f out = Filled(7.0f);
    // d = 1e-15, d * d = 1e-30 < 1e-25.
    EXPECT_FALSE(InvertMatrix3DAffine(ScaleMatrix(1e-5f, 1e-5f, 1e-5f), out));
    // A rejected matrix clears the output too, as the full inverse does.
    for (float f : out.m_Data)
        EXPECT_EQ(f, 0.0f);

    // d = 1e-12, d * d = 1e-24 inverts.
    ASSERT_TRUE(InvertMatrix3DAffine(ScaleMatrix(1e-4f, 1e-4f, 1e-4f), out));
    // A tolerance of 1 on 10000 is a relative error of 1e-4.
    EXPECT_NEAR(out.Get(0, 0), 1e4f, 1.0f);
    EXPECT_EQ(out.Get(3, 3), 1.0f);
}

TEST(InvertMatrix3DAffine, MatchesFullInverseAndIgnoresBottomRow)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int trial = 0; trial < 200; ++trial)
    {
        // Four random components are scaled to unit length, because a quaternion of another length
        // would not describe a pure rotation.
        Quaternionf q(dist(rng), dist(rng), dist(rng), dist(rng));
        const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        q = Quaternionf(q.x / len, q.y / len, q.z / len, q.w / len);
        Matrix4x4f m;
        // Scales lie between 0.5 and 2.5, so the determinant is at least about 0.125 and stays far
        // from the rejection threshold.
        m.SetTRS(Vector3f(dist(rng) * 10, dist(rng) * 10, dist(rng) * 10), q,
                 Vector3f(1.5f + dist(rng), 1.5f + dist(rng), 1.5f + dist(rng)));
        Matrix4x4f full, affine, product;
        // This has to come before the bottom row is altered, since the full inverse reads that
        // row.
        ASSERT_TRUE(InvertMatrix4x4Full(m, full));
        m.Get(3, 1) = 5.0f; // the bottom row is not read
        ASSERT_TRUE(InvertMatrix3DAffine(m, affine));
        EXPECT_TRUE(MatricesAlmostEqual(full, affine, 1e-4f)) << trial;
        // Restored because the full product below reads the bottom row again.
        m.Get(3, 1) = 0.0f;
        MultiplyMatrices4x4(m, affine, product);
        EXPECT_TRUE(product.IsIdentity(1e-4f)) << trial;
    }
}

TEST(Matrix3x3f, InvertThroughFullInverse)
{
    Matrix3x3f m;
    m.SetScale(Vector3f(2, 4, 8));
    // The off-diagonal 1 makes the matrix unsymmetric; with a pure scale, an inverse and its
    // transpose would look the same.
    m.Get(0, 1) = 1.0f;
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    Matrix3x3f product = m;
    product.MultiplyInPlace(inverse);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(product.Get(r, c), r == c ? 1.0f : 0.0f, 1e-6f);

    Matrix3x3f normal = m;
    ASSERT_TRUE(normal.InvertTranspose());
    // Element (r, c) must equal element (c, r) of the plain inverse exactly, so both routes have
    // to give the same numbers.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(normal.Get(r, c), inverse.Get(c, r));

    Matrix3x3f singular;
    // A zero scale on one axis flattens space and makes the determinant 0.
    singular.SetScale(Vector3f(1, 0, 1));
    EXPECT_FALSE(singular.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(singular[i], 0.0f);
}

TEST(Matrix4x4f, DeterminantInDoublePrecision)
{
    EXPECT_EQ(Matrix4x4f::Identity().GetDeterminant(), 1.0);
    EXPECT_EQ(ScaleMatrix(2, 3, 4).GetDeterminant(), 24.0);
    // Swapping two rows of the identity flips the sign of the determinant.
    const float rows[4][4] = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_EQ(FromRows(rows).GetDeterminant(), -1.0);
    const float general[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {2, 6, 4, 8}, {3, 1, 1, 2}};
    // Clearing the first column leaves the rows (-4, -8, -12), (2, -2, 0) and (-5, -8, -10), whose
    // determinant is -80 - 160 + 312 = 72.
    EXPECT_DOUBLE_EQ(FromRows(general).GetDeterminant(), 72.0);
}

TEST(Matrix4x4f, IsIdentityIsStrict)
{
    Matrix4x4f m = Matrix4x4f::Identity();
    EXPECT_TRUE(m.IsIdentity(1e-5f));
    m.Get(1, 2) = 1e-5f;
    // A deviation equal to the tolerance already fails; the difference must be strictly smaller.
    EXPECT_FALSE(m.IsIdentity(1e-5f));
    m.Get(1, 2) = 9e-6f;
    EXPECT_TRUE(m.IsIdentity(1e-5f));
    // Comparisons with NaN are false, so the test must be written to accept what is within
    // tolerance and not to reject what is outside it.
    m.Get(1, 2) = std::nanf("");
    EXPECT_FALSE(m.IsIdentity(1e-5f));

    Matrix4x4f a = Matrix4x4f::Identity(), b = Matrix4x4f::Identity();
    b[5] += 0.5f;
    EXPECT_TRUE(MatricesAlmostEqual(a, b, 0.6f));
    // 1.5 - 1 is exactly 0.5 in floating point, so this hits the boundary itself and shows that
    // the comparison is strict.
    EXPECT_FALSE(MatricesAlmostEqual(a, b, 0.5f));
}

TEST(ComputeTransformScaleType, Classification)
{
    // The reported uniform scale is 1 unless the type is uniform. A mirrored scale (-2, 2, 2)
    // counts as uniform 2, while an all-zero scale counts as non-uniform although its axes are
    // equal.
    struct Case
    {
        Vector3f scale;
        TransformScaleType type;
        float uniform;
    };
    const Case cases[] = {
        {{1, 1, 1}, kNoScaleTransform, 1.0f},         {{1, 1, 1.000001f}, kNoScaleTransform, 1.0f},
        {{2, 2, 2}, kUniformScaleTransform, 2.0f},    {{-2, 2, 2}, kUniformScaleTransform, 2.0f},
        {{1, 2, 1}, kNonUniformScaleTransform, 1.0f}, {{0, 1, 1}, kNonUniformScaleTransform, 1.0f},
        {{0, 0, 0}, kNonUniformScaleTransform, 1.0f},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        // The rotation about z mixes x and y, so the scale cannot be read off the diagonal, and
        // the translation must have no influence.
        m.SetTRS(Vector3f(5, 6, 7), Quaternionf(0, 0, 0.6f, 0.8f), c.scale);
        // No case expects -1, so an output left unset is noticed.
        float uniform = -1.0f;
        EXPECT_EQ(ComputeTransformScaleType(m, uniform, 1e-5f), c.type) << c.scale.x << " " << c.scale.y;
        EXPECT_NEAR(uniform, c.uniform, 1e-6f);
    }
}

TEST(TransformArrays, PointsAndVectorsInPlaceAndStrided)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    Vector3f points[2] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    TransformPointArray(m, points, points, 2);
    EXPECT_EQ(points[0], Vector3f(3, 2, 3));
    EXPECT_EQ(points[1], Vector3f(1, 4, 3));
    Vector3f vectors[2] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    TransformVectorArray(m, vectors, vectors, 2);
    EXPECT_EQ(vectors[0], Vector3f(2, 0, 0));

    Vector3f untouched[1] = {Vector3f(9, 9, 9)};
    // Zero and negative counts must leave the array alone.
    TransformPointArray(m, untouched, untouched, 0);
    TransformPointArray(m, untouched, untouched, -3);
    TransformVectorArray(m, untouched, untouched, -1);
    EXPECT_EQ(untouched[0], Vector3f(9, 9, 9));

    // Interleaved input (stride 16), packed output (stride 12).
    float in[8] = {1, 0, 0, 99, 0, 0, 1, 99};
    // Six floats hold two packed points; the seventh is a sentinel.
    float out[7] = {0, 0, 0, 0, 0, 0, -1};
    TransformPointArrayStrided(m, in, 16, out, 12, 2);
    // Strides are in bytes, so the second input starts at float 4 and the 99 is skipped. (1, 0, 0)
    // becomes (3, 2, 3) and (0, 0, 1) becomes (1, 2, 5), which puts 5 at index 5.
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_EQ(out[5], 5.0f);
    EXPECT_EQ(out[6], -1.0f);
    TransformVectorArrayStrided(m, in, 16, out, 12, 2);
    // The same input as vectors loses the translation, so 3 and 5 become 2 and 2.
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[5], 2.0f);
    EXPECT_EQ(out[6], -1.0f);
}
} // namespace

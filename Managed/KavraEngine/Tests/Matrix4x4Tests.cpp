/*
 * Tests the managed Matrix4x4 against worked numbers, exact bit patterns and the engine's own
 * Matrix4x4f kernels. Most tests build matrices from 16 floats in storage order, call the managed
 * method and compare all bits, so rounding order and the sign of zero count. Bad indices are
 * expected as managed exceptions collected through Catch. The last fixture fills the shared table
 * of common classes, writes and reads script fields through the serializer, and clears the table
 * again.
 */
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "Managed/KavraEngine/Math/Matrix4x4.h"
#include "Managed/KavraEngine/Tests/EngineTestImage.h"
#include "Managed/KavraEngine/Tests/ManagedMathTestSupport.h"
#include "Managed/KavraEngine/Tests/ScriptFieldBytes.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/Foundation/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"

namespace mathtest
{
namespace
{
using enginetest::Catch;
using enginetest::Raised;
using kavraengine::Matrix4x4;
using kavraengine::Quaternion;
using kavraengine::Vector3;
using kavraengine::Vector4;

// The bindings read a managed Matrix4x4 as the engine's column-major matrix: mRC at m_Data[R + 4C].
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f));
// The elements sampled follow R + 4C, for example m12 at 1 + 8 = 9 and m23 at 2 + 12 = 14.
static_assert(
    offsetof(Matrix4x4, m00) == 0 * sizeof(float) && offsetof(Matrix4x4, m10) == 1 * sizeof(float) &&
    offsetof(Matrix4x4, m30) == 3 * sizeof(float) && offsetof(Matrix4x4, m01) == 4 * sizeof(float) &&
    offsetof(Matrix4x4, m12) == 9 * sizeof(float) && offsetof(Matrix4x4, m03) == 12 * sizeof(float) &&
    offsetof(Matrix4x4, m23) == 14 * sizeof(float) && offsetof(Matrix4x4, m33) == 15 * sizeof(float));
// The element array must begin at the start of the engine matrix, otherwise equal sizes would not
// make the elements line up.
static_assert(offsetof(Matrix4x4f, m_Data) == 0);

// Takes the values in storage order, so each group of four is a column, not a row. A shorter
// braced list is filled up with zeros, which is how FromFlat({}) yields the zero matrix.
Matrix4x4 FromFlat(const float (&values)[16])
{
    Matrix4x4 m;
    std::memcpy(&m, values, sizeof(m));
    return m;
}
// Each element holds its own flat index, so a value read from the wrong place tells where it came
// from.
Matrix4x4 Counting()
{
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = static_cast<float>(i);
    return FromFlat(values);
}

class Matrix4x4Test : public ManagedMathTest
{
};

TEST_F(Matrix4x4Test, ElementAccessChecksOnlyTheFlatIndex)
{
    const Matrix4x4 m = Counting();
    EXPECT_EQ(m.GetElement(0), 0.0f);
    EXPECT_EQ(m.GetElement(15), 15.0f);
    EXPECT_EQ(m.GetElementAt(1, 2), 9.0f);
    EXPECT_EQ(m.GetElementAt(4, 0), 4.0f); // row 4 is not checked on its own
    // -1 + 4 * 1 = 3, which is inside the 16 elements, so the call returns m30 instead of raising.
    EXPECT_EQ(m.GetElementAt(-1, 1), 3.0f);
    EXPECT_TRUE(SameBits(m.GetColumn(2), Vector4{8, 9, 10, 11}));
    EXPECT_TRUE(SameBits(m.GetRow(1), Vector4{1, 5, 9, 13}));
    EXPECT_TRUE(SameBits(Matrix4x4::Identity().GetRow(3), Vector4{0, 0, 0, 1}));

    struct Bad
    {
        const char* what;
        void (*call)(Matrix4x4&);
    };
    // Each of these reaches a flat index outside 0 to 15. GetRow(4) gets through 4, 8 and 12
    // before 16 fails. For a column of INT_MAX, four times the column wraps to -4 in 32 bits and
    // must still be refused. The setters share the table, which is why the functions take a matrix
    // they may change.
    const Bad reads[] = {
        {"GetElement(16)", [](Matrix4x4& x) { x.GetElement(16); }},
        {"GetElement(-1)", [](Matrix4x4& x) { x.GetElement(-1); }},
        {"GetElementAt(0, 4)", [](Matrix4x4& x) { x.GetElementAt(0, 4); }},
        {"GetElementAt(-1, 0)", [](Matrix4x4& x) { x.GetElementAt(-1, 0); }},
        {"GetElementAt(0, INT_MAX)",
         [](Matrix4x4& x) { x.GetElementAt(0, std::numeric_limits<int32_t>::max()); }},
        {"GetColumn(4)", [](Matrix4x4& x) { x.GetColumn(4); }},
        {"GetRow(4)", [](Matrix4x4& x) { x.GetRow(4); }},
        {"GetRow(-1)", [](Matrix4x4& x) { x.GetRow(-1); }},
        {"SetElement(16)", [](Matrix4x4& x) { x.SetElement(16, 99.0f); }},
        {"SetElement(-1)", [](Matrix4x4& x) { x.SetElement(-1, 99.0f); }},
        {"SetElementAt(0, 4)", [](Matrix4x4& x) { x.SetElementAt(0, 4, 99.0f); }},
    };
    for (const Bad& bad : reads)
    {
        // Every call works on a fresh copy, and comparing it with m afterwards shows that the
        // failed call wrote nothing.
        Matrix4x4 copy = m;
        EXPECT_EQ(Catch([&] { bad.call(copy); }).className, "IndexOutOfRangeException") << bad.what;
        EXPECT_TRUE(SameBits(copy, m)) << bad.what;
    }

    Matrix4x4 written = m;
    // Row 3, column 1 is flat index 3 + 4 = 7.
    written.SetElementAt(3, 1, -7.0f);
    EXPECT_EQ(written.GetElement(7), -7.0f);
    // The column is written before the row, and they share m03: it becomes 20 and then 33, which
    // is why column 3 reads back with 33 first.
    written.SetColumn(3, {20, 21, 22, 23});
    written.SetRow(0, {30, 31, 32, 33});
    EXPECT_TRUE(SameBits(written.GetColumn(3), Vector4{33, 21, 22, 23}));
    EXPECT_TRUE(SameBits(written.GetRow(0), Vector4{30, 31, 32, 33}));
}

// Rows and columns are written one element at a time with the index checked at each, so an
// exception can leave a row partly written. The test fixes exactly which elements have changed by
// then.
TEST_F(Matrix4x4Test, SettersOfRowsAndColumnsStopAtTheFirstBadElement)
{
    struct Case
    {
        const char* what;
        bool row;
        int32_t index;
        int writtenFlat[3]; // flat indices written before the failure, -1 for none
    };
    const Case cases[] = {
        {"SetRow(4)", true, 4, {4, 8, 12}},     // (4, 0) = 4, (4, 1) = 8, (4, 2) = 12, then (4, 3) = 16 fails
        {"SetRow(5)", true, 5, {5, 9, 13}},     // 17 fails
        {"SetRow(-1)", true, -1, {-1, -1, -1}}, // -1 fails at once
        {"SetColumn(4)", false, 4, {-1, -1, -1}}, {"SetColumn(-1)", false, -1, {-1, -1, -1}},
    };
    for (const Case& c : cases)
    {
        Matrix4x4 m = Counting();
        const Vector4 value{100, 101, 102, 103};
        const Raised raised = Catch([&] { c.row ? m.SetRow(c.index, value) : m.SetColumn(c.index, value); });
        EXPECT_EQ(raised.className, "IndexOutOfRangeException") << c.what;
        // Repeats the partial write by hand: component k of the vector, 100 + k, goes to the k-th
        // listed index. SetRow(5) thus leaves 100, 101 and 102 at 5, 9 and 13.
        Matrix4x4 expected = Counting();
        for (int k = 0; k < 3; ++k)
            if (c.writtenFlat[k] >= 0)
                expected.SetElement(c.writtenFlat[k], 100.0f + static_cast<float>(k));
        EXPECT_TRUE(SameBits(m, expected)) << c.what;
    }
}

TEST_F(Matrix4x4Test, ProductsSumLeftToRight)
{
    // Inputs where a fused multiply-add changes 12 of the 16 elements.
    const Matrix4x4 a = FromFlat({0x1.bd78p-1f, 0x1.09eacp-2f, -0x1.0efe7p+1f, -0x1.4ed124p+0f,
                                  0x1.49fd54p+1f, -0x1.851b7p+1f, -0x1.3b7ed2p+1f, 0x1.9e699cp+1f,
                                  0x1.fe2ef8p+0f, 0x1.ae62ccp+1f, -0x1.1ce3f8p-1f, -0x1.7f4378p+1f,
                                  0x1.e133cp-1f, -0x1.66479cp+1f, -0x1.22ca8p-2f, 0x1.bc8408p+1f});
    const Matrix4x4 b = FromFlat({0x1.3a6d24p+1f, 0x1.f9401p+1f, -0x1.a5ca28p+1f, 0x1.9432bp+0f,
                                  0x1.ea644cp+1f, -0x1.a0b45p+1f, 0x1.e593bcp+1f, -0x1.a46f2p-3f,
                                  0x1.85a11p-1f, -0x1.e116d6p+1f, 0x1.9712p+1f, 0x1.d7713p+0f,
                                  -0x1.6bcd6ep+1f, 0x1.2498p-8f, 0x1.c259f8p+1f, 0x1.eb31c4p+1f});
    // Bit patterns in storage order, each for a sum whose products and additions are rounded one
    // by one from left to right.
    const uint32_t expected[16] = {0x40e75ed3, 0xc1d6e2ad, 0xc158b737, 0x41c755a6, 0x4013b307, 0x41c1c566,
                                   0xc008edd2, 0xc1dcfafb, 0xbf75733c, 0x41894b0a, 0x40ab87ea, 0xc18253b7,
                                   0x41028333, 0x3eaca740, 0x403d5e60, 0x40d0c064};
    const Matrix4x4 product = Matrix4x4::Multiply(a, b);
    int fusedDiffers = 0;
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(Bits(product.GetElement(i)), expected[i]) << i;
        const int r = i % 4, c = i / 4;
        // The same sum with a single rounding for each multiply and add after the first product,
        // to see whether these inputs can tell the two ways apart.
        const float fused = std::fma(a.GetElementAt(r, 3), b.GetElementAt(3, c),
                                     std::fma(a.GetElementAt(r, 2), b.GetElementAt(2, c),
                                              std::fma(a.GetElementAt(r, 1), b.GetElementAt(1, c),
                                                       a.GetElementAt(r, 0) * b.GetElementAt(0, c))));
        fusedDiffers += Bits(fused) != expected[i];
    }
    // Guards the inputs themselves: if they were changed to numbers where both ways agree, the
    // exact comparison above would no longer detect a fused product.
    EXPECT_EQ(fusedDiffers, 12);
    // Bitwise equality holds because the elements of a are finite and nonzero. Adding the zero
    // products could turn a -0 into +0, and an infinity would give NaN.
    EXPECT_TRUE(SameBits(Matrix4x4::Multiply(Matrix4x4::Identity(), a), a));
    EXPECT_TRUE(SameBits(Matrix4x4::Multiply(a, Matrix4x4::Identity()), a));

    const Vector4 v{1, -2, 0.5f, 3};
    const Vector4 mv = Matrix4x4::MultiplyVector4(a, v);
    for (int r = 0; r < 4; ++r)
    {
        // Written in the order the product must use. The comparison is exact, so this expression
        // must not be contracted into fused operations either.
        const float expectedRow = a.GetElementAt(r, 0) * v.x + a.GetElementAt(r, 1) * v.y +
                                  a.GetElementAt(r, 2) * v.z + a.GetElementAt(r, 3) * v.w;
        EXPECT_EQ(Bits(mv.GetComponentByIndex(r)), Bits(expectedRow)) << r;
    }
}

TEST_F(Matrix4x4Test, PointAndDirectionTransforms)
{
    const Matrix4x4 m = FromFlat({-0x1.6c7bep+1f, 0x1.7bace4p+1f, 0x1.bad7e8p+1f, -0x1.fb2368p+0f,
                                  -0x1.bbc8a2p+1f, 0x1.ebfcecp+1f, -0x1.edb928p+1f, -0x1.3f1a74p+1f,
                                  -0x1.0875cep+1f, 0x1.4efep-5f, -0x1.b72858p+1f, 0x1.2b27ap-1f, 0x1.86c9p-2f,
                                  -0x1.88a99p-2f, 0x1.15c8bp+1f, -0x1.7d1f8p-4f});
    const Vector3 p{0x1.f9dffp+1f, -0x1.b519fep+1f, -0x1.3af7a8p-1f};
    // Fused multiply-adds change all three affine components; dividing each by w instead of multiplying
    // by 1 / w changes all three projective ones (they would be 0x411ab337, 0xc0fa5e82, 0x43067490).
    const Vector3 affine = m.TransformPointAffine(p);
    EXPECT_EQ(Bits(affine.x), 0x400f3ffeu);
    EXPECT_EQ(Bits(affine.y), 0xbfe7d691u);
    EXPECT_EQ(Bits(affine.z), 0x41f901deu);
    // Shows that the chosen input separates the two ways: with fused steps x comes out with
    // different bits, so the checks above would notice them.
    const float fusedX = std::fma(p.z, m.m02, std::fma(p.y, m.m01, p.x * m.m00)) + m.m03;
    EXPECT_NE(Bits(fusedX), Bits(affine.x));
    // The divisor w comes from the fourth row, and its reciprocal is rounded once before it
    // multiplies the three components, hence the last-bit difference from a division.
    const Vector3 projected = m.TransformPointProjective(p);
    EXPECT_EQ(Bits(projected.x), 0x411ab338u);
    EXPECT_EQ(Bits(projected.y), 0xc0fa5e83u);
    EXPECT_EQ(Bits(projected.z), 0x43067491u);

    // w = 0: IEEE results.
    Matrix4x4 flat = Matrix4x4::Identity();
    // With m33 cleared w is 0 and its reciprocal infinite: x = 1 * inf stays infinite and y = 0 *
    // inf is NaN. Nothing is caught or replaced.
    flat.m33 = 0.0f;
    const Vector3 infinite = flat.TransformPointProjective({1, 0, 0});
    EXPECT_TRUE(std::isinf(infinite.x));
    EXPECT_TRUE(std::isnan(infinite.y)); // 0 x inf

    // Directions ignore the translation and the fourth row.
    Matrix4x4 moved = Matrix4x4::Identity();
    // m03 is the x translation, so the affine point becomes 1 + 10 = 11 while the direction keeps
    // its 1. m30 would enter only into w, which neither of these two uses.
    moved.m03 = 10.0f;
    moved.m30 = 5.0f;
    EXPECT_TRUE(SameBits(moved.TransformDirection({1, 2, 3}), Vector3{1, 2, 3}));
    EXPECT_TRUE(SameBits(moved.TransformPointAffine({1, 2, 3}), Vector3{11, 2, 3}));
    const Vector3 d = m.TransformDirection(p);
    EXPECT_EQ(Bits(d.y), Bits(p.x * m.m10 + p.y * m.m11 + p.z * m.m12));

    const Matrix4x4 scale = Matrix4x4::ScaleMatrix({2, 3, 4});
    EXPECT_TRUE(SameBits(scale, FromFlat({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1})));
    EXPECT_TRUE(SameBits(Matrix4x4::Zero(), FromFlat({})));
    Matrix4x4f identity;
    identity.SetIdentity();
    // The managed identity is compared directly with the engine's, which relies on the layout
    // asserted at the top.
    EXPECT_TRUE(SameBits(Matrix4x4::Identity(), identity));
}

TEST_F(Matrix4x4Test, ComparisonsHashAndText)
{
    const Matrix4x4 m = Counting();
    // Approximate equality column by column: a squared distance of 9.9e-11 in one element passes, 1e-10
    // does not.
    EXPECT_TRUE(Matrix4x4::ApproxEquals(m, m));
    Matrix4x4 zero = Matrix4x4::Zero();
    Matrix4x4 close = zero;
    // About 9.95e-6, so squaring it in the column comparison brings back roughly 9.9e-11, just
    // under the limit.
    close.m21 = std::sqrt(9.9e-11f);
    EXPECT_TRUE(Matrix4x4::ApproxEquals(zero, close));
    EXPECT_FALSE(Matrix4x4::ApproxNotEquals(zero, close));
    close.m21 = 1e-5f; // squared, the limit itself
    EXPECT_FALSE(Matrix4x4::ApproxEquals(zero, close));
    close = zero;
    close.m33 = 2e-5f;
    EXPECT_TRUE(Matrix4x4::ApproxNotEquals(zero, close));

    EXPECT_TRUE(m.Equals(vantor::Box(m)));
    EXPECT_FALSE(m.Equals(nullptr));
    // A box of another value type is unequal whatever it holds.
    EXPECT_FALSE(m.Equals(vantor::Box(Quaternion{0, 1, 2, 3})));
    Matrix4x4 other = m;
    other.m33 = -1.0f;
    EXPECT_FALSE(m.Equals(vantor::Box(other)));
    Matrix4x4 withNaN = m;
    withNaN.m12 = std::numeric_limits<float>::quiet_NaN();
    // Equals accepts NaN against NaN, unlike the float operator, so a matrix holding one still
    // equals its own box. The next line asks the same through the runtime's object call.
    EXPECT_TRUE(withNaN.Equals(vantor::Box(withNaN)));
    EXPECT_TRUE(vantor::ObjectEquals(vantor::Box(withNaN), vantor::Box(withNaN)));

    // Column hashes (four-term rule each), combined by the same rule; worked from the bit patterns.
    EXPECT_EQ(static_cast<uint32_t>(Matrix4x4::Identity().GetHashCode()), 0xCB980000u);
    // Columns of a scale by 2, 3, 4 followed by the translation 5, 6, 7. The text below prints
    // rows, so the translation ends the first three lines.
    const Matrix4x4 trs = FromFlat({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1});
    EXPECT_EQ(static_cast<uint32_t>(trs.GetHashCode()), 0x66240000u);
    EXPECT_EQ(vantor::ObjectGetHashCode(vantor::Box(trs)), trs.GetHashCode());

    // Row by row: the translation is the 4th, 8th and 12th value.
    EXPECT_EQ(Utf8(trs.ToString()),
              "2.00000\t0.00000\t0.00000\t5.00000\n0.00000\t3.00000\t0.00000\t6.00000\n"
              "0.00000\t0.00000\t4.00000\t7.00000\n0.00000\t0.00000\t0.00000\t1.00000\n");
    // The format applies to each element. Tabs separate the columns, and each row, the last
    // included, ends with a newline.
    EXPECT_EQ(Utf8(trs.ToString(vantor::StringNew("F1"))),
              "2.0\t0.0\t0.0\t5.0\n0.0\t3.0\t0.0\t6.0\n0.0\t0.0\t4.0\t7.0\n0.0\t0.0\t0.0\t1.0\n");
    // The boxed value must reach the matrix's own ToString, not a default text for objects.
    EXPECT_EQ(Utf8(vantor::ObjectToString(vantor::Box(trs))), Utf8(trs.ToString()));
}

TEST_F(Matrix4x4Test, InternalCallsGiveTheEngineKernelsResults)
{
    // The last sample is a permutation with zeros in the first three diagonal places: an
    // elimination that never exchanged rows would divide by zero on it.
    const Matrix4x4 samples[] = {
        Matrix4x4::Identity(),
        Counting(),
        FromFlat({1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 1, 0, 0, 1}), // a zero column: singular
        Matrix4x4::Zero(),
        FromFlat({2, 1, 0, 0, 0.5f, 3, 1, 0, 0, -1, 4, 0.25f, 5, 6, 7, 1}),
        FromFlat({0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}),
    };
    for (const Matrix4x4& m : samples)
    {
        // The engine kernel supplies both the matrix and the success flag, so singular samples are
        // compared just like the others.
        Matrix4x4f expected;
        const bool invertible = InvertMatrix4x4Full(Engine(m), expected);
        EXPECT_TRUE(SameBits(Matrix4x4::Inverse(m), expected));
        EXPECT_TRUE(SameBits(m.GetInverse(), expected));
        // Starts with nonzero content, so an output that Invert left untouched would not match.
        Matrix4x4 out = Counting();
        EXPECT_EQ(Matrix4x4::Invert(m, &out), invertible);
        EXPECT_TRUE(SameBits(out, expected));
        // The engine transposes in place, so it works on a copy and m stays available for the
        // checks that follow.
        Matrix4x4f transposed = Engine(m);
        transposed.Transpose();
        EXPECT_TRUE(SameBits(Matrix4x4::Transpose(m), transposed));
        EXPECT_TRUE(SameBits(m.GetTranspose(), transposed));
        EXPECT_EQ(m.get_isIdentity(), Engine(m).IsIdentity(1e-5f));
    }
    // A singular matrix inverts to zeros and Invert says so.
    Matrix4x4 out = Matrix4x4::Identity();
    // The output is overwritten even when the call returns false: the identity it held before must
    // be gone.
    EXPECT_FALSE(Matrix4x4::Invert(Matrix4x4::Zero(), &out));
    EXPECT_TRUE(SameBits(out, Matrix4x4::Zero()));
    EXPECT_TRUE(SameBits(Matrix4x4::Inverse(FromFlat({1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 1, 0, 0, 1})),
                         Matrix4x4::Zero()));

    // Identity within 1e-5, strictly.
    Matrix4x4 almost = Matrix4x4::Identity();
    almost.m21 = 9.9e-6f;
    EXPECT_TRUE(almost.get_isIdentity());
    almost.m21 = 1e-5f;
    EXPECT_FALSE(almost.get_isIdentity());
    // A NaN element must fail the tolerance test. A check that looked only for differences that
    // are too large would let it through.
    almost.m21 = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(almost.get_isIdentity());

    const Vector3 position{1, -2, 3};
    // Not of unit length: the squares sum to 0.9. If just one side normalised the rotation, the
    // matrices would differ. The negative scale component covers mirroring.
    const Quaternion rotation{0.1f, 0.7f, -0.2f, 0.6f};
    const Vector3 scale{2, -1, 0.5f};
    Matrix4x4f trs;
    trs.SetTRS(Vector3f(1, -2, 3), Quaternionf(0.1f, 0.7f, -0.2f, 0.6f), Vector3f(2, -1, 0.5f));
    EXPECT_TRUE(SameBits(Matrix4x4::TRS(position, rotation, scale), trs));
    // Starting from a full matrix shows that all 16 elements are replaced, the fourth row
    // included.
    Matrix4x4 replaced = Counting();
    replaced.SetTranslateRotateScale(position, rotation, scale);
    EXPECT_TRUE(SameBits(replaced, trs));

    Matrix4x4f ortho;
    // The bounds are not symmetric about zero, so exchanged or negated arguments would change the
    // result.
    ortho.SetOrtho(-2, 3, -1, 4, 0.3f, 1000);
    EXPECT_TRUE(SameBits(Matrix4x4::Ortho(-2, 3, -1, 4, 0.3f, 1000), ortho));
    Matrix4x4f perspective;
    perspective.SetPerspective(60, 1.5f, 0.3f, 1000);
    EXPECT_TRUE(SameBits(Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000), perspective));
    // For a point on the z axis, w is m32 * z + m33 = -z, so z = -5 gives w = 5. Visible points
    // therefore lie at negative z.
    EXPECT_EQ(Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000).m32, -1.0f);
    EXPECT_EQ(Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000).m33, 0.0f);

    // Boxes, arrays and unboxing through the runtime.
    vantor::ManagedArray* array = vantor::ArrayNew(vantor::ClassOf<Matrix4x4>(), 2);
    // The size is asserted first because the next line steps through the data in units of
    // Matrix4x4: 16 floats of 4 bytes make 64.
    ASSERT_EQ(vantor::ArrayClassGetElementSize(array->klass), 64);
    // Element 1 begins 64 bytes into the array data, so it tests the stride, which element 0 would
    // not.
    reinterpret_cast<Matrix4x4*>(array->Data())[1] = Counting();
    EXPECT_TRUE(SameBits(reinterpret_cast<Matrix4x4*>(array->Data())[1], Counting()));
    EXPECT_TRUE(SameBits(vantor::UnboxAs<Matrix4x4>(vantor::Box(Counting())), Counting()));
}

// The script-field serializer finds the two classes through the common-class table, as the player fills
// it from KavraEngine.dll.
class RotationSerialization : public mathtest::ManagedMathTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, since it starts the managed runtime from which the classes
        // below are looked up.
        ManagedMathTest::SetUp();
        CommonScriptingClasses& c = GetScriptManagerRecord().commonClasses;
        // c refers to the shared record, so this clears entries left by earlier code. Only the
        // three classes set next are then known to the serializer.
        c = CommonScriptingClasses();
        c.systemObject = vantor::ClassOf<vantor::Object>();
        c.quaternion = vantor::ClassOf<Quaternion>();
        c.matrix4x4 = vantor::ClassOf<Matrix4x4>();
    }
    // The record outlives the test, so it is cleared to keep these classes from reaching later
    // tests.
    void TearDown() override { ClearScriptManagerRecord(); }
};

TEST_F(RotationSerialization, QuaternionAndMatrixFieldsRoundTripThroughTheStoredForm)
{
    enginetest::RotationFields* source = vantor::New<enginetest::RotationFields>();
    source->rotation = {0.1f, -0.7f, 0.2f, 0.6f};
    // Distinct values that floats hold exactly: the element at flat index i is i + 0.5, so m01 is
    // 4.5.
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = static_cast<float>(i) + 0.5f;
    std::memcpy(&source->matrix, values, sizeof(values));

    ByteArray bytes;
    ASSERT_TRUE(enginetest::WriteScriptFields(source, vantor::ClassOf<enginetest::RotationFields>(), bytes));
    // Four floats for the quaternion and sixteen for the matrix, with nothing between them. The
    // size must be settled here because the copy below reads all 80 bytes.
    ASSERT_EQ(bytes.size(), size_t{16 + 64});
    // The matrix is stored row by row ("e00", "e01", ...): the second stored element is m01 (flat 4).
    float stored[20];
    std::memcpy(stored, bytes.data(), sizeof(stored));
    EXPECT_EQ(stored[1], -0.7f);
    // Index 4 is where the matrix begins, after the quaternion. Its second stored value must be
    // 4.5; a copy in memory order would have put m10 there, which is 1.5.
    EXPECT_EQ(stored[4 + 1], source->matrix.m01);

    enginetest::RotationFields* copy = vantor::New<enginetest::RotationFields>();
    // The reader returns how much it consumed, and anything but the whole buffer would mean that
    // the two directions disagree about the format.
    EXPECT_EQ(enginetest::ReadScriptFields(copy, vantor::ClassOf<enginetest::RotationFields>(), bytes),
              bytes.size());
    EXPECT_TRUE(mathtest::SameBits(copy->rotation, source->rotation));
    // Equal matrices show that reading turns the stored rows back into the column layout of
    // memory.
    EXPECT_TRUE(mathtest::SameBits(copy->matrix, source->matrix));

    TypeTreeNode root;
    TypeTreeBuildTransfer tree(root, kTransferNone);
    tree.BeginNode("Base", "RotationFields", nullptr, kMetaNone);
    // Run on the class without an instance, the transfer describes the fields instead of moving
    // data. It has to happen between BeginNode and EndNode so that the fields become children of
    // the root.
    TransferScriptInstance(nullptr, vantor::ClassOf<enginetest::RotationFields>(), nullptr, tree);
    tree.EndNode();
    // Asserted before front and back are used, which need a child to exist. The two children
    // follow the order of the fields and carry the engine's type names.
    ASSERT_EQ(root.m_Children.size(), 2u);
    EXPECT_STREQ(root.m_Children.front().m_Type.c_str(), "Quaternionf");
    EXPECT_STREQ(root.m_Children.back().m_Type.c_str(), "Matrix4x4f");
}
} // namespace
} // namespace mathtest

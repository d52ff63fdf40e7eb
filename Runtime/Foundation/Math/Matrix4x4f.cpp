/*
 * Builds, combines, inverts and classifies 4x4 matrices and applies them to arrays of vectors. The
 * setters overwrite all sixteen elements, so they work on an uninitialised matrix, and they return
 * the matrix so calls can be chained. The in-place products multiply on the right, so a new factor
 * acts on points before what the matrix already held. Both inversion routines report a singular
 * input through one shared helper that clears the result.
 */
#include "Runtime/Foundation/Math/Matrix4x4f.h"

#include "Runtime/Foundation/Math/VectorKernels.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
constexpr float kPI = 3.14159265358979323846f;
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const
{
    // Bottom row times (p, 1). For an affine matrix this is 1 and the division below changes
    // nothing.
    const float w = m_Data[3] * p.x + m_Data[7] * p.y + m_Data[11] * p.z + m_Data[15];
    if (std::fabs(w) <= 1.0e-7f)
        return false;
    const float invW = 1.0f / w;
    // The product is complete before out is assigned, so p and out may be the same vector.
    out = MultiplyPoint3(p) * invW;
    return true;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    // Element (r, c) sits at 4c + r, so the diagonal is at 5c: indices 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i)
        m_Data[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromFloats(const float* values)
{
    // values must hold sixteen floats already in column-major order and, as memcpy requires, must
    // not overlap this matrix.
    std::memcpy(m_Data, values, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        Get(3, c) = 0.0f;
        // Here c serves as the row, so the same loop also clears the translation column.
        Get(c, 3) = 0.0f;
    }
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    // Must follow SetIdentity, which would otherwise wipe the translation.
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // When a, b and c are orthonormal, the result is the inverse of the rotation that has them as
    // columns: it sends a to (1, 0, 0).
    const Vector3f rows[3] = {a, b, c};
    for (int r = 0; r < 3; ++r)
    {
        for (int col = 0; col < 3; ++col)
            Get(r, col) = rows[r][col];
        Get(r, 3) = 0.0f;
    }
    Get(3, 0) = Get(3, 1) = Get(3, 2) = 0.0f;
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndBasis(const Vector3f& p, const Vector3f& x, const Vector3f& y,
                                            const Vector3f& z)
{
    const Vector3f columns[4] = {x, y, z, p};
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = columns[c][r];
        Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::MultiplyInPlace(const Matrix4x4f& other)
{
    // The product is built apart and copied back, so this and other keep their values while they
    // are read, even when they are one object.
    Matrix4x4f temp;
    MultiplyMatrix4x4(*this, other, temp);
    CopyMatrix4x4(temp, *this);
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // Row 3 is scaled too, which keeps this equal to the full matrix product for a projection as
    // well.
    for (int r = 0; r < 4; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Only column 3 changes and only columns 0-2 feed it, so no temporary is needed. t is measured
    // along the matrix's own axes: with scale 2 and x position 5, translating by (1, 0, 0) gives 5
    // + 2 * 1 = 7.
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += Get(r, 0) * t.x + Get(r, 1) * t.y + Get(r, 2) * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // c starts past the diagonal so that each pair is swapped once; a full range would swap every
    // pair back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovY, float aspect, float zNear, float zFar)
{
    // Half the field of view, turned from degrees into radians: 90 gives 45 / 360 * 2 * pi = pi /
    // 4, whose cotangent is 1.
    const float halfAngle = fovY * 0.5f / 360.0f * 2.0f * kPI;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Has to come after SetPerspectiveCotan, which clears the matrix and puts the plain cotangent
    // here. An aspect of 2 halves the x scale.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    // Negative when zNear < zFar. With near 1 and far 3, the z row becomes -2z - 3: z = -1 gives
    // -1 with w 1, and z = -3 gives 3 with w 3, so the depths after division are -1 and +1.
    const float deltaZ = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / deltaZ;
    Get(2, 3) = 2.0f * zNear * zFar / deltaZ;
    // Makes w equal to -z, so visible points lie on the negative z axis. Element (3, 3) stays 0
    // from the memset.
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = 2.0f * zNear / (right - left);
    // The two column 2 offsets shift an off-centre window and vanish when the edges are symmetric;
    // the matrix then has the same form as the one from SetPerspectiveCotan.
    Get(0, 2) = (left + right) / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(zFar + zNear) / (zFar - zNear);
    Get(2, 3) = -(2.0f * zFar * zNear) / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    // Maps the left and right edges to -1 and +1: for 0 and 4 the scale is 0.5 and the offset -1.
    // No edge pair may coincide, since each difference is a divisor.
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

double Matrix4x4f::GetDeterminant() const
{
    // Leibniz expansion: the 24 permutations of the columns with their signs.
    static const unsigned char kPermutations[24][4] = {
        {0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 1, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {0, 3, 2, 1},
        {1, 0, 2, 3}, {1, 0, 3, 2}, {1, 2, 0, 3}, {1, 2, 3, 0}, {1, 3, 0, 2}, {1, 3, 2, 0},
        {2, 0, 1, 3}, {2, 0, 3, 1}, {2, 1, 0, 3}, {2, 1, 3, 0}, {2, 3, 0, 1}, {2, 3, 1, 0},
        {3, 0, 1, 2}, {3, 0, 2, 1}, {3, 1, 0, 2}, {3, 1, 2, 0}, {3, 2, 0, 1}, {3, 2, 1, 0}};
    // Entry p is the parity of permutation p, so both tables must keep the same order. {1, 0, 2,
    // 3} at index 6 is one swap away from sorted, hence -1.
    static const signed char kSigns[24] = {1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1,
                                           1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1};
    double sum = 0.0;
    for (int p = 0; p < 24; ++p)
    {
        const unsigned char* c = kPermutations[p];
        // Each factor is widened before multiplying, so the product of four large floats cannot
        // overflow as it could in single precision.
        const double product = static_cast<double>(Get(0, c[0])) * static_cast<double>(Get(1, c[1])) *
                               static_cast<double>(Get(2, c[2])) * static_cast<double>(Get(3, c[3]));
        sum += kSigns[p] * product;
    }
    return sum;
}

bool Matrix4x4f::IsIdentity(float epsilon) const
{
    for (int i = 0; i < 16; ++i)
    {
        const float expected = (i % 5 == 0) ? 1.0f : 0.0f;
        // Written as a negated "less than" so that a NaN element fails. As the test is strict, an
        // epsilon of 0 rejects even the exact identity.
        if (!(std::fabs(m_Data[i] - expected) < epsilon))
            return false;
    }
    return true;
}

namespace
{
// Returns false so that callers can clear out and leave in one statement. When out is also the
// input, the input is lost.
bool FailInverse(Matrix4x4f& out)
{
    std::memset(out.m_Data, 0, sizeof(out.m_Data));
    return false;
}

// row -= factor * pivot over columns [first, 4) and, where the pivot row's entry is non-zero, over 4-7.
void EliminateRow(float* row, const float* pivot, float factor, int first)
{
    // Columns left of first keep stale values instead of zeros; the inversion does not read them
    // again.
    for (int c = first; c < 4; ++c)
        row[c] -= factor * pivot[c];
    for (int c = 4; c < 8; ++c)
        if (pivot[c] != 0.0f)
            row[c] -= factor * pivot[c];
}

// Exchanges the row pointers, not the row contents. Equal magnitudes keep their order.
void SwapIfLarger(float*& lower, float*& upper, int column)
{
    if (std::fabs(lower[column]) > std::fabs(upper[column]))
        std::swap(lower, upper);
}
} // namespace

bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Holds the input on the left and the identity on the right. Row operations that reduce the
    // left half to the identity turn the right half into the inverse.
    float work[4][8];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            work[r][c] = in.Get(r, c);
            work[r][4 + c] = (r == c) ? 1.0f : 0.0f;
        }
    }
    float* r0 = work[0];
    float* r1 = work[1];
    float* r2 = work[2];
    float* r3 = work[3];

    // Bubbles the largest entry of column 0 up to r0, so the order of the calls matters: 1, 2, 3,
    // 4 from r0 to r3 becomes 4, 1, 2, 3.
    SwapIfLarger(r3, r2, 0);
    SwapIfLarger(r2, r1, 0);
    SwapIfLarger(r1, r0, 0);
    // The pivot is the largest entry left in its column, so zero here means that the whole column
    // is zero and the matrix is singular. The test is exact; a tiny pivot is accepted.
    if (r0[0] == 0.0f)
        return FailInverse(out);
    // The pivot has the largest magnitude, so these factors lie within -1 to 1 and rounding errors
    // are not magnified.
    EliminateRow(r1, r0, r1[0] / r0[0], 1);
    EliminateRow(r2, r0, r2[0] / r0[0], 1);
    EliminateRow(r3, r0, r3[0] / r0[0], 1);

    SwapIfLarger(r3, r2, 1);
    SwapIfLarger(r2, r1, 1);
    if (r1[1] == 0.0f)
        return FailInverse(out);
    EliminateRow(r2, r1, r2[1] / r1[1], 2);
    EliminateRow(r3, r1, r3[1] / r1[1], 2);

    SwapIfLarger(r3, r2, 2);
    if (r2[2] == 0.0f)
        return FailInverse(out);
    {
        const float f = r3[2] / r2[2];
        r3[3] -= f * r2[3];
        for (int c = 4; c < 8; ++c)
            r3[c] -= f * r2[c];
    }
    if (r3[3] == 0.0f)
        return FailInverse(out);

    // Back substitution runs from the bottom row up, because each row subtracts rows that must
    // already be final. Only the right half is updated; the left half just supplies multipliers
    // and pivots.
    float s = 1.0f / r3[3];
    for (int c = 4; c < 8; ++c)
        r3[c] *= s;

    float m2 = r2[3];
    s = 1.0f / r2[2];
    for (int c = 4; c < 8; ++c)
        r2[c] = s * (r2[c] - r3[c] * m2);

    float m1 = r1[3];
    for (int c = 4; c < 8; ++c)
        r1[c] -= r3[c] * m1;
    float m0 = r0[3];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r3[c] * m0;

    m1 = r1[2];
    s = 1.0f / r1[1];
    for (int c = 4; c < 8; ++c)
        r1[c] = s * (r1[c] - r2[c] * m1);
    m0 = r0[2];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r2[c] * m0;

    m0 = r0[1];
    s = 1.0f / r0[0];
    for (int c = 4; c < 8; ++c)
        r0[c] = s * (r0[c] - r1[c] * m0);

    // The pointers give the rows in pivot order, and the right half already reflects the swaps, so
    // nothing has to be permuted back. out is first written here on success, which is what lets it
    // be the input.
    const float* rows[4] = {r0, r1, r2, r3};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.Get(r, c) = rows[r][4 + c];
    return true;
}

bool InvertMatrix3DAffine(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Positive and negative contributions are summed apart before the two are added.
    float positive = 0.0f;
    float negative = 0.0f;
    auto addPositive = [&](float product)
    {
        if (product >= 0.0f)
            positive += product;
        else
            negative += product;
    };
    // Takes the terms that enter the determinant with a minus sign: a product of 6 adds -6 to
    // negative, and a product of -6 adds 6 to positive.
    auto addNegative = [&](float product)
    {
        if (product > 0.0f)
            negative -= product;
        else
            positive -= product;
    };
    addPositive(in.Get(0, 0) * in.Get(1, 1) * in.Get(2, 2));
    addPositive(in.Get(1, 0) * in.Get(2, 1) * in.Get(0, 2));
    addPositive(in.Get(2, 0) * in.Get(0, 1) * in.Get(1, 2));
    addNegative(in.Get(2, 0) * in.Get(1, 1) * in.Get(0, 2));
    addNegative(in.Get(1, 0) * in.Get(0, 1) * in.Get(2, 2));
    addNegative(in.Get(0, 0) * in.Get(2, 1) * in.Get(1, 2));
    const float det = positive + negative;

    // Squaring drops the sign, so mirrored matrices pass. The limit is |det| of about 3.2e-13: a
    // uniform scale of 1e-4 (det 1e-12) is inverted, while 1e-5 (det 1e-15) fails.
    const float detSquared = det * det;
    if (static_cast<double>(detSquared) < 1e-25)
        return FailInverse(out);

    // Transposed cofactors over the determinant. Elements of in are still read after their
    // counterparts in out are written, so sharing one matrix would corrupt the later ones.
    out.Get(0, 0) = (in.Get(1, 1) * in.Get(2, 2) - in.Get(2, 1) * in.Get(1, 2)) / det;
    out.Get(1, 0) = -(in.Get(1, 0) * in.Get(2, 2) - in.Get(2, 0) * in.Get(1, 2)) / det;
    out.Get(2, 0) = (in.Get(1, 0) * in.Get(2, 1) - in.Get(2, 0) * in.Get(1, 1)) / det;
    out.Get(0, 1) = -(in.Get(0, 1) * in.Get(2, 2) - in.Get(2, 1) * in.Get(0, 2)) / det;
    out.Get(1, 1) = (in.Get(0, 0) * in.Get(2, 2) - in.Get(2, 0) * in.Get(0, 2)) / det;
    out.Get(2, 1) = -(in.Get(0, 0) * in.Get(2, 1) - in.Get(2, 0) * in.Get(0, 1)) / det;
    out.Get(0, 2) = (in.Get(0, 1) * in.Get(1, 2) - in.Get(1, 1) * in.Get(0, 2)) / det;
    out.Get(1, 2) = -(in.Get(0, 0) * in.Get(1, 2) - in.Get(1, 0) * in.Get(0, 2)) / det;
    out.Get(2, 2) = (in.Get(0, 0) * in.Get(1, 1) - in.Get(1, 0) * in.Get(0, 1)) / det;

    const Vector3f t = in.GetPosition();
    // Needs the finished 3x3 inverse, since the new translation is minus that inverse applied to
    // t. Scale 2 at x = 6 gives -(0.5 * 6) = -3.
    for (int r = 0; r < 3; ++r)
        out.Get(r, 3) = -(out.Get(r, 0) * t.x + out.Get(r, 1) * t.y + out.Get(r, 2) * t.z);
    out.Get(3, 0) = out.Get(3, 1) = out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
    return true;
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            float v = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
            // b's bottom row is taken as (0, 0, 0, 1), so a's translation enters only in column 3.
            if (c == 3)
                v = a.Get(r, 3) + v;
            out.Get(r, c) = v;
        }
    }
    out.Get(3, 0) = out.Get(3, 1) = out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
}

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    MultiplyMatrix4x4(a, b, out);
}

bool MatricesAlmostEqual(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    // NaN elements never match, and neither do equal infinities, because their difference is NaN.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < epsilon))
            return false;
    return true;
}

TransformScaleType ComputeTransformScaleType(const Matrix4x4f& m, float& uniformScale, float epsilon)
{
    uniformScale = 1.0f;
    const float lx = Magnitude(m.GetAxisX());
    const float ly = Magnitude(m.GetAxisY());
    const float lz = Magnitude(m.GetAxisZ());
    const float lmin = std::fmin(lx, std::fmin(ly, lz));
    const float lmax = std::fmax(lx, std::fmax(ly, lz));
    // The tolerance tests are made in double precision.
    const double eps = epsilon;
    // Only column lengths are compared, so a mirrored or sheared matrix with unit columns also
    // counts as unscaled.
    if (static_cast<double>(lmin) >= 1.0 - eps && static_cast<double>(lmax) <= 1.0 + eps)
        return kNoScaleTransform;
    // Keeps the ratio below from dividing by zero; a matrix whose three axes are all zero ends up
    // here too.
    if (lmin == 0.0f)
        return kNonUniformScaleTransform;
    // Lengths 2, 2, 2 give ratio 1 and a uniform scale of 2; lengths 1, 1, 2 give ratio 2 and are
    // non-uniform.
    const float ratio = lmax / lmin;
    if (static_cast<double>(ratio) < 1.0 + eps)
    {
        uniformScale = lmin;
        return kUniformScaleTransform;
    }
    return kNonUniformScaleTransform;
}

void TransformVectorArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = m.MultiplyVector3(in[i]);
}

void TransformPointArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = m.MultiplyPoint3(in[i]);
}

void TransformVectorArrayStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride,
                                 int count)
{
    const unsigned char* src = static_cast<const unsigned char*>(in);
    unsigned char* dst = static_cast<unsigned char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        // Going through a local copy puts no alignment demand on the buffers and lets an element
        // be transformed in place. Bytes between elements are left as they were.
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        v = m.MultiplyVector3(v);
        std::memcpy(dst, &v, sizeof(v));
    }
}

void TransformPointArrayStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride,
                                int count)
{
    const unsigned char* src = static_cast<const unsigned char*>(in);
    unsigned char* dst = static_cast<unsigned char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        // Unlike the vector variant, this adds the translation; w is ignored, so a projection is
        // not divided out.
        v = m.MultiplyPoint3(v);
        std::memcpy(dst, &v, sizeof(v));
    }
}

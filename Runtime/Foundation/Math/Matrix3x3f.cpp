/*
 * Fills, multiplies, transposes and inverts column-major 3x3 matrices in place; the setters return
 * *this so that calls can be chained.
 */
#include "Runtime/Foundation/Math/Matrix3x3f.h"

#include "Runtime/Foundation/Math/Matrix4x4f.h"

#include <utility>

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    // The diagonal sits at indices 0, 4 and 8, the multiples of 4 below 9.
    for (int i = 0; i < 9; ++i)
        m_Data[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    SetIdentity();
    m_Data[0] = scale.x;
    m_Data[4] = scale.y;
    m_Data[8] = scale.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f rows[3] = {a, b, c};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            Get(r, col) = rows[r][col];
    return *this;
}

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::MultiplyInPlace(const Matrix3x3f& other)
{
    // Each result element in row r reads the whole old row r, so writing straight into m_Data
    // would spoil the input of later columns.
    float result[9];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            result[c * 3 + r] =
                Get(r, 0) * other.Get(0, c) + Get(r, 1) * other.Get(1, c) + Get(r, 2) * other.Get(2, c);
    for (int i = 0; i < 9; ++i)
        m_Data[i] = result[i];
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    // Only the three pairs across the diagonal are swapped; visiting both halves would swap each
    // pair back.
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f m;
    m.FromMatrix3x3(*this);
    const bool success = InvertMatrix4x4Full(m, m);
    // Copied back on failure too, so the old values are lost even when false is returned.
    FromMatrix4x4(m);
    return success;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool success = Invert();
    Transpose();
    return success;
}

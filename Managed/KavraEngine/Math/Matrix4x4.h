#pragma once

// KavraEngine.Matrix4x4: 16 floats in column-major order, element (row r, column c) at flat index r + 4c,
// the layout the bindings read as the engine's 4x4 matrix. Products, element access, comparisons and text
// forms are computed here; inverses, transposes and the constructors needing trigonometry are internal
// calls.

#include <cstddef>
#include <cstdint>

#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Matrix4x4
{
    VANTOR_DECLARE_CLASS(Matrix4x4);
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;

    // Flat index 0 to 15; anything else raises System.IndexOutOfRangeException before reading or writing.
    float GetElement(int32_t index) const;
    // Element (row, column) without a check, for the products below.
    float At(int row, int column) const;
    void SetElement(int32_t index, float value);
    // Through the flat index row + 4 x column: only that index is checked, so (4, 0) is element 4.
    float GetElementAt(int32_t row, int32_t column) const;
    void SetElementAt(int32_t row, int32_t column, float value);
    Vector4 GetColumn(int32_t index) const;
    Vector4 GetRow(int32_t index) const;
    // Element by element in the order x, y, z, w: a bad index fails at its first element, after the
    // elements before it were written.
    void SetColumn(int32_t index, Vector4 value);
    void SetRow(int32_t index, Vector4 value);

    static Matrix4x4 Multiply(const Matrix4x4& a, const Matrix4x4& b);
    static Vector4 MultiplyVector4(const Matrix4x4& m, Vector4 v);
    // Rows 0 to 3 applied to (p, 1), then the first three multiplied by 1 / w (IEEE results for w = 0).
    Vector3 TransformPointProjective(Vector3 p) const;
    // Rows 0 to 2 applied to (p, 1); no division.
    Vector3 TransformPointAffine(Vector3 p) const;
    // The upper-left 3x3 part applied to d.
    Vector3 TransformDirection(Vector3 d) const;

    static Matrix4x4 ScaleMatrix(Vector3 s);
    static Matrix4x4 Zero();
    static Matrix4x4 Identity();

    // Column by column with the four-component tolerance (squared distance below 9.99999944e-11).
    static bool ApproxEquals(const Matrix4x4& a, const Matrix4x4& b);
    static bool ApproxNotEquals(const Matrix4x4& a, const Matrix4x4& b) { return !ApproxEquals(a, b); }

    // All zeros for a singular matrix.
    static Matrix4x4 Inverse(Matrix4x4 m);
    Matrix4x4 GetInverse() const { return Inverse(*this); }
    static Matrix4x4 Transpose(Matrix4x4 m);
    Matrix4x4 GetTranspose() const { return Transpose(*this); }
    // False for a singular input; output then receives all zeros.
    static bool Invert(Matrix4x4 input, Matrix4x4* output);
    // Every element within 1e-5 of the identity's.
    bool get_isIdentity() const;
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    void SetTranslateRotateScale(Vector3 position, Quaternion rotation, Vector3 scale);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // fov in degrees.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);

    // The internal calls themselves, with their arguments by reference.
    static Matrix4x4 INTERNAL_CALL_Inverse(Matrix4x4* m);
    static Matrix4x4 INTERNAL_CALL_Transpose(Matrix4x4* m);
    static bool INTERNAL_CALL_Invert(Matrix4x4* input, Matrix4x4* output);
    static Matrix4x4 INTERNAL_CALL_TRS(Vector3* position, Quaternion* rotation, Vector3* scale);

    // Exact equality: only a boxed Matrix4x4, compared column by column (NaN equal to NaN).
    bool Equals(vantor::Object* other) const;
    int32_t GetHashCode() const;
    // Row by row: m00, m01, m02, m03, m10, ...
    vantor::ManagedString* ToString() const;
    vantor::ManagedString* ToString(const vantor::ManagedString* format) const;
};
// Flat index r + 4c to field.
inline constexpr float Matrix4x4::*kMatrixElements[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30, &Matrix4x4::m01, &Matrix4x4::m11,
    &Matrix4x4::m21, &Matrix4x4::m31, &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33,
};

inline float Matrix4x4::At(int row, int column) const
{
    return this->*kMatrixElements[row + 4 * column];
}

// Inline: game code calls these per item in its inner loops.
inline Matrix4x4 Matrix4x4::Multiply(const Matrix4x4& a, const Matrix4x4& b)
{
    Matrix4x4 result;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            result.*kMatrixElements[row + 4 * column] =
                a.At(row, 0) * b.At(0, column) + a.At(row, 1) * b.At(1, column) +
                a.At(row, 2) * b.At(2, column) + a.At(row, 3) * b.At(3, column);
    return result;
}

inline Vector4 Matrix4x4::MultiplyVector4(const Matrix4x4& m, Vector4 v)
{
    float r[4];
    for (int row = 0; row < 4; ++row)
        r[row] = m.At(row, 0) * v.x + m.At(row, 1) * v.y + m.At(row, 2) * v.z + m.At(row, 3) * v.w;
    return {r[0], r[1], r[2], r[3]};
}

inline Vector3 Matrix4x4::TransformPointProjective(Vector3 p) const
{
    Vector3 result;
    result.x = (p.x * m00 + p.y * m01 + p.z * m02) + m03;
    result.y = (p.x * m10 + p.y * m11 + p.z * m12) + m13;
    result.z = (p.x * m20 + p.y * m21 + p.z * m22) + m23;
    const float w = (p.x * m30 + p.y * m31 + p.z * m32) + m33;
    const float inverseW = 1.0f / w;
    result.x *= inverseW;
    result.y *= inverseW;
    result.z *= inverseW;
    return result;
}

inline Vector3 Matrix4x4::TransformPointAffine(Vector3 p) const
{
    Vector3 result;
    result.x = (p.x * m00 + p.y * m01 + p.z * m02) + m03;
    result.y = (p.x * m10 + p.y * m11 + p.z * m12) + m13;
    result.z = (p.x * m20 + p.y * m21 + p.z * m22) + m23;
    return result;
}

inline Vector3 Matrix4x4::TransformDirection(Vector3 d) const
{
    Vector3 result;
    result.x = d.x * m00 + d.y * m01 + d.z * m02;
    result.y = d.x * m10 + d.y * m11 + d.z * m12;
    result.z = d.x * m20 + d.y * m21 + d.z * m22;
    return result;
}

static_assert(sizeof(Matrix4x4) == 64);
static_assert(offsetof(Matrix4x4, m00) == 0 && offsetof(Matrix4x4, m10) == 4 &&
              offsetof(Matrix4x4, m01) == 16 && offsetof(Matrix4x4, m23) == 56 &&
              offsetof(Matrix4x4, m33) == 60);
} // namespace kavraengine

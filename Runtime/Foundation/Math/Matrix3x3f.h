#pragma once

#include "Runtime/Foundation/Math/Vector3f.h"

class Matrix4x4f;

// 3x3 float matrix, column-major: element (row r, column c) at index 3c + r. Used for the rotation
// and scale part of a Matrix4x4f and for normal transforms.
class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default;

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator()(int row, int column) { return m_Data[row + column * 3]; }
    const float& operator()(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetColumn(int column) const
    {
        return Vector3f(m_Data[column * 3], m_Data[column * 3 + 1], m_Data[column * 3 + 2]);
    }
    void SetColumn(int column, const Vector3f& v)
    {
        m_Data[column * 3] = v.x;
        m_Data[column * 3 + 1] = v.y;
        m_Data[column * 3 + 2] = v.z;
    }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetScale(const Vector3f& scale);
    // Rows 0, 1, 2 become a, b, c: for an orthonormal basis the inverse of the rotation whose columns
    // are a, b, c.
    Matrix3x3f& SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    // The upper-left 3x3 part of m.
    Matrix3x3f& FromMatrix4x4(const Matrix4x4f& m);

    // this = this x other. other must not be this.
    Matrix3x3f& MultiplyInPlace(const Matrix3x3f& other);
    Matrix3x3f& Transpose();
    // Inverts through the full 4x4 inverse; a singular matrix becomes all zeros and false is returned.
    bool Invert();
    // Invert, then transpose (the normal matrix). Returns the inversion's result.
    bool InvertTranspose();

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    // Transpose(this) x v: applies the inverse of an orthonormal rotation.
    Vector3f MultiplyVector3Transpose(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
                        m_Data[3] * v.x + m_Data[4] * v.y + m_Data[5] * v.z,
                        m_Data[6] * v.x + m_Data[7] * v.y + m_Data[8] * v.z);
    }
};

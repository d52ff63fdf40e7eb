#pragma once

#include <cstddef>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"

struct Quaternionf;

// 4x4 float matrix, column-major: element (row r, column c) at index 4c + r. Columns 0-2 are the
// images of the x, y and z axes, column 3 the translation; points are column vectors, p' = M p.
// Projections follow the OpenGL clip convention (z/w from -1 at the near plane to +1 at the far).
class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default;

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator()(int row, int column) { return m_Data[row + column * 4]; }
    const float& operator()(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    void SetPosition(const Vector3f& p)
    {
        m_Data[12] = p.x;
        m_Data[13] = p.y;
        m_Data[14] = p.z;
    }

    // The affine part applied to (p, 1); no division by w.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    // The 3x3 part applied to a direction.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    // Full product with (p, 1) followed by division by w; false (and out untouched) when |w| <= 1e-7.
    bool PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const;

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetFromFloats(const float* values);
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetScale(const Vector3f& s);
    // Rows 0, 1, 2 of the 3x3 part become a, b, c; translation 0.
    Matrix4x4f& SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix4x4f& SetPositionAndBasis(const Vector3f& p, const Vector3f& x, const Vector3f& y,
                                    const Vector3f& z);

    // this = this x other; other may be this.
    Matrix4x4f& MultiplyInPlace(const Matrix4x4f& other);
    // this = this x diag(s.x, s.y, s.z, 1).
    Matrix4x4f& Scale(const Vector3f& s);
    // this = this x translation(t).
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& Transpose();

    // fovY in degrees.
    Matrix4x4f& SetPerspective(float fovY, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    // Note the argument order: the upper edge before the lower one.
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);
    // Note the argument order: bottom before top.
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // Translation x rotation (column 3 = position).
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    // Translation x rotation x scale.
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // The inverse of SetTR(position, rotation).
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);

    // Determinant of the full matrix, summed in double precision.
    double GetDeterminant() const;
    // Every element within epsilon (strictly) of the identity's.
    bool IsIdentity(float epsilon = 1e-5f) const;

    static Matrix4x4f Identity()
    {
        Matrix4x4f m;
        m.SetIdentity();
        return m;
    }

    // Stored form "Matrix4x4f": sixteen floats "e00", "e01" ... "e33" (eRC: row R, column C), row 0
    // first, whatever the column-major layout in memory.
    static const char* GetTypeString() { return "Matrix4x4f"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 64;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(m_Data[row + column * 4], kNames[row * 4 + column]);
    }
};

enum TransformScaleType
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2
};

// Gauss-Jordan with partial pivoting. in and out may be the same matrix. On a zero pivot out is set to
// all zeros and false is returned.
bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out);
// Inverse of an affine matrix (bottom row taken as 0, 0, 0, 1). False and all zeros when the 3x3
// determinant d has d*d < 1e-25. in and out must be distinct.
bool InvertMatrix3DAffine(const Matrix4x4f& in, Matrix4x4f& out);

// Affine product of the 3x4 parts; out's bottom row is (0, 0, 0, 1). out must differ from a and b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// out = a x b; out may be a or b.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

// |a[i] - b[i]| < epsilon for all 16 elements.
bool MatricesAlmostEqual(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = 1e-5f);

// Classifies the lengths of the first three columns; uniformScale receives the scale for type 1 and 1
// otherwise.
TransformScaleType ComputeTransformScaleType(const Matrix4x4f& m, float& uniformScale, float epsilon = 1e-5f);

// Array transforms: count <= 0 does nothing; in and out may be the same array. Strides are in bytes.
void TransformVectorArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPointArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformVectorArrayStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride,
                                 int count);
void TransformPointArrayStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride,
                                int count);

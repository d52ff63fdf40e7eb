#include "Managed/KavraEngine/Math/Matrix4x4.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Math/MathConventions.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
namespace
{
using Element = float Matrix4x4::*;
// Flat index r + 4c to field.
constexpr Element kElements[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30, &Matrix4x4::m01, &Matrix4x4::m11,
    &Matrix4x4::m21, &Matrix4x4::m31, &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33,
};

inline float At(const Matrix4x4& m, int row, int column)
{
    return m.*kElements[row + 4 * column];
}

// The 16 elements row by row, as the text forms list them.
void RowOrder(const Matrix4x4& m, float out[16])
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[row * 4 + column] = At(m, row, column);
}

constexpr const char* kMatrixText = "{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                                    "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n";
constexpr const char* kMatrixFormattedText = "{0}\t{1}\t{2}\t{3}\n{4}\t{5}\t{6}\t{7}\n"
                                             "{8}\t{9}\t{10}\t{11}\n{12}\t{13}\t{14}\t{15}\n";
} // namespace

float Matrix4x4::GetElement(int32_t index) const
{
    if (static_cast<uint32_t>(index) >= 16u)
        math::RaiseIndexError("Invalid matrix index!");
    return this->*kElements[index];
}

void Matrix4x4::SetElement(int32_t index, float value)
{
    if (static_cast<uint32_t>(index) >= 16u)
        math::RaiseIndexError("Invalid matrix index!");
    this->*kElements[index] = value;
}

float Matrix4x4::GetElementAt(int32_t row, int32_t column) const
{
    // Wrapping arithmetic: a huge row or column must reach the index check, not overflow.
    return GetElement(static_cast<int32_t>(static_cast<uint32_t>(row) + 4u * static_cast<uint32_t>(column)));
}

void Matrix4x4::SetElementAt(int32_t row, int32_t column, float value)
{
    SetElement(static_cast<int32_t>(static_cast<uint32_t>(row) + 4u * static_cast<uint32_t>(column)), value);
}

Vector4 Matrix4x4::GetColumn(int32_t index) const
{
    return {GetElementAt(0, index), GetElementAt(1, index), GetElementAt(2, index), GetElementAt(3, index)};
}

Vector4 Matrix4x4::GetRow(int32_t index) const
{
    return {GetElementAt(index, 0), GetElementAt(index, 1), GetElementAt(index, 2), GetElementAt(index, 3)};
}

void Matrix4x4::SetColumn(int32_t index, Vector4 value)
{
    SetElementAt(0, index, value.x);
    SetElementAt(1, index, value.y);
    SetElementAt(2, index, value.z);
    SetElementAt(3, index, value.w);
}

void Matrix4x4::SetRow(int32_t index, Vector4 value)
{
    SetElementAt(index, 0, value.x);
    SetElementAt(index, 1, value.y);
    SetElementAt(index, 2, value.z);
    SetElementAt(index, 3, value.w);
}

Matrix4x4 Matrix4x4::Multiply(const Matrix4x4& a, const Matrix4x4& b)
{
    Matrix4x4 result;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            result.*kElements[row + 4 * column] =
                At(a, row, 0) * At(b, 0, column) + At(a, row, 1) * At(b, 1, column) +
                At(a, row, 2) * At(b, 2, column) + At(a, row, 3) * At(b, 3, column);
    return result;
}

Vector4 Matrix4x4::MultiplyVector4(const Matrix4x4& m, Vector4 v)
{
    float r[4];
    for (int row = 0; row < 4; ++row)
        r[row] = At(m, row, 0) * v.x + At(m, row, 1) * v.y + At(m, row, 2) * v.z + At(m, row, 3) * v.w;
    return {r[0], r[1], r[2], r[3]};
}

Vector3 Matrix4x4::TransformPointProjective(Vector3 p) const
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

Vector3 Matrix4x4::TransformPointAffine(Vector3 p) const
{
    Vector3 result;
    result.x = (p.x * m00 + p.y * m01 + p.z * m02) + m03;
    result.y = (p.x * m10 + p.y * m11 + p.z * m12) + m13;
    result.z = (p.x * m20 + p.y * m21 + p.z * m22) + m23;
    return result;
}

Vector3 Matrix4x4::TransformDirection(Vector3 d) const
{
    Vector3 result;
    result.x = d.x * m00 + d.y * m01 + d.z * m02;
    result.y = d.x * m10 + d.y * m11 + d.z * m12;
    result.z = d.x * m20 + d.y * m21 + d.z * m22;
    return result;
}

Matrix4x4 Matrix4x4::ScaleMatrix(Vector3 s)
{
    Matrix4x4 result = Zero();
    result.m00 = s.x;
    result.m11 = s.y;
    result.m22 = s.z;
    result.m33 = 1.0f;
    return result;
}

Matrix4x4 Matrix4x4::Zero()
{
    return {};
}

Matrix4x4 Matrix4x4::Identity()
{
    Matrix4x4 result{};
    result.m00 = result.m11 = result.m22 = result.m33 = 1.0f;
    return result;
}

bool Matrix4x4::ApproxEquals(const Matrix4x4& a, const Matrix4x4& b)
{
    for (int32_t column = 0; column < 4; ++column)
        if (!Vector4::ApproxEquals(a.GetColumn(column), b.GetColumn(column)))
            return false;
    return true;
}

Matrix4x4 Matrix4x4::Inverse(Matrix4x4 m)
{
    return INTERNAL_CALL_Inverse(&m);
}

Matrix4x4 Matrix4x4::Transpose(Matrix4x4 m)
{
    return INTERNAL_CALL_Transpose(&m);
}

bool Matrix4x4::Invert(Matrix4x4 input, Matrix4x4* output)
{
    return INTERNAL_CALL_Invert(&input, output);
}

bool Matrix4x4::get_isIdentity() const
{
    Matrix4x4 self = *this;
    return icall::BoolResult(icall::Get_Matrix4x4_get_isIdentity()(&self));
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale)
{
    return INTERNAL_CALL_TRS(&position, &rotation, &scale);
}

void Matrix4x4::SetTranslateRotateScale(Vector3 position, Quaternion rotation, Vector3 scale)
{
    *this = TRS(position, rotation, scale);
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    return icall::Get_Matrix4x4_Ortho()(left, right, bottom, top, zNear, zFar);
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar)
{
    return icall::Get_Matrix4x4_Perspective()(fov, aspect, zNear, zFar);
}

Matrix4x4 Matrix4x4::INTERNAL_CALL_Inverse(Matrix4x4* m)
{
    return icall::Get_Matrix4x4_INTERNAL_CALL_Inverse()(m);
}

Matrix4x4 Matrix4x4::INTERNAL_CALL_Transpose(Matrix4x4* m)
{
    return icall::Get_Matrix4x4_INTERNAL_CALL_Transpose()(m);
}

bool Matrix4x4::INTERNAL_CALL_Invert(Matrix4x4* input, Matrix4x4* output)
{
    return icall::BoolResult(icall::Get_Matrix4x4_INTERNAL_CALL_Invert()(input, output));
}

Matrix4x4 Matrix4x4::INTERNAL_CALL_TRS(Vector3* position, Quaternion* rotation, Vector3* scale)
{
    return icall::Get_Matrix4x4_INTERNAL_CALL_TRS()(position, rotation, scale);
}

bool Matrix4x4::Equals(vantor::Object* other) const
{
    if (other == nullptr || other->klass != vantor::ClassOf<Matrix4x4>())
        return false;
    const Matrix4x4 m = vantor::UnboxAs<Matrix4x4>(other);
    for (int32_t column = 0; column < 4; ++column)
        if (!GetColumn(column).EqualsValue(m.GetColumn(column)))
            return false;
    return true;
}

int32_t Matrix4x4::GetHashCode() const
{
    return math::CombineHash(GetColumn(0).GetHashCode(), GetColumn(1).GetHashCode(),
                             GetColumn(2).GetHashCode(), GetColumn(3).GetHashCode());
}

vantor::ManagedString* Matrix4x4::ToString() const
{
    float values[16];
    RowOrder(*this, values);
    return math::FormatFloats(kMatrixText, values, 16);
}

vantor::ManagedString* Matrix4x4::ToString(const vantor::ManagedString* format) const
{
    float values[16];
    RowOrder(*this, values);
    return math::FormatFloatsWith(kMatrixFormattedText, format, values, 16);
}

VANTOR_CLASS_BEGIN(Matrix4x4, "KavraEngine", "Matrix4x4", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(m00, vantor::kFieldPublic)
VANTOR_FIELD(m10, vantor::kFieldPublic)
VANTOR_FIELD(m20, vantor::kFieldPublic)
VANTOR_FIELD(m30, vantor::kFieldPublic)
VANTOR_FIELD(m01, vantor::kFieldPublic)
VANTOR_FIELD(m11, vantor::kFieldPublic)
VANTOR_FIELD(m21, vantor::kFieldPublic)
VANTOR_FIELD(m31, vantor::kFieldPublic)
VANTOR_FIELD(m02, vantor::kFieldPublic)
VANTOR_FIELD(m12, vantor::kFieldPublic)
VANTOR_FIELD(m22, vantor::kFieldPublic)
VANTOR_FIELD(m32, vantor::kFieldPublic)
VANTOR_FIELD(m03, vantor::kFieldPublic)
VANTOR_FIELD(m13, vantor::kFieldPublic)
VANTOR_FIELD(m23, vantor::kFieldPublic)
VANTOR_FIELD(m33, vantor::kFieldPublic)
VANTOR_VIRTUAL_METHOD("Equals", &math::ValueEquals<Matrix4x4>)
VANTOR_VIRTUAL_METHOD("GetHashCode", &math::ValueGetHashCode<Matrix4x4>)
VANTOR_VIRTUAL_METHOD("ToString", &math::ValueToString<Matrix4x4>)
VANTOR_CLASS_END()
} // namespace kavraengine

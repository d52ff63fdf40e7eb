/*
 * Reads, writes, builds and compares 4x4 matrices. Row and column access funnels through
 * GetElementAt and SetElementAt into the flat-index GetElement and SetElement, where the index is
 * checked. Inverse, Transpose, Invert and TRS take their arguments by value and pass the addresses
 * of those copies to an INTERNAL_CALL_ method, which fetches the engine function from icall and
 * calls it. Ortho and Perspective have only scalars to pass and call icall directly. The table at
 * the end registers the fields and the virtual methods.
 */
#include "Managed/KavraEngine/Math/Matrix4x4.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Math/MathConventions.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
namespace
{
// The 16 elements row by row, as the text forms list them.
void RowOrder(const Matrix4x4& m, float out[16])
{
    // Storage runs down the columns, so a plain copy would list the transpose. Here out[1] is m01,
    // which sits at flat index 4.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[row * 4 + column] = m.At(row, column);
}

constexpr const char* kMatrixText = "{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                                    "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n";
// No precision in these placeholders: the caller's format goes to FormatFloatsWith as a separate
// argument.
constexpr const char* kMatrixFormattedText = "{0}\t{1}\t{2}\t{3}\n{4}\t{5}\t{6}\t{7}\n"
                                             "{8}\t{9}\t{10}\t{11}\n{12}\t{13}\t{14}\t{15}\n";
} // namespace

float Matrix4x4::GetElement(int32_t index) const
{
    // The unsigned cast covers both ends with one test: -1 becomes 4294967295 and fails like 16
    // does. It has to precede the table lookup, which has no bound of its own.
    if (static_cast<uint32_t>(index) >= 16u)
        math::RaiseIndexError("Invalid matrix index!");
    return this->*kMatrixElements[index];
}

void Matrix4x4::SetElement(int32_t index, float value)
{
    if (static_cast<uint32_t>(index) >= 16u)
        math::RaiseIndexError("Invalid matrix index!");
    this->*kMatrixElements[index] = value;
}

// (2, 3) gives 2 + 12 = 14, which is m23. A negative row can also land in range: (-1, 1) gives 3,
// which is m30.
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
    // Column 4 starts at flat index 16 and column -1 at -4, so both raise before anything is
    // written.
    SetElementAt(0, index, value.x);
    SetElementAt(1, index, value.y);
    SetElementAt(2, index, value.z);
    SetElementAt(3, index, value.w);
}

void Matrix4x4::SetRow(int32_t index, Vector4 value)
{
    // Row 4 maps to flat indices 4, 8, 12 and 16, so m01, m02 and m03 are already overwritten when
    // the last write raises.
    SetElementAt(index, 0, value.x);
    SetElementAt(index, 1, value.y);
    SetElementAt(index, 2, value.z);
    SetElementAt(index, 3, value.w);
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
    // The empty braces value-initialise the struct, which sets all 16 floats to zero. ScaleMatrix
    // relies on this for its off-diagonal elements.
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
    // The tolerance applies to each column separately and is not summed over the matrix. A single
    // element off by 0.000005 passes (squared 2.5e-11), one off by 0.00002 fails (4e-10).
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
    // input is already a copy, so output may point at the very matrix the caller passed in.
    return INTERNAL_CALL_Invert(&input, output);
}

bool Matrix4x4::get_isIdentity() const
{
    // The method is const, so the call gets the address of a local copy and not of this object.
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
    return math::BoxedFloatsEqual(*this, other);
}

int32_t Matrix4x4::GetHashCode() const
{
    // Equal matrices must hash alike, so a change to what Equals compares needs a matching change
    // here.
    return math::CombineHash(GetColumn(0).GetHashCode(), GetColumn(1).GetHashCode(),
                             GetColumn(2).GetHashCode(), GetColumn(3).GetHashCode());
}

vantor::ManagedString* Matrix4x4::ToString() const
{
    float values[16];
    RowOrder(*this, values);
    // The count must match the placeholders {0} to {15} in the text.
    return math::FormatFloats(kMatrixText, values, 16);
}

vantor::ManagedString* Matrix4x4::ToString(const vantor::ManagedString* format) const
{
    float values[16];
    RowOrder(*this, values);
    return math::FormatFloatsWith(kMatrixFormattedText, format, values, 16);
}

// Fields are listed in storage order, down each column, matching the declaration in the struct.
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

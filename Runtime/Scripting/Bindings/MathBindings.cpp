// The callbacks of KavraEngine.Quaternion, Matrix4x4, Bounds and Mathf. Arguments by reference are read
// as the engine's own math types (the managed layouts are the same); results come back by value. None of
// them raises.

#include <cmath>
#include <cstdint>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Geometry/Ray.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"

// The axis need not be unit length: its length divides the sine. Axes of length 1e-6 or less (and NaN
// lengths) give the identity. The angle is in degrees.
Quaternionf Quaternion_INTERNAL_CALL_AngleAxis(float angle, const Vector3f* axis)
{
    const float length = std::sqrt(axis->x * axis->x + axis->y * axis->y + axis->z * axis->z);
    if (!(length > 1e-6f))
        return Quaternionf::identity();
    const float half = ((angle / 360.0f) * 2.0f) * 3.1415927f * 0.5f;
    const float s = std::sin(half) / length;
    return Quaternionf(axis->x * s, axis->y * s, axis->z * s, std::cos(half));
}

Quaternionf Quaternion_INTERNAL_CALL_FromToRotation(const Vector3f* from, const Vector3f* to)
{
    return FromToRotation(*from, *to);
}

// When no look basis exists (forward parallel to up, or too short) a long enough forward still gets the
// rotation taking +z to it; a forward of length 1e-5 or less logs and gives the identity.
Quaternionf Quaternion_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* up)
{
    Quaternionf result = Quaternionf::identity();
    if (LookRotationToQuaternion(*forward, *up, result))
        return result;
    const float length = Magnitude(*forward);
    if (length > 1e-5f)
        return FromToRotationNormalized(Vector3f(0.0f, 0.0f, 1.0f), *forward / length);
    LogEngineMessage("Look rotation viewing vector is zero", 0, "", __LINE__, kLogMessage, 0);
    return result;
}

// t is clamped to [0, 1] here (NaN passes through); the kernel itself does not clamp.
Quaternionf Quaternion_INTERNAL_CALL_Slerp(const Quaternionf* a, const Quaternionf* b, float t)
{
    if (t > 1.0f)
        t = 1.0f;
    else if (t < 0.0f)
        t = 0.0f;
    return Slerp(*a, *b, t);
}

// The conjugate: the inverse of a unit quaternion only; nothing is divided by the squared length.
Quaternionf Quaternion_INTERNAL_CALL_Inverse(const Quaternionf* q)
{
    return Conjugate(*q);
}

// Radians, each in about [0, 2 pi). The quaternion is normalised first; shorter than 1e-5 counts as the
// identity.
Vector3f Quaternion_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* q)
{
    const float length = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
    const Quaternionf unit = length < 1e-5f ? Quaternionf::identity() : *q / length;
    return QuaternionToEuler(unit);
}

Quaternionf Quaternion_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler)
{
    return EulerToQuaternion(*euler);
}

// A singular matrix inverts to all zeros.
Matrix4x4f Matrix4x4_INTERNAL_CALL_Inverse(const Matrix4x4f* m)
{
    Matrix4x4f result = *m;
    InvertMatrix4x4Full(result, result);
    return result;
}

Matrix4x4f Matrix4x4_INTERNAL_CALL_Transpose(const Matrix4x4f* m)
{
    Matrix4x4f result = *m;
    result.Transpose();
    return result;
}

// False for a singular input, whose output is then all zeros.
ScriptingBool Matrix4x4_INTERNAL_CALL_Invert(const Matrix4x4f* input, Matrix4x4f* output)
{
    return ToScriptingBool(InvertMatrix4x4Full(*input, *output));
}

ScriptingBool Matrix4x4_get_isIdentity(const Matrix4x4f* m)
{
    return ToScriptingBool(m->IsIdentity(1e-5f));
}

Matrix4x4f Matrix4x4_INTERNAL_CALL_TRS(const Vector3f* position, const Quaternionf* rotation,
                                       const Vector3f* scale)
{
    Matrix4x4f result;
    result.SetTRS(*position, *rotation, *scale);
    return result;
}

Matrix4x4f Matrix4x4_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetOrtho(left, right, bottom, top, zNear, zFar);
    return result;
}

// fov in degrees.
Matrix4x4f Matrix4x4_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetPerspective(fov, aspect, zNear, zFar);
    return result;
}

// Inclusive: a point on a face is inside.
ScriptingBool Bounds_INTERNAL_CALL_Internal_Contains(const AABB* box, const Vector3f* point)
{
    return ToScriptingBool(box->Contains(*point));
}

float Bounds_INTERNAL_CALL_Internal_SqrDistance(const AABB* box, const Vector3f* point)
{
    return SqrDistancePointAABB(*point, *box);
}

// distance receives the entry distance (negative from inside the box), written only on a hit.
ScriptingBool Bounds_INTERNAL_CALL_Internal_IntersectRay(const Ray* ray, const AABB* box, float* distance)
{
    return ToScriptingBool(IntersectRayAABB(*ray, *box, *distance));
}

// The sRGB decoding curve; values of 1 and above skip the offset and are not clamped.
float Mathf_GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    return std::pow(value, 2.4f);
}

// Unsigned, so that the wrap-around at 32 bits is defined: 0 gives 0, 2^30 + 1 to 2^31 - 1 give -2^31,
// every negative value but -2^31 gives 0.
int32_t Mathf_NextPowerOfTwo(int32_t value)
{
    uint32_t n = static_cast<uint32_t>(value) - 1u;
    n |= n >> 16;
    n |= n >> 8;
    n |= n >> 4;
    n |= n >> 2;
    n |= n >> 1;
    return static_cast<int32_t>(n + 1u);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/MathBindings.def"
#undef KAVRA_BINDING

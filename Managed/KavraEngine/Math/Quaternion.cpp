/*
 * Wraps the engine's quaternion functions for scripts and adds the approximate comparison, exact
 * equality, hashing and text form. A public method takes values, then passes the addresses of its
 * own copies to the matching INTERNAL_CALL_ method, which fetches the function from icall and
 * calls it. The engine side works in radians for Euler angles, so the degree methods convert on
 * the way in or out. The table at the end registers the constructor, fields and virtual methods.
 */
#include "Managed/KavraEngine/Math/Quaternion.h"

#include <bit>

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Math/MathConventions.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
namespace
{
// Dot products above this float (0.99999899, bits 0x3F7FFFEF) make two quaternions approximately equal.
const float kApproxDotLimit = std::bit_cast<float>(0x3F7FFFEFu);
} // namespace

void Quaternion::Construct(float inX, float inY, float inZ, float inW)
{
    x = inX;
    y = inY;
    z = inZ;
    w = inW;
}

bool Quaternion::ApproxNotEquals(Quaternion a, Quaternion b)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, so the
    // limit is a turn of about 0.16 degrees. Length counts too: (0, 0, 0, 0.5) against itself
    // gives 0.25 and is reported as different.
    return Dot(a, b) <= kApproxDotLimit;
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis)
{
    return INTERNAL_CALL_AngleAxis(angle, &axis);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to)
{
    return INTERNAL_CALL_FromToRotation(&from, &to);
}

Quaternion Quaternion::LookRotation(Vector3 forward)
{
    // A named local, because the internal call takes the up vector by address.
    Vector3 up{0.0f, 1.0f, 0.0f};
    return INTERNAL_CALL_LookRotation(&forward, &up);
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    return INTERNAL_CALL_Slerp(&a, &b, t);
}

Quaternion Quaternion::Inverse(Quaternion q)
{
    return INTERNAL_CALL_Inverse(&q);
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion q)
{
    return INTERNAL_CALL_Internal_ToEulerRad(&q);
}

Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    return INTERNAL_CALL_Internal_FromEulerRad(&euler);
}

Vector3 Quaternion::GetEulerDegrees() const
{
    // The conversion happens after the call: a y of pi / 2 radians comes back as about 90.
    const Vector3 radians = Internal_ToEulerRad(*this);
    return {radians.x * math::kRadiansToDegrees, radians.y * math::kRadiansToDegrees,
            radians.z * math::kRadiansToDegrees};
}

Quaternion Quaternion::FromEulerDegrees(float inX, float inY, float inZ)
{
    // Converts before the call, so 90 goes in as about 1.5708. The Vector3 overload forwards here,
    // which keeps the conversion in one place.
    return Internal_FromEulerRad(
        {inX * math::kDegreesToRadians, inY * math::kDegreesToRadians, inZ * math::kDegreesToRadians});
}

Quaternion Quaternion::FromEulerDegrees(Vector3 euler)
{
    return FromEulerDegrees(euler.x, euler.y, euler.z);
}

Quaternion Quaternion::INTERNAL_CALL_AngleAxis(float angle, Vector3* axis)
{
    // The first call fetches the engine function, the second pair of parentheses invokes it. The
    // other INTERNAL_CALL_ methods follow the same pattern.
    return icall::Get_Quaternion_INTERNAL_CALL_AngleAxis()(angle, axis);
}

Quaternion Quaternion::INTERNAL_CALL_FromToRotation(Vector3* from, Vector3* to)
{
    return icall::Get_Quaternion_INTERNAL_CALL_FromToRotation()(from, to);
}

Quaternion Quaternion::INTERNAL_CALL_LookRotation(Vector3* forward, Vector3* up)
{
    return icall::Get_Quaternion_INTERNAL_CALL_LookRotation()(forward, up);
}

Quaternion Quaternion::INTERNAL_CALL_Slerp(Quaternion* a, Quaternion* b, float t)
{
    // t is passed on as it came; no clamping is done on this side.
    return icall::Get_Quaternion_INTERNAL_CALL_Slerp()(a, b, t);
}

Quaternion Quaternion::INTERNAL_CALL_Inverse(Quaternion* q)
{
    return icall::Get_Quaternion_INTERNAL_CALL_Inverse()(q);
}

Vector3 Quaternion::INTERNAL_CALL_Internal_ToEulerRad(Quaternion* q)
{
    return icall::Get_Quaternion_INTERNAL_CALL_Internal_ToEulerRad()(q);
}

Quaternion Quaternion::INTERNAL_CALL_Internal_FromEulerRad(Vector3* euler)
{
    return icall::Get_Quaternion_INTERNAL_CALL_Internal_FromEulerRad()(euler);
}

bool Quaternion::Equals(vantor::Object* other) const
{
    // Compares components and not rotations, so q and -q are unequal although they turn a vector
    // the same way.
    return math::BoxedFloatsEqual(*this, other);
}

int32_t Quaternion::GetHashCode() const
{
    return math::CombineHash(math::FloatHash(x), math::FloatHash(y), math::FloatHash(z), math::FloatHash(w));
}

vantor::ManagedString* Quaternion::ToString() const
{
    const float values[4] = {x, y, z, w};
    // The count must agree with the array and with the four placeholders expected by the text.
    return math::FormatFloats(math::kFourComponentText, values, 4);
}

namespace
{
// Adapts Construct to the form registered as .ctor: a pointer to existing storage first and the
// method record last, which is ignored. It fills that storage and allocates nothing.
void Quaternion_ctor(Quaternion* self, float x, float y, float z, float w, const vantor::Method*)
{
    self->Construct(x, y, z, w);
}
} // namespace

VANTOR_CLASS_BEGIN(Quaternion, "KavraEngine", "Quaternion", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(x, vantor::kFieldPublic)
VANTOR_FIELD(y, vantor::kFieldPublic)
VANTOR_FIELD(z, vantor::kFieldPublic)
VANTOR_FIELD(w, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Quaternion_ctor)
VANTOR_VIRTUAL_METHOD("Equals", &math::ValueEquals<Quaternion>)
VANTOR_VIRTUAL_METHOD("GetHashCode", &math::ValueGetHashCode<Quaternion>)
VANTOR_VIRTUAL_METHOD("ToString", &math::ValueToString<Quaternion>)
VANTOR_CLASS_END()
} // namespace kavraengine

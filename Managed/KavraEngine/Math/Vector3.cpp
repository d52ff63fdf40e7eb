#include "Managed/KavraEngine/Math/Vector3.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
float Vector3::GetComponentByIndex(int32_t index) const
{
    switch (static_cast<uint32_t>(index))
    {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    default:
        math::RaiseIndexError("Invalid Vector3 index!");
    }
}

void Vector3::SetComponentByIndex(int32_t index, float value)
{
    switch (static_cast<uint32_t>(index))
    {
    case 0:
        x = value;
        break;
    case 1:
        y = value;
        break;
    case 2:
        z = value;
        break;
    default:
        math::RaiseIndexError("Invalid Vector3 index!");
    }
}

float Vector3::AngleDegrees(Vector3 from, Vector3 to)
{
    float d = Dot(NormalizeVector(from), NormalizeVector(to));
    d = d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d);
    return std::acos(d) * math::kRadiansToDegrees;
}

bool Vector3::Equals(vantor::Object* other) const
{
    if (other == nullptr || other->klass != vantor::ClassOf<Vector3>())
        return false;
    return EqualsValue(vantor::UnboxAs<Vector3>(other));
}

vantor::ManagedString* Vector3::ToString() const
{
    const float values[] = {x, y, z};
    return math::FormatFloats("({0:F1}, {1:F1}, {2:F1})", values, 3);
}

vantor::ManagedString* Vector3::ToString(vantor::ManagedString* format) const
{
    const float values[] = {x, y, z};
    return math::FormatFloatsWith("({0}, {1}, {2})", format, values, 3);
}

namespace
{
bool Vector3_Equals(Vector3* self, vantor::Object* other, const vantor::Method*)
{
    return self->Equals(other);
}
int32_t Vector3_GetHashCode(Vector3* self, const vantor::Method*)
{
    return self->GetHashCode();
}
vantor::ManagedString* Vector3_ToString(Vector3* self, const vantor::Method*)
{
    return self->ToString();
}
} // namespace

VANTOR_CLASS_BEGIN(Vector3, "KavraEngine", "Vector3", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(x, vantor::kFieldPublic)
VANTOR_FIELD(y, vantor::kFieldPublic)
VANTOR_FIELD(z, vantor::kFieldPublic)
VANTOR_VIRTUAL_METHOD("Equals", &Vector3_Equals)
VANTOR_VIRTUAL_METHOD("GetHashCode", &Vector3_GetHashCode)
VANTOR_VIRTUAL_METHOD("ToString", &Vector3_ToString)
VANTOR_CLASS_END()
} // namespace kavraengine

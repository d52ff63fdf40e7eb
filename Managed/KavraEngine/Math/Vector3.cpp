#include "Managed/KavraEngine/Math/Vector3.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
float Vector3::GetComponentByIndex(int32_t index) const
{
    Vector3 copy = *this;
    return math::ComponentAt(copy, index, 3, "Invalid Vector3 index!");
}

void Vector3::SetComponentByIndex(int32_t index, float value)
{
    math::ComponentAt(*this, index, 3, "Invalid Vector3 index!") = value;
}

float Vector3::AngleDegrees(Vector3 from, Vector3 to)
{
    return math::DegreesFromCosine(Dot(NormalizeVector(from), NormalizeVector(to)));
}

bool Vector3::Equals(vantor::Object* other) const
{
    return math::BoxedFloatsEqual(*this, other);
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

VANTOR_CLASS_BEGIN(Vector3, "KavraEngine", "Vector3", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(x, vantor::kFieldPublic)
VANTOR_FIELD(y, vantor::kFieldPublic)
VANTOR_FIELD(z, vantor::kFieldPublic)
VANTOR_VIRTUAL_METHOD("Equals", &math::ValueEquals<Vector3>)
VANTOR_VIRTUAL_METHOD("GetHashCode", &math::ValueGetHashCode<Vector3>)
VANTOR_VIRTUAL_METHOD("ToString", &math::ValueToString<Vector3>)
VANTOR_CLASS_END()
} // namespace kavraengine

#include "Managed/KavraEngine/Math/Vector2.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
float Vector2::GetComponentByIndex(int32_t index) const
{
    Vector2 copy = *this;
    return math::ComponentAt(copy, index, 2, "Invalid Vector2 index!");
}

void Vector2::SetComponentByIndex(int32_t index, float value)
{
    math::ComponentAt(*this, index, 2, "Invalid Vector2 index!") = value;
}

float Vector2::AngleDegrees(Vector2 from, Vector2 to)
{
    return math::DegreesFromCosine(Dot(from.GetNormalized(), to.GetNormalized()));
}

bool Vector2::Equals(vantor::Object* other) const
{
    return math::BoxedFloatsEqual(*this, other);
}

vantor::ManagedString* Vector2::ToString() const
{
    const float values[] = {x, y};
    return math::FormatFloats("({0:F1}, {1:F1})", values, 2);
}

VANTOR_CLASS_BEGIN(Vector2, "KavraEngine", "Vector2", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(x, vantor::kFieldPublic)
VANTOR_FIELD(y, vantor::kFieldPublic)
VANTOR_VIRTUAL_METHOD("Equals", &math::ValueEquals<Vector2>)
VANTOR_VIRTUAL_METHOD("GetHashCode", &math::ValueGetHashCode<Vector2>)
VANTOR_VIRTUAL_METHOD("ToString", &math::ValueToString<Vector2>)
VANTOR_CLASS_END()
} // namespace kavraengine

#include "Managed/KavraEngine/Math/Vector2.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
float Vector2::GetComponentByIndex(int32_t index) const
{
    switch (static_cast<uint32_t>(index))
    {
    case 0:
        return x;
    case 1:
        return y;
    default:
        math::RaiseIndexError("Invalid Vector2 index!");
    }
}

void Vector2::SetComponentByIndex(int32_t index, float value)
{
    switch (static_cast<uint32_t>(index))
    {
    case 0:
        x = value;
        break;
    case 1:
        y = value;
        break;
    default:
        math::RaiseIndexError("Invalid Vector2 index!");
    }
}

float Vector2::AngleDegrees(Vector2 from, Vector2 to)
{
    float d = Dot(from.GetNormalized(), to.GetNormalized());
    d = d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d);
    return std::acos(d) * math::kRadiansToDegrees;
}

bool Vector2::Equals(vantor::Object* other) const
{
    if (other == nullptr || other->klass != vantor::ClassOf<Vector2>())
        return false;
    const Vector2 v = vantor::UnboxAs<Vector2>(other);
    return math::FloatEqualsForObject(x, v.x) && math::FloatEqualsForObject(y, v.y);
}

vantor::ManagedString* Vector2::ToString() const
{
    const float values[] = {x, y};
    return math::FormatFloats("({0:F1}, {1:F1})", values, 2);
}

namespace
{
bool Vector2_Equals(Vector2* self, vantor::Object* other, const vantor::Method*)
{
    return self->Equals(other);
}
int32_t Vector2_GetHashCode(Vector2* self, const vantor::Method*)
{
    return self->GetHashCode();
}
vantor::ManagedString* Vector2_ToString(Vector2* self, const vantor::Method*)
{
    return self->ToString();
}
} // namespace

VANTOR_CLASS_BEGIN(Vector2, "KavraEngine", "Vector2", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(x, vantor::kFieldPublic)
VANTOR_FIELD(y, vantor::kFieldPublic)
VANTOR_VIRTUAL_METHOD("Equals", &Vector2_Equals)
VANTOR_VIRTUAL_METHOD("GetHashCode", &Vector2_GetHashCode)
VANTOR_VIRTUAL_METHOD("ToString", &Vector2_ToString)
VANTOR_CLASS_END()
} // namespace kavraengine

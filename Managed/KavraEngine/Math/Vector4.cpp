#include "Managed/KavraEngine/Math/Vector4.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
float Vector4::GetComponentByIndex(int32_t index) const
{
    Vector4 copy = *this;
    return math::ComponentAt(copy, index, 4, "Invalid Vector4 index!");
}

void Vector4::SetComponentByIndex(int32_t index, float value)
{
    math::ComponentAt(*this, index, 4, "Invalid Vector4 index!") = value;
}

bool Vector4::Equals(vantor::Object* other) const
{
    return math::BoxedFloatsEqual(*this, other);
}

vantor::ManagedString* Vector4::ToString() const
{
    const float values[] = {x, y, z, w};
    return math::FormatFloats(math::kFourComponentText, values, 4);
}

VANTOR_CLASS_BEGIN(Vector4, "KavraEngine", "Vector4", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(x, vantor::kFieldPublic)
VANTOR_FIELD(y, vantor::kFieldPublic)
VANTOR_FIELD(z, vantor::kFieldPublic)
VANTOR_FIELD(w, vantor::kFieldPublic)
VANTOR_VIRTUAL_METHOD("Equals", &math::ValueEquals<Vector4>)
VANTOR_VIRTUAL_METHOD("GetHashCode", &math::ValueGetHashCode<Vector4>)
VANTOR_VIRTUAL_METHOD("ToString", &math::ValueToString<Vector4>)
VANTOR_CLASS_END()
} // namespace kavraengine

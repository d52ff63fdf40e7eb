#include "Managed/KavraEngine/Math/Color.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
bool Color::Equals(vantor::Object* other) const
{
    return math::BoxedFloatsEqual(*this, other);
}

vantor::ManagedString* Color::ToString() const
{
    const float values[] = {r, g, b, a};
    return math::FormatFloats("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", values, 4);
}

VANTOR_CLASS_BEGIN(Color, "KavraEngine", "Color", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(r, vantor::kFieldPublic)
VANTOR_FIELD(g, vantor::kFieldPublic)
VANTOR_FIELD(b, vantor::kFieldPublic)
VANTOR_FIELD(a, vantor::kFieldPublic)
VANTOR_VIRTUAL_METHOD("Equals", &math::ValueEquals<Color>)
VANTOR_VIRTUAL_METHOD("GetHashCode", &math::ValueGetHashCode<Color>)
VANTOR_VIRTUAL_METHOD("ToString", &math::ValueToString<Color>)
VANTOR_CLASS_END()
} // namespace kavraengine

#include "Managed/KavraEngine/Math/Rect.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
bool Rect::Equals(vantor::Object* other) const
{
    return math::BoxedFloatsEqual(*this, other);
}

vantor::ManagedString* Rect::ToString() const
{
    const float values[] = {x, y, width, height};
    return math::FormatFloats("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", values, 4);
}

VANTOR_CLASS_BEGIN(Rect, "KavraEngine", "Rect", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(x, vantor::kFieldPublic)
VANTOR_FIELD(y, vantor::kFieldPublic)
VANTOR_FIELD(width, vantor::kFieldPublic)
VANTOR_FIELD(height, vantor::kFieldPublic)
VANTOR_VIRTUAL_METHOD("Equals", &math::ValueEquals<Rect>)
VANTOR_VIRTUAL_METHOD("GetHashCode", &math::ValueGetHashCode<Rect>)
VANTOR_VIRTUAL_METHOD("ToString", &math::ValueToString<Rect>)
VANTOR_CLASS_END()
} // namespace kavraengine

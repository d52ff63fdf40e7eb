#include "Managed/KavraEngine/Math/Ray.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
vantor::ManagedString* Ray::ToString() const
{
    vantor::Object* values[] = {vantor::Box(m_Origin), vantor::Box(m_Direction)};
    return math::FormatObjects("Origin: {0}, Dir: {1}", values, 2);
}

VANTOR_CLASS_BEGIN(Ray, "KavraEngine", "Ray", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(m_Origin, vantor::kFieldPrivate)
VANTOR_FIELD(m_Direction, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("ToString", &math::ValueToString<Ray>)
VANTOR_CLASS_END()
} // namespace kavraengine

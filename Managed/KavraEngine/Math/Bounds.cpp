#include "Managed/KavraEngine/Math/Bounds.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
namespace
{
constexpr const char* kBoundsText = "Center: {0}, Extents: {1}";
}

bool Bounds::INTERNAL_CALL_Internal_Contains(Bounds* box, Vector3* point)
{
    return icall::BoolResult(icall::Get_Bounds_INTERNAL_CALL_Internal_Contains()(box, point));
}

float Bounds::INTERNAL_CALL_Internal_SqrDistance(Bounds* box, Vector3* point)
{
    return icall::Get_Bounds_INTERNAL_CALL_Internal_SqrDistance()(box, point);
}

bool Bounds::INTERNAL_CALL_Internal_IntersectRay(Ray* ray, Bounds* box, float* distance)
{
    return icall::BoolResult(icall::Get_Bounds_INTERNAL_CALL_Internal_IntersectRay()(ray, box, distance));
}

bool Bounds::Equals(vantor::Object* other) const
{
    return math::BoxedFloatsEqual(*this, other);
}

vantor::ManagedString* Bounds::ToString() const
{
    vantor::Object* values[] = {vantor::Box(m_Center), vantor::Box(m_Extents)};
    return math::FormatObjects(kBoundsText, values, 2);
}

vantor::ManagedString* Bounds::ToString(vantor::ManagedString* format) const
{
    vantor::Object* values[] = {m_Center.ToString(format), m_Extents.ToString(format)};
    return math::FormatObjects(kBoundsText, values, 2);
}

VANTOR_CLASS_BEGIN(Bounds, "KavraEngine", "Bounds", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(m_Center, vantor::kFieldPrivate)
VANTOR_FIELD(m_Extents, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("Equals", &math::ValueEquals<Bounds>)
VANTOR_VIRTUAL_METHOD("GetHashCode", &math::ValueGetHashCode<Bounds>)
VANTOR_VIRTUAL_METHOD("ToString", &math::ValueToString<Bounds>)
VANTOR_CLASS_END()
} // namespace kavraengine

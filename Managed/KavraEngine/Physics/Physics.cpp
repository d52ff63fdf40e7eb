/*
 * Casts rays into the 3D world for scripts. The single-hit overloads fill in an omitted distance
 * or mask and all end in Internal_Raycast, while the two RaycastAll forms share a separate
 * internal call that returns an array. A hit's body is not stored in the record but looked up from
 * its collider on request.
 */
#include "Managed/KavraEngine/Physics/Physics.h"

#include <cmath>

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Physics/Collider.h"

namespace kavraengine
{
namespace
{
// Stands for a ray without a length limit, used by the overload that takes no distance.
constexpr float kInfinity = INFINITY;
} // namespace

Rigidbody* RaycastHit::GetRigidbody() const
{
    Collider* collider = m_Collider.Get();
    // A miss leaves no collider, and a hit collider may be destroyed later; both give null here,
    // where calling on would raise an exception.
    if (!Object::Exists(collider))
        return nullptr;
    return collider->get_attachedRigidbody();
}

bool Physics::Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float distance,
                               int32_t layerMask)
{
    // Origin and direction point at local copies, but hit is the caller's own record, so the
    // engine writes the result straight into it.
    return icall::BoolResult(
        icall::Get_Physics_INTERNAL_CALL_Internal_Raycast()(&origin, &direction, &hit, distance, layerMask));
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit)
{
    // The default mask -5 has every bit set except bit 2 (value 4), so layer 2 is skipped.
    return Internal_Raycast(origin, direction, hit, kInfinity, kDefaultRaycastLayers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float distance)
{
    return Internal_Raycast(origin, direction, hit, distance, kDefaultRaycastLayers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float distance, int32_t layerMask)
{
    return Internal_Raycast(origin, direction, hit, distance, layerMask);
}

bool Physics::Raycast(Ray ray, RaycastHit& hit, float distance, int32_t layerMask)
{
    return Internal_Raycast(ray.m_Origin, ray.m_Direction, hit, distance, layerMask);
}

bool Physics::Raycast(Ray ray, RaycastHit& hit, float distance)
{
    return Raycast(ray, hit, distance, kDefaultRaycastLayers);
}

vantor::ArrayOf<RaycastHit>* Physics::RaycastAll(Vector3 origin, Vector3 direction, float distance,
                                                 int32_t layerMask)
{
    // The cast is unchecked and relies on the call answering an array of RaycastHit.
    return static_cast<vantor::ArrayOf<RaycastHit>*>(
        icall::Get_Physics_INTERNAL_CALL_RaycastAll()(&origin, &direction, distance, layerMask));
}

vantor::ArrayOf<RaycastHit>* Physics::RaycastAll(Ray ray, float distance, int32_t layerMask)
{
    return RaycastAll(ray.m_Origin, ray.m_Direction, distance, layerMask);
}

VANTOR_CLASS_BEGIN(Physics, "KavraEngine", "Physics", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RaycastHit, "KavraEngine", "RaycastHit", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Point, vantor::kFieldPrivate)
VANTOR_FIELD(m_Normal, vantor::kFieldPrivate)
VANTOR_FIELD(m_FaceID, vantor::kFieldPrivate)
VANTOR_FIELD(m_Distance, vantor::kFieldPrivate)
VANTOR_FIELD(m_UV, vantor::kFieldPrivate)
VANTOR_FIELD(m_Collider, vantor::kFieldPrivate)
VANTOR_CLASS_END()
} // namespace kavraengine

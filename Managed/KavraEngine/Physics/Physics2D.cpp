/*
 * Answers 2D ray and point queries by forwarding them to native engine calls, and turns a hit
 * record into the body or transform behind it. Each query runs the class initialiser first, then
 * passes its vectors by address and its numbers by value. The single-hit path goes from the short
 * Raycast through the full one to Internal_Raycast, which fills a record owned by its caller; the
 * other queries call the engine directly.
 */
#include "Managed/KavraEngine/Physics/Physics2D.h"

#include <cmath>

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Objects/Transform.h"

namespace kavraengine
{
using vantor::Method;

vantor::Ref<vantor::List<vantor::Ref<Rigidbody2D>>> Physics2D::m_BodyList;

namespace
{
// Used as the pair -kInfinity and kInfinity, so that a query without depth arguments leaves out no
// depth.
constexpr float kInfinity = INFINITY;

void EnsureInitialized()
{
    // Leads to Physics2D_cctor, which fills m_BodyList. A query calls this even when it goes on to
    // another that does the same, so each can be entered directly.
    vantor::EnsureClassInitialized(vantor::ClassOf<Physics2D>());
}
} // namespace

Rigidbody2D* RaycastHit2D::GetRigidbody() const
{
    Collider2D* collider = m_Collider.Get();
    // Exists, rather than a plain null test, also turns away a wrapper whose object was destroyed;
    // get_attachedRigidbody would raise on such a receiver.
    if (!Object::Exists(collider))
        return nullptr;
    return collider->get_attachedRigidbody();
}

Transform* RaycastHit2D::GetTransform() const
{
    Rigidbody2D* body = GetRigidbody();
    // The body wins over the collider: a collider on a child of the body's object yields the
    // parent's transform, while one with no body yields its own.
    if (Object::Exists(body))
        return body->GetTransform();
    Collider2D* collider = m_Collider.Get();
    if (Object::Exists(collider))
        return collider->GetTransform();
    return nullptr;
}

void Physics2D::Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                 float minDepth, float maxDepth, RaycastHit2D& hit)
{
    EnsureInitialized();
    icall::Get_Physics2D_INTERNAL_CALL_Internal_Raycast()(&origin, &direction, distance, layerMask, minDepth,
                                                          maxDepth, &hit);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth)
{
    EnsureInitialized();
    // Must start zeroed, because a miss writes nothing and this record is then returned as the
    // result.
    RaycastHit2D hit{};
    Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, hit);
    return hit;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    EnsureInitialized();
    return Raycast(origin, direction, distance, layerMask, -kInfinity, kInfinity);
}

vantor::ArrayOf<RaycastHit2D>* Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                     int32_t layerMask)
{
    EnsureInitialized();
    return static_cast<vantor::ArrayOf<RaycastHit2D>*>(icall::Get_Physics2D_INTERNAL_CALL_RaycastAll()(
        &origin, &direction, distance, layerMask, -kInfinity, kInfinity));
}

int32_t Physics2D::GetRayIntersectionNonAlloc(Ray ray, vantor::ArrayOf<RaycastHit2D>* results, float distance,
                                              int32_t layerMask)
{
    EnsureInitialized();
    // The caller owns results and can reuse it between calls; with a length of 4 and 6 hits, 4 are
    // written and 4 is returned.
    return icall::Get_Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc()(&ray, results, distance,
                                                                           layerMask);
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int32_t layerMask)
{
    EnsureInitialized();
    return static_cast<Collider2D*>(
        icall::Get_Physics2D_INTERNAL_CALL_OverlapPoint()(&point, layerMask, -kInfinity, kInfinity));
}

vantor::ArrayOf<vantor::Ref<Collider2D>>* Physics2D::OverlapPointAll(Vector2 point, int32_t layerMask)
{
    EnsureInitialized();
    return static_cast<vantor::ArrayOf<vantor::Ref<Collider2D>>*>(
        icall::Get_Physics2D_INTERNAL_CALL_OverlapPointAll()(&point, layerMask, -kInfinity, kInfinity));
}

namespace
{
void Physics2D_cctor(void*, const Method*)
{
    Physics2D::m_BodyList = vantor::List<vantor::Ref<Rigidbody2D>>::New();
}
} // namespace

VANTOR_CLASS_BEGIN(Physics2D, "KavraEngine", "Physics2D", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(m_BodyList, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD(".cctor", &Physics2D_cctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RaycastHit2D, "KavraEngine", "RaycastHit2D", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Centroid, vantor::kFieldPrivate)
VANTOR_FIELD(m_Point, vantor::kFieldPrivate)
VANTOR_FIELD(m_Normal, vantor::kFieldPrivate)
VANTOR_FIELD(m_Distance, vantor::kFieldPrivate)
VANTOR_FIELD(m_Fraction, vantor::kFieldPrivate)
VANTOR_FIELD(m_Collider, vantor::kFieldPrivate)
VANTOR_CLASS_END()
} // namespace kavraengine

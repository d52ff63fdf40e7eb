/*
 * Keeps a circle's radius and centre and turns them into one Box2D circle. Create takes the body
 * and matrix from the base class, places the centre with the matrix, and scales the radius
 * separately, because a Box2D circle cannot become an ellipse under an uneven scale.
 * CreateFixtures then fills in the rest of the definition.
 */
#include "Runtime/Physics2D/CircleCollider2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/RendererBounds.h"
#include "Runtime/Physics2D/Physics2DClamp.h"

CircleCollider2D::CircleCollider2D(MemoryLabel label, ObjectCreateMode mode)
    : Collider2D(label, mode), m_Radius(0.5f), m_Center(0.0f, 0.0f)
{
}

CircleCollider2D::~CircleCollider2D() = default;

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector2f(0.0f, 0.0f);
}

void CircleCollider2D::ApplyDefaultsOnCreate()
{
    Vector3f centre, extents;
    if (GetGameObjectPtr() != nullptr && CalculateLocalRendererBounds(GetGameObject(), centre, extents))
    {
        // The larger half side becomes the radius: extents (0.5, 2) give 2. The circle spans the
        // longer side, but the corners of the bounds may lie outside it.
        m_Radius = ClampStoredValue(extents.x > extents.y ? extents.x : extents.y, kMinRadius, kMaxRadius);
        m_Center = Vector2f(centre.x, centre.y);
        return;
    }
    m_Radius = 0.5f;
    m_Center = Vector2f(0.0f, 0.0f);
}

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = ClampStoredValue(m_Radius, kMinRadius, kMaxRadius);
    if (!std::isfinite(m_Center.x) || !std::isfinite(m_Center.y))
        m_Center = Vector2f(0.0f, 0.0f);
}

template <class TransferFunction> void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(CircleCollider2D)

void CircleCollider2D::Create(const Rigidbody2D* ignore)
{
    Matrix4x4f matrix;
    b2Body* body = PrepareCreate(matrix, ignore);
    if (body == nullptr)
        return;

    const Vector2f centre = TransformPoint2D(matrix, m_Center);
    // A non-finite centre (a stored value not yet checked, or a transform gone non-finite) never reaches
    // Box2D, whose broad phase refuses it.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y))
        return;
    const Vector3f scale = GetGameObject().GetTransform().GetLossyScale();
    // Absolute values keep a mirrored object's radius positive. With radius 0.5 and scale (2, -3)
    // the larger factor is 3 and the circle gets radius 1.5.
    const float largest = std::fabs(scale.x) > std::fabs(scale.y) ? std::fabs(scale.x) : std::fabs(scale.y);
    b2CircleShape shape;
    shape.m_p.Set(centre.x, centre.y);
    // Clamped again after scaling: a zero scale gives kMinRadius instead of a circle without size,
    // and a huge scale stops at kMaxRadius.
    shape.m_radius = ClampStoredValue(m_Radius * largest, kMinRadius, kMaxRadius);
    b2FixtureDef def;
    // The definition only points at the local shape. Box2D clones it while creating the fixture,
    // so it need not outlive this call.
    def.shape = &shape;
    CreateFixtures(def, *body);
}

void CircleCollider2D::SetRadius(float radius)
{
    StoreAndRecreate(m_Radius, ClampStoredValue(radius, kMinRadius, kMaxRadius));
}

void CircleCollider2D::SetCenter(const Vector2f& center)
{
    StoreAndRecreate(m_Center, center);
}

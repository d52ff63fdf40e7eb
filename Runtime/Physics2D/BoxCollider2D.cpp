/*
 * Keeps a rectangle's size and centre and turns them into one Box2D polygon. Create asks the base
 * class for the target body and the collider-to-body matrix, moves the four corners through that
 * matrix, checks them, and hands the shape to CreateFixtures. The setters change the stored values
 * and have the fixture built again, so the polygon is not edited in place.
 */
#include "Runtime/Physics2D/BoxCollider2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "Runtime/Graphics/RendererBounds.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Physics2DClamp.h"

namespace
{
bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

BoxCollider2D::BoxCollider2D(MemoryLabel label, ObjectCreateMode mode)
    : Collider2D(label, mode), m_Size(0.0f, 0.0f), m_Center(0.0f, 0.0f)
{
}

BoxCollider2D::~BoxCollider2D() = default;

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1.0f, 1.0f);
    m_Center = Vector2f(0.0f, 0.0f);
}

void BoxCollider2D::ApplyDefaultsOnCreate()
{
    Vector3f centre, extents;
    if (GetGameObjectPtr() != nullptr && CalculateLocalRendererBounds(GetGameObject(), centre, extents))
    {
        // Extents are half sizes: extents (0.5, 1) give a size of (1, 2).
        m_Size = Vector2f(2.0f * extents.x, 2.0f * extents.y);
        m_Center = Vector2f(centre.x, centre.y);
        return;
    }
    m_Size = Vector2f(1.0f, 1.0f);
    m_Center = Vector2f(0.0f, 0.0f);
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Tested before the lower limit because a NaN side compares false with kMinSize and would be
    // kept.
    if (!IsFinite(m_Size))
        m_Size = Vector2f(1.0f, 1.0f);
    else
        m_Size =
            Vector2f(m_Size.x < kMinSize ? kMinSize : m_Size.x, m_Size.y < kMinSize ? kMinSize : m_Size.y);
    if (!IsFinite(m_Center))
        m_Center = Vector2f(0.0f, 0.0f);
}

template <class TransferFunction> void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(BoxCollider2D)

void BoxCollider2D::Create(const Rigidbody2D* ignore)
{
    Matrix4x4f matrix;
    b2Body* body = PrepareCreate(matrix, ignore);
    if (body == nullptr)
        return;

    const float hx = m_Size.x * 0.5f, hy = m_Size.y * 0.5f;
    const Vector2f corners[4] = {
        TransformPoint2D(matrix, Vector2f(m_Center.x - hx, m_Center.y - hy)),
        TransformPoint2D(matrix, Vector2f(m_Center.x + hx, m_Center.y - hy)),
        TransformPoint2D(matrix, Vector2f(m_Center.x + hx, m_Center.y + hy)),
        TransformPoint2D(matrix, Vector2f(m_Center.x - hx, m_Center.y + hy)),
    };
    // Corners that fall together, as under a zero scale, and non-finite ones end here without a
    // fixture. A mirroring scale reverses the corner order but passes, since the check builds its
    // own hull.
    if (!IsValidPolygonShape(corners, 4))
        return;
    b2Vec2 points[4];
    for (int i = 0; i < 4; ++i)
        points[i].Set(corners[i].x, corners[i].y);
    b2PolygonShape shape;
    // Can still refuse corners that passed the check above, such as one beyond kMaxShapeReach.
    if (!Box2DAdapter::SetPolygon(shape, points, 4, GetSkinRadius(), GetInstanceID()))
        return;
    b2FixtureDef def;
    def.shape = &shape;
    CreateFixtures(def, *body);
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    if (size == m_Size)
        return;
    m_Size =
        Vector2f(ClampStoredValue(size.x, kMinSize, INFINITY), ClampStoredValue(size.y, kMinSize, INFINITY));
    // Contacts are kept because the same collider returns with a new shape.
    Recreate(true, nullptr);
}

void BoxCollider2D::SetCenter(const Vector2f& center)
{
    StoreAndRecreate(m_Center, center);
}

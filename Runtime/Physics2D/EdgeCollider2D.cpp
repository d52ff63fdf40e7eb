/*
 * Builds the fixtures of an open polyline. Create carries the stored points into body space, welds
 * near neighbours and hands one edge shape per remaining segment to CreateFixtures. SetPoints
 * replaces the points and rebuilds the fixtures, whereas Reset only stores its default segment.
 */
#include "Runtime/Physics2D/EdgeCollider2D.h"

#include <box2d/box2d.h>

#include <vector>

#include "Runtime/Graphics/RendererBounds.h"
#include "Runtime/Physics2D/Box2DAdapter.h"

namespace
{
// Transformed points of paths up to this many use a stack buffer.
constexpr size_t kStackPoints = (1999 - 23) / sizeof(Vector2f);
} // namespace

EdgeCollider2D::EdgeCollider2D(MemoryLabel label, ObjectCreateMode mode)
    : Collider2D(label, mode), m_Points(kMemDynamicArray)
{
}

EdgeCollider2D::~EdgeCollider2D() = default;

void EdgeCollider2D::Reset()
{
    Super::Reset();
    m_Points.clear();
    m_Points.push_back(Vector2f(-0.5f, 0.0f));
    m_Points.push_back(Vector2f(0.5f, 0.0f));
}

void EdgeCollider2D::ApplyDefaultsOnCreate()
{
    Vector3f centre, extents;
    if (GetGameObjectPtr() == nullptr || !CalculateLocalRendererBounds(GetGameObject(), centre, extents))
        return;
    if (extents.x < kWeldSquared)
    {
        m_Points.clear();
        m_Points.push_back(Vector2f(-0.5f, 0.0f));
        m_Points.push_back(Vector2f(0.5f, 0.0f));
        return;
    }
    // A horizontal segment through the bounds' centre: centre.x 2 and extents.x 1.5 give x from
    // 0.5 to 3.5. SetPoints also rebuilds the fixtures.
    const Vector2f across[2] = {Vector2f(centre.x - extents.x, centre.y),
                                Vector2f(centre.x + extents.x, centre.y)};
    SetPoints(across, 2);
}

template <class TransferFunction> void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points");
}

IMPLEMENT_OBJECT_SERIALIZE(EdgeCollider2D)

size_t EdgeCollider2D::TransformPoints(const Matrix4x4f& matrix, Vector2f* out) const
{
    size_t written = 0;
    for (const Vector2f& point : m_Points)
    {
        const Vector2f p = TransformPoint2D(matrix, point);
        // The distance is taken from the last kept point, not the last visited one, so short steps
        // add up. With x at 0, 0.004 and 0.008, the second is dropped (0.000016) and the third
        // kept (0.000064).
        if (written > 0)
        {
            const float dx = p.x - out[written - 1].x, dy = p.y - out[written - 1].y;
            // Also drops non-finite points after the first.
            if (!(dx * dx + dy * dy > kWeldSquared))
                continue;
        }
        out[written++] = p;
    }
    return written;
}

void EdgeCollider2D::Create(const Rigidbody2D* ignore)
{
    if (m_Points.size() < 2)
        return;
    Matrix4x4f matrix;
    b2Body* body = PrepareCreate(matrix, ignore);
    if (body == nullptr)
        return;

    // Room for 247 points when a Vector2f is two 4-byte floats; longer paths use the vector.
    // Sizing by m_Points.size() is enough, since welding can only lower the count.
    Vector2f stackPoints[kStackPoints];
    std::vector<Vector2f> heapPoints;
    Vector2f* points = stackPoints;
    if (m_Points.size() > kStackPoints)
    {
        heapPoints.resize(m_Points.size());
        points = heapPoints.data();
    }
    const size_t kept = TransformPoints(matrix, points);
    if (kept < 2)
        return;

    const float skin = GetSkinRadius();
    // Sized once, before any address is taken: shapes points into this vector, and growing it
    // later would leave those pointers dangling.
    std::vector<b2EdgeShape> edges(kept - 1);
    std::vector<b2Shape*> shapes;
    shapes.reserve(kept - 1);
    // A segment that SetEdge turns down is left out and the others still become fixtures.
    for (size_t i = 0; i + 1 < kept; ++i)
        if (Box2DAdapter::SetEdge(edges[i], b2Vec2(points[i].x, points[i].y),
                                  b2Vec2(points[i + 1].x, points[i + 1].y), skin, GetInstanceID()))
            shapes.push_back(&edges[i]);
    if (shapes.empty())
        return;
    b2FixtureDef def;
    CreateFixtures(def, *body, shapes.data(), int(shapes.size()));
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    if (count < 2)
        return false;
    m_Points.assign(points, points + count);
    Recreate(true, nullptr);
    return true;
}

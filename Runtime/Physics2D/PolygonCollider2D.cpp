/*
 * Turns closed paths into convex Box2D fixtures. Create obtains the body and the matrix into body
 * space, TessellatePaths passes each path through TransformPath to one tessellator and collects
 * the usable pieces, and CreateFixtures puts them on the body. PolygonCollider2D supplies the
 * paths through GetPoly and takes its default outline from MakeRegularPolygon. Changing the paths
 * alone leaves existing fixtures as they are, which is why SetPoly re-creates them.
 */
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "Platform/Tessellation/Tessellator.h"
#include "Runtime/Graphics/RendererBounds.h"
#include "Runtime/Physics2D/Box2DAdapter.h"

namespace
{
// Transformed points of paths up to this many use a stack buffer.
constexpr size_t kStackPoints = (1999 - 15) / sizeof(Vector2f);

// Deletes the tessellator when the tessellation ends.
struct TessellatorHolder
{
    // Held per call so that each early return of TessellatePaths frees it. The vertex and element
    // arrays belong to the tessellator and are readable only while the holder lives.
    Tessellator* tess = tessNewTess();
    ~TessellatorHolder() { tessDeleteTess(tess); }
};
} // namespace

PolygonColliderBase2D::PolygonColliderBase2D(MemoryLabel label, ObjectCreateMode mode)
    : Collider2D(label, mode)
{
}

PolygonColliderBase2D::~PolygonColliderBase2D() = default;

size_t PolygonColliderBase2D::TransformPath(const Vector2f* path, size_t count, const Matrix4x4f& matrix,
                                            Vector2f* out)
{
    size_t written = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const float x = path[i].x, y = path[i].y;
        const float px = matrix.Get(0, 0) * x + matrix.Get(0, 1) * y + matrix.Get(0, 3);
        const float py = matrix.Get(1, 0) * x + matrix.Get(1, 1) * y + matrix.Get(1, 3);
        const float pz = matrix.Get(2, 0) * x + matrix.Get(2, 1) * y + matrix.Get(2, 3);
        // The z value takes part only in this range check and is then dropped. One bad point gives
        // up the whole path, since leaving out a single corner would change the outline.
        if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(pz) ||
            px * px + py * py + pz * pz > kMaxSquaredDistance)
            return 0;
        if (written > 0)
        {
            // Measured from the last point kept, not the last one read: with x at 0, 0.004 and
            // 0.008 the second is dropped (0.000016) and the third kept (0.000064 against
            // 0.000025).
            const float dx = px - out[written - 1].x, dy = py - out[written - 1].y;
            if (!(dx * dx + dy * dy > kWeldSquared))
                continue;
        }
        out[written++] = Vector2f(px, py);
    }
    return written;
}

bool PolygonColliderBase2D::TessellatePaths(std::vector<b2PolygonShape>& pieces,
                                            const Matrix4x4f& matrix) const
{
    pieces.clear();
    TessellatorHolder holder;
    if (holder.tess == nullptr)
        return false;
    const PolygonPaths& poly = GetPoly();
    int contours = 0;
    Vector2f stackPoints[kStackPoints];
    std::vector<Vector2f> heapPoints;
    for (int p = 0; p < poly.GetPathCount(); ++p)
    {
        const PolygonPaths::Path& path = poly.GetPath(p);
        if (path.size() < 3)
            continue;
        Vector2f* points = stackPoints;
        if (path.size() > kStackPoints)
        {
            heapPoints.resize(path.size());
            points = heapPoints.data();
        }
        const size_t written = TransformPath(path.data(), path.size(), matrix, points);
        // The tessellator copies the points, so the buffer can serve the next path. A refused path
        // arrives with 0 points and still counts as a contour; the element count below catches the
        // case where no path left anything.
        tessAddContour(holder.tess, 2, points, int(sizeof(Vector2f)), int(written));
        ++contours;
        std::vector<Vector2f>().swap(heapPoints);
    }
    if (contours == 0)
        return false;
    if (!tessTesselate(holder.tess, TESS_WINDING_ODD, TESS_POLYGONS, b2_maxPolygonVertices, 2, nullptr))
        return false;
    const int elementCount = tessGetElementCount(holder.tess);
    if (elementCount == 0)
        return false;

    const int* elements = tessGetElements(holder.tess);
    const float* vertices = tessGetVertices(holder.tess);
    const float skin = GetSkinRadius();
    pieces.reserve(size_t(elementCount));
    for (int e = 0; e < elementCount; ++e)
    {
        Vector2f corners[b2_maxPolygonVertices];
        int count = 0;
        for (int k = 0; k < b2_maxPolygonVertices; ++k)
        {
            // Each element has 8 index slots, so element 2 starts at slot 16; a piece with fewer
            // corners ends at the first TESS_UNDEF.
            const int index = elements[e * b2_maxPolygonVertices + k];
            if (index == TESS_UNDEF)
                break;
            const Vector2f v(vertices[index * 2], vertices[index * 2 + 1]);
            if (count > 0)
            {
                // Welding is repeated because the tessellator adds vertices of its own where edges
                // cross, and these can fall close to a neighbour.
                const float dx = v.x - corners[count - 1].x, dy = v.y - corners[count - 1].y;
                if (dx * dx + dy * dy <= kWeldSquared)
                    continue;
            }
            corners[count++] = v;
        }
        if (count < 3 || !IsValidPolygonShape(corners, count))
            continue;
        b2Vec2 points[b2_maxPolygonVertices];
        for (int i = 0; i < count; ++i)
            points[i].Set(corners[i].x, corners[i].y);
        b2PolygonShape shape;
        // Box2D's own test is stricter than the engine's for slivers far from the origin: such a piece is
        // reported and dropped.
        if (Box2DAdapter::SetPolygon(shape, points, count, skin, GetInstanceID()))
            pieces.push_back(shape);
    }
    return !pieces.empty();
}

void PolygonColliderBase2D::Create(const Rigidbody2D* ignore)
{
    const PolygonPaths& poly = GetPoly();
    if (poly.GetPathCount() == 0 || poly.GetPath(0).size() < 3)
        return;
    Matrix4x4f matrix;
    b2Body* body = PrepareCreate(matrix, ignore);
    if (body == nullptr)
        return;
    std::vector<b2PolygonShape> pieces;
    if (!TessellatePaths(pieces, matrix))
        return;
    // These point into pieces, so pieces must not grow or go away before CreateFixtures returns.
    std::vector<b2Shape*> shapes;
    shapes.reserve(pieces.size());
    for (b2PolygonShape& piece : pieces)
        shapes.push_back(&piece);
    b2FixtureDef def;
    CreateFixtures(def, *body, shapes.data(), int(shapes.size()));
}

PolygonCollider2D::PolygonCollider2D(MemoryLabel label, ObjectCreateMode mode)
    : PolygonColliderBase2D(label, mode)
{
}

PolygonCollider2D::~PolygonCollider2D() = default;

void PolygonCollider2D::Reset()
{
    Super::Reset();
    MakeRegularPolygon(5, 1.0f, 1.0f, 0.0f, 0.0f, m_Poly);
}

void PolygonCollider2D::ApplyDefaultsOnCreate()
{
    // A sprite renderer's traced outline comes first once sprites exist in this engine build.
    Vector3f centre, extents;
    if (GetGameObjectPtr() != nullptr && CalculateLocalRendererBounds(GetGameObject(), centre, extents))
    {
        // The larger extent serves both axes: extents of 2 and 0.5 give radius 2. The negated test
        // below turns a NaN into 1 as well as a 0.
        float radius = extents.x > extents.y ? extents.x : extents.y;
        if (!(radius > 0.0f))
            radius = 1.0f;
        MakeRegularPolygon(5, radius, radius, centre.x, centre.y, m_Poly);
        return;
    }
    MakeRegularPolygon(5, 1.0f, 1.0f, 0.0f, 0.0f, m_Poly);
}

template <class TransferFunction> void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Poly, "m_Poly");
}

IMPLEMENT_OBJECT_SERIALIZE(PolygonCollider2D)

void PolygonCollider2D::SetPoly(const PolygonPaths& poly)
{
    m_Poly = poly;
    Recreate(true, nullptr);
}

void MakeRegularPolygon(int count, float rx, float ry, float cx, float cy, PolygonPaths& polygon)
{
    DynamicArray<Vector2f> points(kMemTempAlloc);
    points.reserve(size_t(count > 0 ? count : 0));
    // For 5 points the step is 1.2566, which puts the second corner of the unit pentagon at
    // (0.951, 0.309), right of the top. A count of 0 or less skips the loop and leaves one empty
    // path.
    const float step = 6.2831855f / float(count);
    float t = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        points.push_back(Vector2f(std::sin(t) * rx + cx, std::cos(t) * ry + cy));
        t += step;
    }
    polygon.SetPathCount(1);
    polygon.SetPath(0, points);
}

/*
 * Tests screen points against UI rectangles and snaps points and rectangles to the canvas's pixel
 * grid. Snapping adds the rounding offsets of the ancestors below the canvas, maps the point into
 * canvas space, rounds it there and maps it back into the element's space. The overloads taking a
 * Canvas read its transform and scale factor and pass on to the InCanvas versions, unless the
 * canvas renders in the world, where geometry stays as it is.
 */
#include "Runtime/UI/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Geometry/Ray.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"

namespace UI
{
namespace RectTransformUtility
{
namespace
{
// Even-odd crossings of the quadrilateral's x and y.
bool PointInQuad(const Vector2f& point, const Vector3f (&corners)[4])
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const Vector3f& a = corners[i];
        const Vector3f& b = corners[j];
        // The strict comparison on both ends counts a corner level with the point for one side
        // only, and skips horizontal edges, so b.y - a.y is not 0 in the division.
        if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

float DistanceToSegment(const Vector3f& point, const Vector3f& a, const Vector3f& b)
{
    const Vector3f ab = b - a;
    const float lengthSquared = Dot(ab, ab);
    if (lengthSquared == 0.0f)
        return Magnitude(point - a);
    // Clamping keeps the nearest point on the segment: for a segment from 0 to 10 and a point at
    // 15, t goes from 1.5 to 1 and the distance is 5.
    const float t = std::clamp(Dot(point - a, ab) / lengthSquared, 0.0f, 1.0f);
    return Magnitude(point - (a + ab * t));
}

// p through M as a projective point; (0, 0, 0) when its w vanishes.
Vector3f ProjectivePoint(const Matrix4x4f& m, const Vector3f& p)
{
    Vector3f out;
    if (!m.PerspectiveMultiplyPoint3(p, out))
        return Vector3f(0.0f, 0.0f, 0.0f);
    return out;
}

// Maps between element and canvas space and rounds in the latter. k must not be 0, since Snap
// divides by it; the callers return early in that case.
struct Snapper
{
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    float rx, ry, k;

    // p already carries the ancestors' offset.
    Vector2f Snap(const Vector3f& p) const
    {
        Vector3f q = ProjectivePoint(toCanvas, p);
        // Rounds so that k * q.x - rx is whole, a step of 1 / k: with k 2, rx -100 and q.x 10.3,
        // floor(121.1) is 121 and the result 10.5.
        q.x = (rx + std::floor(k * q.x - rx + 0.5f)) / k;
        q.y = (ry + std::floor(k * q.y - ry + 0.5f)) / k;
        const Vector3f back = ProjectivePoint(fromCanvas, q);
        return Vector2f(back.x, back.y);
    }
};

void MakeSnapper(Transform& element, RectTransform& canvasTransform, float k, Snapper& out)
{
    out.toCanvas = canvasTransform.GetWorldToLocalMatrix();
    out.toCanvas.MultiplyInPlace(element.GetLocalToWorldMatrix());
    // A singular product leaves the inverse unusable: the inverse's points then come out as they went in
    // through the identity.
    if (!InvertMatrix4x4Full(out.toCanvas, out.fromCanvas))
        out.fromCanvas.SetIdentity();
    const Rectf& canvasRect = canvasTransform.GetRect();
    out.rx = canvasRect.x;
    out.ry = canvasRect.y;
    out.k = k;
}
} // namespace

bool RectangleContainsScreenPoint(const Vector2f& point, RectTransform* element, Camera* camera)
{
    if (element == nullptr)
        return true;
    const Rectf& r = element->GetRect();
    // The corners run around the perimeter; the edge loops and the two triangles sharing the
    // diagonal 0 to 2 rely on that order.
    const Vector3f local[4] = {Vector3f(r.x, r.y, 0.0f), Vector3f(r.x, r.y + r.height, 0.0f),
                               Vector3f(r.x + r.width, r.y + r.height, 0.0f),
                               Vector3f(r.x + r.width, r.y, 0.0f)};
    Vector3f corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = element->TransformPoint(local[i]);
    // Without a camera the corners' world x and y are compared with the screen point directly.
    if (camera == nullptr)
    {
        if (PointInQuad(point, corners))
            return true;
        // The crossing test leaves out part of the border: for a square from 0 to 10 it takes (0,
        // 5) but not (10, 5). A distance of exactly 0 to an edge counts as inside. Depth is
        // dropped so that it adds nothing to the distance.
        const Vector3f p(point.x, point.y, 0.0f);
        float nearest = INFINITY;
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f a(corners[i].x, corners[i].y, 0.0f);
            const Vector3f b(corners[(i + 1) % 4].x, corners[(i + 1) % 4].y, 0.0f);
            nearest = std::min(nearest, DistanceToSegment(p, a, b));
        }
        return nearest == 0.0f;
    }
    const Ray ray = camera->ScreenPointToRay(Vector3f(point.x, point.y, 0.0f));
    return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
           IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
}

Vector3f GetAncestorPixelOffset(Transform& element, Transform* stop, float k)
{
    float x = 0.0f;
    float y = 0.0f;
    for (Transform* ancestor = element.GetParent(); ancestor != nullptr && ancestor != stop;
         ancestor = ancestor->GetParent())
    {
        const Vector3f& p = ancestor->GetLocalPosition();
        // Adds the shift that brings this ancestor to a whole pixel: 10.3 at k 2 is 20.6, rounds
        // to 21 and adds 0.4, which the final division turns into 0.2 units. With 0.4999 an exact
        // half such as 2.5 goes down to 2.
        x += std::floor(p.x * k + 0.4999f) - p.x * k;
        y += std::floor(p.y * k + 0.4999f) - p.y * k;
    }
    return Vector3f(x / k, y / k, 0.0f);
}

Vector2f PixelAdjustPointInCanvas(const Vector2f& point, Transform* element, RectTransform* canvasTransform,
                                  float k)
{
    if (element == nullptr || canvasTransform == nullptr || k == 0.0f)
        return point;
    Snapper snapper;
    MakeSnapper(*element, *canvasTransform, k, snapper);
    const Vector3f offset = GetAncestorPixelOffset(*element, canvasTransform, k);
    return snapper.Snap(Vector3f(point.x + offset.x, point.y + offset.y, 0.0f));
}

Rectf PixelAdjustRectInCanvas(RectTransform* element, RectTransform* canvasTransform, float k)
{
    if (element == nullptr)
        return Rectf();
    const Rectf r = element->GetRect();
    if (canvasTransform == nullptr || k == 0.0f)
        return r;
    Snapper snapper;
    MakeSnapper(*element, *canvasTransform, k, snapper);
    const Vector3f o = GetAncestorPixelOffset(*element, canvasTransform, k);
    // Each edge is snapped through its midpoint and supplies one coordinate, so the size follows
    // from the snapped edges. At k 1, on an unrotated canvas with its corner at 0 and no offsets,
    // x 0.4 and width 10.3 give edges 0 and 11, hence width 11.
    const Vector2f left = snapper.Snap(Vector3f(r.x + o.x, r.y + r.height / 2 + o.y, 0.0f));
    const Vector2f bottom = snapper.Snap(Vector3f(r.x + r.width / 2 + o.x, r.y + o.y, 0.0f));
    const Vector2f right = snapper.Snap(Vector3f(r.x + r.width + o.x, r.y + r.height / 2 + o.y, 0.0f));
    const Vector2f top = snapper.Snap(Vector3f(r.x + r.width / 2 + o.x, r.y + r.height + o.y, 0.0f));
    Rectf out;
    out.x = left.x;
    out.y = bottom.y;
    out.width = right.x - out.x;
    out.height = top.y - out.y;
    return out;
}
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    if (element == nullptr || canvas == nullptr || canvas->GetEffectiveRenderMode() == kRenderModeWorld)
        return point;
    return PixelAdjustPointInCanvas(point, element, canvas->GetRectTransform(), canvas->GetScaleFactor());
}

Rectf PixelAdjustRect(RectTransform* element, Canvas* canvas)
{
    if (element == nullptr)
        return Rectf();
    if (canvas == nullptr || canvas->GetEffectiveRenderMode() == kRenderModeWorld)
        return element->GetRect();
    return PixelAdjustRectInCanvas(element, canvas->GetRectTransform(), canvas->GetScaleFactor());
}
} // namespace RectTransformUtility
} // namespace UI

/*
 * Answers distance and overlap queries for boxes, spheres, planes, rays and triangles without
 * keeping any state. Box tests work on centre and half-extent, so overlap reduces to comparing a
 * centre distance with a reach on each axis or along a plane normal. The frustum and plane-set
 * tests share one helper that rejects a box lying wholly behind a plane, while the ray tests solve
 * for t in units of the direction.
 */
#include "Runtime/Foundation/Geometry/Intersection.h"

#include <cmath>
#include <limits>

float SqrDistancePointAABB(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // Only the part of the offset beyond the extent counts: an offset of 3 with extent 1 adds
        // 2 * 2 = 4, and an axis within the extent adds nothing.
        const float d = point[i] - box.m_Center[i];
        const float e = box.m_Extent[i];
        if (d < -e)
        {
            const float delta = d + e;
            sum += delta * delta;
        }
        else if (d > e)
        {
            const float delta = d - e;
            sum += delta * delta;
        }
    }
    return sum;
}

float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count)
{
    float closest = -std::numeric_limits<float>::infinity();
    bool outside = false;
    for (int i = 0; i < count; ++i)
    {
        const float d = planes[i].GetDistanceToPoint(point);
        // Among negative distances the largest is the nearest plane: -5 and -2 give a result of 2.
        if (d < 0.0f && d > closest)
        {
            closest = d;
            outside = true;
        }
    }
    return outside ? -closest : 0.0f;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    // One separated axis is enough to reject. The negated comparison also rejects NaN input.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius)
{
    // Comparing squares avoids a square root. With radius 0 even a centre inside the box fails,
    // since 0 < 0 is false.
    return SqrDistancePointAABB(center, box) < radius * radius;
}

namespace
{
inline bool BoxBehindPlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    const float d = Dot(n, box.m_Center) + plane.distance;
    // r is the box's reach along the normal, so d + r belongs to the corner farthest to the
    // positive side. With d = -3 and r = 2 that corner is at -1 and the box is behind; at exactly
    // 0 it is kept.
    const float r =
        std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
    return d + r < 0.0f;
}
} // namespace

// Each plane is tested alone, so a box outside the volume can still pass when no single plane
// rejects it. A count of 0 gives true.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (BoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlanes(box, planes, 6);
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    // The bound on i keeps a mask with bit 31 set from shifting the bit out and looping on.
    for (uint32_t i = 0; i < 32 && (uint32_t(1) << i) <= mask; ++i)
        if ((mask & (uint32_t(1) << i)) && BoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    const float denom = Dot(plane.normal, ray.direction);
    if (std::fabs(denom) < 1e-6f)
        return false;
    t = -(Dot(plane.normal, ray.origin) + plane.distance) / denom;
    return t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point)
{
    const Vector3f ab = b - a;
    const float denom = Dot(plane.normal, ab);
    if (std::fabs(denom) < 1e-6f)
        return false;
    const float t = -(Dot(plane.normal, a) + plane.distance) / denom;
    if (t < 0.0f || t > 1.0f)
        return false;
    // t is a fraction of the segment, so an endpoint on the plane counts as a crossing.
    point = a + ab * t;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& entryOut, float& exitOut)
{
    float entry = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i)
    {
        const float s = box.m_Center[i] - ray.origin[i];
        // A zero direction component makes inv infinite. An origin strictly between the two faces
        // then gets -infinity and +infinity, which leaves the range unchanged.
        const float inv = 1.0f / ray.direction[i];
        const float t1 = (s + box.m_Extent[i]) * inv;
        const float t2 = (s - box.m_Extent[i]) * inv;
        const float farT = t1 > t2 ? t1 : t2;
        const float nearT = t1 > t2 ? t2 : t1;
        if (farT < exit)
            exit = farT;
        if (nearT > entry)
            entry = nearT;
        // The slabs must share a common range, and one that ends before t = 0 lies behind the
        // origin.
        if (exit < entry || exit < 0.0f)
            return false;
    }
    entryOut = entry;
    exitOut = exit;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& entry)
{
    float exit;
    return IntersectRayAABB(ray, box, entry, exit);
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c,
                          float& tOut)
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f p = Cross(ray.direction, e2);
    const float det = Dot(e1, p);
    // The sign of det depends on the facing, so testing only its magnitude accepts both sides.
    if (std::fabs(det) < 1e-6f)
        return false;
    const float inv = 1.0f / det;
    const Vector3f s = ray.origin - a;
    const float u = inv * Dot(s, p);
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, e1);
    // u and w are the weights of b and c; u + w > 1 lies beyond edge b-c.
    const float w = inv * Dot(ray.direction, q);
    if (w < 0.0f || u + w > 1.0f)
        return false;
    const float t = inv * Dot(e2, q);
    if (t < 0.0f)
        return false;
    tOut = t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

#pragma once

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Geometry/Ray.h"

#include <cstdint>

// Every comparison is exact as documented (strict or inclusive); callers rely on the difference.

// Squared distance from point to the box; 0 inside or on the box.
float SqrDistancePointAABB(const Vector3f& point, const AABB& box);
// How far the point lies behind the nearest of the planes it is behind (a positive number); 0 when it is
// on the positive side of every plane or count < 1.
float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count);

// Strict: touching boxes do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Inclusive: touching boxes intersect.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Strict: a sphere that only touches the box does not intersect.
bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius);
// False when any of the first count planes has the whole box on its negative side.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
bool IntersectAABBFrustum(const AABB& box, const Plane planes[6]);
// Tests plane i only where bit i of mask is set (at most 32 planes).
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);

// t is written whenever the ray is not parallel (|n.dir| >= 1e-6); true when t > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
// The crossing point of segment a-b, when the segment is not parallel and crosses within [0, 1].
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point);
// Slab test. entry is negative when the origin is inside. Written only on success.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& entry, float& exit);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& entry);
// Two-sided; a hit on an edge counts. t is written only on success.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);

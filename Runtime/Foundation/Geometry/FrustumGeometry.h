#pragma once

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Plane.h"

#include <cstdint>

class Matrix4x4f;

// Frustum corners are eight points in the order of their clip-space signs (x, y, z): (-,-,-), (+,-,-),
// (+,+,-), (-,+,-), then the same at z = +1. Corners 0-3 lie on the near plane; corner i + 4 is the far
// end of the edge that starts at corner i.

// Corners of the clip cube carried through m (divided by w; (0, 0, 0) where |w| <= 1e-7). Given the
// inverse view-projection matrix this yields the world-space corners.
void GetFrustumCorners(const Matrix4x4f& m, Vector3f corners[8]);
// The part of the frustum between fractions a (new near) and b (new far) of each near-to-far edge.
void GetFrustumSliceCorners(const Vector3f corners[8], Vector3f slice[8], float a, float b);
// A sphere around a slice, from corners 0, 3, 5 and 7.
void CalculateFrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);
// Sphere through four points. False for coplanar points, with the sphere around their centroid that
// reaches the farthest of them written instead.
bool CircumsphereOfFourPoints(const Vector3f points[4], Vector3f& center, float& radius);

// Clips a polygon of vertexCount vertices against the plane (the positive side stays). Writes at most
// min(outCapacity, 255) vertices and, when crossings is not null, appends each crossing point to
// crossings while crossingCount < min(crossingCapacity, 255). Anything that does not fit is dropped and
// *overflow (when given) is set to true; it is never cleared, so one flag can gather a whole pass.
// Returns whether any vertex remains.
bool ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outCount,
                             Vector3f* outVertices, int outCapacity, uint8_t* crossingCount,
                             Vector3f* crossings, int crossingCapacity, bool* overflow = nullptr);

enum
{
    kScreenRectMaxPolygons = 64,
    kScreenRectMaxVertices = 128,
    kShadowFocusMaxPolygons = 128,
    kShadowFocusMaxVertices = 256,
    kShadowFocusMaxPoints = 2 * kShadowFocusMaxVertices
};

// Clips each polygon (vertex counts one byte each) against the plane, projects the remaining vertices
// through m (divided by w) and grows rect to include them; x and y are then clamped to [-1, 1]. At most
// 64 polygons and 128 clipped vertices are taken: returns false when the input had to be cut to fit.
bool CalculatePolygonsScreenRect(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                                 const Plane& plane, const Matrix4x4f& m, MinMaxBox& rect);

// The frustum's faces clipped to the box, each remaining vertex followed by its extrusion to the box
// boundary towards the light (lightDirection points away from the light). Writes count points into
// out; returns false when any stage's fixed buffer or outCapacity was too small and points were dropped.
bool CalculateShadowFocusPoints(const Vector3f corners[8], const Vector3f& lightDirection,
                                const MinMaxBox& box, Vector3f* out, int outCapacity, int& count);

// Appends the focus points to a growable array (reserve + push_back), reserving once.
template <class Array>
bool CalculateShadowFocusPoints(const Vector3f corners[8], const Vector3f& lightDirection,
                                const MinMaxBox& box, Array& points)
{
    Vector3f buffer[kShadowFocusMaxPoints];
    int count = 0;
    const bool complete =
        CalculateShadowFocusPoints(corners, lightDirection, box, buffer, kShadowFocusMaxPoints, count);
    if (count > 0)
    {
        points.reserve(points.size() + count);
        for (int i = 0; i < count; ++i)
            points.push_back(buffer[i]);
    }
    return complete;
}

// Spot-light pyramid: point 0 is m's translation, points 1-4 the base quad at distance d along m's z
// axis with half size d / k along x and y: (-,-), (+,-), (+,+), (-,+).
void GetSpotLightPyramid(const Matrix4x4f& m, Vector3f points[5], float d, float k);

/*
 * Builds frustum corners, slices and bounding spheres, and clips polygons against planes to find
 * screen rectangles and shadow focus points. The eight-corner arrays share one order: 0 to 3 go
 * round one end face and 4 to 7 round the other, with i and i + 4 joined by a side edge.
 * ClipPolygonAgainstPlane is the common step of the screen rectangle and the shadow focus code,
 * which both keep clipped polygons packed in fixed-size arrays. Running out of room drops points
 * and is reported through the result, so output may be partial when a call returns false.
 */
#include "Runtime/Foundation/Geometry/FrustumGeometry.h"

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Entries i and i + 4 differ only in the sign of z; GetFrustumSliceCorners and the face table of
// CalculateShadowFocusPoints depend on this order.
const float kCornerSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

// (M p).xyz times 1 / w, or (0, 0, 0) when |w| <= 1e-7.
Vector3f ProjectOrZero(const Matrix4x4f& m, const Vector3f& p)
{
    Vector3f result(0.0f, 0.0f, 0.0f);
    m.PerspectiveMultiplyPoint3(p, result);
    return result;
}

// (M p).xyz divided by w, or (0, 0, 0) when |w| <= 1e-7.
Vector3f DivideOrZero(const Matrix4x4f& m, const Vector3f& p)
{
    // Elements 3, 7, 11 and 15 are the bottom row of the matrix, which gives the w of the
    // transformed point.
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return m.MultiplyPoint3(p) / w;
}
} // namespace

// Carries the corners of the cube from -1 to 1 through m with the perspective divide, so an
// inverse projection matrix yields the frustum in the space before projection.
void GetFrustumCorners(const Matrix4x4f& m, Vector3f corners[8])
{
    for (int i = 0; i < 8; ++i)
        corners[i] = ProjectOrZero(m, Vector3f(kCornerSigns[i][0], kCornerSigns[i][1], kCornerSigns[i][2]));
}

void GetFrustumSliceCorners(const Vector3f corners[8], Vector3f slice[8], float a, float b)
{
    // Built in a local array so that slice may be the same array as corners. a and b are linear
    // fractions along the side edges: with z running from 0 to 100, a = 0.25 puts the first face
    // at 25.
    Vector3f result[8];
    for (int i = 0; i < 4; ++i)
    {
        result[i] = corners[i + 4] * a + corners[i] * (1.0f - a);
        result[i + 4] = corners[i + 4] * b + corners[i] * (1.0f - b);
    }
    std::copy(result, result + 8, slice);
}

// Finds the sphere through four points with Cramer's rule. Each point obeys |p|^2 = 2 c.p - k with
// k = |c|^2 - r^2, which is linear in the centre c and in k. Replacing one column of a by the
// squared lengths gives twice a centre coordinate times detA, and the determinant of c gives k
// times detA.
bool CircumsphereOfFourPoints(const Vector3f points[4], Vector3f& center, float& radius)
{
    // Rows of each 4x4 are the four points' entries; element (r, c) of a Matrix4x4f is row r, column c.
    Matrix4x4f a, dx, dy, dz, c;
    for (int r = 0; r < 4; ++r)
    {
        const Vector3f& p = points[r];
        const float sq = SqrMagnitude(p);
        const float rowA[4] = {p.x, p.y, p.z, 1.0f};
        const float rowX[4] = {sq, p.y, p.z, 1.0f};
        const float rowY[4] = {p.x, sq, p.z, 1.0f};
        const float rowZ[4] = {p.x, p.y, sq, 1.0f};
        const float rowC[4] = {sq, p.x, p.y, p.z};
        for (int col = 0; col < 4; ++col)
        {
            a.Get(r, col) = rowA[col];
            dx.Get(r, col) = rowX[col];
            dy.Get(r, col) = rowY[col];
            dz.Get(r, col) = rowZ[col];
            c.Get(r, col) = rowC[col];
        }
    }
    const double detA = a.GetDeterminant();
    // A zero determinant means the points lie in one plane and fix no single sphere. The centroid
    // with the largest distance still covers all four, so center and radius are set even when the
    // result is false.
    if (detA == 0.0)
    {
        const Vector3f centroid = (points[0] + points[1] + points[2] + points[3]) * 0.25f;
        float maxSq = 0.0f;
        for (int i = 0; i < 4; ++i)
            maxSq = std::max(maxSq, SqrMagnitude(points[i] - centroid));
        center = centroid;
        radius = std::sqrt(maxSq);
        return false;
    }
    const double scale = 0.5 / detA;
    center = Vector3f(static_cast<float>(dx.GetDeterminant() * scale),
                      static_cast<float>(dy.GetDeterminant() * scale),
                      static_cast<float>(dz.GetDeterminant() * scale));
    const double r2 = static_cast<double>(SqrMagnitude(center)) - c.GetDeterminant() / detA;
    // Rounding can push r2 slightly below zero, and the square root would then be NaN.
    radius = static_cast<float>(std::sqrt(std::max(r2, 0.0)));
    return true;
}

void CalculateFrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius)
{
    // Tries the sphere with corners 5 and 7 as its diameter, a diagonal of the second face. No
    // smaller sphere holds both, so if it also reaches corners 0 and 3 it is the smallest for
    // these four.
    Vector3f candidate = (corners[5] + corners[7]) * 0.5f;
    float r2 = SqrMagnitude(corners[5] - candidate);
    if (SqrMagnitude(corners[0] - candidate) <= r2 && SqrMagnitude(corners[3] - candidate) <= r2)
    {
        center = candidate;
        radius = std::sqrt(r2);
        return;
    }
    candidate = (corners[0] + corners[3]) * 0.5f;
    r2 = SqrMagnitude(corners[0] - candidate);
    if (SqrMagnitude(corners[5] - candidate) <= r2 && SqrMagnitude(corners[7] - candidate) <= r2)
    {
        center = candidate;
        radius = std::sqrt(r2);
        return;
    }
    const Vector3f points[4] = {corners[0], corners[3], corners[5], corners[7]};
    // The return value can be ignored because the coplanar fallback also fills center and radius.
    CircumsphereOfFourPoints(points, center, radius);
}

// Keeps the part of the polygon on the side where the plane distance is not negative, walking the
// edges in order so the winding is preserved. Crossings are appended to what crossingCount already
// holds, so the caller must zero it first; this lets several polygons share one list. overflow is
// only ever set to true, so one flag can also serve many calls.
bool ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outCount,
                             Vector3f* outVertices, int outCapacity, uint8_t* crossingCount,
                             Vector3f* crossings, int crossingCapacity, bool* overflow)
{
    outCount = 0;
    if (vertexCount <= 2)
        return false;

    // The counts are stored in uint8_t, so neither list may pass 255 entries whatever its
    // capacity.
    const int outLimit = std::min(outCapacity, 255);
    const int crossingLimit = std::min(crossingCapacity, 255);
    int emitted = 0;
    bool dropped = false;
    auto emit = [&](const Vector3f& v)
    {
        if (emitted < outLimit)
            outVertices[emitted++] = v;
        else
            dropped = true;
    };
    auto cross = [&](const Vector3f& v)
    {
        if (crossings == nullptr || crossingCount == nullptr)
            return;
        if (*crossingCount < crossingLimit)
            crossings[(*crossingCount)++] = v;
        else
            dropped = true;
    };

    for (int k = 0; k < vertexCount; ++k)
    {
        const Vector3f& a = vertices[k];
        const Vector3f& b = vertices[(k + 1) % vertexCount];
        const bool aInside = !(plane.GetDistanceToPoint(a) < 0.0f);
        const bool bInside = !(plane.GetDistanceToPoint(b) < 0.0f);
        if (aInside && bInside)
        {
            // Each edge emits only its end point, since its start was the end of the edge before.
            // A square with one corner outside yields five vertices: three kept corners and two
            // crossings.
            emit(b);
        }
        else if (aInside != bInside)
        {
            Vector3f crossing;
            const bool found = IntersectSegmentPlane(a, b, plane, crossing);
            if (found)
            {
                emit(crossing);
                cross(crossing);
            }
            // When entering, the crossing comes before b, which keeps the outline in order.
            if (bInside)
                emit(b);
        }
    }
    outCount = static_cast<uint8_t>(emitted);
    if (dropped && overflow != nullptr)
        *overflow = true;
    return emitted != 0;
}

// Grows rect by the projected points and does not reset it, so the caller must initialise it.
// Polygons lie back to back in vertices.
bool CalculatePolygonsScreenRect(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                                 const Plane& plane, const Matrix4x4f& m, MinMaxBox& rect)
{
    bool overflow = false;
    if (polygonCount > kScreenRectMaxPolygons)
    {
        polygonCount = kScreenRectMaxPolygons;
        overflow = true;
    }

    Vector3f clipped[kScreenRectMaxVertices];
    int clippedTotal = 0;
    const Vector3f* source = vertices;
    for (int i = 0; i < polygonCount; ++i)
    {
        uint8_t count = 0;
        // Clipping comes before projection because dividing by a negative w would mirror a point.
        // Each polygon gets only the room the earlier ones left.
        ClipPolygonAgainstPlane(vertexCounts[i], source, plane, count, clipped + clippedTotal,
                                kScreenRectMaxVertices - clippedTotal, nullptr, nullptr, 0, &overflow);
        clippedTotal += count;
        // Advances by the unclipped count, since source walks the input array.
        source += vertexCounts[i];
    }

    for (int i = 0; i < clippedTotal; ++i)
    {
        const Vector3f p = DivideOrZero(m, clipped[i]);
        rect.m_Min = Min(rect.m_Min, p);
        rect.m_Max = Max(rect.m_Max, p);
    }
    // Only x and y are limited to the -1 to 1 range; z keeps its full extent. An empty rect stays
    // empty, as max(+inf, -1) is +inf and min(-inf, 1) is -inf.
    rect.m_Min.x = std::max(rect.m_Min.x, -1.0f);
    rect.m_Min.y = std::max(rect.m_Min.y, -1.0f);
    rect.m_Max.x = std::min(rect.m_Max.x, 1.0f);
    rect.m_Max.y = std::min(rect.m_Max.y, 1.0f);
    return !overflow;
}

namespace
{
// Polygons packed back to back: polygon i starts at the sum of the counts before it. The totals
// are not initialised here.
struct PolygonSet
{
    Vector3f vertices[kShadowFocusMaxVertices];
    uint8_t counts[kShadowFocusMaxPolygons];
    int vertexCount;
    int polygonCount;
};

// Clips the ray p + t * dir, t in [0, 1e30], by the box's slabs in the order z, y, x; returns the exit
// parameter when an interval remains.
bool ClipRayToBox(const Vector3f& p, const Vector3f& dir, const MinMaxBox& box, float& exitT)
{
    float t0 = 0.0f;
    float t1 = 1e30f;
    for (int axis = 2; axis >= 0; --axis)
    {
        const float d = dir[axis];
        if (std::fabs(d) <= 1e-10f)
        {
            // The ray runs parallel to this slab, so dividing by d is avoided and the start
            // position alone decides.
            if (p[axis] < box.m_Min[axis] || p[axis] > box.m_Max[axis])
                return false;
            continue;
        }
        float tNear = (box.m_Min[axis] - p[axis]) / d;
        float tFar = (box.m_Max[axis] - p[axis]) / d;
        // A negative direction meets the far face first. For p = 2, d = -1 and a slab from 0 to 10
        // the values are 2 and -8, swapped to enter at -8 and leave at 2.
        if (tNear > tFar)
            std::swap(tNear, tFar);
        t0 = std::max(t0, tNear);
        t1 = std::min(t1, tFar);
        if (t0 > 1e30f || t0 > t1)
            return false;
    }
    exitT = t1;
    return true;
}
} // namespace

// Cuts the frustum down to the box, then writes each remaining vertex followed by the point where
// a ray from it towards the light leaves the box. Points may repeat, and up to two are written per
// vertex.
bool CalculateShadowFocusPoints(const Vector3f corners[8], const Vector3f& lightDirection,
                                const MinMaxBox& box, Vector3f* out, int outCapacity, int& count)
{
    count = 0;
    // The normals point into the box, so the clipper keeps the inside. With min.y = 2, a point at
    // y = 5 has distance 3 to the first plane.
    const Plane planes[6] = {Plane(0, 1, 0, -box.m_Min.y), Plane(0, -1, 0, box.m_Max.y),
                             Plane(1, 0, 0, -box.m_Min.x), Plane(-1, 0, 0, box.m_Max.x),
                             Plane(0, 0, 1, -box.m_Min.z), Plane(0, 0, -1, box.m_Max.z)};
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                     {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};

    // The two sets swap roles after each plane: one is read while the other is filled.
    PolygonSet sets[2];
    PolygonSet* current = &sets[0];
    PolygonSet* next = &sets[1];
    current->vertexCount = 24;
    current->polygonCount = 6;
    for (int f = 0; f < 6; ++f)
    {
        current->counts[f] = 4;
        for (int v = 0; v < 4; ++v)
            current->vertices[f * 4 + v] = corners[kFaces[f][v]];
    }

    bool overflow = false;
    Vector3f crossings[kShadowFocusMaxVertices];
    for (int p = 0; p < 6; ++p)
    {
        next->vertexCount = 0;
        next->polygonCount = 0;
        uint8_t crossingCount = 0;
        const Vector3f* source = current->vertices;
        for (int i = 0; i < current->polygonCount; ++i)
        {
            const int n = current->counts[i];
            if (next->polygonCount >= kShadowFocusMaxPolygons)
            {
                overflow = true;
                break;
            }
            uint8_t clippedCount = 0;
            ClipPolygonAgainstPlane(n, source, planes[p], clippedCount, next->vertices + next->vertexCount,
                                    kShadowFocusMaxVertices - next->vertexCount, &crossingCount, crossings,
                                    kShadowFocusMaxVertices, &overflow);
            if (clippedCount != 0)
            {
                next->counts[next->polygonCount++] = clippedCount;
                next->vertexCount += clippedCount;
            }
            source += n;
        }
        // Cutting opens the solid, so the crossings are added as a polygon closing the hole.
        // Without it, later planes would miss the points where they cut that new face. The last
        // plane needs none, as no cut follows and its crossings are already in the clipped
        // polygons.
        if (crossingCount != 0 && p != 5)
        {
            const int room = kShadowFocusMaxVertices - next->vertexCount;
            if (next->polygonCount >= kShadowFocusMaxPolygons || room <= 0)
            {
                overflow = true;
            }
            else
            {
                const int added = std::min<int>(crossingCount, room);
                if (added < crossingCount)
                    overflow = true;
                std::copy(crossings, crossings + added, next->vertices + next->vertexCount);
                next->counts[next->polygonCount++] = static_cast<uint8_t>(added);
                next->vertexCount += added;
            }
        }
        std::swap(current, next);
    }

    // Nothing of the frustum lies in the box; count stays 0, and that is a success unless
    // something overflowed.
    if (current->polygonCount == 0)
        return !overflow;

    const Vector3f towardsLight = -lightDirection;
    for (int i = 0; i < current->vertexCount; ++i)
    {
        const Vector3f& p = current->vertices[i];
        if (count >= outCapacity)
        {
            overflow = true;
            break;
        }
        out[count++] = p;
        float exitT;
        if (ClipRayToBox(p, towardsLight, box, exitT))
        {
            if (count >= outCapacity)
            {
                overflow = true;
                break;
            }
            out[count++] = p + towardsLight * exitT;
        }
    }
    return !overflow;
}

void GetSpotLightPyramid(const Matrix4x4f& m, Vector3f points[5], float d, float k)
{
    // k is the ratio of distance to half width, so it must not be zero: d = 10 and k = 2 give a
    // base reaching 5 to each side. points[0] is the apex, and the base corners follow in order
    // round the square.
    const float h = d / k;
    const Vector3f t = m.GetPosition();
    const Vector3f x = m.GetAxisX();
    const Vector3f y = m.GetAxisY();
    const Vector3f z = m.GetAxisZ();
    const Vector3f base = t + z * d;
    points[0] = t;
    points[1] = base + (x * -h - y * h);
    points[2] = base + (x * h - y * h);
    points[3] = base + (x * h + y * h);
    points[4] = base + (x * -h + y * h);
}

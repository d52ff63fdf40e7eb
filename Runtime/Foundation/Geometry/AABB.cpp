/*
 * Grows, merges, tests and transforms axis-aligned boxes, held either as centre and half sizes or
 * as minimum and maximum. A box transform moves the centre as a point and turns the half sizes
 * through RotateExtents; the corner version instead bounds the eight moved corners. Results are
 * finished in locals and written to out last, which is what lets out be the source box.
 */
#include "Runtime/Foundation/Geometry/AABB.h"

#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"

#include <cmath>

void AABB::GetCorners(Vector3f corners[8]) const
{
    for (int i = 0; i < 8; ++i)
    {
        // Corner 5 is binary 101, so it takes +x, -y, +z.
        corners[i] = Vector3f((i & 1) ? m_Center.x + m_Extent.x : m_Center.x - m_Extent.x,
                              (i & 2) ? m_Center.y + m_Extent.y : m_Center.y - m_Extent.y,
                              (i & 4) ? m_Center.z + m_Extent.z : m_Center.z - m_Extent.z);
    }
}

void AABB::Encapsulate(const Vector3f& point)
{
    // Both ends come from the old centre and extent, before either is overwritten. On x, centre 0,
    // extent 1 and point 3 give -1 and 3, so centre 1 and extent 2.
    const Vector3f min = Min(m_Center - m_Extent, point);
    const Vector3f max = Max(m_Center + m_Extent, point);
    m_Center = (max + min) * 0.5f;
    m_Extent = (max - min) * 0.5f;
}

bool AABB::Contains(const Vector3f& point) const
{
    for (int i = 0; i < 3; ++i)
    {
        // Written as a negated test so that a NaN coordinate counts as outside.
        if (!(m_Center[i] - m_Extent[i] <= point[i] && point[i] <= m_Center[i] + m_Extent[i]))
            return false;
    }
    return true;
}

bool MinMaxBox::IsEmpty() const
{
    const float inf = std::numeric_limits<float>::infinity();
    const bool minInfinite = m_Min.x == inf && m_Min.y == inf && m_Min.z == inf;
    const bool maxInfinite = m_Max.x == -inf && m_Max.y == -inf && m_Max.z == -inf;
    return minInfinite || maxInfinite;
}

MinMaxBox MinMaxBox::Encapsulate(const MinMaxBox& a, const MinMaxBox& b)
{
    // Starts as the empty box, so two empty inputs give an empty result.
    MinMaxBox result;
    if (!a.IsEmpty())
        result = a;
    if (b.IsEmpty())
        return result;
    for (int i = 0; i < 3; ++i)
    {
        // A b running from 5 to 2 on an axis is merged as 2 to 5.
        result.m_Min[i] = std::fmin(result.m_Min[i], std::fmin(b.m_Max[i], b.m_Min[i]));
        result.m_Max[i] = std::fmax(result.m_Max[i], std::fmax(b.m_Min[i], b.m_Max[i]));
    }
    return result;
}

void MinMaxBox::GetCorners(Vector3f corners[8]) const
{
    const Vector3f& a = m_Min;
    const Vector3f& b = m_Max;
    // Not the bit order of AABB::GetCorners: corner 2 is (max, max, min) here and (min, max, min)
    // there.
    corners[0] = Vector3f(a.x, a.y, a.z);
    corners[1] = Vector3f(b.x, a.y, a.z);
    corners[2] = Vector3f(b.x, b.y, a.z);
    corners[3] = Vector3f(a.x, b.y, a.z);
    corners[4] = Vector3f(a.x, a.y, b.z);
    corners[5] = Vector3f(b.x, a.y, b.z);
    corners[6] = Vector3f(b.x, b.y, b.z);
    corners[7] = Vector3f(a.x, b.y, b.z);
}

namespace
{
// extents'_i = |e.x R(i,0)| + |e.y R(i,1)| + |e.z R(i,2)|.
template <class Rotation> Vector3f RotateExtents(const Vector3f& e, const Rotation& r)
{
    // The absolute values select, for each output axis, the corner reaching farthest along it.
    // Half sizes (1, 1, 1) turned 45 degrees about z become about (1.414, 1.414, 1).
    Vector3f out;
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(e.x * r.Get(i, 0)) + std::fabs(e.y * r.Get(i, 1)) + std::fabs(e.z * r.Get(i, 2));
    return out;
}
} // namespace

void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                     AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    const Vector3f extent = RotateExtents(box.m_Extent, r);
    const Vector3f center = r.MultiplyVector3(box.m_Center) + position;
    out.SetCenterAndExtent(center, extent);
}

void TransformAABBByMatrix(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    const Vector3f extent = RotateExtents(box.m_Extent, m);
    const Vector3f center = m.MultiplyPoint3(box.m_Center);
    out.SetCenterAndExtent(center, extent);
}

void TransformAABBByCorners(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    box.GetCorners(corners);
    // Seeded with a real corner; starting from zero would pull the origin into the box.
    Vector3f min = m.MultiplyPoint3(corners[0]);
    Vector3f max = min;
    for (int i = 1; i < 8; ++i)
    {
        const Vector3f p = m.MultiplyPoint3(corners[i]);
        min = Min(min, p);
        max = Max(max, p);
    }
    out.SetCenterAndExtent((max + min) * 0.5f, (max - min) * 0.5f);
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    // The conjugate of a unit quaternion is its inverse. The position is subtracted before
    // rotating, undoing the forward transform in reverse order.
    QuaternionToMatrix3x3(Conjugate(rotation), r);
    const Vector3f extent = RotateExtents(box.m_Extent, r);
    const Vector3f center = r.MultiplyVector3(box.m_Center - position);
    out.SetCenterAndExtent(center, extent);
}

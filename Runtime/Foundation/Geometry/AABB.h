#pragma once

#include "Runtime/Foundation/Math/Vector3f.h"

#include <cstddef>
#include <limits>

class Matrix4x4f;
struct Quaternionf;

// Axis-aligned box as centre and half sizes (extents never negative in a valid box).
class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    constexpr AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent)
    {
        m_Center = center;
        m_Extent = extent;
    }

    // Corner i takes +extent on x, y, z where bit 0, 1, 2 of i is set.
    void GetCorners(Vector3f corners[8]) const;
    // Grows the box to cover the point.
    void Encapsulate(const Vector3f& point);
    // Inclusive: points on a face are inside.
    bool Contains(const Vector3f& point) const;

    // Stored form "AABB": "m_Center", "m_Extent".
    static const char* GetTypeString() { return "AABB"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 24;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
};

// Axis-aligned box as minimum and maximum. The empty box has min +inf and max -inf.
class MinMaxBox
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxBox() { Init(); }
    constexpr MinMaxBox(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}

    void Init()
    {
        const float inf = std::numeric_limits<float>::infinity();
        m_Min = Vector3f(inf, inf, inf);
        m_Max = Vector3f(-inf, -inf, -inf);
    }

    // Empty when all three min components are +inf or all three max components are -inf.
    bool IsEmpty() const;

    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Max + m_Min) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }

    void Encapsulate(const Vector3f& point)
    {
        m_Min = Min(m_Min, point);
        m_Max = Max(m_Max, point);
    }

    // The union of a and b; both corners of b are merged, so a b with min above max still covers both points.
    static MinMaxBox Encapsulate(const MinMaxBox& a, const MinMaxBox& b);

    // Frustum-corner order: (min,min,min), (max,min,min), (max,max,min), (min,max,min), then the same at max
    // z.
    void GetCorners(Vector3f corners[8]) const;

    AABB ToAABB() const { return AABB(GetCenter(), GetExtent()); }
};

// Box transforms: the source is read completely before the destination is written (they may be the
// same box). Rotations are unit quaternions.
void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                     AABB& out);
void TransformAABBByMatrix(const AABB& box, const Matrix4x4f& m, AABB& out);
// Carries the eight corners through the affine part of m; tighter for shears, slower.
void TransformAABBByCorners(const AABB& box, const Matrix4x4f& m, AABB& out);
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);

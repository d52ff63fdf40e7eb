#pragma once

// KavraEngine.Bounds: an axis-aligned box as center and extents (half the size), two Vector3 (24 bytes),
// the layout the bindings read as the engine's AABB. The box queries are internal calls.

#include <cstdint>

#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Bounds
{
    VANTOR_DECLARE_CLASS(Bounds);
    Vector3 m_Center;
    Vector3 m_Extents;

    static Bounds Make(Vector3 center, Vector3 size)
    {
        return {center, Vector3::MultiplyByScalar(size, 0.5f)};
    }

    Vector3 GetCenter() const { return m_Center; }
    void SetCenter(Vector3 v) { m_Center = v; }
    Vector3 GetExtents() const { return m_Extents; }
    void SetExtents(Vector3 v) { m_Extents = v; }
    Vector3 GetSize() const { return Vector3::MultiplyByScalar(m_Extents, 2.0f); }
    void SetSize(Vector3 s) { m_Extents = Vector3::MultiplyByScalar(s, 0.5f); }
    Vector3 GetMin() const { return Vector3::Subtract(m_Center, m_Extents); }
    Vector3 GetMax() const { return Vector3::Add(m_Center, m_Extents); }
    void SetMinMax(Vector3 min, Vector3 max)
    {
        m_Extents = Vector3::MultiplyByScalar(Vector3::Subtract(max, min), 0.5f);
        m_Center = Vector3::Add(min, m_Extents);
    }
    void SetMin(Vector3 v) { SetMinMax(v, GetMax()); }
    void SetMax(Vector3 v) { SetMinMax(GetMin(), v); }
    void GrowToPoint(Vector3 p) { SetMinMax(Vector3::Min(GetMin(), p), Vector3::Max(GetMax(), p)); }
    void GrowToBounds(Bounds b)
    {
        GrowToPoint(Vector3::Subtract(b.m_Center, b.m_Extents));
        GrowToPoint(Vector3::Add(b.m_Center, b.m_Extents));
    }
    void GrowByAmount(float amount)
    {
        const float half = amount * 0.5f;
        m_Extents = Vector3::Add(m_Extents, Vector3{half, half, half});
    }
    void GrowByVector(Vector3 amount)
    {
        m_Extents = Vector3::Add(m_Extents, Vector3::MultiplyByScalar(amount, 0.5f));
    }
    // Closed intervals: boxes that touch overlap.
    bool Overlaps(Bounds other) const
    {
        const Vector3 min = GetMin();
        const Vector3 max = GetMax();
        const Vector3 otherMin = other.GetMin();
        const Vector3 otherMax = other.GetMax();
        return min.x <= otherMax.x && max.x >= otherMin.x && min.y <= otherMax.y && max.y >= otherMin.y &&
               min.z <= otherMax.z && max.z >= otherMin.z;
    }

    // The internal calls, with their arguments by reference.
    static bool INTERNAL_CALL_Internal_Contains(Bounds* box, Vector3* point);
    static float INTERNAL_CALL_Internal_SqrDistance(Bounds* box, Vector3* point);
    static bool INTERNAL_CALL_Internal_IntersectRay(Ray* ray, Bounds* box, float* distance);

    static bool Internal_Contains(Bounds box, Vector3 point)
    {
        return INTERNAL_CALL_Internal_Contains(&box, &point);
    }
    // Inside with the faces included.
    bool ContainsPoint(Vector3 p) const { return Internal_Contains(*this, p); }
    static float Internal_SqrDistance(Bounds box, Vector3 point)
    {
        return INTERNAL_CALL_Internal_SqrDistance(&box, &point);
    }
    // Squared distance from p to the box, 0 inside.
    float SqrDistance(Vector3 p) const { return Internal_SqrDistance(*this, p); }
    static bool Internal_IntersectRay(Ray ray, Bounds box, float& distance)
    {
        return INTERNAL_CALL_Internal_IntersectRay(&ray, &box, &distance);
    }
    bool IntersectRay(Ray ray) const
    {
        float distance = 0.0f;
        return Internal_IntersectRay(ray, *this, distance);
    }
    // The entry distance is negative when the ray starts inside.
    bool IntersectRay(Ray ray, float& distance) const { return Internal_IntersectRay(ray, *this, distance); }

    static bool ApproxEquals(Bounds a, Bounds b)
    {
        return Vector3::ApproxEquals(a.m_Center, b.m_Center) &&
               Vector3::ApproxEquals(a.m_Extents, b.m_Extents);
    }
    static bool ApproxNotEquals(Bounds a, Bounds b) { return !ApproxEquals(a, b); }

    int32_t GetHashCode() const { return math::CombineHash(m_Center.GetHashCode(), m_Extents.GetHashCode()); }
    // True only for a boxed Bounds whose center, then extents, are equal as Vector3 values.
    bool Equals(vantor::Object* other) const;
    vantor::ManagedString* ToString() const;
    vantor::ManagedString* ToString(vantor::ManagedString* format) const;
};
static_assert(sizeof(Bounds) == 24);
} // namespace kavraengine

#pragma once

// EdgeCollider2D: an open polyline through m_Points in the collider's local space. Box2D 2.4.1 chains
// collide on one side only, so the collider makes one two-sided edge fixture per segment between the
// points it keeps (points closer than about 0.007 to the previous kept one are welded away); fewer than
// two kept points make no fixture. Main thread only.

#include <cstddef>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Physics2D/Collider2D.h"

class EdgeCollider2D : public Collider2D
{
    DECLARE_OBJECT_CLASS(EdgeCollider2D, Collider2D)

    // Squared distance [m^2] at or below which a point is welded to the previous kept one.
    static constexpr float kWeldSquared = 5.0249997e-5f;

    EdgeCollider2D(MemoryLabel label, ObjectCreateMode mode);
    ~EdgeCollider2D() override;

    // The points (-0.5, 0), (0.5, 0).
    void Reset() override;
    // Across the renderer bounds' width, else the points stay.
    void ApplyDefaultsOnCreate() override;

    // Stored form after the collider's: "m_Points" ("vector" of "Vector2f").
    DECLARE_OBJECT_SERIALIZE()

    void Create(const Rigidbody2D* ignore) override;

    // Fewer than 2 points: false and nothing changes. Otherwise the points are copied, the fixtures
    // re-created, true.
    bool SetPoints(const Vector2f* points, size_t count);
    const DynamicArray<Vector2f>& GetPoints() const { return m_Points; }

    // The points carried into body space, the welded ones left out; returns the number written to out
    // (room for m_Points.size()).
    size_t TransformPoints(const Matrix4x4f& matrix, Vector2f* out) const;

private:
    DynamicArray<Vector2f> m_Points;
};

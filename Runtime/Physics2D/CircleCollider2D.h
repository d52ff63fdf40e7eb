#pragma once

// CircleCollider2D: a circle of m_Radius at m_Center in the collider's local space, one circle fixture.
// The centre follows the full collider-to-body matrix; the radius scales with the larger of the lossy
// scale's |x| and |y|. Main thread only.

#include "Runtime/Physics2D/Collider2D.h"

class CircleCollider2D : public Collider2D
{
    DECLARE_OBJECT_CLASS(CircleCollider2D, Collider2D)

    static constexpr float kMinRadius = 0.0001f;
    static constexpr float kMaxRadius = 1000000.0f;

    CircleCollider2D(MemoryLabel label, ObjectCreateMode mode);
    ~CircleCollider2D() override;

    // Radius 0.5, centre (0, 0).
    void Reset() override;
    // Fitted to the renderer bounds, else the reset values.
    void ApplyDefaultsOnCreate() override;
    // The radius held within 0.0001-1000000; a non-finite centre becomes (0, 0).
    void CheckConsistency() override;

    // Stored form after the collider's: "m_Radius" (float), "m_Center" (Vector2f).
    DECLARE_OBJECT_SERIALIZE()

    void Create(const Rigidbody2D* ignore) override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetCenter(const Vector2f& center);
    const Vector2f& GetCenter() const { return m_Center; }

private:
    float m_Radius;
    Vector2f m_Center;
};

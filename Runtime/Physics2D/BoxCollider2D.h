#pragma once

// BoxCollider2D: a rectangle of m_Size centred at m_Center in the collider's local space, one polygon
// fixture. A rectangle that transforms to no valid polygon (for example under a zero scale) gets no
// fixture. Main thread only.

#include "Runtime/Physics2D/Collider2D.h"

class BoxCollider2D : public Collider2D
{
    DECLARE_OBJECT_CLASS(BoxCollider2D, Collider2D)

    static constexpr float kMinSize = 0.0001f;

    BoxCollider2D(MemoryLabel label, ObjectCreateMode mode);
    ~BoxCollider2D() override;

    // Size (1, 1), centre (0, 0).
    void Reset() override;
    // Fitted to the renderer bounds, else the reset values.
    void ApplyDefaultsOnCreate() override;
    // A non-finite size becomes (1, 1), else each side at least 0.0001; a non-finite centre (0, 0).
    void CheckConsistency() override;

    // Stored form after the collider's: "m_Size", "m_Center" (Vector2f).
    DECLARE_OBJECT_SERIALIZE()

    void Create(const Rigidbody2D* ignore) override;

    // Each side stored as at least 0.0001; re-creates when the value changed.
    void SetSize(const Vector2f& size);
    const Vector2f& GetSize() const { return m_Size; }
    void SetCenter(const Vector2f& center);
    const Vector2f& GetCenter() const { return m_Center; }

private:
    Vector2f m_Size;
    Vector2f m_Center;
};

#pragma once

// BoxCollider: a box of m_Size edge lengths around m_Center in the transform's local space, scaled by the
// transform's lossy world scale (negative sizes or scales give the same box); each half extent handed to
// the kit is at least 1e-5. Size, centre and scale changes update the kit shape in place.

#include "Runtime/Physics/Collider.h"

class BoxCollider : public Collider
{
    DECLARE_OBJECT_CLASS(BoxCollider, Collider)

    static constexpr float kMinimumExtent = 1e-5f;

    BoxCollider(MemoryLabel label, ObjectCreateMode mode);

    // Stored form after the collider's: aligned, "m_Size" then "m_Center"; version 2.
    DECLARE_OBJECT_SERIALIZE()

    void OnAfterLoad(int awakeMode) override;
    void Reset() override;
    // Size and centre from the renderers' local bounds, else a unit box at the origin.
    void ApplyDefaultsOnCreate() override;

    void CreateShape(Rigidbody* ignoredBody) override;
    void UpdateShapeScale() override;
    bool ComputeLocalPose(const Transform& collider, const Transform& body, Matrix4x4f& out) override;
    void TransformChanged(int mask) override;
    void UpdateStaticPose() override;
    // The 8 corners at `scale` times the scaled extents, 12 triangles.
    PhysicsKit::CCDSkeleton* CreateCCDSkeleton(float scale) override;

    void SetSize(const Vector3f& size);
    void SetCenter(const Vector3f& centre);
    const Vector3f& GetSize() const { return m_Size; }
    const Vector3f& GetCenter() const { return m_Center; }
    // |size x lossy scale| / 2 per axis.
    Vector3f GetScaledExtents() const;

private:
    Vector3f m_Center;
    Vector3f m_Size;
};

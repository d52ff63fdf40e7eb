#pragma once

// SphereCollider: a sphere of m_Radius around m_Center in the transform's local space. The kit radius is
// |radius x the largest absolute lossy scale|, at least 1e-5, so zero and negative sizes never reach the
// kit. Radius, centre and scale changes update the kit shape in place.

#include "Runtime/Physics/Collider.h"

class SphereCollider : public Collider
{
    DECLARE_OBJECT_CLASS(SphereCollider, Collider)

    static constexpr float kMinimumRadius = 1e-5f;

    SphereCollider(MemoryLabel label, ObjectCreateMode mode);

    // Stored form after the collider's: version 2, aligned, "m_Radius" then "m_Center".
    DECLARE_OBJECT_SERIALIZE()

    void OnAfterLoad(int awakeMode) override;
    void Reset() override;
    // Radius (largest extent) and centre from the renderers' local bounds, else 0.5 at the origin.
    void ApplyDefaultsOnCreate() override;

    // With a shape: the world centre and the kit radius on every axis.
    AABB GetBounds() override;
    void CreateShape(Rigidbody* ignoredBody) override;
    void UpdateShapeScale() override;
    bool ComputeLocalPose(const Transform& collider, const Transform& body, Matrix4x4f& out) override;
    void TransformChanged(int mask) override;
    void UpdateStaticPose() override;
    // An octahedron of half-diagonal `scale` x the kit radius: 6 points, 8 triangles.
    PhysicsKit::CCDSkeleton* CreateCCDSkeleton(float scale) override;

    void SetRadius(float radius);
    void SetCenter(const Vector3f& centre);
    float GetRadius() const { return m_Radius; }
    const Vector3f& GetCenter() const { return m_Center; }
    float GetScaledRadius() const;

private:
    float m_Radius;
    Vector3f m_Center;
};

#pragma once

// CapsuleCollider: a capsule of m_Radius and full length m_Height (caps included) around m_Center, along
// the local X (direction 0), Z (2) or Y (any other) axis. The radius takes the larger of the X and Z
// world scales and the length the Y scale, whatever the direction; both stay at least 1e-5.

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Physics/Collider.h"

class CapsuleCollider : public Collider
{
    DECLARE_OBJECT_CLASS(CapsuleCollider, Collider)

    static constexpr float kMinimumDimension = 1e-5f;

    CapsuleCollider(MemoryLabel label, ObjectCreateMode mode);

    // Stored form after the collider's: aligned, "m_Radius", "m_Height", "m_Direction", "m_Center".
    DECLARE_OBJECT_SERIALIZE()

    void OnAfterLoad(int awakeMode) override;
    void Reset() override;
    void ApplyDefaultsOnCreate() override;

    // The segment between the cap centres grown by the radius; without a shape the collider's.
    AABB GetBounds() override;
    void CreateShape(Rigidbody* ignoredBody) override;
    void UpdateShapeScale() override;
    bool ComputeLocalPose(const Transform& collider, const Transform& body, Matrix4x4f& out) override;
    void TransformChanged(int mask) override;
    // Moves the static actor (the shape keeps its identity pose on it).
    void UpdateStaticPose() override;
    // 10 points (bottom, four below, four above, top), 16 triangles.
    PhysicsKit::CCDSkeleton* CreateCCDSkeleton(float scale) override;

    void SetRadius(float radius);
    void SetHeight(float height);
    void SetCenter(const Vector3f& centre);
    void SetDirection(int direction) { m_Direction = direction; }
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    int GetDirection() const { return m_Direction; }
    const Vector3f& GetCenter() const { return m_Center; }

    // The kit radius and the kit cylinder height (between the cap centres).
    void GetScaledDimensions(float& radius, float& height) const;
    // Translation (the transformed centre) and rotation (world rotation x axis rotation).
    Matrix4x4f GetWorldPose() const;
    // The turn that lays the kit's Y-axis capsule along the direction.
    static Quaternionf AxisRotation(int direction);

private:
    float m_Radius;
    float m_Height;
    int m_Direction;
    Vector3f m_Center;
};

// The capsule scale rule shared with the character controller.
void ComputeScaledCapsule(float radius, float height, const Vector3f& lossyScale, float& kitRadius,
                          float& kitHeight);

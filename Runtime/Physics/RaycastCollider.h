#pragma once

// RaycastCollider: a ray of m_Length pointing down the transform's -y axis from m_Center + (0, len/2, 0),
// made in the kit as a swept capsule (flag 1) of radius 1e-5, or 0.05 as a trigger. The kit length is
// |length x lossy scale y|, at least 1e-5. Its shape adds no mass to a body (its volume is nil, a trigger
// is not solid). A parent change does not move the shape to another body.

#include "Runtime/Physics/Collider.h"

class RaycastCollider : public Collider
{
    DECLARE_OBJECT_CLASS(RaycastCollider, Collider)

    static constexpr float kMinimumLength = 1e-5f;
    static constexpr float kRayRadius = 1e-5f;
    static constexpr float kTriggerRayRadius = 0.05f;
    static constexpr uint32_t kSweptCapsuleFlag = 1;

    RaycastCollider(MemoryLabel label, ObjectCreateMode mode);

    // Stored form after the collider's: "m_Center", "m_Length".
    DECLARE_OBJECT_SERIALIZE()

    void OnAfterLoad(int awakeMode) override;
    void Reset() override;
    // Length (y extent) and centre from the renderers' local bounds, else 1 at the origin.
    void ApplyDefaultsOnCreate() override;

    // The capsule's radius follows: 0.05 as a trigger, else 1e-5.
    void SetIsTrigger(bool trigger) override;
    void CreateShape(Rigidbody* ignoredBody) override;
    void UpdateShapeScale() override;
    bool ComputeLocalPose(const Transform& collider, const Transform& body, Matrix4x4f& out) override;
    void TransformChanged(int mask) override;
    void UpdateStaticPose() override;

    // The height, and the origin below the centre, follow.
    void SetLength(float length);
    void SetCenter(const Vector3f& centre);
    float GetLength() const { return m_Length; }
    const Vector3f& GetCenter() const { return m_Center; }
    float GetScaledLength() const;
    // The ray's origin (the transformed (cx, cy - len/2, cz)) with the transform's rotation turned half
    // round about x.
    Matrix4x4f GetWorldPose() const;

private:
    Vector3f m_Center;
    float m_Length;
};

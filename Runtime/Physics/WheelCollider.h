#pragma once

// WheelCollider: configures the kit's wheel shape (suspension and tyre functions acting on the body by
// themselves) at m_Center. It needs a body: without one it makes no shape and says so each time it is
// built. It stores no material and never is a trigger. Radius and suspension travel scale with |lossy
// scale y| (at least 1e-5); every update of its shape wakes the body. A parent change does not move the
// shape to another body.

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/JointTypes.h"

// A tyre function: handed to the kit unchanged, member for member.
struct WheelFrictionCurve
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;

    friend bool operator==(const WheelFrictionCurve&, const WheelFrictionCurve&) = default;
    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 20;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(extremumSlip, "extremumSlip", kMetaManagerSettings);
        transfer.Transfer(extremumValue, "extremumValue", kMetaManagerSettings);
        transfer.Transfer(asymptoteSlip, "asymptoteSlip", kMetaManagerSettings);
        transfer.Transfer(asymptoteValue, "asymptoteValue", kMetaManagerSettings);
        transfer.Transfer(stiffnessFactor, "stiffnessFactor", kMetaManagerSettings);
    }
};

class WheelCollider : public Collider
{
    DECLARE_OBJECT_CLASS(WheelCollider, Collider)

    static constexpr float kMinimumSize = 1e-5f;
    static constexpr float kMinimumMass = 1e-5f;
    static constexpr float kWakeCounter = 0.39999998f;
    static constexpr uint16_t kFrictionlessMaterialIndex = 2;
    static constexpr uint32_t kWheelFlags = 6; // slips given as velocities, lateral and longitudinal

    WheelCollider(MemoryLabel label, ObjectCreateMode mode);

    // Stored form after the component's (no material, no trigger): "m_Center", "m_Radius",
    // "m_SuspensionDistance", "m_SuspensionSpring", "m_Mass", "m_ForwardFriction", "m_SidewaysFriction",
    // "m_Enabled", aligned.
    DECLARE_OBJECT_SERIALIZE()

    void OnAfterLoad(int awakeMode) override;
    void Reset() override;
    // Centre, radius (y extent) and travel (0.1 x the y extent) from the renderers' local bounds, else
    // the origin, 1 and 0.1; both friction curves (1, 20000, 2, 10000, 1).
    void ApplyDefaultsOnCreate() override;
    bool SupportsMaterial() const override { return false; }
    // A wheel is never a trigger: the request is ignored.
    void SetIsTrigger(bool) override {}

    void CreateShape(Rigidbody* ignoredBody) override;
    void UpdateShapeScale() override;
    bool ComputeLocalPose(const Transform& collider, const Transform& body, Matrix4x4f& out) override;
    void TransformChanged(int mask) override;
    void UpdateStaticPose() override;

    void SetCenter(const Vector3f& centre);
    void SetRadius(float radius);
    void SetSuspensionDistance(float distance);
    void SetSuspensionSpring(const JointSpring& spring);
    void SetForwardFriction(const WheelFrictionCurve& curve);
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    // Stored as at least 1e-5.
    void SetMass(float mass);

    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    float GetMass() const { return m_Mass; }
    float GetScaledRadius() const;
    float GetScaledSuspensionDistance() const;

private:
    void WakeBody();

    Vector3f m_Center;
    JointSpring m_SuspensionSpring;
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
    float m_Radius;
    float m_SuspensionDistance;
    float m_Mass;
};

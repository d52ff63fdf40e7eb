#pragma once

// The 3D joints: Kavra::Joint, the base every joint kind shares (connected body or the world, anchors,
// axis, break force and torque, collision between the joined bodies), and two kinds of its own: the
// fixed joint (a kit six-degree-of-freedom joint with every motion locked) and the hinge joint (a kit
// revolute joint with limits, motor and spring). A joint owns at most one kit joint in the main scene,
// while its game object is active and carries a Rigidbody; the joint is that kit joint's user data.
//
// Frames: each side's anchor, axis and normal are handed to the kit in that body's frame (world space
// for the world side). Offsets are rotated into a body's frame, never scaled. Once computed, a live kit
// joint keeps the frames it reports; the setters of anchors and axes refresh only the part they change.
//
// Numbers the kit refuses (NaN anywhere, infinite anchors or axes) are reported by the kit as an invalid
// parameter: a new kit joint is not made, a live one keeps its previous description. Main thread only.

#include <cstdint>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Physics/JointTypes.h"
#include "Runtime/Physics/Rigidbody.h"

namespace PhysicsKit
{
class Joint;
struct JointDesc;
} // namespace PhysicsKit

// Sets or clears the collision flag of a live kit joint of any kind through its description; nothing for
// none.
void SetJointCollisionFlag(PhysicsKit::Joint* joint, bool enable);

namespace Kavra
{
class Joint : public Component
{
    DECLARE_OBJECT_CLASS(Joint, Component)

    // UpdateJointFrames flags.
    static constexpr int kFrameAxes = 1;
    static constexpr int kFrameAnchors = 2;
    // What an infinite break force or torque reaches the kit as.
    static constexpr float kLargestFloat = 3.4028235e38f;

    Joint(MemoryLabel label, ObjectCreateMode mode);
    // Releases the kit joint.
    ~Joint() override;

    // Installs the joint-break handler that forgets a broken joint's kit joint.
    static void InitializeClass();
    static void CleanupClass();

    // Create while the game object is active in the hierarchy, else the kit joint is released.
    void OnAfterLoad(int awakeMode) override;
    // A connection to the Rigidbody of the joint's own game object is dropped.
    void CheckConsistency() override;
    // Anchor at the top of the renderers' local bounds (else the origin), axis (1, 0, 0), the connected
    // anchor configured automatically; a live kit joint takes the new frames. Break values, collision and
    // the connected body stay.
    void Reset() override;
    void Deactivate(int operation) override;

    // The virtual slots, in order.
    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool autoConfigure);
    // The base only stores; the kinds update a live kit joint first.
    virtual void SetEnableCollision(bool enable);
    // The world anchor, unit axis and unit normal (perpendicular to the axis) of the joint.
    virtual void ComputeWorldHingeFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal);
    // Builds or updates the kit joint.
    virtual void Create() = 0;
    // Refreshes the frames of a live kit joint (kFrameAxes, kFrameAnchors).
    virtual void UpdateJointFrames(int flags) = 0;

    // Stores a different body, then Create while active. Null (or 0) is the world.
    void SetConnectedBody(PPtr<Rigidbody> body);
    // The shared part of a kit description: break maxima, user data, collision flag, both actors (made
    // and placed), and the frames when they are not yet the kit joint's. bodyIndex is the own body's side.
    // False, with the kit joint released, when the game object has no Rigidbody.
    bool SetupJointDesc(PhysicsKit::JointDesc& desc, int bodyIndex);
    // The local frames of both sides into desc: anchors (kFrameAnchors) and axes with normals
    // (kFrameAxes).
    void ComputeJointFrames(PhysicsKit::JointDesc& desc, int flags);
    // The connected anchor in world space; with autoConfigure m_ConnectedAnchor is first set to follow
    // the own anchor (in the connected body's space, or world space without one).
    Vector3f ComputeConnectedAnchor(bool autoConfigure);
    void ReleaseKitJoint();

    // Stored, and handed to a live kit joint (infinity as the largest float).
    void SetBreakForce(float force);
    void SetBreakTorque(float torque);

    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    PhysicsKit::Joint* GetKitJoint() const { return m_KitJoint; }
    // The kit broke and releases the kit joint itself: only the pointer is dropped.
    void ForgetKitJoint() { m_KitJoint = nullptr; }

protected:
    // The stored head: component part, m_ConnectedBody, m_Anchor, m_Axis, m_AutoConfigureConnectedAnchor
    // (aligned), m_ConnectedAnchor. The reference pass visits the game object and the connected body.
    template <class TransferFunction> void TransferHead(TransferFunction& transfer);
    // The stored tail: m_BreakForce, m_BreakTorque, m_EnableCollision (no alignment after it).
    template <class TransferFunction> void TransferTail(TransferFunction& transfer);
    // The component part and the connected body (a fixed joint stores no anchors or axis).
    template <class TransferFunction> void TransferConnection(TransferFunction& transfer);

    // A setter's value the kit does not take (as the joint hands it over) changes nothing: the message
    // names the object and the setter.
    void ReportRefusedValue(const char* setter) const;
    // Whether the frames built with the current axis and anchors are ones the kit takes; on a game object
    // whose pose the kit does not place, whether `value` (the one just set) is in the kit's range.
    bool HasValidFramesWith(const Vector3f& value);
    // A frame value (axis, anchor, a kind's second axis) stored when the frames built with it are ones the
    // kit takes; else reported, the field keeping its value. True when stored.
    bool TakeFrameValue(Vector3f& field, const Vector3f& value, const char* setter);
    // Stored values the kit does not take load as their defaults, each with a message (after load and in
    // the consistency check).
    virtual void SanitizeStoredValues();
    void ReportStoredValue(const char* field) const;

    // The kit joint made from desc in the main scene when none exists, else desc loaded into it.
    void ApplyKitDesc(const PhysicsKit::JointDesc& desc);
    // Whether the kit joint may be read back (it exists and is simulating).
    bool KitJointIsSimulating() const;

    PhysicsKit::Joint* m_KitJoint = nullptr;
    bool m_AutoConfigureConnectedAnchor = true;
    Vector3f m_Anchor;
    Vector3f m_ConnectedAnchor;
    Vector3f m_Axis;
    bool m_FramesInitialised = false;
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision = false;
    PPtr<Rigidbody> m_ConnectedBody;
};

template <class TransferFunction> void Joint::TransferConnection(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kMetaManagerSettings);
}

template <class TransferFunction> void Joint::TransferHead(TransferFunction& transfer)
{
    TransferConnection(transfer);
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    transfer.Transfer(m_Anchor, "m_Anchor", kMetaManagerSettings);
    transfer.Transfer(m_Axis, "m_Axis", kMetaManagerSettings);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", kMetaManagerSettings);
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kMetaManagerSettings);
}

template <class TransferFunction> void Joint::TransferTail(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    transfer.Transfer(m_BreakForce, "m_BreakForce", kMetaManagerSettings);
    transfer.Transfer(m_BreakTorque, "m_BreakTorque", kMetaManagerSettings);
    transfer.Transfer(m_EnableCollision, "m_EnableCollision", kMetaManagerSettings);
}

// A kit six-degree-of-freedom joint with every motion locked.
class FixedJoint : public Joint
{
    DECLARE_OBJECT_CLASS(FixedJoint, Joint)

    FixedJoint(MemoryLabel label, ObjectCreateMode mode) : Joint(label, mode) {}

    // Stored form: component part, m_ConnectedBody, then the tail.
    DECLARE_OBJECT_SERIALIZE()

    void Create() override;
    void UpdateJointFrames(int flags) override;
    void SetEnableCollision(bool enable) override;
};

// A kit revolute joint about the axis, with limits, motor and spring when they are in use.
class HingeJoint : public Joint
{
    DECLARE_OBJECT_CLASS(HingeJoint, Joint)

    // Limits beyond this many degrees either way are reported and clamped.
    static constexpr float kLimitRange = 360.0f;

    HingeJoint(MemoryLabel label, ObjectCreateMode mode) : Joint(label, mode) {}

    // Stored form: the head, m_UseSpring (aligned), m_Spring, m_UseMotor (aligned), m_Motor, m_UseLimits
    // (aligned), m_Limits, the tail.
    DECLARE_OBJECT_SERIALIZE()

    void Create() override;
    void UpdateJointFrames(int flags) override;
    void SetEnableCollision(bool enable) override;

    // Store, then Create while active.
    void SetLimits(const JointLimits& limits);
    void SetMotor(const JointMotor& motor);
    void SetSpring(const JointSpring& spring);
    void SetUseLimits(bool use);
    void SetUseMotor(bool use);
    void SetUseSpring(bool use);

    const JointLimits& GetLimits() const { return m_Limits; }
    const JointMotor& GetMotor() const { return m_Motor; }
    const JointSpring& GetSpring() const { return m_Spring; }
    bool GetUseLimits() const { return m_UseLimits; }
    bool GetUseMotor() const { return m_UseMotor; }
    bool GetUseSpring() const { return m_UseSpring; }

protected:
    void SanitizeStoredValues() override;

private:
    void CreateIfActive();

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;
};

// Degrees to radians as the joints convert: d / 360 x 2 x 3.1415927.
inline float JointDegreesToRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * 3.1415927f;
}
} // namespace Kavra

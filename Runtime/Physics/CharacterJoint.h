#pragma once

// Kavra::CharacterJoint: a kit six-degree-of-freedom joint with the three linear motions locked and the
// three angular motions limited: a twist range about the joint axis (low and high limit), a swing cone
// about the swing axis (swing 1) and one about the axis perpendicular to both (swing 2). Meant for the
// limbs of ragdolls. Main thread only.
//
// Limits, drives and targets reach the kit joint only through Create; the setters of the axes and anchors
// refresh only the frames of a live kit joint. Angles are stored in degrees and reach the kit in radians.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Serialize/TransferFlags.h"
#include "Runtime/Physics/Joint.h"

namespace PhysicsKit
{
struct D6JointDesc;
struct JointLimitSoftDesc;
} // namespace PhysicsKit

// A soft limit: the limit (degrees for angles, a distance for the configurable joint's linear limit), the
// bounciness at the limit (0..1), and a spring with its damper pulling back from beyond it (0: hard).
struct SoftJointLimit
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;

    friend bool operator==(const SoftJointLimit&, const SoftJointLimit&) = default;
    static const char* GetTypeString() { return "SoftJointLimit"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit", kMetaManagerSettings);
        transfer.Transfer(bounciness, "bounciness", kMetaManagerSettings);
        transfer.Transfer(spring, "spring", kMetaManagerSettings);
        transfer.Transfer(damper, "damper", kMetaManagerSettings);
    }
};

namespace Kavra
{
// A soft limit for the kit; `limit` turned by `convert` (degrees to radians for angles).
PhysicsKit::JointLimitSoftDesc SoftLimitForKit(const SoftJointLimit& limit, float (*convert)(float));

class CharacterJoint : public Joint
{
    DECLARE_OBJECT_CLASS(CharacterJoint, Joint)

    // The rotation drive, not stored: mode 0 (no drive) from construction, Reset gives the rest.
    struct RotationDrive
    {
        uint8_t mode = 0;
        float spring = 0.0f;
        float damper = 0.0f;
        float maximumForce = 0.0f;
    };

    CharacterJoint(MemoryLabel label, ObjectCreateMode mode);

    // The base's check, then twist limits clamped to [-180, 180] and swing limits to [0, 180] degrees.
    void CheckConsistency() override;
    // The base's reset, then the rotation drive's spring 50, damper 5 and maximum force 20, and the soft
    // limits zeroed with limits -20 (low twist), 70 (high twist), 40 (swing 1) and 0 (swing 2).
    void Reset() override;
    // Stored form: the head, m_SwingAxis, m_LowTwistLimit, m_HighTwistLimit, m_Swing1Limit,
    // m_Swing2Limit, the tail; no alignment after any of them.
    DECLARE_OBJECT_SERIALIZE()

    // A live kit joint takes the flag at once (no re-creation); the flag is stored in every case.
    void SetEnableCollision(bool enable) override;
    // The anchor, the unit axis (the twist axis) and the swing axis made perpendicular to it, in world
    // space; also the configuration rotation that turns the drive's target into the joint's frame.
    void ComputeWorldHingeFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    // The full description from the stored settings; then the target rotation is the transform's rotation
    // now, handed to a live kit joint as its drive orientation.
    void Create() override;
    // Refreshes a live kit joint's frames (kFrameAxes, kFrameAnchors); limits and drives stay as the kit
    // joint has them.
    void UpdateJointFrames(int flags) override;

    // Stores the swing axis (body space) and refreshes a live kit joint's axes.
    void SetSwingAxis(const Vector3f& axis);

    // Store only: the values reach the kit joint at the next Create. A limit the kit does not take (with
    // the joint's other limits, every angular motion limited) is reported and changes nothing.
    void SetLowTwistLimit(const SoftJointLimit& limit) { TakeLimit(m_LowTwistLimit, limit, "SetLowTwistLimit"); }
    void SetHighTwistLimit(const SoftJointLimit& limit) { TakeLimit(m_HighTwistLimit, limit, "SetHighTwistLimit"); }
    void SetSwing1Limit(const SoftJointLimit& limit) { TakeLimit(m_Swing1Limit, limit, "SetSwing1Limit"); }
    void SetSwing2Limit(const SoftJointLimit& limit) { TakeLimit(m_Swing2Limit, limit, "SetSwing2Limit"); }

    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    const RotationDrive& GetRotationDrive() const { return m_RotationDrive; }
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    const Quaternionf& GetConfigurationRotation() const { return m_ConfigurationRotation; }

protected:
    void SanitizeStoredValues() override;

private:
    // The three angular motions limited, as this joint always has them.
    static void LimitAngularMotions(PhysicsKit::D6JointDesc& desc);
    // The twist and swing limits of the kit description, as Create hands them over.
    void FillKitLimits(PhysicsKit::D6JointDesc& desc) const;
    // Whether the kit takes the limits (every angular motion limited).
    bool KitTakesLimits() const;
    void TakeLimit(SoftJointLimit& field, const SoftJointLimit& limit, const char* setter);

    Vector3f m_SwingAxis;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;

    RotationDrive m_RotationDrive;
    Vector3f m_TargetAngularVelocity;
    Quaternionf m_TargetRotation;
    Quaternionf m_ConfigurationRotation;
};
} // namespace Kavra

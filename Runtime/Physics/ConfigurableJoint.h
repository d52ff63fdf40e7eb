#pragma once

// Kavra::ConfigurableJoint: the general joint over the kit's six-degree-of-freedom joint. Each of the
// three linear motions (along the joint frame's x = axis, y = secondary axis, z = x cross y) and the three
// angular motions (twist about x, swing 1 about y, swing 2 about z) is locked, limited or free, with soft
// limits, position and velocity drives towards targets, and projection of a drifting body back onto the
// joint. The frame is given in the body's space or, with m_ConfiguredInWorldSpace, in world space; with
// m_SwapBodies the connected body is the kit joint's first actor. Main thread only.
//
// The settings map one to one onto the kit's description and reach the kit joint at the next Create,
// except the axes, the anchors and the collision flag, which a live kit joint takes at once. The kit
// checks them (this class clamps nothing): a description it refuses leaves no kit joint, or the live one
// as it was, with the kit's invalid-parameter report.
//
// Swapped bodies: the frames are always computed with the own body first and then exchanged, by Create
// and by the axis and anchor refreshes alike, so that each frame stays with its body.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Serialize/TransferFlags.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/Joint.h"

namespace PhysicsKit
{
struct D6JointDesc;
} // namespace PhysicsKit

// A drive: mode bits (1 position, 2 velocity), the position drive's spring and damper, and the largest
// force (or torque) the drive may apply.
struct JointDrive
{
    int32_t mode = 0;
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = 3.4028235e38f;

    friend bool operator==(const JointDrive&, const JointDrive&) = default;
    static const char* GetTypeString() { return "JointDrive"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(mode, "mode", kMetaManagerSettings);
        transfer.Transfer(positionSpring, "positionSpring", kMetaManagerSettings);
        transfer.Transfer(positionDamper, "positionDamper", kMetaManagerSettings);
        transfer.Transfer(maximumForce, "maximumForce", kMetaManagerSettings);
    }
};

namespace Kavra
{
class ConfigurableJoint : public Joint
{
    DECLARE_OBJECT_CLASS(ConfigurableJoint, Joint)

    // Motions.
    static constexpr int kLocked = 0;
    static constexpr int kLimited = 1;
    static constexpr int kFree = 2;

    ConfigurableJoint(MemoryLabel label, ObjectCreateMode mode);

    // The base's reset, then: secondary axis (0, 1, 0), every motion free, limits, targets and drive
    // modes zero, maximum forces the largest float, projection none with distance 0.1 and angle 5
    // degrees, the frame in body space, the bodies not swapped.
    void Reset() override;
    // Stored form: the head, m_SecondaryAxis, the six motions, the five soft limits, m_TargetPosition,
    // m_TargetVelocity, the x, y and z drives, m_TargetRotation, m_TargetAngularVelocity,
    // m_RotationDriveMode, the angular x, angular yz and slerp drives, the projection mode, distance and
    // angle, m_ConfiguredInWorldSpace, m_SwapBodies (aligned), the tail.
    DECLARE_OBJECT_SERIALIZE()

    // A live kit joint takes the flag at once (no re-creation); the flag is stored in every case.
    void SetEnableCollision(bool enable) override;
    // The world anchor; the unit axis and the secondary axis made perpendicular to it, in world space
    // (taken as they are when the frame is configured in world space).
    void ComputeWorldHingeFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    // The full description from the stored settings, loaded into the live kit joint or made anew; a kit
    // joint found broken is released and replaced from the same description.
    void Create() override;
    // Refreshes a live kit joint's frames (kFrameAxes, kFrameAnchors); everything else stays as the kit
    // joint has it.
    void UpdateJointFrames(int flags) override;

    // Stores the secondary axis and refreshes a live kit joint's axes.
    void SetSecondaryAxis(const Vector3f& axis);

    // Store only: the values reach the kit joint at the next Create. A value the kit does not take on its
    // own (as the joint hands it over) is reported and changes nothing.
    void SetXMotion(int motion);
    void SetYMotion(int motion);
    void SetZMotion(int motion);
    void SetAngularXMotion(int motion);
    void SetAngularYMotion(int motion);
    void SetAngularZMotion(int motion);
    void SetLinearLimit(const SoftJointLimit& limit);
    void SetLowAngularXLimit(const SoftJointLimit& limit);
    void SetHighAngularXLimit(const SoftJointLimit& limit);
    void SetAngularYLimit(const SoftJointLimit& limit);
    void SetAngularZLimit(const SoftJointLimit& limit);
    void SetTargetPosition(const Vector3f& position);
    void SetTargetVelocity(const Vector3f& velocity);
    void SetXDrive(const JointDrive& drive);
    void SetYDrive(const JointDrive& drive);
    void SetZDrive(const JointDrive& drive);
    void SetTargetRotation(const Quaternionf& rotation);
    void SetTargetAngularVelocity(const Vector3f& velocity);
    void SetRotationDriveMode(int mode) { m_RotationDriveMode = mode; }
    void SetAngularXDrive(const JointDrive& drive);
    void SetAngularYZDrive(const JointDrive& drive);
    void SetSlerpDrive(const JointDrive& drive);
    void SetProjectionMode(int mode);
    void SetProjectionDistance(float distance);
    void SetProjectionAngle(float degrees);
    void SetConfiguredInWorldSpace(bool worldSpace) { m_ConfiguredInWorldSpace = worldSpace; }
    void SetSwapBodies(bool swap) { m_SwapBodies = swap; }

    const Vector3f& GetSecondaryAxis() const { return m_SecondaryAxis; }
    int GetXMotion() const { return m_XMotion; }
    int GetYMotion() const { return m_YMotion; }
    int GetZMotion() const { return m_ZMotion; }
    int GetAngularXMotion() const { return m_AngularXMotion; }
    int GetAngularYMotion() const { return m_AngularYMotion; }
    int GetAngularZMotion() const { return m_AngularZMotion; }
    const SoftJointLimit& GetLinearLimit() const { return m_LinearLimit; }
    const SoftJointLimit& GetLowAngularXLimit() const { return m_LowAngularXLimit; }
    const SoftJointLimit& GetHighAngularXLimit() const { return m_HighAngularXLimit; }
    const SoftJointLimit& GetAngularYLimit() const { return m_AngularYLimit; }
    const SoftJointLimit& GetAngularZLimit() const { return m_AngularZLimit; }
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    const Vector3f& GetTargetVelocity() const { return m_TargetVelocity; }
    const JointDrive& GetXDrive() const { return m_XDrive; }
    const JointDrive& GetYDrive() const { return m_YDrive; }
    const JointDrive& GetZDrive() const { return m_ZDrive; }
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    int GetRotationDriveMode() const { return m_RotationDriveMode; }
    const JointDrive& GetAngularXDrive() const { return m_AngularXDrive; }
    const JointDrive& GetAngularYZDrive() const { return m_AngularYZDrive; }
    const JointDrive& GetSlerpDrive() const { return m_SlerpDrive; }
    int GetProjectionMode() const { return m_ProjectionMode; }
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    float GetProjectionAngle() const { return m_ProjectionAngle; }
    bool GetConfiguredInWorldSpace() const { return m_ConfiguredInWorldSpace; }
    bool GetSwapBodies() const { return m_SwapBodies; }

private:
    // Stores `value` in `field` when the kit takes the setting `place` puts into a description that is
    // otherwise the kit's default; else reports `setter`.
    template <class T, class Place> void TakeSetting(T& field, const T& value, const char* setter, Place place);

    // The frames named by flags into desc, whose actors are in the kit's order: computed with the own body
    // first, then exchanged when the own body is desc's second actor.
    void PlaceJointFrames(PhysicsKit::D6JointDesc& desc, int flags);

    Vector3f m_SecondaryAxis;
    int m_XMotion = kFree;
    int m_YMotion = kFree;
    int m_ZMotion = kFree;
    int m_AngularXMotion = kFree;
    int m_AngularYMotion = kFree;
    int m_AngularZMotion = kFree;
    SoftJointLimit m_LinearLimit;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    Vector3f m_TargetPosition;
    Vector3f m_TargetVelocity;
    JointDrive m_XDrive;
    JointDrive m_YDrive;
    JointDrive m_ZDrive;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetAngularVelocity;
    int m_RotationDriveMode = 0;
    JointDrive m_AngularXDrive;
    JointDrive m_AngularYZDrive;
    JointDrive m_SlerpDrive;
    int m_ProjectionMode = 0;
    float m_ProjectionDistance = 0.1f;
    float m_ProjectionAngle = 5.0f; // degrees
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
};
} // namespace Kavra

/*
 * Maps the stored joint settings onto the kit's six-degree-of-freedom description and loads it
 * into a kit joint. Setters try a value on a default description and store it only if the kit
 * accepts it; Create later converts all the settings together. Axis and anchor changes take a
 * shorter path through UpdateJointFrames, which edits the live joint's own description. Both paths
 * rely on PlaceJointFrames to keep each frame with its body when the two actors are swapped. They
 * share m_KitJoint, which can be null, so it is tested before it is dereferenced.
 */
#include "Runtime/Physics/ConfigurableJoint.h"

#include <utility>

#include "Platform/PhysicsKit/Joints.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/RigidbodyKitMath.h"

namespace
{
// Used by Create and by the drive setters' checks, so a drive is tested in the same form in which
// it is later applied. The mode bits pass through unchanged.
PhysicsKit::JointDriveDesc DriveForKit(const JointDrive& drive)
{
    PhysicsKit::JointDriveDesc desc;
    desc.driveType = uint32_t(drive.mode);
    desc.spring = drive.positionSpring;
    desc.damping = drive.positionDamper;
    desc.forceLimit = drive.maximumForce;
    return desc;
}

// Exchanges the two sides' frames (normals, axes and anchors).
void ExchangeFrames(PhysicsKit::JointDesc& desc)
{
    // The actors are left alone here; a caller that changes the body order must swap desc.actor as
    // well.
    std::swap(desc.localNormal[0], desc.localNormal[1]);
    std::swap(desc.localAxis[0], desc.localAxis[1]);
    std::swap(desc.localAnchor[0], desc.localAnchor[1]);
}
} // namespace

namespace Kavra
{
// The secondary axis starts at zero here; the usable default (0, 1, 0) comes from Reset.
ConfigurableJoint::ConfigurableJoint(MemoryLabel label, ObjectCreateMode mode)
    : Joint(label, mode), m_SecondaryAxis(0.0f, 0.0f, 0.0f), m_TargetPosition(0.0f, 0.0f, 0.0f),
      m_TargetVelocity(0.0f, 0.0f, 0.0f), m_TargetAngularVelocity(0.0f, 0.0f, 0.0f)
{
}

// One body serves every kind of transfer, so the order of the calls is the stored layout: moving,
// adding or removing one changes what existing data means to a reader that goes by position.
template <class TransferFunction> void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer);
    // A pass that only remaps references skips this block, as it holds nothing but plain values.
    // The head and tail run in every pass.
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
        transfer.Transfer(m_XMotion, "m_XMotion");
        transfer.Transfer(m_YMotion, "m_YMotion");
        transfer.Transfer(m_ZMotion, "m_ZMotion");
        transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
        transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
        transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
        transfer.Transfer(m_LinearLimit, "m_LinearLimit");
        transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
        transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
        transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
        transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
        transfer.Transfer(m_TargetPosition, "m_TargetPosition");
        transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
        transfer.Transfer(m_XDrive, "m_XDrive");
        transfer.Transfer(m_YDrive, "m_YDrive");
        transfer.Transfer(m_ZDrive, "m_ZDrive");
        transfer.Transfer(m_TargetRotation, "m_TargetRotation");
        transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
        transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
        transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
        transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
        transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
        transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
        transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
        transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
        transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
        transfer.Transfer(m_SwapBodies, "m_SwapBodies");
        // The block ends with two bools, so the stream is aligned again before the tail.
        transfer.Align();
    }
    TransferTail(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(ConfigurableJoint)

void ConfigurableJoint::Reset()
{
    Super::Reset();
    m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
    m_XMotion = m_YMotion = m_ZMotion = kFree;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = kFree;
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit =
        SoftJointLimit();
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_XDrive = m_YDrive = m_ZDrive = JointDrive();
    m_TargetRotation = Quaternionf::identity();
    m_RotationDriveMode = 0;
    m_AngularXDrive = m_AngularYZDrive = m_SlerpDrive = JointDrive();
    // These projection defaults repeat the field initialisers in the class; change both together,
    // or a fresh joint and a reset one will differ.
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 5.0f;
    m_ConfiguredInWorldSpace = m_SwapBodies = false;
}

// Works on copies of the stored axes, so the fallback and the orthonormalising never alter the
// settings themselves.
void ConfigurableJoint::ComputeWorldHingeFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    const Transform& transform = GetGameObject().GetTransform();
    Vector3f a = m_Axis;
    // The limit applies to the squared length, so an axis shorter than about 0.0032 is replaced by
    // x: (0.003, 0, 0) squares to 0.000009 and is replaced, (0.004, 0, 0) squares to 0.000016 and
    // is kept.
    if (SqrMagnitude(a) < 1e-5f)
        a = Vector3f(1.0f, 0.0f, 0.0f);
    Vector3f secondary = m_SecondaryAxis;
    // The main axis goes first because it keeps its direction; the secondary axis is the one bent
    // to fit.
    OrthonormalizeVectors(a, secondary);
    // The anchor is taken from body space in both modes; m_ConfiguredInWorldSpace affects the two
    // directions only.
    anchor = transform.TransformPoint(m_Anchor);
    if (m_ConfiguredInWorldSpace)
    {
        axis = a;
        normal = secondary;
        return;
    }
    axis = transform.TransformDirection(a);
    normal = transform.TransformDirection(secondary);
}

void ConfigurableJoint::PlaceJointFrames(PhysicsKit::D6JointDesc& desc, int flags)
{
    // The order is the description's own: a live kit joint made before m_SwapBodies changed keeps its
    // order until the next Create.
    const Rigidbody* own =
        static_cast<const Rigidbody*>(GetGameObject().FindComponentDerivedFrom(Rigidbody::kClassID));
    // The null tests matter: without them, a missing own actor would compare equal to an empty
    // second slot and the description would be taken for a swapped one.
    const bool swapped = own != nullptr && own->GetActor() != nullptr && desc.actor[1] == own->GetActor();
    if (!swapped)
    {
        ComputeJointFrames(desc, flags);
        return;
    }
    // Own body first, as the frames are computed; then back to the kit's order.
    std::swap(desc.actor[0], desc.actor[1]);
    // The frames are exchanged before the computation as well as after it, because flags may name
    // only some of them. With kFrameAxes alone the anchors are exchanged twice and end up where
    // they began, while the new axes move to their proper side.
    ExchangeFrames(desc);
    ComputeJointFrames(desc, flags);
    std::swap(desc.actor[0], desc.actor[1]);
    ExchangeFrames(desc);
}

// Rebuilds the whole description from the stored settings, which is how values kept by the setters
// reach the kit. The steps depend on their order: read back the live joint, overwrite the
// settings, fill in the bodies and frames, then apply.
void ConfigurableJoint::Create()
{
    PhysicsKit::D6JointDesc desc;
    // Starting from the live joint's description keeps the frames it already holds; otherwise the
    // description starts from the kit's defaults.
    if (KitJointIsSimulating() && m_KitJoint->IsD6Joint() != nullptr)
        m_KitJoint->IsD6Joint()->SaveToDesc(desc);

    desc.xMotion = uint32_t(m_XMotion);
    desc.yMotion = uint32_t(m_YMotion);
    desc.zMotion = uint32_t(m_ZMotion);
    desc.twistMotion = uint32_t(m_AngularXMotion);
    desc.swing1Motion = uint32_t(m_AngularYMotion);
    desc.swing2Motion = uint32_t(m_AngularZMotion);

    // The linear limit is a distance and gets no converter, whereas the angular limits are stored
    // in degrees and go through JointDegreesToRadians.
    desc.linearLimit = SoftLimitForKit(m_LinearLimit, nullptr);
    desc.swing1Limit = SoftLimitForKit(m_AngularYLimit, &JointDegreesToRadians);
    desc.swing2Limit = SoftLimitForKit(m_AngularZLimit, &JointDegreesToRadians);
    // Each side of the twist range keeps its own bounciness, spring and damper when they change places.
    const PhysicsKit::JointLimitSoftDesc low = SoftLimitForKit(m_LowAngularXLimit, &JointDegreesToRadians);
    const PhysicsKit::JointLimitSoftDesc high = SoftLimitForKit(m_HighAngularXLimit, &JointDegreesToRadians);
    // Puts the smaller bound on the low side whichever way round the limits were stored: low 30
    // and high -20 reach the kit as low -20 and high 30, in radians. The stored fields are not
    // reordered.
    const bool exchanged = low.value > high.value;
    desc.twistLimit.low = exchanged ? high : low;
    desc.twistLimit.high = exchanged ? low : high;

    desc.xDrive = DriveForKit(m_XDrive);
    desc.yDrive = DriveForKit(m_YDrive);
    desc.zDrive = DriveForKit(m_ZDrive);
    // One stored drive covers both swing axes, y and z; the angular x drive is the twist.
    desc.swingDrive = DriveForKit(m_AngularYZDrive);
    desc.twistDrive = DriveForKit(m_AngularXDrive);
    desc.slerpDrive = DriveForKit(m_SlerpDrive);

    desc.projectionMode = uint32_t(m_ProjectionMode);
    desc.projectionDistance = m_ProjectionDistance;
    // The default of 5 degrees becomes about 0.087 radians.
    desc.projectionAngle = JointDegreesToRadians(m_ProjectionAngle);
    // Assigned rather than or-ed, so flags read back from a live joint do not survive, and going
    // back to mode 0 clears the slerp bit. Any non-zero mode selects the slerp drive.
    desc.flags = m_RotationDriveMode != 0 ? uint32_t(PhysicsKit::kD6SlerpDrive) : 0u;

    // The targets as they are stored (the kit normalises the orientation when it uses it).
    desc.drivePosition = kitmath::ToKit(m_TargetPosition);
    desc.driveOrientation = kitmath::ToKit(m_TargetRotation);
    desc.driveLinearVelocity = kitmath::ToKit(m_TargetVelocity);
    desc.driveAngularVelocity = kitmath::ToKit(m_TargetAngularVelocity);

    // SetupJointDesc computes the frames (own body first) when the kit joint does not hold them yet; a
    // description read back from a live kit joint already has them in the kit's order.
    const bool framesHeld = m_FramesInitialised;
    // framesHeld is read before this call so that it describes the state Create started from. On
    // false nothing is applied, and this method leaves the kit joint as it is.
    if (!SetupJointDesc(desc, m_SwapBodies ? 1 : 0))
        return;
    // Frames read back from a live joint are already in the kit's order and must not be placed
    // again. They count as new when they were not initialised before, or when there is no kit
    // joint to have held them.
    const bool framesComputed = !framesHeld || m_KitJoint == nullptr;
    // Only the swapped case needs this second computation; with the own body first, the frames
    // from SetupJointDesc already sit on the right sides.
    if (m_SwapBodies && framesComputed)
        PlaceJointFrames(desc, kFrameAxes | kFrameAnchors);

    ApplyKitDesc(desc);
    // A kit joint that broke (or lost an actor) stays broken: a new one takes its place.
    if (m_KitJoint != nullptr && m_KitJoint->GetState() == PhysicsKit::JointState::kJointBroken)
    {
        // Released first so that the second ApplyKitDesc makes a new joint instead of loading into
        // the broken one.
        ReleaseKitJoint();
        ApplyKitDesc(desc);
    }
}

void ConfigurableJoint::UpdateJointFrames(int flags)
{
    // With no live six-degree-of-freedom joint there is nothing to refresh; the stored axes and
    // anchors are used when Create next computes the frames.
    if (!IsActive() || m_KitJoint == nullptr || m_KitJoint->IsD6Joint() == nullptr)
        return;
    PhysicsKit::D6JointDesc desc;
    // Works from the kit joint's own description, not from the stored settings, so pending changes
    // are not applied by accident: after SetXMotion and then SetSecondaryAxis, the new axis is
    // live while the motion still waits for Create.
    m_KitJoint->IsD6Joint()->SaveToDesc(desc);
    PlaceJointFrames(desc, flags);
    m_KitJoint->IsD6Joint()->LoadFromDesc(desc);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    // The refresh depends on TakeFrameValue returning true, and it asks for the axes alone, so the
    // anchors of the live joint stay put.
    if (TakeFrameValue(m_SecondaryAxis, axis, "SetSecondaryAxis"))
        UpdateJointFrames(kFrameAxes);
}

// Shared body of the generated setters. A refused value leaves the field as it was, and the report
// carries the setter's name.
template <class T, class Place>
void ConfigurableJoint::TakeSetting(T& field, const T& value, const char* setter, Place place)
{
    // A fresh description each time means that a refusal can only be due to this one value. It
    // also means that the value is not checked here against the other stored settings.
    PhysicsKit::D6JointDesc probe;
    place(probe);
    if (probe.HasValidSettings())
        field = value;
    else
        ReportRefusedValue(setter);
}

// Place is an expression that uses the names desc and value, both supplied by the macro. #Name
// turns the setter's name into the text used in the report.
#define KAVRA_CONFIGURABLE_SETTER(Name, Parameter, Field, Place)                                                       \
    void ConfigurableJoint::Name(Parameter value)                                                                      \
    {                                                                                                                  \
        TakeSetting(Field, value, #Name, [&](PhysicsKit::D6JointDesc& desc) { Place; });                               \
    }

// Each Place expression repeats the conversion that Create makes for the same field, so the two
// must change together; SetProjectionAngle(5), for instance, is checked as about 0.087 radians.
// Motions and modes are cast to unsigned without a range test of their own: -1 reaches the check
// as 4294967295.
KAVRA_CONFIGURABLE_SETTER(SetXMotion, int, m_XMotion, desc.xMotion = uint32_t(value))
KAVRA_CONFIGURABLE_SETTER(SetYMotion, int, m_YMotion, desc.yMotion = uint32_t(value))
KAVRA_CONFIGURABLE_SETTER(SetZMotion, int, m_ZMotion, desc.zMotion = uint32_t(value))
KAVRA_CONFIGURABLE_SETTER(SetAngularXMotion, int, m_AngularXMotion, desc.twistMotion = uint32_t(value))
KAVRA_CONFIGURABLE_SETTER(SetAngularYMotion, int, m_AngularYMotion, desc.swing1Motion = uint32_t(value))
KAVRA_CONFIGURABLE_SETTER(SetAngularZMotion, int, m_AngularZMotion, desc.swing2Motion = uint32_t(value))
KAVRA_CONFIGURABLE_SETTER(SetLinearLimit, const SoftJointLimit&, m_LinearLimit,
                          desc.linearLimit = SoftLimitForKit(value, nullptr))
KAVRA_CONFIGURABLE_SETTER(SetLowAngularXLimit, const SoftJointLimit&, m_LowAngularXLimit,
                          desc.twistLimit.low = SoftLimitForKit(value, &JointDegreesToRadians))
KAVRA_CONFIGURABLE_SETTER(SetHighAngularXLimit, const SoftJointLimit&, m_HighAngularXLimit,
                          desc.twistLimit.high = SoftLimitForKit(value, &JointDegreesToRadians))
KAVRA_CONFIGURABLE_SETTER(SetAngularYLimit, const SoftJointLimit&, m_AngularYLimit,
                          desc.swing1Limit = SoftLimitForKit(value, &JointDegreesToRadians))
KAVRA_CONFIGURABLE_SETTER(SetAngularZLimit, const SoftJointLimit&, m_AngularZLimit,
                          desc.swing2Limit = SoftLimitForKit(value, &JointDegreesToRadians))
KAVRA_CONFIGURABLE_SETTER(SetTargetPosition, const Vector3f&, m_TargetPosition,
                          desc.drivePosition = kitmath::ToKit(value))
KAVRA_CONFIGURABLE_SETTER(SetTargetVelocity, const Vector3f&, m_TargetVelocity,
                          desc.driveLinearVelocity = kitmath::ToKit(value))
KAVRA_CONFIGURABLE_SETTER(SetTargetAngularVelocity, const Vector3f&, m_TargetAngularVelocity,
                          desc.driveAngularVelocity = kitmath::ToKit(value))
KAVRA_CONFIGURABLE_SETTER(SetTargetRotation, const Quaternionf&, m_TargetRotation,
                          desc.driveOrientation = kitmath::ToKit(value))
KAVRA_CONFIGURABLE_SETTER(SetXDrive, const JointDrive&, m_XDrive, desc.xDrive = DriveForKit(value))
KAVRA_CONFIGURABLE_SETTER(SetYDrive, const JointDrive&, m_YDrive, desc.yDrive = DriveForKit(value))
KAVRA_CONFIGURABLE_SETTER(SetZDrive, const JointDrive&, m_ZDrive, desc.zDrive = DriveForKit(value))
KAVRA_CONFIGURABLE_SETTER(SetAngularXDrive, const JointDrive&, m_AngularXDrive, desc.twistDrive = DriveForKit(value))
KAVRA_CONFIGURABLE_SETTER(SetAngularYZDrive, const JointDrive&, m_AngularYZDrive, desc.swingDrive = DriveForKit(value))
KAVRA_CONFIGURABLE_SETTER(SetSlerpDrive, const JointDrive&, m_SlerpDrive, desc.slerpDrive = DriveForKit(value))
KAVRA_CONFIGURABLE_SETTER(SetProjectionMode, int, m_ProjectionMode, desc.projectionMode = uint32_t(value))
KAVRA_CONFIGURABLE_SETTER(SetProjectionDistance, float, m_ProjectionDistance, desc.projectionDistance = value)
KAVRA_CONFIGURABLE_SETTER(SetProjectionAngle, float, m_ProjectionAngle,
                          desc.projectionAngle = JointDegreesToRadians(value))
#undef KAVRA_CONFIGURABLE_SETTER

void ConfigurableJoint::SetEnableCollision(bool enable)
{
    // This goes straight to the kit joint, without rebuilding its description; the base call then
    // keeps the stored flag in step with it.
    SetJointCollisionFlag(m_KitJoint, enable);
    Joint::SetEnableCollision(enable);
}
} // namespace Kavra

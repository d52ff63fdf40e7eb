/*
 * Turns stored axes, twist and swing limits and a rotation drive into the description of a
 * six-degree-of-freedom kit joint. Create assembles the whole description, while UpdateJointFrames
 * and SetEnableCollision read the live joint's description back, change one part and load it
 * again. FillKitLimits and LimitAngularMotions serve both Create and the probe behind the limit
 * setters, so a limit is judged in the same form in which it is later handed over.
 * ComputeWorldHingeFrame leaves behind the configuration rotation that Create uses to express the
 * drive's target.
 */
#include "Runtime/Physics/CharacterJoint.h"

#include <algorithm>

#include "Platform/PhysicsKit/Joints.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/RigidbodyKitMath.h"

namespace
{
// NaN stays NaN (stored NaN limits load as their defaults, see SanitizeStoredValues).
float ClampedTo(float value, float low, float high)
{
    // Both comparisons are false for a NaN, so it falls through to the last operand, while
    // infinities end on a bound: 200 or +infinity in [-180, 180] gives 180.
    return value < low ? low : value > high ? high : value;
}
} // namespace

namespace Kavra
{
PhysicsKit::JointLimitSoftDesc SoftLimitForKit(const SoftJointLimit& limit, float (*convert)(float))
{
    PhysicsKit::JointLimitSoftDesc desc;
    // Only the limit itself is converted, and a null converter passes it on unchanged; bounciness,
    // spring and damper are copied as stored.
    desc.value = convert != nullptr ? convert(limit.limit) : limit.limit;
    desc.restitution = limit.bounciness;
    desc.spring = limit.spring;
    desc.damping = limit.damper;
    return desc;
}

CharacterJoint::CharacterJoint(MemoryLabel label, ObjectCreateMode mode)
    : Joint(label, mode), m_SwingAxis(0.0f, 1.0f, 0.0f)
{
}

template <class TransferFunction> void CharacterJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer);
    // These fields hold no object references, so a remapping pass needs only the head and the
    // tail. For the other passes the order of the calls is the stored layout.
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_SwingAxis, "m_SwingAxis");
        transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
        transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
        transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
        transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    }
    TransferTail(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(CharacterJoint)

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    // Each limit is clamped on its own, so a low twist limit above the high one passes here;
    // FillKitLimits puts the pair in order.
    m_LowTwistLimit.limit = ClampedTo(m_LowTwistLimit.limit, -180.0f, 180.0f);
    m_HighTwistLimit.limit = ClampedTo(m_HighTwistLimit.limit, -180.0f, 180.0f);
    m_Swing1Limit.limit = ClampedTo(m_Swing1Limit.limit, 0.0f, 180.0f);
    m_Swing2Limit.limit = ClampedTo(m_Swing2Limit.limit, 0.0f, 180.0f);
}

void CharacterJoint::Reset()
{
    Super::Reset();
    // The drive's mode is not among the values set here, and while it is 0 these numbers have no
    // effect.
    m_RotationDrive.spring = 50.0f;
    m_RotationDrive.damper = 5.0f;
    m_RotationDrive.maximumForce = 20.0f;
    m_LowTwistLimit = SoftJointLimit{-20.0f, 0.0f, 0.0f, 0.0f};
    m_HighTwistLimit = SoftJointLimit{70.0f, 0.0f, 0.0f, 0.0f};
    m_Swing1Limit = SoftJointLimit{40.0f, 0.0f, 0.0f, 0.0f};
    m_Swing2Limit = SoftJointLimit{0.0f, 0.0f, 0.0f, 0.0f};
}

void CharacterJoint::LimitAngularMotions(PhysicsKit::D6JointDesc& desc)
{
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = PhysicsKit::kD6MotionLimited;
}

void CharacterJoint::ComputeWorldHingeFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    const Transform& transform = GetGameObject().GetTransform();
    Vector3f a = m_Axis;
    // The test is on the squared length, so an axis shorter than about 0.003 counts as having no
    // direction and becomes the X axis.
    if (SqrMagnitude(a) < 1e-5f)
        a = Vector3f(1.0f, 0.0f, 0.0f);
    Vector3f swing = m_SwingAxis;
    // The columns set below form a rotation only if both vectors are unit length and
    // perpendicular, so this has to come before they are turned into world space.
    OrthonormalizeVectors(a, swing);
    anchor = transform.TransformPoint(m_Anchor);
    axis = transform.TransformDirection(a);
    normal = transform.TransformDirection(swing);

    // S = F^-1 W^-1: F the rotation whose columns are the world axis, the world swing axis and their
    // cross product, W the transform's world rotation.
    Matrix3x3f frame;
    frame.SetColumn(0, axis);
    frame.SetColumn(1, normal);
    frame.SetColumn(2, Cross(axis, normal));
    Quaternionf frameRotation;
    MatrixToQuaternion(frame, frameRotation);
    // The conjugates stand in for inverses, which holds for unit quaternions only. With an
    // unrotated transform, axis X and swing axis Y, the cross product is Z, both factors are the
    // identity and so is the result.
    m_ConfigurationRotation = Conjugate(frameRotation) * Conjugate(transform.GetRotation());
}

void CharacterJoint::Create()
{
    PhysicsKit::D6JointDesc desc;
    // Starting from the live joint's description carries over whatever is not overwritten below;
    // without such a joint the description's defaults remain.
    if (KitJointIsSimulating() && m_KitJoint->IsD6Joint() != nullptr)
        m_KitJoint->IsD6Joint()->SaveToDesc(desc);
    desc.xMotion = desc.yMotion = desc.zMotion = PhysicsKit::kD6MotionLocked;
    FillKitLimits(desc);
    LimitAngularMotions(desc);

    // The rotation drive: with mode 0 these drives exert nothing.
    desc.driveAngularVelocity = kitmath::ToKit(m_TargetAngularVelocity);
    // An assignment, not an OR: flags read back from the live joint are dropped here.
    desc.flags = PhysicsKit::kD6SlerpDrive;
    PhysicsKit::JointDriveDesc drive;
    drive.driveType = m_RotationDrive.mode;
    drive.spring = m_RotationDrive.spring;
    drive.damping = m_RotationDrive.damper;
    drive.forceLimit = m_RotationDrive.maximumForce;
    desc.swingDrive = desc.twistDrive = desc.slerpDrive = drive;

    // A failed setup ends here, before the description is applied and before the target rotation
    // changes.
    if (!SetupJointDesc(desc, 0))
        return;
    ApplyKitDesc(desc);

    // The target rotation is the pose now; the drive holds it in the joint's configuration frame.
    const Quaternionf rotation = GetGameObject().GetTransform().GetRotation();
    // A quaternion of nearly zero length cannot be normalized without dividing by about zero, so
    // it counts as no rotation.
    const float length = Magnitude(rotation);
    m_TargetRotation = length < 1e-5f ? Quaternionf::identity() : rotation / length;
    // The inverse target is wrapped between the configuration rotation and its conjugate, which
    // expresses the same turn in the joint's frame. An identity target stays the identity whatever
    // the configuration rotation is.
    if (m_KitJoint != nullptr && m_KitJoint->IsD6Joint() != nullptr)
        m_KitJoint->IsD6Joint()->SetDriveOrientation(kitmath::ToKit(
            m_ConfigurationRotation * Conjugate(m_TargetRotation) * Conjugate(m_ConfigurationRotation)));
}

void CharacterJoint::FillKitLimits(PhysicsKit::D6JointDesc& desc) const
{
    // Each side of the twist range keeps its own bounciness, spring and damper when they change places.
    const PhysicsKit::JointLimitSoftDesc low = SoftLimitForKit(m_LowTwistLimit, &JointDegreesToRadians);
    const PhysicsKit::JointLimitSoftDesc high = SoftLimitForKit(m_HighTwistLimit, &JointDegreesToRadians);
    // Stored limits of 30 (low) and -10 (high) become about 0.524 and -0.175 radians, so the two
    // descriptions trade places and the kit gets an ascending range. The stored fields keep their
    // order.
    const bool exchanged = low.value > high.value;
    desc.twistLimit.low = exchanged ? high : low;
    desc.twistLimit.high = exchanged ? low : high;
    desc.swing1Limit = SoftLimitForKit(m_Swing1Limit, &JointDegreesToRadians);
    desc.swing2Limit = SoftLimitForKit(m_Swing2Limit, &JointDegreesToRadians);
}

bool CharacterJoint::KitTakesLimits() const
{
    // The limits are judged together on a fresh description, so the answer does not depend on a
    // live joint's state.
    PhysicsKit::D6JointDesc probe;
    FillKitLimits(probe);
    LimitAngularMotions(probe);
    return probe.HasValidSettings();
}

void CharacterJoint::TakeLimit(SoftJointLimit& field, const SoftJointLimit& limit, const char* setter)
{
    // The candidate has to be stored before the test because FillKitLimits reads the members; a
    // refusal puts the old value back.
    const SoftJointLimit previous = field;
    field = limit;
    if (KitTakesLimits())
        return;
    field = previous;
    ReportRefusedValue(setter);
}

void CharacterJoint::SanitizeStoredValues()
{
    Joint::SanitizeStoredValues();
    if (!PhysicsKit::IsInRange(kitmath::ToKit(m_SwingAxis)))
    {
        ReportStoredValue("m_SwingAxis");
        m_SwingAxis = Vector3f(0.0f, 1.0f, 0.0f);
    }
    // Limits out of their angle ranges (infinite ones too) are clamped by the consistency check; values
    // the kit takes in no range (NaN, infinite or negative springs, bounciness beyond 0..1) load as the
    // defaults.
    const struct
    {
        // A pointer to the member, so that the loop can replace the stored limit in place.
        SoftJointLimit* field;
        const char* name;
        SoftJointLimit fallback;
        float low, high;
    } limits[] = {{&m_LowTwistLimit, "m_LowTwistLimit", SoftJointLimit{-20.0f, 0.0f, 0.0f, 0.0f}, -180.0f, 180.0f},
                  {&m_HighTwistLimit, "m_HighTwistLimit", SoftJointLimit{70.0f, 0.0f, 0.0f, 0.0f}, -180.0f, 180.0f},
                  {&m_Swing1Limit, "m_Swing1Limit", SoftJointLimit{40.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 180.0f},
                  {&m_Swing2Limit, "m_Swing2Limit", SoftJointLimit{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 180.0f}};
    for (const auto& limit : limits)
    {
        // The clamped copy serves only the test. A limit of 400 degrees is tried as 180 and, if
        // its other values are valid, stays 400 in the field until the consistency check clamps
        // it.
        SoftJointLimit clamped = *limit.field;
        clamped.limit = ClampedTo(clamped.limit, limit.low, limit.high);
        if (!SoftLimitForKit(clamped, &JointDegreesToRadians).IsValid())
        {
            // One bad value replaces the whole limit, including its valid members.
            ReportStoredValue(limit.name);
            *limit.field = limit.fallback;
        }
    }
}

void CharacterJoint::UpdateJointFrames(int flags)
{
    if (!IsActive() || m_KitJoint == nullptr || m_KitJoint->IsD6Joint() == nullptr)
        return;
    PhysicsKit::D6JointDesc desc;
    // Reading the description back first keeps the limits and drives the kit joint has now, even
    // if newer ones are already stored here.
    m_KitJoint->IsD6Joint()->SaveToDesc(desc);
    LimitAngularMotions(desc);
    ComputeJointFrames(desc, flags);
    m_KitJoint->IsD6Joint()->LoadFromDesc(desc);
}

void CharacterJoint::SetEnableCollision(bool enable)
{
    if (m_KitJoint != nullptr && m_KitJoint->IsD6Joint() != nullptr)
    {
        PhysicsKit::D6JointDesc desc;
        m_KitJoint->IsD6Joint()->SaveToDesc(desc);
        LimitAngularMotions(desc);
        if (enable)
            desc.jointFlags |= PhysicsKit::kJointCollisionEnabled;
        else
            desc.jointFlags &= ~uint32_t(PhysicsKit::kJointCollisionEnabled);
        m_KitJoint->IsD6Joint()->LoadFromDesc(desc);
    }
    Joint::SetEnableCollision(enable);
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    // Only the axes are refreshed, since the swing axis has no influence on the anchors.
    if (TakeFrameValue(m_SwingAxis, axis, "SetSwingAxis"))
        UpdateJointFrames(kFrameAxes);
}
} // namespace Kavra

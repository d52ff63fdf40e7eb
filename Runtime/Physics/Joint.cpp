/*
 * Turns stored joint settings into physics-kit joints between the owner's Rigidbody and a
 * connected body or the world. Create fills a kit description, SetupJointDesc adds break limits,
 * actors and frames, and ApplyKitDesc loads the result into the live joint or has the scene make
 * one. Axis and anchor changes go through UpdateJointFrames, which edits the live description in
 * place. Loaded values pass SanitizeStoredValues before Create uses them. The methods share
 * m_KitJoint, which is null whenever there is no live joint, so each use of it is preceded by a
 * test.
 */
#include "Runtime/Physics/Joint.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Platform/PhysicsKit/Joints.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Graphics/RendererBounds.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/RigidbodyKitMath.h"

namespace
{
constexpr const char* kHingeLimitsOutOfBounds =
    "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.";

// The break handler: the kit releases a broken joint itself, so the engine joint only forgets it.
void ForgetBrokenKitJoint(Object& object)
{
    if (Kavra::Joint* joint = ObjectDynamicCast<Kavra::Joint>(&object))
        joint->ForgetKitJoint();
}

// Only positive infinity is replaced by the largest finite float. Negative infinity and NaN pass
// through unchanged, so the kit's validity check still gets to judge them.
float BreakLimitForKit(float value)
{
    return std::isinf(value) && value > 0.0f ? Kavra::Joint::kLargestFloat : value;
}

// Returns null both for a component without a game object and for a game object without a body, so
// callers need one test for the two cases.
Rigidbody* OwnRigidbody(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<Rigidbody*>(gameObject->FindComponentDerivedFrom(Rigidbody::kClassID));
}

// The connected body when the reference resolves to a body on a game object, active or not.
Rigidbody* ResolvedBody(const PPtr<Rigidbody>& reference)
{
    Rigidbody* body = reference;
    return body != nullptr && body->GetGameObjectPtr() != nullptr ? body : nullptr;
}

// A limit angle inside [-360, 360], reported once when it had to be clamped.
float ClampHingeLimit(float degrees, int instanceID)
{
    constexpr float range = Kavra::HingeJoint::kLimitRange;
    // An angle of -400 is reported and becomes -360. A NaN fails both comparisons and comes back
    // unchanged, which leaves it to the kit's own IsValid.
    if (degrees < -range || degrees > range)
    {
        LogEngineMessage(kHingeLimitsOutOfBounds, 0, "", __LINE__, kLogError, instanceID);
        return degrees < -range ? -range : range;
    }
    return degrees;
}

// The hinge's values as the kit takes them. Limits are clamped to [-360, 360] first (reported, with
// `instanceID` not 0), the lesser angle becoming the low limit with its own bounce and hardness.
PhysicsKit::JointLimitPairDesc KitHingeLimits(const JointLimits& limits, int instanceID)
{
    constexpr float range = Kavra::HingeJoint::kLimitRange;
    // An ID of 0 selects the silent clamp. IsValidHingeLimits uses it so that merely testing
    // limits logs nothing; the report comes when HingeJoint::Create builds the description.
    auto clamp = [&](float degrees)
    { return instanceID != 0 ? ClampHingeLimit(degrees, instanceID) : std::clamp(degrees, -range, range); };
    const float minimum = clamp(limits.min);
    const float maximum = clamp(limits.max);
    const PhysicsKit::JointLimitDesc atMinimum{Kavra::JointDegreesToRadians(minimum), limits.minBounce,
                                               limits.minHardness};
    const PhysicsKit::JointLimitDesc atMaximum{Kavra::JointDegreesToRadians(maximum), limits.maxBounce,
                                               limits.maxHardness};
    // Bounce and hardness travel with their angle. With min 90 and max -45 the low limit is -45
    // with the max settings, and the high limit is 90 with the min settings.
    const bool swapped = minimum > maximum;
    return {swapped ? atMaximum : atMinimum, swapped ? atMinimum : atMaximum};
}

PhysicsKit::MotorDesc KitHingeMotor(const JointMotor& motor)
{
    return {Kavra::JointDegreesToRadians(motor.targetVelocity), motor.force, uint32_t(motor.freeSpin)};
}

PhysicsKit::SpringDesc KitHingeSpring(const JointSpring& spring)
{
    // Only the target position is an angle and needs converting; spring and damper pass as stored.
    return {spring.spring, spring.damper, Kavra::JointDegreesToRadians(spring.targetPosition)};
}

bool IsValidHingeLimits(const JointLimits& limits)
{
    // The limits are judged after clamping, so an angle of 400 is tested as 360 and is not refused
    // for its range. SetLimits then stores the unclamped 400, and each Create clamps it again.
    const PhysicsKit::JointLimitPairDesc pair = KitHingeLimits(limits, 0);
    return pair.low.IsValid() && pair.high.IsValid();
}

bool LoadKitDesc(PhysicsKit::Joint& joint, const PhysicsKit::JointDesc& desc)
{
    // The joint's run-time type picks the cast, so `desc` must really be the description of that
    // type; static_cast does not check it. Callers keep to this by pairing each joint kind with
    // one description type.
    switch (joint.GetType())
    {
    case PhysicsKit::JointType::kD6:
        return joint.IsD6Joint()->LoadFromDesc(static_cast<const PhysicsKit::D6JointDesc&>(desc));
    case PhysicsKit::JointType::kRevolute:
        return joint.IsRevoluteJoint()->LoadFromDesc(static_cast<const PhysicsKit::RevoluteJointDesc&>(desc));
    case PhysicsKit::JointType::kDistance:
        return joint.IsDistanceJoint()->LoadFromDesc(static_cast<const PhysicsKit::DistanceJointDesc&>(desc));
    }
    return false;
}

template <class Desc> void ReadKitDesc(PhysicsKit::Joint& joint, Desc& desc)
{
    // Here the template argument decides, not the joint, and the result of the typed accessor is
    // used without a test. The caller must therefore know the joint's type beforehand. Any
    // description that is neither D6 nor revolute is read as a distance joint.
    if constexpr (std::is_same_v<Desc, PhysicsKit::D6JointDesc>)
        joint.IsD6Joint()->SaveToDesc(desc);
    else if constexpr (std::is_same_v<Desc, PhysicsKit::RevoluteJointDesc>)
        joint.IsRevoluteJoint()->SaveToDesc(desc);
    else
        joint.IsDistanceJoint()->SaveToDesc(desc);
}

template <class Desc> void SetCollisionFlagOf(PhysicsKit::Joint& joint, bool enable)
{
    Desc desc;
    ReadKitDesc(joint, desc);
    // Only this one bit changes between reading and loading back, so the frames, actors and limits
    // in the live joint are kept.
    if (enable)
        desc.jointFlags |= PhysicsKit::kJointCollisionEnabled;
    else
        desc.jointFlags &= ~uint32_t(PhysicsKit::kJointCollisionEnabled);
    LoadKitDesc(joint, desc);
}

// Reads the live joint's description, refreshes the frames named by flags and gives it back.
template <class Desc> void RefreshKitFrames(Kavra::Joint& owner, PhysicsKit::Joint& joint, int flags)
{
    // The actors come along with the description that is read, and ComputeJointFrames needs them
    // to tell a body on the second side from the world. Frames not named by `flags` keep their
    // live values.
    Desc desc;
    ReadKitDesc(joint, desc);
    owner.ComputeJointFrames(desc, flags);
    LoadKitDesc(joint, desc);
}
} // namespace

void SetJointCollisionFlag(PhysicsKit::Joint* joint, bool enable)
{
    // The setters call this without testing for a live joint; with none, the flag is only stored
    // and takes effect when the next joint is made.
    if (joint == nullptr)
        return;
    switch (joint->GetType())
    {
    case PhysicsKit::JointType::kD6:
        SetCollisionFlagOf<PhysicsKit::D6JointDesc>(*joint, enable);
        break;
    case PhysicsKit::JointType::kRevolute:
        SetCollisionFlagOf<PhysicsKit::RevoluteJointDesc>(*joint, enable);
        break;
    case PhysicsKit::JointType::kDistance:
        SetCollisionFlagOf<PhysicsKit::DistanceJointDesc>(*joint, enable);
        break;
    }
}

namespace Kavra
{
Joint::Joint(MemoryLabel label, ObjectCreateMode mode)
    : Component(label, mode), m_Anchor(0.0f, 0.0f, 0.0f), m_ConnectedAnchor(0.0f, 0.0f, 0.0f),
      m_Axis(1.0f, 0.0f, 0.0f), m_BreakForce(INFINITY), m_BreakTorque(INFINITY)
{
}

Joint::~Joint()
{
    ReleaseKitJoint();
}

void Joint::InitializeClass()
{
    SetJointBreakHandler(&ForgetBrokenKitJoint);
}

void Joint::CleanupClass()
{
    // Cleared only while it is still this handler, so one installed by someone else in the
    // meantime stays in place.
    if (GetJointBreakHandler() == &ForgetBrokenKitJoint)
        SetJointBreakHandler(nullptr);
}

void Joint::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // This has to precede Create, which copies the stored values into the kit description without
    // testing them again. It is virtual, so a hinge's limits, motor and spring are covered too.
    SanitizeStoredValues();
    if (IsActive())
        Create();
    else
        ReleaseKitJoint();
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    SanitizeStoredValues();
    Rigidbody* own = OwnRigidbody(*this);
    // A joint cannot usefully connect a body to itself, so such a reference is cleared and the
    // joint holds to the world instead. Comparing IDs avoids resolving the reference.
    if (own != nullptr && m_ConnectedBody.GetInstanceID() == own->GetInstanceID())
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Reset()
{
    Super::Reset();
    Vector3f centre;
    Vector3f extents;
    // The anchor goes to the top of the renderer bounds, on the object's own vertical axis: a
    // centre y of 0.5 and an extent y of 1 give (0, 1.5, 0). Without bounds it falls back to the
    // origin.
    if (GetGameObjectPtr() != nullptr && CalculateLocalRendererBounds(GetGameObject(), centre, extents))
        m_Anchor = Vector3f(0.0f, centre.y + extents.y, 0.0f);
    else
        m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
    // A live joint follows, as it does for the setters of these values.
    if (m_KitJoint != nullptr)
        UpdateJointFrames(kFrameAxes | kFrameAnchors);
}

void Joint::Deactivate(int operation)
{
    Super::Deactivate(operation);
    ReleaseKitJoint();
}

void Joint::ReportRefusedValue(const char* setter) const
{
    LogEngineMessage(
        FormatString("%s.%s on \"%s\": the physics kit does not take this value; the joint keeps "
                     "the one it had.",
                     GetClassName().c_str(), setter, GetName()),
        0, "", __LINE__, kLogError, GetInstanceID());
}

void Joint::ReportStoredValue(const char* field) const
{
    LogEngineMessage(FormatString("%s on \"%s\": the stored %s is a value the physics kit does not take; it "
                                  "loads as its default.",
                                  GetClassName().c_str(), GetName(), field),
                     0, "", __LINE__, kLogError, GetInstanceID());
}

bool Joint::HasValidFramesWith(const Vector3f& value)
{
    // The frames are computed from the members, so the caller must already have put the candidate
    // into its field. `value` itself is looked at only when no frames can be computed, and then
    // just for its range.
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetTransformPtr() == nullptr)
        return PhysicsKit::IsInRange(kitmath::ToKit(value));
    Vector3f position;
    Quaternionf rotation;
    gameObject->GetTransform().GetPositionAndRotation(position, rotation);
    // With a pose the kit cannot place, the computed frames would say nothing about the new value,
    // so only its range counts.
    if (!PhysicsKit::IsPlaceablePose(kitmath::ToPose(position, rotation)))
        return PhysicsKit::IsInRange(kitmath::ToKit(value));
    // The frames as Create builds them; the second side in the connected body's frame when the live
    // joint (or a new one) would join its actor.
    PhysicsKit::DistanceJointDesc probe;
    if (m_KitJoint != nullptr)
        m_KitJoint->GetActors(nullptr, &probe.actor[1]);
    else if (Rigidbody* connected = ResolvedBody(m_ConnectedBody))
        probe.actor[1] = connected->GetActor();
    // With automatic configuration ComputeJointFrames overwrites m_ConnectedAnchor. This is only a
    // trial, so the field is put back afterwards.
    const Vector3f connectedAnchor = m_ConnectedAnchor;
    ComputeJointFrames(probe, kFrameAxes | kFrameAnchors);
    m_ConnectedAnchor = connectedAnchor;
    return probe.HasValidFrames();
}

bool Joint::TakeFrameValue(Vector3f& field, const Vector3f& value, const char* setter)
{
    const Vector3f previous = field;
    // Stored before the test because HasValidFramesWith reads the fields. On refusal the old value
    // returns, and callers skip the frame update.
    field = value;
    if (HasValidFramesWith(value))
        return true;
    field = previous;
    // The frame computation ran with the refused value: once more with the kept one, for what a kind
    // derives from the frames (a character joint's configuration rotation).
    HasValidFramesWith(previous);
    ReportRefusedValue(setter);
    return false;
}

void Joint::SetAxis(const Vector3f& axis)
{
    if (TakeFrameValue(m_Axis, axis, "SetAxis"))
        UpdateJointFrames(kFrameAxes);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    if (TakeFrameValue(m_Anchor, anchor, "SetAnchor"))
        UpdateJointFrames(kFrameAnchors);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    // A connected anchor configured automatically is computed, never taken from here.
    if (m_AutoConfigureConnectedAnchor)
        m_ConnectedAnchor = anchor;
    else if (!TakeFrameValue(m_ConnectedAnchor, anchor, "SetConnectedAnchor"))
        return;
    // With automatic configuration, updating a live joint computes the connected anchor anew and
    // replaces the value just stored.
    UpdateJointFrames(kFrameAnchors);
}

void Joint::SetAutoConfigureConnectedAnchor(bool autoConfigure)
{
    m_AutoConfigureConnectedAnchor = autoConfigure;
    UpdateJointFrames(kFrameAxes | kFrameAnchors);
}

void Joint::SetEnableCollision(bool enable)
{
    // The base only stores the value, and SetupJointDesc reads it at the next Create. FixedJoint
    // and HingeJoint override this to change the live joint's flag as well.
    m_EnableCollision = enable;
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    if (body != m_ConnectedBody)
        m_ConnectedBody = body;
    // Runs for an unchanged reference too. SetupJointDesc compares the actors, so a live joint
    // that already joins the right ones is updated rather than replaced.
    if (IsActive())
        Create();
}

void Joint::SetBreakForce(float force)
{
    // Tested in the form the kit will get, so the default INFINITY is judged as kLargestFloat and
    // not as an infinity.
    if (!PhysicsKit::IsValidBreakLimit(BreakLimitForKit(force)))
    {
        ReportRefusedValue("SetBreakForce");
        return;
    }
    m_BreakForce = force;
    // The kit takes both limits in one call, so the unchanged torque limit has to be sent along;
    // SetBreakTorque does the same with the force.
    if (m_KitJoint != nullptr)
        m_KitJoint->SetBreakable(BreakLimitForKit(m_BreakForce), BreakLimitForKit(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque)
{
    if (!PhysicsKit::IsValidBreakLimit(BreakLimitForKit(torque)))
    {
        ReportRefusedValue("SetBreakTorque");
        return;
    }
    m_BreakTorque = torque;
    if (m_KitJoint != nullptr)
        m_KitJoint->SetBreakable(BreakLimitForKit(m_BreakForce), BreakLimitForKit(m_BreakTorque));
}

void Joint::SanitizeStoredValues()
{
    if (!PhysicsKit::IsValidBreakLimit(BreakLimitForKit(m_BreakForce)))
    {
        ReportStoredValue("m_BreakForce");
        m_BreakForce = INFINITY;
    }
    if (!PhysicsKit::IsValidBreakLimit(BreakLimitForKit(m_BreakTorque)))
    {
        ReportStoredValue("m_BreakTorque");
        m_BreakTorque = INFINITY;
    }
    // Each vector is tested on its own and only for range, so one bad field does not reset the
    // others. No transform is needed, unlike in HasValidFramesWith.
    const struct
    {
        Vector3f* field;
        const char* name;
        Vector3f fallback;
    } vectors[] = {{&m_Axis, "m_Axis", Vector3f(1.0f, 0.0f, 0.0f)},
                   {&m_Anchor, "m_Anchor", Vector3f(0.0f, 0.0f, 0.0f)},
                   {&m_ConnectedAnchor, "m_ConnectedAnchor", Vector3f(0.0f, 0.0f, 0.0f)}};
    for (const auto& vector : vectors)
        if (!PhysicsKit::IsInRange(kitmath::ToKit(*vector.field)))
        {
            ReportStoredValue(vector.name);
            *vector.field = vector.fallback;
        }
}

void Joint::ComputeWorldHingeFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    const Transform& transform = GetGameObject().GetTransform();
    Vector3f a = m_Axis;
    // An axis shorter than about 0.00316 gives no dependable direction, so local x stands in for
    // it. For example, (0.001, 0, 0) has a squared length of 1e-6 and is replaced. Only the local
    // copy changes; m_Axis keeps what was set.
    if (SqrMagnitude(a) < 1e-5f)
        a = Vector3f(1.0f, 0.0f, 0.0f);
    anchor = transform.TransformPoint(m_Anchor);
    // With axis (1, 0, 0) and anchor (0, 1, 0) the normal is (0, 0, 1). An anchor at the origin or
    // along the axis makes this product zero, and the normal then rests on what
    // OrthonormalizeVectors supplies.
    Vector3f n = Cross(a, m_Anchor);
    OrthonormalizeVectors(a, n);
    axis = transform.TransformDirection(a);
    normal = transform.TransformDirection(n);
}

Vector3f Joint::ComputeConnectedAnchor(bool autoConfigure)
{
    Rigidbody* connected = ResolvedBody(m_ConnectedBody);
    const Transform* connectedTransform =
        connected != nullptr ? &connected->GetGameObject().GetTransform() : nullptr;
    // The result is in world space, while m_ConnectedAnchor is in the connected body's space, or
    // in world space without one. The automatic case also writes the field: with the own anchor at
    // world (0, 1, 0) and an unrotated, unscaled body at (0, 3, 0), it stores (0, -2, 0) and
    // returns (0, 1, 0).
    if (autoConfigure)
    {
        const Vector3f world = GetGameObject().GetTransform().TransformPoint(m_Anchor);
        if (connectedTransform == nullptr)
        {
            m_ConnectedAnchor = world;
            return world;
        }
        m_ConnectedAnchor = connectedTransform->InverseTransformPoint(world);
        return connectedTransform->TransformPoint(m_ConnectedAnchor);
    }
    return connectedTransform != nullptr ? connectedTransform->TransformPoint(m_ConnectedAnchor)
                                         : m_ConnectedAnchor;
}

void Joint::ComputeJointFrames(PhysicsKit::JointDesc& desc, int flags)
{
    Vector3f anchor;
    Vector3f axis;
    Vector3f normal;
    ComputeWorldHingeFrame(anchor, axis, normal);
    // Runs whatever `flags` asks for, so an automatic m_ConnectedAnchor is refreshed even when
    // only the axes are written to the description.
    const Vector3f connectedAnchor = ComputeConnectedAnchor(m_AutoConfigureConnectedAnchor);
    const Transform& transform = GetGameObject().GetTransform();
    const Vector3f position = transform.GetPosition();
    // The world offset is only turned into the object's axes, not passed through
    // InverseTransformPoint, which would divide the scale out again. An anchor of (0, 1, 0) on an
    // object scaled by 2 gives the kit (0, 2, 0).
    if ((flags & kFrameAnchors) != 0)
        desc.localAnchor[0] = kitmath::ToKit(transform.InverseTransformDirection(anchor - position));
    if ((flags & kFrameAxes) != 0)
    {
        desc.localNormal[0] = kitmath::ToKit(transform.InverseTransformDirection(normal));
        desc.localAxis[0] = kitmath::ToKit(transform.InverseTransformDirection(axis));
    }
    // The second side is the connected body's frame only while the description joins its actor; a joint
    // on the world (no body, or one left inactive) holds world-space frames.
    Rigidbody* connected = desc.actor[1] != nullptr ? ResolvedBody(m_ConnectedBody) : nullptr;
    if (connected != nullptr)
    {
        const Transform& connectedTransform = connected->GetGameObject().GetTransform();
        const Vector3f connectedPosition = connectedTransform.GetPosition();
        if ((flags & kFrameAnchors) != 0)
            desc.localAnchor[1] = kitmath::ToKit(
                connectedTransform.InverseTransformDirection(connectedAnchor - connectedPosition));
        if ((flags & kFrameAxes) != 0)
        {
            desc.localAxis[1] = kitmath::ToKit(connectedTransform.InverseTransformDirection(axis));
            desc.localNormal[1] = kitmath::ToKit(connectedTransform.InverseTransformDirection(normal));
        }
        return;
    }
    if ((flags & kFrameAnchors) != 0)
        desc.localAnchor[1] = kitmath::ToKit(connectedAnchor);
    if ((flags & kFrameAxes) != 0)
    {
        desc.localAxis[1] = kitmath::ToKit(axis);
        desc.localNormal[1] = kitmath::ToKit(normal);
    }
}

bool Joint::SetupJointDesc(PhysicsKit::JointDesc& desc, int bodyIndex)
{
    desc.maxForce = BreakLimitForKit(m_BreakForce);
    desc.maxTorque = BreakLimitForKit(m_BreakTorque);
    desc.userData = this;
    if (m_EnableCollision)
        desc.jointFlags |= PhysicsKit::kJointCollisionEnabled;
    else
        desc.jointFlags &= ~uint32_t(PhysicsKit::kJointCollisionEnabled);

    // Without a body of its own the joint has nothing to hold.
    Rigidbody* own = OwnRigidbody(*this);
    // A kit joint may remain from a time when there was a body, so it is released too. After a
    // false result the caller must not apply the description.
    if (own == nullptr)
    {
        ReleaseKitJoint();
        return false;
    }
    // `bodyIndex` is the side, 0 or 1, that the joint's own body takes; the connected body or the
    // world gets the other one.
    const int otherIndex = 1 - bodyIndex;
    own->CreateActor(true);
    if (own->GetActor() == nullptr)
    {
        // The body waits for a valid pose (it said so): there is nothing to join yet.
        ReleaseKitJoint();
        return false;
    }
    // The frames are derived from the transforms, so the actor has to stand where its transform
    // is, or the joint would start out displaced. The connected body is treated the same way
    // below.
    own->PlaceActorAtTransform();
    // The comparison must come before the assignment, as it is the only record of which actor the
    // live joint was made with. A description that was not read from a live joint still has its
    // initial actors here.
    bool changed = desc.actor[bodyIndex] != own->GetActor();
    desc.actor[bodyIndex] = own->GetActor();

    PhysicsKit::Actor* other = nullptr;
    Rigidbody* connected = ResolvedBody(m_ConnectedBody);
    // A connected body on an inactive game object counts as none: `other` stays null and the joint
    // is made against the world.
    if (connected != nullptr && connected->GetGameObject().IsActiveInHierarchy())
    {
        connected->CreateActor(true);
        connected->PlaceActorAtTransform();
        other = connected->GetActor();
    }
    changed = changed || desc.actor[otherIndex] != other;
    desc.actor[otherIndex] = other;

    // A description read from a kit joint names its actors: new ones need a new kit joint. A kit joint
    // that could not be read (its body went away under it) is never read back, so it is made anew too.
    if (changed)
        ReleaseKitJoint();
    // A joint that is kept also keeps the frames read from it. Computing them again on each Create
    // would take the current pose as the new rest pose, so that changing a motor on a half-open
    // hinge would shift its zero angle.
    if (!m_FramesInitialised || m_KitJoint == nullptr)
    {
        ComputeJointFrames(desc, kFrameAxes | kFrameAnchors);
        m_FramesInitialised = true;
    }
    return true;
}

void Joint::ReleaseKitJoint()
{
    if (m_KitJoint == nullptr)
        return;
    // Without a scene there is nothing to release the joint from, but the pointer is still dropped
    // so that no later call uses it.
    if (PhysicsKit::Scene* scene = GetPhysicsScene())
        scene->ReleaseJoint(*m_KitJoint);
    m_KitJoint = nullptr;
}

bool Joint::KitJointIsSimulating() const
{
    // Each Create asks this before reading a description back; a joint in another state is not
    // read, and Create starts from a fresh description.
    return m_KitJoint != nullptr && m_KitJoint->GetState() == PhysicsKit::JointState::kJointSimulating;
}

void Joint::ApplyKitDesc(const PhysicsKit::JointDesc& desc)
{
    if (m_KitJoint != nullptr)
    {
        // Refused (the kit reports it): the joint keeps its previous description.
        LoadKitDesc(*m_KitJoint, desc);
        return;
    }
    // Without a scene m_KitJoint stays null, which the setters and UpdateJointFrames treat as
    // having no live joint.
    if (PhysicsKit::Scene* scene = GetPhysicsScene())
        m_KitJoint = scene->CreateJoint(desc);
}

// Fixed joint ----------------------------------------------------------------------------------------------
template <class TransferFunction> void FixedJoint::Transfer(TransferFunction& transfer)
{
    TransferConnection(transfer);
    TransferTail(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(FixedJoint)

void FixedJoint::Create()
{
    PhysicsKit::D6JointDesc desc;
    desc.xMotion = desc.yMotion = desc.zMotion = PhysicsKit::kD6MotionLocked;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = PhysicsKit::kD6MotionLocked;
    // Reading a live joint replaces the locks set above with the joint's own values and brings its
    // actors and frames, from which SetupJointDesc sees whether the joint can stay.
    if (KitJointIsSimulating() && m_KitJoint->IsD6Joint() != nullptr)
        m_KitJoint->IsD6Joint()->SaveToDesc(desc);
    if (!SetupJointDesc(desc, 0))
        return;
    ApplyKitDesc(desc);
}

void FixedJoint::UpdateJointFrames(int flags)
{
    if (!IsActive() || m_KitJoint == nullptr || m_KitJoint->IsD6Joint() == nullptr)
        return;
    RefreshKitFrames<PhysicsKit::D6JointDesc>(*this, *m_KitJoint, flags);
}

void FixedJoint::SetEnableCollision(bool enable)
{
    SetJointCollisionFlag(m_KitJoint, enable);
    Joint::SetEnableCollision(enable);
}

// Hinge joint ----------------------------------------------------------------------------------------------
template <class TransferFunction> void HingeJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer);
    // These settings contain no object references, so a pass that only remaps references skips
    // them.
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_UseSpring, "m_UseSpring", kMetaManagerSettings);
        // The alignment after each bool is part of the stored layout, as is the field order;
        // changing either would stop existing data from being read correctly.
        transfer.Align();
        transfer.Transfer(m_Spring, "m_Spring", kMetaManagerSettings);
        transfer.Transfer(m_UseMotor, "m_UseMotor", kMetaManagerSettings);
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor", kMetaManagerSettings);
        transfer.Transfer(m_UseLimits, "m_UseLimits", kMetaManagerSettings);
        transfer.Align();
        transfer.Transfer(m_Limits, "m_Limits", kMetaManagerSettings);
    }
    TransferTail(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)

void HingeJoint::Create()
{
    PhysicsKit::RevoluteJointDesc desc;
    if (KitJointIsSimulating() && m_KitJoint->IsRevoluteJoint() != nullptr)
        m_KitJoint->IsRevoluteJoint()->SaveToDesc(desc);

    // The settings are written after the read-back, so a live joint keeps its frames and actors
    // but takes the current limits, motor and spring. Passing the instance ID makes this the place
    // where clamped angles are reported.
    desc.limit = KitHingeLimits(m_Limits, GetInstanceID());
    desc.motor = KitHingeMotor(m_Motor);
    desc.spring = KitHingeSpring(m_Spring);

    // Built from nothing rather than merged into the flags read back, so a feature that was
    // switched off really goes off. The collision bit is in jointFlags and is not affected.
    desc.flags = (m_UseLimits ? PhysicsKit::kRevoluteLimitEnabled : 0u) |
                 (m_UseMotor ? PhysicsKit::kRevoluteMotorEnabled : 0u) |
                 (m_UseSpring ? PhysicsKit::kRevoluteSpringEnabled : 0u);
    if (!SetupJointDesc(desc, 0))
        return;
    ApplyKitDesc(desc);
}

void HingeJoint::UpdateJointFrames(int flags)
{
    if (!IsActive() || m_KitJoint == nullptr || m_KitJoint->IsRevoluteJoint() == nullptr)
        return;
    RefreshKitFrames<PhysicsKit::RevoluteJointDesc>(*this, *m_KitJoint, flags);
}

void HingeJoint::SetEnableCollision(bool enable)
{
    SetJointCollisionFlag(m_KitJoint, enable);
    Joint::SetEnableCollision(enable);
}

void HingeJoint::CreateIfActive()
{
    // On an inactive joint the setters only store; the next Create picks the values up.
    if (IsActive())
        Create();
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    if (!IsValidHingeLimits(limits))
    {
        ReportRefusedValue("SetLimits");
        return;
    }
    m_Limits = limits;
    CreateIfActive();
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    // Tested after conversion, since the converted values are what the kit receives. A refused
    // motor leaves both m_Motor and the live joint as they were.
    if (!KitHingeMotor(motor).IsValid())
    {
        ReportRefusedValue("SetMotor");
        return;
    }
    m_Motor = motor;
    CreateIfActive();
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    if (!KitHingeSpring(spring).IsValid())
    {
        ReportRefusedValue("SetSpring");
        return;
    }
    m_Spring = spring;
    CreateIfActive();
}

void HingeJoint::SanitizeStoredValues()
{
    Joint::SanitizeStoredValues();
    // Limits, motor and spring are judged separately, so a bad motor does not cost the joint its
    // limits. Angles beyond 360 do not cause a reset by themselves, because they are clamped
    // before the test.
    if (!IsValidHingeLimits(m_Limits))
    {
        ReportStoredValue("m_Limits");
        m_Limits = JointLimits();
    }
    if (!KitHingeMotor(m_Motor).IsValid())
    {
        ReportStoredValue("m_Motor");
        m_Motor = JointMotor();
    }
    if (!KitHingeSpring(m_Spring).IsValid())
    {
        ReportStoredValue("m_Spring");
        m_Spring = JointSpring();
    }
}

void HingeJoint::SetUseLimits(bool use)
{
    // Only the switch changes. m_Limits keeps its values, so turning limits off and on again
    // restores the same ones; the motor and spring switches work alike.
    m_UseLimits = use;
    CreateIfActive();
}

void HingeJoint::SetUseMotor(bool use)
{
    m_UseMotor = use;
    CreateIfActive();
}

void HingeJoint::SetUseSpring(bool use)
{
    m_UseSpring = use;
    CreateIfActive();
}
} // namespace Kavra

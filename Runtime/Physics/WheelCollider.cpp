/*
 * Stores the wheel settings as unscaled members and mirrors them into a kit wheel shape once one
 * exists. The setters store the value first and push it only if there is a shape, so settings can
 * be given before or after CreateShape, which packs them all into one descriptor. Position goes a
 * separate way: SetCenter and transform changes recompute the shape's pose against the attached
 * body, or its static pose when there is none. Code that writes the members directly, as loading
 * and Reset do, reaches an existing shape only through a later setter call or rebuild.
 */
#include "Runtime/Physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/RendererBounds.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// Differs from the member defaults of WheelFrictionCurve in scale only: here the values carry the
// size and the stiffness is 1, there 0.02 goes with a stiffness of 1000000. The product is 20000
// either way.
const WheelFrictionCurve kDefaultCurve{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};

// The 3x3 part is copied index for index, without a transpose, and column 3 becomes the
// translation.
PhysicsKit::Mat34 ToKitPose(const Matrix4x4f& m)
{
    PhysicsKit::Mat34 pose;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            pose.M.m[row][column] = m.Get(row, column);
    pose.t = {m.Get(0, 3), m.Get(1, 3), m.Get(2, 3)};
    return pose;
}

PhysicsKit::SpringDesc ToKit(const JointSpring& spring)
{
    PhysicsKit::SpringDesc desc;
    desc.spring = spring.spring;
    desc.damper = spring.damper;
    desc.targetValue = spring.targetPosition;
    return desc;
}

PhysicsKit::TireFunctionDesc ToKit(const WheelFrictionCurve& curve)
{
    PhysicsKit::TireFunctionDesc desc;
    desc.extremumSlip = curve.extremumSlip;
    desc.extremumValue = curve.extremumValue;
    desc.asymptoteSlip = curve.asymptoteSlip;
    desc.asymptoteValue = curve.asymptoteValue;
    desc.stiffnessFactor = curve.stiffnessFactor;
    return desc;
}
} // namespace

// Radius, travel and mass stay 0 until loading, Reset or a setter fills them. A shape built from
// these zeros gets the size floors and the mass fallback of CreateShape.
WheelCollider::WheelCollider(MemoryLabel label, ObjectCreateMode mode)
    : Collider(label, mode), m_Center(0.0f, 0.0f, 0.0f), m_Radius(0.0f), m_SuspensionDistance(0.0f), m_Mass(0.0f)
{
}

template <class TransferFunction> void WheelCollider::Transfer(TransferFunction& transfer)
{
    // The component's part only: a wheel stores neither material nor trigger.
    Component::Transfer(transfer);
    // Nothing below holds an object reference, so a remapping pass can stop here.
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", kMetaManagerSettings);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", kMetaManagerSettings);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", kMetaManagerSettings);
    transfer.Transfer(m_Mass, "m_Mass", kMetaManagerSettings);
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaHidden | kMetaIntegerAsBool);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)

void WheelCollider::OnAfterLoad(int awakeMode)
{
    // Stored data may hold any mass: the floor applies here too.
    m_Mass = std::isnan(m_Mass) ? kMinimumMass : std::max(m_Mass, kMinimumMass);
    // Loading wrote only the members, so an existing shape still has the old values. Handing each
    // member to its own setter changes no member but pushes it to the shape.
    if (m_Shape != nullptr)
    {
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionDistance(m_SuspensionDistance);
        SetSuspensionSpring(m_SuspensionSpring);
        SetForwardFriction(m_ForwardFriction);
        SetSidewaysFriction(m_SidewaysFriction);
        SetMass(m_Mass);
    }
    Super::OnAfterLoad(awakeMode);
}

// Writes the members directly, unlike ApplyDefaultsOnCreate, which goes through the setters and so
// also updates a shape.
void WheelCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_SuspensionSpring = JointSpring{1.0f, 0.0f, 0.0f};
    m_ForwardFriction = kDefaultCurve;
    m_SidewaysFriction = kDefaultCurve;
    m_Radius = 1.0f;
    m_SuspensionDistance = 0.1f;
    m_Mass = 1.0f;
}

void WheelCollider::ApplyDefaultsOnCreate()
{
    Vector3f centre;
    Vector3f extents;
    // A y extent of 0.5 gives radius 0.5 and travel 0.05. Spring and mass are left as they are in
    // both branches.
    if (GetGameObjectPtr() != nullptr && CalculateLocalRendererBounds(GetGameObject(), centre, extents))
    {
        SetCenter(centre);
        SetRadius(extents.y);
        SetSuspensionDistance(0.1f * extents.y);
    }
    else
    {
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
        SetRadius(1.0f);
        SetSuspensionDistance(0.1f);
    }
    SetForwardFriction(kDefaultCurve);
    SetSidewaysFriction(kDefaultCurve);
}

float WheelCollider::GetScaledRadius() const
{
    const float sy = GetGameObject().GetTransform().GetLossyScale().y;
    // The absolute value keeps a mirrored object usable: radius 0.5 at y scale -2 gives 1. A y
    // scale of 0 gives the floor instead of a zero radius.
    return std::max(std::fabs(m_Radius * sy), kMinimumSize);
}

float WheelCollider::GetScaledSuspensionDistance() const
{
    const float sy = GetGameObject().GetTransform().GetLossyScale().y;
    return std::max(std::fabs(m_SuspensionDistance * sy), kMinimumSize);
}

void WheelCollider::WakeBody()
{
    // Callers need no shape check of their own.
    if (m_Shape != nullptr)
        m_Shape->GetActor().WakeUp(kWakeCounter);
}

void WheelCollider::SetCenter(const Vector3f& centre)
{
    if (!(centre == m_Center))
        m_Center = centre;
    // The scale flag is left out on purpose of the call: a new centre changes the pose, not the
    // radius or travel.
    if (m_Shape != nullptr)
        TransformChanged(kPositionChanged | kRotationChanged);
}

void WheelCollider::SetRadius(float radius)
{
    // Kept unscaled, so that GetRadius returns what was set and each push applies the current
    // scale once.
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->IsWheel()->SetRadius(GetScaledRadius());
    WakeBody();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    m_SuspensionDistance = distance;
    if (m_Shape == nullptr)
        return;
    m_Shape->IsWheel()->SetSuspensionTravel(GetScaledSuspensionDistance());
    WakeBody();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    // Only the store depends on the comparison. The push below happens for an equal value too,
    // which OnAfterLoad needs.
    if (!(spring == m_SuspensionSpring))
        m_SuspensionSpring = spring;
    if (m_Shape == nullptr)
        return;
    m_Shape->IsWheel()->SetSuspension(ToKit(m_SuspensionSpring));
    WakeBody();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    if (!(curve == m_ForwardFriction))
        m_ForwardFriction = curve;
    if (m_Shape == nullptr)
        return;
    m_Shape->IsWheel()->SetLongitudalTireForceFunction(ToKit(m_ForwardFriction));
    WakeBody();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    if (!(curve == m_SidewaysFriction))
        m_SidewaysFriction = curve;
    if (m_Shape == nullptr)
        return;
    m_Shape->IsWheel()->SetLateralTireForceFunction(ToKit(m_SidewaysFriction));
    WakeBody();
}

void WheelCollider::SetMass(float mass)
{
    // NaN is caught apart because std::max returns its first argument when the comparison is
    // false, as it is for NaN. The floor also keeps the division below finite: mass 0 becomes
    // 1e-5, about 100000 when inverted.
    m_Mass = std::isnan(mass) ? kMinimumMass : std::max(mass, kMinimumMass);
    if (m_Shape == nullptr)
        return;
    m_Shape->IsWheel()->SetInverseWheelMass(1.0f / m_Mass);
    WakeBody();
}

void WheelCollider::CreateShape(Rigidbody* ignoredBody)
{
    // The old shape goes before the body check, so a rebuild without a body does not keep it.
    if (m_Shape != nullptr)
        DestroyShape();
    m_IsTrigger = false;
    if (FindRigidbody(ignoredBody) == nullptr)
    {
        LogEngineMessage("WheelCollider requires an attached Rigidbody to function.", 0, "", __LINE__, kLogError,
                         GetInstanceID());
        return;
    }
    PhysicsKit::WheelShapeDesc desc;
    desc.radius = GetScaledRadius();
    desc.suspensionTravel = GetScaledSuspensionDistance();
    desc.suspension = ToKit(m_SuspensionSpring);
    desc.longitudalTireForceFunction = ToKit(m_ForwardFriction);
    desc.lateralTireForceFunction = ToKit(m_SidewaysFriction);
    // Covers the constructor's mass of 0, whose inverse would be infinite; 100000 is the inverse
    // of the floor. A mass of 20 gives 0.05.
    desc.inverseWheelMass = m_Mass < kMinimumMass ? 100000.0f : 1.0f / m_Mass;
    desc.wheelFlags = kWheelFlags;
    desc.materialIndex = kFrictionlessMaterialIndex;
    // This class stores no torque or steering angle, so a rebuilt shape starts with all three at
    // 0.
    desc.motorTorque = 0.0f;
    desc.brakeTorque = 0.0f;
    desc.steerAngle = 0.0f;
    FinishShapeCreation(desc, false, ignoredBody);
    WakeBody();
}

void WheelCollider::UpdateShapeScale()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->IsWheel()->SetRadius(GetScaledRadius());
    m_Shape->IsWheel()->SetSuspensionTravel(GetScaledSuspensionDistance());
    WakeBody();
}

bool WheelCollider::ComputeLocalPose(const Transform& collider, const Transform& body, Matrix4x4f& out)
{
    return ComputeLocalPoseWithCenter(collider, body, m_Center, out);
}

void WheelCollider::TransformChanged(int mask)
{
    // No rebuild on a parent change.
    if (m_Shape != nullptr)
    {
        // With a body, the shape's pose is relative to that body. If no pose can be computed, the
        // shape keeps the one it has.
        if (Rigidbody* body = GetAttachedRigidbody())
        {
            Matrix4x4f pose;
            if (ComputeLocalPoseWithCenter(GetGameObject().GetTransform(), body->GetGameObject().GetTransform(),
                                           m_Center, pose))
                m_Shape->SetLocalPose(ToKitPose(pose));
        }
        else
            UpdateStaticPose();
    }
    // Radius and travel follow the transform only when the mask carries the scale flag.
    if ((mask & kScaleChanged) != 0)
        UpdateShapeScale();
    WakeBody();
}

void WheelCollider::UpdateStaticPose()
{
    UpdateStaticPoseWithCenter(m_Center);
}

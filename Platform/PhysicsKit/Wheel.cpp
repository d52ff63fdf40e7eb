#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/KitBullet.h"

// The wheel shape: Bullet has no wheel of this kind (its raycast vehicle is a whole car), so the kit
// simulates it itself, before each (sub)step's solver. A ray along the shape's local -y finds the ground;
// the suspension spring and the tyre functions give impulses on the actor at the contact (and the
// opposite ones on a dynamic ground); the wheel's spin follows the motor, brake and tyre torques. Each tyre
// impulse is limited to the one that stops its slip in this step, so stiff curves stay stable.

namespace PhysicsKit
{
struct WheelState
{
    float axleSpeed = 0.0f;
    Shape* ground = nullptr;
    const Actor* groundActor = nullptr;
    WheelContactData contact;
    // This step's contact (kit-internal to the step).
    bool touching = false;
    btRigidBody* other = nullptr; // a dynamic ground
    btVector3 offset, otherOffset, forward, lateral;
    float longitudinalBound = 0.0f, lateralBound = 0.0f;
    float longitudinalImpulse = 0.0f, lateralImpulse = 0.0f;
    btVector3 suspensionImpulse;
};

namespace
{
// Passes over the tyres of the scene each step.
constexpr int kTyrePasses = 8;

bool Finite(float value)
{
    return std::isfinite(value);
}

float Sign(float value)
{
    return value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f;
}

// The mass a body shows to an impulse along `direction` at `offset` from its centre of mass.
float InverseMassAlong(const btRigidBody& body, const btVector3& offset, const btVector3& direction)
{
    if (body.getInvMass() == 0.0f)
        return 0.0f;
    const btVector3 arm = offset.cross(direction);
    return body.getInvMass() + arm.dot(body.getInvInertiaTensorWorld() * arm);
}
} // namespace

bool SpringDesc::IsValid() const
{
    return Finite(spring) && spring >= 0.0f && Finite(damper) && damper >= 0.0f && Finite(targetValue);
}

bool TireFunctionDesc::IsValid() const
{
    return Finite(extremumSlip) && Finite(asymptoteSlip) && Finite(extremumValue) && Finite(asymptoteValue) &&
           Finite(stiffnessFactor) && extremumSlip > 0.0f && extremumSlip < asymptoteSlip &&
           extremumValue > 0.0f && asymptoteValue > 0.0f && stiffnessFactor >= 0.0f;
}

float TireFunctionDesc::Evaluate(float slip) const
{
    const float s = std::fabs(slip);
    float value;
    if (s < extremumSlip)
    {
        // Rising with slope 1.5 x extremum value / extremum slip at 0, flat at the extremum.
        const float t = s / extremumSlip;
        value = extremumValue * (1.5f * t - 0.5f * t * t * t);
    }
    else if (s < asymptoteSlip)
    {
        const float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        value = extremumValue + (asymptoteValue - extremumValue) * (3.0f * t * t - 2.0f * t * t * t);
    }
    else
        value = asymptoteValue;
    return value * stiffnessFactor;
}

bool WheelShapeDesc::IsValid() const
{
    return ShapeDesc::IsValid() && Finite(radius) && radius > 0.0f && radius <= kMaximumDynamicReach &&
           Finite(suspensionTravel) && suspensionTravel >= 0.0f && suspensionTravel <= kMaximumDynamicReach &&
           suspension.IsValid() && longitudalTireForceFunction.IsValid() && lateralTireForceFunction.IsValid() &&
           Finite(inverseWheelMass) && inverseWheelMass > 0.0f && Finite(motorTorque) && Finite(brakeTorque) &&
           brakeTorque >= 0.0f && Finite(steerAngle);
}

WheelShape::WheelShape(Actor& actor, const WheelShapeDesc& desc, btCollisionShape* shape)
    : Shape(actor, desc, shape), m_Desc(desc), m_State(new WheelState)
{
    actor.GetScene().AddWheel(*this);
}

WheelShape::~WheelShape()
{
    m_Actor->GetScene().RemoveWheel(*this);
    delete m_State;
}

float WheelShape::GetReach() const
{
    const Vec3& t = m_LocalPose.t;
    return std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z) + m_Desc.radius + m_Desc.suspensionTravel;
}

#define KIT_RECORD_WHEEL(text)                                                                               \
    do                                                                                                       \
    {                                                                                                        \
        if (m_Actor->GetSdk().IsRecording())                                                                 \
            m_Actor->GetSdk().Record(m_Name + "." + (text));                                                 \
    } while (false)

bool WheelShape::Check(bool valid, const char* operation)
{
    if (!valid)
        KIT_ERROR(m_Actor->GetSdk(), kErrorInvalidParameter,
                  std::string("WheelShape::") + operation + ": value out of range or not finite");
    return valid;
}

void WheelShape::SetRadius(float radius)
{
    KIT_RECORD_WHEEL("SetRadius(" + FormatFloat(radius) + ")");
    if (!Check(Finite(radius) && radius > 0.0f && radius <= kMaximumDynamicReach, "SetRadius"))
        return;
    m_Desc.radius = radius;
}

void WheelShape::SetSuspensionTravel(float travel)
{
    KIT_RECORD_WHEEL("SetSuspensionTravel(" + FormatFloat(travel) + ")");
    if (!Check(Finite(travel) && travel >= 0.0f && travel <= kMaximumDynamicReach, "SetSuspensionTravel"))
        return;
    m_Desc.suspensionTravel = travel;
}

void WheelShape::SetSuspension(const SpringDesc& spring)
{
    KIT_RECORD_WHEEL("SetSuspension(" + FormatFloat(spring.spring) + ", " + FormatFloat(spring.damper) + ", " +
                     FormatFloat(spring.targetValue) + ")");
    if (!Check(spring.IsValid(), "SetSuspension"))
        return;
    m_Desc.suspension = spring;
}

void WheelShape::SetLongitudalTireForceFunction(const TireFunctionDesc& function)
{
    KIT_RECORD_WHEEL("SetLongitudalTireForceFunction()");
    if (!Check(function.IsValid(), "SetLongitudalTireForceFunction"))
        return;
    m_Desc.longitudalTireForceFunction = function;
}

void WheelShape::SetLateralTireForceFunction(const TireFunctionDesc& function)
{
    KIT_RECORD_WHEEL("SetLateralTireForceFunction()");
    if (!Check(function.IsValid(), "SetLateralTireForceFunction"))
        return;
    m_Desc.lateralTireForceFunction = function;
}

void WheelShape::SetInverseWheelMass(float inverseMass)
{
    KIT_RECORD_WHEEL("SetInverseWheelMass(" + FormatFloat(inverseMass) + ")");
    if (!Check(Finite(inverseMass) && inverseMass > 0.0f, "SetInverseWheelMass"))
        return;
    m_Desc.inverseWheelMass = inverseMass;
}

void WheelShape::SetWheelFlags(uint32_t flags)
{
    KIT_RECORD_WHEEL("SetWheelFlags(" + std::to_string(flags) + ")");
    m_Desc.wheelFlags = flags;
}

void WheelShape::SetMotorTorque(float torque)
{
    KIT_RECORD_WHEEL("SetMotorTorque(" + FormatFloat(torque) + ")");
    if (!Check(Finite(torque), "SetMotorTorque") || torque == m_Desc.motorTorque)
        return;
    m_Desc.motorTorque = torque;
    // A wheel given a new torque or angle wakes its actor: a sleeping car must start.
    m_Actor->WakeUp();
}

void WheelShape::SetBrakeTorque(float torque)
{
    KIT_RECORD_WHEEL("SetBrakeTorque(" + FormatFloat(torque) + ")");
    if (!Check(Finite(torque) && torque >= 0.0f, "SetBrakeTorque") || torque == m_Desc.brakeTorque)
        return;
    m_Desc.brakeTorque = torque;
    m_Actor->WakeUp();
}

void WheelShape::SetSteerAngle(float angle)
{
    KIT_RECORD_WHEEL("SetSteerAngle(" + FormatFloat(angle) + ")");
    if (!Check(Finite(angle), "SetSteerAngle") || angle == m_Desc.steerAngle)
        return;
    m_Desc.steerAngle = angle;
    m_Actor->WakeUp();
}

void WheelShape::SetAxleSpeed(float speed)
{
    KIT_RECORD_WHEEL("SetAxleSpeed(" + FormatFloat(speed) + ")");
    if (Check(Finite(speed) && std::fabs(speed) <= kMaximumCoordinate, "SetAxleSpeed"))
        m_State->axleSpeed = speed;
}

float WheelShape::GetAxleSpeed() const
{
    return m_State->axleSpeed;
}

Shape* WheelShape::GetContact(WheelContactData& data) const
{
    data = m_State->ground != nullptr ? m_State->contact : WheelContactData();
    return m_State->ground;
}

void WheelShape::SaveToDesc(WheelShapeDesc& desc) const
{
    desc = m_Desc;
    SaveShapeFields(desc);
}

void WheelShape::Forget(const Shape& shape)
{
    if (m_State->ground == &shape || &shape.GetActor() == m_State->groundActor)
    {
        m_State->ground = nullptr;
        m_State->groundActor = nullptr;
    }
}

// Before the tyres: the ground under the wheel, the suspension's impulse (applied by ApplySuspension), the
// motor and brake on the wheel's spin, and the bounds of the tyre impulses from the tyre functions at this
// step's slips.
void WheelShape::BeginStep(float dt)
{
    WheelState& state = *m_State;
    state.ground = nullptr;
    state.groundActor = nullptr;
    state.touching = false;
    state.contact = WheelContactData();
    btRigidBody* body = m_Actor->GetBulletBody();
    const float radius = m_Desc.radius;
    const float inertia = 0.5f / m_Desc.inverseWheelMass * radius * radius;
    const bool driven = (m_Desc.wheelFlags & kWheelAxleSpeedOverride) == 0;
    if (driven)
    {
        float speed = state.axleSpeed + m_Desc.motorTorque * dt / inertia;
        // The brake slows the wheel and never turns it the other way.
        const float brake = m_Desc.brakeTorque * dt / inertia;
        speed = std::fabs(speed) <= brake ? 0.0f : speed - Sign(speed) * brake;
        state.axleSpeed = speed;
    }

    const btTransform pose = ToBullet(m_Actor->GetGlobalPose()) * ToBullet(m_LocalPose);
    const btVector3 up = pose.getBasis().getColumn(1).normalized();
    const btVector3 origin = pose.getOrigin();
    const float reach = radius + m_Desc.suspensionTravel;
    RaycastHit hit;
    const Scene& scene = m_Actor->GetScene();
    const uint16_t group = m_Group;
    Shape* ground = NearestShapeHit(scene, origin, origin - up * reach, [&](const Shape& other) {
        return &other.GetActor() != m_Actor && !other.IsTrigger() &&
               scene.GetGroupCollisionFlag(group, other.GetGroup());
    }, hit);
    if (ground == nullptr)
        return;
    state.ground = ground;
    state.groundActor = &ground->GetActor();
    WheelContactData& data = state.contact;
    data.contactPoint = hit.worldImpact;
    data.contactNormal = hit.worldNormal;
    data.otherShapeMaterialIndex = ground->GetMaterial();
    if (body->getInvMass() == 0.0f)
        return;

    const btVector3 point = ToBullet(hit.worldImpact);
    btVector3 normal = ToBullet(hit.worldNormal);
    if (!(normal.length2() > 0.0f))
        normal = up;
    normal.normalize();
    const float travel = m_Desc.suspensionTravel;
    const float compression = std::min(std::max(reach - hit.distance, 0.0f), travel);
    state.other = ground->GetActor().IsDynamic() && !ground->GetActor().ReadBodyFlag(kBodyKinematic)
                      ? ground->GetActor().GetBulletBody()
                      : nullptr;
    state.offset = point - body->getCenterOfMassPosition();
    state.otherOffset = state.other != nullptr ? point - state.other->getCenterOfMassPosition() : btVector3(0, 0, 0);
    const btVector3 velocity = RelativeVelocity();

    // Suspension: compression speed is the approach along the wheel's axis.
    const float compressionSpeed = -velocity.dot(up);
    const SpringDesc& spring = m_Desc.suspension;
    const float force = std::max(0.0f, spring.spring * (compression - spring.targetValue * travel) +
                                           spring.damper * compressionSpeed);
    const btVector3 pushDirection = (m_Desc.wheelFlags & kWheelAxisContactNormal) != 0 ? normal : up;
    // Applied once every wheel has measured its spring: the wheels of one actor see the same state.
    state.suspensionImpulse = pushDirection * (force * dt);

    // Tyre directions on the ground: forward is the shape's z turned by the steer angle about its y.
    const float steer = m_Desc.steerAngle;
    btVector3 forward = pose.getBasis() * btVector3(std::sin(steer), 0.0f, std::cos(steer));
    forward -= normal * normal.dot(forward);
    if (forward.length2() < 1e-12f)
    {
        btVector3 unused;
        btPlaneSpace1(normal, forward, unused);
    }
    forward.normalize();
    state.forward = forward;
    state.lateral = normal.cross(forward);
    state.touching = true;

    const float longitudinalSpeed = velocity.dot(state.forward);
    const float lateralSpeed = velocity.dot(state.lateral);
    const float slipVelocity = state.axleSpeed * radius - longitudinalSpeed;
    const float longitudinalSlip = (m_Desc.wheelFlags & kWheelInputLongitudinalSlipVelocity) != 0
                                       ? slipVelocity
                                       : slipVelocity / std::max(std::fabs(longitudinalSpeed), 1e-3f);
    const float lateralSlip = (m_Desc.wheelFlags & kWheelInputLateralSlipVelocity) != 0
                                  ? lateralSpeed
                                  : std::atan2(lateralSpeed, std::fabs(longitudinalSpeed));
    state.longitudinalBound = m_Desc.longitudalTireForceFunction.Evaluate(longitudinalSlip) * dt;
    state.lateralBound = m_Desc.lateralTireForceFunction.Evaluate(lateralSlip) * dt;
    state.longitudinalImpulse = 0.0f;
    state.lateralImpulse = 0.0f;

    data.contactNormal = FromBullet(normal);
    data.longitudalDirection = FromBullet(state.forward);
    data.lateralDirection = FromBullet(state.lateral);
    data.contactForce = force;
    data.longitudalSlip = longitudinalSlip;
    data.lateralSlip = lateralSlip;
    data.contactPosition = compression;
}

btVector3 WheelShape::RelativeVelocity() const
{
    const WheelState& state = *m_State;
    btVector3 velocity = m_Actor->GetBulletBody()->getVelocityInLocalPoint(state.offset);
    if (state.other != nullptr)
        velocity -= state.other->getVelocityInLocalPoint(state.otherOffset);
    return velocity;
}

void WheelShape::Push(const btVector3& impulse)
{
    WheelState& state = *m_State;
    m_Actor->GetBulletBody()->applyImpulse(impulse, state.offset);
    if (state.other != nullptr)
    {
        state.other->applyImpulse(-impulse, state.otherOffset);
        state.other->activate();
    }
}

void WheelShape::ApplySuspension()
{
    if (m_State->touching)
        Push(m_State->suspensionImpulse);
}

// One pass of the tyres: each impulse moves towards the one that stops its slip, its sum within the
// tyre function's bound (the wheels of one actor act on each other through it: several passes settle
// them, as a contact solver does).
void WheelShape::SolveTyres()
{
    WheelState& state = *m_State;
    if (!state.touching)
        return;
    const btRigidBody& body = *m_Actor->GetBulletBody();
    const float radius = m_Desc.radius;
    const bool driven = (m_Desc.wheelFlags & kWheelAxleSpeedOverride) == 0;
    // The wheel's inertia is m r^2 / 2: an impulse J at the rim changes its surface speed by J r^2 / I.
    const float spinShare = driven ? 2.0f * m_Desc.inverseWheelMass : 0.0f;
    const btVector3 velocity = RelativeVelocity();

    auto inverseMass = [&](const btVector3& direction) {
        return InverseMassAlong(body, state.offset, direction) +
               (state.other != nullptr ? InverseMassAlong(*state.other, state.otherOffset, direction) : 0.0f);
    };
    // Longitudinal: the wheel's surface speed against the ground's; the impulse also turns the wheel back.
    const float slip = state.axleSpeed * radius - velocity.dot(state.forward);
    const float longitudinalMass = inverseMass(state.forward) + spinShare;
    float longitudinal = 0.0f;
    if (longitudinalMass > 0.0f)
    {
        const float total = std::min(std::max(state.longitudinalImpulse + slip / longitudinalMass,
                                              -state.longitudinalBound),
                                     state.longitudinalBound);
        longitudinal = total - state.longitudinalImpulse;
        state.longitudinalImpulse = total;
    }
    const float lateralMass = inverseMass(state.lateral);
    float lateral = 0.0f;
    if (lateralMass > 0.0f)
    {
        const float total = std::min(std::max(state.lateralImpulse - velocity.dot(state.lateral) / lateralMass,
                                              -state.lateralBound),
                                     state.lateralBound);
        lateral = total - state.lateralImpulse;
        state.lateralImpulse = total;
    }
    Push(state.forward * longitudinal + state.lateral * lateral);
    if (driven)
        state.axleSpeed -= longitudinal * spinShare / radius;
}

void WheelShape::EndStep()
{
    WheelState& state = *m_State;
    if (!state.touching)
        return;
    state.contact.longitudalImpulse = state.longitudinalImpulse;
    state.contact.lateralImpulse = state.lateralImpulse;
    // The step's contact ends here: a wheel skipped next step never solves against this one.
    state.touching = false;
}

// Scene side -----------------------------------------------------------------------------------------------
void Scene::AddWheel(WheelShape& wheel)
{
    m_Wheels.push_back(&wheel);
}

void Scene::RemoveWheel(WheelShape& wheel)
{
    m_Wheels.erase(std::remove(m_Wheels.begin(), m_Wheels.end(), &wheel), m_Wheels.end());
}

void Scene::StepWheels(float dt)
{
    if (!(dt > 0.0f))
        return;
    auto active = [](const WheelShape& wheel) {
        const btRigidBody* body = wheel.GetActor().GetBulletBody();
        return body->isActive() || body->isKinematicObject();
    };
    for (WheelShape* wheel : m_Wheels)
    {
        if (!active(*wheel))
            continue;
        btRigidBody* body = wheel->GetActor().GetBulletBody();
        // A driven wheel keeps its actor awake: a car held on the throttle never freezes.
        if (wheel->GetMotorTorque() != 0.0f && body->getActivationState() != DISABLE_DEACTIVATION)
            body->setDeactivationTime(0.0f);
        wheel->BeginStep(dt);
    }
    for (WheelShape* wheel : m_Wheels)
        if (active(*wheel))
            wheel->ApplySuspension();
    for (int pass = 0; pass < kTyrePasses; ++pass)
        for (WheelShape* wheel : m_Wheels)
            if (active(*wheel))
                wheel->SolveTyres();
    for (WheelShape* wheel : m_Wheels)
        if (active(*wheel))
            wheel->EndStep();
}
} // namespace PhysicsKit

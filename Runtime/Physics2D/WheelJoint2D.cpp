#include "Runtime/Physics2D/WheelJoint2D.h"

#include <cmath>

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Physics2DClamp.h"

namespace
{
constexpr float kPi = 3.1415927f;
}

WheelJoint2D::WheelJoint2D(MemoryLabel label, ObjectCreateMode mode)
    : AnchoredJoint2D(label, mode), m_UseMotor(false)
{
}

WheelJoint2D::~WheelJoint2D() = default;

void WheelJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Suspension.m_DampingRatio = ClampStoredValue(m_Suspension.m_DampingRatio, 0.0f, 1.0f);
    m_Suspension.m_Frequency = ClampStoredValue(m_Suspension.m_Frequency, 0.0f, 1000000.0f);
    m_Suspension.m_Angle = ClampStoredValue(m_Suspension.m_Angle, -1000000.0f, 1000000.0f);
    m_Motor.CheckConsistency();
}

void WheelJoint2D::Reset()
{
    Super::Reset();
    m_Suspension = JointSuspension2D();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
}

template <class TransferFunction> void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_Suspension, "m_Suspension");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(WheelJoint2D)

void WheelJoint2D::Create()
{
    b2WheelJointDef def;
    if (!PrepareAnchors(def.localAnchorA, def.localAnchorB, true))
        return;
    // Degrees as a fraction of the full turn (the same value as the degree factor up to rounding).
    float a = m_Suspension.m_Angle / 360.0f * 2.0f * kPi;
    def.localAxisA.Set(std::cos(a), std::sin(a));
    def.enableMotor = m_UseMotor;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    def.motorSpeed = m_Motor.m_MotorSpeed * kJoint2DDegToRad;
    b2Body* bodyA = GetOwnBody();
    b2Body* bodyB = GetConnectedBody();
    if (bodyA != nullptr && bodyB != nullptr)
        b2LinearStiffness(def.stiffness, def.damping, m_Suspension.m_Frequency, m_Suspension.m_DampingRatio,
                          bodyA, bodyB);
    CreateJoint(def);
}

/*
 * Makes a Box2D revolute joint from limits and motor speed stored in degrees. Its own state beyond
 * the stored fields is the reference angle, the zero from which the limits are measured.
 * DestroyJoint saves that angle and Create resolves it again, so a re-creation does not move the
 * limits to the bodies' current pose.
 */
#include "Runtime/Physics2D/HingeJoint2D.h"

#include <utility>

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Physics2DClamp.h"

HingeJoint2D::HingeJoint2D(MemoryLabel label, ObjectCreateMode mode)
    : AnchoredJoint2D(label, mode), m_UseMotor(false), m_UseLimits(false)
{
}

HingeJoint2D::~HingeJoint2D() = default;

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor.CheckConsistency();
    m_AngleLimits.m_LowerAngle = ClampStoredValue(m_AngleLimits.m_LowerAngle, -1000000.0f, 1000000.0f);
    m_AngleLimits.m_UpperAngle = ClampStoredValue(m_AngleLimits.m_UpperAngle, -1000000.0f, 1000000.0f);
}

void HingeJoint2D::Reset()
{
    Super::Reset();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_AngleLimits = JointAngleLimit2D();
}

template <class TransferFunction> void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_AngleLimits, "m_AngleLimits");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(HingeJoint2D)

void HingeJoint2D::DestroyJoint(bool discardState)
{
    // Read before the base call, which lets go of m_Joint. Without a joint the 0 is only a filler
    // that OnDestroy ignores.
    float angle = m_Joint != nullptr ? static_cast<b2RevoluteJoint*>(m_Joint)->GetReferenceAngle() : 0.0f;
    m_ReferenceAngle.OnDestroy(discardState, m_Joint != nullptr, angle);
    Super::DestroyJoint(discardState);
}

void HingeJoint2D::Create()
{
    b2RevoluteJointDef def;
    if (!PrepareAnchors(def.localAnchorA, def.localAnchorB, false))
        return;
    def.referenceAngle = m_ReferenceAngle.Resolve(GetOwnBody(), GetConnectedBody());
    def.enableLimit = m_UseLimits;
    def.lowerAngle = m_AngleLimits.m_LowerAngle * kJoint2DDegToRad;
    def.upperAngle = m_AngleLimits.m_UpperAngle * kJoint2DDegToRad;
    // Box2D expects lower not above upper. Stored limits of 90 and -30 degrees become -0.524 to
    // 1.571 rad; the stored fields keep their order.
    if (def.lowerAngle > def.upperAngle)
        std::swap(def.lowerAngle, def.upperAngle);
    def.enableMotor = m_UseMotor;
    def.motorSpeed = m_Motor.m_MotorSpeed * kJoint2DDegToRad;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    CreateJoint(def);
}

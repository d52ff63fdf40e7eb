/*
 * Stores the settings of a sliding joint and builds a Box2D prismatic joint from them.
 * CheckConsistency brings stored values into range, but the setters do not, so Create puts the
 * limits in order itself. The reference angle outlives the Box2D joint: DestroyJoint hands it to
 * m_ReferenceAngle, and the next Create resolves it from there.
 */
#include "Runtime/Physics2D/SliderJoint2D.h"

#include <cmath>
#include <utility>

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Physics2DClamp.h"

SliderJoint2D::SliderJoint2D(MemoryLabel label, ObjectCreateMode mode)
    : AnchoredJoint2D(label, mode), m_Angle(0.0f), m_UseMotor(false), m_UseLimits(false)
{
}

SliderJoint2D::~SliderJoint2D() = default;

void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Angle = ClampStoredValue(m_Angle, -1000000.0f, 1000000.0f);
    m_Motor.CheckConsistency();
    JointTranslationLimits2D& limits = m_TranslationLimits;
    limits.m_LowerTranslation = ClampStoredValue(limits.m_LowerTranslation, -1000000.0f, 1000000.0f);
    limits.m_UpperTranslation = ClampStoredValue(limits.m_UpperTranslation, -1000000.0f, 1000000.0f);
    // Runs after both clamps. Limits of 5 and 2 become 5 and 5 here, whereas Create would swap
    // them to 2 and 5.
    if (limits.m_UpperTranslation < limits.m_LowerTranslation)
        limits.m_UpperTranslation = limits.m_LowerTranslation;
}

void SliderJoint2D::Reset()
{
    Super::Reset();
    m_Angle = 0.0f;
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_TranslationLimits = JointTranslationLimits2D();
}

template <class TransferFunction> void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_Angle, "m_Angle");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(SliderJoint2D)

void SliderJoint2D::DestroyJoint(bool discardState)
{
    // Read before the base class destroys the joint. Without a joint the 0 is only a filler, which
    // the second argument below tells the saved angle.
    float angle = m_Joint != nullptr ? static_cast<b2PrismaticJoint*>(m_Joint)->GetReferenceAngle() : 0.0f;
    m_ReferenceAngle.OnDestroy(discardState, m_Joint != nullptr, angle);
    Super::DestroyJoint(discardState);
}

void SliderJoint2D::Create()
{
    b2PrismaticJointDef def;
    // When the anchors cannot be prepared, no joint is made.
    if (!PrepareAnchors(def.localAnchorA, def.localAnchorB, false))
        return;
    // An m_Angle of 90 gives the axis (0, 1).
    float a = m_Angle * kJoint2DDegToRad;
    def.localAxisA.Set(std::cos(a), std::sin(a));
    def.referenceAngle = m_ReferenceAngle.Resolve(GetOwnBody(), GetConnectedBody());
    def.enableLimit = m_UseLimits;
    def.lowerTranslation = m_TranslationLimits.m_LowerTranslation;
    def.upperTranslation = m_TranslationLimits.m_UpperTranslation;
    // Only the definition is swapped; the stored pair stays as it was set.
    if (def.lowerTranslation > def.upperTranslation)
        std::swap(def.lowerTranslation, def.upperTranslation);
    def.enableMotor = m_UseMotor;
    def.maxMotorForce = m_Motor.m_MaximumMotorForce;
    // A stored speed of 180 drives at about 3.14 units per second.
    def.motorSpeed = m_Motor.m_MotorSpeed * kJoint2DDegToRad;
    CreateJoint(def);
}

#pragma once

// HingeJoint2D: lets the connected body turn about the anchor, with an optional motor and angle limits
// (Box2D's revolute joint). Angles are stored in degrees and measured from the relative angle of the
// bodies at the joint's first creation, which re-creations keep.

#include "Runtime/Physics2D/Joint2D.h"

class HingeJoint2D : public AnchoredJoint2D
{
    DECLARE_OBJECT_CLASS(HingeJoint2D, AnchoredJoint2D)

    HingeJoint2D(MemoryLabel label, ObjectCreateMode mode);
    ~HingeJoint2D() override;

    // Motor speed and limits within [-1000000, 1000000], the motor's force within [0, 1000000].
    void CheckConsistency() override;
    // No motor (speed 0, force 10000), no limits (0 to 359).
    void Reset() override;

    // Stored form after AnchoredJoint2D's: "m_UseMotor" (bool, aligned), "m_Motor", "m_UseLimits" (bool,
    // aligned), "m_AngleLimits".
    DECLARE_OBJECT_SERIALIZE()

    // Keeps the joint's reference angle first, or forgets the kept one with discardState.
    void DestroyJoint(bool discardState) override;

    void SetUseMotor(bool use) { m_UseMotor = use; }
    void SetMotor(const JointMotor2D& motor) { m_Motor = motor; }
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetUseLimits(bool use) { m_UseLimits = use; }
    // [deg]; an inverted pair is swapped when the joint is made.
    void SetLimits(const JointAngleLimit2D& limits) { m_AngleLimits = limits; }
    const JointAngleLimit2D& GetLimits() const { return m_AngleLimits; }
    const SavedReferenceAngle2D& GetSavedReferenceAngle() const { return m_ReferenceAngle; }

protected:
    void Create() override;

private:
    bool m_UseMotor;
    JointMotor2D m_Motor;
    bool m_UseLimits;
    JointAngleLimit2D m_AngleLimits;
    SavedReferenceAngle2D m_ReferenceAngle;
};

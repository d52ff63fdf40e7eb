#pragma once

// WheelJoint2D: a wheel on a suspension: the connected body turns freely about the anchor (with an
// optional motor) and moves along a sprung axis at the suspension's m_Angle in the own body's frame.
// It always connects to a rigid body, never to the ground. Box2D 2.4.1 takes the suspension as
// stiffness and damping, computed with b2LinearStiffness from the bodies' masses when the joint is made;
// a frequency of 0 leaves the suspension free.

#include "Runtime/Physics2D/Joint2D.h"

class WheelJoint2D : public AnchoredJoint2D
{
    DECLARE_OBJECT_CLASS(WheelJoint2D, AnchoredJoint2D)

    WheelJoint2D(MemoryLabel label, ObjectCreateMode mode);
    ~WheelJoint2D() override;

    // Damping ratio within [0, 1], frequency within [0, 1000000], angle and motor speed within
    // [-1000000, 1000000], the motor's force within [0, 1000000].
    void CheckConsistency() override;
    // Suspension (0.7, 2, 90), no motor (speed 0, force 10000).
    void Reset() override;

    // Stored form after AnchoredJoint2D's: "m_Suspension", "m_UseMotor" (bool, aligned), "m_Motor".
    DECLARE_OBJECT_SERIALIZE()

    void SetSuspension(const JointSuspension2D& suspension) { m_Suspension = suspension; }
    const JointSuspension2D& GetSuspension() const { return m_Suspension; }
    void SetUseMotor(bool use) { m_UseMotor = use; }
    void SetMotor(const JointMotor2D& motor) { m_Motor = motor; }
    const JointMotor2D& GetMotor() const { return m_Motor; }

protected:
    void Create() override;

private:
    JointSuspension2D m_Suspension;
    bool m_UseMotor;
    JointMotor2D m_Motor;
};

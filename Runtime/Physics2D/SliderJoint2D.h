#pragma once

// SliderJoint2D: lets the connected body move along an axis at m_Angle in the own body's frame, with
// an optional motor and translation limits (Box2D's prismatic joint). The motor speed is stored as for
// the hinge and converted with the same degree factor (π/180) although the motor is translational: a
// stored speed s drives at s · π/180 units per second. Stored data relies on that factor, so it stays.

#include "Runtime/Physics2D/Joint2D.h"

class SliderJoint2D : public AnchoredJoint2D
{
    DECLARE_OBJECT_CLASS(SliderJoint2D, AnchoredJoint2D)

    SliderJoint2D(MemoryLabel label, ObjectCreateMode mode);
    ~SliderJoint2D() override;

    // Angle, motor speed and limits within [-1000000, 1000000] (the upper limit then at least the
    // lower), the motor's force within [0, 1000000].
    void CheckConsistency() override;
    // Angle 0, no motor (speed 0, force 10000), no limits (0, 0).
    void Reset() override;

    // Stored form (class node version 2) after AnchoredJoint2D's: "m_Angle" (float), "m_UseMotor" (bool,
    // aligned), "m_Motor", "m_UseLimits" (bool, aligned), "m_TranslationLimits".
    DECLARE_OBJECT_SERIALIZE()

    // Keeps the joint's reference angle first, or forgets the kept one with discardState.
    void DestroyJoint(bool discardState) override;

    // [deg]
    void SetAngle(float angle) { m_Angle = angle; }
    float GetAngle() const { return m_Angle; }
    void SetUseMotor(bool use) { m_UseMotor = use; }
    void SetMotor(const JointMotor2D& motor) { m_Motor = motor; }
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetUseLimits(bool use) { m_UseLimits = use; }
    // An inverted pair is swapped when the joint is made.
    void SetLimits(const JointTranslationLimits2D& limits) { m_TranslationLimits = limits; }
    const JointTranslationLimits2D& GetLimits() const { return m_TranslationLimits; }
    const SavedReferenceAngle2D& GetSavedReferenceAngle() const { return m_ReferenceAngle; }

protected:
    void Create() override;

private:
    float m_Angle;
    bool m_UseMotor;
    JointMotor2D m_Motor;
    bool m_UseLimits;
    JointTranslationLimits2D m_TranslationLimits;
    SavedReferenceAngle2D m_ReferenceAngle;
};

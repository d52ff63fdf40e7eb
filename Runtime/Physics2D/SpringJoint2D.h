#pragma once

// SpringJoint2D: a spring of rest length m_Distance between the anchors. Box2D 2.4.1 takes stiffness and
// damping in place of frequency and damping ratio: they are computed with b2LinearStiffness from the
// bodies' masses when the joint is made. A frequency of 0 keeps the anchors rigidly at m_Distance.

#include "Runtime/Physics2D/Joint2D.h"

class SpringJoint2D : public AnchoredJoint2D
{
    DECLARE_OBJECT_CLASS(SpringJoint2D, AnchoredJoint2D)

    SpringJoint2D(MemoryLabel label, ObjectCreateMode mode);
    ~SpringJoint2D() override;

    // m_Distance within [0.005, 1000000], m_DampingRatio within [0, 1], m_Frequency within
    // [0, 1000000].
    void CheckConsistency() override;
    // Distance 1, damping ratio 0, frequency 1.
    void Reset() override;

    // Stored form after AnchoredJoint2D's: "m_Distance", "m_DampingRatio", "m_Frequency" (floats).
    DECLARE_OBJECT_SERIALIZE()

    void SetDistance(float distance) { m_Distance = distance; }
    float GetDistance() const { return m_Distance; }
    void SetDampingRatio(float ratio) { m_DampingRatio = ratio; }
    float GetDampingRatio() const { return m_DampingRatio; }
    // [Hz]
    void SetFrequency(float frequency) { m_Frequency = frequency; }
    float GetFrequency() const { return m_Frequency; }

protected:
    void Create() override;

private:
    float m_Distance;
    float m_DampingRatio;
    float m_Frequency;
};

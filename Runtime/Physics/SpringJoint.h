#pragma once

// Kavra::SpringJoint: a kit distance joint between the anchors of its body and the connected body (or the
// world). The anchors' distance stays between the lesser and the greater of m_MinDistance and
// m_MaxDistance, and a spring with a damper pulls along the line between them. The car hangs each of its
// wheel bodies on one. Main thread only.

#include "Runtime/Physics/Joint.h"

namespace Kavra
{
class SpringJoint : public Joint
{
    DECLARE_OBJECT_CLASS(SpringJoint, Joint)

    SpringJoint(MemoryLabel label, ObjectCreateMode mode) : Joint(label, mode) {}

    // The base's reset, then distances 0 and 0.5, spring 2, damper 0.2.
    void Reset() override;
    // Stored form: the head, m_Spring, m_Damper, m_MinDistance, m_MaxDistance, the tail.
    DECLARE_OBJECT_SERIALIZE()

    void SetEnableCollision(bool enable) override;
    void Create() override;
    // The frames only: spring, damper and distances stay as the kit joint has them.
    void UpdateJointFrames(int flags) override;

    // Store; a live kit joint takes the value through its description.
    void SetSpring(float spring);
    void SetDamper(float damper);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);

    float GetSpring() const { return m_Spring; }
    float GetDamper() const { return m_Damper; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }

protected:
    void SanitizeStoredValues() override;

private:
    template <class Change> void PatchKitJoint(Change change);

    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    float m_Spring = 0.0f;
    float m_Damper = 0.0f;
};
} // namespace Kavra

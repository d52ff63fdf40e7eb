#pragma once

// DistanceJoint2D: keeps the anchors m_Distance apart, or with m_MaxDistanceOnly at most m_Distance
// apart (a rope: Box2D's distance joint with minimum 0 and maximum m_Distance).

#include "Runtime/Physics2D/Joint2D.h"

class DistanceJoint2D : public AnchoredJoint2D
{
    DECLARE_OBJECT_CLASS(DistanceJoint2D, AnchoredJoint2D)

    DistanceJoint2D(MemoryLabel label, ObjectCreateMode mode);
    ~DistanceJoint2D() override;

    // m_Distance held within [0.005, 1000000].
    void CheckConsistency() override;
    // Distance 1, no rope.
    void Reset() override;

    // Stored form after AnchoredJoint2D's: "m_Distance" (float), "m_MaxDistanceOnly" (bool, aligned).
    DECLARE_OBJECT_SERIALIZE()

    void SetDistance(float distance) { m_Distance = distance; }
    float GetDistance() const { return m_Distance; }
    void SetMaxDistanceOnly(bool maxOnly) { m_MaxDistanceOnly = maxOnly; }
    bool GetMaxDistanceOnly() const { return m_MaxDistanceOnly; }

protected:
    void Create() override;

private:
    float m_Distance;
    bool m_MaxDistanceOnly;
};

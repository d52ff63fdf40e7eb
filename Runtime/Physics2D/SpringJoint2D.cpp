#include "Runtime/Physics2D/SpringJoint2D.h"

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Physics2DClamp.h"

namespace
{
// How far a spring may stretch [m]: ten times the longest stored rest length. Box2D's default maximum
// (the largest float) turns into an infinite bias in its limit solver, which gives NaN poses whenever
// neither body can be moved by the joint (a kinematic body on the ground or on another kinematic body).
constexpr float kSpringStretchLimit = 10000000.0f;
} // namespace

SpringJoint2D::SpringJoint2D(MemoryLabel label, ObjectCreateMode mode)
    : AnchoredJoint2D(label, mode), m_Distance(1.0f), m_DampingRatio(0.0f), m_Frequency(1.0f)
{
}

SpringJoint2D::~SpringJoint2D() = default;

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampStoredValue(m_Distance, 0.005f, 1000000.0f);
    m_DampingRatio = ClampStoredValue(m_DampingRatio, 0.0f, 1.0f);
    m_Frequency = ClampStoredValue(m_Frequency, 0.0f, 1000000.0f);
}

void SpringJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0f;
    m_DampingRatio = 0.0f;
    m_Frequency = 1.0f;
}

template <class TransferFunction> void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_Distance, "m_Distance");
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(SpringJoint2D)

void SpringJoint2D::Create()
{
    b2DistanceJointDef def;
    if (!PrepareAnchors(def.localAnchorA, def.localAnchorB, false))
        return;
    def.length = m_Distance;
    if (m_Frequency == 0.0f)
    {
        def.minLength = m_Distance;
        def.maxLength = m_Distance;
    }
    else
    {
        def.minLength = 0.0f;
        def.maxLength = kSpringStretchLimit;
        b2Body* bodyA = GetOwnBody();
        b2Body* bodyB = GetConnectedBody();
        if (bodyA != nullptr && bodyB != nullptr)
            b2LinearStiffness(def.stiffness, def.damping, m_Frequency, m_DampingRatio, bodyA, bodyB);
    }
    CreateJoint(def);
}

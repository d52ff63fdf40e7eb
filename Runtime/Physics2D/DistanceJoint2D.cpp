/*
 * Fills a Box2D distance joint definition from a stored distance and a rope flag. The base class
 * supplies the scaled anchors through PrepareAnchors, then adds the bodies and makes the joint in
 * CreateJoint. The setters only store, so a new distance reaches Box2D at the next re-creation.
 */
#include "Runtime/Physics2D/DistanceJoint2D.h"

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Physics2DClamp.h"

DistanceJoint2D::DistanceJoint2D(MemoryLabel label, ObjectCreateMode mode)
    : AnchoredJoint2D(label, mode), m_Distance(1.0f), m_MaxDistanceOnly(false)
{
}

DistanceJoint2D::~DistanceJoint2D() = default;

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampStoredValue(m_Distance, 0.005f, 1000000.0f);
}

void DistanceJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
}

template <class TransferFunction> void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_Distance, "m_Distance");
        transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(DistanceJoint2D)

void DistanceJoint2D::Create()
{
    b2DistanceJointDef def;
    if (!PrepareAnchors(def.localAnchorA, def.localAnchorB, false))
        return;
    def.length = m_Distance;
    def.maxLength = m_Distance;
    // A rope only stops the anchors parting; Box2D still keeps them its linear slop apart.
    def.minLength = m_MaxDistanceOnly ? 0.0f : m_Distance;
    // No spring pulls towards length. Equal minimum and maximum make a rigid rod, while a rope
    // with distance 3 moves freely between 0 and 3.
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    CreateJoint(def);
}

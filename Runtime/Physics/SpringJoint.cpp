/*
 * Keeps spring, damper and two distances in the component and copies them into a kit distance
 * joint. Create fills the description from the stored values, while a setter checks its value,
 * stores it and patches its own part of a live joint through PatchKitJoint. A value the setter
 * refuses is reported and changes neither side. The stored distances may stand in either order,
 * since SetDistances sorts them on the way to the kit.
 */
#include "Runtime/Physics/SpringJoint.h"

#include <algorithm>

#include "Platform/PhysicsKit/Joints.h"

namespace
{
// Stored distances 3 and 1 become minimum 1 and maximum 3 in the description, while the
// component's own fields stay as given.
void SetDistances(PhysicsKit::DistanceJointDesc& desc, float a, float b)
{
    desc.minDistance = std::min(a, b);
    desc.maxDistance = std::max(a, b);
}
} // namespace

namespace Kavra
{
void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.5f;
    m_Spring = 2.0f;
    m_Damper = 0.2f;
}

template <class TransferFunction> void SpringJoint::Transfer(TransferFunction& transfer)
{
    // Head, own values and tail run in this order because it is the order of the stored form.
    TransferHead(transfer);
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_Spring, "m_Spring", kMetaManagerSettings);
        transfer.Transfer(m_Damper, "m_Damper", kMetaManagerSettings);
        transfer.Transfer(m_MinDistance, "m_MinDistance", kMetaManagerSettings);
        transfer.Transfer(m_MaxDistance, "m_MaxDistance", kMetaManagerSettings);
    }
    TransferTail(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(SpringJoint)

template <class Change> void SpringJoint::PatchKitJoint(Change change)
{
    // Reads the live description, changes it and loads it back, so that whatever the change does
    // not touch keeps its present value. Without a distance joint there is nothing to patch, and
    // Create uses the stored values later.
    if (m_KitJoint == nullptr || m_KitJoint->IsDistanceJoint() == nullptr)
        return;
    PhysicsKit::DistanceJointDesc desc;
    m_KitJoint->IsDistanceJoint()->SaveToDesc(desc);
    change(desc);
    // Refused (the kit reports it): the kit joint keeps what it had.
    m_KitJoint->IsDistanceJoint()->LoadFromDesc(desc);
}

void SpringJoint::SetSpring(float spring)
{
    // The new spring is checked together with the present damper, as the pair the kit would
    // receive.
    if (!PhysicsKit::SpringDesc{spring, m_Damper}.IsValid())
    {
        ReportRefusedValue("SetSpring");
        return;
    }
    m_Spring = spring;
    PatchKitJoint([this](PhysicsKit::DistanceJointDesc& desc) { desc.spring.spring = m_Spring; });
}

void SpringJoint::SetDamper(float damper)
{
    if (!PhysicsKit::SpringDesc{m_Spring, damper}.IsValid())
    {
        ReportRefusedValue("SetDamper");
        return;
    }
    m_Damper = damper;
    PatchKitJoint([this](PhysicsKit::DistanceJointDesc& desc) { desc.spring.damper = m_Damper; });
}

void SpringJoint::SetMinDistance(float distance)
{
    if (!PhysicsKit::DistanceJointDesc::IsValidDistance(distance))
    {
        ReportRefusedValue("SetMinDistance");
        return;
    }
    m_MinDistance = distance;
    PatchKitJoint([this](PhysicsKit::DistanceJointDesc& desc)
                  { SetDistances(desc, m_MinDistance, m_MaxDistance); });
}

void SpringJoint::SetMaxDistance(float distance)
{
    if (!PhysicsKit::DistanceJointDesc::IsValidDistance(distance))
    {
        ReportRefusedValue("SetMaxDistance");
        return;
    }
    m_MaxDistance = distance;
    PatchKitJoint([this](PhysicsKit::DistanceJointDesc& desc)
                  { SetDistances(desc, m_MinDistance, m_MaxDistance); });
}

void SpringJoint::SanitizeStoredValues()
{
    // Each value is replaced on its own. Pairing the spring with damper 0, and the damper with
    // spring 0, keeps one bad value from condemning the other.
    Joint::SanitizeStoredValues();
    // The spring's and the damper's rules are the kit's spring description's, checked on their own.
    if (!PhysicsKit::SpringDesc{m_Spring, 0.0f}.IsValid())
    {
        ReportStoredValue("m_Spring");
        m_Spring = 2.0f;
    }
    if (!PhysicsKit::SpringDesc{0.0f, m_Damper}.IsValid())
    {
        ReportStoredValue("m_Damper");
        m_Damper = 0.2f;
    }
    if (!PhysicsKit::DistanceJointDesc::IsValidDistance(m_MinDistance))
    {
        ReportStoredValue("m_MinDistance");
        m_MinDistance = 0.0f;
    }
    if (!PhysicsKit::DistanceJointDesc::IsValidDistance(m_MaxDistance))
    {
        ReportStoredValue("m_MaxDistance");
        m_MaxDistance = 0.5f;
    }
}

void SpringJoint::SetEnableCollision(bool enable)
{
    SetJointCollisionFlag(m_KitJoint, enable);
    Joint::SetEnableCollision(enable);
}

void SpringJoint::Create()
{
    PhysicsKit::DistanceJointDesc desc;
    // Starting from the live joint's description carries over what is not overwritten below;
    // otherwise the description starts at the kit's defaults.
    if (KitJointIsSimulating() && m_KitJoint->IsDistanceJoint() != nullptr)
        m_KitJoint->IsDistanceJoint()->SaveToDesc(desc);
    desc.spring.spring = m_Spring;
    desc.spring.damper = m_Damper;
    SetDistances(desc, m_MinDistance, m_MaxDistance);
    desc.flags |= PhysicsKit::kDistanceMaxEnabled | PhysicsKit::kDistanceMinEnabled |
                  PhysicsKit::kDistanceSpringEnabled;
    if (!SetupJointDesc(desc, 0))
        return;
    ApplyKitDesc(desc);
}

void SpringJoint::UpdateJointFrames(int flags)
{
    if (!IsActive() || m_KitJoint == nullptr || m_KitJoint->IsDistanceJoint() == nullptr)
        return;
    PhysicsKit::DistanceJointDesc desc;
    m_KitJoint->IsDistanceJoint()->SaveToDesc(desc);
    ComputeJointFrames(desc, flags);
    m_KitJoint->IsDistanceJoint()->LoadFromDesc(desc);
}
} // namespace Kavra

/*
 * Turns each zone's settings and transform into a wind vector for a box, and keeps the enabled
 * zones linked together. AddToManager and RemoveFromManager link and unlink a node embedded in the
 * zone itself, so listing a zone allocates nothing. ComputeTotalWindForce reads the clock once,
 * walks the list it is given and adds up what ComputeWindForce returns for each zone.
 */
#include "Runtime/Camera/Effects/WindZone.h"

#include <cmath>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
WindZoneList& ActiveList()
{
    static WindZoneList list;
    return list;
}

// Null without a game object or a Transform; ComputeWindForce then falls back to the origin and
// the +Z direction.
const Transform* ZoneTransform(const WindZone& zone)
{
    const GameObject* gameObject = zone.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<const Transform*>(gameObject->FindComponentExactClass(ClassID::Transform));
}
} // namespace

void WindZoneList::PushFront(BehaviourListNode& node)
{
    // Unlinking first means a zone added twice moves to the front instead of being linked twice.
    node.RemoveFromList();
    node.previous = &m_Head;
    node.next = m_Head.next;
    // Must come before m_Head.next is overwritten, since the old first node is reached through it;
    // in an empty list that node is the head itself.
    m_Head.next->previous = &node;
    m_Head.next = &node;
}

void WindZoneList::Clear()
{
    // The loop ends because unlinking the first node moves m_Head.next on; the nodes belong to
    // their zones and are not freed.
    while (!IsEmpty())
        m_Head.next->RemoveFromList();
}

int WindZoneList::GetCount() const
{
    int count = 0;
    for (const BehaviourListNode* node = m_Head.next; node != &m_Head; node = node->next)
        ++count;
    return count;
}

WindZone::WindZone(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode), m_ActiveNode(this)
{
}

WindZone::~WindZone()
{
    // The node dies with the zone, so its neighbours must stop pointing at it.
    m_ActiveNode.RemoveFromList();
}

void WindZone::InitializeClass()
{
    ActiveList().Clear();
}

void WindZone::CleanupClass()
{
    ActiveList().Clear();
}

const WindZoneList& WindZone::GetActiveWindZones()
{
    return ActiveList();
}

void WindZone::AddToManager()
{
    ActiveList().PushFront(m_ActiveNode);
}

void WindZone::RemoveFromManager()
{
    m_ActiveNode.RemoveFromList();
}

Vector4f WindZone::ComputeWindForce(const AABB& bounds, float time) const
{
    const Vector3f& center = bounds.GetCenter();
    // At the default frequency of 0.01 the fastest cosine repeats every 200 s; the x and z terms
    // shift the phase, so distant boxes pulse at different moments.
    const float angle = time * 3.14159265f * m_WindPulseFrequency + center.x * 0.1f + center.z * 0.1f;
    // The cosines sum to 3 at most, so a magnitude of 0.5 lets the pulse peak near 1.5.
    float pulse =
        1.0f + m_WindPulseMagnitude * (std::cos(angle) + std::cos(0.375f * angle) + std::cos(0.05f * angle)) * 0.333f;
    // A NaN or infinite pulse frequency or magnitude leaves the wind unpulsed rather than NaN (which every
    // tree and particle it reaches would take on).
    if (!std::isfinite(pulse))
        pulse = 1.0f;

    const Transform* transform = ZoneTransform(*this);
    if (IsSpherical())
    {
        const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        // Uses the squared distance to the box, not to its centre: 10 away at radius 20 leaves 1 -
        // 100/400 = 0.75.
        const float attenuation = 1.0f - SqrDistancePointAABB(position, bounds) / (m_Radius * m_Radius);
        // Also refuses a NaN attenuation (a radius of 0 with the zone inside the box).
        if (!(attenuation > 0.0f))
            return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        const Vector3f toward(center.x - position.x, center.y + 0.5f * bounds.GetExtent().y - position.y,
                              center.z - position.z);
        const float length = Magnitude(toward);
        // The point blown toward is the zone's own position: no direction to blow in.
        const Vector3f direction = length > 1e-6f ? toward / length : Vector3f(0.0f, 0.0f, 0.0f);
        const float strength = m_WindMain * pulse * attenuation;
        return Vector4f(direction * strength, m_WindTurbulence * pulse * attenuation);
    }
    const Vector3f forward =
        transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
    const Vector3f direction = Normalize(forward);
    return Vector4f(direction * (m_WindMain * pulse), m_WindTurbulence * pulse);
}

Vector4f ComputeTotalWindForce(const WindZoneList& zones, const AABB& bounds)
{
    const TimeManager* timeManager = GetTimeManagerPtr();
    const double time = timeManager != nullptr ? timeManager->GetTimeSinceLevelLoad() : 0.0;
    const float t = float(time);
    Vector4f total(0.0f, 0.0f, 0.0f, 0.0f);
    zones.ForEach([&](const WindZone& zone) {
        const Vector4f force = zone.ComputeWindForce(bounds, t);
        total.x += force.x;
        total.y += force.y;
        total.z += force.z;
        total.w += force.w;
    });
    return total;
}

template <class TransferFunction> void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // m_ActiveNode is left out: whether a zone is listed is run-time state.
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}

IMPLEMENT_OBJECT_SERIALIZE(WindZone)

#pragma once

// WindZone (class 182): a source of wind for trees and particles. A directional zone blows everywhere
// along its forward direction; a spherical one (any non-zero mode) blows outward from its position and
// fades to nothing at its radius. The strength pulses slowly over time and across the world. Enabled
// zones stand in one global list, most recently enabled first; the terrain sums them through
// ComputeTotalWindForce and the particle systems walk the list and read the fields. Main thread only.

#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector4f.h"

class WindZone;

// The active list: a circular list with a sentinel head; front to back = most recently enabled first.
class WindZoneList
{
public:
    WindZoneList() { m_Head.previous = m_Head.next = &m_Head; }
    ~WindZoneList() { Clear(); }
    WindZoneList(const WindZoneList&) = delete;
    WindZoneList& operator=(const WindZoneList&) = delete;

    // Unlinks the node from any list and links it at the front.
    void PushFront(BehaviourListNode& node);
    // Unlinks every node; the list is then empty.
    void Clear();
    bool IsEmpty() const { return m_Head.next == &m_Head; }

    // Calls function(const WindZone&) front to back; the next link is read before each call.
    template <class Function> void ForEach(Function function) const;
    int GetCount() const;

private:
    BehaviourListNode m_Head;
};

class WindZone : public Behaviour
{
    DECLARE_OBJECT_CLASS(WindZone, Behaviour)

    enum Mode
    {
        kDirectional = 0,
        kSpherical = 1
    };

    // Directional, radius 20, main 1, turbulence 1, pulse magnitude 0.5, pulse frequency 0.01.
    WindZone(MemoryLabel label, ObjectCreateMode mode);
    ~WindZone() override;

    // The active list empty at start-up and emptied at exit (the class's callbacks).
    static void InitializeClass();
    static void CleanupClass();
    static const WindZoneList& GetActiveWindZones();

    // Stored form after Behaviour's: "m_Mode" (int), "m_Radius", "m_WindMain", "m_WindTurbulence",
    // "m_WindPulseMagnitude", "m_WindPulseFrequency" (floats).
    DECLARE_OBJECT_SERIALIZE()

    // The wind (x, y, z) and turbulence (w) on the box at time t [s]. A spherical zone gives nothing to a
    // box at or beyond its radius, and no direction (but its turbulence) when the point it blows toward
    // is its own position.
    Vector4f ComputeWindForce(const AABB& bounds, float time) const;

    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    bool IsSpherical() const { return m_Mode != kDirectional; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetWindMain() const { return m_WindMain; }
    void SetWindMain(float value) { m_WindMain = value; }
    float GetWindTurbulence() const { return m_WindTurbulence; }
    void SetWindTurbulence(float value) { m_WindTurbulence = value; }
    float GetWindPulseMagnitude() const { return m_WindPulseMagnitude; }
    void SetWindPulseMagnitude(float value) { m_WindPulseMagnitude = value; }
    float GetWindPulseFrequency() const { return m_WindPulseFrequency; }
    void SetWindPulseFrequency(float value) { m_WindPulseFrequency = value; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    int m_Mode = kDirectional;
    float m_Radius = 20.0f;
    float m_WindMain = 1.0f;
    float m_WindTurbulence = 1.0f;
    float m_WindPulseMagnitude = 0.5f;
    float m_WindPulseFrequency = 0.01f;
    BehaviourListNode m_ActiveNode;
};

template <class Function> void WindZoneList::ForEach(Function function) const
{
    for (const BehaviourListNode* node = m_Head.next; node != &m_Head;)
    {
        const BehaviourListNode* next = node->next;
        function(*static_cast<const WindZone*>(node->behaviour));
        node = next;
    }
}

// The sum of every zone's wind on the box at the time manager's time since level load (0 without a time
// manager), taken in double and converted to float once; (0, 0, 0, 0) for an empty list.
Vector4f ComputeTotalWindForce(const WindZoneList& zones, const AABB& bounds);

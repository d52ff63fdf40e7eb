#pragma once

// The race scene's trigger zones, grouped per lap: a zone fires once when the car body enters it until it
// is rearmed; the group wires every child's zone at wake-up and relays each firing. The lap timer rearms
// the whole group at every lap line (ResetAll), so each zone counts once per lap.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct TriggerZone : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TriggerZone);

    vantor::Ref<vantor::Action> onEntered;
    bool fired;

    void Start();
    void OnTriggerEnter(kavraengine::Collider* other);
    void Rearm() { fired = false; }
};

struct TriggerGroup : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TriggerGroup);

    using ZoneList = vantor::List<vantor::Ref<TriggerZone>>;

    // The group that woke last.
    static vantor::Ref<TriggerGroup> instance;
    // The one action ResetAll runs (made on first use).
    static vantor::Ref<vantor::Action> resetAction;

    vantor::Ref<vantor::Action> onZonePassed;
    vantor::Ref<ZoneList> zones;

    void Construct();
    // A child without a zone raises System.NullReferenceException; the zones before stay wired.
    void Awake();
    void OnZone();
    // Rearms every zone of the current group (nothing without one).
    static void ResetAll();
};
// The goal of a career event of the goal kind (in the event's prefab): its parameterless goal event fires
// each time the car body enters its trigger; the race controller's handler finishes the race.
struct EventGoal : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(EventGoal);
    vantor::Ref<vantor::Action> goalEvent;
    void Start();
    void OnTriggerEnter(kavraengine::Collider* other);
};
} // namespace game

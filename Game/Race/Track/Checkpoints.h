#pragma once

// The checkpoint object of a track and its trigger gates. The tracker numbers its child gates in child
// order at start; the car passing a gate reports the gate's index; a lap counts only when every gate was
// entered and followed by its successor (the last one by the start gate). With finishAtLastGate (a
// point-to-point course) the last gate ends the course at once. The race timer adds its handlers to the
// two callbacks.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CheckpointGate : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CheckpointGate);

    int32_t index; // set by the tracker
    bool passed;
    bool validated; // followed by its successor since it was last entered

    // The car body entering marks the gate passed and reports it to the tracker on the parent object.
    void OnTriggerEnter(kavraengine::Collider* other);
};

struct CheckpointTracker : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CheckpointTracker);

    using GateList = vantor::List<vantor::Ref<CheckpointGate>>;

    // The tracker that started last.
    static vantor::Ref<CheckpointTracker> instance;

    bool finishAtLastGate;
    vantor::Ref<vantor::Action> lapCompleted;
    vantor::Ref<vantor::Action> lastGateReached;
    vantor::Ref<GateList> gates;

    void Construct();
    // Numbers the child gates; a child without a gate raises System.NullReferenceException there.
    void Start();
    void OnGatePassed(int32_t gateIndex);
    void ResetGates();
};
} // namespace game

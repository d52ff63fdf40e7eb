/*
 * Counts laps from trigger events at a row of gates. A gate marks itself passed and hands its
 * index to the tracker on its parent, which validates the gate before it and decides whether a lap
 * or the course is complete. The two flags on the gates are the whole lap state, shared by both
 * types. Start must have filled the gate list before the first report arrives.
 */
#include "Game/Race/Track/Checkpoints.h"

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

vantor::Ref<CheckpointTracker> CheckpointTracker::instance;

void CheckpointGate::OnTriggerEnter(ke::Collider* other)
{
    Ref<ke::GameObject> entering = Ref<ke::Collider>(other)->GetGameObject();
    if (!vantor::StringEqualsUtf8(entering->get_name(), texts::kCarBodyName))
        return;
    // Set before the report, because the tracker may reset all gates during it; set afterwards,
    // the flag would survive that reset.
    passed = true;
    Ref<ke::Transform> parent = Ref<ke::Transform>(GetTransform())->get_parent();
    Ref<CheckpointTracker> tracker = parent->GetComponent<CheckpointTracker>();
    if (tracker)
        tracker->OnGatePassed(index);
}

void CheckpointTracker::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // Start appends to this list, so it has to exist by then.
    gates = GateList::New();
}

void CheckpointTracker::Start()
{
    instance = this;
    Ref<ke::Transform> own = GetTransform();
    const int32_t count = own->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::Transform> child = own->GetChild(i);
        Ref<CheckpointGate> gate = child->GetComponent<CheckpointGate>();
        // The child order is the driving order: OnGatePassed takes index - 1 as the gate before
        // and index 0 as the start.
        gate->index = i;
        gates->Add(gate);
    }
}

// With gates 0, 1, 2 and lap counting, entering 1 validates 0, entering 2 validates 1, and
// entering 0 again validates 2 and completes the lap. If gate 1 is skipped, it stays unvalidated
// and the return to 0 counts nothing.
void CheckpointTracker::OnGatePassed(int32_t gateIndex)
{
    Ref<GateList> list = gates;
    const int32_t n = list->Count();
    if (gateIndex == n - 1 && finishAtLastGate)
    {
        // The reset precedes the callback here, so handlers find the gates already cleared; on a
        // completed lap the callback comes first.
        ResetGates();
        if (lastGateReached)
            vantor::DelegateInvoke<void>(lastGateReached.Get());
        return;
    }
    if (gateIndex == 0)
    {
        // On the first crossing of the start the last gate has not been passed yet, so no lap is
        // counted.
        Ref<CheckpointGate> last = list->At(n - 1);
        if (!last->passed)
            return;
        last->validated = true;
        for (int32_t i = 0; i < n; ++i)
            if (!Ref<CheckpointGate>(list->At(i))->validated)
                return;
        if (lapCompleted)
            vantor::DelegateInvoke<void>(lapCompleted.Get());
        ResetGates();
        // The car is standing in the start gate, which also opens the next lap; without this,
        // entering gate 1 could not validate gate 0.
        Ref<CheckpointGate>(list->At(0))->passed = true;
        return;
    }
    Ref<CheckpointGate> gate = list->At(gateIndex);
    // Entering a gate again withdraws its validation until its successor is entered once more.
    if (gate->validated)
        gate->validated = false;
    Ref<CheckpointGate> previous = list->At(gateIndex - 1);
    if (previous->passed)
        previous->validated = true;
}

void CheckpointTracker::ResetGates()
{
    Ref<GateList> list = gates;
    const int32_t n = list->Count();
    for (int32_t i = 0; i < n; ++i)
    {
        Ref<CheckpointGate> gate = list->At(i);
        gate->passed = false;
        gate->validated = false;
    }
}

namespace
{
// These thunks adapt the methods to the class tables below: each wraps self in a Ref and forwards,
// leaving the trailing Method unused.
void CheckpointGate_ctor(CheckpointGate* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<CheckpointGate>(self).Get());
}
void CheckpointGate_OnTriggerEnter(CheckpointGate* self, ke::Collider* other, const Method*)
{
    Ref<CheckpointGate>(self)->OnTriggerEnter(other);
}
void CheckpointTracker_ctor(CheckpointTracker* self, const Method*)
{
    Ref<CheckpointTracker>(self)->Construct();
}
void CheckpointTracker_Start(CheckpointTracker* self, const Method*)
{
    Ref<CheckpointTracker>(self)->Start();
}
void CheckpointTracker_OnGatePassed(CheckpointTracker* self, int32_t gateIndex, const Method*)
{
    Ref<CheckpointTracker>(self)->OnGatePassed(gateIndex);
}
void CheckpointTracker_ResetGates(CheckpointTracker* self, const Method*)
{
    Ref<CheckpointTracker>(self)->ResetGates();
}
} // namespace

VANTOR_CLASS_BEGIN(CheckpointGate, "", "CheckpointGate", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(index, vantor::kFieldPublic)
VANTOR_FIELD(passed, vantor::kFieldPublic)
VANTOR_FIELD(validated, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &CheckpointGate_ctor)
VANTOR_METHOD("OnTriggerEnter", &CheckpointGate_OnTriggerEnter)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CheckpointTracker, "", "CheckpointTracker", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(finishAtLastGate, vantor::kFieldPublic)
VANTOR_FIELD(lapCompleted, vantor::kFieldPublic)
VANTOR_FIELD(lastGateReached, vantor::kFieldPublic)
VANTOR_FIELD(gates, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &CheckpointTracker_ctor)
VANTOR_METHOD("Start", &CheckpointTracker_Start)
VANTOR_METHOD("OnGatePassed", &CheckpointTracker_OnGatePassed)
VANTOR_METHOD("ResetGates", &CheckpointTracker_ResetGates)
VANTOR_CLASS_END()
} // namespace game

/*
 * Turns collider entries into game actions: zones count an entry once until rearmed, while goals
 * answer every entry of the car body. On waking, a group hangs its own relay on each child zone's
 * action, so an entry runs from the zone's trigger callback through the relay to the group's
 * onZonePassed. Rearming goes the other way, from the static ResetAll through one cached action to
 * the zones of the group that woke last. The small free functions at namespace scope are the entry
 * points the class tables at the end register.
 */
#include "Game/Race/TriggerZones.h"

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

vantor::Ref<TriggerGroup> TriggerGroup::instance;
vantor::Ref<vantor::Action> TriggerGroup::resetAction;

namespace
{
void TriggerGroup_OnZone(TriggerGroup* self, const Method*)
{
    Ref<TriggerGroup>(self)->OnZone();
}
void TriggerGroup_RearmAll(void*, const Method*)
{
    Ref<TriggerGroup> group = TriggerGroup::instance;
    // Before any group has woken there is nothing to rearm, so ResetAll can be called at any time.
    if (!group)
        return;
    Ref<TriggerGroup::ZoneList> zones = group->zones;
    for (int32_t i = 0; i < zones->Count(); ++i)
        Ref<TriggerZone>(zones->At(i))->Rearm();
}
} // namespace

void TriggerZone::Start()
{
    Ref<ke::Collider>(get_collider())->set_isTrigger(true);
    fired = false;
}

void TriggerZone::OnTriggerEnter(ke::Collider* other)
{
    Ref<ke::GameObject> entering = Ref<ke::Collider>(other)->GetGameObject();
    // Objects with another name leave the flag alone, so they cannot use up the zone's one firing.
    if (!vantor::StringEqualsUtf8(entering->get_name(), texts::kCarBodyName) || fired)
        return;
    // Set before the handlers run: a handler that rearms the zone keeps its effect, because
    // nothing after the call writes the flag again.
    fired = true;
    if (onEntered)
        vantor::DelegateInvoke<void>(onEntered.Get());
}

void TriggerGroup::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // Awake adds to this list without testing it, so it has to exist from construction on.
    zones = ZoneList::New();
}

void TriggerGroup::Awake()
{
    // A group that wakes later replaces this one as the target of ResetAll; the earlier group's
    // zones still relay to their own group.
    instance = this;
    Ref<ke::Transform> own = GetTransform();
    const int32_t count = own->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // Only direct children are looked at, and zones are listed in child order.
        Ref<TriggerZone> zone = Ref<ke::Transform>(own->GetChild(i))->GetComponent<TriggerZone>();
        Ref<vantor::Action> relay =
            vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&TriggerGroup_OnZone>());
        // Combining appends the relay to handlers already on the zone, where a plain assignment
        // would drop them.
        zone->onEntered =
            static_cast<vantor::Action*>(vantor::DelegateCombine(zone->onEntered.Get(), relay.Get()));
        zones->Add(zone);
    }
}

void TriggerGroup::OnZone()
{
    if (onZonePassed)
        vantor::DelegateInvoke<void>(onZonePassed.Get());
}

void TriggerGroup::ResetAll()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<TriggerGroup>());
    // The action has no target because RearmAll is static. It looks up the current group each time
    // it runs, so the cached action stays right after another group wakes.
    if (!resetAction)
        resetAction =
            vantor::DelegateNew<vantor::Action>(nullptr, vantor::MethodOf<&TriggerGroup_RearmAll>());
    vantor::DelegateInvoke<void>(resetAction.Get());
}

namespace
{
void TriggerZone_ctor(TriggerZone* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<TriggerZone>(self).Get());
}
void TriggerZone_Start(TriggerZone* self, const Method*)
{
    Ref<TriggerZone>(self)->Start();
}
void TriggerZone_OnTriggerEnter(TriggerZone* self, ke::Collider* other, const Method*)
{
    Ref<TriggerZone>(self)->OnTriggerEnter(other);
}
void TriggerZone_Rearm(TriggerZone* self, const Method*)
{
    Ref<TriggerZone>(self)->Rearm();
}
void TriggerGroup_ctor(TriggerGroup* self, const Method*)
{
    Ref<TriggerGroup>(self)->Construct();
}
void TriggerGroup_Awake(TriggerGroup* self, const Method*)
{
    Ref<TriggerGroup>(self)->Awake();
}
void TriggerGroup_ResetAll(void*, const Method*)
{
    TriggerGroup::ResetAll();
}
} // namespace

namespace
{
void EventGoal_ctor(EventGoal* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void EventGoal_Start(EventGoal* self, const Method*)
{
    Ref<EventGoal>(self)->Start();
}
void EventGoal_OnTriggerEnter(EventGoal* self, ke::Collider* other, const Method*)
{
    Ref<EventGoal>(self)->OnTriggerEnter(other);
}
} // namespace

void EventGoal::Start()
{
    Ref<ke::Collider>(get_collider())->set_isTrigger(true);
}

void EventGoal::OnTriggerEnter(ke::Collider* other)
{
    Ref<ke::GameObject> entering = Ref<ke::Collider>(other)->GetGameObject();
    // There is no fired flag here: leaving and entering again raises the goal event again, so its
    // handler must cope with repeats.
    if (!vantor::StringEqualsUtf8(entering->get_name(), texts::kCarBodyName))
        return;
    if (goalEvent)
        vantor::DelegateInvoke<void>(goalEvent.Get());
}

VANTOR_CLASS_BEGIN(EventGoal, "", "EventGoal", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(goalEvent, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &EventGoal_ctor)
VANTOR_METHOD("Start", &EventGoal_Start)
VANTOR_METHOD("OnTriggerEnter", &EventGoal_OnTriggerEnter)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TriggerZone, "", "TriggerZone", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onEntered, vantor::kFieldPublic)
VANTOR_FIELD(fired, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TriggerZone_ctor)
VANTOR_METHOD("Start", &TriggerZone_Start)
VANTOR_METHOD("OnTriggerEnter", &TriggerZone_OnTriggerEnter)
VANTOR_METHOD("Rearm", &TriggerZone_Rearm)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TriggerGroup, "", "TriggerGroup", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onZonePassed, vantor::kFieldPublic)
VANTOR_FIELD(zones, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(resetAction, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TriggerGroup_ctor)
VANTOR_METHOD("Awake", &TriggerGroup_Awake)
VANTOR_METHOD("OnZone", &TriggerGroup_OnZone)
VANTOR_STATIC_METHOD("ResetAll", &TriggerGroup_ResetAll)
VANTOR_STATIC_METHOD("RearmAll", &TriggerGroup_RearmAll)
VANTOR_CLASS_END()
} // namespace game

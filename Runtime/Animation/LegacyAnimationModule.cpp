#include "Runtime/Animation/LegacyAnimationModule.h"

#include <algorithm>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
// A circular list whose head links to itself when empty.
struct UpdateList
{
    BehaviourListNode head;
    UpdateList() { head.previous = head.next = &head; }
    ~UpdateList() { Clear(); }
    UpdateList(const UpdateList&) = delete;
    UpdateList& operator=(const UpdateList&) = delete;

    bool Empty() const { return head.next == &head; }
    void Append(BehaviourListNode& node)
    {
        node.RemoveFromList();
        node.previous = head.previous;
        node.next = &head;
        head.previous->next = &node;
        head.previous = &node;
    }
    void Clear()
    {
        while (!Empty())
            head.next->RemoveFromList();
    }
    // Moves every node of the other list to this one, in order.
    void TakeAll(UpdateList& other)
    {
        while (!other.Empty())
            Append(*other.head.next);
    }
};

struct ModuleState
{
    UpdateList frame;
    UpdateList fixedStep;
    AnimationStateNetworkProvider provider;
};
ModuleState* s_Module = nullptr;
} // namespace

void InitializeLegacyAnimationModule()
{
    if (s_Module != nullptr)
        return;
    s_Module = new ModuleState();
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    callbacks.slots[kLegacyAnimationUpdate] = &UpdateLegacyAnimations;
    callbacks.slots[kAnimationUpdate] = &UpdateLegacyAnimations;
    SetIAnimationStateNetworkProvider(&s_Module->provider);
}

void CleanupLegacyAnimationModule()
{
    if (s_Module == nullptr)
        return;
    if (GetIAnimationStateNetworkProvider() == &s_Module->provider)
        SetIAnimationStateNetworkProvider(nullptr);
    delete s_Module;
    s_Module = nullptr;
}

bool IsLegacyAnimationModuleInitialized()
{
    return s_Module != nullptr;
}

void LinkToLegacyAnimationList(BehaviourListNode& link, bool fixedStep)
{
    if (s_Module == nullptr)
        return;
    (fixedStep ? s_Module->fixedStep : s_Module->frame).Append(link);
}

void UpdateLegacyAnimations()
{
    if (s_Module == nullptr)
        return;
    TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    UpdateList& list =
        time != nullptr && time->IsUsingFixedTimeStep() ? s_Module->fixedStep : s_Module->frame;
    // The local head keeps the components not visited yet; each goes back to the module's list before it
    // runs, so one that unlinks itself (or another) during the pass simply drops out of the walk.
    UpdateList pending;
    pending.TakeAll(list);
    while (!pending.Empty())
    {
        BehaviourListNode& node = *pending.head.next;
        list.Append(node);
        static_cast<Animation*>(node.behaviour)->UpdateAnimation(now);
    }
}

int AnimationStateNetworkProvider::GetStateCount(Animation& animation)
{
    return animation.GetStateCount();
}

void AnimationStateNetworkProvider::GetStates(Animation& animation, AnimationStateForNetwork* states,
                                              int count)
{
    // Peers pass their own count: the records stop at the states there are.
    const int n = std::min(count, animation.GetStateCount());
    for (int i = 0; i < n; ++i)
    {
        const AnimationState& state = *animation.GetStateAtIndex(i);
        states[i] = AnimationStateForNetwork{state.GetEnabled(), state.GetWeight(), float(state.GetTime())};
    }
}

void AnimationStateNetworkProvider::SetStates(Animation& animation, const AnimationStateForNetwork* states,
                                              int count)
{
    const int n = std::min(count, animation.GetStateCount());
    for (int i = 0; i < n; ++i)
    {
        AnimationState& state = *animation.GetStateAtIndex(i);
        state.SetEnabled(states[i].enabled);
        state.SetWeightAsIs(states[i].weight);
        state.SetTime(states[i].time);
    }
}

#pragma once

// The driver of every legacy Animation: two update lists (the frame list and the fixed-step list), the
// player-loop hook that walks one of them, and the network provider through which network views read
// and write the states of an Animation. Main thread only.

#include "Runtime/Foundation/Behaviour/BehaviourManager.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"

class Animation;

// Creates the lists, fills the player-loop slots and registers the network provider; idempotent.
void InitializeLegacyAnimationModule();
// Empties the lists and unregisters the provider.
void CleanupLegacyAnimationModule();
bool IsLegacyAnimationModuleInitialized();

// Appends the component's link to the fixed-step or the frame list (the module must be initialised).
void LinkToLegacyAnimationList(BehaviourListNode& link, bool fixedStep);

// The player-loop hook: the fixed-step list inside a fixed step, else the frame list; each component is
// moved to the end of its list and updated with the time manager's current time. Components that leave
// the list during the walk are not visited.
void UpdateLegacyAnimations();

class AnimationStateNetworkProvider : public IAnimationStateNetworkProvider
{
public:
    int GetStateCount(Animation& animation) override;
    void GetStates(Animation& animation, AnimationStateForNetwork* states, int count) override;
    void SetStates(Animation& animation, const AnimationStateForNetwork* states, int count) override;
};

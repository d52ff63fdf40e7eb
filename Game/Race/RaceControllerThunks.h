#pragma once

// The entry points of the race controller's class record: each forwards the engine's message, a callback
// or a delegate's invocation to the member of the same name. The setup, start and finish files make their
// delegates from these, and RaceController.cpp registers every one, so a delegate finds its method record.

#include <cstdint>

#include "Game/Race/RaceController.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorDelegate.h"

namespace game::racecontrollerthunks
{
template <void (RaceController::*M)()> void Call(RaceController* self, const vantor::Method*)
{
    (vantor::Ref<RaceController>(self).operator->()->*M)();
}
template <void (RaceController::*M)(int32_t)>
void CallInt(RaceController* self, int32_t value, const vantor::Method*)
{
    (vantor::Ref<RaceController>(self).operator->()->*M)(value);
}
template <void (RaceController::*M)(int32_t, int32_t)>
void CallIntInt(RaceController* self, int32_t a, int32_t b, const vantor::Method*)
{
    (vantor::Ref<RaceController>(self).operator->()->*M)(a, b);
}

// A parameterless delegate of the controller's member.
template <void (RaceController::*M)()> vantor::Action* ActionOf(RaceController* self)
{
    return vantor::DelegateNew<vantor::Action>(self, vantor::MethodOf<&Call<M>>());
}
// The chain with the member's handler added, or with its (last) matching handler removed.
template <void (RaceController::*M)()> vantor::Action* Added(vantor::Action* chain, RaceController* self)
{
    vantor::Ref<vantor::Action> handler = ActionOf<M>(self);
    return static_cast<vantor::Action*>(vantor::DelegateCombine(chain, handler.Get()));
}
template <void (RaceController::*M)()> vantor::Action* Removed(vantor::Action* chain, RaceController* self)
{
    vantor::Ref<vantor::Action> handler = ActionOf<M>(self);
    return static_cast<vantor::Action*>(vantor::DelegateRemove(chain, handler.Get()));
}
// SaveAndLeave as a parameterless delegate: the record the class registered under that name.
inline vantor::Action* SaveAndLeaveAction(RaceController* self)
{
    const vantor::Method* method =
        vantor::FindMethod(vantor::ClassOf<RaceController>(), "SaveAndLeave", 0, vantor::kSearchInstanceOnly);
    return vantor::DelegateNew<vantor::Action>(self, method);
}
} // namespace game::racecontrollerthunks

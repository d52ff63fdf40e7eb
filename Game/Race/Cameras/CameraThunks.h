#pragma once

// The entry points that the class records of the race cameras share: each forwards the engine's message
// (or the constructor) to the member of the same name. One instantiation per class.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/VantorRef.h"

namespace game::camerathunks
{
template <class T> void Construct(T* self, const vantor::Method*)
{
    vantor::Ref<T>(self)->Construct();
}
// A class whose constructor only runs the base constructor.
template <class T> void BaseConstruct(T* self, const vantor::Method*)
{
    kavraengine::ScriptBehaviour::Construct(self);
}
template <class T> void Awake(T* self, const vantor::Method*)
{
    vantor::Ref<T>(self)->Awake();
}
template <class T> void Start(T* self, const vantor::Method*)
{
    vantor::Ref<T>(self)->Start();
}
template <class T> void Update(T* self, const vantor::Method*)
{
    vantor::Ref<T>(self)->Update();
}
template <class T> void LateUpdate(T* self, const vantor::Method*)
{
    vantor::Ref<T>(self)->LateUpdate();
}
} // namespace game::camerathunks

/*
 * Forwards a script component's delayed invokes, coroutine control and GUI-layout switch to the
 * engine. Each method fetches the matching internal call through its icall getter and calls it at
 * once, with this object first and its own arguments after it. No state is kept here, so queued
 * invokes and running coroutines are the engine's to track.
 */
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
using vantor::ManagedString;

void ScriptBehaviour::Construct(ScriptBehaviour* self, const vantor::Method*)
{
    icall::Get_ScriptBehaviour_ctor()(self);
}

void ScriptBehaviour::Invoke(ManagedString* methodName, float time)
{
    icall::Get_ScriptBehaviour_Invoke()(this, methodName, time);
}

void ScriptBehaviour::CancelInvoke(ManagedString* methodName)
{
    icall::Get_ScriptBehaviour_CancelInvoke()(this, methodName);
}

Coroutine* ScriptBehaviour::StartCoroutine_Auto(vantor::Object* routine)
{
    // The cast is unchecked: the internal call has to answer a Coroutine or null, as the class is
    // not tested here.
    return static_cast<Coroutine*>(icall::Get_ScriptBehaviour_StartCoroutine_Auto()(this, routine));
}

Coroutine* ScriptBehaviour::StartCoroutine(ManagedString* methodName, vantor::Object* value)
{
    return static_cast<Coroutine*>(icall::Get_ScriptBehaviour_StartCoroutine()(this, methodName, value));
}

void ScriptBehaviour::StopCoroutine(ManagedString* methodName)
{
    icall::Get_ScriptBehaviour_StopCoroutine()(this, methodName);
}

void ScriptBehaviour::StopCoroutineViaEnumerator_Auto(vantor::Object* routine)
{
    icall::Get_ScriptBehaviour_StopCoroutineViaEnumerator_Auto()(this, routine);
}

void ScriptBehaviour::StopCoroutine_Auto(Coroutine* routine)
{
    icall::Get_ScriptBehaviour_StopCoroutine_Auto()(this, routine);
}

void ScriptBehaviour::StopAllCoroutines()
{
    icall::Get_ScriptBehaviour_StopAllCoroutines()(this);
}

void ScriptBehaviour::set_useGUILayout(bool value)
{
    icall::Get_ScriptBehaviour_set_useGUILayout()(this, icall::BoolArg(value));
}

// Only the constructor is listed in the class description; the other methods are plain C++
// members.
VANTOR_CLASS_BEGIN(ScriptBehaviour, "KavraEngine", "ScriptBehaviour", Behaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &ScriptBehaviour::Construct)
VANTOR_CLASS_END()
} // namespace kavraengine

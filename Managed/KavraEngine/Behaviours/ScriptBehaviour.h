#pragma once

// KavraEngine.ScriptBehaviour: the base of a game's script components. Coroutines, delayed invokes and
// the GUI-layout switch reach the engine through internal calls; a game script's constructor runs Construct
// first.

#include "Managed/KavraEngine/Behaviours/Attributes.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/Objects/ScriptableObject.h"

namespace kavraengine
{
struct ScriptBehaviour : Behaviour
{
    VANTOR_DECLARE_CLASS(ScriptBehaviour);

    // The managed constructor; the engine does nothing for it.
    static void Construct(ScriptBehaviour* self, const vantor::Method* method = nullptr);

    // Calls the parameterless method of that name after `time` seconds (0: at the next pass of the
    // delayed-call queue). There is no repeating form.
    void Invoke(vantor::ManagedString* methodName, float time);
    // Drops every queued Invoke of this behaviour with that name.
    void CancelInvoke(vantor::ManagedString* methodName);

    // The enumerator's first step runs at once; null when the game object is inactive, the enumerator
    // cannot be stepped, or it finished in that step.
    Coroutine* StartCoroutine_Auto(vantor::Object* routine);
    Coroutine* StartCoroutine(vantor::Object* routine) { return StartCoroutine_Auto(routine); }
    // The script's method of that name, with the value as its one argument (none when the value is null).
    Coroutine* StartCoroutine(vantor::ManagedString* methodName, vantor::Object* value);
    Coroutine* StartCoroutine(vantor::ManagedString* methodName)
    {
        return StartCoroutine(methodName, nullptr);
    }

    // The first running coroutine started under that name.
    void StopCoroutine(vantor::ManagedString* methodName);
    void StopCoroutineViaEnumerator_Auto(vantor::Object* routine);
    void StopCoroutine(vantor::Object* routine) { StopCoroutineViaEnumerator_Auto(routine); }
    void StopCoroutine_Auto(Coroutine* routine);
    void StopCoroutine(Coroutine* routine) { StopCoroutine_Auto(routine); }
    void StopAllCoroutines();

    // Off: the immediate-mode GUI calls this behaviour's GUI method without the layout pass.
    void set_useGUILayout(bool value);
};
} // namespace kavraengine

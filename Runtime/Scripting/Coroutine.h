#pragma once

// Coroutines: the native record of each running script coroutine, started for a script behaviour from an
// enumerator, stepped (MoveNext, get_Current) and resumed by the delayed-call manager, a web request, an
// asynchronous operation or another coroutine. Reference counted: the start, every pending continuation
// and a running step each hold one. Main thread only.

#include <cstdint>

#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AsyncOperation;
class Object;

struct Coroutine
{
    // Links in the behaviour's coroutine list; null when unlinked.
    ScriptBehaviour::CoroutineLink link;
    ScriptingObjectPtr enumerator;
    uint64_t enumeratorHandle;
    // Its name is what stopping by name compares; the method's flag byte travels with it.
    ScriptingMethod startMethod;
    ScriptingMethod moveNext;
    ScriptingMethod getCurrent;
    ScriptBehaviour* behaviour;
    int32_t refCount;
    int32_t isReferencedByHandle;
    uint8_t finished;
    Coroutine* waiter;
    Coroutine* waitingFor;
    AsyncOperation* asyncOperation;

    bool IsInList() const { return link.next != nullptr; }

    static void Step(Coroutine* coroutine);
    static void ProcessYield(Coroutine* coroutine);
    // The delayed-call, web-request and operation continuation: object is whom it was queued for.
    static void Continue(Object* object, void* coroutine);
    static void Release(void* coroutine);
};

Coroutine* CreateCoroutine(ScriptBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethod method);
ScriptingObjectPtr MakeCoroutineHandle(Coroutine* coroutine);
ScriptingObjectPtr StartCoroutineWithEnumerator(ScriptBehaviour& behaviour, ScriptingObjectPtr enumerator);
ScriptingObjectPtr StartCoroutineByName(ScriptBehaviour& behaviour, const char* name,
                                        ScriptingObjectPtr value);

void StopCoroutineByName(ScriptBehaviour& behaviour, const char* name);
void StopCoroutineByEnumerator(ScriptBehaviour& behaviour, ScriptingObjectPtr enumerator);
void StopCoroutineByHandle(ScriptBehaviour& behaviour, Coroutine* coroutine);
void StopAllCoroutines(ScriptBehaviour& behaviour);
// The managed handle's finaliser (runs at the frame's finaliser point on the main thread).
void ReleaseCoroutineHandle(Coroutine* coroutine);

// Installs the behaviour services' coroutine entries (start and stop-all) into `services`.
void FillCoroutineServices(struct ScriptBehaviourServices& services);

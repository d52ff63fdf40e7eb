/*
 * Runs script coroutines: each MoveNext call on the managed enumerator is one step, and the
 * yielded value decides what triggers the next. CreateCoroutine builds the record, links it into
 * the behaviour's list and steps it at once. Step hands a yielded value to ProcessYield, which
 * registers a delayed call, another coroutine, a web request or an async operation as the source
 * of the next step. A reference count keeps the record alive: pending waits and running steps hold
 * references, and at zero the coroutine is finished. The functions that stop coroutines cancel
 * queued calls before they touch the record.
 */
#include "Runtime/Scripting/Coroutine.h"

#include <cstddef>
#include <cstring>

#include "Platform/Vantor/VantorTypes.h"

#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Player/Async/AsyncOperation.h"
#include "Runtime/Player/Web/WWW.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
// Steps back from the embedded link to the record around it. The list head belongs to the
// behaviour and has no record, so callers compare with the head first.
Coroutine* FromLink(ScriptBehaviour::CoroutineLink* link)
{
    return reinterpret_cast<Coroutine*>(reinterpret_cast<char*>(link) - offsetof(Coroutine, link));
}

// Runs twice for a stopped coroutine, in StopCoroutine and again in the last Release. Without the
// early return the second call would dereference the links nulled by the first.
void Unlink(Coroutine* coroutine)
{
    if (!coroutine->IsInList())
        return;
    coroutine->link.previous->next = coroutine->link.next;
    coroutine->link.next->previous = coroutine->link.previous;
    coroutine->link.previous = coroutine->link.next = nullptr;
}

void Append(ScriptBehaviour& behaviour, Coroutine* coroutine)
{
    // The list is circular with the head as sentinel. When it is empty, head.previous is the head
    // itself, so the same four assignments work without a special case.
    ScriptBehaviour::CoroutineLink& head = behaviour.GetCoroutineList();
    coroutine->link.previous = head.previous;
    coroutine->link.next = &head;
    head.previous->next = &coroutine->link;
    head.previous = &coroutine->link;
}

bool IsActiveInHierarchy(const ScriptBehaviour& behaviour)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

int InstanceIDOf(const Coroutine* coroutine)
{
    return coroutine->behaviour != nullptr ? coroutine->behaviour->GetInstanceID() : 0;
}

// The queued call owns a reference while it is pending, and the Release passed as clean-up gives
// it back. The coroutine must still have its behaviour.
void QueueContinuation(Coroutine* coroutine, int modeMask, float delay)
{
    ++coroutine->refCount;
    CallDelayed(&Coroutine::Continue, coroutine->behaviour->GetInstanceID(), coroutine, &Coroutine::Release,
                modeMask, delay, 0.0f);
}

// The web request calls back with the target it was given (the behaviour).
void ContinueFromWebRequest(void* target, void* coroutine)
{
    Coroutine::Continue(static_cast<Object*>(target), coroutine);
}

ScriptingInvocation EnumeratorCall(Coroutine* coroutine, ScriptingMethod method)
{
    ScriptingInvocation invocation(method);
    invocation.object = coroutine->enumerator;
    invocation.objectInstanceIDContextForException = InstanceIDOf(coroutine);
    invocation.logException = true;
    return invocation;
}

// The enumerator class's implementation of an interface method; the null method when the class gives none
// (resolution then answers the abstract interface method itself, which has no code to run).
ScriptingMethod ResolveForEnumerator(ScriptingObjectPtr enumerator, ScriptingMethod interfaceMethod)
{
    ScriptingMethod resolved = ScriptingObjectResolveVirtualMethod(enumerator, interfaceMethod);
    if (enumerator == nullptr || resolved.method == interfaceMethod.method)
        return kNullScriptingMethod;
    return resolved;
}

void FreeRecord(Coroutine* coroutine)
{
    delete coroutine;
}

// Unlinks from the behaviour and lets go of what it waits for; a queued continuation is cancelled by the
// caller first, and its clean-up releases the continuation's reference.
void StopCoroutine(Coroutine* coroutine)
{
    Unlink(coroutine);
    coroutine->behaviour = nullptr;
    // The wait holds a reference to this coroutine, not to the one waited for. Both ends of the
    // link are cleared first, as Release may free the record.
    if (coroutine->waitingFor != nullptr)
    {
        coroutine->waitingFor->waiter = nullptr;
        coroutine->waitingFor = nullptr;
        Coroutine::Release(coroutine);
    }
    else if (coroutine->asyncOperation != nullptr)
    {
        Coroutine::Release(coroutine);
    }
}

// Receives the coroutine that QueueContinuation stored as user data, and the wanted name.
// Coroutines started from an enumerator have a null startMethod and never match.
int MatchCoroutineName(void* userData, void* name)
{
    const Coroutine* coroutine = static_cast<const Coroutine*>(userData);
    const char* startName = ScriptingMethodGetName(coroutine->startMethod);
    return !coroutine->startMethod.IsNull() && std::strcmp(startName, static_cast<const char*>(name)) == 0;
}

int MatchCoroutineEnumerator(void* userData, void* enumerator)
{
    return static_cast<const Coroutine*>(userData)->enumerator == enumerator;
}

int MatchCoroutine(void* userData, void* coroutine)
{
    return userData == coroutine;
}

void* StartFromService(ScriptBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethod method)
{
    return CreateCoroutine(behaviour, enumerator, method);
}
} // namespace

// For a first step that yields null, CreateCoroutine sets refCount to 1, the increment makes it 2,
// count reads 2, Release brings it back to 1, and ProcessYield queues a continuation, making 2
// again. When MoveNext returns false, the coroutine waiting for this one is stepped on the spot,
// so a chain of waits unwinds recursively.
void Coroutine::Step(Coroutine* coroutine)
{
    ++coroutine->refCount;
    ScriptingInvocation moveNext = EnumeratorCall(coroutine, coroutine->moveNext);
    const bool moved = moveNext.InvokeForBoolean();
    const bool raised = moveNext.lastException != nullptr;
    // Read before Release, because at 1 that call tears the coroutine down and may free the
    // record, which must not be touched afterwards.
    const int32_t count = coroutine->refCount;
    Release(coroutine);
    // Everybody else let go during MoveNext (the coroutine was stopped meanwhile), or it raised.
    if (count == 1 || raised)
        return;
    if (moved)
    {
        if (coroutine->behaviour != nullptr)
            ProcessYield(coroutine);
        return;
    }
    if (Coroutine* waiter = coroutine->waiter)
    {
        // The link is cleared before the waiter runs, since its step may start a new wait and fill
        // waitingFor again. The later Release returns the old wait's reference.
        waiter->waitingFor = nullptr;
        coroutine->waiter = nullptr;
        if (waiter->behaviour != nullptr)
            Step(waiter);
        Release(waiter);
    }
}

// Reads Current and arranges what resumes the coroutine. Each wait registered here holds its own
// reference. A path that registers none, such as a raised exception, leaves the coroutine to end
// when the references already held are gone.
void Coroutine::ProcessYield(Coroutine* coroutine)
{
    ScriptingInvocation getCurrent = EnumeratorCall(coroutine, coroutine->getCurrent);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr current = getCurrent.Invoke(&exception);
    if (exception != nullptr)
        return;
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    ScriptingClassPtr klass = ScriptingObjectGetClass(current);
    // Optional classes such as WWW can be null in the table, and their branch must then not match.
    auto is = [klass](ScriptingClassPtr other)
    { return other != nullptr && ScriptingClassIsSubclassOf(klass, other); };

    if (current == nullptr)
    {
        QueueContinuation(coroutine, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f);
    }
    else if (is(classes.waitForSeconds))
    {
        // The first field, right after the object header, holds the seconds.
        float seconds = 0.0f;
        // An instance too small to hold the float leaves seconds at 0 instead of being read past
        // its end. A stored 2.5 becomes a delay of 2.5.
        if (ScriptingClassGetInstanceSize(klass) >= sizeof(vantor::ManagedObjectHeader) + sizeof(float))
            std::memcpy(&seconds,
                        reinterpret_cast<const char*>(current) + sizeof(vantor::ManagedObjectHeader),
                        sizeof(seconds));
        QueueContinuation(coroutine, kRunDynamicFrameRate | kWaitForNextFrame, seconds);
    }
    else if (is(classes.waitForFixedUpdate))
    {
        QueueContinuation(coroutine, kRunFixedFrameRate, 0.0f);
    }
    else if (is(classes.waitForEndOfFrame))
    {
        QueueContinuation(coroutine, kEndOfFrame, -1.0f);
    }
    else if (is(classes.coroutine))
    {
        Coroutine* target = static_cast<Coroutine*>(ScriptingObjectGetTrackedRecord(current));
        if (target == nullptr)
            return;
        // A finished coroutine will not step a waiter any more, so this one goes on at once,
        // within the same call.
        if (target->finished)
        {
            Continue(coroutine->behaviour, coroutine);
        }
        else if (target->waiter != nullptr)
        {
            LogEngineMessage("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                             "coroutine can wait for another coroutine!",
                             0, "", __LINE__, kLogMessage, coroutine->behaviour->GetInstanceID());
        }
        else
        {
            // Owned by target->waiter. It is given back when the target finishes or is torn down,
            // or when the waiting coroutine is stopped.
            ++coroutine->refCount;
            target->waiter = coroutine;
            coroutine->waitingFor = target;
        }
    }
    else if (is(classes.www))
    {
        WWW* request = static_cast<WWW*>(ScriptingObjectGetTrackedRecord(current));
        if (request == nullptr)
            return;
        ++coroutine->refCount;
        request->CallWhenDone(&ContinueFromWebRequest, coroutine->behaviour,
                              coroutine->behaviour->GetInstanceID(), coroutine, &Coroutine::Release);
    }
    else if (is(classes.asyncOperation))
    {
        AsyncOperation* operation = static_cast<AsyncOperation*>(ScriptingObjectGetTrackedRecord(current));
        if (operation == nullptr)
            return;
        if (operation->IsDone())
        {
            QueueContinuation(coroutine, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f);
        }
        else if (operation->HasCoroutineCallback())
        {
            LogEngineMessage(
                "This asynchronous operation is already being yielded from another coroutine. An "
                "asynchronous operation can only be yielded once.",
                0, "", __LINE__, kLogError, coroutine->behaviour->GetInstanceID());
            QueueContinuation(coroutine, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f);
        }
        else
        {
            ++coroutine->refCount;
            operation->SetCoroutineCallback(&Coroutine::Continue, coroutine->behaviour, coroutine,
                                            &Coroutine::Release);
            coroutine->asyncOperation = operation;
            // Keeps the raw pointer just stored valid; the coroutine's final Release drops this
            // reference through that pointer.
            operation->Retain();
        }
    }
    else
    {
        QueueContinuation(coroutine, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f);
    }
}

void Coroutine::Continue(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // Also catches a coroutine stopped while its callback was pending, because StopCoroutine sets
    // behaviour to null.
    if (object == nullptr || object != coroutine->behaviour)
    {
        LogEngineMessage("Coroutine continue failure", 0, "", __LINE__, kLogError, 0);
        return;
    }
    Step(coroutine);
}

// Drops one reference; going from 2 to 1 does nothing else. At 0 it marks the coroutine finished,
// cuts its links to other coroutines, the behaviour's list and the async operation, and frees the
// handle that kept the enumerator alive.
void Coroutine::Release(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (--coroutine->refCount >= 1)
        return;
    coroutine->finished = 1;
    // A waiter still linked here was not resumed by Step, for instance because MoveNext raised. It
    // loses its wait reference and ends too unless something else holds it.
    if (Coroutine* waiter = coroutine->waiter)
    {
        coroutine->waiter = nullptr;
        waiter->waitingFor = nullptr;
        Release(waiter);
    }
    if (coroutine->waitingFor != nullptr)
    {
        coroutine->waitingFor->waiter = nullptr;
        coroutine->waitingFor = nullptr;
    }
    Unlink(coroutine);
    if (AsyncOperation* operation = coroutine->asyncOperation)
    {
        coroutine->asyncOperation = nullptr;
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    ScriptingGCHandleFree(coroutine->enumeratorHandle);
    coroutine->enumeratorHandle = 0;
    coroutine->enumerator = nullptr;
    // While a managed handle points at the record, freeing is left to ReleaseCoroutineHandle, and
    // finished stays readable through the handle.
    if (!coroutine->isReferencedByHandle)
        FreeRecord(coroutine);
}

// Null means either that the enumerator could not be run or that the coroutine already ended
// during its first step, so it is not by itself an error. A returned pointer is kept alive by a
// pending wait; the caller has no reference to give back.
Coroutine* CreateCoroutine(ScriptBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethod method)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    ScriptingMethod moveNext = ResolveForEnumerator(enumerator, classes.iEnumerator_MoveNext);
    ScriptingMethod getCurrent = ResolveForEnumerator(enumerator, classes.iEnumerator_get_Current);
    if (moveNext.IsNull() || getCurrent.IsNull())
    {
        if (!method.IsNull())
            LogEngineMessageFormat(kLogMessage, behaviour.GetInstanceID(), __LINE__,
                                   "Coroutine '%s' couldn't be started!", ScriptingMethodGetName(method));
        else
            LogEngineMessage("Coroutine couldn't be started!", 0, "", __LINE__, kLogMessage,
                             behaviour.GetInstanceID());
        return nullptr;
    }

    // The coroutine record lives outside the collector's view: only the handle keeps the enumerator.
    const uint64_t enumeratorHandle = ScriptingGCHandleNew(enumerator);
    if (enumeratorHandle == 0)
    {
        LogEngineMessage("Coroutine couldn't be started!", 0, "", __LINE__, kLogMessage, behaviour.GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = new Coroutine{};
    coroutine->enumerator = enumerator;
    coroutine->enumeratorHandle = enumeratorHandle;
    coroutine->startMethod = method;
    coroutine->moveNext = moveNext;
    coroutine->getCurrent = getCurrent;
    coroutine->behaviour = &behaviour;
    coroutine->refCount = 1;
    Append(behaviour, coroutine);

    Coroutine::Step(coroutine);
    // 1 means only the local reference is left, so the Release below ends the coroutine. 2 means
    // one pending wait keeps it alive afterwards.
    const int32_t count = coroutine->refCount;
    Coroutine::Release(coroutine);
    return count < 2 ? nullptr : coroutine;
}

// Wraps the coroutine in a managed object. If that fails, the result is null but the coroutine
// keeps running, and with isReferencedByHandle still 0 the last Release frees the record.
ScriptingObjectPtr MakeCoroutineHandle(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    ScriptingObjectPtr handle = ScriptingObjectNew(GetCommonScriptingClasses().coroutine);
    if (handle == nullptr || !ScriptingObjectSetTrackedRecord(handle, coroutine))
        return nullptr;
    coroutine->isReferencedByHandle = 1;
    return handle;
}

ScriptingObjectPtr StartCoroutineWithEnumerator(ScriptBehaviour& behaviour, ScriptingObjectPtr enumerator)
{
    if (!IsActiveInHierarchy(behaviour))
    {
        LogEngineMessageFormat(kLogError, behaviour.GetInstanceID(), __LINE__,
                               "Coroutine couldn't be started because the the game object '%s' is inactive!",
                               behaviour.GetName());
        return nullptr;
    }
    return MakeCoroutineHandle(CreateCoroutine(behaviour, enumerator, kNullScriptingMethod));
}

ScriptingObjectPtr StartCoroutineByName(ScriptBehaviour& behaviour, const char* name,
                                        ScriptingObjectPtr value)
{
    if (!IsActiveInHierarchy(behaviour))
    {
        LogEngineMessageFormat(
            kLogError, behaviour.GetInstanceID(), __LINE__,
            "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name,
            behaviour.GetName());
        return nullptr;
    }
    ScriptingMethod method = kNullScriptingMethod;
    if (behaviour.GetInstance() != nullptr)
        method = ScriptingFindMethod(behaviour.GetClass(), name, -1, kMethodSearchInstanceOnly);
    if (method.IsNull())
    {
        LogEngineMessageFormat(kLogError, behaviour.GetInstanceID(), __LINE__,
                               "Coroutine '%s' couldn't be started!", name);
        return nullptr;
    }
    void* coroutine = nullptr;
    behaviour.CallMethodOrStartCoroutine(method, value, &coroutine);
    return MakeCoroutineHandle(static_cast<Coroutine*>(coroutine));
}

// Cancelling comes first, because the clean-up of a queued call can be the last Release, which
// unlinks the record. The walk then finds a match that is still listed, such as one waiting for
// another coroutine.
void StopCoroutineByName(ScriptBehaviour& behaviour, const char* name)
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(behaviour.GetInstanceID(), &Coroutine::Continue, &MatchCoroutineName,
                                 const_cast<char*>(name));
    ScriptBehaviour::CoroutineLink& head = behaviour.GetCoroutineList();
    for (ScriptBehaviour::CoroutineLink* link = head.next; link != &head; link = link->next)
    {
        Coroutine* coroutine = FromLink(link);
        if (!coroutine->startMethod.IsNull() &&
            std::strcmp(ScriptingMethodGetName(coroutine->startMethod), name) == 0)
        {
            StopCoroutine(coroutine);
            // StopCoroutine may have freed the record that contains link, so the walk can't go on
            // to link->next.
            return;
        }
    }
}

void StopCoroutineByEnumerator(ScriptBehaviour& behaviour, ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(behaviour.GetInstanceID(), &Coroutine::Continue, &MatchCoroutineEnumerator,
                                 enumerator);
    ScriptBehaviour::CoroutineLink& head = behaviour.GetCoroutineList();
    for (ScriptBehaviour::CoroutineLink* link = head.next; link != &head; link = link->next)
    {
        Coroutine* coroutine = FromLink(link);
        if (coroutine->enumerator == enumerator)
        {
            StopCoroutine(coroutine);
            return;
        }
    }
}

// Expects a coroutine that has a managed handle: cancelling may drop the last reference, and the
// handle alone then keeps the record for the test of finished.
void StopCoroutineByHandle(ScriptBehaviour& behaviour, Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(behaviour.GetInstanceID(), &Coroutine::Continue, &MatchCoroutine, coroutine);
    // A finished record is kept only for its handle: nothing is left to stop.
    if (!coroutine->finished)
        StopCoroutine(coroutine);
}

void StopAllCoroutines(ScriptBehaviour& behaviour)
{
    ScriptBehaviour::CoroutineLink& head = behaviour.GetCoroutineList();
    if (head.next == &head)
        return;
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(behaviour.GetInstanceID(), &Coroutine::Continue, nullptr, nullptr);
    CancelWWWWaitsOf(behaviour.GetInstanceID());
    // StopCoroutine unlinks first, so each pass shortens the list. Starting from the head again
    // avoids links in records that may be gone.
    while (head.next != &head)
        StopCoroutine(FromLink(head.next));
}

// Ends the managed handle's claim. With references left, only the flag is cleared and the last
// Release frees the record; with none left, Release has already torn it down and it is freed here.
void ReleaseCoroutineHandle(Coroutine* coroutine)
{
    if (!coroutine->isReferencedByHandle)
        return;
    if (coroutine->refCount != 0)
    {
        coroutine->isReferencedByHandle = 0;
        return;
    }
    // Release unlinks before it leaves a record to its handle, so this is a fallback: freeing a
    // linked record would leave its neighbours pointing at freed memory.
    if (coroutine->IsInList())
    {
        LogEngineMessage("coroutine->IsInList()", 0, "", __LINE__, kLogError, 0);
        Unlink(coroutine);
    }
    FreeRecord(coroutine);
}

void FillCoroutineServices(ScriptBehaviourServices& services)
{
    services.startCoroutine = &StartFromService;
    services.stopAllCoroutines = &StopAllCoroutines;
}

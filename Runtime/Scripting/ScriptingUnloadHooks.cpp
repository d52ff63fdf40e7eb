/*
 * Gives the collector of unused assets its view of the script world through one table of
 * functions. A liveness walk runs in a fixed order: begin, walk from statics or roots, end. The
 * runtime reports the objects it finds in batches, which ReportBatch passes on to the collector's
 * function. The remaining entries answer questions about single wrappers and behaviours.
 */
#include "Runtime/Scripting/ScriptingUnloadHooks.h"

#include <cstddef>

#include "Runtime/Player/Unload/UnloadUnusedAssets.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// One walk: the runtime's state and the collector's report.
struct LivenessWalk
{
    ScriptingLivenessState* state;
    UnloadScriptingHooks::ReportFunction report;
    void* userData;
};

void ReportBatch(ScriptingObjectPtr* objects, int count, void* userData)
{
    LivenessWalk& walk = *static_cast<LivenessWalk*>(userData);
    walk.report(reinterpret_cast<ScriptingObject* const*>(objects), count, walk.userData);
}

void* BeginLivenessWalk(int capacity, UnloadScriptingHooks::ReportFunction report, void* userData)
{
    // Without a class for engine objects no walk starts and null is returned. The other walk
    // functions do not test for null, so the caller must.
    ScriptingClassPtr engineObjectClass = GetClassIDScriptingClass(ClassID::Object);
    if (engineObjectClass == nullptr)
        return nullptr;
    LivenessWalk* walk = KAVRA_NEW(LivenessWalk, kMemGarbageCollector)();
    walk->report = report;
    walk->userData = userData;
    // Nothing else runs managed code during the walk: no world to stop.
    walk->state = ScriptingLivenessBegin(engineObjectClass, capacity, &ReportBatch, walk, nullptr, nullptr);
    return walk;
}

void WalkFromStatics(void* walk)
{
    ScriptingLivenessFromStatics(static_cast<LivenessWalk*>(walk)->state);
}

void WalkFromRoot(void* walk, ScriptingObject* root)
{
    ScriptingLivenessFromRoot(static_cast<LivenessWalk*>(walk)->state, ToVantor(root));
}

void EndLivenessWalk(void* walk)
{
    LivenessWalk* ended = static_cast<LivenessWalk*>(walk);
    // The runtime's state ends first: it was given the record's address, so the record must
    // outlive it.
    ScriptingLivenessEnd(ended->state);
    KAVRA_DELETE(ended, kMemGarbageCollector);
}

int WrapperInstanceID(ScriptingObject* wrapper)
{
    return wrapper != nullptr ? ScriptingObjectGetInstanceID(ToVantor(wrapper)) : 0;
}

// The cast is unchecked, so the caller must pass a script behaviour; the same holds for the other
// functions that take a behaviour.
int ScriptAssetInstanceID(Object& behaviour)
{
    return static_cast<ScriptBehaviour&>(behaviour).GetScriptInstanceID();
}

ScriptingObject* BehaviourInstance(Object& behaviour)
{
    return ToScripting(static_cast<ScriptBehaviour&>(behaviour).GetInstance());
}

void ForEachCoroutineEnumerator(Object& behaviour, void (*visit)(ScriptingObject* enumerator, void* userData),
                                void* userData)
{
    ScriptBehaviour::CoroutineLink& head = static_cast<ScriptBehaviour&>(behaviour).GetCoroutineList();
    // The list is a ring with the head as its end mark; an empty one has head.next == &head. The
    // next link is read after the visit, so a visitor must not remove the coroutine.
    for (ScriptBehaviour::CoroutineLink* link = head.next; link != &head; link = link->next)
    {
        const Coroutine* coroutine =
            reinterpret_cast<const Coroutine*>(reinterpret_cast<char*>(link) - offsetof(Coroutine, link));
        visit(ToScripting(coroutine->enumerator), userData);
    }
}

bool WillUnloadScriptBehaviour(Object& behaviour)
{
    return static_cast<ScriptBehaviour&>(behaviour).WillUnloadObjectScript();
}

const UnloadScriptingHooks kUnloadScriptingHooks = {
    &BeginLivenessWalk,         &WalkFromStatics,       &WalkFromRoot,      &EndLivenessWalk,
    &WrapperInstanceID,         &ScriptAssetInstanceID, &BehaviourInstance, &ForEachCoroutineEnumerator,
    &WillUnloadScriptBehaviour,
};
} // namespace

void InstallUnloadScriptingHooks()
{
    SetUnloadScriptingHooks(&kUnloadScriptingHooks);
}

void UninstallUnloadScriptingHooks()
{
    SetUnloadScriptingHooks(nullptr);
}

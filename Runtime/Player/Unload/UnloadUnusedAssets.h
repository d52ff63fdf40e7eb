#pragma once

// Unloading unused assets: a mark-and-sweep collector over the loaded engine objects. Roots are the scene's
// components, objects that carry hide flag 4, the manager objects and (on request) every engine object
// managed code still reaches; marking follows each object's stored references, or a hand-written
// traversal registered for its exact class. Whatever stays unmarked is deleted without callbacks, apart
// from the unload callbacks of script behaviours. Main thread only; nothing may load during a run.

#include <cstdint>

class Object;
struct ScriptingObject;
class GarbageCollectorState;

// Frees every loaded object nothing in use reaches, closes the serialized files left without loaded
// objects and prints a summary and a timing line on the console. With includeManagedReferences, engine
// objects that managed code reaches (static fields, script instances, running coroutines) count as used.
void UnloadUnusedAssets(bool includeManagedReferences);

// Marks the object with this ID when the run maps it (0, roots, unknown IDs and objects that are not
// loaded are ignored); its references are followed later unless its class is a no-trace class.
void MarkObjectByInstanceID(GarbageCollectorState& state, int32_t instanceID);

// A class's own marking of what one of its objects uses, in place of the stored-reference pass. The
// object is of exactly the registered class. It marks by instance ID and must not load or resolve
// references that are not loaded.
typedef void (*UnloadTraversalFunction)(Object& object, GarbageCollectorState& state);
// Keyed by exact class ID (0-235; others are ignored); null restores the reference pass. GameObject and
// Transform come registered; ScriptBehaviour with managed references is the collector's own and is not
// looked up here.
void RegisterUnloadTraversal(int classID, UnloadTraversalFunction function);
// What is registered for exactly this class; null when its objects go through the reference pass.
UnloadTraversalFunction GetUnloadTraversal(int classID);

// What the collector needs of the script runtime; Runtime/Scripting installs it. Without a table (or with
// null entries) managed references are not walked and no unload callback runs.
struct UnloadScriptingHooks
{
    typedef void (*ReportFunction)(ScriptingObject* const* objects, int count, void* userData);

    // Starts a reachability walk over managed objects of the class that stands for engine class 0, each
    // batch of at most `capacity` objects reported to `report`; null when there is no such class.
    void* (*beginLivenessWalk)(int capacity, ReportFunction report, void* userData);
    void (*walkFromStatics)(void* walk);
    void (*walkFromRoot)(void* walk, ScriptingObject* root);
    // Reports what is left and frees the walk.
    void (*endLivenessWalk)(void* walk);
    // The engine object's instance ID held by a managed wrapper; 0 for null.
    int (*wrapperInstanceID)(ScriptingObject* wrapper);

    // Of a script behaviour (class 114): its script asset's ID, its managed instance (null without),
    // the enumerator of each running coroutine.
    int (*scriptAssetInstanceID)(Object& behaviour);
    ScriptingObject* (*behaviourInstance)(Object& behaviour);
    void (*forEachCoroutineEnumerator)(Object& behaviour,
                                       void (*visit)(ScriptingObject* enumerator, void* userData),
                                       void* userData);
    // The unload callbacks of an object script (OnDisable, then the internal one); whether it is still
    // alive afterwards. Scripts may create, destroy and reparent objects here.
    bool (*willUnloadScriptBehaviour)(Object& behaviour);
};

// Null uninstalls. The table is not copied.
void SetUnloadScriptingHooks(const UnloadScriptingHooks* hooks);
const UnloadScriptingHooks* GetUnloadScriptingHooks();

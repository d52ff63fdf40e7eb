#pragma once

// The engine side of the script calls that create scriptable objects, destroy objects and find all loaded
// objects of a managed type. Main thread only. Reports go to the engine log with no context object.

#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

// A scriptable object's native side is a script behaviour outside any game object.

// The managed instance of a new scriptable object whose script asset has that class name (namespace not
// compared); null, with a report, when there is no such script, it has no class or it is no scriptable
// object.
ScriptingObjectPtr CreateScriptableObjectFromName(const char* className);
// The managed instance of a new scriptable object of the type; null for a null or unknown type.
ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType);
// Called by the managed constructor: an instance made with new gets its native side, with a warning that
// CreateInstance is the way to make one. Nothing when it has one already.
void CreateScriptableObjectForManagedInstance(ScriptingObjectPtr instance);

// Destroys the object after the delay [s] at a pass of the delayed-call manager. With a delay of 0 or
// less its behaviours (a game object's own and its direct children's) are disabled at once. Refused in
// edit mode; an ID of no object does nothing.
void DestroyObjectFromScript(int instanceID, float delay);
// The guarded immediate destruction; allowDestroyingAssets is accepted and not used.
void DestroyObjectImmediateFromScript(Object* object, bool allowDestroyingAssets);

enum FindObjectsMode
{
    // Scene objects: active ones, no assets, nothing hidden with kDontSave.
    kFindObjectsLoadedInScene = 1,
    // Every loaded object.
    kFindObjectsAll = 2,
};
// A managed array (element class: the type's class) of the wrappers of the loaded objects of the type, in
// ascending instance-ID order; null, with a report, for a null type or one outside the engine objects.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int mode);

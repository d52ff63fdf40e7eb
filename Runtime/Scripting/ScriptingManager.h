#pragma once

// Engine class IDs of managed classes, and the set of script assets.

#include "Runtime/Scripting/ScriptingTypes.h"

// The engine class that a managed class stands for, walking its base classes: -1 for classes outside
// KavraEngine.Object. A class named like an engine class maps to it only when both agree on being a
// script class, so every script class (ScriptableObject included) maps to ScriptBehaviour.
int GetClassIDFromScriptingClass(ScriptingClassPtr klass);

class ScriptAsset;
class Object;

// The object's managed wrapper (its cached one); null for a null object.
ScriptingObjectPtr ScriptingWrapperForObject(Object* object);
// The wrapper of a stored reference: 0 gives null; with transfer flag 0x800000 (a read for the loading
// thread) the registry is read under its lock, otherwise the object is looked up or loaded.
ScriptingObjectPtr InstanceIDToScriptWrapper(int instanceID, uint32_t transferFlags);

// The set of script assets by instance ID. Searches walk it in ascending ID order, resolving each ID
// (which may load the asset) and erasing entries whose asset no longer exists.
void RegisterScript(ScriptAsset& script);
// The first asset whose script class name equals the name exactly (no namespace compared); null when none.
ScriptAsset* FindScriptByClassName(const char* className);
// The first asset resolved to the class; null for a null class or when none.
ScriptAsset* FindScriptForClass(ScriptingClassPtr klass);
// Empties the set (the manager's destruction).
void ClearScriptSet();

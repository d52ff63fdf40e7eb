#pragma once

// Component search by managed type: the type becomes an engine class ID (managed engine classes of the
// scripting manager's table) or a script class, the components are walked and their wrappers handed
// back. Camera and Animation match only exactly; other engine classes match their derived classes; a
// script class matches script behaviours whose class is it or derives from it. Main thread only.

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Component;
class GameObject;

struct ScriptingSearchKey
{
    enum Kind
    {
        kEngineClass = 0,
        kScriptClass = 1
    };
    Kind kind;
    int classID;             // kEngineClass
    ScriptingClassPtr klass; // kScriptClass
};
ScriptingSearchKey ClassifyScriptingClass(ScriptingClassPtr klass);

// Appends the matching components (see above); returns the element class of a result array: the searched
// class with useTypeAsElement, else the managed class of Component. Recursive without parents: depth
// first through the children; with parents: up to the root. A null type finds nothing.
ScriptingClassPtr FindComponentsOfType(GameObject& gameObject, ScriptingObjectPtr systemType,
                                       bool useTypeAsElement, bool recursive, bool includeInactive,
                                       bool parents, DynamicArray<Component*>& result);
// A null type raises ArgumentException "Type cannot be null.".
ScriptingArrayPtr GetComponentsAsArray(GameObject& gameObject, ScriptingObjectPtr systemType,
                                       bool useTypeAsElement, bool recursive, bool includeInactive,
                                       bool parents);
// Fills a managed generic list (fields "_items", "_size", "_version"): items grown to the count when
// short, the tail beyond the count cleared, the version bumped. A null list raises ArgumentException
// "The results list cannot be null"; a null type "Type cannot be null.".
void GetComponentsIntoList(GameObject& gameObject, ScriptingObjectPtr systemType,
                           ScriptingObjectPtr elementType, bool recursive, bool includeInactive, bool parents,
                           ScriptingObjectPtr list);
// The first match on this game object, active or not; its wrapper or null. A null type raises
// ArgumentException "Type cannot be null.".
ScriptingObjectPtr GetComponentOfType(GameObject& gameObject, ScriptingObjectPtr systemType);
// The same for a managed class from engine code; null for a null class.
ScriptingObjectPtr GetComponentOfClass(GameObject& gameObject, ScriptingClassPtr klass);
Component* FindComponentOfClass(GameObject& gameObject, ScriptingClassPtr klass);

// Fills the asset bundle's wrapper class test and component search.
void InstallAssetBundleScriptingHooks();

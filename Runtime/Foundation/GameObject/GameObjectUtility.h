#pragma once

// Creating game objects, adding and removing components under the requirement and conflict rules, and
// destroying objects after the engine's safety checks. Main thread only.
//
// Add and remove refusals are not logged here: they return null or false and write one sentence into
// the caller's error text (none when the caller passes null). Destruction refusals are logged.

#include <cstdarg>
#include <vector>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Containers/EngineString.h"

class Object;
class Component;
class GameObject;
struct ScriptingClass; // a managed class of the script runtime; opaque here
struct ScriptingObject;

// What adding script components needs of the scripting bridge, installed when it starts. Without it,
// only engine classes can be added by name.
struct ComponentScriptingHooks
{
    // The script class of that name known to the scripting manager, or null.
    ScriptingClass* (*findScriptClassByName)(const char* name);
    // Makes sure a script asset exists for the class (creating one from code when absent).
    bool (*ensureRuntimeScript)(ScriptingClass* scriptClass);
    // Gives a new script behaviour its script; false when the behaviour no longer exists afterwards.
    bool (*setupScriptBehaviour)(Component& behaviour, ScriptingClass* scriptClass);
    // The class's name without namespace.
    const char* (*getClassName)(ScriptingClass* scriptClass);
    // The object's managed wrapper (made when it has none); null when none can be made.
    ScriptingObject* (*wrapperForObject)(Object* object);
    // The scripting class of a managed System.Type; null for null.
    ScriptingClass* (*classFromSystemType)(ScriptingObject* managedType);
    // Whether the class is, derives from or implements the base.
    bool (*classIsSubclassOf)(ScriptingClass* scriptClass, ScriptingClass* baseClass);
    // The managed class that script components derive from.
    ScriptingClass* (*behaviourBaseClass)();

    // The script asset of the class: its script type (0 a script behaviour, 1 a scriptable object,
    // negative when unusable), whether it is an editor script, and its name. False when it has none.
    bool (*scriptTypeOfClass)(ScriptingClass* scriptClass, int* scriptType, bool* editorScript,
                              EngineString* scriptName);
    // The base class of which a game object may hold one script component (the class's single-instance
    // attribute), or null.
    ScriptingClass* (*singleInstanceBaseClass)(ScriptingClass* scriptClass);
    // The managed classes the script requires, in attribute order; null entries for null elements.
    void (*requiredScriptClasses)(ScriptingClass* scriptClass, std::vector<ScriptingClass*>& out);
    // The class's namespace ("" for none).
    const char* (*getClassNamespace)(ScriptingClass* scriptClass);
    // The managed class registered for the engine class ID, or null.
    ScriptingClass* (*classIDScriptingClass)(int classID);
    // The script class of a script component, or null.
    ScriptingClass* (*scriptClassOfComponent)(const Component& component);
    // The class name a script component is shown with (its script's class name; empty when missing).
    EngineString (*scriptDisplayClassName)(const Component& component);
    // Whether the component is a script behaviour whose destruction step has already run.
    bool (*scriptBehaviourWillBeDestroyed)(const Component& component);
    // The class of the script asset found for the class, or null when there is none.
    ScriptingClass* (*scriptAssetClass)(ScriptingClass* scriptClass);
};
// Null uninstalls. The table is not copied.
void SetComponentScriptingHooks(const ComponentScriptingHooks* hooks);
const ComponentScriptingHooks* GetComponentScriptingHooks();

// Adds a component of the class (a script behaviour, class 114, when scriptClass is given), with every
// required component the game object lacks added before it, depth first. Returns the requested
// component, or null with the reason in error. Components made for requirements stay when a later one
// fails.
Component* AddComponentToGameObject(GameObject& gameObject, int classID, ScriptingClass* scriptClass,
                                    EngineString* error);
// The same, with the script's runtime script made sure of first.
Component* AddComponent(GameObject& gameObject, int classID, ScriptingClass* scriptClass,
                        EngineString* error);
// An engine class name (a leading "KavraEngine." is dropped) or a script class name.
Component* AddComponentByName(GameObject& gameObject, const char* className, EngineString* error);

// Adds the named components in order (AddComponentByName); each failure is logged as an error with its
// text and the following names are still added. The list of names ends with null.
void AddComponentsByName(GameObject& gameObject, const char* componentName, ...);
void AddComponentsByNameV(GameObject& gameObject, const char* componentName, va_list names);

// A new active game object with a run-time instance ID and the named components (AddComponentsByName).
// The list of names ends with null. Null only when the GameObject class is not registered.
GameObject* CreateGameObject(const char* name, const char* componentName, ...);
// The same with the hide flags set first; activated only when activate is true.
GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                          const char* componentName, ...);
GameObject* CreateGameObjectWithHideFlagsV(const char* name, bool activate, int hideFlags,
                                           const char* componentName, va_list names);
// Older names of CreateGameObject, kept for their many callers.
GameObject* CreateGameObjectWithComponents(const char* name, const char* componentName, ...);
GameObject* CreateGameObjectWithComponentsV(const char* name, const char* componentName, va_list names);

// Whether the component may be removed from its game object: not a Transform, and not the only
// component that satisfies another component's requirement (by derivation: the only BoxCollider
// satisfies a requirement of Collider).
bool CanRemoveComponent(Component& component, EngineString* error);
// The class name of the component ("Rigidbody"); for a script component its script's class name and
// " (Script)".
EngineString GetComponentDisplayName(const Component& component);

// Destroys the game object with its components and its whole subtree. Refused (false, logged) while the
// game object is being activated or deactivated. objectCount receives the number of objects destroyed.
bool DestroyGameObjectHierarchy(GameObject& gameObject, int* objectCount = nullptr);

// Destroys an object now after the engine's safety checks; refusals are logged and leave the object
// alive. force skips the requirement check of component removal; a Transform is never removed without
// its game object, force or not. Null does nothing.
void DestroyObjectImmediateChecked(Object* object, bool force);

// Called with each game object of a destroyed hierarchy before its components are told, parent first.
// Null uninstalls.
typedef void (*PreDestroyHook)(GameObject& gameObject);
void SetPreDestroyHook(PreDestroyHook hook);
PreDestroyHook GetPreDestroyHook();
// Nothing when no hook is installed.
void CallPreDestroyHook(GameObject& gameObject);

// Deletes every object of the batch without any callback and without any check: all leave the registry
// (their listeners hear of it) under the registry lock, then all are destructed and freed. The caller
// has prepared them; no object may appear twice.
void DeleteObjectBatch(DynamicArray<Object*>& batch);
// The same for the objects of those instance IDs, in order; IDs of no loaded object are skipped and a
// repeated ID counts once.
void DeleteObjectsByInstanceID(const int* instanceIDs, size_t count);

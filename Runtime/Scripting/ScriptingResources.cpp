/*
 * Answers managed resource requests with wrappers. A catalogue path can name several objects, so
 * they are tried in order until a wrapper, or a component of a game object, fits the type.
 * Built-in resources are looked up directly by class and name, then pass the same type test.
 */
#include "Runtime/Scripting/ScriptingResources.h"

#include <string>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Player/Resources/BuiltinResourceRegistry.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingComponentSearch.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
bool WrapperIsOfType(ScriptingObjectPtr wrapper, ScriptingClassPtr type)
{
    return wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), type);
}
} // namespace

ScriptingObjectPtr LoadResourceFromManaged(const char* path, ScriptingClassPtr type)
{
    ResourceManager* manager = GetResourceManagerPtr();
    if (manager == nullptr || path == nullptr || type == nullptr)
        return nullptr;
    // The range is copied: loading an entry can run code that reaches the manager.
    std::vector<PPtr<Object>> candidates;
    for (auto [it, end] = manager->GetPathRange(path); it != end; ++it)
        candidates.push_back(it->second);
    for (const PPtr<Object>& candidate : candidates)
    {
        Object* object = candidate.Get();
        if (object == nullptr)
            continue;
        // Runs before the type test, so a candidate that turns out not to fit has its dependencies
        // loaded too.
        manager->PreloadDependencies(object->GetInstanceID());
        ScriptingObjectPtr wrapper = ScriptingWrapperForObject(object);
        if (WrapperIsOfType(wrapper, type))
            return wrapper;
        // Lets a caller ask for a component type and get it from a stored game object, whose own
        // wrapper is of another class.
        if (GameObject* gameObject = ObjectDynamicCast<GameObject>(object))
            if (ScriptingObjectPtr component = GetComponentOfClass(*gameObject, type))
                return component;
    }
    return nullptr;
}

ScriptingObjectPtr GetBuiltinResourceFromManaged(ScriptingClassPtr type, const char* path)
{
    if (path == nullptr || path[0] == '\0')
        RaiseArgumentException("Invalid path");
    Object* object = GetBuiltinResourceRegistry().GetResource(GetClassIDFromScriptingClass(type), path);
    ScriptingObjectPtr wrapper = ScriptingWrapperForObject(object);
    // The wrapper test also covers a missing resource when its wrapper is null.
    return WrapperIsOfType(wrapper, type) ? wrapper : nullptr;
}

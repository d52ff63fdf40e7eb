/*
 * Answers questions about native objects for script-facing code: finding a component by class or
 * script, describing an object, and turning tag and shader property names into numbers. The
 * helpers do not call one another. A failed search gives null or -1, but an undefined tag raises a
 * managed exception.
 */
#include "Runtime/Scripting/ScriptingObjectQueries.h"

#include <string>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

Component* GetComponentOfClassOrScript(GameObject& gameObject, int classID, ScriptAsset* script)
{
    // Script components share one class ID, so they need the managed class comparison below.
    if (classID != ClassID::ScriptBehaviour)
        return gameObject.FindComponentDerivedFrom(classID);
    ScriptingClassPtr scriptClass = script != nullptr ? script->GetClass() : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID::ScriptBehaviour))
            continue;
        auto* behaviour = static_cast<ScriptBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        // A behaviour without a managed instance has no class to compare and is passed over.
        if (instance == nullptr)
            continue;
        ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
        if (klass == scriptClass || ScriptingClassIsSubclassOf(klass, scriptClass))
            return behaviour;
    }
    return nullptr;
}

EngineString GetObjectDescription(Object* object)
{
    if (object == nullptr)
        return "null";
    EngineString type;
    if (object->GetClassID() == ClassID::ScriptBehaviour)
        type = static_cast<ScriptBehaviour*>(object)->GetScriptFullClassName();
    else
        type = EngineString("KavraEngine.") + object->GetClassName().c_str();
    const char* name = object->GetName();
    // A Light named "Lamp" gives "Lamp (KavraEngine.Light)"; without a name the text starts with
    // the space.
    return EngineString(name != nullptr ? name : "") + " (" + type + ")";
}

int TagFromNameOrThrow(ScriptingStringPtr name)
{
    const std::string text = ScriptingStringToUtf8(name);
    const int tag = StringToTag(text.c_str());
    // The raise does not return, so callers never receive -1.
    if (tag == -1)
        RaiseKavraException("Tag: %s is not defined!", text.c_str());
    return tag;
}

int ShaderPropertyToID(ScriptingStringPtr name)
{
    // A null name gives -1 without touching the property name table.
    if (name == nullptr)
        return -1;
    return ShaderPropertyName::Init(ScriptingStringToUtf8(name).c_str());
}

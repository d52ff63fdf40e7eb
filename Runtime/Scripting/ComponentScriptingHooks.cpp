#include "Runtime/Scripting/ComponentScriptingHooks.h"

#include <cstring>

#include "Runtime/Foundation/Cloning/CloneObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptMethodCache.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
ScriptingClass* FindScriptClassByName(const char* name)
{
    ScriptAsset* script = FindScriptByClassName(name);
    return script != nullptr ? ToScripting(script->GetClass()) : nullptr;
}

bool EnsureRuntimeScript(ScriptingClass* scriptClass)
{
    ScriptingClassPtr klass = ToVantor(scriptClass);
    if (klass == nullptr)
        return false;
    if (FindScriptForClass(klass) != nullptr)
        return true;
    return CreateScriptAssetForClass(klass) != nullptr;
}

const char* GetClassName(ScriptingClass* scriptClass)
{
    return ScriptingClassGetName(ToVantor(scriptClass));
}

ScriptingObject* WrapperForObject(Object* object)
{
    return ToScripting(ScriptingWrapperForObject(object));
}

ScriptingClass* ClassFromSystemType(ScriptingObject* managedType)
{
    return ToScripting(ScriptingClassFromSystemType(ToVantor(managedType)));
}

bool ClassIsSubclassOf(ScriptingClass* scriptClass, ScriptingClass* baseClass)
{
    return ScriptingClassIsSubclassOf(ToVantor(scriptClass), ToVantor(baseClass));
}

ScriptingClass* BehaviourBaseClass()
{
    return ToScripting(GetCommonScriptingClasses().scriptBehaviour);
}

// By the script asset when one exists for the class, else by the class alone.
bool SetupScriptBehaviour(Component& component, ScriptingClass* scriptClass)
{
    ScriptBehaviour* behaviour = CastToScriptBehaviour(&component);
    if (behaviour == nullptr)
        return true;
    int instanceID = behaviour->GetInstanceID();
    ScriptingClassPtr klass = ToVantor(scriptClass);
    if (ScriptAsset* script = FindScriptForClass(klass))
        behaviour->SetScript(script->GetInstanceID());
    else
        behaviour->SetScriptByClass(klass);
    return Object::LookupInstanceID(instanceID) == behaviour;
}

bool ScriptTypeOfClass(ScriptingClass* scriptClass, int* scriptType, bool* editorScript,
                       EngineString* scriptName)
{
    ScriptAsset* script = FindScriptForClass(ToVantor(scriptClass));
    if (script == nullptr)
        return false;
    *scriptType = script->GetScriptType();
    *editorScript = script->IsEditorScript();
    *scriptName = script->GetName();
    return true;
}

ScriptingClass* SingleInstanceBaseClass(ScriptingClass* scriptClass)
{
    ScriptingMethod method =
        GetCommonScriptingClasses().attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion;
    if (method.IsNull())
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(ScriptingClassGetSystemType(ToVantor(scriptClass)));
    return ToScripting(ScriptingClassFromSystemType(invocation.Invoke()));
}

void RequiredScriptClasses(ScriptingClass* scriptClass, std::vector<ScriptingClass*>& out)
{
    ScriptingArrayPtr types = GetRequiredComponentsForClass(ToVantor(scriptClass));
    uint32_t count = ScriptingArrayGetLength(types);
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(ToScripting(ScriptingClassFromSystemType(ScriptingArrayGetElement(types, int(i)))));
}

const char* GetClassNamespace(ScriptingClass* scriptClass)
{
    return ScriptingClassGetNamespace(ToVantor(scriptClass));
}

ScriptingClass* ScriptAssetClass(ScriptingClass* scriptClass)
{
    ScriptAsset* script = FindScriptForClass(ToVantor(scriptClass));
    return script != nullptr ? ToScripting(script->GetClass()) : nullptr;
}

ScriptingClass* ClassIDScriptingClass(int classID)
{
    return ToScripting(GetClassIDScriptingClass(classID));
}

ScriptingClass* ScriptClassOfComponent(const Component& component)
{
    const ScriptBehaviour* behaviour = CastToScriptBehaviour(const_cast<Component*>(&component));
    return behaviour != nullptr ? ToScripting(behaviour->GetClass()) : nullptr;
}

EngineString ScriptDisplayClassName(const Component& component)
{
    const ScriptBehaviour* behaviour = CastToScriptBehaviour(const_cast<Component*>(&component));
    return behaviour != nullptr ? behaviour->GetClassNameForMessages() : EngineString();
}

bool ScriptBehaviourWillBeDestroyed(const Component& component)
{
    const ScriptBehaviour* behaviour = CastToScriptBehaviour(const_cast<Component*>(&component));
    return behaviour != nullptr && behaviour->IsBeingDestroyed();
}

void SetupCloneScript(Object& source, Object& clone)
{
    ScriptBehaviour* sourceBehaviour = CastToScriptBehaviour(&source);
    ScriptBehaviour* cloneBehaviour = CastToScriptBehaviour(&clone);
    if (sourceBehaviour != nullptr && cloneBehaviour != nullptr)
        cloneBehaviour->CopyScriptFrom(*sourceBehaviour);
}

const ComponentScriptingHooks kComponentScriptingHooks = {
    &FindScriptClassByName,  &EnsureRuntimeScript,
    &SetupScriptBehaviour,   &GetClassName,
    &WrapperForObject,       &ClassFromSystemType,
    &ClassIsSubclassOf,      &BehaviourBaseClass,
    &ScriptTypeOfClass,      &SingleInstanceBaseClass,
    &RequiredScriptClasses,  &GetClassNamespace,
    &ClassIDScriptingClass,  &ScriptClassOfComponent,
    &ScriptDisplayClassName, &ScriptBehaviourWillBeDestroyed,
    &ScriptAssetClass,
};
} // namespace

void InstallComponentScriptingHooks()
{
    SetComponentScriptingHooks(&kComponentScriptingHooks);
    SetSetupCloneScriptFunction(&SetupCloneScript);
}

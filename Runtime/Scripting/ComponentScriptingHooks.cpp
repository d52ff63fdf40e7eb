#include "Runtime/Scripting/ComponentScriptingHooks.h"

#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptAsset.h"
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

// A new script behaviour's set-up comes with the script behaviour class.
const ComponentScriptingHooks kComponentScriptingHooks = {
    &FindScriptClassByName, &EnsureRuntimeScript, nullptr,
    &GetClassName,          &WrapperForObject,    &ClassFromSystemType,
    &ClassIsSubclassOf,     &BehaviourBaseClass,
};
} // namespace

void InstallComponentScriptingHooks()
{
    SetComponentScriptingHooks(&kComponentScriptingHooks);
}

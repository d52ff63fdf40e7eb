/*
 * Implements the script side of the component code as free functions and hands them over as one
 * table of function pointers plus a separate clone callback. The functions convert between the
 * pointer types in the hook signatures and the runtime's own, with ToVantor on the way in and
 * ToScripting on the way out. Component queries also accept components that are not script
 * behaviours and give those a neutral answer, such as null, false or an empty string. The
 * functions are local to the source file, so none can be reached until
 * InstallComponentScriptingHooks has run.
 */
#include "Runtime/Scripting/ComponentScriptingHooks.h"

#include <cstring>
#include <strings.h>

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

// Makes sure the class has a script asset. An existing one is looked for first, so repeated calls
// don't create a second asset; false means a null class or a failed creation.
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
    // Taken before the script is set, because setting it may end with the component destroyed. The
    // final lookup then compares pointers without dereferencing behaviour, and false tells the
    // caller not to use the component any more.
    int instanceID = behaviour->GetInstanceID();
    ScriptingClassPtr klass = ToVantor(scriptClass);
    if (ScriptAsset* script = FindScriptForClass(klass))
        behaviour->SetScript(script->GetInstanceID());
    else
        behaviour->SetScriptByClass(klass);
    return Object::LookupInstanceID(instanceID) == behaviour;
}

// The refusals in the order they are tested; %s is the script asset's name.
bool CheckScriptCanBeAdded(ScriptingClass* scriptClass, EngineString* error)
{
    // A class without a script asset has no script type to object to, so it passes.
    ScriptAsset* script = FindScriptForClass(ToVantor(scriptClass));
    if (script == nullptr)
        return true;
    int type = script->GetScriptType();
    if (type == kScriptTypeBehaviour)
        return true;
    const char* format;
    if (type == kScriptTypeClassNotFound)
        format = "Can't add script behaviour %s. The scripts file name does not match the name of the class "
                 "defined in the script!";
    else if (script->IsEditorScript())
        format =
            "Can't add script behaviour %s because it is an editor script. To attach a script it needs to "
            "be outside the 'Editor' folder.";
    else if (type == kScriptTypeInterface)
        format = "Can't add script behaviour %s. The script can't be an interface!";
    else if (type == kScriptTypeAbstract)
        format = "Can't add script behaviour %s. The script class can't be abstract!";
    else if (type == kScriptTypeNotInitialized)
        format =
            "Script %s has not finished compilation yet. Please wait until compilation of the script has "
            "finished and try again.";
    else if (type == kScriptTypeGeneric)
        format = "Can't add script behaviour %s. Generic ScriptBehaviours are not supported!";
    else
        format = "Can't add script behaviour %s. The script needs to derive from ScriptBehaviour!";
    // Each format takes exactly one %s. The error text is optional, and it is left untouched when
    // the script is accepted.
    if (error != nullptr)
        *error = FormatString(format, script->GetName());
    return false;
}

// Asks the managed AttributeHelperEngine, passing the class as a System.Type and converting the
// returned type back. Without that method in the class table the answer is null.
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

// Appends to out without clearing it, so entries already there are kept.
void RequiredScriptClasses(ScriptingClass* scriptClass, std::vector<ScriptingClass*>& out)
{
    ScriptingArrayPtr types = GetRequiredComponentsForClass(ToVantor(scriptClass));
    uint32_t count = ScriptingArrayGetLength(types);
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(ToScripting(ScriptingClassFromSystemType(ScriptingArrayGetElement(types, int(i)))));
}

// An engine class of the engine namespace (any case) that is a component, else the class's script.
bool ResolveRequiredClass(ScriptingClass* requiredClass, int* classID, ScriptingClass** scriptClass)
{
    ScriptingClassPtr klass = ToVantor(requiredClass);
    if (strcasecmp(ScriptingClassGetNamespace(klass), "KavraEngine") == 0)
    {
        // -1 stands for a name with no engine class. Such a class, or an engine class that is not
        // a component, falls through to the script lookup although its namespace matched.
        int engineClassID = Object::StringToClassID(ScriptingClassGetName(klass));
        if (engineClassID != -1 && Object::IsDerivedFromClassID(engineClassID, ClassID::Component))
        {
            *classID = engineClassID;
            *scriptClass = nullptr;
            return true;
        }
    }
    // The outputs are written only on success. For a script they are the ScriptBehaviour class ID
    // plus the script's class; for an engine component the class pointer is null.
    ScriptAsset* script = FindScriptForClass(klass);
    if (script == nullptr)
        return false;
    *classID = ClassID::ScriptBehaviour;
    *scriptClass = ToScripting(script->GetClass());
    return true;
}

ScriptingClass* ClassIDScriptingClass(int classID)
{
    return ToScripting(GetClassIDScriptingClass(classID));
}

// The const_cast is there because CastToScriptBehaviour takes a non-const pointer; the result is
// held as const and only read.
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

// Does nothing unless both objects are script behaviours.
void SetupCloneScript(Object& source, Object& clone)
{
    ScriptBehaviour* sourceBehaviour = CastToScriptBehaviour(&source);
    ScriptBehaviour* cloneBehaviour = CastToScriptBehaviour(&clone);
    if (sourceBehaviour != nullptr && cloneBehaviour != nullptr)
        cloneBehaviour->CopyScriptFrom(*sourceBehaviour);
}

// Initialised by position, so the entries must follow the field order of ComponentScriptingHooks.
// The table has static storage, which keeps the address passed on at installation valid.
// SetupCloneScript is not part of it and is registered on its own.
const ComponentScriptingHooks kComponentScriptingHooks = {
    &FindScriptClassByName,  &EnsureRuntimeScript,
    &SetupScriptBehaviour,   &GetClassName,
    &WrapperForObject,       &ClassFromSystemType,
    &ClassIsSubclassOf,      &BehaviourBaseClass,
    &CheckScriptCanBeAdded,  &SingleInstanceBaseClass,
    &RequiredScriptClasses,  &ResolveRequiredClass,
    &ClassIDScriptingClass,  &ScriptClassOfComponent,
    &ScriptDisplayClassName, &ScriptBehaviourWillBeDestroyed,
};
} // namespace

void InstallComponentScriptingHooks()
{
    SetComponentScriptingHooks(&kComponentScriptingHooks);
    SetSetupCloneScriptFunction(&SetupCloneScript);
}

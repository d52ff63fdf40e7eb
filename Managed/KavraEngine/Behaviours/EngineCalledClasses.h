#pragma once

// The two static classes the engine calls by class and method name: SetupCoroutine (a script method called
// reflectively when a coroutine is started by name) and AttributeHelperEngine (the script attributes that
// govern how components may be added). Scripts never call them.

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
struct SetupCoroutine : vantor::Object
{
    VANTOR_DECLARE_CLASS(SetupCoroutine);

    // The method `name` of the behaviour's run-time class, instance, public or not, with `variable` as its
    // one argument (no argument when it is null). A null behaviour raises System.NullReferenceException.
    static vantor::Object* InvokeMember(vantor::Object* behaviour, vantor::ManagedString* name,
                                        vantor::Object* variable);
    // The same on the given type's static methods.
    static vantor::Object* InvokeStatic(vantor::SystemType* klass, vantor::ManagedString* name,
                                        vantor::Object* variable);
};

// Each walk covers the class chain from the given type up to, not including, KavraEngine.ScriptBehaviour,
// reading each class's own attributes.
struct AttributeHelperEngine : vantor::Object
{
    VANTOR_DECLARE_CLASS(AttributeHelperEngine);

    // The class nearest to ScriptBehaviour that carries SingleComponentAttribute, or null.
    static vantor::SystemType* GetParentTypeDisallowingMultipleInclusion(vantor::SystemType* type);
    // The types of the ComponentDependencyAttributes of the chain, most derived first, nulls left out; null
    // when there are none. A class right below ScriptBehaviour whose one attribute is the first found gives
    // that attribute's three types as they are, nulls included.
    static vantor::ArrayOf<vantor::Ref<vantor::SystemType>>* GetRequiredComponents(vantor::SystemType* klass);
    // Whether a class of the chain carries RunInEditModeAttribute.
    static bool CheckIsEditorScript(vantor::SystemType* klass);
};
} // namespace kavraengine

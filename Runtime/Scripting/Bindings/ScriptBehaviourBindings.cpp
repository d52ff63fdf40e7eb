// The callbacks of KavraEngine.ScriptBehaviour, KavraEngine.Behaviour and the handles of coroutines and
// asynchronous operations. They keep no state: each converts its arguments, in the order the checks are
// made, and calls one engine operation.

#include "Runtime/Scripting/Bindings/ScriptBehaviourBindings.h"

#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Player/Async/AsyncOperation.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptMessages.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
constexpr const char* kStartMessage = "Coroutines can only be started from a ScriptBehaviour";
constexpr const char* kStopMessage = "Coroutines can only be stopped on a ScriptBehaviour";

void RaiseIfNullArgument(const void* argument)
{
    if (argument == nullptr)
        RaiseNullReferenceException("(null)");
}

// The receiver of a coroutine start or stop: any live engine object (a gone one raises the empty-message
// exception), then the class test with the call's message.
ScriptBehaviour& CoroutineReceiver(ScriptingObjectPtr self, const char* message)
{
    Object* object = WrapperToNativeObjectOfClassOrThrow(self, ClassID::Object);
    ScriptBehaviour* behaviour = object->GetInstanceID() != 0 ? CastToScriptBehaviour(object) : nullptr;
    if (behaviour == nullptr)
        RaiseArgumentException("%s", message);
    return *behaviour;
}

ScriptBehaviour& Receiver(ScriptingObjectPtr self)
{
    return *WrapperToNativeObjectOrThrow<ScriptBehaviour>(self);
}
} // namespace

void ScriptBehaviour_ctor(ScriptingObjectPtr) {}

void ScriptBehaviour_Invoke(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time)
{
    ScriptBehaviour& behaviour = Receiver(self);
    ScriptStringArg name(methodName);
    ScheduleInvoke(behaviour, name.IsNull() ? nullptr : name.CStr(), time, 0.0f);
}

void ScriptBehaviour_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    ScriptBehaviour& behaviour = Receiver(self);
    ScriptStringArg name(methodName);
    CancelScheduledInvoke(behaviour, name.IsNull() ? nullptr : name.CStr());
}

ScriptingObjectPtr ScriptBehaviour_StartCoroutine_Auto_Binding(ScriptingObjectPtr self,
                                                               ScriptingObjectPtr enumerator)
{
    RaiseIfNullArgument(enumerator);
    return StartCoroutineWithEnumerator(CoroutineReceiver(self, kStartMessage), enumerator);
}

ScriptingObjectPtr ScriptBehaviour_StartCoroutine_Binding(ScriptingObjectPtr self,
                                                          ScriptingStringPtr methodName,
                                                          ScriptingObjectPtr value)
{
    RaiseIfNullArgument(methodName);
    ScriptBehaviour& behaviour = CoroutineReceiver(self, kStartMessage);
    ScriptStringArg name(methodName);
    return StartCoroutineByName(behaviour, name.CStr(), value);
}

// A null name reads as the empty text, which no coroutine carries.
void ScriptBehaviour_StopCoroutine_Binding(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    ScriptBehaviour& behaviour = Receiver(self);
    ScriptStringArg name(methodName);
    StopCoroutineByName(behaviour, name.CStr());
}

void ScriptBehaviour_StopCoroutineViaEnumerator_Auto_Binding(ScriptingObjectPtr self,
                                                             ScriptingObjectPtr enumerator)
{
    RaiseIfNullArgument(enumerator);
    StopCoroutineByEnumerator(CoroutineReceiver(self, kStopMessage), enumerator);
}

void ScriptBehaviour_StopCoroutine_Auto_Binding(ScriptingObjectPtr self, ScriptingObjectPtr handle)
{
    void* coroutine = ScriptingObjectGetTrackedRecord(handle);
    RaiseIfNullArgument(coroutine);
    StopCoroutineByHandle(CoroutineReceiver(self, kStopMessage), static_cast<Coroutine*>(coroutine));
}

void ScriptBehaviour_StopAllCoroutines_Binding(ScriptingObjectPtr self)
{
    StopAllCoroutines(Receiver(self));
}

void ScriptBehaviour_set_useGUILayout(ScriptingObjectPtr self, ScriptingBool value)
{
    Receiver(self).SetUseGUILayout(value != 0);
}

ScriptingBool Behaviour_get_enabled(ScriptingObjectPtr self)
{
    return ToScriptingBool(WrapperToNativeObjectOrThrow<Behaviour>(self)->GetEnabled());
}

void Behaviour_set_enabled(ScriptingObjectPtr self, ScriptingBool value)
{
    WrapperToNativeObjectOrThrow<Behaviour>(self)->SetEnabled(value != 0);
}

ScriptingBool Behaviour_get_isActiveAndEnabled(ScriptingObjectPtr self)
{
    return ToScriptingBool(WrapperToNativeObjectOrThrow<Behaviour>(self)->IsAddedToManager());
}

// The handle's finaliser: clears the pointer first, so the native coroutine is let go of once.
void Coroutine_ReleaseCoroutine_Binding(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    auto* coroutine = static_cast<Coroutine*>(ScriptingObjectGetTrackedRecord(self));
    ScriptingObjectSetTrackedRecord(self, nullptr);
    if (coroutine != nullptr)
        ReleaseCoroutineHandle(coroutine);
}

// An operation made by a script holds no native operation: nothing to drop.
void AsyncOperation_InternalDestroy(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullReferenceException("GetRef");
    auto* operation = static_cast<AsyncOperation*>(ScriptingObjectGetTrackedRecord(self));
    ScriptingObjectSetTrackedRecord(self, nullptr);
    if (operation != nullptr)
        operation->Release();
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/ScriptBehaviourBindings.def"
#undef KAVRA_BINDING

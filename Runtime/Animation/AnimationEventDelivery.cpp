#include "Runtime/Animation/AnimationEventDelivery.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
// Element type codes of the parameter types handed over as they are.
constexpr int kElementInt32 = 8;
constexpr int kElementSingle = 12;
constexpr int kElementString = 14;

// Adds the argument the method's one parameter asks for; false for a parameter class events cannot fill.
// A managed event made for the call comes back in *madeEvent.
bool AddEventArgument(ScriptingInvocation& invocation, AnimationEvent& event, ScriptingObjectPtr* madeEvent)
{
    ScriptingTypePtr type = ScriptingMethodGetParamType(invocation.method, 0);
    ScriptingClassPtr klass = ScriptingClassFromType(type);
    const int code = ScriptingTypeGetElementType(type);
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (code == kElementSingle)
        invocation.arguments.AddFloat(event.floatParameter);
    else if (code == kElementInt32)
        invocation.arguments.AddInt(event.intParameter);
    else if (code == kElementString)
        invocation.arguments.AddString(event.data.c_str());
    else if (klass != nullptr && klass == common.animationEvent)
    {
        ScriptingObjectPtr managed = ScriptingObjectNew(klass);
        if (managed == nullptr || !ScriptingObjectSetTrackedRecord(managed, &event))
            return false;
        *madeEvent = managed;
        invocation.arguments.AddObject(managed);
    }
    else if (klass != nullptr && ScriptingClassIsSubclassOf(klass, common.engineObject))
        invocation.arguments.AddObject(
            ScriptingWrapperForInstanceID(event.objectReferenceParameter.GetInstanceID()));
    else if (klass != nullptr && ScriptingClassIsEnum(klass))
        invocation.arguments.AddInt(event.intParameter);
    else
        return false;
    return true;
}

void ReportUnsupportedHandler(ScriptBehaviour& behaviour, ScriptingMethod method)
{
    ErrorFormatObject(behaviour.GetInstanceID(),
                      "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 "
                      "parameters and the parameter can only be: string, float, int, enum, Object and "
                      "AnimationEvent.",
                      ScriptingMethodGetName(method), behaviour.GetClassNameForMessages().c_str());
}
} // namespace

bool FireAnimationEvent(AnimationEvent& event, AnimationState* sender, Component& receiver)
{
    GameObject* gameObject = receiver.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return false;
    const ScriptMethodName name(event.functionName.c_str());
    // The count is read again after every call: a handler may add or remove components.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (gameObject->GetComponentClassIDAtIndex(i) != ClassID::ScriptBehaviour)
            continue;
        auto* behaviour = static_cast<ScriptBehaviour*>(gameObject->GetComponentPtrAtIndex(i));
        ScriptingObjectPtr instance = behaviour->GetInstance();
        const ScriptMethodCache* cache = behaviour->GetMethodCache();
        if (instance == nullptr || cache == nullptr)
            continue;
        ScriptingMethod method = cache->FindMethodByName(name);
        if (method.IsNull())
            continue;

        ScriptingInvocation invocation(method);
        invocation.object = instance;
        invocation.objectInstanceIDContextForException = behaviour->GetInstanceID();
        ScriptingObjectPtr madeEvent = nullptr;
        const int parameters = ScriptingMethodGetParamCount(method);
        if (parameters > 1 || (parameters == 1 && !AddEventArgument(invocation, event, &madeEvent)))
        {
            ReportUnsupportedHandler(*behaviour, method);
            continue;
        }

        const bool disabled = GetDisableImmediateDestruction();
        SetDisableImmediateDestruction(true);
        event.sendingState = sender;
        ScriptingExceptionPtr exception = nullptr;
        // A raised exception is logged with the behaviour as context; the next behaviour still gets the call.
        invocation.Invoke(&exception);
        SetDisableImmediateDestruction(disabled);
        event.sendingState = nullptr;
        // A handler that kept the event finds it out of scope from now on.
        if (madeEvent != nullptr)
            ScriptingObjectSetTrackedRecord(madeEvent, nullptr);
    }
    return true;
}

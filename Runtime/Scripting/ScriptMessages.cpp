#include "Runtime/Scripting/ScriptMessages.h"

#include <cstring>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

bool SendScriptMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    if (methodName == nullptr || !gameObject.IsActiveInHierarchy())
        return false;
    const int gameObjectID = gameObject.GetInstanceID();
    const ScriptMethodName name(methodName);
    bool called = false;
    // Receivers may add or remove components: the length is read again before every step.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID::ScriptBehaviour)
            continue;
        auto* behaviour = static_cast<ScriptBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        // The class's name table answers for every name, absent ones included; only a class the cache
        // could not classify is searched.
        const ScriptMethodCache* cache = behaviour->GetMethodCache();
        ScriptingMethod method =
            cache != nullptr && !cache->namedMethods.empty()
                ? cache->FindMethodByName(name)
                : FindScriptingMethodInHierarchy(behaviour->GetClass(), methodName, kMethodSearchInstanceOnly);
        if (method == kNullScriptingMethod)
            continue;
        behaviour->CallMethodOrStartCoroutine(method, value);
        called = true;
        if (Object::LookupInstanceID(gameObjectID) == nullptr)
            return true;
    }
    return called;
}

bool SendScriptMessage(GameObject& gameObject, const std::string& methodName, ScriptingObjectPtr value)
{
    return SendScriptMessage(gameObject, methodName.c_str(), value);
}

bool BroadcastScriptMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    const int gameObjectID = gameObject.GetInstanceID();
    bool received = SendScriptMessage(gameObject, methodName, value);
    GameObject* self = ObjectDynamicCast<GameObject>(Object::LookupInstanceID(gameObjectID));
    Transform* transform = self != nullptr ? self->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return received;
    DynamicArray<int> children(kMemTempAlloc);
    children.reserve(transform->GetChildrenCount());
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChildPtr(i))
            if (GameObject* childObject = child->GetGameObjectPtr())
                children.push_back(childObject->GetInstanceID());
    for (int childID : children)
        if (GameObject* child = ObjectDynamicCast<GameObject>(Object::LookupInstanceID(childID)))
            received |= BroadcastScriptMessage(*child, methodName, value);
    return received;
}

namespace
{
char* CopyName(const char* name)
{
    const size_t length = std::strlen(name);
    auto* copy = static_cast<char*>(KAVRA_MALLOC(kMemScriptingNativeRuntime, length + 1));
    std::memcpy(copy, name, length + 1);
    return copy;
}

void ReleaseName(void* name)
{
    FreeLabeled(name, kMemScriptingNativeRuntime);
}

void InvokeCallback(Object* object, void* userData)
{
    ScriptBehaviour* behaviour = ObjectDynamicCast<ScriptBehaviour>(object);
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
        return;
    ScriptingMethod method = FindScriptingMethodInHierarchy(
        behaviour->GetClass(), static_cast<const char*>(userData), kMethodSearchNoParameters);
    if (method != kNullScriptingMethod)
        behaviour->CallMethod(method);
}

int SameName(void* userData, void* matchData)
{
    return std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(matchData)) == 0;
}
} // namespace

void ScheduleInvoke(ScriptBehaviour& behaviour, const char* methodName, float delay, float repeatRate)
{
    ScriptingCheckNotNull(methodName);
    // Written so that NaN fails the test as well.
    if (!(repeatRate == 0.0f || repeatRate > 0.00001f))
        RaiseKavraException("Invoke repeat rate has to be larger than 0.00001F)");
    CallDelayed(&InvokeCallback, behaviour.GetInstanceID(), CopyName(methodName), &ReleaseName,
                kRunDynamicFrameRate | kRunFixedFrameRate, delay, repeatRate);
}

void CancelScheduledInvoke(ScriptBehaviour& behaviour, const char* methodName)
{
    ScriptingCheckNotNull(methodName);
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
        return;
    char* name = CopyName(methodName);
    manager->CancelCallDelayed(behaviour.GetInstanceID(), &InvokeCallback, &SameName, name);
    ReleaseName(name);
}

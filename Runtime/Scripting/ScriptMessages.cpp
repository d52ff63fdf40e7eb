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

namespace
{
// The send to one game object, the name hashed by the caller (once for a whole broadcast).
inline bool SendToGameObject(GameObject& gameObject, const ScriptMethodName& name, ScriptingObjectPtr value)
{
    if (!gameObject.IsActiveInHierarchy())
        return false;
    const int gameObjectID = gameObject.GetInstanceID();
    // Behaviours of one class usually sit side by side: the last class's answer is reused until the class
    // changes. Records never change once built; the memory of the last one is dropped after every call into
    // scripts, which may release a record and build another at the same address.
    const ScriptMethodCache* lastCache = nullptr;
    const ScriptMethodCache::NamedMethod* lastEntry = nullptr;
    bool called = false;
    // Receivers may add or remove components: the length is read again before every step.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID::ScriptBehaviour)
            continue;
        auto* behaviour = static_cast<ScriptBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        if (behaviour == nullptr)
            continue;
        // The class's name table answers for every name, absent ones included; only a class the cache
        // could not classify is searched. A look-up has no effects, so a behaviour without an instance is
        // passed over after it.
        const ScriptMethodCache* cache = behaviour->GetMethodCache();
        const ScriptMethodCache::NamedMethod* entry = nullptr;
        ScriptingMethod method = kNullScriptingMethod;
        if (cache != nullptr && cache == lastCache)
            entry = lastEntry;
        else if (cache != nullptr && !cache->namedMethods.empty()) [[likely]]
        {
            entry = cache->FindNamedMethod(name);
            lastCache = cache;
            lastEntry = entry;
        }
        else
            method =
                FindScriptingMethodInHierarchy(behaviour->GetClass(), name.text, kMethodSearchInstanceOnly);
        if ((entry == nullptr && method.IsNull()) || behaviour->GetInstance() == nullptr)
            continue;
        // Only a call into scripts can destroy the game object; its ID is looked up again only when some
        // object left the registry during the call.
        const uint64_t unregistered = Object::GetUnregisterCount();
        if (entry != nullptr)
            behaviour->CallMethodByNameEntry(*entry, value);
        else
            behaviour->CallMethodOrStartCoroutine(method, value);
        called = true;
        lastCache = nullptr;
        if (Object::GetUnregisterCount() != unregistered && Object::LookupInstanceID(gameObjectID) == nullptr)
            return true;
    }
    return called;
}

bool BroadcastToHierarchy(GameObject& gameObject, const ScriptMethodName& name, ScriptingObjectPtr value)
{
    const int gameObjectID = gameObject.GetInstanceID();
    const uint64_t unregistered = Object::GetUnregisterCount();
    bool received = SendToGameObject(gameObject, name, value);
    // Nothing left the registry: the game object is still there.
    GameObject* self = Object::GetUnregisterCount() == unregistered
                           ? &gameObject
                           : ObjectDynamicCast<GameObject>(Object::LookupInstanceID(gameObjectID));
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
            received |= BroadcastToHierarchy(*child, name, value);
    return received;
}
} // namespace

bool SendScriptMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    if (methodName == nullptr)
        return false;
    return SendToGameObject(gameObject, ScriptMethodName(methodName), value);
}

bool SendScriptMessage(GameObject& gameObject, const std::string& methodName, ScriptingObjectPtr value)
{
    return SendScriptMessage(gameObject, methodName.c_str(), value);
}

// A null name reaches nobody: nothing is sent anywhere in the hierarchy.
bool BroadcastScriptMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    if (methodName == nullptr)
        return false;
    return BroadcastToHierarchy(gameObject, ScriptMethodName(methodName), value);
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

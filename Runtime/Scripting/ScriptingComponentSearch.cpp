#include "Runtime/Scripting/ScriptingComponentSearch.h"

#include <cstring>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/AssetBundle/AssetBundle.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"

ScriptingSearchKey ClassifyScriptingClass(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    int classID = manager != nullptr ? manager->ClassIDOfWrapperClass(klass) : -1;
    if (classID >= 0)
        return {ScriptingSearchKey::kEngineClass, classID, nullptr};
    return {ScriptingSearchKey::kScriptClass, -1, klass};
}

namespace
{
bool Matches(const GameObject& gameObject, int index, const ScriptingSearchKey& key)
{
    int classID = gameObject.GetComponentClassIDAtIndex(index);
    if (key.kind == ScriptingSearchKey::kEngineClass)
    {
        if (classID == key.classID)
            return true;
        // Camera and Animation have derived engine classes that scripts must not get for them.
        return key.classID != ClassID::Camera && key.classID != ClassID::Animation &&
               Object::IsDerivedFromClassID(classID, key.classID);
    }
    if (classID != ClassID::ScriptBehaviour)
        return false;
    auto* behaviour = static_cast<ScriptBehaviour*>(gameObject.GetComponentPtrAtIndex(index));
    ScriptingClassPtr klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
    return klass != nullptr && (klass == key.klass || ScriptingClassIsSubclassOf(klass, key.klass));
}

void Collect(const GameObject& gameObject, const ScriptingSearchKey& key, bool includeInactive,
             DynamicArray<Component*>& result)
{
    if (!includeInactive && !gameObject.IsActiveInHierarchy())
        return;
    // Re-read: resolving a stored reference can load and attach.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Matches(gameObject, i, key))
        {
            if (result.capacity() == 0)
                result.reserve(10);
            result.push_back(gameObject.GetComponentPtrAtIndex(i));
        }
}

void CollectInChildren(const GameObject& gameObject, const ScriptingSearchKey& key, bool includeInactive,
                       DynamicArray<Component*>& result)
{
    Collect(gameObject, key, includeInactive, result);
    Transform* transform = gameObject.GetTransformPtr();
    if (transform == nullptr)
        return;
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChildPtr(i))
            CollectInChildren(child->GetGameObject(), key, includeInactive, result);
}

Component* FirstMatch(const GameObject& gameObject, const ScriptingSearchKey& key)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Matches(gameObject, i, key))
            return gameObject.GetComponentPtrAtIndex(i);
    return nullptr;
}

ScriptingClassPtr CheckedClassOfType(ScriptingObjectPtr systemType)
{
    if (systemType == nullptr)
        RaiseArgumentException("Type cannot be null.");
    return ScriptingClassFromSystemType(systemType);
}

} // namespace

ScriptingClassPtr FindComponentsOfType(GameObject& gameObject, ScriptingObjectPtr systemType,
                                       bool useTypeAsElement, bool recursive, bool includeInactive,
                                       bool parents, DynamicArray<Component*>& result)
{
    ScriptingClassPtr klass = systemType != nullptr ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (klass != nullptr)
    {
        ScriptingSearchKey key = ClassifyScriptingClass(klass);
        if (!recursive)
            Collect(gameObject, key, includeInactive, result);
        else if (!parents)
            CollectInChildren(gameObject, key, includeInactive, result);
        else
        {
            Collect(gameObject, key, includeInactive, result);
            Transform* transform = gameObject.GetTransformPtr();
            for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
                 parent != nullptr; parent = parent->GetParent())
                Collect(parent->GetGameObject(), key, includeInactive, result);
        }
    }
    return useTypeAsElement ? klass : GetClassIDScriptingClass(ClassID::Component);
}

ScriptingArrayPtr GetComponentsAsArray(GameObject& gameObject, ScriptingObjectPtr systemType,
                                       bool useTypeAsElement, bool recursive, bool includeInactive,
                                       bool parents)
{
    CheckedClassOfType(systemType);
    DynamicArray<Component*> found;
    ScriptingClassPtr elementClass = FindComponentsOfType(gameObject, systemType, useTypeAsElement, recursive,
                                                          includeInactive, parents, found);
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, sizeof(ScriptingObjectPtr), int(found.size()));
    for (size_t i = 0; array != nullptr && i < found.size(); ++i)
        ScriptingArraySetElement(array, int(i), ScriptingWrapperForObject(found[i]));
    return array;
}

void GetComponentsIntoList(GameObject& gameObject, ScriptingObjectPtr systemType,
                           ScriptingObjectPtr elementType, bool recursive, bool includeInactive, bool parents,
                           ScriptingObjectPtr list)
{
    if (list == nullptr)
        RaiseArgumentException("The results list cannot be null");
    CheckedClassOfType(systemType);
    ScriptingFieldPtr itemsField = ScriptingListGetItemsField(ScriptingObjectGetClass(list));
    if (itemsField == nullptr)
        RaiseArgumentException("The results list cannot be null");
    DynamicArray<Component*> found;
    FindComponentsOfType(gameObject, systemType, true, recursive, includeInactive, parents, found);
    const int count = int(found.size());

    // The list's 32-bit count follows its items reference, and its 32-bit version follows the count.
    char* itemsSlot = reinterpret_cast<char*>(list) + ScriptingFieldGetOffset(itemsField);
    char* countSlot = itemsSlot + sizeof(ScriptingArrayPtr);
    char* versionSlot = countSlot + sizeof(int32_t);
    ScriptingArrayPtr items;
    std::memcpy(&items, itemsSlot, sizeof(items));
    if (items == nullptr || int(ScriptingArrayGetLength(items)) < count)
    {
        ScriptingClassPtr elementClass = elementType != nullptr
                                             ? ScriptingClassFromSystemType(elementType)
                                             : GetClassIDScriptingClass(ClassID::Component);
        items = ScriptingArrayNew(elementClass, sizeof(ScriptingObjectPtr), count);
        if (items == nullptr)
            return;
        std::memcpy(itemsSlot, &items, sizeof(items));
    }
    const int length = int(ScriptingArrayGetLength(items));
    for (int i = 0; i < length; ++i)
        ScriptingArraySetElement(items, i, i < count ? ScriptingWrapperForObject(found[size_t(i)]) : nullptr);
    int32_t version;
    std::memcpy(&version, versionSlot, sizeof(version));
    version = int32_t(uint32_t(version) + 1u); // wraps like the managed counter
    int32_t size = count;
    std::memcpy(countSlot, &size, sizeof(size));
    std::memcpy(versionSlot, &version, sizeof(version));
}

Component* FindComponentOfClass(GameObject& gameObject, ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    return FirstMatch(gameObject, ClassifyScriptingClass(klass));
}

ScriptingObjectPtr GetComponentOfClass(GameObject& gameObject, ScriptingClassPtr klass)
{
    return ScriptingWrapperForObject(FindComponentOfClass(gameObject, klass));
}

ScriptingObjectPtr GetComponentOfType(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    return GetComponentOfClass(gameObject, CheckedClassOfType(systemType));
}

namespace
{
bool WrapperIsOfClass(Object& object, ScriptingClass* klass)
{
    ScriptingObjectPtr wrapper = ScriptingWrapperForObject(&object);
    return wrapper != nullptr &&
           ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), ToVantor(klass));
}

Object* FindComponentOfClassHook(Object& gameObject, ScriptingClass* klass)
{
    GameObject* target = ObjectDynamicCast<GameObject>(&gameObject);
    return target != nullptr ? FindComponentOfClass(*target, ToVantor(klass)) : nullptr;
}

const AssetBundleScriptingHooks kAssetBundleHooks = {&WrapperIsOfClass, &FindComponentOfClassHook};
} // namespace

void InstallAssetBundleScriptingHooks()
{
    SetAssetBundleScriptingHooks(&kAssetBundleHooks);
}

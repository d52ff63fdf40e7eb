/*
 * Creates scriptable objects, destroys objects and finds loaded objects on behalf of scripts. The
 * creation calls check their input in different ways and then meet in MakeScriptableObject, which
 * builds a native script behaviour and returns its managed instance. Setting a script or disabling
 * a behaviour can end with the object destroyed, so the code keeps instance IDs across those steps
 * and looks objects up again. A search goes from a native class ID to a sorted list of IDs, and
 * from there to wrappers filtered by mode and managed class.
 */
#include "Runtime/Scripting/ScriptObjectServices.h"

#include <algorithm>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptMethodCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// Largest pointer buffer [bytes] taken from the stack.
constexpr size_t kMaxStackBufferBytes = 1999;

void LogScriptError(const EngineString& message)
{
    // __LINE__ expands here, so reports made through this helper share one line number and only
    // their text tells them apart.
    LogEngineMessage(message, 0, "", __LINE__, kLogError, 0);
}

// Its script set by the script asset's instance ID or else by its class; the new or adopted instance.
ScriptingObjectPtr MakeScriptableObject(ScriptAsset* script, ScriptingClassPtr klass,
                                        ScriptingObjectPtr instance)
{
    Object* produced =
        Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
    ScriptBehaviour* behaviour = CastToScriptBehaviour(produced);
    if (behaviour == nullptr)
        return nullptr;
    // Taken while the behaviour is known to exist: after the script is set the pointer may no
    // longer be valid, and the ID is what the checks below rely on.
    int instanceID = behaviour->GetInstanceID();
    if (script != nullptr)
        behaviour->SetScript(script->GetInstanceID(), instance);
    else
        behaviour->SetScriptByClass(klass, instance);
    // Compares addresses without dereferencing behaviour, so the test also works when setting the
    // script destroyed it. A destroyed object gives a null result.
    if (Object::LookupInstanceID(instanceID) != behaviour)
        return nullptr;
    ResetObjectDefaults(*behaviour);
    // The same test again, because the reset is a second step that can end with the object gone,
    // and GetInstance needs a live one.
    if (Object::LookupInstanceID(instanceID) != behaviour)
        return nullptr;
    return behaviour->GetInstance();
}

// Only appends the IDs of the behaviours to the list. DisableBehavioursNow switches them off
// later, once no component or child list is being walked.
void DisableBehaviours(GameObject& gameObject, std::vector<int>& ids)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom(ClassID::Behaviour))
            ids.push_back(component->GetInstanceID());
    }
}

// The behaviours of the object, or of the game object and its direct children, are disabled. Their
// callbacks may destroy any of them: each is looked up again first.
void DisableBehavioursNow(Object& object)
{
    // The list is complete before the first SetEnabled call, so a callback that adds or removes
    // components or children can't disturb the loops that fill it.
    std::vector<int> ids;
    if (object.IsDerivedFrom(ClassID::Behaviour))
        ids.push_back(object.GetInstanceID());
    else if (object.IsDerivedFrom(ClassID::GameObject))
    {
        GameObject& gameObject = static_cast<GameObject&>(object);
        DisableBehaviours(gameObject, ids);
        // One level only: behaviours of grandchildren are not collected.
        if (Transform* transform = gameObject.GetTransformPtr())
            for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
                if (Transform* child = transform->GetChildPtr(i))
                    if (GameObject* childObject = child->GetGameObjectPtr())
                        DisableBehaviours(*childObject, ids);
    }
    for (int id : ids)
    {
        Object* found = Object::LookupInstanceID(id);
        if (found != nullptr && found->IsDerivedFrom(ClassID::Behaviour))
            static_cast<Behaviour*>(found)->SetEnabled(false);
    }
}

bool PassesFilter(Object& object, int mode)
{
    // Objects marked kDontSave are left out of each mode except kFindObjectsAll.
    if ((object.GetHideFlags() & kDontSave) != 0 && mode != kFindObjectsAll)
        return false;
    if (mode != kFindObjectsLoadedInScene)
        return true;
    if (object.IsPersistent())
        return false;
    if (object.IsDerivedFrom(ClassID::GameObject))
        return static_cast<GameObject&>(object).IsActiveInHierarchy();
    if (object.IsDerivedFrom(ClassID::Component))
    {
        ScriptBehaviour* behaviour = CastToScriptBehaviour(&object);
        // A scriptable object has no game object, so the activity test below would reject it; it
        // passes here once it is known not to be persistent.
        if (behaviour != nullptr && behaviour->GetScriptType() == kScriptTypeScriptableObject)
            return true;
        GameObject* gameObject = static_cast<Component&>(object).GetGameObjectPtr();
        return gameObject != nullptr && gameObject->IsActiveInHierarchy();
    }
    // Neither a game object nor a component: there is no active state to test, so being
    // non-persistent is enough.
    return true;
}
} // namespace

ScriptingObjectPtr CreateScriptableObjectFromName(const char* className)
{
    const char* name = className != nullptr ? className : "";
    ScriptAsset* script = FindScriptByClassName(name);
    if (script == nullptr)
    {
        LogScriptError(FormatString(
            "Instance of %s couldn't be created because there is no script with that name.", name));
        return nullptr;
    }
    // The type is tested before the class, so a script of the wrong kind is reported as such even
    // when it has no class either.
    if (script->GetScriptType() != kScriptTypeScriptableObject)
    {
        LogScriptError(
            FormatString("Instance of %s couldn't be created. The the script class needs to derive "
                         "from ScriptableObject.",
                         name));
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        LogScriptError(FormatString(
            "Instance of %s couldn't be created. All script needs to successfully compile first!", name));
        return nullptr;
    }
    return MakeScriptableObject(script, nullptr, nullptr);
}

ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
        return nullptr;
    return MakeScriptableObject(nullptr, klass, nullptr);
}

void CreateScriptableObjectForManagedInstance(ScriptingObjectPtr instance)
{
    // An instance ID other than 0 means the wrapper already has its native side; going on would
    // give it a second one.
    if (instance == nullptr || ScriptingObjectGetInstanceID(instance) != 0)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    // With namespace Game and class Enemy the text starts "Game.Enemy must be instantiated" and
    // ends "new Enemy."; without a namespace the dot is dropped too.
    LogEngineMessage(FormatString("%s%s%s must be instantiated using the ScriptableObject.CreateInstance "
                                  "method instead of new %s.",
                                  nameSpace, nameSpace[0] != '\0' ? "." : "", name, name),
                     0, "", __LINE__, kLogWarning, 0);
    MakeScriptableObject(nullptr, klass, instance);
}

void DestroyObjectFromScript(int instanceID, float delay)
{
    if (!IsInPlayMode())
    {
        LogScriptError("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think "
                       "twice if you really want to destroy something in edit mode. Since this will destroy "
                       "objects permanently.");
        return;
    }
    Object* object = Object::LookupInstanceIDOrLoad(instanceID);
    if (object == nullptr)
        return;
    if (delay <= 0.0f)
    {
        DisableBehavioursNow(*object);
        // Disabling may have run callbacks that destroyed the object, so the old pointer must not
        // reach DestroyObjectDelayed.
        object = Object::LookupInstanceID(instanceID);
        if (object == nullptr)
            return;
    }
    DestroyObjectDelayed(object, delay);
}

void DestroyObjectImmediateFromScript(Object* object, bool /*allowDestroyingAssets*/)
{
    DestroyObjectImmediateChecked(object, false);
}

ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int mode)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
    {
        LogScriptError("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    // The class ID only narrows the search to a native class; the managed class of each wrapper is
    // compared in the loop below.
    int classID = GetClassIDFromScriptingClass(klass);
    if (classID < 0 || Object::GetClassInfo(classID) == nullptr)
    {
        LogScriptError(
            FormatString("FindAllObjectsOfType: The type has to be derived from KavraEngine.Object. "
                         "Type is %s.",
                         ScriptingClassGetName(klass)));
        return nullptr;
    }

    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(classID, &ids, true);
    std::sort(ids.begin(), ids.end());

    // One wrapper per candidate at most, 16-byte aligned.
    size_t bytes = ids.size() * sizeof(ScriptingObjectPtr) + 15;
    alignas(16) unsigned char stackBuffer[kMaxStackBufferBytes];
    // With 8-byte pointers 248 candidates need 248 * 8 + 15 = 1999 bytes and stay on the stack;
    // 249 need 2007 and go to the heap.
    void* heapBuffer = bytes > kMaxStackBufferBytes ? KAVRA_MALLOC(kMemTempAlloc, bytes) : nullptr;
    void* raw = heapBuffer != nullptr ? heapBuffer : stackBuffer;
    // Rounding up to a multiple of 16 skips at most 15 bytes, which is what the extra 15 in the
    // size pays for.
    auto* wrappers =
        reinterpret_cast<ScriptingObjectPtr*>((reinterpret_cast<uintptr_t>(raw) + 15) & ~uintptr_t(15));

    int count = 0;
    for (int id : ids)
    {
        Object* object = Object::LookupInstanceID(id);
        if (object == nullptr || !PassesFilter(*object, mode))
            continue;
        // The wrapper is fetched only for objects that passed the filter, and count never exceeds
        // the number of IDs the buffer was sized for.
        ScriptingObjectPtr wrapper = ScriptingWrapperForObject(object);
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            wrappers[count++] = wrapper;
    }

    // Made after filtering so that its length is exact; without a match the caller gets an array
    // of length 0, not null.
    ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(ScriptingObjectPtr), count);
    for (int i = 0; i < count; ++i)
        ScriptingArraySetElement(array, i, wrappers[i]);
    if (heapBuffer != nullptr)
        KAVRA_FREE(kMemTempAlloc, heapBuffer);
    return array;
}

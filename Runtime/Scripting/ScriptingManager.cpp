#include "Runtime/Scripting/ScriptingManager.h"

#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"

int GetClassIDFromScriptingClass(ScriptingClassPtr klass)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (!ScriptingClassIsSubclassOf(klass, common.engineObject))
        return -1;
    for (ScriptingClassPtr current = klass; current != nullptr; current = ScriptingClassGetParent(current))
    {
        const char* name = ScriptingClassGetName(current);
        if (std::strcmp(name, "ScriptableObject") == 0 &&
            std::strcmp(ScriptingClassGetNamespace(current), "KavraEngine") == 0)
            name = "ScriptBehaviour"; // scriptable objects live natively as script behaviours
        const int classID = Object::StringToClassID(name);
        const bool isScriptClass = ScriptingClassIsSubclassOf(current, common.scriptBehaviour) ||
                                   ScriptingClassIsSubclassOf(current, common.scriptableObject);
        if (classID >= 0 && classID < kClassIDCount &&
            Object::IsDerivedFromClassID(classID, ClassID::ScriptBehaviour) == isScriptClass)
            return classID;
    }
    return -1;
}

namespace
{
// Script assets register from the main thread and from the loading thread.
std::mutex s_ScriptSetMutex;
std::set<int> s_ScriptSet;

template <class Match> ScriptAsset* FindScript(Match match)
{
    std::vector<int> ids;
    {
        std::lock_guard<std::mutex> lock(s_ScriptSetMutex);
        ids.assign(s_ScriptSet.begin(), s_ScriptSet.end());
    }
    for (int instanceID : ids)
    {
        // Resolved outside the lock: resolving may load the asset, which may register scripts.
        ScriptAsset* script = PPtr<ScriptAsset>::Dereference(instanceID);
        if (script == nullptr)
        {
            std::lock_guard<std::mutex> lock(s_ScriptSetMutex);
            s_ScriptSet.erase(instanceID);
            continue;
        }
        if (match(*script))
            return script;
    }
    return nullptr;
}
} // namespace

void RegisterScript(ScriptAsset& script)
{
    std::lock_guard<std::mutex> lock(s_ScriptSetMutex);
    s_ScriptSet.insert(script.GetInstanceID());
}

ScriptAsset* FindScriptByClassName(const char* className)
{
    if (className == nullptr)
        return nullptr;
    return FindScript([className](const ScriptAsset& script)
                      { return script.GetScriptClassName() == className; });
}

ScriptAsset* FindScriptForClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    return FindScript([klass](const ScriptAsset& script) { return script.GetClass() == klass; });
}

void ClearScriptSet()
{
    std::lock_guard<std::mutex> lock(s_ScriptSetMutex);
    s_ScriptSet.clear();
}

ScriptingObjectPtr ScriptingWrapperForObject(Object* object)
{
    return object != nullptr ? ToVantor(object->GetCachedScriptingObject()) : nullptr;
}

ScriptingObjectPtr InstanceIDToScriptWrapper(int instanceID, uint32_t transferFlags)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = (transferFlags & 0x800000u) != 0 ? Object::LookupInstanceIDLocked(instanceID)
                                                      : Object::LookupInstanceIDOrLoad(instanceID);
    return ScriptingWrapperForObject(object);
}

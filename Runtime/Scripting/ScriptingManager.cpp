/*
 * Ties native objects to managed classes and wrapper instances. The rebuild fills one table from
 * class ID to managed class, with fallback to a base, and one from exact managed class back to
 * class ID; wrapper creation reads the first. A wrapper is allocated unlinked and then connected
 * under the object registry lock, so threads racing for one object end up with the same wrapper.
 * The script set holds plain instance IDs behind its own mutex and resolves them during a search.
 */
#include "Runtime/Scripting/ScriptingManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"

ScriptingManager::ScriptingManager(MemoryLabel label, ObjectCreateMode mode) : GlobalGameManager(label, mode)
{
    // GetScriptingManagerPtr finds the manager from here on, but the class table is empty until
    // RebuildClassIDToScriptingClass runs, so lookups by class ID give null before that.
    SetManagerPtrInContext(ManagerContext::kScriptManager, this);
}

// The slot is cleared by the manager base; registered method caches stay with their registry.
ScriptingManager::~ScriptingManager() = default;

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    std::vector<int> classIDs;
    Object::FindAllDerivedClasses(ClassID::Object, classIDs, false);
    // Sizing by the last ID relies on the list being in ascending order: a last ID of 4 gives 5
    // slots, and an empty list gives 1.
    const int tableSize = classIDs.empty() ? 1 : classIDs.back() + 1;
    m_ClassIDToClass.assign(size_t(tableSize), nullptr);
    m_ClassToClassID.clear();

    ScriptingClassPtr engineObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
    // Exact matches are gathered for all classes first, because the second pass reads the entries
    // of base classes and must not depend on the order of the IDs.
    std::vector<ScriptingClassPtr> exact(size_t(tableSize), nullptr);
    for (int classID : classIDs)
    {
        const char* name = Object::ClassIDToString(classID).c_str();
        ScriptingClassPtr klass = FindScriptingClass("KavraEngine.dll", "KavraEngine", name);
        if (klass == nullptr)
            klass = FindScriptingClass("KavraEngine.dll", "KavraEngine.Audio", name);
        // A managed class that merely shares the name is dropped, and the engine class then falls
        // back to its base. Without the managed Object class nothing maps at all.
        if (klass != nullptr && engineObject != nullptr && ScriptingClassIsSubclassOf(klass, engineObject))
            exact[size_t(classID)] = klass;
    }
    for (int classID : classIDs)
    {
        // The class's own managed class, else the nearest base's (up to and including the root).
        int current = classID;
        // If a class and its parent have no match but the grandparent does, both take the
        // grandparent's. The root ends the walk, so the entry stays null when the root has no
        // match either.
        while (exact[size_t(current)] == nullptr && current != ClassID::Object)
            current = Object::GetBaseClassID(current);
        m_ClassIDToClass[size_t(classID)] = exact[size_t(current)];
        // Only exact matches enter the reverse table, so a managed class never leads back to an
        // engine class that just borrowed it.
        if (exact[size_t(classID)] != nullptr)
            m_ClassToClassID.emplace_back(exact[size_t(classID)], classID);
    }
    // ClassIDOfWrapperClass needs this order for its binary search. The stable sort keeps equal
    // classes in ID list order, so the erase below leaves the first listed ID of each.
    std::stable_sort(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_ClassToClassID.erase(std::unique(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                                       [](const auto& a, const auto& b) { return a.first == b.first; }),
                           m_ClassToClassID.end());
}

ScriptingClassPtr ScriptingManager::GetClassIDScriptingClass(int classID) const
{
    if (classID < 0 || size_t(classID) >= m_ClassIDToClass.size())
        return nullptr;
    // An ID inside the table that belongs to no registered class also gives null, since its slot
    // was never filled.
    return m_ClassIDToClass[size_t(classID)];
}

int ScriptingManager::ClassIDOfWrapperClass(ScriptingClassPtr klass) const
{
    auto found = std::lower_bound(m_ClassToClassID.begin(), m_ClassToClassID.end(), klass,
                                  [](const auto& entry, ScriptingClassPtr key) { return entry.first < key; });
    // The search returns the first entry not below the key, which may be a different class, hence
    // the equality test.
    if (found == m_ClassToClassID.end() || found->first != klass)
        return -1;
    return found->second;
}

ScriptingObjectPtr ScriptingManager::CreateInstance(ScriptingClassPtr klass) const
{
    return klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
}

void ScriptingManager::RegisterScript(ScriptAsset& script)
{
    std::lock_guard<std::mutex> lock(m_ScriptsMutex);
    // Registering the same asset again changes nothing, as the set holds each ID once.
    m_Scripts.insert(script.GetInstanceID());
}

template <class Match> ScriptAsset* ScriptingManager::FindScript(Match match)
{
    // The loop runs over a copy, so scripts registered while an asset loads cannot disturb it;
    // they are first seen by the next search.
    std::vector<int> ids = GetScriptIDs();
    for (int instanceID : ids)
    {
        // Resolved outside the lock: resolving may load the asset, which registers scripts.
        ScriptAsset* script = PPtr<ScriptAsset>::Dereference(instanceID);
        if (script == nullptr)
        {
            // The lock is taken again just for this erase. Erasing by value is harmless if another
            // thread has already removed the ID.
            std::lock_guard<std::mutex> lock(m_ScriptsMutex);
            m_Scripts.erase(instanceID);
            continue;
        }
        if (match(*script))
            return script;
    }
    return nullptr;
}

ScriptAsset* ScriptingManager::FindScriptByClassName(const char* className)
{
    if (className == nullptr)
        return nullptr;
    return FindScript([className](const ScriptAsset& script)
                      { return script.GetScriptClassName() == className; });
}

ScriptAsset* ScriptingManager::FindScriptForClass(ScriptingClassPtr klass)
{
    // Without this test a null class would match the first script whose own class is null.
    if (klass == nullptr)
        return nullptr;
    return FindScript([klass](const ScriptAsset& script) { return script.GetClass() == klass; });
}

std::vector<int> ScriptingManager::GetScriptIDs() const
{
    std::lock_guard<std::mutex> lock(m_ScriptsMutex);
    return std::vector<int>(m_Scripts.begin(), m_Scripts.end());
}

void ScriptingManager::SetScriptIDs(const std::vector<int>& ids)
{
    std::lock_guard<std::mutex> lock(m_ScriptsMutex);
    m_Scripts.clear();
    // The given IDs replace the whole set, and 0, which refers to no object, is left out.
    for (int id : ids)
        if (id != 0)
            m_Scripts.insert(id);
}

// Free functions
// ---------------------------------------------------------------------------------------------------------

ScriptingManager* GetScriptingManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kScriptManager);
    // Only the script manager (or a test's manager of the same base) ever sits in this slot.
    return static_cast<ScriptingManager*>(manager);
}

int GetClassIDFromScriptingClass(ScriptingClassPtr klass)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (!ScriptingClassIsSubclassOf(klass, common.engineObject))
        return -1;
    // For a script class whose name is no engine class, the walk moves up until a base class name
    // is known to the engine.
    for (ScriptingClassPtr current = klass; current != nullptr; current = ScriptingClassGetParent(current))
    {
        const char* name = ScriptingClassGetName(current);
        if (std::strcmp(name, "ScriptableObject") == 0 &&
            std::strcmp(ScriptingClassGetNamespace(current), "KavraEngine") == 0)
            name = "ScriptBehaviour"; // scriptable objects live natively as script behaviours
        const int classID = Object::StringToClassID(name);
        const bool isScriptClass = ScriptingClassIsSubclassOf(current, common.scriptBehaviour) ||
                                   ScriptingClassIsSubclassOf(current, common.scriptableObject);
        // The range test comes first, so an unknown name never reaches the derivation query. A
        // script class named like a non-script engine class gets that class's ID, fails the
        // comparison and goes on to its parent.
        if (classID >= 0 && classID < kClassIDCount &&
            Object::IsDerivedFromClassID(classID, ClassID::ScriptBehaviour) == isScriptClass)
            return classID;
    }
    return -1;
}

ScriptingClassPtr GetClassIDScriptingClass(int classID)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetClassIDScriptingClass(classID) : nullptr;
}

void RegisterScript(ScriptAsset& script)
{
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->RegisterScript(script);
}

ScriptAsset* FindScriptByClassName(const char* className)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->FindScriptByClassName(className) : nullptr;
}

ScriptAsset* FindScriptForClass(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->FindScriptForClass(klass) : nullptr;
}

ScriptingObjectPtr ScriptingObjectNewForClassID(int classID)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // The root itself gets null here without a lookup, yet a class above it can still receive the
    // root's managed class through the table's own fallback.
    for (int current = classID; current > ClassID::Object; current = Object::GetBaseClassID(current))
        if (ScriptingClassPtr klass = manager->GetClassIDScriptingClass(current))
            return ScriptingObjectNew(klass);
    return nullptr;
}

ScriptingObjectPtr MakeScriptingWrapperForObject(Object* object)
{
    if (object->GetClassID() == ClassID::ScriptBehaviour)
        return nullptr;
    // The instance is made before the registry lock is taken, so no allocation of it happens under
    // that lock; a thread that loses the race simply wasted one.
    ScriptingObjectPtr wrapper = ScriptingObjectNewForClassID(object->GetClassID());
    if (wrapper == nullptr)
        return nullptr;
    return ConnectScriptingWrapperToObject(wrapper, object);
}

ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object)
{
    ObjectRegistryLock lock;
    // The unlocked test in ScriptingWrapperForObject may be stale by now, so the link is read
    // again under the lock.
    if (ScriptingObject* cached = object->GetCachedScriptingObject())
        return ToVantor(cached);
    // Pointer and ID are set before the wrapper is published, because ScriptingWrapperForObject
    // reads the link without this lock and could otherwise hand out a half-filled wrapper.
    ScriptingObjectSetCachedPtr(wrapper, object);
    ScriptingObjectSetInstanceID(wrapper, object->GetInstanceID());
    if (!object->SetCachedScriptingObject(ToScripting(wrapper)))
    {
        // No handle pins the wrapper: linking it would leave the collector free to take it from under the
        // native object, so the wrapper is unlinked again and the caller sees none (HandleNew logged why).
        ScriptingObjectSetCachedPtr(wrapper, nullptr);
        ScriptingObjectSetInstanceID(wrapper, 0);
        return nullptr;
    }
    return wrapper;
}

ScriptingObjectPtr ScriptingWrapperForInstanceID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return ScriptingWrapperForObject(DereferenceInstanceID(instanceID));
}

ScriptingObjectPtr InstanceIDToScriptWrapper(int instanceID, int transferFlags)
{
    if (instanceID == 0)
        return nullptr;
    if ((transferFlags & kTransferFlagLoadingThread) == 0)
        return ScriptingWrapperForObject(DereferenceInstanceID(instanceID));
    // The registry is asked first, so a registered object is not read a second time. With no
    // persistent manager the object stays null and so does the result.
    Object* object = Object::LookupInstanceIDLocked(instanceID);
    if (object == nullptr)
        if (IPersistentManager* persistentManager = GetPersistentManagerInterface())
            object = persistentManager->ReadObjectThreaded(instanceID);
    return ScriptingWrapperForObject(object);
}

ScriptingObjectPtr GetOrCreateTrackedWrapper(TrackedScriptingRecord* record, ScriptingClassPtr klass)
{
    if (record == nullptr)
        return nullptr;
    if (record->gcHandle != 0)
    {
        // A live wrapper is returned whatever its class; klass matters only when a new instance is
        // needed.
        if (ScriptingObjectPtr alive = ScriptingGCHandleGetTarget(record->gcHandle))
            return alive;
        // The handle's target is gone, so the handle is freed before another is made and the
        // record never owns two.
        ScriptingGCHandleFree(record->gcHandle);
        record->gcHandle = 0;
    }
    ScriptingObjectPtr instance = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (instance == nullptr || !ScriptingObjectSetTrackedRecord(instance, record))
        return nullptr;
    record->gcHandle = ScriptingGCHandleNew(instance);
    if (record->gcHandle == 0)
    {
        // With no handle to keep it, the instance may be collected at any time, so its link to the
        // record is cut. The handle field is 0, and the next call tries again.
        ScriptingObjectSetTrackedRecord(instance, nullptr);
        return nullptr;
    }
    return instance;
}

void ReleaseTrackedWrapper(TrackedScriptingRecord* record)
{
    if (record == nullptr || record->gcHandle == 0)
        return;
    // Managed code may hold the instance longer than the record lives, so its link is cleared
    // while the handle can still reach it.
    if (ScriptingObjectPtr instance = ScriptingGCHandleGetTarget(record->gcHandle))
        ScriptingObjectSetTrackedRecord(instance, nullptr);
    ScriptingGCHandleFree(record->gcHandle);
    // Zero makes a second release return early and lets GetOrCreateTrackedWrapper start afresh.
    record->gcHandle = 0;
}

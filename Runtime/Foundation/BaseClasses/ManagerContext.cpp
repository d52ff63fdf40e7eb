/*
 * Fills the slot table of manager objects during start-up and after scene loads.
 * InitializeManagerContext has to run first, because the loading and checking functions find
 * managers by the class IDs it looks up. PreloadGlobalManagers fetches five settings managers;
 * PlayerLoadGlobalManagers then fills the global slots and has CheckGlobalManagers rebuild the
 * whole table from the live objects. After a scene load ResetManagerContextFromLoaded rebuilds it
 * again, and DestroyLevelGameManagers removes the per-scene managers.
 */
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"

#include <algorithm>
#include <map>
#include <set>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

namespace
{
// Zero-filled before any code runs.
ManagerContext s_ManagerContext;

bool s_IsInPlayMode = true;

// Indexed by ManagerContext::Slot, so the order must match that enum, and each name must be
// spelled as in the class registry, where InitializeClassIDs looks it up.
const char* const kSlotClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings",   "InputManager",      "TagManager",      "AudioManager",       "ScriptMapper",
    "ScriptManager",    "GraphicsSettings",  "TimeManager",     "DelayedCallManager", "PhysicsManager",
    "BuildSettings",    "QualitySettings",   "ResourceManager", "NetworkManager",     "MasterServerInterface",
    "NavMeshLayers",    "Physics2DSettings", "SceneSettings",   "RenderSettings",     "HaloManager",
    "LightmapSettings", "NavMeshSettings",
};

// The five settings managers that exist before graphics, in preload order.
const int kPreloadSlots[] = {ManagerContext::kPlayerSettings, ManagerContext::kInputManager,
                             ManagerContext::kBuildSettings, ManagerContext::kGraphicsSettings,
                             ManagerContext::kQualitySettings};

// One global manager stored in a file; the instance ID is enough to load it later, so collecting
// the list loads nothing through DereferenceInstanceID.
struct GlobalManagerEntry
{
    int classID;
    int instanceID;
};
typedef std::vector<GlobalManagerEntry> GlobalManagerList;

// The global managers stored in the file, ascending by class ID.
GlobalManagerList CollectGlobalManagersInFile(const char* path)
{
    // An empty list also stands for a failed read or an absent persistent manager. Preloading then
    // stops with an error, while the full load creates the managers from code.
    GlobalManagerList list;
    IPersistentManager* persistentManager = GetPersistentManagerInterface();
    if (persistentManager == nullptr)
        return list;
    std::vector<IPersistentManager::FileObject> objects;
    if (!persistentManager->CollectFileObjects(path, objects))
        return list;
    for (const IPersistentManager::FileObject& object : objects)
        if (Object::IsDerivedFromClassID(object.classID, ClassID::GlobalGameManager))
            list.push_back(GlobalManagerEntry{object.classID, object.instanceID});
    // The binary search in FindGlobalManagerInList needs this order. Being stable, the sort keeps
    // entries of equal class ID in file-object order, so the search returns the first of them.
    std::stable_sort(list.begin(), list.end(),
                     [](const GlobalManagerEntry& a, const GlobalManagerEntry& b)
                     { return a.classID < b.classID; });
    return list;
}

// Loads the object from its file when it is not loaded yet; null when absent or when loading fails.
Object* FindGlobalManagerInList(const GlobalManagerList& list, int classID)
{
    auto it = std::lower_bound(list.begin(), list.end(), classID,
                               [](const GlobalManagerEntry& entry, int key) { return entry.classID < key; });
    // The search stops at the first class ID not below the wanted one: in a list of 1, 5, 9 a
    // search for 6 stops at 9, which the second test rejects. Only the exact class matches, not a
    // class derived from it.
    if (it == list.end() || it->classID != classID)
        return nullptr;
    return DereferenceInstanceID(it->instanceID);
}
} // namespace

void ManagerContext::InitializeClassIDs()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
        m_ManagerClassIDs[slot] = -1;
    for (int slot = 0; slot < kManagerCount; ++slot)
        m_ManagerClassIDs[slot] = Object::StringToClassID(kSlotClassNames[slot]);
}

const char* ManagerContext::GetSlotClassName(int slot)
{
    // An index outside the table gives the empty text, never null.
    return slot >= 0 && slot < kManagerCount ? kSlotClassNames[slot] : "";
}

ManagerContext& GetManagerContext()
{
    return s_ManagerContext;
}

Object& GetManagerFromContext(int slot)
{
    // The slot must be filled, since it is dereferenced without a test; GetManagerPtrFromContext
    // is the call for a slot that may be null.
    return *s_ManagerContext.m_Managers[slot];
}

Object* GetManagerPtrFromContext(int slot)
{
    return s_ManagerContext.m_Managers[slot];
}

void SetManagerPtrInContext(int slot, Object* manager)
{
    s_ManagerContext.m_Managers[slot] = manager;
}

bool IsManagerInContext(int slot)
{
    return s_ManagerContext.m_Managers[slot] != nullptr;
}

void InitializeManagerContext()
{
    s_ManagerContext.InitializeClassIDs();
}

bool IsInPlayMode()
{
    return s_IsInPlayMode;
}

Object* CreateManagerFromCode(int classID)
{
    Object* manager = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (manager == nullptr)
        return nullptr;
    // The object did not come from a file, so the reset supplies its values before the after-load
    // step runs. Storing the result in a slot is left to the caller.
    manager->Reset();
    manager->OnAfterLoad(0);
    manager->SetName(Object::ClassIDToString(classID).c_str());
    return manager;
}

EngineString PreloadGlobalManagers(const char* path)
{
    GlobalManagerList list = CollectGlobalManagersInFile(path);
    for (int i = 0; i < int(std::size(kPreloadSlots)); ++i)
    {
        int slot = kPreloadSlots[i];
        int classID = s_ManagerContext.m_ManagerClassIDs[slot];
        Object* manager = classID != -1 ? FindGlobalManagerInList(list, classID) : nullptr;
        // A manager of the wrong class must not sit in a typed slot, even though start-up stops here.
        if (manager != nullptr && !manager->IsDerivedFrom(classID))
            manager = nullptr;
        // The slot is written even on failure, and the loop ends there: earlier slots stay filled
        // and later ones are untouched. If BuildSettings fails, the text reports slot 10 and i=2.
        s_ManagerContext.m_Managers[slot] = manager;
        if (manager == nullptr)
            return FormatString("Could..... not preload global game manager #%i   i=%i", slot, i);
    }
    return EngineString();
}

EngineString PlayerLoadGlobalManagers(const char* path)
{
    GlobalManagerList list = CollectGlobalManagersInFile(path);
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        int classID = s_ManagerContext.m_ManagerClassIDs[slot];
        if (classID == -1)
        {
            s_ManagerContext.m_Managers[slot] = nullptr;
            continue;
        }
        Object* manager = FindGlobalManagerInList(list, classID);
        // A manager that is absent from the file or fails to load is no error here; it is replaced
        // by one created from code.
        if (manager == nullptr)
        {
            manager = CreateManagerFromCode(classID);
            PrintfConsole("Loading manager failed, creating from code %d\n", classID);
        }
        s_ManagerContext.m_Managers[slot] = manager;
    }

    // This refills the slots from the live objects, so a manager that could not be created either
    // is reported as missing here.
    EngineString problems = CheckGlobalManagers();
    if (!problems.empty())
        return FormatString("PlayerLoadGlobalManagers: %s\n", problems.c_str());

    // Reached only when the check found nothing wrong, so a failed load reserves no IDs.
    if (IPersistentManager* persistentManager = GetPersistentManagerInterface())
        persistentManager->ReserveInstanceIDs();
    else
        Object::ReserveLowInstanceIDs();
    return EngineString();
}

EngineString CheckGlobalManagers()
{
    EngineString text;
    std::vector<Object*> managers;
    Object::FindAllDerivedObjects(ClassID::GameManager, &managers, false);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        s_ManagerContext.m_Managers[slot] = nullptr;
        int classID = s_ManagerContext.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        Object* found = nullptr;
        int count = 0;
        for (Object* manager : managers)
        {
            // An instance of a derived class counts too, unlike in ResetManagerContextFromLoaded,
            // which groups by exact class.
            if (manager->IsDerivedFrom(classID))
            {
                found = manager;
                ++count;
            }
        }
        // Only a single match fills the slot; with none or several it stays null.
        if (count == 1)
        {
            s_ManagerContext.m_Managers[slot] = found;
            continue;
        }
        // Level managers may be absent, as before the first scene, so their slots add no text.
        if (slot >= ManagerContext::kGlobalManagerCount)
            continue;
        // With two InputManagers and no TagManager the result is " Too many instances of
        // InputManager Missing TagManager".
        text += count == 0 ? " Missing " : " Too many instances of ";
        text += Object::ClassIDToString(classID).c_str();
    }
    return text;
}

void ResetManagerContextFromLoaded(IAwakeQueue& awakeQueue)
{
    constexpr int kGameManagerList = 0;
    constexpr int kAwakeFromLoadThreadedActivation = 3;
    // Awakening comes before the search below, so the slots are filled from the objects that exist
    // once it is done. The list is then cleared so that it no longer holds these managers.
    awakeQueue.AwakeList(kGameManagerList, kAwakeFromLoadThreadedActivation);
    awakeQueue.ClearList(kGameManagerList);

    std::vector<Object*> loaded;
    Object::FindAllDerivedObjects(ClassID::GameManager, &loaded, false);
    std::map<int, std::set<Object*>> byClass;
    for (Object* manager : loaded)
        byClass[manager->GetCachedClassID()].insert(manager);

    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        s_ManagerContext.m_Managers[slot] = nullptr;
        int classID = s_ManagerContext.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        auto it = byClass.find(classID);
        if (it == byClass.end() || it->second.empty())
        {
            // This covers global and level slots alike, so a scene stored without, say,
            // RenderSettings still gets one.
            s_ManagerContext.m_Managers[slot] = CreateManagerFromCode(classID);
            continue;
        }
        if (it->second.size() > 1)
        {
            EngineString message("Multiple managers are loaded of type: ");
            message += Object::ClassIDToString(classID).c_str();
            LogEngineMessage(message, 0, "", __LINE__, kLogError, 0);
        }
        // With several instances the error is logged and the slot still gets one: the set is
        // ordered by pointer, so it is the one at the lowest address, not the one loaded first.
        s_ManagerContext.m_Managers[slot] = *it->second.begin();
    }
}

void CollectLevelGameManagerIDs(DynamicArray<int>& ids)
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        Object* manager = s_ManagerContext.m_Managers[slot];
        // Empty slots and global managers are passed over, so the IDs can be used to clear a scene
        // without touching project-wide managers.
        if (manager != nullptr && manager->IsDerivedFrom(ClassID::LevelGameManager))
            ids.push_back(manager->GetInstanceID());
    }
}

void DestroyLevelGameManagers()
{
    DynamicArray<int> ids(kMemTempAlloc);
    // IDs are gathered before the first destruction because destroying a manager changes the
    // slots. Each ID is looked up again, so a manager that is already gone by then is skipped.
    CollectLevelGameManagerIDs(ids);
    for (int instanceID : ids)
    {
        Object* manager = Object::LookupInstanceID(instanceID);
        if (manager != nullptr)
            DestroyObjectImmediate(manager, false);
    }
}
